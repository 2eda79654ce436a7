// The early end and the practice list.

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "bank/bank.h"
#include "console/console.h"
#include "drill/drill.h"
#include "finish/finish.h"
#include "wording/wording.h"

namespace {

void write_practice_list() {
    static const char header[] = "\n\nM_u_l_b_o  -  Att \x94va mer p\x86:\n\n";
    put_list_text(header, sizeof header - 1);
    int number = 0;
    for (int index = 0; index < MAX_QUESTIONS; index++) {
        if (!on_practice_list(questions[index])) continue;
        number++;
        char text_buffer[TEXT_BUFFER_SIZE];
        question_text(text_buffer, index);
        char line[160];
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

void offer_practice_list(int count) {
    char offer[200];
    snprintf(offer, sizeof offer,
             "Vill du skriva ut de %s fr\x86gor som du har svarat fel p\x86\n"
             "fler g\x86nger \x84n du svarat r\x84tt? [nj] ",
             number_words(static_cast<int16_t>(count)));
    put_text(SCREEN_OUTPUT, "\n\n");
    put_text(SCREEN_OUTPUT, offer);
    tell_offer(offer);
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
    list_outcome outcome = close_list_file(say_that_the_run_waits);
    if (outcome != LIST_WRITTEN) {
        print_file_error("\n\nmulbo: Filen '%s' kunde inte skrivas.", list_file_name);
        if (outcome == LIST_PART_LEFT)
            put_text(SCREEN_ERROR, "\nEn del av listan blev kvar i filen.");
        end_program(2);
    }
}

}  // namespace

bool on_practice_list(const question& record) { return record.score < 0; }

int count_practice_questions() {
    return static_cast<int>(
        std::count_if(std::begin(questions), std::end(questions), on_practice_list));
}

namespace {

char operator_letter(uint8_t op) {
    switch (op) {
    case OP_MUL: return 'x';
    case OP_ADD:
    case OP_SUB:
    case OP_FROM:
    case OP_DIV: return static_cast<char>(op);
    default: return '\0';
    }
}

}  // namespace

size_t describe_records(char* buffer, size_t size, drill_ending ending, double rate) {
    if (size == 0) return 0;
    buffer[0] = '\0';
    size_t used = 0;
    auto append = [&](int length) {
        // A line that does not fit is left out whole.
        if (length < 0 || used + static_cast<size_t>(length) >= size) {
            buffer[used] = '\0';
            return false;
        }
        used += static_cast<size_t>(length);
        return true;
    };
    if (!append(
            snprintf(buffer, size, "%s %.0f\n", ending == DRILL_DONE ? "done" : "escape", rate)))
        return used;
    for (int index = 0; index < MAX_QUESTIONS; index++) {
        const question& record = questions[index];
        char op = operator_letter(record.op);
        if (op == '\0') continue;  // a record no generator made
        char text_buffer[TEXT_BUFFER_SIZE];
        question_text(text_buffer, index);
        if (!append(snprintf(buffer + used, size - used, "%d %c %d %d %d %d %d %s\n", record.a, op,
                             record.b, record.answer, times_right[index], times_wrong[index],
                             on_practice_list(record) ? 1 : 0, text_buffer)))
            break;
    }
    return used;
}

void tell_drill_records(drill_ending ending, double rate) {
    // MAX_QUESTIONS records at most, each line well under 80 bytes.
    static char described[MAX_QUESTIONS * 80];
    size_t length = describe_records(described, sizeof described, ending, rate);
    tell_records(described, length);
}

void finish_drill() {
    int count = count_practice_questions();
    tell_drill_records(DRILL_ESCAPED, drill_rate());
    if (count > 0) offer_practice_list(count);
    static const char closing[] = "G\x94r om detta n\x86gon annan g\x86ng.";
    put_text(SCREEN_OUTPUT, "\n\n");
    put_text(SCREEN_OUTPUT, closing);
    tell_closing(closing);
    end_program(0);
}
