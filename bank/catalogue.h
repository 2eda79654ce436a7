// The table catalogue: every table of questions a switch can add, with what
// the program and the page need to know of it. Switch handling, the
// generators' dispatch, the records, the help's arguments and the page's
// module (written from this array by the site's build) all read it.
#pragma once

#include <cstdint>

// Which part of a record an axis of its table's grid shows (its ones).
enum record_part : char { PART_A = 'a', PART_B = 'b', PART_ANSWER = '=' };

// The generators of bank.h, named as data: a pointer to a function would
// cost every start a relocation.
enum table_generator : uint8_t {
    MAKE_ADDITION,
    MAKE_SUBTRACTION,
    MAKE_MULTIPLICATION,
    MAKE_DIVISION
};

struct table_entry {
    char letter;            // the switch's letter: 'a' for -a
    char modifier;          // the modifier that chooses this table; '\0' for none
    bool same_with_0;       // "0" as the modifier chooses it too (-a0 is -a)
    bool any_modifier;      // its generator does not examine the modifier
    table_generator make;   // its generator, one call a switch
    uint8_t op;             // the operator code of its records
    char record_op;         // the operator as the records name it to a page
    record_part tens_part;  // the part with random tens, or 0 for none
    int16_t questions;      // records a switch adds
    // The grid of its facts: rows and columns, each a part of the record.
    record_part row_part;
    int8_t first_row, last_row;
    char row_title[24];
    record_part column_part;
    int8_t first_column, last_column;
    char column_title[24];
    // For the page: the short code its facts are kept under, the table's name
    // for a child ("plus", "g\x86nger"), and a question of it. The texts are
    // kept in the entry: pointers would cost every start a relocation each.
    char kind[4];
    char name[32];
    char example[16];
};

// In the order the page shows them. A table's place is part of every
// result a pupil hands in (its facts are numbered by it): a new table goes
// at the end.
constexpr int TABLE_COUNT = 8;
extern const table_entry table_catalogue[TABLE_COUNT];

// The table that switch letter and modifier add; null when the letter adds
// no table. A modifier that its generator refuses finds none either, but
// the letter's generator (table_generator) still says so.
const table_entry* table_of_switch(char letter, char modifier);

// Adds the table of the switch `letter` with `modifier`, as its generator
// makes it (a modifier it refuses ends the program with the help); false,
// and nothing made, when the letter adds no table.
bool make_table(char letter, char modifier);

// The first table whose records have this operator code.
const table_entry* table_of_operator(uint8_t op);
