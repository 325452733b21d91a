// The GSU's instruction set, one table per opcode group: initial registers,
// flags and variant in, registers, flags, RAM and master clocks out. Each
// case runs "<instructions>; stop" from ROM at clock select 0, where the
// pipeline's NOP, the instructions' own bytes and STOP each cost one fetch
// of 6 master clocks; a case states only the clocks beyond those.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/runtime/coproc/gsu_chip.h"

namespace {

constexpr uint16_t Z = GSU_SFR_Z, CY = GSU_SFR_CY, S = GSU_SFR_S, OV = GSU_SFR_OV;
constexpr uint16_t kFlags = Z | CY | S | OV;

struct Case {
  const char* name;
  std::vector<std::string> program;
  std::map<int, uint16_t> in;
  uint16_t flags_in;
  std::map<int, uint16_t> out;
  uint16_t flags_out;
  int64_t extra = 0;   // master clocks beyond one fetch per byte
  uint8_t cfgr = 0;    // configuration: $20 fast multiply
};

size_t program_bytes(const std::vector<std::string>& program) { return gsu_asm(program).size(); }

void run_cases(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GsuChip c;
    std::vector<std::string> program = k.program;
    program.push_back("stop");
    c.load(program);
    for (const auto& [n, v] : k.in) c.g->r.r[n].value = v;
    c.g->r.sfr = k.flags_in;
    c.g->r.cfgr = k.cfgr;
    c.start();
    const int64_t clocks = c.finish();
    for (const auto& [n, v] : k.out) EXPECT_EQ(c.reg(n), v) << "R" << n;
    EXPECT_EQ(c.g->r.sfr & kFlags, k.flags_out);
    EXPECT_EQ(clocks, 6 * (1 + (int64_t)program_bytes(program)) + k.extra);
  }
}

TEST(GsuOps, ArithmeticAndFlags) {
  run_cases({
      {"ADD to $8000 overflows", {"add r2"}, {{0, 0x7FFF}, {2, 1}}, 0, {{0, 0x8000}}, S | OV},
      {"ADD to $10000 carries", {"add r2"}, {{0, 0xFFFF}, {2, 1}}, 0, {{0, 0}}, Z | CY},
      {"ADD ignores CY", {"add r2"}, {{0, 1}, {2, 1}}, CY, {{0, 2}}, 0},
      {"ADC adds CY", {"adc r2"}, {{0, 0x7FFE}, {2, 1}}, CY, {{0, 0x8000}}, S | OV},
      {"ADC without CY", {"adc r2"}, {{0, 1}, {2, 1}}, 0, {{0, 2}}, 0},
      {"ADD #n uses n", {"add #3"}, {{0, 5}, {3, 0x1000}}, 0, {{0, 8}}, 0},
      {"ADC #15 with CY wraps", {"adc #15"}, {{0, 0xFFF0}}, CY, {{0, 0}}, Z | CY},
      {"SUB from $8000 overflows", {"sub r2"}, {{0, 0x8000}, {2, 1}}, 0, {{0, 0x7FFF}}, CY | OV},
      {"SUB below 0 borrows", {"sub r2"}, {{0, 0}, {2, 1}}, CY, {{0, 0xFFFF}}, S},
      {"SBC without CY subtracts one more", {"sbc r2"}, {{0, 5}, {2, 2}}, 0, {{0, 2}}, CY},
      {"SBC with CY", {"sbc r2"}, {{0, 5}, {2, 2}}, CY, {{0, 3}}, CY},
      {"SUB #n", {"sub #4"}, {{0, 4}, {4, 0x1234}}, 0, {{0, 0}}, Z | CY},
      {"CMP ignores CY, keeps R0", {"cmp r2"}, {{0, 5}, {2, 5}}, 0, {{0, 5}}, Z | CY},
      {"CMP keeps Dreg", {"with r3", "cmp r2"}, {{3, 0x0100}, {2, 0x0200}}, 0, {{3, 0x0100}}, S},
      {"FROM and TO pick the registers", {"from r1", "to r3", "add r2"}, {{1, 0x1111}, {2, 0x2222}, {0, 9}}, 0,
       {{3, 0x3333}, {0, 9}}, 0},
      {"INC wraps", {"inc r3"}, {{3, 0xFFFF}}, 0, {{3, 0}}, Z},
      {"DEC wraps", {"dec r3"}, {{3, 0}}, 0, {{3, 0xFFFF}}, S},
  });
}

