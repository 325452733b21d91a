/* stb_image_write's one implementation, for the tests that write images. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
