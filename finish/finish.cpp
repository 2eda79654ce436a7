// The early end and the practice list.

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "bank/bank.h"
#include "console/console.h"
#include "drill/told.h"
#include "finish/finish.h"
#include "run/run.h"
#include "wording/wording.h"

namespace {

// Goes through the whole table rather than the order in play, so a question already dropped from
// the drill is still considered. The list file must be open before this is called.
void write_practice_list() {
    static const char header[] = "\n\nM_u_l_b_o  -  Att \x94va mer p\x86:\n\n";
    // The closing NUL of the array is not part of the list.
    put_list_text(header, sizeof header - 1);
    int number = 0;
    for (int index = 0; index < MAX_QUESTIONS; index++) {
        if (!on_practice_list(questions[index])) continue;
        number++;
        char text_buffer[TEXT_BUFFER_SIZE];
        question_text(text_buffer, index);
        char line[160];
        // A question text of up to 53 characters and numbers that fit their fields make 79 columns
        // and the newline, with the answers lined up.
        int length = snprintf(line, sizeof line, "(%3d)  %-53s%5d  -----  (%3d)\n", number,
                              text_buffer, questions[index].answer, number);
        put_list_text(line, static_cast<size_t>(length));
    }
}

// Another program holds the list file locked.
void say_that_the_run_waits() {
    print_file_error("\n\nmulbo: V\x84ntar p\x86 filen '%s', som ett annat program anv\x84nder ...",
                     list_file_name);
}

// Any key but j or J counts as no and returns, so that finish_drill can say goodbye. A list that
// cannot be opened or written ends the program here with status 2 instead.
void offer_practice_list(int count) {
    char offer[200];
    snprintf(offer, sizeof offer,
             "Vill du skriva ut de %s fr\x86gor som du har svarat fel p\x86\n"
             "fler g\x86nger \x84n du svarat r\x84tt? [nj] ",
             number_words(static_cast<int16_t>(count)));
    put_text(SCREEN_OUTPUT, "\n\n");
    put_text(SCREEN_OUTPUT, offer);
    tell_offer(offer, count);
    int key = read_key();
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    print_out("%s", key == 'J' ? "ja" : "nej");
    if (key != 'J') return;
    if (!open_list_file(list_file_name)) {
        print_file_error("\n\nmulbo: Filen '%s' g\x86r inte att \x94ppna.", list_file_name);
        end_program(2);
    }
    write_practice_list();
    // The reply is on the screen before the run may wait for the file.
    flush_output();
    // Whether the list was written is known only from this result, so success is not assumed
    // before it.
    list_outcome outcome = close_list_file(say_that_the_run_waits);
    if (outcome != LIST_WRITTEN) {
        print_file_error("\n\nmulbo: Filen '%s' kunde inte skrivas.", list_file_name);
        if (outcome == LIST_PART_LEFT)
            put_text(SCREEN_ERROR, "\nEn del av listan blev kvar i filen.");
        end_program(2);
    }
}

}  // namespace

// Uses the same test over the same table as write_practice_list, so the number offered matches the
// lines written.
int count_practice_questions() {
    return static_cast<int>(
        std::count_if(std::begin(questions), std::end(questions), on_practice_list));
}

// The page hears of the end before the offer is made. With nothing to practise the offer is
// skipped; that case, a refusal and a written list all go on to the closing words and status 0.
void finish_drill() {
    int count = count_practice_questions();
    tell_drill_end(true, drill_rate());
    if (count > 0) offer_practice_list(count);
    static const char closing[] = "G\x94r om detta n\x86gon annan g\x86ng.";
    put_text(SCREEN_OUTPUT, "\n\n");
    put_text(SCREEN_OUTPUT, closing);
    tell_closing(closing);
    end_program(0);
}
