#include "engine/window/driver_preload.h"

#include <cstdlib>
#include <string>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace kb {

DriverPreload::DriverPreload(const std::filesystem::path& library) {
#ifndef __EMSCRIPTEN__
    std::error_code ec;
    if (library.empty() || !std::filesystem::is_regular_file(library, ec)) {
        return;
    }
    thread_ = std::thread([library] {
        // The handle is never closed: the window's driver loader opens the same file (the
        // C library hands back this copy), and it stays until the process ends either way.
        dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);  // as the driver loader opens it
    });
#else
    (void)library;
#endif
}

DriverPreload::~DriverPreload() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::filesystem::path DriverPreload::system_driver() {
#if defined(KERBSIDE_DRI_DIR) && !defined(__EMSCRIPTEN__)
    if (const char* chosen = std::getenv("LIBGL_DRIVERS_PATH"); chosen != nullptr && *chosen) {
        return {};  // the player's own driver folder: the loader's choice, not guessed here
    }
    return std::filesystem::path(KERBSIDE_DRI_DIR) / "swrast_dri.so";
#else
    return {};
#endif
}

}  // namespace kb
