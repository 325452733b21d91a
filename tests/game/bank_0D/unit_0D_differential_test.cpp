// Differential runs of the sound link's functions ($0D:8000-$87FF) through
// the harness (tests/game/harness.h): interpreted only against native, under
// the bridge's bounce owner with a deadline at every native boundary (the
// command table's loop included), and called directly without an owner. The
// interpreter performs the protocol after each hand-over against the APU-port
// double (tests/game/apu_port_double.h); the game's tables that the roads read
// are small ones written by the set-ups, so every road ends at the real RTL.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/game/apu_port_double.h"
#include "tests/game/harness.h"
#include "tests/game/sound_link_tables.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM1X1 = 0x30;

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;  // the scenarios keep pointers to these

  Scenario& add(std::string name, uint32_t target, bool jsl, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, jsl, p, std::move(setup)});
    return s.back();
  }
};

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}
void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
void block(uint8_t cmd, uint8_t p1, uint8_t p2, uint8_t p3) {
  g_ram[0x600] = cmd, g_ram[0x601] = p1, g_ram[0x602] = p2, g_ram[0x603] = p3;
}
// The driver answers each port-0 write after two polls.
ApuPortDouble g_ports;
void driver(uint8_t port0, uint8_t port1) {
  g_ports = ApuPortDouble{};
  g_ports.reads[0] = port0, g_ports.reads[1] = port1;
  g_ports.echo_delay = 2;
  g_ports.install();
}

// The sound-number record: current number and word, saved number and word.
void record(uint8_t current) {
  g_ram[0x605] = current;
  word(0x606, 0x4321);
  g_ram[0x609] = 0x99;
  word(0x60A, 0x8888);
}

// The sound-command entry, both variants, for each road out of the dispatch.
void commands(Table& t) {
  struct Case {
    uint8_t cmd, number, current;
    long tier;  // -1: returns natively
  } cases[] = {
      {0x00, 0x00, 0x12, -1},       {0x70, 0x00, 0x12, -1},       {0x7F, 0x00, 0x12, -1},
      {0x71, 0x00, 0x12, 0x0D85BF},  // entry 1 chains to entry 2, a plain send
      {0x73, 0x00, 0xFF, 0x0D81FC},  // entry 3: a sound number
      {0x80, 0x01, 0x12, 0x0D85BF}, {0xF1, 0x01, 0x12, 0x0D85BF}, {0xFF, 0x01, 0x12, 0x0D85BF},
      {0x02, 0x01, 0x12, 0x0D85BF}, {0x6F, 0x01, 0x12, 0x0D85BF}, {0x01, 0x12, 0x12, 0x0D8193},
      {0x03, 0xFF, 0xFF, 0x0D8193}, {0x01, 0x0A, 0x12, 0x0D81FC}, {0x01, 0x07, 0x12, 0x0D81FC},
      {0x03, 0x07, 0xFF, 0x0D81FC},
  };
  for (const Case& c : cases)
    for (uint8_t p : {kM1X0, kM1X1}) {
      auto setup = [c] {
        driver(0x00, 0x00);
        small_songs({0x07, 0x0A, 0x10});
        block(c.cmd, c.number, 0xCD, 0xAB);
        record(c.current);
        set_regs(0xA55A, g_cpu.flag_x ? 0x57 : 0x1357, g_cpu.flag_x ? 0x68 : 0x2468);
      };
      Scenario& k = t.add("cmd " + hex(c.cmd) + " number " + hex(c.number) + " p " + hex(p), 0x0D8004, true,
                          (uint8_t)(p | 0xC1), setup);
      k.tier = c.tier;
      k.d = 0x0123;
    }
  // The stack on both sides of the window at the entry and at the
  // prologue's pushes (S at the stub; the JSL pushes three bytes).
  for (uint16_t s : {0x1FFD, 0x1FFE, 0x2001, 0x6007, 0x6008, 0x6012}) {
    Scenario& k = t.add("cmd 0 s " + hex(s), 0x0D8004, true, kM1X0, [] { block(0, 1, 2, 3); });
    k.s = s;
    if (s > 0x6000) k.sram = Sram::HiRom;
  }
}

