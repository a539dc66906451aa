// Sanitizer builds: the runtime's own defaults, compiled into the test programs and into the
// game when it is built with sanitizers (the environment's ASAN_OPTIONS still add to them).
//
// The leak checker's last scan reads each thread's dynamic thread-local blocks where it saw
// them handed out by __tls_get_addr. For a block that is not its own it guesses the block's
// bounds from a header an old C library put before it; this C library puts none there, so
// when the graphics driver's compiler library's block happens to start 16 bytes into a page
// (it depends on the layout of the process, here on the number of the rasteriser's threads)
// the guess yields a wild range and the scan crashes the checked run. Not following
// __tls_get_addr keeps the scan to the blocks it can bound: every thread's static block and
// the heap, where the driver's thread-local data points.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
