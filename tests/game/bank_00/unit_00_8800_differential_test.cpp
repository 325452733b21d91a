// Differential runs of the functions of $00:8800-$8FFF through the harness
// (tests/game/harness.h): interpreted only against native, under the bridge's
// bounce owner with a deadline at every native boundary, and called directly
// without an owner. The routines' cases, both sides of each guard, and the
// stack on both sides of $1FFB and $6004 at every push, pull and call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/harness.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

using namespace harness;

// Status bytes for three register widths: bit 5 (M) makes the accumulator 8-bit, bit 4 (X) the
// index registers. The cases OR further flags onto them, so kM1X1 | 0xC3 adds N, V, Z and C.
constexpr uint8_t kM0X0 = 0x00, kM1X0 = 0x20, kM1X1 = 0x30;

// Collects the scenarios of one group. A group function fills the table and check() runs it
// afterwards, so whatever a setup needs has to be held by the scenario itself.
struct Table {
  std::vector<Scenario> s;
  // A deque, because push_back leaves the existing elements where they are. In a vector a
  // reallocation would move the strings and the c_str() pointers already stored in s would dangle.
  std::deque<std::string> names;  // the scenarios keep pointers to these

  // Returns a reference into s so that the caller can set db, d, tier or sram on the new scenario.
  // The next add() may reallocate s, so the reference must be used up before that.
  Scenario& add(std::string name, uint32_t target, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, false, p, std::move(setup)});
    return s.back();
  }
};

// Stores v low byte first, as the 65816 does. The second offset isn't wrapped to 16 bits: with off
// = 0xFFFF the high byte lands at 0x10000.
void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// The stack on both sides of the window $1FFB-$6004 at every push, pull and
// call of a routine whose stack reaches `depth` bytes below the stub's S
// (above the window the stack lies in the HiROM save-RAM window).
void stack_sweep(Table& t, const std::string& what, uint32_t target, uint8_t p, std::function<void()> setup,
                 uint16_t depth) {
  // Four values below the window, then depth + 1 above it: a depth of 2 gives 6006, 6007 and 6008,
  // a depth of 0 gives 6006 alone. A routine that comes to push more needs a larger depth for its
  // last boundary to be reached.
  for (uint16_t s = 0x1FFC; s <= 0x1FFF; s++) t.add(what + " s " + hex(s), target, p, setup).s = s;
  for (uint16_t s = 0x6006; s <= 0x6006 + depth; s++) {
    Scenario& k = t.add(what + " s " + hex(s), target, p, setup);
    k.s = s;
    k.sram = Sram::HiRom;
  }
}

// ---------------------------------------------------------------- $89C6, $8A2A

constexpr uint16_t kSlotBytes[6] = {0x0027, 0x0077, 0x03B3, 0x0403, 0x073F, 0x078F};

// The timer is decremented first, and a flip step is due when bit 7 of the result is set: 80 gives
// 7F and counts on, 81 gives 80 and steps, 00 gives FF and steps. The gate is bit 7 of $00DE, so
// FF7F sets every bit but that one.
void animation(Table& t) {
  struct Case {
    uint16_t gate;
    uint8_t timer, zero;
  } cases[] = {{0xFF7F, 5, 0x3F}, {0x0080, 5, 0x3F}, {0x0080, 0x80, 0}, {0x0080, 0x00, 0},
               {0x0080, 0x81, 0x3F}, {0x0080, 0xFF, 0x04}, {0x0080, 0x00, 0x29}};
  for (const Case& c : cases)
    for (uint8_t db : {0x7E, 0x00}) {
      // c is captured by value: the setup runs from check(), after this function has returned and
      // its case array is gone. The captures in the other groups follow the same rule.
      auto setup = [c] {
        set_regs(0x2222, 0x1234, 0x5678);
        word(0x00DE, c.gate);
        g_ram[0x010D] = c.timer;
        g_ram[0x00D2] = 0x41;
        fill(0x0C00, 0xA0, 0x3D);
        // Bit g of zero clears the byte of group g; the others get 11 to 66, which are not zero.
        // For 29 (bits 0, 3 and 5) the bytes at 0027, 0403 and 078F are cleared.
        for (int g = 0; g < 6; g++) g_sram[kSlotBytes[g]] = c.zero >> g & 1 ? 0 : (uint8_t)(0x11 * (g + 1));
      };
      Scenario& k = t.add("animation " + hex(c.gate) + " timer " + hex(c.timer) + " zero " + hex(c.zero) + " db " +
                              hex(db),
                          0x0089C6, (uint8_t)(kM0X0 | 0x4D), setup);
      k.sram = Sram::LoRom;
      k.db = db;
      k.d = 0x3456;
      // A tier of -1 stands for a run without a hand-over; any other value is the PC at which
      // native code gives way to the interpreter.
      k.tier = -1;
    }
  // D pushed, the six calls and the pull: with the gate clear only D moves.
  stack_sweep(t, "animation gate clear", 0x0089C6, kM0X0, [] { word(0x00DE, 0); }, 2);
}

