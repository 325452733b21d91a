// What the console tests of the unit $01:9000-$97FF share: the callees that
// no listing holds yet as test-only stand-ins in the harness ROM, the game
// image's tables the routines read (written by the tests), and the walking
// step's field set-up.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/dispatch.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace u9000 {

using namespace unit01;

// $82D9 (interpreted only): logs [$1926] and [$1991] of each pass at $1F40 + k
// and $1F60 + k, k being the pass count in $1F08.
inline void pass_log_82D9(bool change_db) {
  std::vector<uint8_t> code = {0xAE, 0x08, 0x1F, 0xAD, 0x26, 0x19, 0x9D, 0x40, 0x1F, 0xAD,
                               0x91, 0x19, 0x9D, 0x60, 0x1F, 0xEE, 0x08, 0x1F};
  // PHK; PLB: the callee leaves DB = $01.
  if (change_db) code.insert(code.end(), {0x4B, 0xAB});
  code.push_back(0x60);
  for (size_t i = 0; i < code.size(); i++) set_rom(0x0182D9 + (uint32_t)i, {code[i]});
}

// $8CB0 while unit $8800 has no native figure: the number in A's low byte
// into $198F-$1990, as the figure keeps it; P kept.
inline void figure_8CB0() {
  if (program_has(0x018CB0, 2)) return;
  set_rom(0x018CB0, {0x08, 0xE2, 0x20, 0x8D, 0x8F, 0x19, 0x9C, 0x90, 0x19, 0x28, 0x60});
}

// The game image's tables as the tests give them: the walking step's row
// offsets t = k, the column/row steps and the map steps of the four
// directions (up, right, down, left), the step factors of $8C84.
inline void tables() {
  for (uint8_t k = 0; k < 11; k++) set_rom(0x0194E2 + k, {k});
  const uint8_t steps[16] = {0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00};
  for (uint32_t i = 0; i < 16; i++) set_rom(0x0190AD + i, {steps[i]});
  const uint8_t map_steps[8] = {0x00, 0xFF, 0x01, 0x00, 0x00, 0x01, 0xFF, 0x00};
  for (uint32_t i = 0; i < 8; i++) set_rom(0x0190D5 + i, {map_steps[i]});
  set_rom(0x018CAC, {0xFF, 0x01, 0x01, 0xFF});
}

inline void stand_ins() {
  figure_8CB0();
  tables();
}

inline Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  return scenario(name, target, false, p, db, stand_ins, std::move(setup));
}

// The walking step's field: position ($1900, $1902), map cell, map size,
// direction and speed; the logs of the stand-ins cleared.
struct Walk {
  uint16_t x, y;
  uint8_t column, row;  // $0E89, $0E8A
  uint8_t dir, speed;
};

inline void walk_field(const Walk& w, bool change_db) {
  pass_log_82D9(change_db);
  set_word(0x1900, w.x);
  set_word(0x1902, w.y);
  g_ram[0x0E89] = w.column;
  g_ram[0x0E8A] = w.row;
  g_ram[0x1924] = 0x40;
  g_ram[0x1925] = 0x30;
  g_ram[0x19D7] = w.dir;
  g_ram[0x1928] = w.speed;
  g_ram[0x1929] = 0x00;
  g_ram[0x0E8B] = 0x03;
  set_word(0x008E, 0x0001);
  set_word(0x1F08, 0);
  set_word(0x1F0E, 0);
}

}  // namespace u9000
