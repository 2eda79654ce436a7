// search_path in temporary directories.

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <string>

#include "console/console.h"
#include "drill/drill.h"

namespace {

// Callback for nftw. remove takes both files and empty directories, and a nonzero result from it
// stops the walk.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// A path found, freed once it is read.
std::string path_or_none(char* found) {
    if (found == nullptr) return "(none)";
    std::string path = found;
    // The caller owns what search_path and find_help_file return, and it was allocated so that
    // free releases it.
    free(found);
    return path;
}

// Each test gets its own tree under /tmp with /one and /two as PATH entries and /work as the
// current directory. PATH and the current directory belong to the whole process, so both are saved
// and put back.
class SearchPath : public testing::Test {
protected:
    std::string root;
    std::string saved_path;
    std::string saved_directory;

    void SetUp() override {
        char pattern[] = "/tmp/mulbo-search-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* directory : {"/one", "/two", "/work", "/work/rel"})
            mkdir((root + directory).c_str(), 0755);
        const char* path = getenv("PATH");
        saved_path = path != nullptr ? path : "";
        char here[4096];
        saved_directory = getcwd(here, sizeof here);
        ASSERT_EQ(chdir((root + "/work").c_str()), 0);
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        ASSERT_EQ(chdir(saved_directory.c_str()), 0);
        // FTW_DEPTH visits a directory after its contents, so it is empty when removed. FTW_PHYS
        // keeps the walk from following symbolic links out of the tree.
        nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next search.
    void touch(const std::string& path) { std::ofstream(root + path) << "x"; }
    std::string found(const std::string& name) { return path_or_none(search_path(name.c_str())); }
};

TEST_F(SearchPath, TriesTheNameThenEachPathEntryInOrder) {
    touch("/two/help.PRF");
    setenv("PATH", (root + "/one:" + root + "/two").c_str(), 1);
    // The directory /missing does not exist, so the name as given fails and only its last part,
    // help.PRF, is tried in each entry. The files are then added from the last place searched to
    // the first, and each new one must win over those before it.
    EXPECT_EQ(found(root + "/missing/help.PRF"), root + "/two/help.PRF");
    touch("/one/help.PRF");
    EXPECT_EQ(found(root + "/missing/help.PRF"), root + "/one/help.PRF");
    touch("/work/help.PRF");
    EXPECT_EQ(found(root + "/work/help.PRF"), root + "/work/help.PRF");
}

TEST_F(SearchPath, NeverSearchesTheCurrentDirectoryByItself) {
    touch("/work/help.PRF");
    setenv("PATH", (root + "/one").c_str(), 1);
    EXPECT_EQ(found(root + "/elsewhere/help.PRF"), "(none)");
}

TEST_F(SearchPath, RelativeEntriesCountFromTheCurrentDirectory) {
    touch("/work/rel/help.PRF");
    setenv("PATH", "/nowhere:rel", 1);
    // The entry rel comes back as a full path under /work, not as rel/help.PRF.
    EXPECT_EQ(found("/elsewhere/help.PRF"), root + "/work/rel/help.PRF");
}

TEST_F(SearchPath, AnEmptyEntryIsTheRoot) {
    setenv("PATH", (root + "/one::").c_str(), 1);
    // The empty entry plus a slash and the file name gives /tmp, which exists because the test
    // tree itself lies there.
    EXPECT_EQ(found("/elsewhere/tmp"), "/tmp");
}

TEST_F(SearchPath, ADirectoryOfTheNameMatches) {
    mkdir((root + "/two/help.PRF").c_str(), 0755);
    setenv("PATH", (root + "/one:" + root + "/two").c_str(), 1);
    EXPECT_EQ(found("/elsewhere/help.PRF"), root + "/two/help.PRF");
}

TEST_F(SearchPath, WildcardsAndMissingFileNamesAreNeverFound) {
    touch("/one/help.PRF");
    setenv("PATH", (root + "/one").c_str(), 1);
    // /one/help.PRF exists, so the patterns would find it if they were expanded. The names /x/ and
    // the empty one have no file name to look for.
    for (const char* name : {"/x/help.PR?", "/x/*.PRF", "/x/", "", "/x/h*lp.PRF"})
        EXPECT_EQ(found(name), "(none)") << name;
    unsetenv("PATH");
    EXPECT_EQ(found("/x/help.PRF"), "(none)");
}

// The help file of a program at <root>/bin/mulbo, with the data directory
// "../share/mulbo" as an installed program has it.
class HelpFile : public SearchPath {
protected:
    void SetUp() override {
        // Must come first: it makes the root directory that the lines below build on.
        SearchPath::SetUp();
        for (const char* directory : {"/bin", "/share", "/share/mulbo"})
            mkdir((root + directory).c_str(), 0755);
        setenv("PATH", (root + "/one").c_str(), 1);
    }
    std::string help(const char* data_directory) {
        // The data directory counts from the program's own directory, and the parts are joined as
        // they stand: /bin/ with ../share/mulbo gives /bin/../share/mulbo/mulbo.PRF, with the dots
        // left in.
        return path_or_none(find_help_file((root + "/bin/mulbo.PRF").c_str(), data_directory));
    }
};

TEST_F(HelpFile, IsLookedForLastInTheDataDirectory) {
    touch("/share/mulbo/mulbo.PRF");
    EXPECT_EQ(help("../share/mulbo"), root + "/bin/../share/mulbo/mulbo.PRF");
    EXPECT_EQ(help(""), "(none)");  // a build tree has no data directory
    EXPECT_EQ(help("../elsewhere"), "(none)");
}

TEST_F(HelpFile, BesideTheProgramAndAlongPathComeFirst) {
    touch("/share/mulbo/mulbo.PRF");
    touch("/one/mulbo.PRF");
    EXPECT_EQ(help("../share/mulbo"), root + "/one/mulbo.PRF");
    touch("/bin/mulbo.PRF");
    EXPECT_EQ(help("../share/mulbo"), root + "/bin/mulbo.PRF");
}

}  // namespace
