// Key mode on a real pseudo-terminal, and the terminal given back on every
// way out.

#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "drill_driver.h"
#include "expected.h"
#include "process.h"

namespace {

class Terminal : public testing::Test {
protected:
    terminal_session session;
    struct termios before {};
    asked_question first;

    void start(const std::vector<std::string>& arguments, bool own_group = false) {
        session.start(arguments, {}, own_group);
        before = session.initial;
        ASSERT_TRUE(session.wait_for("fr\xc3\xa5gor."));
        ASSERT_TRUE(next_question(session, first));
    }
    bool in_key_mode() const { return (session.settings().c_lflag & (ICANON | ECHO)) == 0; }
};

TEST_F(Terminal, EditingKeysEchoAsOnThePc) {
    start({"-a"});
    EXPECT_TRUE(in_key_mode());
    session.send(
        "12\x7f"
        "3\x08"
        "x123456");
    // Each refused key rings the bell on a terminal that has no tones.
    ASSERT_TRUE(session.wait_for("12\b \b3\b \b\a1234\a\a"));
    session.read_for(200);
    EXPECT_EQ(session.screen.find("x"), std::string::npos);
    EXPECT_EQ(session.screen.find("123456"), std::string::npos);
    session.send("\x7f\x7f\x7f\x7f\x7f" + std::to_string(first.answer) + "\r");
    ASSERT_TRUE(session.wait_for(" R\xc3\xa4tt!"));
}

TEST_F(Terminal, AnArrowKeyIsRefusedWithoutEndingAnything) {
    start({"-a"});
    session.send("\x1b[A");
    session.read_for(300);
    session.send(std::to_string(first.answer) + "\r");
    ASSERT_TRUE(session.wait_for(" R\xc3\xa4tt!"));
    asked_question second;
    EXPECT_TRUE(next_question(session, second));
}

TEST_F(Terminal, ALoneEscapeEndsTheDrillAndGivesTheTerminalBack) {
    start({"-a"});
    session.send("4\x1b");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_NE(
        session.screen.find("4\r\n\r\nG\xc3\xb6r om detta n\xc3\xa5gon annan g\xc3\xa5ng.\r\n"),
        std::string::npos);
    EXPECT_TRUE(same_settings(before, session.settings()));
}

TEST_F(Terminal, CtrlCEndsAtOnceWithStatus130) {
    start({"-a"});
    session.send(std::to_string(first.answer + 1) + "\r");  // a negative score
    ASSERT_TRUE(session.wait_for(" Fel."));
    session.send("\x03");
    EXPECT_EQ(session.finish(), 130);
    EXPECT_EQ(session.screen.find("Vill du"), std::string::npos);
    EXPECT_TRUE(same_settings(before, session.settings()));
}

TEST_F(Terminal, TerminationSignalsGiveTheTerminalBack) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
        terminal_session ended;
        ended.start({"-a"});
        struct termios found = ended.initial;
        ASSERT_TRUE(ended.wait_for("= "));
        kill(ended.pid, signal_number);
        EXPECT_EQ(ended.finish(), 128 + signal_number);
        EXPECT_TRUE(same_settings(found, ended.settings())) << signal_number;
    }
}

TEST_F(Terminal, ASuspendedDrillGivesTheTerminalBackUntilContinued) {
    start({"-a"}, true);
    ASSERT_TRUE(in_key_mode());
    kill(session.pid, SIGTSTP);
    bool stopped = false;
    for (int tries = 0; tries < 100 && !stopped; tries++) {
        std::ifstream stat("/proc/" + std::to_string(session.pid) + "/stat");
        std::string pid_field, name, state;
        stat >> pid_field >> name >> state;
        stopped = state == "T";
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(same_settings(before, session.settings()));
    kill(session.pid, SIGCONT);
    for (int tries = 0; tries < 100 && !in_key_mode(); tries++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(in_key_mode());
    session.send(std::to_string(first.answer) + "\r");
    ASSERT_TRUE(session.wait_for(" R\xc3\xa4tt!"));
    session.send("\x1b");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_TRUE(same_settings(before, session.settings()));
}

TEST_F(Terminal, CtrlSIsARefusedKeyAndFlowControlComesBack) {
    start({"-a"});
    EXPECT_TRUE(session.initial.c_iflag & IXON);
    EXPECT_FALSE(session.settings().c_iflag & IXON);
    session.send("\x13");  // Ctrl-S
    ASSERT_TRUE(session.wait_for("\a"));
    session.send("\x11" + std::to_string(first.answer) + "\r");  // Ctrl-Q, then the answer
    ASSERT_TRUE(session.wait_for("\a"));
    ASSERT_TRUE(session.wait_for(" R\xc3\xa4tt!"));
    asked_question second;
    ASSERT_TRUE(next_question(session, second));
    session.send("\x1b");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_TRUE(same_settings(before, session.settings()));
}

// A signal that the program's caller ignores stays ignored: nohup ignores
// the hangup, a script's background job the interrupt and quit signals.
TEST(IgnoredSignals, StayIgnoredByTheDrill) {
    // A job of its own, which SIGTSTP could stop, for SIGTSTP. The signals
    // are sent, not typed: a typed one would flush the keys typed after it.
    for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGTSTP}) {
        terminal_session session;
        session.ignored_signals = {signal_number};
        session.start({"-a"}, {}, signal_number == SIGTSTP);
        asked_question asked;
        ASSERT_TRUE(session.wait_for("fr\xc3\xa5gor."));
        ASSERT_TRUE(next_question(session, asked));
        kill(session.pid, signal_number);
        session.send(std::to_string(asked.answer) + "\r");
        EXPECT_TRUE(session.wait_for(" R\xc3\xa4tt!")) << signal_number;
        session.send("\x1b");
        EXPECT_EQ(session.finish(), 0) << signal_number;
        EXPECT_TRUE(same_settings(session.initial, session.settings())) << signal_number;
    }
}

