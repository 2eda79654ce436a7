// Any bytes as the help file: CR, Ctrl-Z, NUL, UTF-8 valid or not.
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string directory = [] {
        char pattern[] = "/tmp/mulbo-fuzz-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    std::string help_path = directory + "/mulbo.PRF";
    FILE* help = fopen(help_path.c_str(), "wb");
    if (help == nullptr) abort();
    if (size > 0 && fwrite(data, 1, size, help) != size) abort();
    fclose(help);
    int keys = key_file(data, 0);
    prepare_case(keys);
    static std::string program = directory + "/mulbo";
    program_path = program.c_str();
    try {
        show_help(0);
    } catch (const program_ended& ended) {
        if (ended.status != 0) abort();  // the file is there and readable
    }
    close(keys);
    return 0;
}