TEST(GsuOps, LogicAndShifts) {
  run_cases({
      {"AND", {"and r2"}, {{0, 0xF0F0}, {2, 0xFF00}}, 0, {{0, 0xF000}}, S},
      {"BIC", {"bic r2"}, {{0, 0xF0F0}, {2, 0xFF00}}, 0, {{0, 0x00F0}}, 0},
      {"AND #n", {"and #5"}, {{0, 0x00FF}}, 0, {{0, 5}}, 0},
      {"BIC #n", {"bic #1"}, {{0, 0x0003}}, 0, {{0, 2}}, 0},
      {"OR", {"or r2"}, {{0, 0xF000}, {2, 0x000F}}, 0, {{0, 0xF00F}}, S},
      {"XOR", {"xor r2"}, {{0, 0xFF00}, {2, 0x0FF0}}, 0, {{0, 0xF0F0}}, S},
      {"OR #n", {"or #8"}, {{0, 1}}, 0, {{0, 9}}, 0},
      {"XOR #n", {"xor #15"}, {{0, 0x000F}}, 0, {{0, 0}}, Z},
      {"NOT", {"not"}, {{0, 0x00FF}}, 0, {{0, 0xFF00}}, S},
      {"LSR", {"lsr"}, {{0, 0x8001}}, 0, {{0, 0x4000}}, CY},
      {"ROL takes CY in", {"rol"}, {{0, 0x8000}}, CY, {{0, 0x0001}}, CY},
      {"ROR takes CY in", {"ror"}, {{0, 0x0001}}, CY, {{0, 0x8000}}, S | CY},
      {"ASR of $FFFF", {"asr"}, {{0, 0xFFFF}}, 0, {{0, 0xFFFF}}, S | CY},
      {"DIV2 of $FFFF", {"div2"}, {{0, 0xFFFF}}, 0, {{0, 0}}, Z | CY},
      {"ASR of $8002", {"asr"}, {{0, 0x8002}}, 0, {{0, 0xC001}}, S},
      {"DIV2 of $8002", {"div2"}, {{0, 0x8002}}, 0, {{0, 0xC001}}, S},
      {"SWAP", {"swap"}, {{0, 0x1234}}, 0, {{0, 0x3412}}, 0},
      {"SEX negative", {"sex"}, {{0, 0x1280}}, 0, {{0, 0xFF80}}, S},
      {"SEX positive", {"sex"}, {{0, 0x127F}}, 0, {{0, 0x007F}}, 0},
      {"LOB sign is bit 7", {"lob"}, {{0, 0x12F0}}, 0, {{0, 0x00F0}}, S},
      {"LOB zero", {"lob"}, {{0, 0x1200}}, 0, {{0, 0}}, Z},
      {"HIB sign is bit 7", {"hib"}, {{0, 0x8012}}, 0, {{0, 0x0080}}, S},
      {"HIB zero", {"hib"}, {{0, 0x00FF}}, 0, {{0, 0}}, Z},
      {"MERGE sets all four", {"merge"}, {{7, 0xF100}, {8, 0x2300}}, 0, {{0, 0xF123}}, Z | CY | S | OV},
      {"MERGE sets none", {"merge"}, {{7, 0x00FF}, {8, 0x0FFF}}, Z | CY | S | OV, {{0, 0x000F}}, 0},
      {"MERGE's Z means a high nibble is set", {"merge"}, {{7, 0x1000}, {8, 0}}, 0, {{0, 0x1000}}, Z},
  });
}

