// The PNG writer for the icon program of the browser build (the desktop one links Debian's).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
