// The early end: the offer, the practice list and how the program ends.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>
#include <fstream>
#include <sstream>

#include "bank/bank.h"
#include "drill/drill.h"
#include "finish/finish.h"
#include "screen_fixture.h"

namespace {

const std::string goodbye = "\n\nG\xc3\xb6r om detta n\xc3\xa5gon annan g\xc3\xa5ng.";
const std::string header = "\n\nM_u_l_b_o  -  Att \xc3\xb6va mer p\xc3\xa5:\n\n";

std::string offer(const std::string& count_words) {
    return "\n\nVill du skriva ut de " + count_words +
           " fr\xc3\xa5gor som du har svarat fel p\xc3\xa5\n"
           "fler g\xc3\xa5nger \xc3\xa4n du svarat r\xc3\xa4tt? [nj] ";
}

// A line of the list; the text is padded to 53 columns, not bytes.
std::string list_line(int number, const std::string& text, int answer, size_t columns = 0) {
    // Eight bytes hold the brackets, the closing NUL and a number of up to five digits.
    char number_field[8], answer_field[8];
    snprintf(number_field, sizeof number_field, "(%3d)", number);
    snprintf(answer_field, sizeof answer_field, "%5d", answer);
    // Zero means that every character of the text is one byte. A text with "·" must give its
    // columns itself: "7·8= " is six bytes but five columns, so 48 spaces follow. More than 53
    // columns would make the unsigned subtraction wrap.
    if (columns == 0) columns = text.size();
    return number_field + std::string("  ") + text + std::string(53 - columns, ' ') + answer_field +
           "  -----  " + number_field + "\n";
}

// A file that does not exist reads as an empty string, so comparing with "" also covers a list
// that was never created.
std::string read_whole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class FinishDrill : public ScreenTest {
protected:
    std::string directory;
    std::string saved_path;
    std::string list_name;  // list_file_name points into it

    // The pointer is taken anew after each assignment, because assigning to the string may move
    // its characters.
    void use_list_file(const std::string& name) {
        list_name = name;
        list_file_name = list_name.c_str();
    }

    // The order of calls matters: the run is reset before the bank is filled, and the order is
    // prepared once all records are there. Additions take records 0 to 99 and multiplications 100
    // to 199, so 7+8 is record 78 and 7·8 is record 178.
    void SetUp() override {
        ScreenTest::SetUp();
        char pattern[] = "/tmp/mulbo-list-XXXXXX";
        directory = mkdtemp(pattern);
        const char* path = getenv("PATH");
        saved_path = path != nullptr ? path : "";
        reset_run();
        make_addition('\0');
        make_multiplication('\0');
        prepare_order();
        strcpy(switch_letters, "am");
        use_list_file(directory + "/lista.txt");
    }
    void TearDown() override {
        // PATH comes back before the removal, since `system` needs it to find `rm` and a test may
        // have left only the test directory in it.
        setenv("PATH", saved_path.c_str(), 1);
        std::string removal = "rm -rf '" + directory + "'";
        if (system(removal.c_str()) != 0) ADD_FAILURE() << "could not remove " << directory;
        reset_run();
        ScreenTest::TearDown();
    }
    // Gives the status the program ended with, or -1 if `finish_drill` returned, which no test
    // accepts.
    int finish(const std::string& keys) {
        feed(keys);
        try {
            finish_drill();
        } catch (const program_ended& ended) {
            return ended.status;
        }
        return -1;
    }
};

// Scores of 0 and 1 are not negative, so no offer is made and the "j" is not answered with "ja".
TEST_F(FinishDrill, WithoutNegativeScoresOnlySaysGoodbye) {
    questions[3].score = 0;  // wrong once, right once
    questions[4].score = 1;
    EXPECT_EQ(finish("j"), 0);
    EXPECT_EQ(shown(), goodbye);
    EXPECT_EQ(read_whole(list_name), "");
}

// The list follows the record numbers, not the scores: 7+8 with -1 comes before 7·8 with -2.
// Scores of 0 and 1 stay off it.
TEST_F(FinishDrill, WritesTheListInRecordOrder) {
    questions[178].score = -2;  // 7·8, made after the additions
    questions[78].score = -1;   // 7+8
    questions[5].score = 0;
    questions[150].score = 1;
    EXPECT_EQ(finish("j"), 0);
    EXPECT_EQ(shown(), offer("tv\xc3\xa5") + "ja" + goodbye);
    EXPECT_EQ(read_whole(list_name), header + list_line(1, "7+8= ", 15) +
                                         list_line(2,
                                                   "7\xc2\xb7"
                                                   "8= ",
                                                   56, 5));
    // The line for 7+8, byte for byte.
    EXPECT_EQ(list_line(1, "7+8= ", 15),
              "(  1)  7+8= " + std::string(48, ' ') + "   15  -----  (  1)\n");
}

// The letter "l" in the switches spells the questions out. A capital J counts as yes too. The
// question takes 15 columns, which leaves 38 of the 53 to fill.
TEST_F(FinishDrill, ListsInWordsInWordsMode) {
    strcpy(switch_letters, "aml");
    questions[78].score = -1;
    EXPECT_EQ(finish("J"), 0);
    EXPECT_EQ(shown(), offer("ett") + "ja" + goodbye);
    // Padding counts columns: "å" is one column in the list as on the screen.
    std::string expected =
        header + "(  1)  Sju plus \xc3\xa5tta? " + std::string(38, ' ') + "   15  -----  (  1)\n";
    EXPECT_EQ(read_whole(list_name), expected);
}

TEST_F(FinishDrill, AnyOtherKeyMeansNo) {
    questions[0].score = -1;
    // Enter, Escape, the end of the input, an arrow key and a letter outside ASCII all have to
    // give "nej".
    for (std::string keys : {"n", "\r", "\x1b", "", "\x1b[A", "\xc3\xa4"}) {
        EXPECT_EQ(finish(keys), 0) << keys;
        EXPECT_EQ(shown(), offer("ett") + "nej" + goodbye);
    }
    EXPECT_EQ(read_whole(list_name), "");
}

TEST_F(FinishDrill, TwoRunsAppendTwoLists) {
    questions[0].score = -1;
    // The temporary stream closes at the end of this statement, so its text is in the file before
    // the first list is appended.
    std::ofstream(list_name) << "kept\n";
    EXPECT_EQ(finish("j"), 0);
    EXPECT_EQ(finish("j"), 0);
    std::string one = header + list_line(1, "0+0= ", 0);
    EXPECT_EQ(read_whole(list_name), "kept\n" + one + one);
}

TEST_F(FinishDrill, NumbersRunWithoutGapsUpToTheCount) {
    // Records 0, 7, 14 and so on up to 196 are 29 questions, the "tjugonio" of the offer.
    for (int index = 0; index < 200; index += 7) questions[index].score = -1;
    EXPECT_EQ(count_practice_questions(), 29);
    EXPECT_EQ(finish("j"), 0);
    EXPECT_EQ(shown(), offer("tjugonio") + "ja" + goodbye);
    std::string list = read_whole(list_file_name);
    EXPECT_NE(list.find("( 29)"), std::string::npos);
    EXPECT_EQ(list.find("( 30)"), std::string::npos);
}

TEST_F(FinishDrill, AListFileThatCannotBeOpenedEndsWithTwo) {
    questions[0].score = -1;
    // Three names that cannot be opened for writing: an empty one, a directory, and a file whose
    // parent directory does not exist. The goodbye must be missing after each.
    for (const std::string& name : {std::string(""), directory, directory + "/no/such/dir"}) {
        use_list_file(name);
        EXPECT_EQ(finish("j"), 2);
        EXPECT_EQ(shown(), offer("ett") + "ja");
        EXPECT_EQ(errors(), "\n\nmulbo: Filen '" + name + "' g\xc3\xa5r inte att \xc3\xb6ppna.");
    }
}

TEST_F(FinishDrill, AListThatCannotBeWrittenIsNotReportedAsDone) {
    questions[0].score = -1;
    // On Linux this device opens normally but fails each write for lack of space, so the error can
    // only come after a successful opening and has a message of its own.
    list_file_name = "/dev/full";
    EXPECT_EQ(finish("j"), 2);
    EXPECT_EQ(shown(), offer("ett") + "ja");
    EXPECT_EQ(errors(), "\n\nmulbo: Filen '/dev/full' kunde inte skrivas.");
}

TEST_F(FinishDrill, NamesInMessagesAreShownAsTyped) {
    questions[0].score = -1;
    // UTF-8 from the command line is shown as such; other bytes as they are.
    for (std::string name : {directory + "/saknas/\xc3\xb6vning.txt", directory + "/saknas/\x94"}) {
        use_list_file(name);
        EXPECT_EQ(finish("j"), 2);
        // A lone 0x94 is not valid UTF-8. It is expected on the screen as "ö", the character it
        // stands for in code page 437.
        std::string shown = name.back() == '\x94' ? directory + "/saknas/\xc3\xb6" : name;
        EXPECT_EQ(errors(), "\n\nmulbo: Filen '" + shown + "' g\xc3\xa5r inte att \xc3\xb6ppna.");
    }
}

TEST_F(FinishDrill, LongListFileNamesAreKeptWhole) {
    questions[0].score = -1;
    // A name cut short anywhere would leave nothing to read under the full one.
    use_list_file(directory + "/ett-mycket-langt-filnamn-for-listan.txt");
    EXPECT_EQ(finish("j"), 0);
    EXPECT_EQ(read_whole(list_name), header + list_line(1, "0+0= ", 0));
}

class PrintQueue : public FinishDrill {
protected:
    // Writes a shell script named `lp`, makes it executable and puts its directory first in PATH,
    // ahead of a real `lp`. The saved PATH stays behind it because the scripts call `cat`.
    void install_lp(const std::string& body) {
        std::string lp = directory + "/lp";
        std::ofstream(lp) << "#!/bin/sh\n" << body << "\n";
        chmod(lp.c_str(), 0755);
        setenv("PATH", (directory + ":" + saved_path).c_str(), 1);
    }
};

// The script saves its arguments and its input to files that are read as soon as `finish` returns,
// so the program has to wait for `lp` to end. The name is recognised in either case.
TEST_F(PrintQueue, PrnPipesTheListToLp) {
    questions[78].score = -1;
    install_lp("echo \"$@\" > '" + directory + "/arguments'; cat > '" + directory + "/printed'");
    for (const char* name : {"prn", "PRN"}) {
        list_file_name = name;
        EXPECT_EQ(finish("j"), 0);
        EXPECT_EQ(shown(), offer("ett") + "ja" + goodbye);
        EXPECT_EQ(read_whole(directory + "/printed"), header + list_line(1, "7+8= ", 15));
        EXPECT_EQ(read_whole(directory + "/arguments"), "-s\n");
    }
}

TEST_F(PrintQueue, AFailingLpIsReported) {
    questions[78].score = -1;
    // Takes in the whole list before failing, so only the exit status tells of the failure. The
    // script's own complaint must not show up in `errors`.
    install_lp("cat >/dev/null; echo 'lp: no default destination' >&2; exit 1");
    list_file_name = "prn";
    EXPECT_EQ(finish("j"), 2);
    EXPECT_EQ(errors(), "\n\nmulbo: Filen 'prn' kunde inte skrivas.");
}

TEST_F(PrintQueue, AMissingLpCannotBeOpened) {
    questions[78].score = -1;
    // With only the test directory in PATH there is no `lp` to find, and this has to be reported
    // as a failed opening, not a failed write.
    setenv("PATH", directory.c_str(), 1);
    list_file_name = "prn";
    EXPECT_EQ(finish("j"), 2);
    EXPECT_EQ(errors(), "\n\nmulbo: Filen 'prn' g\xc3\xa5r inte att \xc3\xb6ppna.");
}

}  // namespace
