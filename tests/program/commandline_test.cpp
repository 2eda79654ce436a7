// The command line as a user types it, through the built program.

#include <gtest/gtest.h>

#include "expected.h"
#include "process.h"

namespace {

// Runs the built program with whole command lines and compares what it writes and the status it
// ends with. Refused lines must give the banner, one message and the help, with status 1. Accepted
// lines must give the number of questions, with status 0. Two tables of cases feed one test body
// each, and the single tests after them cover the help on request, an empty bank, input that has
// ended and output that cannot be written.
struct refused_line {
    std::vector<std::string> arguments;
    std::string message;
};

// The space depends on whether the line is still empty, so {"-a", "-?"} gives "[-a -?]", while a
// single empty argument gives "[]", just as no arguments do.
std::string joined(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + argument;
    return "[" + line + "]";
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failing case is shown as raw bytes.
void PrintTo(const refused_line& line, std::ostream* os) { *os << joined(line.arguments); }

// The literal is split before "bjudet" because a hex escape takes every hex digit that follows,
// and 'b' is one.
const std::string count_message =
    "\n\nFel antal omkopplare. Mellan en och fyra \xc3\xa4r p\xc3\xa5"
    "bjudet.";

class RefusedCommandLine : public testing::TestWithParam<refused_line> {};

// The output is compared as a whole, so nothing may stand between the banner, the message and the
// help.
TEST_P(RefusedCommandLine, ShowsMessageThenHelpAndEndsWithOne) {
    run_result result = run_mulbo(GetParam().arguments);
    EXPECT_EQ(result.output, banner + GetParam().message + expected_help());
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, 1);
}

// Messages that quote a NUL need an explicit length, 31 or 25 bytes with both quotes counted,
// since a string made from a plain literal would stop at the NUL. The count case has five
// arguments, one above the limit, and several of them are faulty in themselves, yet only the count
// is reported.
INSTANTIATE_TEST_SUITE_P(
    Messages, RefusedCommandLine,
    testing::Values(refused_line{{}, count_message},
                    // The count is tested before any switch is looked at.
                    refused_line{{"-a", "x", "-A", "-", "-m"}, count_message},
                    refused_line{{"a"}, "\n\nOgiltigt omkopplartecken: 'a'"},
                    refused_line{{""}, std::string("\n\nOgiltigt omkopplartecken: '\0'", 31)},
                    refused_line{{"-A"}, "\n\nOgiltig omkopplare: 'A'"},
                    refused_line{{"-L"}, "\n\nOgiltig omkopplare: 'L'"},
                    refused_line{{"-"}, std::string("\n\nOgiltig omkopplare: '\0'", 25)},
                    refused_line{{"/"}, std::string("\n\nOgiltig omkopplare: '\0'", 25)},
                    refused_line{{"-a2"}, "\n\nAddition, ogiltig omkopplarmodifierare: '2'"},
                    refused_line{{"-s4"}, "\n\nSubtraktion, ogiltig omkopplarmodifierare: '4'"},
                    refused_line{{"-m", "-a", "-s9"},
                                 "\n\nSubtraktion, ogiltig omkopplarmodifierare: '9'"},
                    // Each argument is carried out before the next is looked at.
                    refused_line{{"-x", "-?"}, "\n\nOgiltig omkopplare: 'x'"}));

// The request takes effect when its turn comes: "-x" after "-?" is never refused, and "-?" with
// three more arguments is just within the limit of four. "/?" must give the same text as "-?",
// with "-" as the sign.
TEST(HelpOnRequest, FollowsTheBannerAndEndsWithZero) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"-?"}, {"/?"}, {"-?x"}, {"-a", "-?"}, {"-?", "-x"}, {"-?", "a", "b", "c"}}) {
        run_result result = run_mulbo(arguments);
        EXPECT_EQ(result.output, banner + expected_help()) << arguments[0];
        EXPECT_EQ(result.status, 0);
    }
}