// The routine reads and writes the byte at D + X + 2, and the cases put it on both sides of $2000
// and $6000. 1F00 + FD + 2 = 1FFF stays native and FE makes it 2000, which is handed over; 5FFD +
// 2 = 5FFF is handed over and 5FFE + 2 = 6000 is native again.
void flip(Table& t) {
  struct Case {
    uint16_t d, x;
    long tier;
  } cases[] = {{0x0000, 0x40, -1}, {0x0C00, 0x90, -1}, {0x1FFE, 0x00, 0x8A2A}, {0x1F00, 0xFD, -1},
               {0x1F00, 0xFE, 0x8A2A}, {0x5FFD, 0x00, 0x8A2A}, {0x5FFE, 0x00, -1}};
  for (const Case& c : cases) {
    Scenario& k = t.add("flip d " + hex(c.d) + " x " + hex(c.x), 0x008A2A, kM1X1, [c] {
      set_regs(0x3300, c.x, 0x21);
      fill(0x0000, 0x100, 0x17);
      fill(0x0C00, 0x200, 0x59);
      fill(0x1F00, 0x100, 0x83);
    });
    k.d = c.d;
    k.tier = c.tier;
  }
  stack_sweep(t, "flip", 0x008A2A, kM1X1, [] { set_regs(0, 0x40, 0); }, 0);
}

// ---------------------------------------------------------------- $8A55-$8A61

void index_step(Table& t) {
  // Two indices, each with its own count. Flag bits 0 and 1 say what the first becomes when it
  // leaves its range, bits 2 and 3 do so for the second. The counts 0 and 80 are the edges where
  // count - 1 becomes FF or the stepped index already looks negative.
  struct Case {
    uint8_t first, second, count1, count2, flags;
  } cases[] = {
      {0, 1, 5, 3, 0x00},   {0, 1, 5, 3, 0x02},    {4, 1, 5, 3, 0x00},   {4, 1, 5, 3, 0x01}, {4, 1, 5, 3, 0x03},
      {1, 0, 5, 3, 0x08},   {1, 2, 5, 3, 0x04},    {1, 2, 5, 3, 0x0C},   {3, 1, 0, 3, 0x00}, {3, 1, 0, 3, 0x01},
      {0x7F, 1, 0x80, 3, 0}, {0x7F, 1, 0x80, 3, 2}, {9, 2, 5, 3, 0x00},   {0xFF, 0xFF, 0, 0, 0x0F},
  };
  // The entries differ in the step they make: 8A55 decrements the second index, 8A59 increments
  // it, 8A5D decrements the first and 8A61 increments it.
  for (uint32_t e : {0x008A55u, 0x008A59u, 0x008A5Du, 0x008A61u}) {
    for (const Case& c : cases)
      for (uint16_t d : {0x1000, 0x1001}) {
        auto setup = [c, d] {
          set_regs(0x7700, 0x12, 0x34);
          g_ram[d + 1] = c.first, g_ram[d + 2] = c.second, g_ram[d + 3] = c.count1, g_ram[d + 4] = c.count2;
          // A0 sets two of the bits above the four range flags, so a routine that looked at the
          // whole byte would behave differently from one that masks it.
          g_ram[d + 0x95] = (uint8_t)(c.flags | 0xA0);
        };
        Scenario& k = t.add("step " + hex(e) + " " + hex(c.first) + "/" + hex(c.second) + " n " + hex(c.count1) +
                                " f " + hex(c.flags) + " d " + hex(d),
                            e, (uint8_t)(kM1X1 | 0xC3), setup);
        k.d = d;
        k.tier = -1;
      }
    // The range flags at $2000: read only for an index out of range.
    for (uint8_t first : {1, 4, 0xFF})
      for (uint8_t second : {1, 3, 0xFF}) {
        Scenario& k = t.add("step " + hex(e) + " d 1F6B " + hex(first) + "/" + hex(second), e, kM1X1,
                            [first, second] {
                              g_ram[0x1F6C] = first, g_ram[0x1F6D] = second, g_ram[0x1F6E] = 5, g_ram[0x1F6F] = 3;
                            });
        // 1F6B + 95 = 2000 for the flags, while the indices and counts at D + 1 to D + 4 stay at
        // 1F6C to 1F6F.
        k.d = 0x1F6B;
      }
    // The four bytes at D + 1 to D + 4 move across $2000 one at a time: with D = 1FFC the second
    // count alone is at 2000, with 1FFF all four are at 2000 or above. D = 5FFF puts the first
    // index at 6000.
    for (uint16_t d : {0x1FFC, 0x1FFD, 0x1FFE, 0x1FFF, 0x5FFF}) t.add("step " + hex(e) + " d " + hex(d), e, kM1X1, [] {}).d = d;
    stack_sweep(t, "step " + hex(e), e, kM1X1, [] {}, 0);
  }
}

