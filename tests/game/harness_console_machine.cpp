// The harness on the console core: SnesInit over the image (cartridge, bus,
// DMA, PPU, multiplier and divider, the WRAM data port), so that scenarios
// can assert what the routines leave in VRAM, CGRAM and OAM, which the
// comparison includes.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/console/cart.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/contract/game_ops.h"
#include "runtime/exec/init.h"
#include "tests/game/harness.h"

namespace harness {

namespace {
std::vector<uint8_t> g_image_bytes;
std::string g_image_path;
GameOps g_no_ops{};
// The cartridge's own save RAM while the harness's buffer stands in.
uint8_t* g_cart_sram = nullptr;
uint32_t g_cart_sram_size = 0;
bool g_swapped = false;

void give_back_sram() {
  if (g_swapped && g_snes) {
    g_snes->cart->sram = g_cart_sram;
    g_snes->cart->sramSize = g_cart_sram_size;
  }
  g_swapped = false;
}
}  // namespace

void machine_reset(const char* image) {
  if (g_image_path != image) {
    std::ifstream f(image, std::ios::binary);
    g_image_bytes.assign(std::istreambuf_iterator<char>(f), {});
    g_image_path = image;
  }
  give_back_sram();
  if (g_snes) snes_free(g_snes);
  g_game_ops = &g_no_ops;
  ASSERT_NE(SnesInit(g_image_bytes.data(), (uint32_t)g_image_bytes.size()), nullptr) << image;
  std::memset(g_ram, 0, WRAM_SIZE);
  g_cpu.flag_e = 0;
  g_cpu.flag_m = g_cpu.flag_x = 1;
  g_cpu.flag_i = 1;
  g_cpu.s = 0x01FF;
  g_cpu.d = 0;
  g_cpu.db = g_cpu.pb = 0;
  g_cpu.cycles = 0;
  // A deadline of 0 means none: start the clock (and the beam with it) past 0
  // so that a deadline can fall on the first instruction.
  g_cpu.master = 1000;
  g_snes->beamClock = g_cpu.master;
}

uint8_t* machine_rom(uint32_t a24) {
  if ((a24 & 0xFFFF) < 0x8000 || !g_snes) return nullptr;
  uint32_t off = ((a24 >> 16) & 0x7F) * 0x8000 + (a24 & 0x7FFF);
  return off < g_snes->cart->romSize ? &g_snes->cart->rom[off] : nullptr;
}

void machine_set_cart_kind(int kind) { g_snes->cart->kind = (uint8_t)kind; }

void machine_set_sram(uint8_t* sram, uint32_t size) {
  if (!g_snes) return;
  give_back_sram();
  if (sram) {
    g_cart_sram = g_snes->cart->sram;
    g_cart_sram_size = g_snes->cart->sramSize;
    g_snes->cart->sram = sram;
    g_snes->cart->sramSize = size;
    g_swapped = true;
  }
  bus_set_sram(g_snes->cart->sram, g_snes->cart->sramSize);
}

std::vector<uint8_t> machine_io_state() {
  const Ppu* p = g_snes->ppu;
  std::vector<uint8_t> out;
  auto add = [&](const void* data, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(data);
    out.insert(out.end(), b, b + n);
  };
  add(p->vram, sizeof p->vram);
  add(p->cgram, sizeof p->cgram);
  add(p->oam, sizeof p->oam);
  add(p->oam_hi, sizeof p->oam_hi);
  return out;
}

const char* machine_io_name() { return "VRAM, CGRAM or OAM"; }

void machine_teardown() { give_back_sram(); }

}  // namespace harness
