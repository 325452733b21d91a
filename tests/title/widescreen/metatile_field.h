// A synthetic field map for the margin builder: block maps and sub-block
// tables in work RAM, the sub-block tile table in a LoROM image, and the
// map's tiles worked out by construction for comparison.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/console/cart.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "title/widescreen/metatile.h"
#include "title/widescreen/ws_scene.h"

// Every cart_read of the process (the test links with --wrap=cart_read).
extern unsigned g_cart_reads;

namespace mt_test {

constexpr uint32_t kRomSize = 0x20000;
constexpr uint16_t kTilesPtr = 0x0100;  // -> $02:8000
constexpr uint16_t kCamera = 0x0110;    // BG1 x, y, BG2 x, y
constexpr uint16_t kBlockMap[2] = {0x2000, 0x2400};
constexpr uint16_t kSubTable[2] = {0x3000, 0x5000};
constexpr uint16_t kVramMap[2] = {0x1000, 0x1800};
constexpr int kSubBlocks = 30;

// LoROM: the upper half of banks $00-$3F/$80-$BF, both halves of $40-$6F.
inline uint32_t rom_offset(uint8_t bank, uint16_t address) {
  return (((uint32_t)(bank & 0x7F) << 15) | (address & 0x7FFF)) % kRomSize;
}

// The map's own entries use tiles 1-15 and palettes 0-6; palette 7 is left
// for what the map never shows.
inline uint16_t sub_tile_entry(int layer, unsigned number, unsigned index, unsigned per_sub) {
  unsigned n = number * per_sub + index + 37u * (unsigned)layer;
  return (uint16_t)((1 + n % 15) | (((n / 15) % 7) << 10));
}
constexpr uint16_t kForeign = 15 | (7 << 10);

struct Field {
  std::vector<uint8_t> wram = std::vector<uint8_t>(SNES_WRAM_SIZE, 0);
  std::vector<uint8_t> rom = std::vector<uint8_t>(kRomSize, 0);
  Cart* cart = cart_create(nullptr);
  Snes machine{};
  Ppu* ppu = ppu_create();
  MetatileLayout layout{};
  // Block types and sub-block numbers as built, per layer.
  std::vector<uint8_t> types[2];
  std::vector<std::vector<unsigned>> numbers[2];

  Field(int block_log2, int sub_log2, int width_log2, int height_log2) {
    ppu_reset(ppu);
    machine.cart = cart;
    layout.block_log2 = (uint8_t)block_log2;
    layout.sub_log2 = (uint8_t)sub_log2;
    layout.width_log2 = (uint8_t)width_log2;
    layout.height_log2 = (uint8_t)height_log2;
    layout.mode_mask = 0x02;  // mode 1
    for (int i = 0; i < 2; i++) {
      MetatileLayer& l = layout.layers[i];
      l.block_map = kBlockMap[i];
      l.sub_table = kSubTable[i];
      l.tiles_ptr = kTilesPtr;
      l.camera_x = (uint16_t)(kCamera + 4 * i);
      l.camera_y = (uint16_t)(kCamera + 4 * i + 2);
      l.vram_map = kVramMap[i];
      l.screen_base = (uint8_t)((kVramMap[i] >> 8) | 1);
    }
    poke16(kTilesPtr, 0x8000);
    wram[kTilesPtr + 2] = 0x02;
    const unsigned per_sub = 1u << (2 * sub_log2);
    const unsigned subs_per_type = 1u << (2 * (block_log2 - sub_log2));
    for (int i = 0; i < 2; i++) {
      const unsigned blocks = 1u << (width_log2 + height_log2);
      types[i].resize(blocks);
      for (unsigned b = 0; b < blocks; b++) {
        types[i][b] = (uint8_t)((b * 2654435761u >> 7) % 8 + 8 * i);
        wram[kBlockMap[i] + b] = types[i][b];
      }
      numbers[i].assign(16, {});
      for (unsigned t = 0; t < 16; t++) {
        for (unsigned k = 0; k < subs_per_type; k++) {
          unsigned n = (t * 7 + k * 3 + 1) % kSubBlocks;
          numbers[i][t].push_back(n);
          poke16((uint16_t)(kSubTable[i] + 2 * (t * subs_per_type + k)), (uint16_t)n);
        }
      }
    }
    // One tile table for both layers, laid out by layer 0's entries; the
    // second layer's sub-block numbers are shifted into their own range.
    for (int i = 0; i < 2; i++)
      for (unsigned t = 8u * i; t < 8u * i + 8; t++)
        for (unsigned k = 0; k < subs_per_type; k++) {
          unsigned n = numbers[i][t][k] + kSubBlocks * i;
          numbers[i][t][k] = n;
          poke16((uint16_t)(kSubTable[i] + 2 * (t * subs_per_type + k)), (uint16_t)n);
        }
    for (int i = 0; i < 2; i++)
      for (unsigned n = kSubBlocks * i; n < kSubBlocks * (i + 1u); n++)
        for (unsigned k = 0; k < per_sub; k++)
          rom_poke16(0x02, (uint16_t)(0x8000 + 2 * (n * per_sub + k)), sub_tile_entry(i, n, k, per_sub));
    load();
  }
  ~Field() {
    ppu_destroy(ppu);
    cart_free(cart);
  }
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  void load() { cart_load(cart, CART_LOROM, rom.data(), kRomSize, 0); }
  void poke16(uint32_t a, uint16_t v) {
    wram[a] = (uint8_t)v;
    wram[a + 1] = (uint8_t)(v >> 8);
  }
  void rom_poke16(uint8_t bank, uint16_t a, uint16_t v) {
    rom[rom_offset(bank, a)] = (uint8_t)v;
    rom[rom_offset(bank, (uint16_t)(a + 1))] = (uint8_t)(v >> 8);
  }
  void camera(int layer, uint16_t x, uint16_t y) {
    poke16(kCamera + 4 * layer, x);
    poke16(kCamera + 4 * layer + 2, y);
  }
  const MetatileLayer* layer(int i) const { return &layout.layers[i]; }
  int map_tiles_wide() const { return 1 << (layout.block_log2 + layout.width_log2); }
  int map_tiles_high() const { return 1 << (layout.block_log2 + layout.height_log2); }

