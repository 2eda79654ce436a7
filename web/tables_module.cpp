// Writes the program's table catalogue as the page's module tables.js, for
// the site's build:
//
//     node tables_module.js SITE/tables.js
//
// The texts leave in UTF-8, and their quotes as Swedish writes them (”).

#include <cstdio>

#include "bank/catalogue.h"
#include "console/cp437.h"

namespace {

void write_string(FILE* out, const char* text) {
    fputc('\'', out);
    for (const char* at = text; *at != '\0'; at++) {
        unsigned char byte = static_cast<unsigned char>(*at);
        if (byte == '"')
            fputs("\xE2\x80\x9D", out);
        else if (byte == '\'' || byte == '\\')
            fprintf(out, "\\%c", byte);
        else
            fwrite(cp437_to_utf8[byte].bytes, 1, cp437_to_utf8[byte].length, out);
    }
    fputc('\'', out);
}

void write_part(FILE* out, record_part part) {
    fputs(part == PART_A        ? "'a'"
          : part == PART_B      ? "'b'"
          : part == PART_ANSWER ? "'answer'"
                                : "null",
          out);
}

void write_numbers(FILE* out, int first, int last) {
    fputc('[', out);
    for (int n = first; n <= last; n++) fprintf(out, n == first ? "%d" : ", %d", n);
    fputc(']', out);
}

void write_table(FILE* out, const table_entry& table) {
    char modifier[2] = {table.modifier, '\0'};
    fprintf(out, "  {\n    switch: '-%c%s', letter: '%c', modifier: '%s',\n", table.letter,
            modifier, table.letter, modifier);
    fprintf(out, "    sameWith0: %s, anyModifier: %s, questions: %d,\n",
            table.same_with_0 ? "true" : "false", table.any_modifier ? "true" : "false",
            table.questions);
    fputs("    kind: ", out);
    write_string(out, table.kind);
    char record_op[2] = {table.record_op, '\0'};
    fputs(", op: ", out);
    write_string(out, record_op);
    fputs(", tensPart: ", out);
    write_part(out, table.tens_part);
    fputs(",\n    rowPart: ", out);
    write_part(out, table.row_part);
    fputs(", rows: ", out);
    write_numbers(out, table.first_row, table.last_row);
    fputs(", rowTitle: ", out);
    write_string(out, table.row_title);
    fputs(",\n    columnPart: ", out);
    write_part(out, table.column_part);
    fputs(", columns: ", out);
    write_numbers(out, table.first_column, table.last_column);
    fputs(", columnTitle: ", out);
    write_string(out, table.column_title);
    fputs(",\n    name: ", out);
    write_string(out, table.name);
    fputs(", example: ", out);
    write_string(out, table.example);
    fputs(",\n  },\n", out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: tables_module.js MODULE\n", stderr);
        return 2;
    }
    FILE* out = fopen(argv[1], "w");
    if (out == nullptr) {
        perror(argv[1]);
        return 1;
    }
    fputs(
        "// The program's table catalogue (bank/catalogue.cpp), written by the\n"
        "// site's build; do not edit. In the order the page shows the tables; a\n"
        "// table's place numbers its facts in every result handed in.\n"
        "export const TABLES = Object.freeze([\n",
        out);
    for (const table_entry& table : table_catalogue) write_table(out, table);
    fputs("].map((table) => Object.freeze(table)));\n", out);
    bool written = fflush(out) == 0 && !ferror(out);
    if (fclose(out) != 0) written = false;
    return written ? 0 : 1;
}