// Six boot blocks of one to three bytes, the sample area base word, and the
// driver either in the boot ROM or resident with its marker.
void boot_tables() {
  for (uint32_t i = 0; i < 6; i++) {
    uint16_t at = (uint16_t)(0xC100 + 0x10 * i);
    set_rom(0x0D8008 + 2 * i, {(uint8_t)at, (uint8_t)(at >> 8)});
    set_rom(0x0D8014 + 2 * i, {(uint8_t)(0x10 * i), 0x02});
    set_rom(0x0D0000 | at, {(uint8_t)(1 + i % 3), 0x00, 0x5A, 0xA5, 0x3C});
  }
  set_rom(0x0D9D78, {0x00, 0x10});
}

void installation(Table& t) {
  for (uint8_t db : {0x7E, 0x00, 0xC0})
    for (bool resident : {false, true}) {
      Scenario& k = t.add(std::string(resident ? "soft reset" : "boot") + " db " + hex(db), 0x0D8000, true,
                          kM1X1 | 0x82, [resident] {
                            resident ? driver(0x00, 0x00) : driver(0xAA, 0xBB);
                            boot_tables();
                            fill(0x600, 0x100, 0x31);
                            word(0x6F8, 0x5800);
                            word(0x648, 0x5800);
                            g_ram[0x600] = 0xF0;
                            set_regs(0x1234, 0x56, 0x78);
                          });
      k.db = db;
      k.tier = 0x0D8044;
    }
}

void conversion(Table& t) {
  struct Case {
    uint32_t flat;
    uint16_t d;
    uint8_t flags;
  } cases[] = {
      {0x0D9ABC, 0x0600, 0x00}, {0x0E1234, 0x0600, 0xC3}, {0x0E9234, 0x0600, 0x00}, {0x0F0000, 0x0600, 0x01},
      {0x123456, 0x0600, 0x08},  // decimal
      {0x0E1234, 0x1F04, 0x00}, {0x0E1234, 0x1F05, 0x00}, {0x0E1234, 0xFFEA, 0x00}, {0x0E1234, 0x0601, 0x00},
  };
  for (const Case& c : cases) {
    auto setup = [c] {
      uint16_t d = c.d;
      word((uint16_t)(d + 0xFA), 0x0D80);
      g_ram[(uint16_t)(d + 0x14)] = (uint8_t)c.flat;
      word((uint16_t)(d + 0x15), (uint16_t)(c.flat >> 8));
      set_regs(0xBEEF, 0x1111, 0x2222);
    };
    Scenario& k = t.add("flat " + hex(c.flat) + " d " + hex(c.d) + " flags " + hex(c.flags), 0x0D85FA, false,
                        (uint8_t)(kM1X0 | c.flags), setup);
    k.stub = 0x0D9000;
    k.d = c.d;
    k.tier = c.d == 0x1F05 ? 0x0D8604 : c.d == 0xFFEA ? 0x0D85FE : -1;
  }
}

void kind(Table& t) {
  struct Case {
    uint8_t cmd, number;
    uint16_t d;
    long tier;
  } cases[] = {
      {0x03, 0x07, 0x0600, -1}, {0x01, 0x0A, 0x0600, -1}, {0x01, 0x21, 0x0600, -1}, {0x01, 0x07, 0x0600, -1},
      {0x01, 0x90, 0x0600, -1}, {0x01, 0x05, 0x1FFE, -1}, {0x01, 0x05, 0x1FFF, 0x0D8636},
  };
  for (const Case& c : cases) {
    auto setup = [c] {
      g_ram[(uint16_t)(c.d + 1)] = c.number;
      set_regs((uint16_t)(c.cmd << 8 | 0x5C), 0x1357, 0x2468);
    };
    Scenario& k = t.add("kind " + hex(c.cmd) + " number " + hex(c.number) + " d " + hex(c.d), 0x0D8625, false,
                        kM1X0 | 0x41, setup);
    k.stub = 0x0D9000;
    k.d = c.d;
    k.tier = c.tier;
  }
  // A list without a match within a few bytes.
  Scenario& k = t.add("kind short list", 0x0D8625, false, kM1X0, [] {
    set_rom(0x0D8686, {0x01, 0x02, 0x03, 0x04, 0x80});
    g_ram[0x601] = 0x09;
    set_regs(0x0100, 0, 0);
  });
  k.stub = 0x0D9000;
  k.d = 0x0600;
  k.tier = -1;
}

TEST(SoundLinkDifferential, NativeAndInterpretedRunsAgreeAtEveryBoundary) {
  Table t;
  commands(t);
  installation(t);
  conversion(t);
  kind(t);
  check_all(GAME_LISTING_IMAGE, t.s, 1500);
}

}  // namespace
