// A field drawn without a game image: a PPU made the machine's main one, its
// registers set with ppu_write, lines 1-224 drawn with ppu_draw_line and the
// capture's per-line callback after each line. Mid-field changes come from
// a callback run before each line is drawn.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "title/capture.h"

namespace title_test {

class SceneRunner {
 public:
  static constexpr uint32_t kPitch = 256 * 4;

  SceneRunner() {
    p = ppu_create();
    ppu_reset(p);
    ppu_set_draw_enabled(1);
    picture.assign(256 * 240, 0xDEADBEEFu);
    ppu_set_output(p, picture.data(), kPitch, 0);
    set_main(p);
    current() = this;
    field_capture_set_line_pass(&SceneRunner::pass);
  }
  ~SceneRunner() {
    field_capture_set_line_pass(nullptr);
    set_main(nullptr);
    current() = nullptr;
    ppu_destroy(p);
  }
  SceneRunner(const SceneRunner&) = delete;
  SceneRunner& operator=(const SceneRunner&) = delete;

  void w(uint8_t reg, uint8_t v) { ppu_write(p, reg, v); }
  void w2(uint8_t reg, uint16_t v) {  // low byte, then high byte
    w(reg, (uint8_t)v);
    w(reg, (uint8_t)(v >> 8));
  }
  void colour(uint8_t index, uint16_t bgr) {
    w(0x21, index);
    w2(0x22, bgr);
  }
  void vram_word(uint16_t address, uint16_t value) {
    w(0x15, 0x80);
    w(0x16, (uint8_t)address);
    w(0x17, (uint8_t)(address >> 8));
    w(0x18, (uint8_t)value);
    w(0x19, (uint8_t)(value >> 8));
  }

  // Mode 1 with BG1 on: a 4-bpp tile at $1000 whose colour follows the
  // column, the map at 0, sixteen colours.
  void mode1_scene() {
    w(0x05, 0x01);
    w(0x07, 0x00);
    w(0x0B, 0x01);
    for (int row = 0; row < 8; row++)
      for (int plane = 0; plane < 4; plane += 2) vram_word((uint16_t)(0x1000 + 16 + row + 4 * plane), 0x5A3C);
    for (int i = 0; i < 32 * 32; i++) vram_word((uint16_t)i, 0x0001);
    for (int i = 0; i < 16; i++) colour((uint8_t)i, (uint16_t)(i * 0x0421));
    w(0x2C, 0x01);
    w(0x00, 0x0F);
  }

  // Detaches the PPU from the machine (no PPU).
  void remove_ppu() { set_main(nullptr); }

  Ppu* p = nullptr;
  std::vector<uint32_t> picture;
  std::function<void(SceneRunner&, int line)> before_line;
  int passes = 0;          // line passes run
  int line_callbacks = 0;  // per-line callbacks the passes made

 private:
  static SceneRunner*& current() {
    static SceneRunner* runner = nullptr;
    return runner;
  }
  static void set_main(Ppu* ppu) {
    PpuMachineHooks hooks;
    std::memset(&hooks, 0, sizeof hooks);
    hooks.main = ppu;
    ppu_set_machine_hooks(ppu ? &hooks : nullptr);
  }
  static void pass(FrameLineFn fn, void* user) {
    SceneRunner* r = current();
    r->passes++;
    Ppu* ppu = main_ppu();
    if (!ppu || !ppu_draw_enabled()) return;
    for (int line = 1; line <= 224; line++) {
      if (r->before_line) r->before_line(*r, line);
      ppu_draw_line(ppu, line);
      if (fn) {
        r->line_callbacks++;
        fn(ppu, line, user);
      }
    }
  }
};

}  // namespace title_test
