// The table catalogue.

#include "bank/catalogue.h"

#include <algorithm>
#include <iterator>

#include "bank/bank.h"

// clang-format off
const table_entry table_catalogue[TABLE_COUNT] = {
    {'a', '\0', true,  false, MAKE_ADDITION,       OP_ADD,  '+', record_part{}, 100,
     PART_A, 0, 9, "f\x94rsta talets ental",  PART_B,      0, 9, "andra talet",
     "+",   "plus",                       "7+3"},
    {'a', '1',  false, false, MAKE_ADDITION,       OP_ADD,  '+', PART_A,        100,
     PART_A, 0, 9, "f\x94rsta talets ental",  PART_B,      0, 9, "andra talet",
     "+10", "plus med tiotal",            "37+5"},
    {'s', '\0', true,  false, MAKE_SUBTRACTION,    OP_SUB,  '-', record_part{}, 100,
     PART_B, 0, 9, "talet du tar bort",       PART_ANSWER, 0, 9, "svarets ental",
     "-",   "minus",                      "15-7"},
    {'s', '1',  false, false, MAKE_SUBTRACTION,    OP_FROM, 'f', record_part{}, 100,
     PART_B, 0, 9, "talet du tar bort",       PART_ANSWER, 0, 9, "svarets ental",
     "f",   "minus med \"fr\x86n\"",               "7 fr\x86n 15"},
    {'s', '2',  false, false, MAKE_SUBTRACTION,    OP_SUB,  '-', PART_ANSWER,   100,
     PART_B, 0, 9, "talet du tar bort",       PART_ANSWER, 0, 9, "svarets ental",
     "-10", "minus med tiotal",           "47-3"},
    {'s', '3',  false, false, MAKE_SUBTRACTION,    OP_FROM, 'f', PART_ANSWER,   100,
     PART_B, 0, 9, "talet du tar bort",       PART_ANSWER, 0, 9, "svarets ental",
     "f10", "minus med tiotal och \"fr\x86n\"",    "3 fr\x86n 47"},
    {'m', '\0', false, true,  MAKE_MULTIPLICATION, OP_MUL,  'x', record_part{}, 100,
     PART_A, 0, 9, "f\x94rsta talet",         PART_B,      0, 9, "andra talet",
     "x",   "g\x86nger",                  "8\xFA" "2"},
    {'d', '\0', false, true,  MAKE_DIVISION,       OP_DIV,  '/', record_part{}, 90,
     PART_B, 1, 9, "delat med",               PART_ANSWER, 0, 9, "svaret",
     "/",   "delat med",                  "17/3 = 5 rest 2"},
};
// clang-format on

const table_entry* table_of_switch(char letter, char modifier) {
    // An exact modifier match is tried before the "0" alias within each row. 'a' with '0' finds
    // the plain addition row through same_with_0, 'm' with '7' matches through any_modifier, and
    // 'a' with '2' passes both addition rows and ends as null.
    for (const table_entry& table : table_catalogue) {
        if (table.letter != letter) continue;
        if (table.modifier == modifier || table.any_modifier) return &table;
        if (modifier == '0' && table.same_with_0) return &table;
    }
    return nullptr;
}

// Only the first row with the letter is used, and the modifier goes to the generator unchecked:
// 's' with '3' stops at the plain subtraction row and calls make_subtraction('3'). Rows that share
// a letter must therefore name the same generator.
bool make_table(char letter, char modifier) {
    for (const table_entry& table : table_catalogue) {
        if (table.letter != letter) continue;
        switch (table.make) {
        case MAKE_ADDITION: make_addition(modifier); break;
        case MAKE_SUBTRACTION: make_subtraction(modifier); break;
        case MAKE_MULTIPLICATION: make_multiplication(modifier); break;
        case MAKE_DIVISION: make_division(modifier); break;
        }
        // Returning at the first match keeps a switch to one generator call. Going on through the
        // four 's' rows would add the subtraction questions four times.
        return true;
    }
    return false;
}

// Several rows can share an operator code, and the earliest wins. OP_SUB gives the plain
// subtraction row even for a record made with tens, so the result identifies the operation but not
// the modifier.
const table_entry* table_of_operator(uint8_t op) {
    const table_entry* end = std::end(table_catalogue);
    const table_entry* found =
        std::find_if(std::begin(table_catalogue), end,
                     [op](const table_entry& table) { return table.op == op; });
    // The end pointer lies one past the last row and must not be dereferenced, so a failed search
    // becomes null.
    return found != end ? found : nullptr;
}
