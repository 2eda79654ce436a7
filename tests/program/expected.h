// What the program shows, in UTF-8 as it reaches the screen.
#pragma once

#include <string>

#include "process.h"

inline const std::string banner =
    "M_u_l_b_o  -  tr\xc3\xa4nar dig i enkel huvudr\xc3\xa4kning\n"
    "Version " MULBO_VERSION ", fri programvara under MIT-licensen.";

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The help as the program must show it with "-" as the switch character.
inline std::string expected_help() {
    std::string help = read_file(MULBO_HELP_SOURCE);
    help = replaced(help, "%1$c", "-");
    help = replaced(help, "%2$c", "/");
    help = replaced(help, "%3$c", "\xc2\xb7");
    return replaced(help, "%%", "%");
}

inline const std::string goodbye = "\n\nG\xc3\xb6r om detta n\xc3\xa5gon annan g\xc3\xa5ng.";
