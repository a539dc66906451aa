// Fuzzes the script parser: any bytes parse to a script or a parse error naming a line,
// never a crash or an exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script/script.h"
#include "app/script/script_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    kb::Script script;
    if (auto error = kb::parse_script(text, kb::script_commands(), script)) {
        if (error->line < 1 || error->message.empty()) {
            std::abort();  // an error must say where and what
        }
    }
    return 0;
}
