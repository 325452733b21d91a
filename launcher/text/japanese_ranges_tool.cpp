// Prints the code points of the GUI library's Japanese glyph ranges, one
// "U+XXXX" or "U+XXXX-YYYY" a line, for the build's face subsetter: the
// subset then holds exactly what the atlas asks the face for.
#include <cstdio>

#include "imgui.h"

int main() {
  ImFontAtlas atlas;
  const ImWchar* r = atlas.GetGlyphRangesJapanese();
  for (; r[0] && r[1]; r += 2) {
    if (r[0] == r[1]) std::printf("U+%04X\n", (unsigned)r[0]);
    else std::printf("U+%04X-%04X\n", (unsigned)r[0], (unsigned)r[1]);
  }
  return 0;
}
