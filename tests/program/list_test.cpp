// The practice list through the built program: driven through a pipe and
// on a terminal, to a file and to a stand-in print queue.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <regex>
#include <thread>

#include "drill_driver.h"
#include "expected.h"
#include "process.h"
#include "tests/lists/list_cases.h"

namespace {

const std::string& header = list_header;

// Two wrong answers (two passes), then Escape and the reply.
std::string two_misses_then(const std::string& reply) { return "99\n99\n\x1b" + reply; }

// Takes for granted that the list begins with the header and starts right after it without
// checking, so callers must cut the text at a header first. Text after the last newline is
// dropped.
std::vector<std::string> lines_of(const std::string& list) {
    std::vector<std::string> lines;
    size_t at = header.size();
    for (size_t end; (end = list.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(list.substr(at, end - at));
    return lines;
}

TEST(PracticeList, IsAppendedInRecordOrderWithNumberedLines) {
    temporary_directory place;
    std::string list_file = place.file("lista.txt");
    write_file(list_file, "tidigare\n");
    // The second run shows that a list goes in after one the program wrote itself, not only after
    // foreign text.
    for (int run = 0; run < 2; run++) {
        run_result result =
            run_mulbo({"-a", "-m", "-f" + list_file}, {.input = two_misses_then("j")});
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.output.find("[nj] ja" + goodbye), std::string::npos);
    }
    std::string lists = read_file(list_file);
    ASSERT_EQ(lists.rfind("tidigare\n" + header, 0), 0u);
    // "tidigare\n" is 9 bytes, so the first list starts at 9. The search starts past that list's
    // own header, as it would otherwise find the first header again.
    size_t second = lists.find(header, 9 + header.size());
    ASSERT_NE(second, std::string::npos);
    for (const std::string& list : {lists.substr(9, second - 9), lists.substr(second)}) {
        std::vector<std::string> lines = lines_of(list);
        ASSERT_GE(lines.size(), 1u);
        // Two wrong answers can give at most two lines, and a single one is accepted too.
        ASSERT_LE(lines.size(), 2u);
        // The backreference demands the same number at both ends of the line. Group 2 runs through
        // the "= " and group 3 is the answer with a leading space, which stoi skips.
        std::regex line("\\(  ([12])\\)  (.*= ) *( +[0-9]+)  -----  \\(  \\1\\)");
        int previous_index = -1;
        for (size_t i = 0; i < lines.size(); i++) {
            std::smatch parts;
            ASSERT_TRUE(std::regex_match(lines[i], parts, line)) << lines[i];
            EXPECT_EQ(parts[1], std::to_string(i + 1));
            // Cuts off the two bytes "= " so that only the question is left to be worked out.
            std::string text = parts[2].str().substr(0, parts[2].length() - 2);
            EXPECT_EQ(std::stoi(parts[3]), answer_to(text));
            // Additions come first, each table in the order it was made.
            bool times = text.find("\xc2\xb7") != std::string::npos;
            // The multiplication dot is two bytes in UTF-8 and the plus is one, hence the
            // different step to the second operand below.
            size_t op = text.find(times ? "\xc2\xb7" : "+");
            // The first operand counts tens and the second ones, with 100 more for a
            // multiplication: 3 and 4 give 34 when added and 134 when multiplied. Single-digit
            // additions end at 99, below every multiplication.
            int index = (times ? 100 : 0) + std::stoi(text) * 10 +
                        std::stoi(text.substr(op + (times ? 2 : 1)));
            // Strictly greater, so the same question listed twice fails as well as a wrong order.
            EXPECT_GT(index, previous_index);
            previous_index = index;
            EXPECT_EQ(columns_of(lines[i]), 79u);
        }
    }
}

TEST(PracticeList, FileErrorsEndWithTwo) {
    struct failing {
        std::string name;
        std::string message;
    };
    // The empty name fails already when opened, while /dev/full opens but refuses each write for
    // lack of space, so the two messages differ.
    for (const failing& list :
         {failing{"", "\n\nmulbo: Filen '' g\xc3\xa5r inte att \xc3\xb6ppna."},
          failing{"/dev/full", "\n\nmulbo: Filen '/dev/full' kunde inte skrivas."}}) {
        // The capital "J" must count as a yes, or no file would be tried and no error would come.
        run_result result = run_mulbo({"-a", "-f" + list.name}, {.input = two_misses_then("J")});
        EXPECT_EQ(result.error, list.message);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.output.find("G\xc3\xb6r om"), std::string::npos);
    }
}

// An empty answer from torn_lists means that the lists are whole; other text becomes the failure
// message.
testing::AssertionResult whole_lists(const std::string& lists, size_t expected_lists) {
    std::string torn = torn_lists(lists, expected_lists);
    if (torn.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << torn;
}

TEST(PracticeList, ThatCannotBeAppendedWholeLeavesTheFileAsItWas) {
    temporary_directory place;
    std::string list_file = place.file("big.txt");
    std::string before(2000, '\0');
    write_file(list_file, before);
    // The file may grow to 2048 bytes: the list's first bytes fit, the rest not.
    run_result result = run_mulbo({"-a", "-f" + list_file},
                                  {.input = many_misses_then(3, "j"), .file_size_limit = 2048});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.error, "\n\nmulbo: Filen '" + list_file + "' kunde inte skrivas.");
    std::string after = read_file(list_file);
    EXPECT_TRUE(after == before) << after.size()
                                 << " bytes, from byte 2000: " << after.substr(2000);
}

// A file system that writes back later (NFS does) may tell of a failed
// write only when the file is synced or closed.
TEST(PracticeList, AWriteBackErrorLeavesTheFileAsItWas) {
    // Each variable names the file whose call is to fail, so the error comes after the list's
    // bytes have been written.
    for (const char* failing : {"MULBO_SHIM_FAILING_FSYNC", "MULBO_SHIM_FAILING_CLOSE"}) {
        temporary_directory place;
        std::string list_file = place.file("klassen.txt");
        // Two lists are in the file beforehand, so a cut-back must return to that length and not
        // just empty the file.
        for (int run = 0; run < 2; run++)
            ASSERT_EQ(run_mulbo({"-a", "-f" + list_file}, {.input = two_misses_then("j")}).status,
                      0);
        std::string before = read_file(list_file);
        run_result result =
            run_mulbo({"-a", "-f" + list_file},
                      {.input = two_misses_then("j"),
                       .environment = with_fault_shim({std::string(failing) + "=" + list_file})});
        EXPECT_EQ(result.status, 2) << failing;
        EXPECT_EQ(result.error, "\n\nmulbo: Filen '" + list_file + "' kunde inte skrivas.")
            << failing;
        EXPECT_TRUE(read_file(list_file) == before) << failing;
    }
}

TEST(PracticeList, StandardOutputBeyondTheSizeLimitIsReported) {
    temporary_directory place;
    // After "-c" and the script, the shell takes the next arguments as $0, the program, and $1,
    // the output file. With exec the program replaces the shell, so the status checked is its own.
    run_result result = run_mulbo({"-c", "exec \"$0\" -? >\"$1\"", MULBO_BINARY, place.file("ut")},
                                  {.binary = "/bin/sh", .file_size_limit = 100});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.error, "\n\nmulbo: Standard ut kunde inte skrivas.");
}