// ---------------------------------------------------------------- $8B08-$8B88

// The work-RAM routines: they note S and A and return long.
void work_ram_routines() {
  // The code stores A before TSC overwrites it, and its SEP returns with 8-bit registers, so a
  // gate that didn't set its own widths after the call would go on in the wrong ones. The twelve
  // bytes at 012F end at 013A, clear of the copy at 014F.
  for (uint16_t at : {0x012F, 0x014F}) {
    // STA $7E:0302; TSC; STA $7E:0300; SEP #$30; RTL
    const uint8_t code[] = {0x8F, 0x02, 0x03, 0x7E, 0x3B, 0x8F, 0x00, 0x03, 0x7E, 0xE2, 0x30, 0x6B};
    for (unsigned i = 0; i < sizeof code; i++) g_ram[at + i] = code[i];
  }
}

// 8B08 runs two instructions natively, one byte and three bytes long, which makes 8B0C the PC of
// the hand-over. The cases vary the carry going in, wrap X from FFFF to 0, and set decimal mode in
// the last one (P = 09).
void short_entries(Table& t) {
  struct Case {
    uint16_t a, x;
    uint8_t p;
  } cases[] = {{0xB003, 0x0010, 0x01}, {0x3003, 0xFFFF, 0x01}, {0x1234, 0x8000, 0x00}, {0x9999, 0x0001, 0x09}};
  for (const Case& c : cases)
    t.add("8B08 " + hex(c.a) + " " + hex(c.x) + " p " + hex(c.p), 0x008B08, c.p, [c] { set_regs(c.a, c.x, 7); }).tier =
        0x8B0C;
  stack_sweep(t, "8B08", 0x008B08, kM0X0, [] {}, 0);
  t.add("8B68", 0x008B68, (uint8_t)(kM1X1 | 0xCF), [] { set_regs(0x1234, 0x56, 0x78); }).tier = -1;
  stack_sweep(t, "8B68", 0x008B68, kM1X1, [] {}, 0);
}

