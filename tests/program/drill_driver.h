// Answers a drill on a terminal as a pupil would: reads each question off
// the screen and works out its answer.
#pragma once

#include <map>
#include <string>

#include "console/cp437.h"
#include "process.h"
#include "wording/wording.h"

struct asked_question {
    std::string text;  // as shown, in UTF-8
    int answer = -1;
};

inline std::string to_utf8(const std::string& cp437) {
    std::string utf8;
    for (unsigned char byte : cp437)
        utf8.append(cp437_to_utf8[byte].bytes, cp437_to_utf8[byte].length);
    return utf8;
}

// Screen columns of a UTF-8 text: one for every character.
inline size_t columns_of(const std::string& utf8) {
    size_t columns = 0;
    for (unsigned char byte : utf8) columns += (byte & 0xC0) != 0x80 ? 1 : 0;
    return columns;
}

inline int number_of_words(std::string words) {
    static std::map<std::string, int> numbers = [] {
        std::map<std::string, int> made;
        for (int n = 0; n < 1000; n++) made[to_utf8(number_words(static_cast<int16_t>(n)))] = n;
        return made;
    }();
    if (words.rfind("\xc3\x85", 0) == 0)
        words.replace(0, 2, "\xc3\xa5");  // Å
    else if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z')
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
    auto found = numbers.find(words);
    return found == numbers.end() ? -1 : found->second;
}

inline int number_at(const std::string& text, size_t at) { return std::stoi(text.substr(at)); }

// The answer to a question text without its closing "= " or "? ".
inline int answer_to(const std::string& text) {
    auto split = [&](const std::string& between, int& left, int& right, bool words) {
        size_t at = text.find(between);
        if (at == std::string::npos) return false;
        std::string first = text.substr(0, at), second = text.substr(at + between.size());
        left = words ? number_of_words(first) : std::stoi(first);
        right = words ? number_of_words(second) : std::stoi(second);
        return true;
    };
    int a = 0, b = 0;
    if (split(" heltalsdelat med ", a, b, true)) return a / b;
    if (split(" plus ", a, b, true)) return a + b;
    if (split(" minus ", a, b, true)) return a - b;
    if (split(" g\xc3\xa5nger ", a, b, true)) return a * b;
    bool words = !text.empty() && !(text[0] >= '0' && text[0] <= '9') && text[0] != '\xe2';
    if (split(" fr\xc3\xa5n ", a, b, words)) return b - a;
    if (text.rfind("\xe2\x96\x90_", 0) == 0) {  // ▐_a/b_▌
        std::string inner = text.substr(4, text.size() - 4 - 4);
        size_t slash = inner.find('/');
        return std::stoi(inner) / std::stoi(inner.substr(slash + 1));
    }
    if (split("\xc2\xb7", a, b, false)) return a * b;
    if (split("+", a, b, false)) return a + b;
    if (split("-", a, b, false)) return a - b;
    return -1;
}

// Waits for the next question on the screen; false when the drill ended.
inline bool next_question(terminal_session& session, asked_question& asked) {
    for (int tries = 0; tries < 400; tries++) {
        std::string since = session.screen.substr(session.looked_at);
        size_t start = since.find("\r\n\r\n");
        if (start != std::string::npos) {
            size_t end_digits = since.find("= ", start + 4);
            size_t end_words = since.find("? ", start + 4);
            size_t end = std::min(end_digits, end_words);
            if (since.compare(start + 4, 3, "Bra") == 0 ||
                since.compare(start + 4, 3, "Vil") == 0 ||
                since.compare(start + 4, 3, "G\xc3\xb6") == 0)
                return false;
            if (end != std::string::npos) {
                // The question is what follows the last blank line before it.
                start = since.rfind("\r\n\r\n", end);
                asked.text = since.substr(start + 4, end - start - 4);
                asked.answer = answer_to(asked.text);
                session.looked_at += end + 2;
                return true;
            }
        }
        session.read_for(25);
    }
    return false;
}
