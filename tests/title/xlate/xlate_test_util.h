// Tables written to a private folder and loaded, and a synthetic machine
// for the apply pass: a LoROM image, work RAM and a PPU behind g_snes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/cart.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "title/xlate/xlate_state.h"
#include "tests/scratch_folders.h"

namespace xlate_test {

// A folder of this process for table files.
inline const std::string& folder() {
  static const std::string dir = [] {
    const std::string made = scratch_folders::make("/tmp/xlate_test_XXXXXX");
    if (made.empty()) std::abort();
    return made;
  }();
  return dir;
}

inline std::string write_table(const std::string& text, const std::string& name = "table.txt") {
  const std::string path = folder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

inline bool load(const std::string& text, const char* language = nullptr) {
  return xlate_load_table(write_table(text).c_str(), language);
}

inline std::string stats() {
  char reply[1024];
  const int n = xlate_command("stats", reply, sizeof reply);
  EXPECT_LT(n, (int)sizeof reply);
  return reply;
}

inline XlateBytes bytes(std::initializer_list<int> list) {
  XlateBytes b;
  for (int v : list) b.push_back((uint8_t)v);
  return b;
}

// The machine of the apply pass; g_snes points at it while it lives.
struct Machine {
  static constexpr uint32_t kRomSize = 0x8000;
  std::vector<uint8_t> rom = std::vector<uint8_t>(kRomSize, 0xEA);
  std::vector<uint8_t> wram = std::vector<uint8_t>(SNES_WRAM_SIZE, 0);
  Cart cart{};
  Snes snes{};
  Ppu* ppu = ppu_create();

  Machine() {
    ppu_reset(ppu);
    cart.kind = CART_LOROM;
    cart.rom = rom.data();
    cart.romSize = cart.romLoaded = kRomSize;
    snes.cart = &cart;
    snes.wram = wram.data();
    snes.ppu = ppu;
    g_snes = &snes;
  }
  ~Machine() {
    g_snes = nullptr;
    ppu_destroy(ppu);
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void put_rom(uint32_t at, const std::string& text) { std::memcpy(&rom[at], text.data(), text.size()); }
  std::string rom_text(uint32_t at, size_t n) const { return std::string((const char*)&rom[at], n); }
  std::string wram_text(uint32_t at, size_t n) const { return std::string((const char*)&wram[at], n); }
};

// Every test starts from a fresh layer and leaves none behind.
struct Fixture : ::testing::Test {
  void SetUp() override { xlate_reset(); }
  void TearDown() override { xlate_reset(); }
  XlateState& st() { return xlate_state(); }
};

}  // namespace xlate_test
