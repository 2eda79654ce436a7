// Question wording: numbers as Swedish words, and the text of a question.
#pragma once

#include <cstdint>

// Room for any question text; the longest has 34 characters.
constexpr int TEXT_BUFFER_SIZE = 82;
constexpr int WORDS_BUFFER_SIZE = 22;

// The Swedish word for 0..999, such as "tjugoett", in one shared buffer
// that the next call overwrites. Other numbers give the empty string.
const char* number_words(int16_t n);

// The first byte of `word` in upper case ("a".."z" and "å" only).
void capitalize_word(char* word);

// Whether every number is shown in words (the switch l).
bool words_mode();

// The printed form of questions[index], in digits or, with the switch l,
// in words; it always ends in "= " or "? ".
void question_text(char* text_buffer, int index);
