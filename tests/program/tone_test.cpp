// The two beeps heard as two tones: a private PulseAudio server of the
// test's own, whose only sink writes what it plays into a FIFO.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include "drill_driver.h"
#include "process.h"

namespace {

constexpr int SAMPLE_RATE = 44100;

struct tone {
    double start_ms;
    double length_ms;
    double frequency;
};

// The stretches of sound in the samples, told apart by 20 ms of silence.
std::vector<tone> tones_in(const std::vector<int16_t>& samples) {
    std::vector<tone> found;
    long start = -1, last = -1;
    auto close_tone = [&] {
        long crossings = 0;
        for (long i = start + 1; i <= last; i++)
            crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
        double seconds = static_cast<double>(last - start + 1) / SAMPLE_RATE;
        found.push_back({start * 1000.0 / SAMPLE_RATE, seconds * 1000, crossings / 2.0 / seconds});
    };
    for (long i = 0; i < static_cast<long>(samples.size()); i++) {
        if (std::abs(samples[i]) <= 300) continue;
        if (start >= 0 && i - last > SAMPLE_RATE / 50) close_tone(), start = -1;
        if (start < 0) start = i;
        last = i;
    }
    if (start >= 0) close_tone();
    return found;
}

class Tones : public testing::Test {
protected:
    temporary_directory place;
    pid_t server = -1;
    std::thread reader;
    std::atomic<bool> stop_reading{false};
    std::vector<int16_t> samples;

    void SetUp() override {
        if (access("/usr/bin/pulseaudio", X_OK) != 0) GTEST_SKIP() << "pulseaudio is not installed";
        bool library = false;
        for (const char* path :
             {"/usr/lib/x86_64-linux-gnu/libpulse-simple.so.0", "/usr/lib/libpulse-simple.so.0"})
            library = library || access(path, R_OK) == 0;
        if (!library) GTEST_SKIP() << "libpulse-simple is not installed";
        std::string fifo = place.file("played");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        reader = std::thread([this, fifo] { read_played(fifo); });
        write_file(place.file("server.pa"),
                   "load-module module-native-protocol-unix socket=" + place.file("native") +
                       " auth-anonymous=1\n"
                       "load-module module-pipe-sink file=" +
                       fifo +
                       " format=s16le rate=44100 channels=1 sink_name=played"
                       " use_system_clock_for_timing=yes\n"
                       "set-default-sink played\n");
        server = start_service(
            {"/usr/bin/pulseaudio", "-n", "-F", place.file("server.pa"), "--daemonize=no",
             "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no"},
            {"HOME=" + place.path, "XDG_RUNTIME_DIR=" + place.path});
        struct stat status {};
        for (int tries = 0; tries < 400 && stat(place.file("native").c_str(), &status) != 0;
             tries++)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_EQ(stat(place.file("native").c_str(), &status), 0) << "no server socket";
    }

    void TearDown() override { stop_server(); }

    void stop_server() {
        stop_service(server);
        stop_reading = true;
        if (reader.joinable()) reader.join();
    }

    // Starts a drill whose tones go to the server at `socket`, and answers
    // its first question wrong; the moment the answer was sent.
    std::chrono::steady_clock::time_point miss_first_question(terminal_session& session,
                                                              const std::string& socket) {
        session.start({"-a"}, {"PULSE_SERVER=unix:" + socket});
        asked_question asked;
        EXPECT_TRUE(session.wait_for("fr\xc3\xa5gor."));
        EXPECT_TRUE(next_question(session, asked));
        auto sent = std::chrono::steady_clock::now();
        session.send(std::to_string(asked.answer + 1) + "\r");
        return sent;
    }