// A gate calls its work-RAM routine when the word at $00D2 is 0 and the word at $00D7 is below
// 8000. 0100 in $00D2 has a low byte of 0 and still closes the gate, since the test covers all 16
// bits.
void gates(Table& t) {
  struct Case {
    uint16_t d2, d7;
  } cases[] = {{0, 0x7FFF}, {0, 0x0000}, {0, 0x8000}, {0x0100, 0}, {0x0001, 0}, {0x2000, 0xFFFF}};
  for (uint32_t e : {0x008B69u, 0x008B88u}) {
    long road = e == 0x8B69 ? 0x8B82 : 0x8B9D;
    long call = e == 0x8B69 ? 0x012F : 0x014F;
    for (const Case& c : cases)
      for (uint8_t db : {0x7E, 0x00}) {
        Scenario& k = t.add("gate " + hex(e) + " " + hex(c.d2) + " " + hex(c.d7) + " db " + hex(db), e,
                            (uint8_t)(kM0X0 | 0x41), [c] {
                              set_regs(0x4444, 0x5555, 0x6666);
                              word(0x00D2, c.d2);
                              word(0x00D7, c.d7);
                              work_ram_routines();
                            });
        k.db = db;
        // On the open gate the interpreter starts at the work-RAM routine itself, so the expected
        // PC is the call's target and not an address in the gate.
        k.tier = c.d2 == 0 && c.d7 < 0x8000 ? call : road;
      }
    // The frames pushed on the interpreter's road and the JSL.
    for (uint16_t d2 : {0x0000, 0x0001})
      stack_sweep(t, "gate " + hex(e) + " " + hex(d2), e, kM0X0, [d2] {
        word(0x00D2, d2);
        work_ram_routines();
      }, 6);
  }
}

// ---------------------------------------------------------------- $8BFD-$8D8A

void repeat_counter(Table& t) {
  // The count is tested by sign after its decrement: 0 gives FFFF and 8001 gives 8000, both
  // negative, while 1 gives 0 and 8000 gives 7FFF. A trigger word takes precedence over a held
  // one.
  struct Case {
    uint16_t trigger, hold, count;
  } cases[] = {{0x0040, 0x1234, 3}, {0, 0x0010, 0}, {0, 0x0010, 1}, {0, 0x0010, 0x8001}, {0, 0, 7}, {0, 0x0010, 0x8000}};
  for (const Case& c : cases)
    for (uint16_t d : {0x1000, 0x1001}) {
      Scenario& k = t.add("repeat " + hex(c.trigger) + " " + hex(c.hold) + " " + hex(c.count) + " d " + hex(d),
                          0x008BFD, (uint8_t)(kM0X0 | 0xCD), [c, d] {
                            word(d + 0x07, 0xFFFF), word(d + 0x09, c.count);
                            word(d + 0x92, c.hold), word(d + 0x94, c.trigger);
                          });
      k.d = d;
      k.tier = -1;
    }
  // Each word at $1FFE (native) against $1FFF and $FFFF (handed over).
  for (uint16_t off : {0x07, 0x09, 0x92, 0x94})
    for (uint16_t at : {0x1FFE, 0x1FFF, 0xFFFF}) {
      // D is chosen so that the word at D + off falls on the wanted address, modulo 10000: off 94
      // at 1FFE needs D = 1F6A.
      uint16_t d = (uint16_t)(at - off);
      Scenario& k = t.add("repeat word " + hex(off) + " at " + hex(at), 0x008BFD, kM0X0, [d] {
        word(0x1FF0, 0), fill(0x1F00, 0xFF, 0x44);
        // The cast wraps the address as the bank does: for D = FFF8 the held word goes to 008A,
        // not to 1008A.
        word((uint16_t)(d + 0x92), 0x0010);
      });
      k.d = d;
    }
  stack_sweep(t, "repeat", 0x008BFD, kM0X0, [] {}, 0);
}

