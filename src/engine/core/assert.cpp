/*
 * Joins the place, the condition and any message into one line, logs it as an error, then aborts,
 * so control never returns.
 */
#include "engine/core/assert.h"

#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace kb::detail {

void assert_failed(const char* file, int line, const char* condition, std::string_view message) {
    std::string text =
        std::string("Assertion failed at ") + file + ":" + std::to_string(line) + ": " + condition;
    if (!message.empty()) {
        text += " (";
        text += message;
        text += ")";
    }
    log_error(text);
    std::abort();
}

}  // namespace kb::detail
