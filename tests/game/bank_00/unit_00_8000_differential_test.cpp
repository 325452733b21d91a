// Differential runs of the transfer subroutines, the display-off routine and
// the work-RAM preset of $00:8000-$87FF through the harness
// (tests/game/harness.h): interpreted only against native, under the
// bridge's bounce owner with a deadline at every native boundary, and called
// directly without an owner. Both sides of each guard: DB around the I/O
// banks, D = $4300 against D = 0, the long record reads at the end of the
// work RAM and of the bank, and the stack on both sides of $1FFB and $6004.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/harness.h"
#include "tests/game/bank_00/unit_00_8000_fixture.h"

namespace {

using namespace harness;
using namespace unit8000;

// ---------------------------------------------------------------- $8230, $8247

void preset_and_display_off(Table& t) {
  for (uint8_t db : {0x05, 0x7E, 0x00, 0x80}) {
    Scenario& k = t.add("8230 db " + hex(db), 0x008230, false, kM1X0 | 0xC3, [] {
      set_regs(0x1111, 0x2222, 0x3333);
      fill(0x3000, 0x200, 0x41);
    });
    k.db = db;
    k.tier = -1;
  }
  stack_sweep(t, "8230", 0x008230, false, kM1X0, [] {}, 0x7E, 0, 2);
  for (uint8_t db : kBanks) {
    Scenario& k = t.add("8247 db " + hex(db), 0x008247, false, kM1X1 | 0x01, [] { set_regs(0x4455, 0x66, 0x77); });
    k.db = db;
    k.tier = io_bank(db) ? 0x8249 : -1;
  }
  stack_sweep(t, "8247", 0x008247, false, kM1X1, [] {}, 0x7E, 0, 0);
  // The rows without a function run in the interpreter; the calls their
  // code makes reach the callees' native bodies.
  for (uint32_t row : {0x0081F0u, 0x00825Cu})
    for (uint8_t p : {kM0X0, kM1X1}) {
      Scenario& k = t.add("row " + hex(row) + " p " + hex(p), row, false, p, [] { set_regs(0x0101, 0x0202, 0x0303); });
      k.tier = (long)(row & 0xFFFF);
    }
}

// ---------------------------------------------------------------- $8504, $8543

void palette_by_offset(Table& t) {
  for (uint16_t x : {0x1234, 0x00FF, 0x0000})
    for (uint16_t d : {0x4300, 0x0000})
      for (uint8_t db : kBanks) {
        Scenario& k = t.add("8504 x " + hex(x) + " d " + hex(d) + " db " + hex(db), 0x008504, false, kM1X0 | 0x01,
                            [x] {
                              palette_table();
                              cgram_channel();
                              set_regs(0x00A8, x, 0x5555);
                            });
        k.db = db, k.d = d;
        // D = $4300 puts the byte-count store on the channel registers.
        k.tier = io_bank(db) ? 0x8504 : d == 0x4300 ? 0x850A : -1;
      }
  stack_sweep(t, "8504", 0x008504, false, kM1X0, [] { set_regs(0x88, 0x34, 0); }, 0x7E, 0, 0);
}

void oam_upload(Table& t) {
  struct Counts {
    uint16_t main, high;
  } counts[] = {{0x0200, 0x0020}, {0x0010, 0x0002}, {0x0000, 0x0001}};
  for (const Counts& c : counts)
    for (uint16_t d : {0x4300, 0x0000})
      for (uint8_t db : {0x00, 0x7E}) {
        Scenario& k = t.add("8543 counts " + hex(c.main) + " " + hex(c.high) + " d " + hex(d) + " db " + hex(db),
                            0x008543, false, kM1X0, [c] {
                              oam_buffers();
                              word(0x01F0, c.main);
                              word(0x01F2, c.high);
                            });
        k.db = db, k.d = d;
        k.s = 0x1F80;  // clear of the counts
        k.tier = d == 0x4300 ? 0x8546 : io_bank(db) ? 0x8559 : -1;
      }
  stack_sweep(t, "8543", 0x008543, false, kM1X0, [] { word(0x01F0, 4); }, 0x7E, 0, 0);
}

// ---------------------------------------------------------------- $876C, $876F

void record_palettes(Table& t) {
  for (uint32_t target : {0x00876Cu, 0x00876Fu})
    for (uint16_t d : {0x4300, 0x0000})
      for (uint8_t db : {0x00, 0x7E, 0xC0}) {
        Scenario& k = t.add(hex(target) + " d " + hex(d) + " db " + hex(db), target, false, kM0X0 | 0x80, [] {
          palette_table();
          cgram_channel();
          set_rom(0x009004, {0x24, 0xD9});
          word(0x9004, 0xD934);  // the same record in bank $7E
          set_regs(0xD8F4, 0x00D0, 0x9000);
        });
        k.db = db, k.d = d;
        k.tier = d == 0x4300 ? 0x876F : io_bank(db) ? 0x8774 : -1;
      }
  stack_sweep(t, "876C", 0x00876C, false, kM0X0, [] { set_regs(0, 0x00D0, 0x0300); }, 0x7E, 0, 0);
}

TEST(Unit8000Differential, PresetAndDisplayOff) { check(preset_and_display_off, 100); }
TEST(Unit8000Differential, PaletteByOffset) { check(palette_by_offset, 100); }
TEST(Unit8000Differential, OamUpload) { check(oam_upload, 50); }
TEST(Unit8000Differential, RecordPalettes) { check(record_palettes, 50); }

}  // namespace