TEST(GsuOps, Moves) {
  run_cases({
      {"MOVE keeps the flags", {"move r5,r1"}, {{1, 0x8000}}, CY, {{5, 0x8000}, {1, 0x8000}}, CY},
      {"MOVES bit 7 is OV", {"moves r7,r2"}, {{2, 0x0080}}, 0, {{7, 0x0080}}, OV},
      {"MOVES negative", {"moves r7,r2"}, {{2, 0x8000}}, 0, {{7, 0x8000}}, S},
      {"MOVES zero", {"moves r7,r2"}, {{2, 0}}, S | OV, {{7, 0}}, Z},
      {"TO alone then IBT", {"to r4", "ibt r5,#1"}, {}, 0, {{5, 1}, {4, 0}}, 0},
  });
}

TEST(GsuOps, Multiplication) {
  run_cases({
      {"MULT signed", {"mult r2"}, {{0, 0x00FF}, {2, 0x0002}}, 0, {{0, 0xFFFE}}, S, 2},
      {"MULT with fast multiply", {"mult r2"}, {{0, 0x00FF}, {2, 0x0002}}, 0, {{0, 0xFFFE}}, S, 0, 0x20},
      {"UMULT", {"umult r2"}, {{0, 0x00FF}, {2, 0x0002}}, 0, {{0, 0x01FE}}, 0, 2},
      {"MULT #n", {"mult #3"}, {{0, 0x12FE}, {3, 0x7777}}, 0, {{0, 0xFFFA}}, S, 2},
      {"UMULT #n", {"umult #3"}, {{0, 0x12FE}}, 0, {{0, 0x02FA}}, 0, 2},
      {"MULT zero", {"mult r2"}, {{0, 0x1200}, {2, 0x0034}}, 0, {{0, 0}}, Z, 2},
      {"FMULT", {"fmult"}, {{0, 0x4000}, {6, 0x4000}}, CY, {{0, 0x1000}}, 0, 7 * 2},
      {"FMULT with fast multiply", {"fmult"}, {{0, 0x4000}, {6, 0x4000}}, 0, {{0, 0x1000}}, 0, 3 * 2, 0x20},
      {"LMULT keeps the low word in R4", {"lmult"}, {{0, 0x4001}, {6, 0x8000}}, 0, {{0, 0xDFFF}, {4, 0x8000}},
       S | CY, 7 * 2},
      {"FMULT into R4", {"to r4", "fmult"}, {{0, 0x7FFF}, {6, 0x7FFF}}, 0, {{4, 0x3FFF}}, 0, 7 * 2},
  });
}

TEST(GsuOps, Immediates) {
  run_cases({
      {"IBT sign-extends", {"ibt r3,#$80"}, {}, 0, {{3, 0xFF80}}, 0},
      {"IBT positive", {"ibt r3,#$7F"}, {}, 0, {{3, 0x007F}}, 0},
      {"IWT", {"iwt r9,#$1234"}, {}, Z, {{9, 0x1234}}, Z},
      {"LINK #1", {"link #1"}, {}, 0, {{11, 0x8002}}, 0},
      {"LINK #4", {"link #4"}, {}, 0, {{11, 0x8005}}, 0},
  });
}

