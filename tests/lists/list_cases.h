// The cases of cases.txt, and the check of what a list file holds.
#pragma once

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

struct list_case {
    std::string name;
    std::string before;  // "none" or "two-lists"
    int appending = 0;
    int failing = 0;
    std::string order;  // "together" or "during-cut-back"
};

// Every line that is neither empty nor a comment is a case.
inline std::vector<list_case> read_list_cases(const std::string& path) {
    std::ifstream table(path);
    if (!table) throw std::runtime_error("cannot read " + path);
    std::vector<list_case> cases;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        list_case read;
        if (!(fields >> read.name >> read.before >> read.appending >> read.failing >> read.order))
            throw std::runtime_error("not a case: " + line);
        cases.push_back(read);
    }
    return cases;
}

// The keys of a drill through a pipe: a wrong answer in each of `misses`
// passes, then Escape and `reply` to the offer. The list is about 80 bytes
// a question.
inline std::string many_misses_then(int misses, const std::string& reply) {
    std::string keys;
    for (int i = 0; i < misses; i++) keys += "99999\n";
    return keys + "\x1b" + reply;
}

// The header every list starts with, as the file holds it (UTF-8).
inline const std::string list_header = "\n\nM_u_l_b_o  -  Att \xc3\xb6va mer p\xc3\xa5:\n\n";

// Whether `lists` is nothing but `expected_lists` whole lists, one after
// the other, each numbered 1..n without a gap; says what is wrong otherwise.
inline std::string torn_lists(const std::string& lists, size_t expected_lists) {
    static const std::regex line("\\(([ 0-9]{3})\\)  .{53,}[ 0-9]{5}  -----  \\(\\1\\)");
    size_t found = 0;
    for (size_t at = 0; at < lists.size(); found++) {
        if (lists.compare(at, list_header.size(), list_header) != 0)
            return "no header at byte " + std::to_string(at);
        at += list_header.size();
        for (int number = 1;
             at < lists.size() && lists.compare(at, list_header.size(), list_header) != 0;
             number++) {
            size_t end = lists.find('\n', at);
            if (end == std::string::npos) end = lists.size();
            std::string text = lists.substr(at, end - at);
            std::smatch parts;
            if (!std::regex_match(text, parts, line) || std::stoi(parts[1]) != number)
                return "list " + std::to_string(found + 1) + ", line " + std::to_string(number) +
                       " torn: " + text;
            at = end + 1;
        }
    }
    if (found != expected_lists)
        return std::to_string(found) + " lists, not " + std::to_string(expected_lists);
    return "";
}
