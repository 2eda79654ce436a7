// Finding, reading and showing the help file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>

#include "expected.h"
#include "process.h"

namespace {

// Starts the program, mostly as a copy in a temporary directory, so that each test decides what
// lies beside it, and checks which help file is found, how its bytes are turned into text and what
// is reported when it cannot be used. The first tests cover the search: beside the real program,
// then along PATH, but not in the current directory as such. The later ones feed in odd files and
// contents. Trouble with the file ends with status 2, while help that was shown keeps the status
// of the request, 0 or 1.
std::string path_without(const std::string& directory) { return "PATH=/usr/bin:/bin:" + directory; }

// The directory of the link holds no help file, so the help can be found only by following the
// link to the real program.
TEST(HelpFile, IsFoundBesideTheRealProgramBehindALink) {
    temporary_directory place;
    mkdir(place.file("real").c_str(), 0755);
    mkdir(place.file("links").c_str(), 0755);
    copy_program(place.file("real"));
    ASSERT_EQ(symlink(place.file("real/mulbo").c_str(), place.file("links/mulbo").c_str()), 0);
    run_result result = run_mulbo({"-?"}, {.binary = place.file("links/mulbo")});
    EXPECT_EQ(result.output, banner + expected_help());
    EXPECT_EQ(result.status, 0);
}

TEST(HelpFile, IsFoundAlongPathWhenMissingBesideTheProgram) {
    temporary_directory place;
    mkdir(place.file("bin").c_str(), 0755);
    mkdir(place.file("share").c_str(), 0755);
    // With false no help file is put beside the copy, which forces the search on to PATH.
    std::string binary = copy_program(place.file("bin"), false);
    write_file(place.file("share/mulbo.PRF"), "\nhj\xc3\xa4lp %c%c%c\n");
    // A relative entry counts from the current directory.
    run_result result = run_mulbo(
        {"-?"},
        {.binary = binary, .environment = {"PATH=/nowhere::share"}, .directory = place.path});
    // The three conversions are filled in order with the switch character, the other switch
    // character and the multiplication sign.
    EXPECT_EQ(result.output, banner + "\nhj\xc3\xa4lp -/\xc2\xb7\n");
    EXPECT_EQ(result.status, 0);
}

TEST(HelpFile, InTheCurrentDirectoryAloneIsNotFound) {
    temporary_directory place;
    mkdir(place.file("bin").c_str(), 0755);
    std::string binary = copy_program(place.file("bin"), false);
    write_file(place.file("mulbo.PRF"), "help");
    // Status 0 stands for asked-for help and 1 for a refused switch; a missing help file must turn
    // both into 2.
    for (int status : {0, 1}) {
        run_result result = run_mulbo(
            {status == 0 ? "-?" : "-x"},
            {.binary = binary, .environment = {path_without("/nowhere")}, .directory = place.path});
        // The message names the place beside the program, although PATH was searched too.
        EXPECT_EQ(result.error,
                  "\n\nmulbo: Filen '" + place.file("bin/mulbo.PRF") + "' hittas inte.");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.output.find("help"), std::string::npos);
    }
}

// On Linux a directory can be opened for reading and fails only when it is read, so it must be
// told apart from an empty file. The banner is already out by then.
TEST(HelpFile, ThatIsADirectoryCannotBeOpened) {
    temporary_directory place;
    std::string binary = copy_program(place.path, false);
    mkdir(place.file("mulbo.PRF").c_str(), 0755);
    run_result result = run_mulbo({"-?"}, {.binary = binary});
    EXPECT_EQ(result.output, banner);
    EXPECT_EQ(result.error,
              "\n\nmulbo: Filen '" + place.file("mulbo.PRF") + "' kan inte \xc3\xb6ppnas.");
    EXPECT_EQ(result.status, 2);
}

