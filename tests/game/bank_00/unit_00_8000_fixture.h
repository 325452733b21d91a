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

#include "runtime/exec/contract/bus.h"
#include "runtime/exec/contract/cpu_state.h"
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


// The video update's sources and parameters (synthetic values): the large
// blocks in banks $7E and $7F, blocks A and B, the three sprite slots, three
// slot records at $0300, $0306 and $030C, the OAM buffers and their counts.
inline void update_data() {
  palette_table();
  tile_data();
  harness::fill(0x10040, 0x07C0, 0x13);  // $7F:0040
  harness::fill(0x11040, 0x07C0, 0x27);  // $7F:1040
  harness::fill(0x02040, 0x0FC0, 0x3B);  // $7E:2040, $7E:2D1A/$2D1C inside
  harness::fill(0x10480, 0x0280, 0x4F);  // $7F:0480
  harness::fill(0x1075A, 0x0062, 0x53);  // $7F:075A
  word(0x117DA, 0x1357), word(0x117DC, 0x2468);
  harness::fill(0x1C700, 0x0700, 0x61);  // $7F:C708, $C908, $CA48
  word(0x01F4, 0x0040), word(0x01F6, 0x2000), word(0x01F8, 0x1000);  // block B
  harness::fill(0x12000, 0x0040, 0x71);
  word(0x01EB, 0x0080), word(0x01ED, 0x3000), g_ram[0x01EF] = 0x7F;  // block A
  word(0x0048, 0x2000);
  harness::fill(0x13000, 0x0080, 0x85);
  word(0x0042, 0x0400);
  word(0x0062, 0x8000), g_ram[0x0064] = 0x30;
  word(0x00F2, 0x8300), g_ram[0x00F4] = 0x40;
  word(0x00F5, 0x8600), g_ram[0x00F7] = 0x50;
  word(0x0107, 0x0300), word(0x0109, 0x0306), word(0x010B, 0x030C);
  const uint16_t records[9] = {0x8900, 0x8A00, 0xD900, 0x8B00, 0x8C00, 0xD910, 0x8D00, 0x8E00, 0xD920};
  for (int i = 0; i < 9; i++) word((uint32_t)(0x0300 + 2 * i), records[i]);
  g_ram[0x010D] = 0x5A;  // read with the slot number and ignored
  word(0x010E, 0);
  g_ram[0x1031] = 0x20;
  harness::fill(0x0C00, 0x0220, 0x19);
  word(0x01F0, 0x0200), word(0x01F2, 0x0020);
  vram_port(0x00, 0x1234);
}
// Request bytes: $00D2-$00E2 as one call finds them.
struct Requests {
  uint8_t d2 = 0, d4 = 0, d6 = 0, d8 = 0, da = 0, dd = 0, de = 0, e2 = 0;
};
inline void requests(const Requests& r) {
  g_ram[0x00D2] = r.d2, g_ram[0x00D4] = r.d4, g_ram[0x00D6] = r.d6, g_ram[0x00D8] = r.d8;
  g_ram[0x00DA] = r.da, g_ram[0x00DD] = r.dd, g_ram[0x00DE] = r.de, g_ram[0x00E2] = r.e2;
}
// A call of the update by JSL from interpreted code; `calls` calls in a row.
inline harness::Scenario update(const char* name, Requests r, uint8_t db, std::function<void()> more = {},
                                int calls = 1) {
  harness::Scenario k{name, 0x008337, true, kM1X1 | 0x01, [r, more, calls] {
                        update_data();
                        requests(r);
                        if (more) more();
                        if (calls == 2) harness::set_rom(0x008000, {0x22, 0x37, 0x83, 0x00, 0x22, 0x37, 0x83, 0x00, 0xCB});
                      }};
  k.db = db;
  k.d = 0x1234;
  k.s = 0x1F80;  // clear of the parameters at $0107-$010F and $01EB-$01F9
  return k;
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
