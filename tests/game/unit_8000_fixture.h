// Fixture data of the unit $00:8000-$87FF's harness tests: the game-image
// tables the routines read (synthetic values), the work-RAM buffers and the
// channel and port settings the callers make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/exec/bus.h"
#include "runtime/exec/cpu_state.h"
#include "tests/game/harness.h"

namespace unit8000 {

constexpr uint8_t kM0X0 = 0x00, kM1X0 = 0x20, kM1X1 = 0x30;

inline std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}
inline void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
inline uint8_t rom_value(uint32_t a24, uint8_t seed) {
  uint32_t i = a24 & 0xFFFF;
  return (uint8_t)(seed + i * 13 + (i >> 8));
}
// Game-image bytes at a24 .. a24 + n - 1.
inline void rom_fill(uint32_t a24, uint32_t n, uint8_t seed) {
  for (uint32_t i = 0; i < n; i++) {
    uint8_t* p = harness::machine_rom(a24 + i);
    ASSERT_NE(p, nullptr) << "no ROM byte at " << hex(a24 + i);
    *p = rom_value(a24 + i, seed);
  }
}
inline uint16_t rom_word(uint32_t a24) {
  return (uint16_t)(*harness::machine_rom(a24) | *harness::machine_rom(a24 + 1) << 8);
}
inline void reg(uint16_t address, uint8_t value) { bus_write8(&g_cpu, 0, address, value); }

// The palette table at $07:D8E4 (offsets up to $FF) and the fixed palettes
// at $07:D814 and $07:D824.
inline void palette_table() { rom_fill(0x07D800, 0x200, 0x35); }
// Tiles of three planes in bank $04 and at $00:F0C1.
inline void tile_data() {
  rom_fill(0x048000, 0x2000, 0x21);
  rom_fill(0x04CD00, 0x100, 0x62);
  rom_fill(0x00F0C1, 0x60, 0x4D);
}
// The OAM buffers at $0C00 (main table) and $0E00 (high table).
inline void oam_buffers() { harness::fill(0x0C00, 0x220, 0x19); }
// Channel 5 set for CGRAM with source bank $07, as the update sets it
// before the palette subroutines.
inline void cgram_channel() {
  reg(0x4350, 0x00);
  reg(0x4351, 0x22);
  reg(0x4354, 0x07);
}
// VMAIN and VMADD as the callers set them.
inline void vram_port(uint8_t vmain, uint16_t vmadd) {
  reg(0x2115, vmain);
  reg(0x2116, (uint8_t)vmadd);
  reg(0x2117, (uint8_t)(vmadd >> 8));
}

// ---- the differential tables

struct Table {
  std::vector<harness::Scenario> s;
  std::deque<std::string> names;  // the scenarios keep pointers to these

  harness::Scenario& add(std::string name, uint32_t target, bool jsl, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, jsl, p, std::move(setup)});
    return s.back();
  }
};

// The stack on both sides of the window $1FFB-$6004 at every push, pull and
// call of a routine whose stack reaches `depth` bytes below the stub's S.
inline void stack_sweep(Table& t, const std::string& what, uint32_t target, bool jsl, uint8_t p,
                 const std::function<void()>& setup, uint8_t db, uint16_t d, uint16_t depth) {
  for (uint16_t s = 0x1FFA; s <= 0x1FFF; s++) {
    harness::Scenario& k = t.add(what + " s " + hex(s), target, jsl, p, setup);
    k.s = s, k.db = db, k.d = d;
  }
  for (uint16_t s = 0x6004; s <= 0x6006 + depth; s++) {
    harness::Scenario& k = t.add(what + " s " + hex(s), target, jsl, p, setup);
    k.s = s, k.db = db, k.d = d;
    k.sram = harness::Sram::HiRom;
  }
}

inline bool io_bank(uint8_t db) { return !(db & 0x40); }
inline constexpr uint8_t kBanks[] = {0x00, 0x3F, 0x40, 0x7E, 0x7F, 0x80, 0xBF, 0xC0};


// Runs a group's table in both harness modes.
inline void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  harness::check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

}  // namespace unit8000
