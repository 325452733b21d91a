/* The one translation unit with stb_image's implementation; every image
 * decoder of the program links this. PNG, JPEG and (the launcher's pictures) TGA
 * are what the program reads. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