// Loads and stores, the RAM bank and the last RAM address.
TEST(GsuOps, LoadsAndStores) {
  struct MemCase {
    const char* name;
    std::vector<std::string> program;
    std::map<int, uint16_t> in;
    uint8_t rambr;
    std::map<int, uint16_t> out;
    std::vector<std::pair<uint32_t, uint8_t>> ram;  // RAM offset, byte
    uint16_t last;                                  // last RAM address
  };
  GsuChip fresh;
  const auto word = [&](uint32_t at) { return (uint16_t)(fresh.ram[at] | fresh.ram[at ^ 1] << 8); };
  const std::vector<MemCase> cases = {
      {"LMS", {"lms r3,($24)"}, {}, 0, {{3, word(0x24)}}, {}, 0x24},
      {"LMS in bank 1", {"lms r3,($24)"}, {}, 1, {{3, word(0x10024)}}, {}, 0x24},
      {"SMS", {"sms ($1FE),r3"}, {{3, 0xABCD}}, 0, {}, {{0x1FE, 0xCD}, {0x1FF, 0xAB}}, 0x1FE},
      {"LM at an odd address", {"lm r3,($1235)"}, {}, 0, {{3, (uint16_t)(fresh.ram[0x1235] | fresh.ram[0x1234] << 8)}}, {},
       0x1235},
      {"SM", {"sm ($1234),r5"}, {{5, 0x5678}}, 1, {}, {{0x11234, 0x78}, {0x11235, 0x56}}, 0x1234},
      {"LDW", {"ldw (r2)"}, {{2, 0x0100}}, 0, {{0, word(0x100)}}, {}, 0x100},
      {"LDB", {"ldb (r2)"}, {{2, 0x0101}, {0, 0xFFFF}}, 0, {{0, fresh.ram[0x101]}}, {}, 0x101},
      {"STW", {"stw (r2)"}, {{2, 0x0200}, {0, 0xABCD}}, 0, {}, {{0x200, 0xCD}, {0x201, 0xAB}}, 0x200},
      {"STB writes one byte", {"stb (r2)"}, {{2, 0x0200}, {0, 0xABCD}}, 0, {}, {{0x200, 0xCD}, {0x201, fresh.ram[0x201]}},
       0x200},
      {"SBK to the last address", {"ldw (r2)", "from r5", "sbk"}, {{2, 0x0300}, {5, 0x1357}}, 0, {},
       {{0x300, 0x57}, {0x301, 0x13}}, 0x300},
  };
  for (const MemCase& k : cases) {
    SCOPED_TRACE(k.name);
    GsuChip c;
    std::vector<std::string> program = k.program;
    program.push_back("stop");
    c.load(program);
    for (const auto& [n, v] : k.in) c.g->r.r[n].value = v;
    c.g->r.rambr = k.rambr;
    c.start();
    c.finish();
    gsu_spend(c.g, 100);  // the last buffered write lands
    for (const auto& [n, v] : k.out) EXPECT_EQ(c.reg(n), v) << "R" << n;
    for (const auto& [at, v] : k.ram) EXPECT_EQ(c.ram[at], v) << at;
    EXPECT_EQ(c.g->r.ramAddr, k.last);
  }
}

// LDW through the ALT2 prefix still reads a word; STB through ALT3 writes
// one byte.
TEST(GsuOps, StoreAndLoadUnderOtherPrefixes) {
  GsuChip c;
  c.load({"alt2", "ldw (r2)", "alt3", "stw (r4)", "stop"});
  c.g->r.r[2].value = 0x0100;
  c.g->r.r[4].value = 0x0400;
  const uint16_t word = c.ram16(0x100);
  const uint8_t above = c.ram[0x401];
  c.start();
  c.finish();
  gsu_spend(c.g, 100);
  EXPECT_EQ(c.reg(0), word);
  EXPECT_EQ(c.ram[0x400], (uint8_t)word);
  EXPECT_EQ(c.ram[0x401], above);
}

// RAMB waits for the RAM buffer and ROMB for the ROM buffer: a program in
// RAM at $70:1000, outside the cache window (its fetches wait for the RAM
// buffer only), with a ROM load pending, and one in ROM with a RAM write
// pending.
TEST(GsuOps, BankRegistersWaitForTheirBuffer) {
  {
    GsuChip c;
    c.load({"from r3", "romb", "stop"}, 0x1000, 0x70);
    c.g->r.r[3].value = 0x01C5;
    c.g->r.romCountdown = 100;
    c.start(0x1000, 0x70);
    // NOP, FROM, ALT3, ROMB's fetches (4 x 6 = 24), then ROMB waits out
    // the 76 left, then STOP's fetch.
    EXPECT_EQ(c.finish(), 100 + 6);
    EXPECT_EQ(c.g->r.rombr, 0x45);
  }
  {
    GsuChip c;
    c.load({"from r3", "ramb", "stop"});
    c.g->r.r[3].value = 0x0003;
    c.g->r.ramCountdown = 100;
    c.start();
    EXPECT_EQ(c.finish(), 100 + 6);
    EXPECT_EQ(c.g->r.rambr, 1);
  }
}