    void read_played(const std::string& fifo) {
        int played = open(fifo.c_str(), O_RDONLY);
        if (played < 0) return;
        char bytes[8192];
        ssize_t got;
        // Bounded: no more than a minute of sound is kept.
        while (!stop_reading && (got = read(played, bytes, sizeof bytes)) > 0 &&
               samples.size() < static_cast<size_t>(SAMPLE_RATE) * 60) {
            const auto* read_samples = reinterpret_cast<const int16_t*>(bytes);
            samples.insert(samples.end(), read_samples, read_samples + got / 2);
        }
        close(played);
    }
};

TEST_F(Tones, AWrongAnswerAndARefusedKeySoundLowAndHigh) {
    terminal_session session;
    auto sent = miss_first_question(session, place.file("native"));
    asked_question asked;
    ASSERT_TRUE(session.wait_for(" Fel."));
    // The first tone connects to the server too, and still holds the drill
    // up for little more than its own length.
    auto first_tone = std::chrono::steady_clock::now() - sent;
    printf("first tone held the drill for %.0f ms\n",
           std::chrono::duration<double, std::milli>(first_tone).count());
    ASSERT_TRUE(next_question(session, asked));
    session.send("x");
    session.read_for(600);
    session.send("\x1bn");  // Escape, and no practice list
    EXPECT_EQ(session.finish(), 0);
    // The tones are heard, not rung: no bell on the screen.
    EXPECT_EQ(session.screen.find('\a'), std::string::npos);
    stop_server();

    std::vector<tone> heard = tones_in(samples);
    ASSERT_EQ(heard.size(), 2u) << samples.size() << " samples";
    EXPECT_NEAR(heard[0].frequency, 2000, 40);
    EXPECT_NEAR(heard[1].frequency, 5000, 100);
    for (const tone& each : heard) {
        EXPECT_GT(each.length_ms, 90);
        EXPECT_LT(each.length_ms, 110);
        printf("heard %.0f Hz for %.1f ms\n", each.frequency, each.length_ms);
    }
}

TEST_F(Tones, WithoutAServerTheBellRings) {
    stop_server();
    terminal_session session;
    auto sent = miss_first_question(session, place.file("nothing-here"));
    asked_question asked;
    ASSERT_TRUE(session.wait_for("\a Fel."));
    ASSERT_TRUE(next_question(session, asked));
    // The fallback costs the drill nothing beyond the tone's own 100 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(600));
    session.send("\x1bn");  // Escape, and no practice list
    EXPECT_EQ(session.finish(), 0);
}

// A server that takes connections and never says a word.
struct silent_server {
    int listening = -1;
    std::thread acceptor;
    std::vector<int> taken;

    explicit silent_server(const std::string& path) {
        listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_un address {};
        address.sun_family = AF_UNIX;
        snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listening, 8) != 0)
            throw std::runtime_error("silent server");
        acceptor = std::thread([this] {
            int connection;
            while ((connection = accept(listening, nullptr, nullptr)) >= 0)
                taken.push_back(connection);
        });
    }
    ~silent_server() {
        shutdown(listening, SHUT_RDWR);
        acceptor.join();
        close(listening);
        for (int connection : taken) close(connection);
    }
};

TEST_F(Tones, AServerThatNeverAnswersIsGivenUpForTheBell) {
    stop_server();
    silent_server silent(place.file("silent"));
    terminal_session session;
    auto sent = miss_first_question(session, place.file("silent"));
    asked_question asked;
    ASSERT_TRUE(session.wait_for("\a Fel.", 40000)) << session.screen;
    auto held = std::chrono::steady_clock::now() - sent;
    // The tone's 100 ms and the 200 ms the server is given; the library
    // alone would wait about 30 s.
    EXPECT_LT(held, std::chrono::milliseconds(1500));
    printf("a silent server held the drill for %.0f ms\n",
           std::chrono::duration<double, std::milli>(held).count());
    ASSERT_TRUE(next_question(session, asked));
    // The server is not asked again: a refused key rings the bell at once.
    sent = std::chrono::steady_clock::now();
    session.send("x");
    ASSERT_TRUE(session.wait_for("\a"));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1000));
    session.send("\x1bn");
    EXPECT_EQ(session.finish(), 0);
}

// The program ends while the thread that plays tones still waits inside the
// sound library for the silent server: no library's destructors may run
// under it. The shim notes whether they ran.
TEST_F(Tones, TheEndRunsNoLibraryDestructorsUnderTheWaitingToneThread) {
    stop_server();
    silent_server silent(place.file("silent"));
    std::string mark = place.file("destructors-ran");
    terminal_session session;
    session.start({"-a"}, with_fault_shim({"PULSE_SERVER=unix:" + place.file("silent"),
                                           "MULBO_SHIM_EXIT_MARK=" + mark}));
    asked_question asked;
    ASSERT_TRUE(session.wait_for("fr\xc3\xa5gor."));
    ASSERT_TRUE(next_question(session, asked));
    session.send(std::to_string(asked.answer + 1) + "\r");
    ASSERT_TRUE(session.wait_for("\a Fel.", 40000)) << session.screen;
    ASSERT_TRUE(next_question(session, asked));
    session.send("\x1bn");
    EXPECT_EQ(session.finish(), 0);
    // Everything shown before the end.
    EXPECT_NE(session.screen.find("G\xc3\xb6r om detta n\xc3\xa5gon annan g\xc3\xa5ng.\r\n"),
              std::string::npos)
        << session.screen;
    EXPECT_NE(access(mark.c_str(), F_OK), 0) << "the library destructors ran";
}

}  // namespace