TEST(PracticeList, AFifoWithoutAReaderIsRefusedAtOnce) {
    temporary_directory place;
    std::string fifo = place.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing normally blocks until a reader comes; the timeout keeps such a
    // wait from hanging the test.
    run_result result =
        run_mulbo({"-a", "-f" + fifo}, {.input = two_misses_then("j"), .timeout_ms = 10000});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.error, "\n\nmulbo: Filen '" + fifo + "' g\xc3\xa5r inte att \xc3\xb6ppna.");
}

TEST(PracticeList, AFifoWithAReaderGetsTheList) {
    temporary_directory place;
    std::string fifo = place.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened before the run so that the program finds a reader. O_NONBLOCK lets this open return
    // although nobody writes yet.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Nothing is read until the run has ended, so the whole list must fit in the pipe's buffer.
    run_result result =
        run_mulbo({"-a", "-f" + fifo}, {.input = two_misses_then("j"), .timeout_ms = 10000});
    EXPECT_EQ(result.status, 0) << result.error;
    std::string received;
    char chunk[4096];
    // With the program gone no writer is left, so read gives 0 once the buffer is empty and the
    // loop ends.
    ssize_t got;
    while ((got = read(reader, chunk, sizeof chunk)) > 0) received.append(chunk, got);
    close(reader);
    EXPECT_TRUE(whole_lists(received, 1));
}

TEST(PracticeList, PrnReachesTheDefaultPrintQueue) {
    temporary_directory place;
    write_file(place.file("lp"),
               "#!/bin/sh\n[ \"$*\" = -s ] || exit 3\ncat > '" + place.file("printed") + "'\n");
    chmod(place.file("lp").c_str(), 0755);
    run_result result = run_mulbo(
        {"-s"},
        {.input = two_misses_then("j"), .environment = {"PATH=" + place.path + ":/usr/bin:/bin"}});
    EXPECT_EQ(result.status, 0);
    std::string printed = read_file(place.file("printed"));
    EXPECT_EQ(printed.rfind(header + "(  1)  ", 0), 0u) << printed;
}

TEST(PracticeList, OnATerminalTheOfferNamesTheCountInWords) {
    temporary_directory place;
    terminal_session session;
    session.start({"-a", "-l", "-f" + place.file("ord.txt")});
    asked_question asked;
    ASSERT_TRUE(next_question(session, asked));
    // One more than the right answer is sure to be wrong, which gives the offer exactly one
    // question to count: "ett".
    session.send(std::to_string(asked.answer + 1) + "\r");
    ASSERT_TRUE(next_question(session, asked));
    session.send("\x1b");
    ASSERT_TRUE(session.wait_for(
        "Vill du skriva ut de ett fr\xc3\xa5gor som du har svarat fel p\xc3\xa5\r\n"
        "fler g\xc3\xa5nger \xc3\xa4n du svarat r\xc3\xa4tt? [nj] "))
        << session.screen;
    session.send("j");
    EXPECT_EQ(session.finish(), 0);
    std::string list = read_file(place.file("ord.txt"));
    EXPECT_EQ(list.rfind(header + "(  1)  ", 0), 0u);
    // The operator must be spelled out in the file too, not only on the screen.
    EXPECT_NE(list.find(" plus "), std::string::npos);
    EXPECT_NE(list.find("? "), std::string::npos);
}

}  // namespace
