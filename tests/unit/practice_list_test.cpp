// The practice list as every platform gathers it: UTF-8 with the
// platform's line ends, LIST_LIMIT bytes at most, a longer one failing whole.

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

std::string read_whole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class PracticeList : public testing::Test {
protected:
    std::string directory;
    std::string path;
    void SetUp() override {
        char pattern[] = "/tmp/mulbo-gathered-XXXXXX";
        directory = mkdtemp(pattern);
        path = directory + "/lista.txt";
        std::ofstream(path, std::ios::binary) << "kept\n";
    }
    void TearDown() override {
        unlink(path.c_str());
        rmdir(directory.c_str());
    }
    // Sends `pieces` as one list; what became of it.
    list_outcome send(const std::vector<std::string>& pieces) {
        if (!open_list_file(path.c_str())) return LIST_PART_LEFT;
        for (const std::string& piece : pieces) put_list_text(piece.data(), piece.size());
        return close_list_file(nullptr);
    }
};

// Lines of 64 bytes that fill the list to the byte.
std::string full_lines() {
    std::string lines;
    for (size_t i = 0; i < LIST_LIMIT / 64; i++) lines += std::string(63, 'y') + "\n";
    return lines;
}

// The same number of bytes, as the platform's files hold them.
std::string as_sent(const std::string& text) {
    std::string sent;
    for (char byte : text) sent += byte == '\x84' ? "\xc3\xa4" : std::string(1, byte);
    return sent;
}

// The limit counts the bytes that leave, in UTF-8: a list of exactly
// LIST_LIMIT of them arrives whole, one byte more and nothing arrives.
TEST_F(PracticeList, UpToTheLimitArrivesWholeAndPastItNothingDoes) {
    const std::string two_byte_characters(LIST_LIMIT / 2, '\x84');  // each an "ä"
    struct {
        const char* name;
        std::vector<std::string> pieces;
        bool arrives;
    } const cases[] = {
        {"to the byte", {std::string(LIST_LIMIT, 'x')}, true},
        {"one byte past", {std::string(LIST_LIMIT + 1, 'x')}, false},
        {"to the byte in lines", {full_lines()}, true},
        {"one byte past in lines", {full_lines(), "z"}, false},
        {"to the byte in two-byte characters", {two_byte_characters}, true},
        {"one byte past in two-byte characters", {two_byte_characters, "z"}, false},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "kept\n";
        std::string sent;
        for (const std::string& piece : one.pieces) sent += as_sent(piece);
        EXPECT_EQ(send(one.pieces), one.arrives ? LIST_WRITTEN : LIST_NOT_WRITTEN);
        std::string held = read_whole(path);
        EXPECT_EQ(held.size(), 5 + (one.arrives ? sent.size() : 0));
        EXPECT_TRUE(held == "kept\n" + (one.arrives ? sent : ""))
            << "the file holds something else";
    }
}

// A list after one that failed starts empty.
TEST_F(PracticeList, AListAfterOneTooLongIsGatheredAnew) {
    EXPECT_EQ(send({std::string(LIST_LIMIT + 1, 'x')}), LIST_NOT_WRITTEN);
    EXPECT_EQ(send({"(  1)  7+3= \n"}), LIST_WRITTEN);
    EXPECT_EQ(read_whole(path), "kept\n(  1)  7+3= \n");
}

}  // namespace
