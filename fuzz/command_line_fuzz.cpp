// Any command line, up to the point where the drill would begin.
#include <string>
#include <vector>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Arguments are separated by NUL bytes; at most eight of them.
    std::vector<std::string> arguments = {"mulbo"};
    std::string current;
    for (size_t i = 0; i < size && arguments.size() < 9; i++) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (arguments.size() < 9 && (!current.empty() || size == 0)) arguments.push_back(current);
    // No printer is started from here.
    for (std::string& argument : arguments)
        if (argument.size() >= 2 && argument[1] == 'f') argument = "-f/dev/null";
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int keys = key_file(data, 0);
    prepare_case(keys);
    try {
        start_up(static_cast<int>(arguments.size()), argv.data());
        if (num_questions < 0 || num_questions > 400) abort();
    } catch (const program_ended& ended) {
        if (ended.status < 0 || ended.status > 2) abort();
    }
    close(keys);
    return 0;
}
