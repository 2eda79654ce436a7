// Start-up and the command line.

#include <charconv>
#include <cstring>

#include "bank/bank.h"
#include "bank/catalogue.h"
#include "console/console.h"
#include "drill/drill.h"

#ifndef MULBO_VERSION
#define MULBO_VERSION "0"
#endif

namespace {

constexpr int MOST_SWITCHES = 4;

void print_banner() {
    put_text(SCREEN_OUTPUT,
             "M_u_l_b_o  -  tr\x84nar dig i enkel huvudr\x84kning\n"
             "Version " MULBO_VERSION ", fri programvara under MIT-licensen.");
}

// "\n\n%d fr\x86gor." with the number of questions, put together here: a
// formatted print would cost every start more than the rest of start-up.
void print_count() {
    char line[32] = "\n\n";
    std::to_chars_result written = std::to_chars(line + 2, line + 8, num_questions);
    memcpy(written.ptr, " fr\x86gor.", sizeof " fr\x86gor.");
    put_text(SCREEN_OUTPUT, line);
}

// The switches that add no table.
void carry_out_other(char letter, const char* argument) {
    switch (letter) {
    case '?': show_help(0);
    case 'f': list_file_name = argument + 2; break;
    case 'l': break;  // words mode, looked up in switch_letters
    default: print_message("\n\nOgiltig omkopplare: '%c'", letter); show_help(1);
    }
}

// Carries out one switch; a bad one ends the program with the help text.
void carry_out(const char* argument) {
    char prefix = argument[0];
    if (prefix != '-' && prefix != '/') {
        print_message("\n\nOgiltigt omkopplartecken: '%c'", prefix);
        show_help(1);
    }
    char letter = argument[1];
    char modifier = letter != '\0' ? argument[2] : '\0';
    // A switch of the catalogue adds its table; its generator judges the
    // modifier.
    if (!make_table(letter, modifier)) carry_out_other(letter, argument);
    size_t letters = strlen(switch_letters);
    switch_letters[letters] = letter;
    switch_letters[letters + 1] = '\0';
}

}  // namespace

void start_up(int argc, char** argv) {
    reset_run();
    console_start();
    program_path = own_program_path(argc > 0 ? argv[0] : nullptr);
    seed_random();
    print_banner();
    switch_char = get_switch_char();
    int switches = argc - 1;
    if (switches < 1 || switches > MOST_SWITCHES) {
        print_message(
            "\n\nFel antal omkopplare. Mellan en och fyra \x84r p\x86"
            "bjudet.");
        show_help(1);
    }
    for (int i = 1; i < argc; i++) carry_out(argv[i]);
    prepare_order();
    print_count();
}

void run_mulbo(int argc, char** argv) {
    start_up(argc, argv);
    run_drill();
}