// The ROM buffer: R14 written by IWT starts a load from the ROM buffer bank,
// and the GETB family waits for it.
TEST(GsuOps, RomBufferReads) {
  struct Case {
    const char* mnemonic;
    uint16_t r0_in, out;
  } cases[] = {
      {"getb", 0x1234, 0x009A},
      {"getbh", 0x1234, 0x9A34},
      {"getbl", 0x1234, 0x129A},
      {"getbs", 0x1234, 0xFF9A},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mnemonic);
    GsuChip c;
    c.rom[0x5678] = 0x9A;
    c.load({"iwt r14,#$5678", k.mnemonic, "stop"});
    c.g->r.rombr = 0x40;
    c.g->r.r[0].value = k.r0_in;
    c.g->r.sfr = Z;
    c.start();
    c.finish();
    EXPECT_EQ(c.reg(0), k.out);
    EXPECT_EQ(c.g->r.sfr & kFlags, Z) << "flags unchanged";
  }
  // GETC takes the colour from the buffer through the colour transform.
  GsuChip c;
  c.rom[0x5678] = 0xA5;
  c.load({"iwt r14,#$5678", "getc", "stop"});
  c.g->r.rombr = 0x40;
  c.g->r.colr = 0xC0;
  c.g->r.por = 0x08;
  c.start();
  c.finish();
  EXPECT_EQ(c.g->r.colr, 0xC5);
}

TEST(GsuOps, ColourTransform) {
  struct Case {
    uint8_t por, colour, v, out;
  } cases[] = {
      {0x00, 0xC0, 0xA5, 0xA5},  // the byte itself
      {0x08, 0xC0, 0xA5, 0xC5},  // freeze the high nibble
      {0x04, 0xC0, 0xA5, 0xCA},  // the high nibble into the low one
      {0x0C, 0xC0, 0xA5, 0xCA},  // high nibble wins over freeze
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.por);
    GsuChip c;
    c.load({"color", "stop"});
    c.g->r.r[0].value = 0x1200 | k.v;
    c.g->r.colr = k.colour;
    c.g->r.por = k.por;
    c.start();
    c.finish();
    EXPECT_EQ(c.g->r.colr, k.out);
  }
  GsuChip c;
  c.load({"cmode", "stop"});
  c.g->r.r[0].value = 0xFFFF;
  c.start();
  c.finish();
  EXPECT_EQ(c.g->r.por, 0x1F);
}

// Control flow: the branches' ten conditions, the delay slot, LOOP, JMP,
// LJMP and CACHE.
TEST(GsuOps, Branches) {
  struct Case {
    const char* mnemonic;
    uint16_t taken_flags, not_taken_flags;
  } cases[] = {
      {"bra", 0, 0},           {"bge", S | OV, S},  {"blt", S, S | OV},  {"bne", 0, Z},   {"beq", Z, 0},
      {"bpl", 0, S},           {"bmi", S, 0},       {"bcc", 0, CY},      {"bcs", CY, 0},  {"bvc", 0, OV},
      {"bvs", OV, 0},
  };
  for (const Case& k : cases) {
    for (bool taken : {true, false}) {
      if (!taken && std::string(k.mnemonic) == "bra") continue;
      SCOPED_TRACE(std::string(k.mnemonic) + (taken ? " taken" : " not taken"));
      GsuChip c;
      c.load({std::string(k.mnemonic) + " there", "inc r2", "ibt r1,#1", "stop", "there:", "ibt r1,#2", "stop"});
      c.g->r.sfr = taken ? k.taken_flags : k.not_taken_flags;
      c.start();
      c.finish();
      EXPECT_EQ(c.reg(1), taken ? 2 : 1);
      EXPECT_EQ(c.reg(2), 1) << "the delay slot runs once";
    }
  }
}

// Branches keep the prefix: ALT1 before a not-taken branch still makes the
// delay slot's opcode its ALT1 variant.
TEST(GsuOps, BranchKeepsThePrefix) {
  GsuChip c;
  c.load({"alt1", "bne 0", "adc r2", "stop"});  // Z set: not taken
  c.g->r.sfr = Z | CY;
  c.g->r.r[0].value = 1;
  c.g->r.r[2].value = 1;
  c.start();
  c.finish();
  EXPECT_EQ(c.reg(0), 3) << "ADC, with the carry";
}

