/*
 * Keeps one global console that tests boot from a ROM image, step field by field and then inspect.
 * start drops the previous machine, attaches the GameOps, builds the console and points the PPU at
 * a picture buffer that outlives every machine. Tests run fields, call render, and then read
 * pixels or the CRC. The accessors look straight at g_snes, g_ram and that buffer, so they
 * describe whichever machine is current.
 */
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "runtime/checksum/checksum.h"
#include "runtime/console/cart.h"
#include "runtime/console/console_settings.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/snes.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/init.h"
#include "tests/runtime/exec/frame_driver/frame_driver_game_ops.h"

namespace fd {
namespace {
// Has room for 240 rows, while picture_crc covers the first kHeight (224).
std::vector<uint32_t> g_picture((size_t)kWidth * 240, 0);
const GameOps* g_ops = nullptr;
}  // namespace

std::vector<uint8_t> image_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, which start answers with false.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::vector<uint8_t> image(const std::string& name) {
  return image_file(std::string(FD_IMAGE_DIR) + "/" + name + ".sfc");
}

bool start(const std::vector<uint8_t>& rom, const GameOps* ops) {
  // Lets a test boot repeatedly in a loop without a stop between rounds.
  stop();
  g_ops = ops ? ops : test_game_ops();
  g_game_ops = g_ops;
  if (g_ops->on_attach) g_ops->on_attach();
  if (rom.empty() || !SnesInit(rom.data(), (uint32_t)rom.size())) return false;
  interp_bridge_recover();
  std::fill(g_picture.begin(), g_picture.end(), 0);
  ppu_set_draw_enabled(1);
  ppu_set_output(g_snes->ppu, g_picture.data(), kWidth * 4, 0);
  return true;
}

void stop() {
  if (g_snes) snes_free(g_snes);
  snes_set_cycle_charge_hook(nullptr);
  g_game_ops = nullptr;
  g_ops = nullptr;
  frame_driver_beam_reset();
  interp_bridge_recover();
}

void field(uint16_t pad) { run_frame(pad & 0x0FFFu); }

void render() {
  if (g_ops && g_ops->render_frame) g_ops->render_frame();
}

const std::vector<uint32_t>& picture() { return g_picture; }
uint32_t pixel(int x, int row) { return g_picture[(size_t)row * kWidth + x] & 0xFFFFFF; }

uint32_t picture_crc() {
  // Works on a copy, so that masking the top byte leaves the drawn picture as it was.
  std::vector<uint32_t> rgb(g_picture.begin(), g_picture.begin() + (size_t)kWidth * kHeight);
  for (uint32_t& p : rgb) p &= 0xFFFFFF;
  return crc32_buffer(rgb.data(), rgb.size() * 4);
}

uint16_t wram16(uint32_t offset) { return (uint16_t)(g_ram[offset] | g_ram[offset + 1] << 8); }

std::vector<uint32_t> wram_crcs_over_fields(int count) {
  std::vector<uint32_t> crcs;
  for (int i = 0; i < count; ++i) {
    field();
    crcs.push_back(crc32_buffer(g_ram, WRAM_SIZE));
  }
  return crcs;
}

Cart* cart() { return g_snes ? g_snes->cart : nullptr; }

std::vector<uint8_t> sram() {
  const Cart* c = cart();
  if (!c || !c->sram) return {};
  return std::vector<uint8_t>(c->sram, c->sram + c->sramSize);
}

uint32_t rgb_of(uint16_t c) {
  // Red sits in the low five bits of c and ends up in the top byte of the RGB word: 0x001F has red
  // 31, green 0 and blue 0.
  return (uint32_t)ppu_colour_value(c & 31, 15) << 16 | (uint32_t)ppu_colour_value((c >> 5) & 31, 15) << 8 |
         ppu_colour_value((c >> 10) & 31, 15);
}

void set_env(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
  // Both settings caches are read again, since a changed environment alone would not reach them.
  console_settings_reload();
  frame_driver_settings_reload();
}

}  // namespace fd
