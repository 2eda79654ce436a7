// Any key stream fed to a drill: it must end, and never crash.
#include <string>
#include <vector>

#include "harness.h"

namespace {
uint32_t case_seed = 0;
uint32_t seed_of_case() { return case_seed; }
}  // namespace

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
    // The draws follow from the input alone, so that a case found replays.
    case_seed = 2166136261u;
    for (size_t i = 0; i < size; i++) case_seed = (case_seed ^ data[i]) * 16777619u;
    random_seed_hook = seed_of_case;
    try {
        start_up(static_cast<int>(arguments.size()), argv.data());
        run_drill();
    } catch (const program_ended& ended) {
        if (ended.status != 0) abort();
    }
    close(keys);
    return 0;
}
