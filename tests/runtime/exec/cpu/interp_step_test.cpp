// Single instructions from a table of initial states: registers, flags,
// memory and cycle counts after one interp_step on a flat 16 MiB bus.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/exec/cpu/interp.h"
#include "tests/runtime/exec/cpu/interp_test_bus.h"

namespace {

// Runs one instruction per table row through interp_step and compares the whole CPU state, the
// memory it wrote and the cycles it took with the row's expectations. A Case pairs a starting Regs
// and Mem blocks with a Want, expected bytes and a cycle count; cases() owns the rows, and the
// suite at the end makes one test of each by index. The test body fills a new bus, creates a CPU
// on it, sets the registers, reads them back as the baseline, and only then logs and steps. A row
// therefore depends on no other row, and adding one needs no other change.
struct Regs {
  // These defaults are what a row gets for registers it leaves out: code at $00:8000, an empty
  // page 1 stack with its next free byte at $01FF, and the direct page at $0000. A row that names
  // another pb or pc must also place its program bytes there.
  uint16_t a = 0, x = 0, y = 0, s = 0x01FF, pc = 0x8000, d = 0;
  // A set PM or PX bit means 8-bit width, so the default is native mode with 8-bit A, X and Y. A
  // row that writes .p replaces the whole byte and adds nothing to the default: `.p = PX` gives a
  // 16-bit A, `.p = PM` 16-bit X and Y, and `.p = 0` makes all three wide. Emulation rows set .e =
  // 1 and .p with 0x30 together.
  uint8_t pb = 0, db = 0, p = PM | PX, e = 0;
};

// Expected registers: -1 means "unchanged from the initial state".
struct Want {
  // The fields are int, wider than any register, so that -1 can't collide with a real value: an
  // expected 0xFFFF is 65535. Leaving a field out is still a check, since the register must then
  // equal its starting value. p is compared as a whole byte, so a row that expects one flag to
  // change has to spell out the others too.
  int a = -1, x = -1, y = -1, s = -1, pc = -1, d = -1, pb = -1, db = -1, p = -1, e = -1;
};

// A run of bytes from a 24-bit address, used both to preset memory and to state what it must hold
// afterwards. Words are written low byte first: {0x0010, {0x00, 0xC0}} is the word $C000 at $0010.
struct Mem {
  uint32_t address;
  std::vector<uint8_t> bytes;
};

// Rows fill these members by position, so their order is part of the table's format. In the test,
// in and mem set up the machine, while out, expect and cycles are read only after the step.
struct Case {
  const char* name;
  Regs in;
  // Addresses are full 24-bit ones, so a row with pb = 0x05 puts its code at 0x058000. Some rows
  // also plant $EE where a wrong address calculation would read. In the JMP (abs) row the pointer
  // at 0x003000 leads to $1234, while 0x053000 holds EE EE, so fetching it from bank PB would show
  // up as pc = $EEEE.
  std::vector<Mem> mem;  // program bytes at pb:pc and data
  Want out;
  // Must cover every byte the instruction writes; an empty list says that it writes nothing. The
  // JSR abs row shows the stack layout: the opcode is at $8000 and its last byte at $8002, so $80
  // goes to $01FF, then $02 to $01FE, which reads upwards as {0x01FE, {0x02, 0x80}} and leaves s
  // at $01FD.
  std::vector<Mem> expect;
  // The total for the step, with all extra cycles included. ORA [dp] with 8-bit A and d = 0x0100
  // takes 6; AND [dp] takes 8, one more for the second data byte and one more because the low byte
  // of d isn't 0.
  int cycles;
};

// Distinct vectors: the word at $FFxx is $C0xx.
void load_vectors(TestBus& bus) {
  // Each vector holds its own low address byte, so the pc after an interrupt tells which vector
  // was fetched: the word at $FFE6 is $C0E6, the value the native BRK row expects. The counter is
  // 32 bits wide because a 16-bit one would wrap to 0 after $FFFE and the loop would never end.
  for (uint32_t v = 0xFFE0; v < 0x10000; v += 2) bus.load(v, {(uint8_t)v, 0xC0});
}

// Puts the CPU directly into a row's starting state, without running any instruction. The values
// are not checked for consistency here; the test takes its baseline from the CPU afterwards, not
// from the row.
void set_regs(InterpCpu* c, const Regs& r) {
  c->e = r.e;
  c->x = r.x;
  c->y = r.y;
  // The CPU doesn't keep P as one byte to assign, so it goes through the unpack call, and
  // interp_pack_p rebuilds the byte for the comparisons. The call receives the whole CPU, and e, x
  // and y are already in place when it runs.
  interp_unpack_p(c, r.p);
  c->a = r.a;
  c->s = r.s;
  c->pc = r.pc;
  c->d = r.d;
  c->pb = r.pb;
  c->db = r.db;
}

// The table is a function-local static, built on the first call, so it is ready whichever caller
// comes first: the suite asking for its size, the name generator or a test body. Returning a
// reference keeps one copy, and references to its rows stay valid for the whole run.
const std::vector<Case>& cases() {
  // To read a row, follow the opcode bytes by hand. ADC decimal 99+01 runs 69 01 with a = 0x99, D
  // set and C clear: the low digits give 9+1 = 10, so 0 and carry 1; the high digits give 9+0+1 =
  // 10, so 0 and carry out. Hence a = 0x00, Z and C set beside the unchanged M, X and D, and pc =
  // $8002 after two bytes.
  static const std::vector<Case> table = {
      // ---- loads, ALU, flags ------------------------------------------
      {"LDA #imm 8-bit keeps B, sets N", {.a = 0x1234}, {{0x8000, {0xA9, 0x80}}},
       {.a = 0x1280, .pc = 0x8002, .p = PM | PX | PN}, {}, 2},
      {"LDA #imm 16-bit zero", {.a = 0x1234, .p = PX}, {{0x8000, {0xA9, 0x00, 0x00}}},
       {.a = 0x0000, .pc = 0x8003, .p = PX | PZ}, {}, 3},
      {"ADC binary 8-bit overflow", {.a = 0x7F}, {{0x8000, {0x69, 0x01}}},
       {.a = 0x80, .pc = 0x8002, .p = PM | PX | PN | PV}, {}, 2},
      {"ADC binary 16-bit carry out", {.a = 0xFFFF, .p = PX | PC}, {{0x8000, {0x69, 0x00, 0x00}}},
       {.a = 0x0000, .pc = 0x8003, .p = PX | PZ | PC}, {}, 3},
      {"SBC binary 8-bit borrow", {.a = 0x00, .p = PM | PX | PC}, {{0x8000, {0xE9, 0x01}}},
       {.a = 0xFF, .pc = 0x8002, .p = PM | PX | PN}, {}, 2},
      {"SBC binary 16-bit overflow", {.a = 0x8000, .p = PX | PC}, {{0x8000, {0xE9, 0x01, 0x00}}},
       {.a = 0x7FFF, .pc = 0x8003, .p = PX | PV | PC}, {}, 3},
      {"ADC decimal 8-bit 99+01", {.a = 0x99, .p = PM | PX | PD}, {{0x8000, {0x69, 0x01}}},
       {.a = 0x00, .pc = 0x8002, .p = PM | PX | PD | PZ | PC}, {}, 2},
      {"ADC decimal 8-bit invalid digits FF+FF+1", {.a = 0xFF, .p = PM | PX | PD | PC},
       {{0x8000, {0x69, 0xFF}}}, {.a = 0x55, .pc = 0x8002, .p = PM | PX | PD | PC}, {}, 2},
      {"ADC decimal 8-bit invalid low digit 0A+00", {.a = 0x0A, .p = PM | PX | PD},
       {{0x8000, {0x69, 0x00}}}, {.a = 0x10, .pc = 0x8002, .p = PM | PX | PD}, {}, 2},
      {"ADC decimal 8-bit overflow 50+50", {.a = 0x50, .p = PM | PX | PD}, {{0x8000, {0x69, 0x50}}},
       {.a = 0x00, .pc = 0x8002, .p = PM | PX | PD | PV | PZ | PC}, {}, 2},
      {"SBC decimal 8-bit 00-01", {.a = 0x00, .p = PM | PX | PD | PC}, {{0x8000, {0xE9, 0x01}}},
       {.a = 0x99, .pc = 0x8002, .p = PM | PX | PD | PN}, {}, 2},
      {"SBC decimal 8-bit invalid digit 00-0F", {.a = 0x00, .p = PM | PX | PD | PC},
       {{0x8000, {0xE9, 0x0F}}}, {.a = 0x9B, .pc = 0x8002, .p = PM | PX | PD | PN}, {}, 2},
      {"ADC decimal 16-bit 1234+5678", {.a = 0x1234, .p = PX | PD}, {{0x8000, {0x69, 0x78, 0x56}}},
       {.a = 0x6912, .pc = 0x8003, .p = PX | PD}, {}, 3},
      {"ADC decimal 16-bit 9999+0001", {.a = 0x9999, .p = PX | PD}, {{0x8000, {0x69, 0x01, 0x00}}},
       {.a = 0x0000, .pc = 0x8003, .p = PX | PD | PZ | PC}, {}, 3},
      {"SBC decimal 16-bit 1000-0001", {.a = 0x1000, .p = PX | PD | PC},
       {{0x8000, {0xE9, 0x01, 0x00}}}, {.a = 0x0999, .pc = 0x8003, .p = PX | PD | PC}, {}, 3},
      {"CMP 8-bit equal", {.a = 0x1242}, {{0x8000, {0xC9, 0x42}}},
       {.pc = 0x8002, .p = PM | PX | PZ | PC}, {}, 2},
      {"CPX 16-bit less", {.x = 0x0100, .p = PM}, {{0x8000, {0xE0, 0x00, 0x02}}},
       {.pc = 0x8003, .p = PM | PN}, {}, 3},
      {"BIT dp 16-bit takes N V from memory", {.a = 0x0001, .p = PX},
       {{0x8000, {0x24, 0x10}}, {0x0010, {0x00, 0xC0}}},
       {.pc = 0x8002, .p = PX | PN | PV | PZ}, {}, 4},
      {"BIT #imm changes only Z", {.a = 0x01, .p = PM | PX | PN | PV}, {{0x8000, {0x89, 0x02}}},
       {.pc = 0x8002, .p = PM | PX | PN | PV | PZ}, {}, 2},
      {"EOR (dp) 8-bit", {.a = 0xFF, .db = 0x7E},
       {{0x8000, {0x52, 0x40}}, {0x0040, {0x00, 0x90}}, {0x7E9000, {0x0F}}},
       {.a = 0xF0, .pc = 0x8002, .p = PM | PX | PN}, {}, 5},
      {"AND [dp] 16-bit with DL not 0", {.a = 0xFF0F, .d = 0x0001, .p = PX},
       {{0x8000, {0x27, 0x10}}, {0x0011, {0x00, 0x20, 0x7F}}, {0x7F2000, {0xF3, 0x0F}}},
       {.a = 0x0F03, .pc = 0x8002, .p = PX}, {}, 8},
      {"ORA sr,S", {.a = 0x01, .s = 0x01F0}, {{0x8000, {0x03, 0x03}}, {0x01F3, {0x10}}},
       {.a = 0x11, .pc = 0x8002}, {}, 4},

      // ---- addressing and wraps ---------------------------------------
      {"dp,X in emulation mode leaves the page", {.x = 0xFF, .d = 0x0100, .p = 0x30, .e = 1},
       {{0x8000, {0xB5, 0x80}}, {0x027F, {0x77}}}, {.a = 0x77, .pc = 0x8002}, {}, 4},
      {"dp,X wraps at 16 bits in bank 0", {.x = 0x20, .d = 0xFFF0},
       {{0x8000, {0xB5, 0x00}}, {0x0010, {0x5A}}, {0x010010, {0xEE}}},
       {.a = 0x5A, .pc = 0x8002}, {}, 5},
      {"abs 16-bit read takes its high byte from the next bank", {.db = 0x12, .p = PX},
       {{0x8000, {0xAD, 0xFF, 0xFF}}, {0x12FFFF, {0x34}}, {0x130000, {0x12}}, {0x120000, {0xEE}}},
       {.a = 0x1234, .pc = 0x8003, .p = PX}, {}, 5},
      {"dp word at $FFFF takes its high byte from $0000", {.d = 0xFF00, .p = PX},
       {{0x8000, {0xA5, 0xFF}}, {0x00FFFF, {0xCD}}, {0x000000, {0xAB}}, {0x010000, {0xEE}}},
       {.a = 0xABCD, .pc = 0x8002, .p = PX | PN}, {}, 4},
      {"abs,X page cross costs one more", {.x = 0x01, .db = 0x7E},
       {{0x8000, {0xBD, 0xFF, 0x10}}, {0x7E1100, {0x99}}},
       {.a = 0x99, .pc = 0x8003, .p = PM | PX | PN}, {}, 5},
      {"abs,X with 16-bit index costs one more", {.x = 0x0001, .db = 0x7E, .p = PM},
       {{0x8000, {0xBD, 0x00, 0x10}}, {0x7E1001, {0x01}}}, {.a = 0x01, .pc = 0x8003}, {}, 5},
      {"abs,Y carries into the next bank", {.y = 0x10, .db = 0x7E},
       {{0x8000, {0xB9, 0xF8, 0xFF}}, {0x7F0008, {0x22}}, {0x7E0008, {0xEE}}},
       {.a = 0x22, .pc = 0x8003}, {}, 5},
      {"STA abs,X never costs the crossing", {.a = 0x44, .x = 0x01, .db = 0x7E},
       {{0x8000, {0x9D, 0xFF, 0x10}}}, {.pc = 0x8003}, {{0x7E1100, {0x44}}}, 5},
      {"LDA (dp),Y page cross costs one more", {.y = 0x01, .db = 0x01},
       {{0x8000, {0xB1, 0x20}}, {0x0020, {0xFF, 0x20}}, {0x012100, {0x33}}},
       {.a = 0x33, .pc = 0x8002}, {}, 6},
      {"STA (dp),Y page cross costs nothing more", {.a = 0x55, .y = 0x01, .db = 0x01},
       {{0x8000, {0x91, 0x20}}, {0x0020, {0xFF, 0x20}}}, {.pc = 0x8002}, {{0x012100, {0x55}}}, 6},
      {"LDA [dp],Y crosses banks at 24 bits", {.y = 0x03},
       {{0x8000, {0xB7, 0x30}}, {0x0030, {0xFE, 0xFF, 0x7F}}, {0x800001, {0x42}}},
       {.a = 0x42, .pc = 0x8002}, {}, 6},
      {"(dp,X) pointer wraps in bank 0", {.x = 0xFFF0, .db = 0x05, .p = PM},
       {{0x8000, {0xA1, 0x20}}, {0x0010, {0x34, 0x12}}, {0x051234, {0x66}}},
       {.a = 0x66, .pc = 0x8002}, {}, 6},
      {"(sr,S),Y", {.y = 0x20, .s = 0x01F0, .db = 0x02},
       {{0x8000, {0xB3, 0x02}}, {0x01F2, {0xF0, 0xFF}}, {0x030010, {0x22}}},
       {.a = 0x22, .pc = 0x8002}, {}, 7},
      {"sr,S wraps at 16 bits", {.s = 0xFFF0}, {{0x8000, {0xA3, 0x20}}, {0x0010, {0x5C}}},
       {.a = 0x5C, .pc = 0x8002}, {}, 4},
      {"long,X wraps at 24 bits", {.x = 0x02},
       {{0x8000, {0xBF, 0xFF, 0xFF, 0xFF}}, {0x000001, {0x5C}}}, {.a = 0x5C, .pc = 0x8004}, {}, 5},
      {"LDX abs,Y 16-bit", {.y = 0x0002, .p = PM},
       {{0x8000, {0xBE, 0x00, 0x20}}, {0x002002, {0x00, 0x80}}},
       {.x = 0x8000, .pc = 0x8003, .p = PM | PN}, {}, 6},
      {"STX dp,Y 16-bit with DL not 0", {.x = 0xABCD, .y = 0x02, .d = 0x0001, .p = PM},
       {{0x8000, {0x96, 0x10}}}, {.pc = 0x8002}, {{0x0013, {0xCD, 0xAB}}}, 6},
      {"STA long 16-bit across a bank", {.a = 0xBEEF, .p = PX},
       {{0x8000, {0x8F, 0xFF, 0xFF, 0x12}}}, {.pc = 0x8004},
       {{0x12FFFF, {0xEF}}, {0x130000, {0xBE}}}, 6},
      {"STZ abs,X 16-bit", {.x = 0x02, .db = 0x7E, .p = PX},
       {{0x8000, {0x9E, 0x00, 0x30}}, {0x7E3002, {0x11, 0x22}}}, {.pc = 0x8003},
       {{0x7E3002, {0x00, 0x00}}}, 6},

      // ---- read-modify-write --------------------------------------------
      {"ASL dp 8-bit", {}, {{0x8000, {0x06, 0x10}}, {0x0010, {0x81}}},
       {.pc = 0x8002, .p = PM | PX | PC}, {{0x0010, {0x02}}}, 5},
      {"ROR abs 16-bit rotates the carry in", {.p = PX | PC},
       {{0x8000, {0x6E, 0x00, 0x10}}, {0x001000, {0x01, 0x00}}},
       {.pc = 0x8003, .p = PX | PN | PC}, {{0x001000, {0x00, 0x80}}}, 8},
      {"INC abs,X 16-bit", {.x = 0x01, .p = PX},
       {{0x8000, {0xFE, 0xFF, 0x10}}, {0x001100, {0xFF, 0xFF}}},
       {.pc = 0x8003, .p = PX | PZ}, {{0x001100, {0x00, 0x00}}}, 9},
      {"DEC dp,X 8-bit with DL not 0", {.x = 0x01, .d = 0x0010},
       {{0x8000, {0xD6, 0x00}}, {0x0011, {0x00}}}, {.pc = 0x8002, .p = PM | PX | PN},
       {{0x0011, {0xFF}}}, 7},
      {"TSB dp sets Z from A and memory", {.a = 0x0F}, {{0x8000, {0x04, 0x10}}, {0x0010, {0xF0}}},
       {.pc = 0x8002, .p = PM | PX | PZ}, {{0x0010, {0xFF}}}, 5},
      {"TRB abs 16-bit", {.a = 0x0F0F, .p = PX},
       {{0x8000, {0x1C, 0x00, 0x10}}, {0x001000, {0x3C, 0xFF}}}, {.pc = 0x8003, .p = PX},
       {{0x001000, {0x30, 0xF0}}}, 8},
      {"LSR A 16-bit", {.a = 0x0001, .p = PX}, {{0x8000, {0x4A}}},
       {.a = 0x0000, .pc = 0x8001, .p = PX | PZ | PC}, {}, 2},
      {"ROL A 8-bit keeps B", {.a = 0x1280, .p = PM | PX | PC}, {{0x8000, {0x2A}}},
       {.a = 0x1201, .pc = 0x8001, .p = PM | PX | PC}, {}, 2},
      {"DEC A 8-bit wraps", {.a = 0x1200}, {{0x8000, {0x3A}}},
       {.a = 0x12FF, .pc = 0x8001, .p = PM | PX | PN}, {}, 2},
      {"INX 8-bit wraps", {.x = 0xFF}, {{0x8000, {0xE8}}}, {.x = 0x00, .pc = 0x8001, .p = PM | PX | PZ},
       {}, 2},
      {"DEY 16-bit", {.y = 0x0000, .p = PM}, {{0x8000, {0x88}}},
       {.y = 0xFFFF, .pc = 0x8001, .p = PM | PN}, {}, 2},

      // ---- transfers ----------------------------------------------------
      {"TAX 8-bit index from 16-bit A", {.a = 0x1280, .p = PX}, {{0x8000, {0xAA}}},
       {.x = 0x80, .pc = 0x8001, .p = PX | PN}, {}, 2},
      {"TXA 8-bit A keeps B", {.a = 0x1234, .x = 0x00}, {{0x8000, {0x8A}}},
       {.a = 0x1200, .pc = 0x8001, .p = PM | PX | PZ}, {}, 2},
      {"TXA 16-bit A from 8-bit X", {.a = 0xFFFF, .x = 0x80, .p = PX}, {{0x8000, {0x8A}}},
       {.a = 0x0080, .pc = 0x8001, .p = PX}, {}, 2},
      {"TSX 8-bit", {.s = 0x01F0}, {{0x8000, {0xBA}}}, {.x = 0xF0, .pc = 0x8001, .p = PM | PX | PN},
       {}, 2},
      {"TSC", {.s = 0x01F0}, {{0x8000, {0x3B}}}, {.a = 0x01F0, .pc = 0x8001}, {}, 2},
      {"TCD", {.a = 0x8000}, {{0x8000, {0x5B}}}, {.pc = 0x8001, .d = 0x8000, .p = PM | PX | PN}, {},
       2},
      {"TXY 16-bit", {.x = 0x8000, .p = PM}, {{0x8000, {0x9B}}}, {.y = 0x8000, .pc = 0x8001, .p = PM | PN},
       {}, 2},
      {"TCS copies 16 bits in emulation mode", {.a = 0x1234, .p = 0x30, .e = 1}, {{0x8000, {0x1B}}},
       {.s = 0x1234, .pc = 0x8001}, {}, 2},
      {"XBA sets N Z from the new low byte", {.a = 0x8000}, {{0x8000, {0xEB}}},
       {.a = 0x0080, .pc = 0x8001, .p = PM | PX | PN}, {}, 3},

      // ---- P and modes --------------------------------------------------
      {"REP in emulation mode keeps M and X", {.p = 0x30 | PC | PN, .e = 1}, {{0x8000, {0xC2, 0xFF}}},
       {.pc = 0x8002, .p = 0x30}, {}, 3},
      {"SEP #$10 clears the index high bytes", {.x = 0x1234, .y = 0xABCD, .p = 0},
       {{0x8000, {0xE2, 0x10}}}, {.x = 0x34, .y = 0xCD, .pc = 0x8002, .p = PX}, {}, 3},
      {"XCE into emulation forces M X and the stack page", {.x = 0x5678, .s = 0x1234, .p = PC},
       {{0x8000, {0xFB}}}, {.x = 0x78, .s = 0x0134, .pc = 0x8001, .p = PM | PX, .e = 1}, {}, 2},
      {"XCE into native mode", {.p = 0x30, .e = 1}, {{0x8000, {0xFB}}},
       {.pc = 0x8001, .p = PM | PX | PC, .e = 0}, {}, 2},
      {"PLP in emulation mode keeps M and X", {.s = 0x01FE, .p = 0x30, .e = 1},
       {{0x8000, {0x28}}, {0x01FF, {0xC3}}}, {.s = 0x01FF, .pc = 0x8001, .p = 0xF3}, {}, 4},
      {"PLP native to 16-bit index clears nothing", {.x = 0x12, .s = 0x01FE},
       {{0x8000, {0x28}}, {0x01FF, {0x00}}}, {.s = 0x01FF, .pc = 0x8001, .p = 0x00}, {}, 4},

      // ---- stack --------------------------------------------------------
      {"PHA in emulation at $0100 wraps to $01FF", {.a = 0x42, .s = 0x0100, .p = 0x30, .e = 1},
       {{0x8000, {0x48}}}, {.s = 0x01FF, .pc = 0x8001}, {{0x0100, {0x42}}}, 3},
      {"PLA in emulation at $01FF reads $0100", {.s = 0x01FF, .p = 0x30, .e = 1},
       {{0x8000, {0x68}}, {0x0100, {0x80}}, {0x0200, {0xEE}}},
       {.a = 0x80, .s = 0x0100, .pc = 0x8001, .p = 0x30 | PN}, {}, 4},
      {"PHD in emulation stays in page 1", {.s = 0x0100, .d = 0x1234, .p = 0x30, .e = 1},
       {{0x8000, {0x0B}}}, {.s = 0x01FE, .pc = 0x8001}, {{0x0100, {0x12}}, {0x01FF, {0x34}}}, 4},
      {"PLD in emulation stays in page 1", {.s = 0x01FF, .p = 0x30, .e = 1},
       {{0x8000, {0x2B}}, {0x0100, {0x00}}, {0x0101, {0x80}}, {0x0200, {0xEE}}},
       {.s = 0x0101, .pc = 0x8001, .d = 0x8000, .p = 0x30 | PN}, {}, 5},
      {"PHA 16-bit high byte first", {.a = 0xBEEF, .p = PX}, {{0x8000, {0x48}}},
       {.s = 0x01FD, .pc = 0x8001}, {{0x01FE, {0xEF, 0xBE}}}, 4},
      {"PLX 8-bit", {.s = 0x01FE}, {{0x8000, {0xFA}}, {0x01FF, {0x80}}},
       {.x = 0x80, .s = 0x01FF, .pc = 0x8001, .p = PM | PX | PN}, {}, 4},
      {"PHY 16-bit", {.y = 0x1234, .p = PM}, {{0x8000, {0x5A}}}, {.s = 0x01FD, .pc = 0x8001},
       {{0x01FE, {0x34, 0x12}}}, 4},
      {"PLB sets N Z", {.s = 0x01FE}, {{0x8000, {0xAB}}, {0x01FF, {0x00}}},
       {.s = 0x01FF, .pc = 0x8001, .db = 0x00, .p = PM | PX | PZ}, {}, 4},
      {"PHK", {.pb = 0x05}, {{0x058000, {0x4B}}}, {.s = 0x01FE, .pc = 0x8001}, {{0x01FF, {0x05}}}, 3},
      {"PHB", {.db = 0x7E}, {{0x8000, {0x8B}}}, {.s = 0x01FE, .pc = 0x8001}, {{0x01FF, {0x7E}}}, 3},
      {"PHP", {.p = PX | PC}, {{0x8000, {0x08}}}, {.s = 0x01FE, .pc = 0x8001}, {{0x01FF, {0x11}}}, 3},
      {"PEA", {}, {{0x8000, {0xF4, 0x34, 0x12}}}, {.s = 0x01FD, .pc = 0x8003},
       {{0x01FE, {0x34, 0x12}}}, 5},
      {"PEI with DL not 0", {.d = 0x0001}, {{0x8000, {0xD4, 0x10}}, {0x0011, {0xCD, 0xAB}}},
       {.s = 0x01FD, .pc = 0x8002}, {{0x01FE, {0xCD, 0xAB}}}, 7},
      {"PER pushes the address after it plus the offset", {}, {{0x8000, {0x62, 0x10, 0x00}}},
       {.s = 0x01FD, .pc = 0x8003}, {{0x01FE, {0x13, 0x80}}}, 6},

      // ---- jumps, calls, branches -----------------------------------------
      {"JMP (abs) reads its pointer in bank 0", {.pb = 0x05},
       {{0x058000, {0x6C, 0x00, 0x30}}, {0x003000, {0x34, 0x12}}, {0x053000, {0xEE, 0xEE}}},
       {.pc = 0x1234}, {}, 5},
      {"JMP (abs,X) reads its pointer in bank PB", {.x = 0x02, .pb = 0x05},
       {{0x058000, {0x7C, 0x00, 0x30}}, {0x053002, {0x78, 0x56}}, {0x003002, {0xEE, 0xEE}}},
       {.pc = 0x5678}, {}, 6},
      {"JML [abs]", {}, {{0x8000, {0xDC, 0x00, 0x30}}, {0x003000, {0x00, 0x90, 0x7F}}},
       {.pc = 0x9000, .pb = 0x7F}, {}, 6},
      {"JML long", {}, {{0x8000, {0x5C, 0x56, 0x34, 0x12}}}, {.pc = 0x3456, .pb = 0x12}, {}, 4},
      {"JSR abs pushes its last byte's address", {}, {{0x8000, {0x20, 0x34, 0x12}}},
       {.s = 0x01FD, .pc = 0x1234}, {{0x01FE, {0x02, 0x80}}}, 6},
      {"JSR (abs,X)", {.x = 0x04, .pb = 0x05},
       {{0x058000, {0xFC, 0x00, 0x30}}, {0x053004, {0x00, 0xA0}}},
       {.s = 0x01FD, .pc = 0xA000}, {{0x01FE, {0x02, 0x80}}}, 8},
      {"JSL pushes PB then its last byte's address", {.pb = 0x05},
       {{0x058000, {0x22, 0x00, 0x90, 0x7E}}}, {.s = 0x01FC, .pc = 0x9000, .pb = 0x7E},
       {{0x01FD, {0x03, 0x80, 0x05}}}, 8},
      {"RTS adds 1", {.s = 0x01FD}, {{0x8000, {0x60}}, {0x01FE, {0x02, 0x90}}},
       {.s = 0x01FF, .pc = 0x9003}, {}, 6},
      {"RTL pulls PB", {.s = 0x01FC, .pb = 0x7E},
       {{0x7E8000, {0x6B}}, {0x01FD, {0x03, 0x80, 0x05}}}, {.s = 0x01FF, .pc = 0x8004, .pb = 0x05},
       {}, 6},
      {"RTL in emulation stays in page 1", {.s = 0x01FF, .p = 0x30, .e = 1},
       {{0x8000, {0x6B}}, {0x0100, {0x02, 0x90, 0x03}}}, {.s = 0x0102, .pc = 0x9003, .pb = 0x03},
       {}, 6},
      {"BNE taken", {}, {{0x8000, {0xD0, 0x10}}}, {.pc = 0x8012}, {}, 3},
      {"BEQ not taken", {}, {{0x8000, {0xF0, 0x10}}}, {.pc = 0x8002}, {}, 2},
      {"BCS taken backwards", {.p = PM | PX | PC}, {{0x8000, {0xB0, 0xFE}}}, {.pc = 0x8000}, {}, 3},
      {"Taken branch across a page in emulation costs no more", {.pc = 0x80F0, .p = 0x30, .e = 1},
       {{0x80F0, {0xD0, 0x20}}}, {.pc = 0x8112}, {}, 3},
      {"BRA across a page in emulation", {.pc = 0x80FD, .p = 0x30, .e = 1},
       {{0x80FD, {0x80, 0x10}}}, {.pc = 0x810F}, {}, 3},
      {"Branch wraps within the bank", {.pc = 0xFFF0, .pb = 0x01}, {{0x01FFF0, {0x80, 0x20}}},
       {.pc = 0x0012}, {}, 3},
      {"BRL backwards", {}, {{0x8000, {0x82, 0xFD, 0xFF}}}, {.pc = 0x8000}, {}, 4},

      // ---- the remaining instructions ---------------------------------------
      {"CPY 8-bit greater", {.y = 0x50}, {{0x8000, {0xC0, 0x40}}}, {.pc = 0x8002, .p = PM | PX | PC},
       {}, 2},
      {"CPY abs 16-bit", {.y = 0x1234, .p = PM}, {{0x8000, {0xCC, 0x00, 0x10}}, {0x1000, {0x35, 0x12}}},
       {.pc = 0x8003, .p = PM | PN}, {}, 5},
      {"LDY dp,X 16-bit", {.x = 0x0002, .p = PM}, {{0x8000, {0xB4, 0x10}}, {0x0012, {0x00, 0x00}}},
       {.y = 0x0000, .pc = 0x8002, .p = PM | PZ}, {}, 5},
      {"LDY abs,X 8-bit page cross", {.x = 0x10}, {{0x8000, {0xBC, 0xF8, 0x10}}, {0x1108, {0x7F}}},
       {.y = 0x7F, .pc = 0x8003}, {}, 5},
      {"STY abs 16-bit", {.y = 0xA1B2, .p = PM}, {{0x8000, {0x8C, 0x00, 0x10}}}, {.pc = 0x8003},
       {{0x1000, {0xB2, 0xA1}}}, 5},
      {"STY dp,X 8-bit", {.x = 0x01, .y = 0x99}, {{0x8000, {0x94, 0x10}}}, {.pc = 0x8002},
       {{0x0011, {0x99}}}, 4},
      {"ADC abs,Y 8-bit with a 16-bit index", {.a = 0x1111, .y = 0x0004, .p = PM | PC},
       {{0x8000, {0x79, 0x00, 0x10}}, {0x1004, {0x22, 0x22}}}, {.a = 0x1134, .pc = 0x8003, .p = PM}, {},
       5},
      {"SBC (dp),Y 16-bit", {.a = 0x5000, .y = 0x0001, .db = 0x7E, .p = PX | PC},
       {{0x8000, {0xF1, 0x20}}, {0x0020, {0xFF, 0x10}}, {0x7E1100, {0x00, 0x10}}},
       {.a = 0x4000, .pc = 0x8002, .p = PX | PC}, {}, 7},
      {"CMP long,X 16-bit", {.a = 0x8000, .x = 0x01, .p = PX},
       {{0x8000, {0xDF, 0x00, 0x10, 0x7F}}, {0x7F1001, {0x01, 0x80}}},
       {.pc = 0x8004, .p = PX | PN}, {}, 6},
      {"ORA [dp] pointer read across a page", {.a = 0x01, .d = 0x0100},
       {{0x8000, {0x07, 0xFF}}, {0x01FF, {0x00, 0x30, 0x7E}}, {0x7E3000, {0x80}}},
       {.a = 0x81, .pc = 0x8002, .p = PM | PX | PN}, {}, 6},
      {"BMI taken", {.p = PM | PX | PN}, {{0x8000, {0x30, 0x04}}}, {.pc = 0x8006}, {}, 3},
      {"BPL not taken", {.p = PM | PX | PN}, {{0x8000, {0x10, 0x04}}}, {.pc = 0x8002}, {}, 2},
      {"BVC taken", {}, {{0x8000, {0x50, 0x04}}}, {.pc = 0x8006}, {}, 3},
      {"BVS not taken", {}, {{0x8000, {0x70, 0x04}}}, {.pc = 0x8002}, {}, 2},
      {"BCC taken", {}, {{0x8000, {0x90, 0x80}}}, {.pc = 0x7F82}, {}, 3},
      {"CLV", {.p = PM | PX | PV | PC}, {{0x8000, {0xB8}}}, {.pc = 0x8001, .p = PM | PX | PC}, {}, 2},
      {"SEC", {}, {{0x8000, {0x38}}}, {.pc = 0x8001, .p = PM | PX | PC}, {}, 2},
      {"CLC", {.p = PM | PX | PC}, {{0x8000, {0x18}}}, {.pc = 0x8001, .p = PM | PX}, {}, 2},
      {"SED", {}, {{0x8000, {0xF8}}}, {.pc = 0x8001, .p = PM | PX | PD}, {}, 2},
      {"CLD", {.p = PM | PX | PD}, {{0x8000, {0xD8}}}, {.pc = 0x8001, .p = PM | PX}, {}, 2},
      {"SEI", {}, {{0x8000, {0x78}}}, {.pc = 0x8001, .p = PM | PX | PI}, {}, 2},
      {"CLI", {.p = PM | PX | PI}, {{0x8000, {0x58}}}, {.pc = 0x8001, .p = PM | PX}, {}, 2},
      {"TAY 16-bit", {.a = 0x8001, .p = PM}, {{0x8000, {0xA8}}}, {.y = 0x8001, .pc = 0x8001, .p = PM | PN},
       {}, 2},
      {"TYA 16-bit", {.a = 0x1234, .y = 0x0000, .p = PX}, {{0x8000, {0x98}}},
       {.a = 0x0000, .pc = 0x8001, .p = PX | PZ}, {}, 2},
      {"TYX 8-bit", {.y = 0x80}, {{0x8000, {0xBB}}}, {.x = 0x80, .pc = 0x8001, .p = PM | PX | PN}, {}, 2},
      {"TDC", {.a = 0x1234, .d = 0x0000}, {{0x8000, {0x7B}}}, {.a = 0x0000, .pc = 0x8001, .p = PM | PX | PZ},
       {}, 2},
      {"TXS", {.x = 0x1234, .p = PM}, {{0x8000, {0x9A}}}, {.s = 0x1234, .pc = 0x8001}, {}, 2},
      {"DEX 8-bit", {.x = 0x01}, {{0x8000, {0xCA}}}, {.x = 0x00, .pc = 0x8001, .p = PM | PX | PZ}, {}, 2},
      {"INY 16-bit", {.y = 0x7FFF, .p = PM}, {{0x8000, {0xC8}}}, {.y = 0x8000, .pc = 0x8001, .p = PM | PN},
       {}, 2},
      {"PLY 16-bit", {.s = 0x01FD, .p = PM}, {{0x8000, {0x7A}}, {0x01FE, {0x00, 0x80}}},
       {.y = 0x8000, .s = 0x01FF, .pc = 0x8001, .p = PM | PN}, {}, 5},
      {"PHX 8-bit", {.x = 0x42}, {{0x8000, {0xDA}}}, {.s = 0x01FE, .pc = 0x8001}, {{0x01FF, {0x42}}}, 3},
      {"PLA 16-bit", {.s = 0x01FD, .p = PX}, {{0x8000, {0x68}}, {0x01FE, {0x00, 0x00}}},
       {.a = 0x0000, .s = 0x01FF, .pc = 0x8001, .p = PX | PZ}, {}, 5},
      {"ASL A 8-bit in emulation", {.a = 0x40, .p = 0x30, .e = 1}, {{0x8000, {0x0A}}},
       {.a = 0x80, .pc = 0x8001, .p = 0x30 | PN}, {}, 2},
      {"ROL dp,X 16-bit", {.x = 0x02, .p = PX | PC}, {{0x8000, {0x36, 0x10}}, {0x0012, {0x00, 0x80}}},
       {.pc = 0x8002, .p = PX | PC}, {{0x0012, {0x01, 0x00}}}, 8},
      {"LSR abs,X 8-bit", {.x = 0x01}, {{0x8000, {0x5E, 0x00, 0x10}}, {0x1001, {0x01}}},
       {.pc = 0x8003, .p = PM | PX | PZ | PC}, {{0x1001, {0x00}}}, 7},
      {"BIT abs,X 8-bit", {.a = 0xFF, .x = 0x01}, {{0x8000, {0x3C, 0x00, 0x10}}, {0x1001, {0x40}}},
       {.pc = 0x8003, .p = PM | PX | PV}, {}, 4},
      {"BIT dp,X 16-bit", {.a = 0x0000, .x = 0x01, .p = PX}, {{0x8000, {0x34, 0x10}}, {0x0011, {0x00, 0x80}}},
       {.pc = 0x8002, .p = PX | PN | PZ}, {}, 5},
      {"STZ dp,X 8-bit", {.x = 0x01}, {{0x8000, {0x74, 0x10}}, {0x0011, {0xFF, 0xEE}}}, {.pc = 0x8002},
       {{0x0011, {0x00, 0xEE}}}, 4},
      {"STA (dp,X) 16-bit", {.a = 0x1234, .x = 0x02, .db = 0x7E, .p = PX},
       {{0x8000, {0x81, 0x10}}, {0x0012, {0x00, 0x50}}}, {.pc = 0x8002}, {{0x7E5000, {0x34, 0x12}}}, 7},
      {"STA (sr,S),Y 8-bit", {.a = 0x77, .y = 0x01, .s = 0x01F0, .db = 0x7E},
       {{0x8000, {0x93, 0x01}}, {0x01F1, {0x00, 0x50}}}, {.pc = 0x8002}, {{0x7E5001, {0x77}}}, 7},
      {"STA [dp],Y 16-bit", {.a = 0xBEEF, .y = 0x0002, .p = 0},
       {{0x8000, {0x97, 0x10}}, {0x0010, {0x00, 0x50, 0x7F}}}, {.pc = 0x8002}, {{0x7F5002, {0xEF, 0xBE}}},
       7},
      {"STA sr,S 16-bit", {.a = 0x4321, .s = 0x01F0, .p = PX}, {{0x8000, {0x83, 0x02}}}, {.pc = 0x8002},
       {{0x01F2, {0x21, 0x43}}}, 5},
      {"STA (dp) 8-bit", {.a = 0x66, .db = 0x7E}, {{0x8000, {0x92, 0x10}}, {0x0010, {0x00, 0x50}}},
       {.pc = 0x8002}, {{0x7E5000, {0x66}}}, 5},
      {"STA abs,Y 8-bit", {.a = 0x66, .y = 0x01, .db = 0x7E}, {{0x8000, {0x99, 0xFF, 0x50}}},
       {.pc = 0x8003}, {{0x7E5100, {0x66}}}, 5},
      {"STA long,X 8-bit", {.a = 0x66, .x = 0x01}, {{0x8000, {0x9F, 0xFF, 0xFF, 0x7E}}},
       {.pc = 0x8004}, {{0x7F0000, {0x66}}}, 5},
      {"STX abs 8-bit", {.x = 0x5A, .db = 0x7E}, {{0x8000, {0x8E, 0x00, 0x50}}}, {.pc = 0x8003},
       {{0x7E5000, {0x5A}}}, 4},
      {"STZ abs 8-bit", {.db = 0x7E}, {{0x8000, {0x9C, 0x00, 0x50}}, {0x7E5000, {0xFF, 0xEE}}},
       {.pc = 0x8003}, {{0x7E5000, {0x00, 0xEE}}}, 4},
      {"STZ dp 16-bit", {.p = PX}, {{0x8000, {0x64, 0x10}}, {0x0010, {0xFF, 0xEE}}}, {.pc = 0x8002},
       {{0x0010, {0x00, 0x00}}}, 4},

      // ---- block moves ----------------------------------------------------
      {"MVN with A = 0 moves one byte and ends", {.a = 0x0000, .x = 0x1000, .y = 0x2000, .p = PM},
       {{0x8000, {0x54, 0x7E, 0x7F}}, {0x7F1000, {0xAB}}},
       {.a = 0xFFFF, .x = 0x1001, .y = 0x2001, .pc = 0x8003, .db = 0x7E}, {{0x7E2000, {0xAB}}}, 7},
      {"MVP steps back to run again", {.a = 0x0001, .x = 0x1001, .y = 0x2001, .p = PM},
       {{0x8000, {0x44, 0x7E, 0x7F}}, {0x7F1001, {0xCD}}},
       {.a = 0x0000, .x = 0x1000, .y = 0x2000, .pc = 0x8000, .db = 0x7E}, {{0x7E2001, {0xCD}}}, 7},
      {"MVN with 8-bit index wraps X and Y", {.a = 0x0005, .x = 0xFF, .y = 0xFF},
       {{0x8000, {0x54, 0x01, 0x02}}, {0x0200FF, {0x5A}}},
       {.a = 0x0004, .x = 0x00, .y = 0x00, .pc = 0x8000, .db = 0x01}, {{0x0100FF, {0x5A}}}, 7},

      // ---- software interrupts --------------------------------------------
      {"BRK native pushes PB PC P, vector $FFE6", {.pb = 0x05, .p = PM | PX | PD},
       {{0x058000, {0x00, 0xEA}}}, {.s = 0x01FB, .pc = 0xC0E6, .pb = 0x00, .p = PM | PX | PI},
       {{0x01FC, {0x38, 0x02, 0x80, 0x05}}}, 8},
      {"BRK emulation pushes PB, P with bit 4, vector $FFFE", {.p = 0x30 | PC, .e = 1},
       {{0x8000, {0x00, 0xEA}}}, {.s = 0x01FB, .pc = 0xC0FE, .p = 0x30 | PI | PC},
       {{0x01FC, {0x31, 0x02, 0x80, 0x00}}}, 7},
      {"COP emulation pushes PB and uses $FFE4", {.p = 0x30 | PD, .e = 1}, {{0x8000, {0x02, 0x00}}},
       {.s = 0x01FB, .pc = 0xC0E4, .p = 0x30 | PI}, {{0x01FC, {0x38, 0x02, 0x80, 0x00}}}, 8},
      {"COP native", {.pb = 0x03, .p = 0}, {{0x038000, {0x02, 0x00}}},
       {.s = 0x01FB, .pc = 0xC0E4, .pb = 0x00, .p = PI}, {{0x01FC, {0x00, 0x02, 0x80, 0x03}}}, 8},
      {"RTI emulation pulls P PC PB", {.s = 0x01FB, .p = 0x30 | PI, .e = 1},
       {{0x8000, {0x40}}, {0x01FC, {0xC3, 0x02, 0x90, 0x00}}},
       {.s = 0x01FF, .pc = 0x9002, .pb = 0x00, .p = 0xF3}, {}, 7},
      {"RTI native restores 16-bit widths", {.s = 0x01FB, .p = PM | PX | PI},
       {{0x8000, {0x40}}, {0x01FC, {0x01, 0x34, 0x12, 0x7E}}},
       {.s = 0x01FF, .pc = 0x1234, .pb = 0x7E, .p = PC}, {}, 7},
      {"WDM skips one byte", {}, {{0x8000, {0x42, 0xFF}}}, {.pc = 0x8002}, {}, 2},
      {"NOP", {}, {{0x8000, {0xEA}}}, {.pc = 0x8001}, {}, 2},
  };
  return table;
}

// The parameter is a row index, not a Case, so the test body and the name generator look up the
// same row in the one table. The fixture holds no state; each test builds its own bus and CPU.
class InterpStep : public ::testing::TestWithParam<size_t> {};

TEST_P(InterpStep, Case) {
  // The index needs no bounds check because the suite's range ends at the table's size.
  const Case& k = cases()[GetParam()];
  // Adds the row's readable name to every failure below, where the generated test name has its
  // punctuation replaced.
  SCOPED_TRACE(k.name);
  // A new bus starts zero-filled, so bytes that a row doesn't mention read as 0 and nothing
  // written by an earlier row is left behind.
  TestBus bus;
  // Loaded before the row's own memory, so a row that places bytes in $FFE0-$FFFF overrides the
  // defaults.
  load_vectors(bus);
  for (const Mem& m : k.mem) bus.load(m.address, m.bytes);
  // The bus address is the opaque handle that read8 and write8 cast back to TestBus, so the bus
  // has to outlive the CPU. It does: the CPU is freed at the end of the body, before the bus goes
  // out of scope.
  InterpCpu* cpu = interp_create(&bus, TestBus::read8, TestBus::write8);
  // This has to be an ASSERT, which leaves the test at once, because every following step
  // dereferences the pointer. On this path there is no CPU to free.
  ASSERT_NE(cpu, nullptr);
  interp_set_brk_report(cpu, false);
  set_regs(cpu, k.in);
  // The baseline is read back from the CPU rather than copied from k.in, so "unchanged" means
  // unchanged by the step, whatever the setup calls did to the registers. Every field compared
  // below needs its copy here, or an omitted Want would be checked against the Regs default.
  Regs start;
  start.a = cpu->a;
  start.x = cpu->x;
  start.y = cpu->y;
  start.s = cpu->s;
  start.pc = cpu->pc;
  start.d = cpu->d;
  start.pb = cpu->pb;
  start.db = cpu->db;
  start.p = interp_pack_p(cpu);
  start.e = cpu->e;

  // Switched on only now so that the log holds the accesses of the step alone and none made while
  // the CPU was being created or set up.
  bus.logging = true;
  // One step of a block move handles a single byte. In the MVP row a goes from 0x0001 to 0x0000
  // and pc stays at $8000, so the next step would run the instruction again; in the MVN row a goes
  // from 0x0000 to 0xFFFF, which ends the move with pc at $8003.
  int cycles = interp_step(cpu);
  EXPECT_EQ(cycles, k.cycles);
  // The running counter can be compared with the cost of one instruction only because this is the
  // first step of a new CPU.
  EXPECT_EQ(cpu->cycles, k.cycles);
  // interp_insn_pc is a global, not a CPU field, and must name the instruction just run, not the
  // next one. It is compared with the starting pb:pc as a 24-bit address: pb = 0x05 and pc =
  // 0x8000 give 0x058000. The cast comes first and the shift binds tighter than the OR, so no more
  // parentheses are needed.
  EXPECT_EQ(interp_insn_pc, (uint32_t)k.in.pb << 16 | k.in.pc);
  // Only a negative value falls back to the baseline. An explicit 0 is a real expectation, as in
  // `.a = 0x0000`.
  auto want = [](int w, int start_value) { return w < 0 ? start_value : w; };
  // All 16 bits are compared even when A is 8 bits wide, which is how the rows check that the high
  // byte survives: LDA #$80 turns 0x1234 into 0x1280, not 0x0080.
  EXPECT_EQ(cpu->a, want(k.out.a, start.a));
  // Index registers differ from A here: with 8-bit width their high byte is 0, not kept. SEP #$10
  // turns x = 0x1234 into 0x0034, and TAX with an 8-bit index takes only 0x80 from a = 0x1280.
  EXPECT_EQ(cpu->x, want(k.out.x, start.x));
  EXPECT_EQ(cpu->y, want(k.out.y, start.y));
  // Emulation rows check the wrap inside page 1. PHD from s = $0100 stores 0x12 at $0100, wraps to
  // $01FF, stores 0x34 there and ends at $01FE.
  EXPECT_EQ(cpu->s, want(k.out.s, start.s));
  // Branch targets count from the byte after the instruction, with a signed offset. BCC with 0x80
  // gives $8002 - $80 = $7F82. The bank-wrap row gives $FFF2 + $20 = $10012, cut to $0012, while
  // pb must stay 0x01.
  EXPECT_EQ(cpu->pc, want(k.out.pc, start.pc));
  EXPECT_EQ(cpu->d, want(k.out.d, start.d));
  EXPECT_EQ(cpu->pb, want(k.out.pb, start.pb));
  // Block moves change db too: it ends as the first operand byte, the destination bank. 54 7E 7F
  // reads from bank $7F, writes to bank $7E and leaves db = 0x7E.
  EXPECT_EQ(cpu->db, want(k.out.db, start.db));
  // C works as "no borrow" in subtractions. SBC 0x00 - 0x01 with C set gives 0xFF, sets N and
  // clears C; 0x8000 - 0x0001 gives 0x7FFF, keeps C and sets V, because a negative number became
  // positive. ADC 0x7F + 0x01 = 0x80 sets N and V the opposite way.
  EXPECT_EQ(interp_pack_p(cpu), want(k.out.p, start.p));
  // XCE swaps C and e, so its rows check both sides: starting with C = 1 and e = 0 it must end
  // with C clear and e = 1.
  EXPECT_EQ(cpu->e, want(k.out.e, start.e));
  // The bus masks addresses to 24 bits, so a missing wrap in the interpreter would still reach the
  // right byte and pass the other checks. In the long,X row 0xFFFFFF + 2 is 0x1000001, which the
  // bus would quietly turn into 0x000001; only this flag shows the difference.
  EXPECT_FALSE(bus.out_of_range);

  // Expected bytes, and nothing else written.
  std::vector<bool> allowed(1u << 24);
  // Does two jobs in one pass: it checks the final contents and marks these addresses as permitted
  // for the write check below, so it has to run first.
  for (const Mem& m : k.expect)
    for (size_t i = 0; i < m.bytes.size(); ++i) {
      // Wraps at 24 bits just as TestBus::load does, so a block running past $FFFFFF means the
      // same bytes in both lists.
      uint32_t a = (m.address + i) & 0xFFFFFF;
      allowed[a] = true;
      // Looks at memory after the step, not at the log, so a listed byte that was never written
      // passes if it already held the value. The 8-bit STZ rows use this: they preset FF EE and
      // expect 00 EE, which proves that the second byte was left alone.
      EXPECT_EQ(bus.mem[a], m.bytes[i]) << "at $" << std::hex << a;
    }
  // The log, not a memory comparison, finds unexpected writes, so it also catches a write that
  // stores the value already there. Reads are skipped: their addresses and order are not part of a
  // row's expectations.
  for (const TestBus::Access& w : bus.log)
    if (w.kind == 'w') {
      EXPECT_TRUE(allowed[w.address]) << "stray write at $" << std::hex << w.address;
    }
  // Reached on every path that has a CPU, since the checks after its creation are all EXPECTs,
  // which record a failure and carry on.
  interp_free(cpu);
}

// The range is half-open, so the indexes run from 0 to size - 1, one test for each row.
INSTANTIATE_TEST_SUITE_P(Table, InterpStep, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string n = cases()[info.param].name;
                           std::string out;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "(sr,S),Y" becomes "_sr_S__Y". The cast matters because
                           // isalnum is undefined for negative values, which a plain char can
                           // hold.
                           for (char ch : n) out += isalnum((unsigned char)ch) ? ch : '_';
                           // The index keeps names unique even if two rows become equal once their
                           // punctuation is replaced. It also means that a row inserted in the
                           // middle renumbers the tests after it.
                           return std::to_string(info.param) + "_" + out;
                         });

}  // namespace
