// Loading the flag sheet and the questions asked of it.
#include "launcher/content/emoji/flag_atlas.h"

#include <cstdio>
#include <cstring>

#include "gpu/image/image_decode.h"
#include "launcher/content/emoji/flag_atlas_sheet.h"

namespace {

// The present table in FlagSheet is a fixed 26 x 26 array that the load indexes with loops up to
// this value, so the two must agree.
constexpr int kGrid = 26;

FlagSheet g_sheet;

// The decoder takes JPEGs too; the sheet is a PNG only.
bool png_signature(FILE* file) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char head[8];
  // The read moves the stream on by 8 bytes, so a match rewinds it for the decoder, which needs
  // the file from its start.
  const bool match = std::fread(head, 1, sizeof head, file) == sizeof head && !std::memcmp(head, kSignature, 8);
  return match && std::fseek(file, 0, SEEK_SET) == 0;
}

bool cell_has_pixels(const uint8_t* pixels, int32_t sheet_width, int32_t cell_width, int32_t cell_height, int row,
                     int column) {
  for (int32_t y = 0; y < cell_height; ++y) {
    const uint8_t* p = pixels + (((size_t)row * cell_height + y) * sheet_width + (size_t)column * cell_width) * 4;
    for (int32_t x = 0; x < cell_width; ++x)
      if (p[x * 4 + 3] != 0) return true;
  }
  return false;
}

}  // namespace

const FlagSheet& flag_sheet() { return g_sheet; }

bool load_flag_atlas_file(FILE* file) {
  if (!file || std::fseek(file, 0, SEEK_SET) != 0 || !png_signature(file)) return false;
  int32_t width = 0, height = 0;
  uint8_t* pixels = image_decode_rgba_file(file, IMAGE_MAX_PIXELS, &width, &height);
  if (!pixels) return false;
  // A sheet that does not divide evenly would put the cell borders inside neighbouring flags. 2600
  // x 1950 gives cells of 100 x 75; a width of 2601 is refused.
  if (width < kGrid || height < kGrid || width % kGrid != 0 || height % kGrid != 0) {
    free_image_rgba(pixels);
    return false;
  }
  // The old sheet goes only now that the new one has passed its checks, so a failed load leaves
  // the earlier flags usable.
  free_image_rgba(g_sheet.pixels);
  g_sheet.pixels = pixels;
  g_sheet.sheet_width = width;
  g_sheet.cell_width = width / kGrid;
  g_sheet.cell_height = height / kGrid;
  for (int r = 0; r < kGrid; ++r)
    for (int c = 0; c < kGrid; ++c)
      g_sheet.present[r][c] = cell_has_pixels(pixels, width, g_sheet.cell_width, g_sheet.cell_height, r, c);
  return true;
}

bool load_flag_atlas(const char* path) {
  if (!path || !*path) return false;
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  const bool loaded = load_flag_atlas_file(file);
  std::fclose(file);
  return loaded;
}

int flag_atlas_loaded() { return g_sheet.pixels != nullptr; }

int flag_letter_index(int character) {
  if (character >= 'A' && character <= 'Z') return character - 'A';
  if (character >= 'a' && character <= 'z') return character - 'a';
  return -1;
}

// The range tests come before the table lookup, as a character that is no letter gives index -1.
int flag_atlas_has(int first, int second) {
  const int r = flag_letter_index(first), c = flag_letter_index(second);
  return g_sheet.pixels && r >= 0 && c >= 0 && g_sheet.present[r][c];
}

// Each letter is four bytes, F0 9F 87 and then A6 to BF for A to Z. In F0 9F 87 AB F0 9F 87 B7, AB
// - A6 = 5 gives 'F' and B7 - A6 = 17 gives 'R'.
int parse_flag_pair(const char* text, int length, char* out_first, char* out_second) {
  if (!text || length != 8) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  for (int i = 0; i < 8; i += 4)
    if (b[i] != 0xF0 || b[i + 1] != 0x9F || b[i + 2] != 0x87 || b[i + 3] < 0xA6 || b[i + 3] > 0xBF) return 0;
  if (out_first) *out_first = (char)('A' + (b[3] - 0xA6));
  if (out_second) *out_second = (char)('A' + (b[7] - 0xA6));
  return 1;
}