// These signs are written out here because expected_help() is built from the same template as the
// program's output.
TEST(HelpOnRequest, ShowsTheSignsInPlace) {
    std::string help = run_mulbo({"-?"}).output;
    EXPECT_NE(help.find("-a1"), std::string::npos);
    EXPECT_NE(help.find("\xe2\x96\x90_17/3_\xe2\x96\x8c"), std::string::npos);  // ▐_17/3_▌
    EXPECT_NE(help.find("8\xc2\xb7"
                        "2"),
              std::string::npos);  // 8·2
    // A percent sign left over means a conversion that was not filled in, so the help text itself
    // may hold none.
    EXPECT_EQ(help.find('%'), std::string::npos);
}

struct accepted_line {
    std::vector<std::string> arguments;
    int questions;
};

void PrintTo(const accepted_line& line, std::ostream* os) { *os << joined(line.arguments); }

class AcceptedCommandLine : public testing::TestWithParam<accepted_line> {};

// Only the start is compared, since what follows the count depends on whether there are questions
// to ask.
TEST_P(AcceptedCommandLine, ReportsTheNumberOfQuestions) {
    run_result result = run_mulbo(GetParam().arguments);
    std::string count = "\n\n" + std::to_string(GetParam().questions) + " fr\xc3\xa5gor.";
    EXPECT_EQ(result.output.substr(0, banner.size() + count.size()), banner + count);
    EXPECT_EQ(result.status, 0);
}

// Each switch adds its own table, 100 questions or 90 for "-d", so "-m7" with "-dx" makes 190.
// Unknown characters after the letter or the modifier are ignored here, and "-l" and "-f" add no
// questions.
INSTANTIATE_TEST_SUITE_P(Counts, AcceptedCommandLine,
                         testing::Values(accepted_line{{"-a", "-m"}, 200},
                                         accepted_line{{"/a", "-a0", "-a1"}, 300},
                                         accepted_line{{"-s", "-s1", "-s2", "-s3"}, 400},
                                         accepted_line{{"-m7", "-dx"}, 190},
                                         accepted_line{{"-d", "-l", "-fUT.TXT"}, 90},
                                         accepted_line{{"-a0xyz"}, 100}, accepted_line{{"-l"}, 0},
                                         accepted_line{{"-f"}, 0}));

// With nothing to ask, the drill ends with the praise and not with the goodbye. No answer has been
// counted, so the rate is 0 however long the run took.
TEST(EmptyBank, AsksNothingAndShowsRateZero) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"-l"}, {"-fX"}, {"-l", "-f", "-l"}}) {
        run_result result = run_mulbo(arguments);
        EXPECT_EQ(result.output,
                  banner + "\n\n0 fr\xc3\xa5gor." +
                      "\n\nBra!!!   Du klarade 0 fr\xc3\xa5gor/minut.   "
                      "\xe2\x98\xbb \xe2\x98\xba \xe2\x98\xbb \xe2\x98\xba \xe2\x98\xbb");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(ClosedInput, EndsTheDrillLikeEscape) {
    run_result result = run_mulbo({"-a", "-m"});
    std::string expected_start = banner + "\n\n200 fr\xc3\xa5gor.\n\n";
    // It must be an ASSERT: it proves that the output is longer than the goodbye, so the
    // subtraction below cannot wrap round.
    ASSERT_EQ(result.output.substr(0, expected_start.size()), expected_start);
    EXPECT_EQ(result.output.substr(result.output.size() - goodbye.size()), goodbye);
    EXPECT_EQ(result.status, 0);
}

// The shell takes the argument after the command text as $0, here the program. Writes to /dev/full
// fail with ENOSPC, and exec lets the program's own status be the one that is seen.
TEST(OutputFailure, IsReportedNotHidden) {
    run_result result =
        run_mulbo({"-c", "exec \"$0\" -? >/dev/full", MULBO_BINARY}, {.binary = "/bin/sh"});
    EXPECT_EQ(result.error, "\n\nmulbo: Standard ut kunde inte skrivas.");
    EXPECT_EQ(result.status, 2);
}

}  // namespace