TEST(GsuOps, BraZeroRunsTheDelaySlotTwice) {
  GsuChip c;
  c.load({"bra 0", "inc r2", "stop"});
  c.start();
  c.finish();
  EXPECT_EQ(c.reg(2), 2);
}

TEST(GsuOps, LoopFallsThroughAtZero) {
  GsuChip c;
  c.load({"iwt r12,#3", "iwt r13,#top", "top:", "inc r1", "loop", "nop", "stop"});
  c.start();
  c.finish();
  EXPECT_EQ(c.reg(1), 3);
  EXPECT_EQ(c.reg(12), 0);
  EXPECT_TRUE(c.g->r.sfr & Z);
}

TEST(GsuOps, JumpsAndCache) {
  {
    GsuChip c;
    c.load({"iwt r9,#far", "jmp r9", "inc r2", "ibt r1,#1", "stop", "far:", "ibt r1,#2", "stop"});
    c.start();
    c.finish();
    EXPECT_EQ(c.reg(1), 2);
    EXPECT_EQ(c.reg(2), 1);
  }
  {
    // LJMP: the bank from Rn, the address from the source register; the
    // cache moves there and is invalidated.
    GsuChip c;
    c.load({"from r3", "ljmp r8", "nop", "stop"});
    c.load({"iwt r1,#$77", "stop"}, 0x9000, 2);
    c.g->r.r[3].value = 0x9000;
    c.g->r.r[8].value = 0x0082;
    std::memset(c.g->r.cacheValid, 1, sizeof c.g->r.cacheValid);
    c.start();
    c.finish();
    EXPECT_EQ(c.reg(1), 0x77);
    EXPECT_EQ(c.g->r.pbr, 2);
    EXPECT_EQ(c.g->r.cbr, 0x9000);
    EXPECT_EQ(c.g->r.cacheValid[5], 0);
  }
  {
    // CACHE at an unchanged base leaves the lines alone.
    GsuChip c;
    c.load({"cache", "stop"});
    c.g->r.cbr = 0x8000;
    c.start();
    c.g->r.cacheValid[3] = 1;
    c.finish();
    EXPECT_EQ(c.g->r.cacheValid[3], 1);
    GsuChip d;
    d.load({"nop", "cache", "stop"}, 0x8010);
    d.g->r.cacheValid[3] = 1;
    d.start(0x8010);
    d.finish();
    EXPECT_EQ(d.g->r.cbr, 0x8010);
    EXPECT_EQ(d.g->r.cacheValid[3], 0);
  }
}

// A register-only instruction costs one fetch: 1 or 2 master clocks in a
// valid cache line, 5 or 6 outside it plus the wait for the ROM buffer.
TEST(GsuOps, InstructionCosts) {
  for (uint8_t clsr : {0, 1}) {
    SCOPED_TRACE(clsr);
    GsuChip c;
    c.load({"cache", "add r2", "sub r3", "xor r4", "stop"});
    gsu_write(c.g, 0x3039, clsr);
    c.start();
    gsu_step(c.g);  // the pipeline's NOP fetches CACHE
    gsu_step(c.g);  // CACHE fetches ADD (outside the window yet)
    gsu_step(c.g);  // ADD fetches SUB: the line loads
    EXPECT_EQ(c.g->r.cbr, 0x8000);
    int64_t before = c.g->r.budget;
    gsu_step(c.g);  // SUB fetches XOR from the valid line
    EXPECT_EQ(before - c.g->r.budget, clsr ? 1 : 2);

    GsuChip d;
    d.load({"add r2", "sub r3", "stop"});
    gsu_write(d.g, 0x3039, clsr);
    d.start();
    gsu_step(d.g);
    d.g->r.romCountdown = 3;
    before = d.g->r.budget;
    gsu_step(d.g);  // ADD fetches SUB from ROM after the ROM buffer
    EXPECT_EQ(before - d.g->r.budget, (clsr ? 5 : 6) + 3);
  }
}

}  // namespace
