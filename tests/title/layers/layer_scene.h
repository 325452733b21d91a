// Mode 1 scenes for the layer builder: the scene runner's PPU with VRAM,
// CGRAM and OAM filled from a seed, BG1-BG3 and sprites on, drawn and
// captured as one field.
#pragma once

#include <cstdint>

#include "tests/title/scene_runner.h"
#include "title/capture.h"

namespace title_test {

class LayerScene : public SceneRunner {
 public:
  explicit LayerScene(uint32_t seed = 1) : state_(seed ? seed : 1) {}

  uint32_t next() {  // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

  void fill_vram() {
    w(0x15, 0x80);
    w(0x16, 0);
    w(0x17, 0);
    for (int i = 0; i < 32768; i++) {
      uint32_t v = next();
      w(0x18, (uint8_t)v);
      w(0x19, (uint8_t)(v >> 8));
    }
  }
  void fill_cgram() {
    for (int i = 0; i < 256; i++) colour((uint8_t)i, (uint16_t)(next() & 0x7FFF));
  }
  // Sprites: x and y as given by `place` or random; the high table random.
  void fill_oam(int sprites_on_screen = 128) {
    w(0x02, 0);
    w(0x03, 0);
    for (int s = 0; s < 128; s++) {
      uint32_t v = next();
      w(0x04, (uint8_t)v);                                          // x
      w(0x04, s < sprites_on_screen ? (uint8_t)(v >> 8) : 0xF0);  // y
      w(0x04, (uint8_t)(v >> 16));                                  // tile
      w(0x04, (uint8_t)(v >> 24));                                  // attributes
    }
    for (int i = 0; i < 32; i++) w(0x04, (uint8_t)next());
  }
  void sprite(int s, int x, int y, uint8_t tile, uint8_t attr, bool large) {
    w(0x02, (uint8_t)(s * 2));
    w(0x03, 0);
    w(0x04, (uint8_t)x);
    w(0x04, (uint8_t)y);
    w(0x04, tile);
    w(0x04, attr);
    const int shift = (s & 3) * 2;
    high_[s >> 2] = (uint8_t)((high_[s >> 2] & ~(3 << shift)) | (((x >> 8) & 1) | (large ? 2 : 0)) << shift);
    const int pair = (s >> 2) & ~1;  // the high table is written a word at a time
    w(0x02, (uint8_t)(pair >> 1));
    w(0x03, 1);
    w(0x04, high_[pair]);
    w(0x04, high_[pair + 1]);
  }
  void hide_all_sprites() {
    for (int s = 0; s < 128; s++) sprite(s, 0, 0xF0, 0, 0, false);
  }

  // Mode 1, maps 64 x 64 at $0000/$1000/$2000 (or `sizes`), characters at
  // $4000 (BG1/BG2) and $3000 (BG3), sprites at $6000.
  void mode1(uint8_t bgmode_extra = 0, uint8_t sizes = 3) {
    fill_vram();
    fill_cgram();
    fill_oam();
    w(0x05, (uint8_t)(0x01 | bgmode_extra));
    w(0x07, (uint8_t)(0x00 | sizes));
    w(0x08, (uint8_t)(0x10 | sizes));
    w(0x09, (uint8_t)(0x20 | sizes));
    w(0x0B, 0x44);
    w(0x0C, 0x03);
    w(0x01, 0x03);
    scroll(0, 5, 7);
    scroll(1, 300, 600);
    scroll(2, 1000, 33);
    w(0x2C, 0x17);
    w(0x2D, 0x00);
    w(0x00, 0x0F);
  }
  void scroll(int bg, uint16_t h, uint16_t v) {
    w2((uint8_t)(0x0D + 2 * bg), h);
    w2((uint8_t)(0x0E + 2 * bg), v);
  }

  const FieldCapture* capture() { return field_capture_run(1); }

 private:
  uint32_t state_;
  uint8_t high_[32] = {};
};

}  // namespace title_test
