// The list's append through the built program, where it cannot go as
// planned: no room for it, a cut-back that the file refuses, an ending
// signal in the middle of it, and a list file that another program holds
// locked.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <thread>

#include "drill_driver.h"
#include "expected.h"
#include "process.h"
#include "tests/lists/list_cases.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::string cannot_be_written(const std::string& name) {
    return "\n\nmulbo: Filen '" + name + "' kunde inte skrivas.";
}
const std::string part_left = "\nEn del av listan blev kvar i filen.";
std::string waits_for(const std::string& name) {
    return "\n\nmulbo: V\xc3\xa4ntar p\xc3\xa5 filen '" + name +
           "', som ett annat program anv\xc3\xa4nder ...";
}

// Two wrong answers (two passes), then Escape and "j": a short list.
const std::string short_list_keys = "99\n99\n\x1bj";

// A list file that cannot be cut back: append-only (chattr +a) where the
// file system lets this run make it so, otherwise one whose ftruncate the
// fault shim fails as the kernel fails it for an append-only file (EPERM).
struct uncuttable_file {
    std::string path;
    bool append_only = false;

    explicit uncuttable_file(const std::string& file) : path(file) {
        int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_APPEND_FL;
            append_only = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (descriptor >= 0) close(descriptor);
    }
    // The directory it is in can be removed again.
    ~uncuttable_file() {
        if (!append_only) return;
        int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_APPEND_FL;
            ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
        }
        if (descriptor >= 0) close(descriptor);
    }
    // The shim's other `faults` (NAME=value), and its failing ftruncate
    // where the file is not append-only.
    std::vector<std::string> environment(std::vector<std::string> faults = {}) const {
        if (!append_only) faults.push_back("MULBO_SHIM_FAILING_TRUNCATE=" + path);
        return faults.empty() ? faults : with_fault_shim(faults);
    }
};

// A list that the size limit tells cannot fit is not begun: the file is
// left as it was, also where a cut-back would be refused.
TEST(ListAppend, BeyondTheSizeLimitIsNotBegun) {
    for (bool cuttable : {true, false}) {
        temporary_directory place;
        std::string list_file = place.file("big.txt");
        std::string before(2000, 'x');
        write_file(list_file, before);
        uncuttable_file* uncuttable = cuttable ? nullptr : new uncuttable_file(list_file);
        // The file may grow to 2048 bytes: the list's first bytes would fit.
        run_result result = run_mulbo(
            {"-a", "-f" + list_file},
            {.input = many_misses_then(3, "j"),
             .environment = uncuttable ? uncuttable->environment() : std::vector<std::string>{},
             .file_size_limit = 2048});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.error, cannot_be_written(list_file)) << "cuttable: " << cuttable;
        std::string after = read_file(list_file);
        EXPECT_TRUE(after == before) << after.size() << " bytes, cuttable: " << cuttable;
        delete uncuttable;
    }
}

