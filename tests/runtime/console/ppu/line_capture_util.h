// A mode-7 scene with a line capture attached, for the line capture tests
// and the benchmark.
#pragma once

#include <functional>

#include "runtime/console/ppu/line_capture.h"
#include "tests/runtime/console/ppu/ppu_test_util.h"

namespace cap_test {

// Mode 7 over a checkerboard of tiles 1 (colours 1-4 by column) and 2
// (colours 5-8 by row), M7A = a, M7D = 256, centre (128, 128); BG1 and
// sprites on the main screen, all sprites hidden; a capture of 224 lines.
struct Mode7Scene {
  ppu_test::Scene s;
  LineCapture* capture = nullptr;
  int a = 200;

  explicit Mode7Scene(int wide_columns = 0) : s(wide_columns) {
    for (int i = 0; i < 0x4000; i++) {
      const int tile = 1 + (((i & 127) ^ (i >> 7)) & 1);
      s.p->vram[i] = (uint16_t)tile;
    }
    for (int p = 0; p < 64; p++) {
      s.p->vram[64 + p] |= (uint16_t)((1 + (p & 3)) << 8);
      s.p->vram[128 + p] |= (uint16_t)((5 + ((p >> 3) & 3)) << 8);
    }
    for (int c = 0; c < 256; c++) s.colour(c, ppu_test::rgb(c & 31, (c * 7) & 31, (c * 13) & 31));
    s.colour(129, ppu_test::rgb(31, 31, 0));
    s.w(0x01, 0x03);  // sprite tiles at $6000
    s.hide_all_sprites();
    s.solid_tile(0x6000, 0, 4, 1);
    s.w(0x05, 0x07);
    s.w16(0x1B, (uint16_t)a);
    s.w16(0x1C, 0);
    s.w16(0x1D, 0);
    s.w16(0x1E, 256);
    s.w16(0x1F, 128);
    s.w16(0x20, 128);
    s.w16(0x0D, 0);
    s.w16(0x0E, 0);
    s.w(0x2C, 0x11);
    s.w(0x00, 0x0F);
    capture = line_capture_create();
    line_capture_attach(capture, s.p, 224);
  }
  ~Mode7Scene() { line_capture_free(capture); }
  Mode7Scene(const Mode7Scene&) = delete;
  Mode7Scene& operator=(const Mode7Scene&) = delete;

  void sprite_at(int x, int y) { s.sprite(0, x, y, 0, 0x30); }

  // One field of 224 lines drawn with the capture flag: mode 1 before
  // line mode7_from, mode 7 from it on (0: never); `before` runs ahead of
  // each line.
  void field(int mode7_from, const std::function<void(int)>& before = {}) {
    ppu_scanline_draw(s.p, 0);
    for (int y = 1; y <= 224; y++) {
      s.w(0x05, mode7_from && y >= mode7_from ? 0x07 : 0x01);
      if (before) before(y);
      ppu_scanline_draw(s.p, y);
    }
  }
  // Lines first..last as they stand, with the capture flag.
  void lines(int first, int last) {
    for (int y = first; y <= last; y++) ppu_render_line(s.p, y, 1, 1);
  }
};

}  // namespace cap_test
