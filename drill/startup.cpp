// Start-up and the command line.

#include <cstring>

#include "bank/bank.h"
#include "bank/catalogue.h"
#include "console/console.h"
#include "drill/drill.h"

#ifndef MULBO_VERSION
#define MULBO_VERSION "0"
#endif

const char* program_path = "";
char switch_char = '-';
const char* list_file_name = "prn";
char switch_letters[5];
int16_t keep_below = 1;
int16_t answered = 0;

namespace {

constexpr int MOST_SWITCHES = 4;

void print_banner() {
    put_text(SCREEN_OUTPUT,
             "M_u_l_b_o  -  tr\x84nar dig i enkel huvudr\x84kning\n"
             "Version " MULBO_VERSION ", fri programvara under MIT-licensen.");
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
    console_start();
    program_path = own_program_path(argc > 0 ? argv[0] : nullptr);
    seed_random();
    num_questions = 0;
    keep_below = 1;
    answered = 0;
    print_banner();
    switch_char = get_switch_char();
    int switches = argc - 1;
    if (switches < 1 || switches > MOST_SWITCHES) {
        print_message(
            "\n\nFel antal omkopplare. Mellan en och fyra \x84r p\x86"
            "bjudet.");
        show_help(1);
    }
    list_file_name = "prn";
    switch_letters[0] = '\0';
    for (int i = 1; i < argc; i++) carry_out(argv[i]);
    prepare_order();
    print_out("\n\n%d fr\x86gor.", num_questions);
}

void run_mulbo(int argc, char** argv) {
    start_up(argc, argv);
    run_drill();
}
