// Any help template, with any three arguments.
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const signed char arguments[3] = {static_cast<signed char>(data[0]),
                                      static_cast<signed char>(data[1]),
                                      static_cast<signed char>(data[2])};
    std::string help_template(reinterpret_cast<const char*>(data) + 3, size - 3);
    size_t length = 0;
    char* shown = format_template(help_template.c_str(), arguments, &length);
    if (shown == nullptr) abort();
    // Only the conversions that take an argument make the text longer.
    if (length > help_template.size() * 4096 + 8) abort();
    free(shown);
    return 0;
}
