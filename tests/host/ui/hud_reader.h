// The message box's text read back from pixels: every cell of a row matched
// against the HUD font, one string per row of the box. The caller says what
// a pixel is: ink(x, y) is 1 for the text, 0 for the box's background and -1
// outside the box. A font pixel is fx by fy pixels; the first cell's corner
// is (x0, y0), rows are 9 font pixels apart.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/base/overlay.h"

inline std::vector<std::string> hud_read_box(int W, int H, int x0, int y0, int fx, int fy,
                                             const std::function<int(int, int)>& ink) {
  std::vector<std::string> rows;
  for (int row = 0;; row++) {
    const int y = y0 + 9 * fy * row;
    if (y + 8 * fy > H || x0 < fx || ink(x0 - fx, y) < 0) break;
    std::string line;
    for (int x = x0; x + 8 * fx <= W && ink(x, y) >= 0; x += 8 * fx) {
      char found = '?';
      for (int ch = 32; ch < 127 && found == '?'; ch++) {
        const uint8_t* g = overlay_hud_glyph((unsigned char)ch);
        bool same = true;
        for (int r = 0; r < 8 && same; r++)
          for (int b = 0; b < 8 && same; b++) same = (ink(x + b * fx, y + r * fy) == 1) == (((g[r] >> b) & 1) != 0);
        if (same) found = (char)ch;
      }
      line += found;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) break;  // the box's bottom margin
    rows.push_back(line);
  }
  return rows;
}

// The rows as the one text they wrap.
inline std::string hud_joined(const std::vector<std::string>& rows) {
  std::string joined;
  for (const std::string& r : rows) joined += (joined.empty() ? "" : " ") + r;
  return joined;
}

// The message line in a 256 x 224 PPM of the game's picture (a font pixel is
// one picture pixel there), its rows joined.
inline std::string hud_ppm_message_line(const std::string& ppm) {
  const std::string header = "P6\n256 224\n255\n";
  if (ppm.compare(0, header.size(), header) != 0 || ppm.size() < header.size() + 256 * 224 * 3) return "no picture";
  const auto ink = [&](int x, int y) {
    const int g = (uint8_t)ppm[header.size() + ((size_t)y * 256 + (size_t)x) * 3 + 1];
    return g > 128 ? 1 : g > 10 ? 0 : -1;
  };
  return hud_joined(hud_read_box(256, 224, 4, 4, 1, 1, ink));
}
