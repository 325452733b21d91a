// The uPD77C25 interpreter one instruction at a time: each case assembles a
// word, steps it over a chip whose registers all hold different values, and
// compares the whole machine with what the case says changed (plus PC, the
// cycle counter and the product of K and L that end every step). The
// expected values are worked out by hand in the tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "runtime/coproc/dsp1/dsp1.h"
#include "runtime/coproc/dsp1/upd77c25.h"
#include "tests/runtime/coproc/upd77c25_asm.h"

namespace {

using Change = std::function<void(Dsp1&)>;

struct Chip {
  Dsp1* d = dsp1_create();
  Chip() { upd::use_instruction_level(d); }
  ~Chip() { dsp1_destroy(d); }
};

// Every register different, so that a wrong source or destination shows.
void distinct(Dsp1& d) {
  d.trb = 0x1111;
  d.a = 0x2222;
  d.b = 0x3333;
  d.tr = 0x4444;
  d.dp = 0x15;
  d.rp = 0x166;
  d.dataRom[0x166] = 0x7777;
  d.dr = 0x9999;
  d.si = 0xBBBB;
  d.so = 0xCCCC;
  d.k = 0xDDDD;
  d.l = 0xEEEE;
  d.m = 0x0123;
  d.n = 0x0456;
  d.dataRam[0x15] = 0xFFFF;
  d.dataRam[0x55] = 0x6666;  // DP | $40
  d.flag[DSP1_DRC] = 1;
  d.flag[DSP1_EI] = 1;
  d.flag[DSP1_P0] = 1;
  d.flag[DSP1_USF1] = 1;  // SR = $4481
}

std::string diff(const Dsp1& want, const Dsp1& got) {
  std::string out;
  auto check = [&](const char* name, unsigned w, unsigned g) {
    if (w == g) return;
    char line[96];
    std::snprintf(line, sizeof line, "%s: want $%04X, got $%04X\n", name, w, g);
    out += line;
  };
  const char* flag_names[DSP1_FLAG_COUNT] = {"P0",  "P1",  "EI",   "SIC",  "SOC", "DRC",
                                             "DMA", "DRS", "USF0", "USF1", "RQM"};
  const char* acc_names[DSP1_ACC_FLAG_COUNT] = {"OV0", "OV1", "Z", "C", "S0", "S1"};
  check("PC", want.pc, got.pc);
  check("RP", want.rp, got.rp);
  check("DP", want.dp, got.dp);
  check("SP", want.sp, got.sp);
  for (int i = 0; i < 16; ++i) check(("stack " + std::to_string(i)).c_str(), want.stack[i], got.stack[i]);
  check("SI", want.si, got.si);
  check("SO", want.so, got.so);
  check("K", want.k, got.k);
  check("L", want.l, got.l);
  check("M", want.m, got.m);
  check("N", want.n, got.n);
  check("A", want.a, got.a);
  check("B", want.b, got.b);
  check("TR", want.tr, got.tr);
  check("TRB", want.trb, got.trb);
  check("DR", want.dr, got.dr);
  for (int i = 0; i < DSP1_FLAG_COUNT; ++i) check(flag_names[i], want.flag[i], got.flag[i]);
  check("SI ack", want.siAck, got.siAck);
  check("SO ack", want.soAck, got.soAck);
  for (int i = 0; i < DSP1_ACC_FLAG_COUNT; ++i) {
    check((std::string("A.") + acc_names[i]).c_str(), want.flagA[i], got.flagA[i]);
    check((std::string("B.") + acc_names[i]).c_str(), want.flagB[i], got.flagB[i]);
  }
  for (int i = 0; i < 256; ++i)
    check(("RAM " + std::to_string(i)).c_str(), want.dataRam[i], got.dataRam[i]);
  check("cycles", (unsigned)want.cycles, (unsigned)got.cycles);
  return out;
}

// What every step does besides the instruction: PC on, the product, the
// cycle.
void end_of_step(Dsp1& w) {
  const int32_t p = (int16_t)w.k * (int16_t)w.l;
  w.m = (uint16_t)(p >> 15);
  w.n = (uint16_t)((uint32_t)p << 1);
  w.cycles++;
}

// Steps `line` at PC 0 after `setup`; the machine must equal the one before
// with `change` applied.
void expect_step(const std::string& line, const Change& setup, const Change& change) {
  SCOPED_TRACE(line);
  Chip c;
  distinct(*c.d);
  if (setup) setup(*c.d);
  c.d->programRom[0] = upd::assemble_line(line);
  Dsp1* want = new Dsp1(*c.d);
  want->pc = 1;
  if (change) change(*want);
  end_of_step(*want);
  EXPECT_EQ(upd77c25_step(c.d), 1);
  EXPECT_EQ(diff(*want, *c.d), "");
  delete want;
}

// ---- ALU ----

struct AluCase {
  const char* op;
  const char* acc;
  const char* p;       // ram (data RAM[DP]), idb (the source), m, n
  uint16_t x, y;       // the accumulator and the P operand
  uint8_t ov1, s1, oc; // OV1 and S1 before, C of the other accumulator
  uint16_t r;
  const char* flags;   // OV0 OV1 Z C S0 S1 after
};

const AluCase kAlu[] = {
    {"nop", "a", "ram", 0x1234, 0x5678, 1, 0, 0, 0x1234, "110100"},  // nothing changes
    {"or", "a", "ram", 0x1200, 0x0034, 0, 0, 0, 0x1234, "000000"},
    {"or", "b", "idb", 0x0000, 0x8000, 1, 0, 0, 0x8000, "000010"},   // S1 kept: OV1 was set
    {"and", "b", "idb", 0xF0F0, 0x8F00, 0, 0, 0, 0x8000, "000011"},
    {"xor", "a", "m", 0x5555, 0x5555, 0, 0, 0, 0x0000, "001000"},
    {"sub", "a", "n", 0x0005, 0x0007, 0, 0, 0, 0xFFFE, "000111"},    // borrow
    {"sub", "a", "idb", 0x0003, 0x0001, 0, 0, 1, 0x0002, "000000"},  // the other C not used
    {"add", "b", "ram", 0xFFFF, 0x0001, 0, 0, 0, 0x0000, "001100"},  // carry
    {"sbb", "a", "idb", 0x0010, 0x0001, 0, 0, 1, 0x000E, "000000"},  // - the other C
    {"sbb", "b", "m", 0x0000, 0x0000, 0, 0, 1, 0xFFFF, "000111"},
    {"adc", "a", "n", 0x7FFF, 0x0000, 0, 0, 1, 0x8000, "110011"},    // + the other C overflows
    {"adc", "b", "ram", 0xFFFF, 0xFFFF, 0, 0, 1, 0xFFFF, "000111"},
    {"dec", "a", "ram", 0x0000, 0x7777, 0, 0, 0, 0xFFFF, "000111"},
    {"inc", "b", "idb", 0x1233, 0x7777, 0, 0, 0, 0x1234, "000000"},
    {"not", "a", "m", 0x00FF, 0x7777, 0, 0, 0, 0xFF00, "000011"},
    {"sar1", "a", "ram", 0x8003, 0x7777, 0, 0, 0, 0xC001, "000111"},  // C from bit 0
    {"sar1", "b", "n", 0x4002, 0x7777, 0, 0, 0, 0x2001, "000000"},
    {"rcl1", "a", "idb", 0x8000, 0x7777, 0, 0, 1, 0x0001, "000100"},  // C from bit 15, fill the other C
    {"rcl1", "b", "m", 0x4001, 0x7777, 0, 0, 0, 0x8002, "000011"},
    {"sll2", "a", "n", 0x4001, 0x7777, 0, 0, 1, 0x0007, "000000"},    // fill 3, C 0
    {"sll4", "b", "ram", 0x1234, 0x7777, 0, 0, 0, 0x234F, "000000"},  // fill $F
    {"xchg", "a", "idb", 0x12AB, 0x7777, 0, 0, 0, 0xAB12, "000011"},
    // Overflow at $7FFF/$8000 both ways.
    {"add", "a", "ram", 0x7FFF, 0x0001, 0, 0, 0, 0x8000, "110011"},
    {"sub", "b", "idb", 0x8000, 0x0001, 0, 0, 0, 0x7FFF, "110000"},
    {"inc", "a", "m", 0x7FFF, 0x7777, 0, 0, 0, 0x8000, "110011"},
    {"dec", "b", "n", 0x8000, 0x7777, 0, 0, 0, 0x7FFF, "110000"},
    {"add", "a", "idb", 0x8000, 0x8000, 0, 0, 0, 0x0000, "111100"},
    {"sub", "b", "ram", 0x7FFF, 0xFFFF, 0, 0, 0, 0x8000, "110111"},
    // OV1 set before: a second overflow sets OV1 to (S1 = S0), S1 kept.
    {"add", "a", "ram", 0x8000, 0x8000, 1, 1, 0, 0x0000, "101101"},
    {"add", "b", "idb", 0x7FFF, 0x0001, 1, 1, 0, 0x8000, "110011"},
    {"add", "b", "n", 0x7FFF, 0x0001, 1, 0, 0, 0x8000, "100010"},
    {"add", "a", "m", 0x0001, 0x0001, 1, 0, 0, 0x0002, "010000"},   // no overflow: OV1 stays
};

TEST(Upd77c25Alu, OperationsAccumulatorsAndOperands) {
  for (const AluCase& t : kAlu) {
    const std::string line = std::string("op alu=") + t.op + " acc=" + t.acc + " p=" + t.p + " src=tr";
    SCOPED_TRACE(line + " x=" + std::to_string(t.x) + " y=" + std::to_string(t.y));
    Chip c;
    Dsp1& d = *c.d;
    distinct(d);
    const bool b = t.acc[0] == 'b';
    const std::string p = t.p;
    uint16_t& acc = b ? d.b : d.a;
    uint8_t* f = b ? d.flagB : d.flagA;
    uint8_t* other = b ? d.flagA : d.flagB;
    acc = t.x;
    // Only the chosen operand holds y.
    d.dataRam[0x15] = p == "ram" ? t.y : 0x0BAD;
    d.tr = p == "idb" ? t.y : 0x0BAD;
    d.m = p == "m" ? t.y : 0x0BAD;
    d.n = p == "n" ? t.y : 0x0BAD;
    // Flags before: the opposite of the result, so that each one must be
    // written (but op 0 writes none); OV1 and S1 from the case.
    const bool nop = std::string(t.op) == "nop";
    for (int i = 0; i < 6; ++i) f[i] = (uint8_t)((t.flags[i] == '1') != !nop);
    f[DSP1_OV1] = t.ov1;
    f[DSP1_S1] = t.s1;
    const uint8_t other_flags[6] = {1, 1, 0, t.oc, 1, 0};
    for (int i = 0; i < 6; ++i) other[i] = other_flags[i];
    d.programRom[0] = upd::assemble_line(line);

    Dsp1* want = new Dsp1(d);
    want->pc = 1;
    (b ? want->b : want->a) = t.r;
    uint8_t* wf = b ? want->flagB : want->flagA;
    for (int i = 0; i < 6; ++i) wf[i] = (uint8_t)(t.flags[i] == '1');
    end_of_step(*want);
    upd77c25_step(&d);
    EXPECT_EQ(diff(*want, d), "");
    delete want;
  }
}

// Two overflows in a row: up past $7FFF, then back below $8000; then an
// operation without overflow takes S1 from S0 again.
TEST(Upd77c25Alu, OverflowOneOverTwoOverflows) {
  Chip c;
  Dsp1& d = *c.d;
  upd::load_program(&d, upd::assemble({"op alu=add acc=a p=idb src=tr",
                                       "op alu=add acc=a p=idb src=b",
                                       "op alu=or acc=a p=idb src=tr"}));
  d.a = 0x7FFF;
  d.tr = 0x0001;
  d.b = 0x8000;
  struct After {
    uint16_t a;
    const char* flags;  // OV0 OV1 Z C S0 S1
  } after[] = {{0x8000, "110011"}, {0x0000, "101101"}, {0x0001, "000000"}};
  for (const After& w : after) {
    upd77c25_step(&d);
    EXPECT_EQ(d.a, w.a);
    std::string got;
    for (int i = 0; i < 6; ++i) got += (char)('0' + d.flagA[i]);
    EXPECT_EQ(got, w.flags) << "after A = " << w.a;
    EXPECT_EQ(d.flagB[DSP1_OV0] | d.flagB[DSP1_OV1] | d.flagB[DSP1_Z], 0);
  }
}

// ---- sources and destinations ----

struct Case {
  const char* line;
  Change setup;
  Change change;
};

TEST(Upd77c25Sources, AllSixteen) {
  const Case cases[] = {
      {"op src=trb dst=tr", nullptr, [](Dsp1& w) { w.tr = 0x1111; }},
      {"op src=a dst=tr", nullptr, [](Dsp1& w) { w.tr = 0x2222; }},
      {"op src=b dst=tr", nullptr, [](Dsp1& w) { w.tr = 0x3333; }},
      {"op src=tr dst=trb", nullptr, [](Dsp1& w) { w.trb = 0x4444; }},
      {"op src=dp dst=tr", nullptr, [](Dsp1& w) { w.tr = 0x0015; }},
      {"op src=rp dst=tr", nullptr, [](Dsp1& w) { w.tr = 0x0166; }},
      {"op src=rom dst=tr", nullptr, [](Dsp1& w) { w.tr = 0x7777; }},
      {"op src=sgn dst=tr", [](Dsp1& d) { d.flagB[DSP1_S1] = 1; }, [](Dsp1& w) { w.tr = 0x8000; }},
      {"op src=sgn dst=tr", [](Dsp1& d) { d.flagA[DSP1_S1] = 1; }, [](Dsp1& w) { w.tr = 0x7FFF; }},
      {"op src=drq dst=tr", nullptr, [](Dsp1& w) { w.tr = 0x9999; w.flag[DSP1_RQM] = 1; }},
      {"op src=dr dst=tr", nullptr, [](Dsp1& w) { w.tr = 0x9999; }},
      {"op src=sr dst=tr", nullptr, [](Dsp1& w) { w.tr = 0x4481; }},
      {"op src=sr dst=tr",
       [](Dsp1& d) {
         d.flag[DSP1_DRC] = 0;
         d.flag[DSP1_DRS] = 1;
         d.flag[DSP1_RQM] = 1;
       },
       [](Dsp1& w) { w.tr = 0xD081; }},  // DRS shows while DRC = 0
      {"op src=si dst=tr", nullptr, [](Dsp1& w) { w.tr = 0xBBBB; }},
      {"op src=si2 dst=tr", nullptr, [](Dsp1& w) { w.tr = 0xBBBB; }},
      {"op src=k dst=tr", nullptr, [](Dsp1& w) { w.tr = 0xDDDD; }},
      {"op src=l dst=tr", nullptr, [](Dsp1& w) { w.tr = 0xEEEE; }},
      {"op src=ram dst=tr", nullptr, [](Dsp1& w) { w.tr = 0xFFFF; }},
  };
  for (const Case& t : cases) expect_step(t.line, t.setup, t.change);
}

TEST(Upd77c25Sources, SignSourceReadsMinusAfterReset) {
  Chip c;
  c.d->programRom[0] = upd::assemble_line("op src=sgn dst=a");
  upd77c25_step(c.d);
  EXPECT_EQ(c.d->a, 0x8000);
}

// One table for OP (source TRB = $A5C3) and LD (immediate $A5C3).
const Case kDestinations[] = {
    {"none", nullptr, nullptr},
    {"a", nullptr, [](Dsp1& w) { w.a = 0xA5C3; }},
    {"b", nullptr, [](Dsp1& w) { w.b = 0xA5C3; }},
    {"tr", nullptr, [](Dsp1& w) { w.tr = 0xA5C3; }},
    {"dp", nullptr, [](Dsp1& w) { w.dp = 0xC3; }},    // 8 bits
    {"rp", nullptr, [](Dsp1& w) { w.rp = 0x1C3; }},   // 10 bits
    {"drq", nullptr, [](Dsp1& w) { w.dr = 0xA5C3; w.flag[DSP1_RQM] = 1; }},
    // $A5C3: P0 P1 EI SIC DRC USF0; bit 15 (RQM) and bit 12 (DRS) not taken,
    // and DRS cleared because DRC was 1.
    {"sr", [](Dsp1& d) { d.flag[DSP1_DRS] = 1; },
     [](Dsp1& w) {
       w.flag[DSP1_P0] = w.flag[DSP1_P1] = w.flag[DSP1_EI] = w.flag[DSP1_SIC] = 1;
       w.flag[DSP1_DRC] = w.flag[DSP1_USF0] = 1;
       w.flag[DSP1_SOC] = w.flag[DSP1_DMA] = w.flag[DSP1_USF1] = 0;
       w.flag[DSP1_DRS] = 0;
     }},
    // With DRC 0 before, DRS keeps its value; RQM keeps its value too.
    {"sr",
     [](Dsp1& d) {
       d.flag[DSP1_DRC] = 0;
       d.flag[DSP1_DRS] = 1;
       d.flag[DSP1_RQM] = 1;
     },
     [](Dsp1& w) {
       w.flag[DSP1_P0] = w.flag[DSP1_P1] = w.flag[DSP1_EI] = w.flag[DSP1_SIC] = 1;
       w.flag[DSP1_DRC] = w.flag[DSP1_USF0] = 1;
       w.flag[DSP1_USF1] = 0;
     }},
    {"so", nullptr, [](Dsp1& w) { w.so = 0xA5C3; }},
    {"so2", nullptr, [](Dsp1& w) { w.so = 0xA5C3; }},
    {"k", nullptr, [](Dsp1& w) { w.k = 0xA5C3; }},
    {"klr", nullptr, [](Dsp1& w) { w.k = 0xA5C3; w.l = 0x7777; }},  // then L = data ROM[RP]
    {"klm", nullptr, [](Dsp1& w) { w.l = 0xA5C3; w.k = 0x6666; }},  // then K = data RAM[DP | $40]
    {"l", nullptr, [](Dsp1& w) { w.l = 0xA5C3; }},
    {"trb", nullptr, [](Dsp1& w) { w.trb = 0xA5C3; }},
    {"ram", nullptr, [](Dsp1& w) { w.dataRam[0x15] = 0xA5C3; }},
};

TEST(Upd77c25Destinations, AllSixteenFromAnOp) {
  for (const Case& t : kDestinations) {
    const Change setup = [&t](Dsp1& d) {
      d.trb = 0xA5C3;
      if (t.setup) t.setup(d);
    };
    expect_step(std::string("op src=trb dst=") + t.line, setup, t.change);
  }
}

TEST(Upd77c25Destinations, EveryDestinationFromALoad) {
  for (const Case& t : kDestinations) expect_step(std::string("ld $A5C3 ") + t.line, t.setup, t.change);
}

// ---- pointers ----

TEST(Upd77c25Pointers, DpModifiersXorAndRpDecrement) {
  const Case cases[] = {
      {"op dp=inc", [](Dsp1& d) { d.dp = 0x3F; }, [](Dsp1& w) { w.dp = 0x30; }},  // wraps in the nibble
      {"op dp=inc dpx=5", [](Dsp1& d) { d.dp = 0x3F; }, [](Dsp1& w) { w.dp = 0x60; }},
      {"op dp=dec", [](Dsp1& d) { d.dp = 0x30; }, [](Dsp1& w) { w.dp = 0x3F; }},
      {"op dp=dec dpx=15", [](Dsp1& d) { d.dp = 0x30; }, [](Dsp1& w) { w.dp = 0xCF; }},
      {"op dp=clr dpx=1", [](Dsp1& d) { d.dp = 0x37; }, [](Dsp1& w) { w.dp = 0x20; }},
      {"op dpx=3", [](Dsp1& d) { d.dp = 0x12; }, [](Dsp1& w) { w.dp = 0x22; }},
      // The destination uses DP before the modifier.
      {"op src=tr dst=ram dp=inc", nullptr, [](Dsp1& w) { w.dataRam[0x15] = 0x4444; w.dp = 0x16; }},
      // Destination DP: neither the modifier nor the XOR.
      {"op src=tr dst=dp dp=inc dpx=1", nullptr, [](Dsp1& w) { w.dp = 0x44; }},
      {"op rp=dec", [](Dsp1& d) { d.rp = 0; }, [](Dsp1& w) { w.rp = 0x3FF; }},
      {"op rp=dec", nullptr, [](Dsp1& w) { w.rp = 0x165; }},
      // Destination RP: no decrement.
      {"op src=tr dst=rp rp=dec", nullptr, [](Dsp1& w) { w.rp = 0x044; }},
      // L reads data ROM[RP] before the decrement.
      {"op src=tr dst=klr rp=dec", nullptr,
       [](Dsp1& w) {
         w.k = 0x4444;
         w.l = 0x7777;
         w.rp = 0x165;
       }},
  };
  for (const Case& t : cases) expect_step(t.line, t.setup, t.change);
}

// ---- multiplier ----

TEST(Upd77c25Multiplier, SignedProductEveryStep) {
  struct Product {
    uint16_t k, l, m, n;
  } products[] = {
      {0x0003, 0x0005, 0x0000, 0x001E}, {0xFFFF, 0x0001, 0xFFFF, 0xFFFE},
      {0x8000, 0x8000, 0x8000, 0x0000}, {0x4000, 0x2000, 0x1000, 0x0000},
      {0x7FFF, 0x7FFF, 0x7FFE, 0x0002}, {0x8000, 0x7FFF, 0x8001, 0x0000},
  };
  // After an OP, a JP and an LD alike.
  for (const char* line : {"op", "jp jmp $000", "ld $1234 tr"}) {
    for (const Product& t : products) {
      SCOPED_TRACE(std::string(line) + " K=" + std::to_string(t.k) + " L=" + std::to_string(t.l));
      Chip c;
      c.d->programRom[0] = upd::assemble_line(line);
      c.d->k = t.k;
      c.d->l = t.l;
      upd77c25_step(c.d);
      EXPECT_EQ(c.d->m, t.m);
      EXPECT_EQ(c.d->n, t.n);
    }
  }
}

// An OP that writes K and takes M sees the product of the old K; the next
// step sees the new one.
TEST(Upd77c25Multiplier, PreviousProductInTheStepThatWritesK) {
  Chip c;
  Dsp1& d = *c.d;
  upd::load_program(&d, upd::assemble({"op", "op alu=or acc=a p=m src=tr dst=k", "op alu=or acc=b p=m"}));
  d.k = 0x0100;
  d.l = 0x4000;
  d.tr = 0x2000;
  upd77c25_step(&d);
  EXPECT_EQ(d.m, 0x0080);
  upd77c25_step(&d);
  EXPECT_EQ(d.a, 0x0080);
  EXPECT_EQ(d.k, 0x2000);
  EXPECT_EQ(d.m, 0x1000);
  upd77c25_step(&d);
  EXPECT_EQ(d.b, 0x1000);
}

// ---- jumps ----

constexpr uint16_t kTarget = 0x123;

// The accumulator-flag conditions: code, flag, accumulator, the value that
// jumps.
struct FlagJump {
  unsigned code;
  int flag;
  char acc;
  int jumps_when;
};
const FlagJump kFlagJumps[] = {
    {0x080, DSP1_C, 'a', 0},   {0x082, DSP1_C, 'a', 1},   {0x084, DSP1_C, 'b', 0},
    {0x086, DSP1_C, 'b', 1},   {0x088, DSP1_Z, 'a', 0},   {0x08A, DSP1_Z, 'a', 1},
    {0x08C, DSP1_Z, 'b', 0},   {0x08E, DSP1_Z, 'b', 1},   {0x090, DSP1_OV0, 'a', 0},
    {0x092, DSP1_OV0, 'a', 1}, {0x094, DSP1_OV0, 'b', 0}, {0x096, DSP1_OV0, 'b', 1},
    {0x098, DSP1_OV1, 'a', 0}, {0x09A, DSP1_OV1, 'a', 1}, {0x09C, DSP1_OV1, 'b', 0},
    {0x09E, DSP1_OV1, 'b', 1}, {0x0A0, DSP1_S0, 'a', 0},  {0x0A2, DSP1_S0, 'a', 1},
    {0x0A4, DSP1_S0, 'b', 0},  {0x0A6, DSP1_S0, 'b', 1},  {0x0A8, DSP1_S1, 'a', 0},
    {0x0AA, DSP1_S1, 'a', 1},  {0x0AC, DSP1_S1, 'b', 0},  {0x0AE, DSP1_S1, 'b', 1},
};

// Steps one JP after `prepare`; PC must be the target when `taken`, else 1,
// and nothing else may change.
void expect_jump(unsigned code, void (*prepare)(Dsp1&, bool), bool hold, bool taken) {
  char line[48];
  std::snprintf(line, sizeof line, "jp $%03X $%03X", code, kTarget);
  SCOPED_TRACE(std::string(line) + (hold ? " (holds)" : " (fails)"));
  Chip c;
  distinct(*c.d);
  prepare(*c.d, hold);
  c.d->programRom[0] = upd::assemble_line(line);
  Dsp1* want = new Dsp1(*c.d);
  want->pc = taken ? kTarget : 1;
  end_of_step(*want);
  upd77c25_step(c.d);
  EXPECT_EQ(diff(*want, *c.d), "");
  delete want;
}

TEST(Upd77c25Jumps, AccumulatorFlagConditionsTakenAndNot) {
  for (const FlagJump& j : kFlagJumps) {
    for (int v : {0, 1}) {
      SCOPED_TRACE("flag value " + std::to_string(v));
      Chip c;
      distinct(*c.d);
      uint8_t* f = j.acc == 'a' ? c.d->flagA : c.d->flagB;
      uint8_t* decoy = j.acc == 'a' ? c.d->flagB : c.d->flagA;
      f[j.flag] = (uint8_t)v;
      decoy[j.flag] = (uint8_t)!v;
      char line[48];
      std::snprintf(line, sizeof line, "jp $%03X $%03X", j.code, kTarget);
      c.d->programRom[0] = upd::assemble_line(line);
      upd77c25_step(c.d);
      EXPECT_EQ(c.d->pc, v == j.jumps_when ? kTarget : 1) << line;
    }
  }
}

TEST(Upd77c25Jumps, PointerAcknowledgeAndRqmConditions) {
  struct Row {
    unsigned code;
    void (*prepare)(Dsp1&, bool hold);
  } rows[] = {
      {0x0B0, [](Dsp1& d, bool h) { d.dp = h ? 0x30 : 0x31; }},
      {0x0B1, [](Dsp1& d, bool h) { d.dp = h ? 0x31 : 0x30; }},
      {0x0B2, [](Dsp1& d, bool h) { d.dp = h ? 0x3F : 0x3E; }},
      {0x0B3, [](Dsp1& d, bool h) { d.dp = h ? 0x3E : 0x3F; }},
      {0x0B4, [](Dsp1& d, bool h) { d.siAck = !h; d.soAck = h; }},
      {0x0B6, [](Dsp1& d, bool h) { d.siAck = h; d.soAck = !h; }},
      {0x0B8, [](Dsp1& d, bool h) { d.soAck = !h; d.siAck = h; }},
      {0x0BA, [](Dsp1& d, bool h) { d.soAck = h; d.siAck = !h; }},
      {0x0BC, [](Dsp1& d, bool h) { d.flag[DSP1_RQM] = !h; }},
      {0x0BE, [](Dsp1& d, bool h) { d.flag[DSP1_RQM] = h; }},
  };
  for (const Row& r : rows) {
    expect_jump(r.code, r.prepare, true, true);
    expect_jump(r.code, r.prepare, false, false);
  }
}

TEST(Upd77c25Jumps, UnlistedCodesDoNothing) {
  for (unsigned code : {0x001u, 0x07Eu, 0x081u, 0x0AFu, 0x0B5u, 0x0B7u, 0x0BDu, 0x0BFu, 0x0C0u,
                        0x102u, 0x13Fu, 0x142u, 0x1FFu}) {
    // With every flag set and every flag clear.
    expect_jump(code, [](Dsp1& d, bool h) {
      for (int i = 0; i < 6; ++i) d.flagA[i] = d.flagB[i] = h;
      d.siAck = d.soAck = d.flag[DSP1_RQM] = h;
    }, true, false);
    expect_jump(code, [](Dsp1& d, bool h) {
      for (int i = 0; i < 6; ++i) d.flagA[i] = d.flagB[i] = h;
      d.siAck = d.soAck = d.flag[DSP1_RQM] = h;
    }, false, false);
  }
}

TEST(Upd77c25Jumps, JumpsCallsAndTheSoJump) {
  const Case cases[] = {
      {"jp jmp $123", nullptr, [](Dsp1& w) { w.pc = 0x123; }},
      {"jp jmp2 $123", nullptr, [](Dsp1& w) { w.pc = 0x123; }},
      {"jp call $123", [](Dsp1& d) { d.sp = 3; },
       [](Dsp1& w) {
         w.stack[3] = 1;  // past the call
         w.sp = 4;
         w.pc = 0x123;
       }},
      {"jp call2 $123", [](Dsp1& d) { d.sp = 15; },
       [](Dsp1& w) {
         w.stack[15] = 1;
         w.sp = 0;
         w.pc = 0x123;
       }},
      {"jp jso $123", [](Dsp1& d) { d.so = 0x1ABC; }, [](Dsp1& w) { w.pc = 0x2BC; }},  // SO & $7FF
  };
  for (const Case& t : cases) expect_step(t.line, t.setup, t.change);
}

TEST(Upd77c25Jumps, CallAtTheLastAddressPushesZero) {
  Chip c;
  c.d->pc = 0x7FF;
  c.d->programRom[0x7FF] = upd::assemble_line("jp call $010");
  upd77c25_step(c.d);
  EXPECT_EQ(c.d->pc, 0x010);
  EXPECT_EQ(c.d->stack[0], 0);
  EXPECT_EQ(c.d->sp, 1);
}

TEST(Upd77c25Jumps, SeventeenNestedCallsOverwriteTheOldest) {
  Chip c;
  for (int n = 0; n < 17; ++n) c.d->programRom[n] = upd::assemble_line("jp call " + std::to_string(n + 1));
  for (int n = 0; n < 17; ++n) upd77c25_step(c.d);
  EXPECT_EQ(c.d->pc, 17);
  EXPECT_EQ(c.d->sp, 1);
  EXPECT_EQ(c.d->stack[0], 17);  // the seventeenth return address over the first
  for (int i = 1; i < 16; ++i) EXPECT_EQ(c.d->stack[i], i + 1) << i;
}

TEST(Upd77c25Jumps, ReturnPopsIntoPcAfterItsOp) {
  const Case cases[] = {
      {"rt", [](Dsp1& d) {
         d.sp = 2;
         d.stack[1] = 0xFABC;
       },
       [](Dsp1& w) {
         w.sp = 1;
         w.pc = 0x2BC;  // & $7FF
       }},
      {"rt alu=inc acc=a src=tr dst=ram dp=inc", [](Dsp1& d) { d.stack[15] = 0x0042; },
       [](Dsp1& w) {
         w.a = 0x2223;
         w.dataRam[0x15] = 0x4444;
         w.dp = 0x16;
         w.sp = 15;  // from 0, wrapped
         w.pc = 0x042;
       }},
  };
  for (const Case& t : cases) expect_step(t.line, t.setup, t.change);
}

// ---- the assembler ----

TEST(Upd77c25Assembler, WordLayoutsAndErrors) {
  struct Word {
    const char* line;
    uint32_t word;
  } words[] = {
      {"op", 0x000000},
      {"op alu=xchg acc=b p=n dp=clr dpx=15 rp=dec src=ram dst=ram", 0x3FFFFF},
      {"rt", 0x400000},
      {"jp $1FF $7FF", 0xBFFFFC},
      {"jp jnca 1", 0x900004},
      {"ld $FFFF ram", 0xFFFFCF},
      {"ld 1 a ; a comment", 0xC00041},
  };
  for (const Word& w : words) EXPECT_EQ(upd::assemble_line(w.line), w.word) << w.line;
  for (const char* bad : {"", "nop", "op alu=mul", "op src", "jp jmp", "jp jfoo 1", "jp jmp $800",
                          "ld $10000 a", "ld 1 q", "op dpx=16"})
    EXPECT_THROW(upd::assemble_line(bad), std::invalid_argument) << bad;
}

}  // namespace
