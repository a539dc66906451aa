#pragma once
// Invariant checks: KB_ASSERT(condition) and KB_ASSERT_MSG(condition, text).
//
// With KERBSIDE_ASSERTS defined (sanitizer and Debug builds) a false condition logs the file,
// line, condition and text through the engine log and aborts, so that the run, or the test
// around it, fails at the broken invariant rather than somewhere after it. Without it the
// check costs nothing: the condition is not evaluated, but it is still compiled (inside
// sizeof), so a check cannot go stale while no build evaluates it.
#include <string_view>

namespace kb::detail {

// Logs the failed check and aborts.
[[noreturn]] void assert_failed(const char* file, int line, const char* condition,
                                std::string_view message);

}  // namespace kb::detail

#ifdef KERBSIDE_ASSERTS
#define KB_ASSERT_MSG(condition, text) \
    (static_cast<bool>(condition)      \
         ? static_cast<void>(0)        \
         : ::kb::detail::assert_failed(__FILE__, __LINE__, #condition, (text)))
#else
#define KB_ASSERT_MSG(condition, text)                       \
    static_cast<void>(sizeof(static_cast<bool>(condition)) + \
                      sizeof(static_cast<std::string_view>(text)))
#endif

#define KB_ASSERT(condition) KB_ASSERT_MSG(condition, std::string_view())
