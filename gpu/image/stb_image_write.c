/* stb_image_write's one implementation: the launcher script's screenshots and
 * the images tests write. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
