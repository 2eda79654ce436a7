// The help-template formatter: the C library's conversions for integers and
// characters, and nothing that could reach beyond its three arguments.

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "drill/drill.h"

namespace {

// Passes help templates through `format_template` and program names through `help_file_name`, and
// compares the text that comes back. Every template gets the same three arguments: "-" is 45, "/"
// is 47, and 0xFA is -6 as a signed char, which makes sign extension visible in the wider
// conversions. Both helpers copy the result into a string and free the buffer.
const signed char arguments[3] = {'-', '/', static_cast<signed char>(0xFA)};

// The string is built from the reported length, not up to a NUL, so a wrong length shows as a
// mismatch.
std::string formatted_text(const char* help_template) {
    size_t length = 0;
    char* shown = format_template(help_template, arguments, &length);
    std::string text(shown, length);
    free(shown);
    return text;
}

std::string help_name(const char* program) {
    char* name = help_file_name(program);
    std::string text = name;
    free(name);
    return text;
}

struct formatted {
    const char* template_text;
    const char* shown;
};

// GoogleTest calls this to name a failing case by its template.
void PrintTo(const formatted& tested, std::ostream* os) { *os << tested.template_text; }

class Formatter : public testing::TestWithParam<formatted> {};

TEST_P(Formatter, FillsInOrWritesLiterally) {
    EXPECT_EQ(formatted_text(GetParam().template_text), GetParam().shown)
        << GetParam().template_text;
}

// Conversions take the arguments in turn: in "%d %i %u" the third is -6, which unsigned is
// 4294967296 - 6 = 4294967290, while "%hhx" keeps one byte, fa. A fourth conversion finds no
// argument and stays as written, as do unsupported ones, positions outside 1 to 3 and oversized
// widths or precisions.
INSTANTIATE_TEST_SUITE_P(
    Templates, Formatter,
    testing::Values(formatted{"no conversions", "no conversions"}, formatted{"", ""},
                    formatted{"%c%c%c", "-/\xFA"}, formatted{"%d %i %u", "45 47 4294967290"},
                    formatted{"%hhu %hd %ld", "45 47 -6"}, formatted{"%lld %llu", "45 47"},
                    formatted{"%x %X %o", "2d 2F 37777777772"},
                    formatted{"%#x %#o %hhx", "0x2d 057 fa"},
                    formatted{"[%5c|%-3c]", "[    -|/  ]"}, formatted{"%+05d|%.3d", "+0045|047"},
                    formatted{"%%c %%", "%c %"}, formatted{"%1$c%1$c%3$c%2$c", "--\xFA/"},
                    formatted{"%c%c%c%c%d", "-/\xFA%c%d"},  // after the third argument
                    formatted{"%s%n%p%f%e%g%a%*d%ls", "%s%n%p%f%e%g%a%*d%ls"},
                    formatted{"%q %", "%q %"}, formatted{"end %", "end %"}, formatted{"%5", "%5"},
                    formatted{"%4$c %0$c %9$d", "%4$c %0$c %9$d"},
                    formatted{"%lc %.2c %0c %#d",
                              "%lc %.2c %0c %#d"},  // undefined in C: shown as written
                    formatted{"%99999999999d", "%99999999999d"},  // no screen-filling fields
                    formatted{"%.99999d", "%.99999d"}));

TEST(Formatter, WideFieldsWithinTheLimitAreFilled) {
    // One character in a field of 4095 gives 4094 spaces and then "-".
    std::string shown = formatted_text("%4095c");
    EXPECT_EQ(shown.size(), 4095u);
    EXPECT_EQ(shown.back(), '-');
}

// Only a dot after the last slash starts an extension, and only the last such dot: "mulbo.x.y"
// becomes "mulbo.x.PRF", while the dot in "my.tools" is left alone.
TEST(HelpFileName, ReplacesTheExtensionOfTheFileNameOnly) {
    struct named {
        const char* program;
        const char* help;
    };
    for (named name : {named{"/usr/bin/mulbo", "/usr/bin/mulbo.PRF"},
                       named{"/opt/my.tools/mulbo", "/opt/my.tools/mulbo.PRF"},
                       named{"/opt/mulbo.exe", "/opt/mulbo.PRF"},
                       named{"/a.b/mulbo.x.y", "/a.b/mulbo.x.PRF"}, named{"mulbo", "mulbo.PRF"}})
        EXPECT_EQ(help_name(name.program), name.help);
}

}  // namespace
