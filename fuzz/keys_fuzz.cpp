// Any key stream fed to a drill: it must end, and never crash.
#include <string>
#include <vector>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::vector<std::string>> command_lines = {
        {"mulbo", "-a", "-f/dev/null"},
        {"mulbo", "-s3", "-l", "-f/dev/null"},
        {"mulbo", "-m", "-d", "-f/dev/null"},
        {"mulbo", "-a1", "-s2", "-d", "-f/dev/null"},
        {"mulbo", "-l"},
    };
    if (size == 0) return 0;
    std::vector<std::string> arguments = command_lines[data[0] % command_lines.size()];
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int keys = key_file(data + 1, size - 1);
    prepare_case(keys);
    try {
        start_up(static_cast<int>(arguments.size()), argv.data());
        run_drill();
    } catch (const program_ended& ended) {
        if (ended.status != 0) abort();
    }
    close(keys);
    return 0;
}
