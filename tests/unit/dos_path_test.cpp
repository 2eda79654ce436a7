// The DOS rules of search_path, over a file system made up for the test.

#include <gtest/gtest.h>
#include <cstdlib>
#include <set>
#include <string>

#include "console/dos_path.h"

namespace {

std::set<std::string> existing;

bool exists(const char* path) { return existing.count(path) > 0; }

bool current_directory(char drive, char* directory, size_t size) {
    const char* current = drive == 'C' ? "C:\\UTIL" : drive == 'D' ? "D:\\" : nullptr;
    if (current == nullptr) return false;
    snprintf(directory, size, "%s", current);
    return true;
}

struct lookup {
    const char* name;
    const char* path_variable;
    std::set<std::string> files;
    const char* found;  // null: not found
};

void PrintTo(const lookup& tested, std::ostream* os) {
    *os << tested.name << " on " << (tested.path_variable ? tested.path_variable : "(no PATH)");
}

class DosSearchPath : public testing::TestWithParam<lookup> {};

TEST_P(DosSearchPath, FollowsTheDosRules) {
    existing = GetParam().files;
    dos_file_system files{exists, current_directory, 'C'};
    char* found = dos_search_path(GetParam().name, GetParam().path_variable, files);
    if (GetParam().found == nullptr) {
        EXPECT_EQ(found, nullptr) << found;
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found, GetParam().found);
    }
    free(found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DosSearchPath,
    testing::Values(
        // The name as it was passed, with its own drive and directory.
        lookup{"C:\\UTIL\\PROG.PRF", "C:\\BIN", {"C:\\UTIL\\PROG.PRF"}, "C:\\UTIL\\PROG.PRF"},
        lookup{"PROG.PRF", nullptr, {"C:\\UTIL\\PROG.PRF"}, "C:\\UTIL\\PROG.PRF"},
        lookup{"D:PROG.PRF", nullptr, {"D:\\PROG.PRF"}, "D:\\PROG.PRF"},
        lookup{"SUB/PROG.PRF", nullptr, {"C:\\UTIL\\SUB/PROG.PRF"}, "C:\\UTIL\\SUB/PROG.PRF"},
        // Then its file name in each entry in turn.
        lookup{"C:\\UTIL\\PROG.PRF", "C:\\BIN;D:\\DOC", {"D:\\DOC\\PROG.PRF"}, "D:\\DOC\\PROG.PRF"},
        lookup{"C:\\UTIL\\PROG.PRF",
               "C:\\BIN;D:\\DOC",
               {"C:\\BIN\\PROG.PRF", "D:\\DOC\\PROG.PRF"},
               "C:\\BIN\\PROG.PRF"},
        lookup{"X:\\A\\PROG.PRF", "c:/bin/", {"C:/bin/PROG.PRF"}, "C:/bin/PROG.PRF"},
        // An empty entry, or a drive alone, is the root of its drive.
        lookup{"X:\\A\\PROG.PRF", ";", {"C:\\PROG.PRF"}, "C:\\PROG.PRF"},
        lookup{"X:\\A\\PROG.PRF", "D:", {"D:\\PROG.PRF"}, "D:\\PROG.PRF"},
        // A relative entry counts from the current directory of its drive.
        lookup{"X:\\A\\PROG.PRF", "HELP", {"C:\\UTIL\\HELP\\PROG.PRF"}, "C:\\UTIL\\HELP\\PROG.PRF"},
        lookup{"X:\\A\\PROG.PRF", "D:HELP", {"D:\\HELP\\PROG.PRF"}, "D:\\HELP\\PROG.PRF"},
        // The current directory is not searched by itself.
        lookup{"X:\\A\\PROG.PRF", "C:\\BIN", {"C:\\UTIL\\PROG.PRF"}, nullptr},
        lookup{"X:\\A\\PROG.PRF", nullptr, {"C:\\UTIL\\PROG.PRF"}, nullptr},
        // No file name, or wildcards: never found.
        lookup{"C:\\UTIL\\", "C:\\", {"C:\\UTIL\\"}, nullptr},
        lookup{"C:", "C:\\", {"C:\\"}, nullptr},
        lookup{"C:\\UTIL\\*.PRF", "C:\\UTIL", {"C:\\UTIL\\*.PRF"}, nullptr},
        lookup{"C:\\UTIL\\PROG.PR?", "C:\\UTIL", {"C:\\UTIL\\PROG.PR?"}, nullptr}));

}  // namespace