// A signal that comes the moment the terminal is in key mode, before the
// program has noted it, still finds the terminal given back.
TEST(TerminalSignals, ASignalAsKeyModeBeginsGivesTheTerminalBack) {
    terminal_session session;
    session.start({"-a"},
                  with_fault_shim({"MULBO_SHIM_SIGNAL_IN_KEY_MODE=" + std::to_string(SIGTERM)}));
    EXPECT_EQ(session.finish(), 128 + SIGTERM);
    EXPECT_TRUE(same_settings(session.initial, session.settings()));
}

// The screen is written once for each key the pupil types: the echo, or
// the verdict with the next question.
TEST(TerminalWrites, OneWriteForEachKeyOfAnAnswer) {
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    temporary_directory place;
    terminal_session session;
    session.run_under = {"/usr/bin/strace", "-e", "trace=write,writev", "-o", place.file("writes")};
    // The leak checker cannot work under a tracer.
    session.start({"-a"}, {"ASAN_OPTIONS=detect_leaks=0"});
    asked_question asked;
    ASSERT_TRUE(session.wait_for("fr\xc3\xa5gor.", 20000));
    constexpr int ANSWERS = 10;
    int keys = 0;
    for (int i = 0; i < ANSWERS; i++) {
        ASSERT_TRUE(next_question(session, asked)) << session.screen;
        std::string answer = std::to_string(asked.answer) + "\r";
        keys += static_cast<int>(answer.size());
        session.send(answer);
    }
    ASSERT_TRUE(next_question(session, asked));
    session.send("\x1b");
    EXPECT_EQ(session.finish(), 0);
    std::string trace = read_file(place.file("writes"));
    int writes = 0;
    for (size_t at = 0; (at = trace.find("write(1, ", at)) != std::string::npos; at++) writes++;
    // Besides the keys: the banner with the first question, and the goodbye.
    EXPECT_LE(writes, keys + 2) << trace;
    printf("%d writes for %d answered questions (%d keys): %.1f a question\n", writes, ANSWERS,
           keys, static_cast<double>(writes) / ANSWERS);
}

TEST(TerminalErrors, AnErrorEndGivesTheTerminalBack) {
    terminal_session session;
    session.start({"-x"});
    struct termios before = session.initial;
    EXPECT_EQ(session.finish(), 1);
    EXPECT_TRUE(same_settings(before, session.settings()));
    EXPECT_NE(session.screen.find("Ogiltig omkopplare: 'x'"), std::string::npos);
}

TEST(Pipes, AReaderThatHasGoneEndsTheProgramQuietlyAsSigpipeWould) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-?"}, std::vector<std::string>{"-x"}}) {
        run_result result = run_mulbo(arguments, {.output_reader_gone = true});
        EXPECT_EQ(result.status, 128 + SIGPIPE) << arguments[0];
        EXPECT_EQ(result.error, "") << arguments[0];
    }
    // Any other write error is still reported.
    run_result full =
        run_mulbo({"-c", "exec \"$0\" -? >/dev/full", MULBO_BINARY}, {.binary = "/bin/sh"});
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.error, "\n\nmulbo: Standard ut kunde inte skrivas.");
}

TEST(Pipes, LineFeedIsEnterAndTheEndOfInputIsEscape) {
    run_result result = run_mulbo({"-m"}, {.input = "\n\n\n"});
    EXPECT_EQ(result.status, 0);
    // Three empty answers, then the end of input ends the drill.
    size_t again = 0, at = 0;
    while ((at = result.output.find("F\xc3\xb6rs\xc3\xb6k igen.", at)) != std::string::npos)
        again++, at++;
    EXPECT_EQ(again, 3u);
    EXPECT_EQ(result.output.substr(result.output.size() - goodbye.size()), goodbye);
}

}  // namespace
