// Scenario tables of the script routines' differential tests: named
// scenarios, the stack and script-pointer guard rows every routine gets, and
// the runs of one group (tests/game/harness.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/harness.h"

namespace scripttable {

using namespace harness;

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;  // the scenarios keep pointers to these

  Scenario& add(std::string name, uint32_t target, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, false, 0x00, std::move(setup)});
    return s.back();
  }
};

inline std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}
inline void word(uint32_t off, uint16_t v) {
  g_ram[off & 0x1FFFF] = (uint8_t)v;
  g_ram[(off + 1) & 0x1FFFF] = (uint8_t)(v >> 8);
}
inline uint16_t ram_word(uint32_t off) { return (uint16_t)(g_ram[off & 0x1FFFF] | g_ram[(off + 1) & 0x1FFFF] << 8); }
inline uint32_t ram_long(uint32_t off) { return ram_word(off) | (uint32_t)ram_word(off + 2) << 16; }

inline std::vector<uint8_t> words(const std::vector<uint16_t>& list) {
  std::vector<uint8_t> out;
  for (uint16_t w : list) out.push_back((uint8_t)w), out.push_back((uint8_t)(w >> 8));
  return out;
}

// A scenario whose loops are cut at every pass (see check_group()).
constexpr uint32_t kEveryPass = 0xFFFFFFFF;

// The stack on both sides of the window $1FFB-$6004 at every push, pull and
// call of a routine whose stack reaches `depth` bytes below the stub's S.
inline void stack(Table& t, const std::string& what, uint32_t target, std::function<void()> setup, uint16_t depth) {
  for (uint16_t s = 0x1FFC; s <= 0x1FFF; s++) t.add(what + " s " + hex(s), target, setup).s = s;
  for (uint16_t s = 0x6006; s <= 0x6006 + depth; s++) {
    Scenario& k = t.add(what + " s " + hex(s), target, setup);
    k.s = s;
    k.sram = Sram::HiRom;
  }
}

// The script pointer's own guards for a routine: D + $17 at $1FFD and $1FFE,
// a D with a non-zero low byte, the pointer's low word $FFFC-$FFFF (the
// stream going on at $0000 of the bank, the work-RAM mirror). E = 1 is
// covered on the fake machine (the harness's stub would call in emulation
// mode, which picks no native variant).
// `first_read`: the PC of the first read through the pointer (in a callee
// for $A97D and $B094).
inline void pointer_guards(Table& t, const std::string& what, uint32_t target, const std::vector<uint8_t>& bytes,
                           long first_read = -1) {
  for (uint16_t d : {0x0001, 0x1FE6, 0x1FE7}) {
    Scenario& k = t.add(what + " d " + hex(d), target, [bytes] { put_script(0x038000, bytes); });
    k.d = d;
    if (d == 0x1FE7) k.tier = first_read == -1 ? (long)(target & 0xFFFF) : first_read;
  }
  for (uint16_t low : {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF})
    t.add(what + " at " + hex(low), target, [bytes, low] {
      std::vector<uint8_t> head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 0x10000 - low));
      put_script(0x030000 | low, head);
      for (size_t i = head.size(); i < bytes.size(); i++) g_ram[i - head.size()] = bytes[i];
    });
}

// Runs a group's scenarios. Every native boundary's PC is cut once per
// scenario; those marked kEveryPass are cut at each boundary of every pass
// of their loops.
inline void check_group(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  for (Scenario& k : t.s) k.cuts_per_pc = k.cuts_per_pc == kEveryPass ? 0 : 1;
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

inline Scenario command(uint32_t target, std::function<void()> setup) {
  return {"result", target, false, 0x00, std::move(setup)};
}

// Runs k under the owner and called directly; `expect` checks each.
inline void both(const Scenario& k, const std::function<void()>& expect) {
  for (bool owner : {true, false}) {
    SCOPED_TRACE(owner ? "under the owner" : "called");
    if (owner)
      run_native(GAME_LISTING_IMAGE, k);
    else
      run_called(GAME_LISTING_IMAGE, k);
    expect();
  }
}

}  // namespace scripttable
