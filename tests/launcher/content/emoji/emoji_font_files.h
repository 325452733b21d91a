// Fonts the emoji tests render with, found through QUORVEX_EMOJI_FONT or
// fontconfig and checked with FreeType before the back end first looks.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>

// fc-match's file for a pattern, empty when it has none.
inline std::string fc_match_file(const char* pattern) {
  const std::string cmd = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Whether FreeType opens the file as a colour font with fixed bitmap sizes
// (is_colour true) or as a font without colour (is_colour false).
inline bool font_is(const std::string& path, bool is_colour) {
  if (path.empty()) return false;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  FT_Face face = nullptr;
  bool ok = false;
  if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
    const bool colour = FT_HAS_COLOR(face) && face->num_fixed_sizes > 0;
    ok = colour == is_colour;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return ok;
}
