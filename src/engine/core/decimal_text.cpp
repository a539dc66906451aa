#include "engine/core/decimal_text.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace kb {

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
#define KERBSIDE_NO_FLOAT_CHARCONV 1
#endif

const char* read_decimal(const char* begin, const char* end, double& out) {
#ifndef KERBSIDE_NO_FLOAT_CHARCONV
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() ? ptr : begin;
#else
    return read_decimal_c(begin, end, out);
#endif
}

std::string shortest_decimal(double value) {
#ifndef KERBSIDE_NO_FLOAT_CHARCONV
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
#else
    return shortest_decimal_c(value);
#endif
}

const char* read_decimal_c(const char* begin, const char* end, double& out) {
    if (begin == end) {
        return begin;
    }
    // from_chars takes no blanks, no '+' and no hexadecimal: strtod would take all three.
    const std::string text(begin, end);
    const char first = text[0];
    if (!(std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '.' ||
          first == 'i' || first == 'I' || first == 'n' || first == 'N')) {
        return begin;
    }
    const std::size_t sign = first == '-' ? 1 : 0;
    if (sign == 1 && (text.size() == 1 ||
                      !(std::isalnum(static_cast<unsigned char>(text[1])) || text[1] == '.'))) {
        return begin;
    }
    if (text.size() > sign + 1 && text[sign] == '0' &&
        (text[sign + 1] == 'x' || text[sign + 1] == 'X')) {
        // "0x1p3" reads as the 0 alone, as from_chars does.
        out = sign == 1 ? -0.0 : 0.0;
        return begin + sign + 1;
    }
    // The C library reads "." as the decimal point in the "C" locale, which the game's
    // process keeps (it never calls setlocale).
    char* stop = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str() || errno == ERANGE) {
        return begin;
    }
    out = value;
    return begin + (stop - text.c_str());
}

std::string shortest_decimal_c(double value) {
    // As to_chars: the fewest digits that read back, written plainly or with an exponent,
    // whichever is shorter (plainly on a tie).
    char buffer[400];
    std::string exponent;
    for (int digits = 0; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*e", digits, value);
        if (std::strtod(buffer, nullptr) == value) {
            break;
        }
    }
    exponent = buffer;
    std::string plain;
    for (int decimals = 0; decimals <= 330; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        if (std::strtod(buffer, nullptr) == value) {
            plain = buffer;
            break;
        }
    }
    return !plain.empty() && plain.size() <= exponent.size() ? plain : exponent;
}

}  // namespace kb
