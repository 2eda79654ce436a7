// The table catalogue: it agrees with the generators it names, its
// switches are the program's, and the help file and the manual pages
// name every table of it.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "bank/bank.h"
#include "bank/catalogue.h"
#include "console/console.h"
#include "run/run.h"

namespace {

int part_of(const question& record, record_part part) {
    switch (part) {
    case PART_A: return record.a;
    case PART_B: return record.b;
    case PART_ANSWER: return record.answer;
    }
    return -1;
}

std::string switch_of(const table_entry& table) {
    std::string word = {'-', table.letter};
    if (table.modifier != '\0') word += table.modifier;
    return word;
}

// Each table's generator, given its switch's modifier, makes the records
// the catalogue says: their number, operator and tens, one for each place
// of the grid.
TEST(Catalogue, DescribesWhatEachGeneratorMakes) {
    for (const table_entry& table : table_catalogue) {
        SCOPED_TRACE(switch_of(table));
        reset_run();
        seed_random_from(4711);
        ASSERT_TRUE(make_table(table.letter, table.modifier));
        ASSERT_EQ(num_questions, table.questions);
        std::set<std::pair<int, int>> places;
        for (int index = 0; index < num_questions; index++) {
            const question& record = questions[index];
            EXPECT_EQ(record.op, table.op);
            if (table.tens_part != record_part{}) {
                EXPECT_GE(part_of(record, table.tens_part), 10);
            }
            int row = part_of(record, table.row_part) % 10;
            int column = part_of(record, table.column_part) % 10;
            EXPECT_GE(row, table.first_row);
            EXPECT_LE(row, table.last_row);
            EXPECT_GE(column, table.first_column);
            EXPECT_LE(column, table.last_column);
            places.insert({row, column});
            // A record is found again in its table by its operator and tens.
            const table_entry* found = nullptr;
            for (const table_entry& other : table_catalogue) {
                if (other.op != record.op) continue;
                bool has_tens =
                    other.tens_part != record_part{} && part_of(record, other.tens_part) >= 10;
                if (has_tens || (found == nullptr && other.tens_part == record_part{}))
                    found = &other;
            }
            EXPECT_EQ(found, &table);
        }
        int rows = table.last_row - table.first_row + 1;
        int columns = table.last_column - table.first_column + 1;
        EXPECT_EQ(static_cast<int>(places.size()), rows * columns);
        EXPECT_EQ(table.questions, rows * columns);
    }
    reset_run();
}

TEST(Catalogue, FindsTheTableOfASwitchAsTheProgramTakesIt) {
    struct {
        char letter, modifier;
        const char* kind;  // null: no table
    } const cases[] = {
        {'a', '\0', "+"},      {'a', '0', "+"},     {'a', '1', "+10"},    {'a', '2', nullptr},
        {'s', '\0', "-"},      {'s', '0', "-"},     {'s', '1', "f"},      {'s', '2', "-10"},
        {'s', '3', "f10"},     {'s', '4', nullptr}, {'m', '\0', "x"},     {'m', '7', "x"},
        {'d', '\0', "/"},      {'d', 'x', "/"},     {'l', '\0', nullptr}, {'f', 'a', nullptr},
        {'\0', '\0', nullptr},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE((std::string{'-', one.letter, one.modifier}));
        const table_entry* table = table_of_switch(one.letter, one.modifier);
        if (one.kind == nullptr) {
            EXPECT_EQ(table, nullptr);
        } else {
            ASSERT_NE(table, nullptr) << "no table";
            EXPECT_STREQ(table->kind, one.kind);
        }
    }
    reset_run();
    EXPECT_FALSE(make_table('f', 'x'));
    EXPECT_FALSE(make_table('l', '\0'));
    EXPECT_EQ(num_questions, 0);
}

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The help file keeps its own prose, but names every table at the start of
// a line of its list of switches.
TEST(Catalogue, EveryTableIsInTheHelpFile) {
    std::string help = read_file(MULBO_SOURCE_DIRECTORY "/mulbo.PRF");
    ASSERT_FALSE(help.empty());
    for (const table_entry& table : table_catalogue) {
        std::string line = "\n  %1$c" + switch_of(table).substr(1) + " ";
        EXPECT_NE(help.find(line), std::string::npos) << switch_of(table) << " is not in the help";
    }
}

// Both manual pages give every table an item of its own.
TEST(Catalogue, EveryTableIsInBothManualPages) {
    for (const char* page :
         {MULBO_SOURCE_DIRECTORY "/man/mulbo.1.in", MULBO_SOURCE_DIRECTORY "/man/mulbo.sv.1.in"}) {
        std::string text = read_file(page);
        ASSERT_FALSE(text.empty()) << page;
        for (const table_entry& table : table_catalogue) {
            std::string word = "\\-" + switch_of(table).substr(1);
            bool named = text.find(".TP\n.B " + word + "\n") != std::string::npos ||
                         text.find(".TP\n.BR " + word + " ") != std::string::npos;
            EXPECT_TRUE(named) << switch_of(table) << " has no item in " << page;
        }
    }
}

}  // namespace