void cell_address(Table& t) {
  // AB08 and 1240 carry a high byte that must have no influence, as A is 8 bits wide here; 00FF is
  // the number that means no cell.
  for (uint16_t a : {0x00FF, 0x0000, 0x0001, 0x0007, 0xAB08, 0x003F, 0x00FE, 0x00C7, 0x1240})
    for (uint8_t flags : {0x00, 0xC3, 0x08}) {
      t.add("cell " + hex(a) + " p " + hex(flags), 0x008D8A, (uint8_t)(kM1X0 | flags), [a] {
         set_regs(a, 0x4444, 0x5555);
       }).tier = -1;
      t.add("cell number " + hex(a) + " p " + hex(flags), 0x008C1B, (uint8_t)(kM1X0 | flags), [a] {
         set_regs(a, 0x4444, 0x5555);
       }).tier = -1;
    }
  // 8D8A reaches its cell through a JSR to 8C1B, whose two-byte return address makes the depth 7
  // against 5. Without a cell it makes no call, hence the depth of 0.
  stack_sweep(t, "cell", 0x008D8A, kM1X0, [] { set_regs(0x0009, 0, 0); }, 7);
  stack_sweep(t, "cell none", 0x008D8A, kM1X0, [] { set_regs(0x00FF, 0, 0); }, 0);
  stack_sweep(t, "cell number", 0x008C1B, kM1X0, [] { set_regs(0x0009, 0, 0); }, 5);
}


// ---------------------------------------------------------------- $8C3D-$8DA8

// The cell attribute table at $04:9800 (synthetic values).
void cell_table() {
  // 7 is odd, so the 256 cells get 256 different values and a read of the wrong cell shows. Cell 0
  // gets 35, cell 1 gets 3C.
  for (unsigned i = 0; i < 0x100; i++) *machine_rom(0x049800 + i) = (uint8_t)(i * 7 + 0x35);
}

// The cells lie around the limits of the count display: 28 and 2C show none, 29 and 2B do. The
// counts 9, 10, 99, 100 and 255 cover one digit, two digits and a tens part above nine.
void metatile(Table& t) {
  struct Case {
    uint8_t d8, i, da, b14, c;
  } cases[] = {
      {0x02, 0xFF, 0x00, 0, 0},  {0x00, 0xFF, 0x14, 1, 9},  {0x02, 0x00, 0x00, 0, 3},  {0x02, 0x3F, 0x04, 1, 7},
      {0x00, 0x09, 0x14, 0, 10}, {0x00, 0x28, 0x04, 0, 99}, {0x02, 0x2C, 0x14, 2, 55}, {0x02, 0x29, 0x04, 0, 100},
      {0x00, 0x2B, 0x10, 0, 255}, {0x02, 0x47, 0x14, 1, 0}, {0x00, 0xC7, 0x04, 5, 42}, {0x02, 0x07, 0x00, 0, 1},
  };
  for (const Case& c : cases)
    for (uint8_t p : {kM0X0, kM1X0})
      for (uint8_t db : {0x7E, 0x00}) {
        Scenario& k = t.add("metatile " + hex(c.d8) + " i " + hex(c.i) + " da " + hex(c.da) + " c " + hex(c.c) +
                                " p " + hex(p) + " db " + hex(db),
                            0x008C3D, (uint8_t)(p | 0xC3), [c] {
                              set_regs(0x1357, 0xAAAA, 0xBB77);
                              cell_table();
                              // 71 leaves bit 1 alone, the bit that picks the road, and sets
                              // others around it. With d8 = 0 the byte is 71, with 2 it is 73.
                              g_ram[0x00D8] = (uint8_t)(c.d8 | 0x71), g_ram[0x1031] = c.i, g_ram[0x1030] = c.c;
                              g_ram[0x00DA] = c.da, g_ram[0x0014] = c.b14, g_ram[0x00D4] = 0x15;
                              // The display words sit at 7F:17DA and 7E:2D1A, inside these two
                              // fills. Part of the old attribute byte survives in the new one, so
                              // the old contents have to be defined.
                              fill(0x117D0, 0x10, 0x9C), fill(0x2D10, 0x10, 0x63);
                            });
        k.db = db;
        k.tier = -1;
      }
  // Decimal mode as the caller left it.
  t.add("metatile decimal", 0x008C3D, 0x08, [] {
     // Cell 35 shows its count, so the split of 77 into 7 and 7 runs with the decimal flag set.
     cell_table();
     g_ram[0x00D8] = 0x02, g_ram[0x1031] = 0x35, g_ram[0x1030] = 77;
   }).tier = -1;
  for (uint8_t d8 : {0x02, 0x00})
    stack_sweep(t, "metatile " + hex(d8), 0x008C3D, kM1X0, [d8] {
      cell_table();
      g_ram[0x00D8] = d8, g_ram[0x1031] = 0x31, g_ram[0x1030] = 12;
    }, 8);
}

