/*
 * Keeps one picture of twice a field's height and overwrites half of its rows with each field, so
 * the rows between still show the field before. The buffer and the remembered field size change
 * together.
 */
#include "host/video/interlace_weave.h"

#include <string.h>

#include <new>
#include <vector>

namespace {

std::vector<uint32_t> g_woven;
int32_t g_width = 0, g_height = 0;  // of a field

}  // namespace

extern "C" bool interlace_weave_field(const uint32_t* rows, int32_t pitch, int32_t width, int32_t height,
                                      bool even_rows) {
  if (!rows || width <= 0 || height <= 0) return false;
  const bool fresh = width != g_width || height != g_height;
  if (fresh) {
    try {
      g_woven.assign((size_t)width * (size_t)height * 2, 0);
    } catch (const std::bad_alloc&) {
      interlace_weave_reset();
      return false;
    }
    g_width = width;
    g_height = height;
  }
  for (int32_t i = 0; i < height; i++) {
    const uint32_t* src = (const uint32_t*)((const uint8_t*)rows + (size_t)i * (size_t)pitch);
    // Pair i starts at woven row 2i: with width 256 and i = 3 that is word 1536, and an odd field
    // writes 256 words further on, in row 7.
    uint32_t* pair = g_woven.data() + (size_t)(2 * i) * (size_t)width;
    memcpy(pair + (even_rows ? 0 : width), src, (size_t)width * 4);
    if (fresh) memcpy(pair + (even_rows ? width : 0), src, (size_t)width * 4);
  }
  return true;
}

extern "C" const uint32_t* interlace_weave_picture(int32_t* width, int32_t* height) {
  *width = g_width;
  *height = 2 * g_height;
  return g_width > 0 ? g_woven.data() : nullptr;
}

extern "C" void interlace_weave_reset(void) {
  std::vector<uint32_t>().swap(g_woven);
  g_width = g_height = 0;
}