// Opening a FIFO for reading normally waits until someone opens it for writing. The time limit
// turns such a wait into a failed test.
TEST(HelpFile, ThatIsAFifoIsRefusedWithoutWaitingForAWriter) {
    temporary_directory place;
    std::string binary = copy_program(place.path, false);
    ASSERT_EQ(mkfifo(place.file("mulbo.PRF").c_str(), 0600), 0);
    run_result result = run_mulbo({"-?"}, {.binary = binary, .timeout_ms = 10000});
    EXPECT_EQ(result.error,
              "\n\nmulbo: Filen '" + place.file("mulbo.PRF") + "' kan inte \xc3\xb6ppnas.");
    EXPECT_EQ(result.status, 2);
}

// Directories nested deeper than a path can name: the kernel cannot tell
// the program where it is, nor the current directory's full name.
struct deep_directory {
    static constexpr int LEVELS = 24;
    // 200 bytes stay below the 255 that Linux file systems commonly allow for one name; only the
    // whole path is too long.
    const std::string component = std::string(200, 'd');
    // Both descriptors belong to this object and stay open until its destructor: `top` is where
    // the removal starts from, `bottom` is the only way to reach the deepest directory.
    int top = -1;
    int bottom = -1;

    explicit deep_directory(const std::string& under) {
        top = open(under.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        // A duplicate, because the loop closes `at` at each level and `top` must survive it.
        int at = dup(top);
        for (int level = 0; level < LEVELS; level++) {
            mkdirat(at, component.c_str(), 0755);
            // Each directory is opened relative to the one above it, so no call ever gets a path
            // longer than one component.
            int next = openat(at, component.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
            close(at);
            at = next;
        }
        bottom = at;
    }
    // The mode matters for the program's copy, which needs its execute bits to be started.
    void put(const std::string& name, const std::string& bytes, mode_t mode) const {
        int file = openat(bottom, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        EXPECT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(file);
    }
    // Removed level by level: no path names the bottom.
    ~deep_directory() {
        close(bottom);
        // Deepest first, since only an empty directory can be removed. Each round starts from
        // `top` again: for level 24 it takes 23 steps down, empties the 24th directory and removes
        // it from its parent.
        for (int level = LEVELS; level > 0; level--) {
            int at = dup(top);
            for (int step = 0; step < level - 1; step++) {
                int next = openat(at, component.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
                close(at);
                at = next;
            }
            int inner = openat(at, component.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
            // The files exist only at the bottom; at the other levels these calls find nothing,
            // and that is ignored.
            for (const char* name : {"mulbo", "mulbo.PRF"}) unlinkat(inner, name, 0);
            close(inner);
            unlinkat(at, component.c_str(), AT_REMOVEDIR);
            close(at);
        }
        close(top);
    }
};

TEST(HelpFile, IsFoundBesideAProgramDeeperThanAPathCanName) {
    temporary_directory place;
    // Declared after `place` and so destroyed before it, while the directory that holds the tree
    // is still there.
    deep_directory deep(place.path);
    // Each level adds 200 bytes and a slash: 24 * 201 = 4824, above the 4096 of PATH_MAX on Linux.
    static_assert(deep_directory::LEVELS * 201 > PATH_MAX);
    deep.put("mulbo", read_file(MULBO_BINARY), 0755);
    deep.put("mulbo.PRF", "beside %c", 0644);
    // The relative name works only from the bottom directory, which is handed over as a descriptor
    // because it cannot be named.
    run_result result =
        run_mulbo({"-?"}, {.binary = "./mulbo", .directory_descriptor = deep.bottom});
    // (A sanitizer's runtime may say that it could not name the program either.)
    EXPECT_EQ(result.error.find("\n\nmulbo: "), std::string::npos) << result.error;
    EXPECT_EQ(result.output, banner + "beside -");
    EXPECT_EQ(result.status, 0);
}

// The program's name has no extension at first, but its directory has a dot: cutting at the last
// dot of the whole path would look for "my.PRF".
TEST(HelpFile, NameReplacesOnlyTheFileNamesExtension) {
    temporary_directory place;
    mkdir(place.file("my.tools").c_str(), 0755);
    std::string binary = place.file("my.tools/mulbo");
    copy_program(place.file("my.tools"), false);
    write_file(place.file("my.tools/mulbo.PRF"), "beside");
    EXPECT_EQ(run_mulbo({"-?"}, {.binary = binary}).output, banner + "beside");
    // mulbo.PRF stays where it is, so "renamed" can appear only if the name is taken from the
    // program's present file name.
    rename(binary.c_str(), place.file("my.tools/drill.bin").c_str());
    write_file(place.file("my.tools/drill.PRF"), "renamed");
    EXPECT_EQ(run_mulbo({"-?"}, {.binary = place.file("my.tools/drill.bin")}).output,
              banner + "renamed");
}

struct template_case {
    // Also the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // A std::string and not a char pointer, so that the contents can hold a NUL.
    std::string file;
    std::string shown;
};

// Prints the name alone, as the contents may hold control characters and bytes that are not valid
// UTF-8.
void PrintTo(const template_case& tested, std::ostream* os) { *os << tested.name; }

class HelpTemplate : public testing::TestWithParam<template_case> {};

TEST_P(HelpTemplate, IsReadAsTextAndFilledIn) {
    temporary_directory place;
    std::string binary = copy_program(place.path, false);
    write_file(place.file("mulbo.PRF"), GetParam().file);
    run_result result = run_mulbo({"-?"}, {.binary = binary});
    EXPECT_EQ(result.output, banner + GetParam().shown);
    EXPECT_EQ(result.status, 0);
}

// Bytes that are not valid UTF-8 are read as code page 437, where 0x84 and 0x94 are two Swedish
// letters; a character without a place in that code page becomes "?". In ThirdAsNumber the
// multiplication sign is byte 250 there, which as a signed char is 250 - 256 = -6. Conversions
// that are not supported, and a fourth %c, stay in the text as they are.
INSTANTIATE_TEST_SUITE_P(
    Files, HelpTemplate,
    testing::Values(
        template_case{"Empty", "", ""}, template_case{"LineEnds", "a\r\nb\r\n", "a\nb\n"},
        template_case{"CtrlZEndsIt",
                      "before\x1a"
                      "after",
                      "before"},
        template_case{"NulEndsIt", std::string("ab\0cd", 5), "ab"},
        template_case{"CodePage437", "\x84 %c%c%c \x94", "\xc3\xa4 -/\xc2\xb7 \xc3\xb6"},
        template_case{"Utf8WithoutCp437Form", "\xe2\x82\xac \xc3\xa5", "? \xc3\xa5"},
        template_case{"ThirdAsNumber", "%d %d %d", "45 47 -6"},
        template_case{"PercentSign", "100%% %c", "100% -"},
        // A template from outside cannot make the program read or write
        // beyond its three arguments.
        template_case{"UnsafeConversions", "%s %n %p %c%c%c%c %5$c", "%s %n %p -/\xc2\xb7%c %5$c"}),
    [](const testing::TestParamInfo<template_case>& info) { return info.param.name; });

// An empty help file is no error: the status remains the 1 of the refused switch and does not
// become 2.
TEST(HelpFile, EmptyStillEndsWithTheStatusAsked) {
    temporary_directory place;
    std::string binary = copy_program(place.path, false);
    write_file(place.file("mulbo.PRF"), "");
    run_result result = run_mulbo({"-q"}, {.binary = binary});
    EXPECT_EQ(result.output, banner + "\n\nOgiltig omkopplare: 'q'");
    EXPECT_EQ(result.status, 1);
}

TEST(HelpFile, TooLargeForMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    temporary_directory place;
    std::string binary = copy_program(place.path, false);
    // A sparse file: large to read, nothing on the disk.
    ASSERT_EQ(truncate((write_file(place.file("mulbo.PRF"), "x"), place.file("mulbo.PRF")).c_str(),
                       1L << 30),
              0);
    // `ulimit -v` counts in KiB, so the program gets 256 MiB of address space for a file of 1 GiB.
    // The limit is set in a shell that then becomes the program, which leaves the test process
    // itself unlimited.
    run_result result =
        run_mulbo({"-c", "ulimit -v 262144; exec \"$0\" -?", binary}, {.binary = "/bin/sh"});
    EXPECT_EQ(result.output, banner);
    EXPECT_EQ(result.error, "\n\nmulbo: Slut p\xc3\xa5 minnet.");
    EXPECT_EQ(result.status, 2);
#endif
}

}  // namespace
