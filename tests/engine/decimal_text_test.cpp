// Numbers in text read and write the same through the C library (the browser build) as
// through the C++ library's charconv (the desktop build).
#include "engine/core/decimal_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kb {
namespace {

// Each reader returns where it stopped, and stopping at the start means that nothing was read.
// Leading spaces, a plus sign and hexadecimal are among the cases because strtod accepts them
// while from_chars does not.
TEST(DecimalText, TheCLibraryReadsAsCharconvDoes) {
    const char* const cases[] = {"0",     "12",    "-3.5", ".5",    "5.", "1e3",   "1E-2",
                                 "2.5x",  "1e",    "1e+",  "+1",    " 1", "-",     "-.",
                                 "0x1p3", "-0x2",  "inf",  "-nan",  "",   "abc",   "0.1.2",
                                 "7,5",   "1e400", "--1",  "3.25 ", "-0", "00012", "."};
    for (const char* text : cases) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        const char* end = text + std::strlen(text);
        // Both start from the same odd value, and values are compared only if something was read.
        double charconv = -99.0;
        double c_lib = -99.0;
        const char* stop_charconv = read_decimal(text, end, charconv);
        const char* stop_c = read_decimal_c(text, end, c_lib);
        EXPECT_EQ(stop_c - text, stop_charconv - text);
        if (stop_charconv != text && charconv == charconv) {  // NaN equals nothing
            EXPECT_EQ(c_lib, charconv);
        }
    }
}

// The cases include the smallest and largest positive doubles and 1/3, which needs many digits to
// read back exactly.
TEST(DecimalText, TheShortestTextIsTheSameBothWays) {
    const double cases[] = {0.0,         10.0,      100.0,  300.0,  0.5,
                            0.1,         1.0 / 3.0, -2.25,  1e30,   1e-5,
                            123456789.0, 1e16,      0.0001, 5e-324, 1.7976931348623157e308};
    for (double value : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(shortest_decimal_c(value), shortest_decimal(value));
    }
    // Fixed texts catch what the comparison above cannot: both writers being wrong in the same
    // way.
    EXPECT_EQ(shortest_decimal(10.0), "10");
    EXPECT_EQ(shortest_decimal(0.5), "0.5");
}

}  // namespace
}  // namespace kb