// A file system of its own, as small as can be (which needs root).
struct small_file_system {
    temporary_directory place;
    bool mounted = false;
    small_file_system() {
        mounted = mount("tmpfs", place.path.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    }
    ~small_file_system() {
        if (mounted) umount2(place.path.c_str(), MNT_DETACH);
    }
    // Fills every free block, in a file of its own.
    void fill() {
        int ballast = open(place.file("ballast").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        char block[4096] = {};
        while (write(ballast, block, sizeof block) > 0) {
        }
        while (write(ballast, block, 1) > 0) {
        }
        close(ballast);
    }
};

TEST(ListAppend, ThatTheFileSystemHasNoRoomForIsNotBegun) {
    small_file_system drive;
    if (!drive.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root";
    std::string list_file = drive.place.file("klassen.txt");
    // The file's last block has room for one byte more.
    std::string before(4095, 'x');
    write_file(list_file, before);
    drive.fill();
    uncuttable_file uncuttable(list_file);
    run_result result =
        run_mulbo({"-a", "-f" + list_file},
                  {.input = short_list_keys, .environment = uncuttable.environment()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.error, cannot_be_written(list_file));
    EXPECT_TRUE(read_file(list_file) == before);
}

// A write that fails half way, which nothing could tell beforehand (the
// disk filled meanwhile), is cut back; where the cut-back is refused too,
// a second line says that part of the list stayed.
TEST(ListAppend, ACutBackThatFailsIsTold) {
    for (bool cuttable : {true, false}) {
        temporary_directory place;
        std::string list_file = place.file("klassen.txt");
        ASSERT_EQ(run_mulbo({"-a", "-f" + list_file}, {.input = short_list_keys}).status, 0);
        std::string before = read_file(list_file);
        std::vector<std::string> short_write = {"MULBO_SHIM_SHORT_WRITE=" + list_file};
        uncuttable_file* uncuttable = cuttable ? nullptr : new uncuttable_file(list_file);
        run_result result =
            run_mulbo({"-a", "-f" + list_file},
                      {.input = short_list_keys,
                       .environment = uncuttable ? uncuttable->environment(short_write)
                                                 : with_fault_shim(short_write)});
        EXPECT_EQ(result.status, 2);
        std::string after = read_file(list_file);
        if (cuttable) {
            EXPECT_EQ(result.error, cannot_be_written(list_file));
            EXPECT_TRUE(after == before) << after.size() << " bytes";
        } else {
            EXPECT_EQ(result.error, cannot_be_written(list_file) + part_left);
            EXPECT_EQ(after.compare(0, before.size(), before), 0);
            EXPECT_GT(after.size(), before.size());
        }
        delete uncuttable;
    }
}

// A signal that comes between a failed write and its cut-back ends the
// run only once the file is as it was.
TEST(ListAppend, AnEndingSignalWaitsForTheCutBack) {
    // SIGQUIT would leave a core file.
    struct rlimit no_core {};
    setrlimit(RLIMIT_CORE, &no_core);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        temporary_directory place;
        std::string list_file = place.file("klassen.txt");
        ASSERT_EQ(run_mulbo({"-a", "-f" + list_file}, {.input = short_list_keys}).status, 0);
        std::string before = read_file(list_file);
        run_result result =
            run_mulbo({"-a", "-f" + list_file},
                      {.input = short_list_keys,
                       .environment = with_fault_shim(
                           {"MULBO_SHIM_SHORT_WRITE=" + list_file,
                            "MULBO_SHIM_SIGNAL_IN_TRUNCATE=" + std::to_string(signal_number)})});
        EXPECT_EQ(result.status, 128 + signal_number) << strsignal(signal_number);
        std::string after = read_file(list_file);
        EXPECT_TRUE(after == before)
            << strsignal(signal_number) << ": " << after.size() << " bytes";
    }
}

// Another program's lock on the list file (flock), held by the test.
struct held_lock {
    int descriptor = -1;
    explicit held_lock(const std::string& path) {
        // Close-on-exec: a program started meanwhile must not keep it.
        descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0 || flock(descriptor, LOCK_EX) != 0) throw std::runtime_error("flock");
    }
    void let_go() {
        if (descriptor >= 0) close(descriptor);
        descriptor = -1;
    }
    ~held_lock() { let_go(); }
};

// On a terminal up to the offer's reply "j", after one question answered
// wrong and one more asked.
void reply_yes_to_the_offer(terminal_session& session) {
    asked_question asked;
    ASSERT_TRUE(next_question(session, asked));
    session.send(std::to_string(asked.answer + 1) + "\r");
    ASSERT_TRUE(next_question(session, asked));
    session.send("\x1b");
    ASSERT_TRUE(session.wait_for("[nj] ")) << session.screen;
    session.send("j");
}

TEST(ListAppend, ALockedFileIsWaitedForWithAWord) {
    temporary_directory place;
    std::string list_file = place.file("klassen.txt");
    held_lock other(list_file);
    terminal_session session;
    session.start({"-a", "-f" + list_file});
    reply_yes_to_the_offer(session);
    auto replied = steady_clock::now();
    // The reply is shown at once, before the run waits.
    EXPECT_TRUE(session.wait_for("ja", 700)) << session.screen;
    ASSERT_TRUE(session.wait_for(waits_for(list_file).substr(2), 5000)) << session.screen;
    auto told = steady_clock::now() - replied;
    EXPECT_GE(told, milliseconds(900));
    EXPECT_LE(told, milliseconds(2500));
    // Nothing more until the lock is let go; then the list goes in.
    session.read_for(500);
    EXPECT_EQ(session.screen.find("G\xc3\xb6r om", session.looked_at), std::string::npos);
    other.let_go();
    EXPECT_EQ(session.finish(), 0);
    EXPECT_NE(session.screen.find("G\xc3\xb6r om", session.looked_at), std::string::npos)
        << session.screen;
    EXPECT_EQ(torn_lists(read_file(list_file), 1), "");
}

TEST(ListAppend, CtrlCEndsTheWaitForALockedFile) {
    temporary_directory place;
    std::string list_file = place.file("klassen.txt");
    write_file(list_file, "tidigare\n");
    held_lock other(list_file);
    terminal_session session;
    session.start({"-a", "-f" + list_file});
    reply_yes_to_the_offer(session);
    ASSERT_TRUE(session.wait_for(waits_for(list_file).substr(2), 5000)) << session.screen;
    auto sent = steady_clock::now();
    session.send("\x03");
    EXPECT_EQ(session.finish(), 130);
    EXPECT_LE(steady_clock::now() - sent, milliseconds(2000));
    EXPECT_EQ(read_file(list_file), "tidigare\n");
}

// The test build gives up after 3 s instead of a minute.
TEST(ListAppend, AFileLockedTooLongIsRefused) {
    temporary_directory place;
    std::string list_file = place.file("klassen.txt");
    write_file(list_file, "tidigare\n");
    held_lock other(list_file);
    auto started = steady_clock::now();
    run_result result = run_mulbo({"-a", "-f" + list_file},
                                  {.binary = MULBO_SEAMS_BINARY, .input = short_list_keys});
    auto took = steady_clock::now() - started;
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.error, waits_for(list_file) + cannot_be_written(list_file));
    EXPECT_EQ(result.output.find("G\xc3\xb6r om"), std::string::npos);
    EXPECT_EQ(read_file(list_file), "tidigare\n");
    EXPECT_GE(took, milliseconds(3000));
    EXPECT_LE(took, milliseconds(8000));
}

}  // namespace
