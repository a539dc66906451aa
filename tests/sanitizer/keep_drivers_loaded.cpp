// Sanitizer builds: keeps the system's graphics and sound driver libraries loaded until the
// process ends. They free some memory only at unload (or never), and once unloaded their
// code addresses cannot be named, so their leak reports could not be told from ours. Kept
// loaded, the reports name the library and lsan.supp can set them aside narrowly. Linked
// into the test binary, and into the game only when it is built with sanitizers.
#include <dlfcn.h>

namespace {

const bool kDriversKept = [] {
    const char* libraries[] = {
        "libGLdispatch.so.0", "libglapi.so.0",  "libEGL.so.1",
        "libEGL_mesa.so.0",   "libgbm.so.1",    "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "libLLVM-15.so.1",    "libopenal.so.1",
    };
    for (const char* library : libraries) {
        // A library that is not there is simply not kept.
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
    return true;
}();

}  // namespace