  // The entry of world tile (X, Y) of a layer, from the tables as built.
  uint16_t truth(int i, int X, int Y) const {
    const int b = layout.block_log2, sb = layout.sub_log2, q = b - sb;
    X &= map_tiles_wide() - 1;
    Y &= map_tiles_high() - 1;
    const int block = (Y >> b) * (1 << layout.width_log2) + (X >> b);
    const int sub_x = (X >> sb) & ((1 << q) - 1), sub_y = (Y >> sb) & ((1 << q) - 1);
    const unsigned n = numbers[i][types[i][block]][sub_y * (1 << q) + sub_x];
    const int in_x = X & ((1 << sb) - 1), in_y = Y & ((1 << sb) - 1);
    const unsigned per_sub = 1u << (2 * sb);
    const unsigned k = (unsigned)(in_y * (1 << sb) + in_x);
    return sub_tile_entry(i, n, k, per_sub);
  }

  // The word the probe reads for world pixel (px, py).
  static uint16_t vram_word(uint16_t map, int px, int py) {
    return (uint16_t)((map + 1024 * ((px >> 8) & 1) + 32 * ((py >> 3) & 31) + ((px >> 3) & 31)) & 0x7FFF);
  }
  // The game's tilemap for a screen at (x0, y0): the 33 x 29 tiles it shows,
  // and what the map never shows everywhere else.
  void show(int i, int x0, int y0) {
    for (int r = 0; r < 32; r++)
      for (int c = 0; c < 64; c++)
        ppu->vram[(kVramMap[i] + (c & 32 ? 0x400 : 0) + 32 * r + (c & 31)) & 0x7FFF] = kForeign;
    for (int Y = y0 >> 3; Y <= (y0 >> 3) + 28; Y++)
      for (int X = x0 >> 3; X <= (x0 >> 3) + 32; X++)
        ppu->vram[vram_word(kVramMap[i], 8 * X, 8 * Y)] = truth(i, X, Y);
  }
  // Registers of a mode-1 screen whose BG1/BG2 tilemaps are the layout's,
  // scrolled to the cameras.
  void screen(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) {
    camera(0, x0, y0);
    camera(1, x1, y1);
    ppu->r.bgmode = 0x01;
    ppu->r.bgsc[0] = layout.layers[0].screen_base;
    ppu->r.bgsc[1] = layout.layers[1].screen_base;
    ppu->r.hofs[0] = (uint16_t)(x0 & 0x3FF);
    ppu->r.vofs[0] = (uint16_t)(y0 & 0xFF);
    ppu->r.hofs[1] = (uint16_t)(x1 & 0x3FF);
    ppu->r.vofs[1] = (uint16_t)(y1 & 0xFF);
    show(0, x0, y0);
    show(1, x1, y1);
  }

  void frame(unsigned flags = 1, uint16_t wrap = 0, uint8_t direct_second = 0) {
    mt_margins_frame(&machine, ppu, wram.data(), &layout, flags, wrap, direct_second);
  }
};

}  // namespace mt_test
