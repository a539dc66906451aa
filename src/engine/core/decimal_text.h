#pragma once
// Decimal numbers to and from text the same way everywhere: '.' as the decimal point
// whatever the locale, no leading blanks or '+', and the shortest text that reads back as
// the same number. The C++ library of the browser build has no floating-point from_chars or
// to_chars, so there the C library (whose number reading knows no locale) stands in.
#include <string>

namespace kb {

// Reads a number from the start of [begin, end) as std::from_chars does; returns the end of
// what was read, or `begin` (with `out` unchanged) when no number starts there.
const char* read_decimal(const char* begin, const char* end, double& out);

// The shortest text that reads back as `value` ("10", "0.5", "1e+30").
std::string shortest_decimal(double value);

// The same two with the C library alone (what the browser build uses); they give the same
// answers as the two above.
const char* read_decimal_c(const char* begin, const char* end, double& out);
std::string shortest_decimal_c(double value);

}  // namespace kb