void single_block(Table& t) {
  for (uint8_t d8 : {0x02, 0x00})
    for (uint8_t i : {0xFF, 0x09, 0x49, 0x3F, 0x00})
      for (uint8_t p : {kM0X0, kM1X0}) {
        Scenario& k = t.add("block " + hex(d8) + " i " + hex(i) + " p " + hex(p), 0x008D29, (uint8_t)(p | 0x41),
                            [d8, i] {
                              set_regs(0x4321, 0x8888, 0xBB77);
                              cell_table();
                              // C4 leaves bit 1 clear, so d8 alone chooses between the map form
                              // (2) and the upload form (0).
                              g_ram[0x00D8] = (uint8_t)(d8 | 0xC4), g_ram[0x10B1] = i;
                              g_ram[0x00D4] = 0x15, g_ram[0x00D5] = 0xC3;
                            });
        k.tier = -1;
      }
  t.add("block decimal", 0x008D29, 0x08, [] {
     cell_table();
     g_ram[0x00D8] = 0x02, g_ram[0x10B1] = 0x1B;
   }).tier = -1;
  for (uint8_t d8 : {0x02, 0x00})
    stack_sweep(t, "block " + hex(d8), 0x008D29, kM0X0, [d8] {
      cell_table();
      g_ram[0x00D8] = d8, g_ram[0x10B1] = 0x12;
    }, 8);
}

// n selects three neighbouring bits of the twelve that start at bit 7 of $1032 and run on into
// $1033. Group 2 straddles both bytes, which is why it appears with 03/00 and 03/80. Values from 4
// up select no group and test the long shift loop.
void flag_pick(Table& t) {
  struct Case {
    uint8_t n, b32, b33;
  } cases[] = {{0, 0xA0, 0}, {0, 0x80, 0}, {0, 0x1F, 0xFF}, {1, 0x10, 0}, {2, 0x03, 0}, {2, 0x03, 0x80},
               {3, 0, 0x70}, {3, 0xFF, 0x8F}, {4, 0xFF, 0xFF}, {5, 0xFF, 0xFF}, {200, 0x12, 0x34}, {255, 0, 0}};
  for (const Case& c : cases)
    for (uint16_t high : {0x0000, 0xAB00}) {
      Scenario& k = t.add("pick " + hex(c.n) + " " + hex(c.b32) + hex(c.b33) + " a " + hex(high), 0x008DA8,
                          (uint8_t)(kM0X0 | 0x41), [c, high] {
                            set_regs((uint16_t)(high | c.n), 0x1234, 0x5678);
                            g_ram[0x1032] = c.b32, g_ram[0x1033] = c.b33, g_ram[0x1031] = 0x77;
                          });
      k.tier = -1;
      k.db = high ? 0x00 : 0x7E;
    }
  // 50 sets the first and the third bit of group 3.
  t.add("pick decimal", 0x008DA8, 0x08, [] { set_regs(0x0003, 0, 0), g_ram[0x1033] = 0x50; }).tier = -1;
  stack_sweep(t, "pick", 0x008DA8, kM0X0, [] { set_regs(0x0001, 0, 0), g_ram[0x1032] = 0x08; }, 2);
}

// The table lives until check_all returns, so the name pointers in its scenarios stay valid for
// the whole run.
void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

TEST(Unit8800Differential, SpriteAnimation) {
  check(animation, 500);
  check(flip, 50);
}

TEST(Unit8800Differential, BoundedIndexStep) { check(index_step, 1000); }

TEST(Unit8800Differential, ShortEntriesAndGates) {
  check(short_entries, 10);
  check(gates, 100);
}

TEST(Unit8800Differential, RepeatCounterAndCellAddress) {
  check(repeat_counter, 120);
  check(cell_address, 1000);
}

}  // namespace

namespace {

TEST(Unit8800Differential, TilemapBuilders) {
  check(metatile, 2000);
  check(single_block, 1000);
}

TEST(Unit8800Differential, FlagGroupPick) { check(flag_pick, 2000); }

}  // namespace
