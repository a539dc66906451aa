// Sanitizer builds: keeps the system's graphics and sound driver libraries loaded until the
// process ends. They free some memory only at unload (or never), and once unloaded their
// code addresses cannot be named, so their leak reports could not be told from ours. Kept
// loaded, the reports name the library and lsan.supp can set them aside narrowly. Linked
// into the test binary, and into the game only when it is built with sanitizers.
#include <dlfcn.h>

namespace {

const bool kDriversKept = [] {
    // The software rasteriser's driver lives in the multiarch driver folder.
    // The GLX pair too: the dispatch library loads the vendor's GLX library when a context
    // is first asked for and may drop it again, and that one holds thread-local storage of
    // its own, whose slot LeakSanitizer's last scan would then read as garbage.
    const char* libraries[] = {"libGLdispatch.so.0", "libglapi.so.0", "libEGL.so.1",
                               "libEGL_mesa.so.0", "libGLX.so.1", "libGLX_mesa.so.0", "libGL.so.1",
                               "libgbm.so.1", KERBSIDE_DRI_DIR "/swrast_dri.so", "libopenal.so.1",
                               // SDL loads the device library for pads and unloads it at
                               // quit; LeakSanitizer's last scan of the threads' storage
                               // then reads the unloaded library's and crashes.
                               "libudev.so.1"};
    for (const char* library : libraries) {
        // A library that is not there is simply not kept.
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
    return true;
}();

}  // namespace
