// The HG51B instruction set: one table per group of operations, each row an
// initial state, a program (hg51b_asm.h), and the state, data RAM and
// cycles it ends with, computed by hand. States are written as
// "key=value" lists: a, p, mdr, romdata, ramdata, mar, dpr, pc, page,
// product, n, z, c, v, r0-r15, s0-s7 (the call stack), halted, irq,
// buswait, busactive, ramwait, romwait and mXXX (data RAM byte at hex XXX).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/coproc/cx4/cx4.h"
#include "runtime/coproc/cx4/cx4_bus.h"
#include "tests/runtime/coproc/hg51b_asm.h"

namespace {

// One table line. The init and expect texts are key lists, and only the keys named in expect are
// compared, so a row is silent about all other state. The pointers are not owned: their strings
// must live until check_rows returns, which a temporary inside the call expression does.
struct Row {
  const char* name;
  const char* init;
  const char* program;
  const char* expect;
  int64_t cycles;
  // A count of 1 lets a row look at the state right after a jump, when the target holds no
  // program.
  unsigned steps = 0;  // 0: until the program stops
};

// One chip with its own game ROM. The member order matters, since cx4_create takes the address of
// rom, which must be built first. The constructor writes rom[5] after the chip exists and
// BusTransfers still reads that byte, so the chip works from this buffer, and the buffer must not
// be resized.
struct Chip {
  std::vector<uint8_t> rom = std::vector<uint8_t>(0x20000);
  Cx4* c = cx4_create(rom.data(), uint32_t(rom.size()), nullptr, 0);
  Chip() { rom[5] = 0x5A; }  // the byte at $00:8005
  ~Chip() { cx4_destroy(c); }
};

// The field a key names; 8-bit and 16-bit fields go through a setter.
struct Field {
  // Values travel as 64 bits, wide enough for the 48-bit product.
  std::function<uint64_t()> get;
  std::function<void(uint64_t)> set;
};

// The closures hold a reference, so a Field may be used only while its chip lives. Setting
// converts to the field's own width, so an 8-bit field keeps just the low byte of a larger value.
template <class T>
Field of(T& f) {
  return {[&f] { return uint64_t(f); }, [&f](uint64_t v) { f = T(v); }};
}

Field field(Cx4* c, const std::string& key) {
  Cx4Cpu& p = c->cpu;
  Cx4Control& k = c->ctl;
  // Whole names are tested before the one-letter prefixes below. In the other order "romdata" or
  // "ramwait" would be taken for a register and "mdr" for a RAM byte, and std::stoul would throw
  // on the rest of the name.
  if (key == "a") return of(p.a);
  if (key == "p") return of(p.p);
  if (key == "mdr") return of(p.mdr);
  if (key == "romdata") return of(p.romData);
  if (key == "ramdata") return of(p.ramData);
  if (key == "mar") return of(p.mar);
  if (key == "dpr") return of(p.dpr);
  if (key == "pc") return of(p.pc);
  if (key == "page") return of(p.page);
  if (key == "product") return of(p.product);
  if (key == "n") return of(p.n);
  if (key == "z") return of(p.z);
  if (key == "c") return of(p.c);
  if (key == "v") return of(p.v);
  if (key == "halted") return of(k.halted);
  if (key == "irq") return of(c->irqLine);
  if (key == "buswait") return of(k.busWait);
  if (key == "busactive") return of(k.busActive);
  if (key == "ramwait") return of(k.ramWait);
  if (key == "romwait") return of(k.romWait);
  if (key[0] == 'r') return of(p.r[std::stoul(key.substr(1))]);
  if (key[0] == 's') return of(c->stack[std::stoul(key.substr(1))]);
  // RAM addresses are hexadecimal, unlike the register and stack numbers: m010 is byte 16, while
  // r10 is register ten.
  if (key[0] == 'm') return of(c->dataRam[std::stoul(key.substr(1), nullptr, 16)]);
  // A misspelt key fails the test but does not end it. The static variable gives the returned
  // closures something valid to refer to.
  ADD_FAILURE() << "unknown key " << key;
  static uint64_t junk;
  return of(junk);
}

// Splits on white space, so an empty text gives no pairs.
std::vector<std::pair<std::string, uint64_t>> pairs(const char* text) {
  std::vector<std::pair<std::string, uint64_t>> out;
  std::istringstream in(text);
  for (std::string t; in >> t;) {
    const size_t eq = t.find('=');
    // Base 0 accepts both 0x12 and 18. A value with a leading zero would be read as octal.
    out.emplace_back(t.substr(0, eq), std::strtoull(t.c_str() + eq + 1, nullptr, 0));
  }
  return out;
}

// The program in cache page 0, tagged as the page the processor is on, so
// that the run loop's cache fetch hits.
void load(Cx4* c, const std::string& program) {
  // Call this after the initial state is set: the tag below is built from page and romBase, and
  // halted is cleared here whatever the row had asked for. The program must fit in the 256 words
  // of a cache page.
  const std::vector<uint16_t> words = hg51b::assemble(program);
  for (size_t i = 0; i < words.size(); ++i) c->cache[0][i] = words[i];
  c->ctl.halted = 0;
  c->ctl.cachePage = 0;
  // A page is 512 bytes, so with romBase 0 a row that starts with page=0x12 gets the tag 0x2400.
  // The words still lie in cache page 0; only their claimed origin changes.
  c->ctl.tag[0] = (c->cpu.page * 512u + c->ctl.romBase) & 0xFFFFFF;
  c->ctl.tag[1] = 0xFFFFFFFF;  // no bus address: never a hit
}

// The run loop's processor step: the cache fetch, then one instruction.
void step(Cx4* c) {
  // A failed fetch halts the chip, which also ends the loop in run.
  if (!cx4_cache_fetch(c)) cx4_halt(c);
  else cx4_execute(c);
}

// Runs the steps (or until the program stops); returns the cycles spent.
int64_t run(Cx4* c, unsigned steps) {
  // The budget counts down as cycles are spent, so the difference is the cost. It starts from
  // whatever the chip holds, and it may go below zero because no clock is fed in here.
  const int64_t before = c->budget;
  // The limit of 10000 steps ends a program that never reaches its stop. Its row then fails on the
  // cycle count instead of hanging the test.
  for (unsigned i = 0; (steps == 0 || i < steps) && !c->ctl.halted && i < 10000; ++i) step(c);
  return before - c->budget;
}

// Every row gets a new chip, so no state leaks from one row to the next and the order of the rows
// does not matter. The steps inside are ordered too: the initial state comes before load, which
// reads part of it.
void check_rows(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Chip k;
    // Filled for every row, because an RDROM without the data ROM would print a warning and read
    // zeros.
    cx4_synthesize_data_rom(k.c);
    for (const auto& [key, v] : pairs(r.init)) field(k.c, key).set(v);
    load(k.c, r.program);
    // A wrong cycle count does not stop the row, so the state is still compared and reported.
    EXPECT_EQ(run(k.c, r.steps), r.cycles);
    for (const auto& [key, v] : pairs(r.expect)) {
      EXPECT_EQ(field(k.c, key).get(), v) << std::hex << key << " expected 0x" << v << " got 0x"
                                          << field(k.c, key).get();
    }
  }
}

// Flags that each row starts with and that logic must keep.
constexpr const char* kAll = "n=1 z=1 c=1 v=1";

TEST(Cx4Ops, MovesAndConstants) {
  // A plain move costs one cycle and so does the stop, hence the 2 in most rows. Writing the PC
  // register costs one cycle as well, unlike a jump: in that row the write sets PC to 5, ldai runs
  // there, and the stop at 6 leaves PC at 7, in 3 cycles. The list is not const because the
  // constant rows are added below.
  std::vector<Row> rows = {
      {"0x60 A = register", "r3=0x123456", "lda r3\nstop", "a=0x123456", 2},
      {"0x61 MDR = register", "r3=0x123456", "ldmdr r3\nstop", "mdr=0x123456", 2},
      {"0x62 MAR = register", "r3=0x123456", "ldmar r3\nstop", "mar=0x123456", 2},
      {"0x63 P = R(bits 0-3) & 7FFF", "r5=0xFFFFFF", "ldp 5\nstop", "p=0x7FFF", 2},
      {"0x64 A = imm8", "a=0x123456", "ldai 0xAB\nstop", "a=0xAB", 2},
      {"0x65 MDR = imm8", "mdr=0x123456", "ldmdri 0xAB\nstop", "mdr=0xAB", 2},
      {"0x66 MAR = imm8", "mar=0x123456", "ldmari 0xAB\nstop", "mar=0xAB", 2},
      {"0x67 P = imm8", "p=0x1234", "ldpi 0xAB\nstop", "p=0xAB", 2},
      {"0x7C low byte of P", "p=0x7F12", "ldpl 0x34\nstop", "p=0x7F34", 2},
      {"0x7D high byte of P, 7 bits", "p=0x0012", "ldph 0xFF\nstop", "p=0x7F12", 2},
      {"0xE0 register = A", "a=0xABCDEF", "sta r7\nstop", "r7=0xABCDEF a=0xABCDEF", 2},
      {"0xE1 register = MDR", "mdr=0x654321", "stmdr r7\nstop", "r7=0x654321", 2},
      {"0xE0 to MDR, MAR, DPR, RAM and ROM data", "a=0x445566",
       "sta mdr\nsta mar\nsta dpr\nsta ramdata\nsta romdata\nstop",
       "mdr=0x445566 mar=0x445566 dpr=0x445566 ramdata=0x445566 romdata=0x445566", 6},
      {"register 0x01 write: value << 24, low half kept", "a=0xABCDEF product=0x123456789ABC",
       "sta prodhi\nstop", "product=0xABCDEF789ABC", 2},
      {"register 0x02 write: the low half", "a=0xABCDEF product=0x123456789ABC",
       "sta prodlo\nstop", "product=0x123456ABCDEF", 2},
      {"registers 0x01 and 0x02 read the halves", "product=0x123456789ABC",
       "lda prodhi\nsta r1\nlda prodlo\nstop", "r1=0x123456 a=0x789ABC", 4},
      {"register 0x20 write: PC = low byte", "a=0x123405",
       "sta pc\nstop\nstop\nstop\nstop\nldai 7\nstop", "a=7 pc=7", 3},
      {"register 0x20 reads the PC past the instruction", "", "nop\nlda pc\nstop", "a=2", 3},
      {"register 0x28 write: P & 7FFF", "a=0xFFFFFF", "sta p\nstop", "p=0x7FFF", 2},
      {"register 0x28 read", "p=0x1234", "lda p\nstop", "a=0x1234", 2},
      {"other numbers read 0", "a=5", "lda @0x04\nstop", "a=0", 2},
      {"constants ignore writes", "a=5", "sta k1\nlda k1\nstop", "a=0xFFFFFF", 3},
      {"0x3C exchanges A and R(bits 0-3)", "a=1 r3=2", "xchg 3\nstop", "a=2 r3=1", 2},
      {"0x3E clears A, P, RAM data and DPR", "a=5 p=6 ramdata=7 dpr=8 mdr=9 mar=10",
       "clear\nstop", "a=0 p=0 ramdata=0 dpr=0 mdr=9 mar=10", 2},
      {"moves keep the flags", kAll, "ldai 0\nsta r1\nlda r1\nstop", kAll, 4},
  };
  static const char* constants[16] = {
      "a=0x000000", "a=0xFFFFFF", "a=0x00FF00", "a=0xFF0000", "a=0x00FFFF", "a=0xFFFF00",
      "a=0x800000", "a=0x7FFFFF", "a=0x008000", "a=0x007FFF", "a=0xFF7FFF", "a=0xFFFF7F",
      "a=0x010000", "a=0xFEFFFF", "a=0x000100", "a=0x00FEFF"};
  // The rows keep pointers into these strings, so each text needs a place of its own that outlives
  // the loop. The array never moves its elements.
  static std::string programs[16];
  for (int i = 0; i < 16; ++i) {
    programs[i] = "lda k" + std::to_string(i) + "\nstop";
    rows.push_back({"constant 0x50 + i", "a=0x123456", programs[i].c_str(), constants[i], 2});
  }
  check_rows(rows);
}

// A = 0x000081 and R3 = 0x000102: A' is 0x000081, 0x000102, 0x008100 and
// 0x810000 for the pre-shifts 0, 1, 8 and 16.
TEST(Cx4Ops, AluWithEveryPreShift) {
  // All four flags start at 1, so a flag that an operation leaves alone shows as 1 and one that it
  // clears shows as 0.
  const char* init = "a=0x81 r3=0x102 n=1 z=1 c=1 v=1";
  // Carry after a subtraction means no borrow: 0x81 - 0x102 gives 0xFFFF7F with C = 0, and 0x8100
  // - 0x102 gives 0x7FFE with C = 1. The compare rows expect the flags of the matching
  // subtractions but A unchanged. The logic rows rewrite N and Z only, so their C and V stay 1.
  check_rows({
      {"add 0", init, "add 0, r3\nstop", "a=0x000183 n=0 z=0 c=0 v=0", 2},
      {"add 1", init, "add 1, r3\nstop", "a=0x000204 n=0 z=0 c=0 v=0", 2},
      {"add 8", init, "add 8, r3\nstop", "a=0x008202 n=0 z=0 c=0 v=0", 2},
      {"add 16", init, "add 16, r3\nstop", "a=0x810102 n=1 z=0 c=0 v=0", 2},
      {"A' - reg 0", init, "sub 0, r3\nstop", "a=0xFFFF7F n=1 z=0 c=0 v=1", 2},
      {"A' - reg 1", init, "sub 1, r3\nstop", "a=0 n=0 z=1 c=1 v=0", 2},
      {"A' - reg 8", init, "sub 8, r3\nstop", "a=0x007FFE n=0 z=0 c=1 v=0", 2},
      {"A' - reg 16", init, "sub 16, r3\nstop", "a=0x80FEFE n=1 z=0 c=1 v=0", 2},
      {"reg - A' 0", init, "rsub 0, r3\nstop", "a=0x000081 n=0 z=0 c=1 v=0", 2},
      {"reg - A' 1", init, "rsub 1, r3\nstop", "a=0 n=0 z=1 c=1 v=0", 2},
      {"reg - A' 8", init, "rsub 8, r3\nstop", "a=0xFF8002 n=1 z=0 c=0 v=1", 2},
      {"reg - A' 16", init, "rsub 16, r3\nstop", "a=0x7F0102 n=0 z=0 c=0 v=0", 2},
      {"cmp A' - reg 0", init, "cmp 0, r3\nstop", "a=0x81 n=1 z=0 c=0 v=1", 2},
      {"cmp A' - reg 1", init, "cmp 1, r3\nstop", "a=0x81 n=0 z=1 c=1 v=0", 2},
      {"cmp A' - reg 8", init, "cmp 8, r3\nstop", "a=0x81 n=0 z=0 c=1 v=0", 2},
      {"cmp A' - reg 16", init, "cmp 16, r3\nstop", "a=0x81 n=1 z=0 c=1 v=0", 2},
      {"cmp reg - A' 0", init, "rcmp 0, r3\nstop", "a=0x81 n=0 z=0 c=1 v=0", 2},
      {"cmp reg - A' 1", init, "rcmp 1, r3\nstop", "a=0x81 n=0 z=1 c=1 v=0", 2},
      {"cmp reg - A' 8", init, "rcmp 8, r3\nstop", "a=0x81 n=1 z=0 c=0 v=1", 2},
      {"cmp reg - A' 16", init, "rcmp 16, r3\nstop", "a=0x81 n=0 z=0 c=0 v=0", 2},
      {"and 0", init, "and 0, r3\nstop", "a=0 n=0 z=1 c=1 v=1", 2},
      {"and 1", init, "and 1, r3\nstop", "a=0x000102 n=0 z=0 c=1 v=1", 2},
      {"and 8", init, "and 8, r3\nstop", "a=0x000100 n=0 z=0 c=1 v=1", 2},
      {"and 16", init, "and 16, r3\nstop", "a=0 n=0 z=1 c=1 v=1", 2},
      {"or 0", init, "or 0, r3\nstop", "a=0x000183 n=0 z=0 c=1 v=1", 2},
      {"or 1", init, "or 1, r3\nstop", "a=0x000102 n=0 z=0 c=1 v=1", 2},
      {"or 8", init, "or 8, r3\nstop", "a=0x008102 n=0 z=0 c=1 v=1", 2},
      {"or 16", init, "or 16, r3\nstop", "a=0x810102 n=1 z=0 c=1 v=1", 2},
      {"xor 0", init, "xor 0, r3\nstop", "a=0x000183 n=0 z=0 c=1 v=1", 2},
      {"xor 1", init, "xor 1, r3\nstop", "a=0 n=0 z=1 c=1 v=1", 2},
      {"xor 8", init, "xor 8, r3\nstop", "a=0x008002 n=0 z=0 c=1 v=1", 2},
      {"xor 16", init, "xor 16, r3\nstop", "a=0x810102 n=1 z=0 c=1 v=1", 2},
      {"xnor 0", init, "xnor 0, r3\nstop", "a=0xFFFE7C n=1 z=0 c=1 v=1", 2},
      {"xnor 1", init, "xnor 1, r3\nstop", "a=0xFFFFFF n=1 z=0 c=1 v=1", 2},
      {"xnor 8", init, "xnor 8, r3\nstop", "a=0xFF7FFD n=1 z=0 c=1 v=1", 2},
      {"xnor 16", init, "xnor 16, r3\nstop", "a=0x7EFEFD n=0 z=0 c=1 v=1", 2},
      // The immediate forms, imm8 = 0x10.
      {"addi 16", init, "addi 16, 0x10\nstop", "a=0x810010 n=1 z=0 c=0 v=0", 2},
      {"A' - imm8", init, "subi 0, 0x10\nstop", "a=0x000071 n=0 z=0 c=1 v=0", 2},
      {"imm8 - A'", init, "rsubi 0, 0x10\nstop", "a=0xFFFF8F n=1 z=0 c=0 v=1", 2},
      {"cmp A' - imm8", init, "cmpi 8, 0x10\nstop", "a=0x81 n=0 z=0 c=1 v=0", 2},
      {"cmp imm8 - A'", init, "rcmpi 1, 0x10\nstop", "a=0x81 n=1 z=0 c=0 v=1", 2},
      {"andi", init, "andi 0, 0x01\nstop", "a=0x000001 n=0 z=0 c=1 v=1", 2},
      {"ori", init, "ori 16, 0x10\nstop", "a=0x810010 n=1 z=0 c=1 v=1", 2},
      {"xori", init, "xori 0, 0x81\nstop", "a=0 n=0 z=1 c=1 v=1", 2},
      {"xnori", init, "xnori 0, 0x10\nstop", "a=0xFFFF6E n=1 z=0 c=1 v=1", 2},
  });
}

TEST(Cx4Ops, AluEdges) {
  // The flags of a new chip, which the two sub-forms in the last row must leave as they are.
  const char* none = "n=0 z=0 c=0 v=0";
  // V follows one formula for sums and differences, and for differences it is not the usual signed
  // overflow. 1 - 2 sets V, because both operands have bit 23 clear and the result has it set.
  // 7FFFFF - FFFFFF does overflow as a signed difference, yet it leaves V clear because the
  // operands differ in bit 23.
  check_rows({
      {"bits beyond 23 are lost before the operation", "a=0x0000FF", "ori 16, 0\nstop",
       "a=0xFF0000 n=1", 2},
      {"1 - 2", "a=1 n=0 z=0 c=0 v=0", "subi 0, 2\nstop", "a=0xFFFFFF n=1 z=0 c=0 v=1", 2},
      {"7FFFFF + 1", "a=0x7FFFFF", "addi 0, 1\nstop", "a=0x800000 n=1 z=0 c=0 v=1", 2},
      {"FFFFFF + 1", "a=0xFFFFFF", "addi 0, 1\nstop", "a=0 n=0 z=1 c=1 v=0", 2},
      {"800000 + 800000", "a=0x800000 r0=0x800000", "add 0, r0\nstop", "a=0 n=0 z=1 c=1 v=1", 2},
      {"FFFFFF + FFFFFF", "a=0xFFFFFF r0=0xFFFFFF", "add 0, r0\nstop",
       "a=0xFFFFFE n=1 z=0 c=1 v=0", 2},
      {"800000 - 1", "a=0x800000", "subi 0, 1\nstop", "a=0x7FFFFF n=0 z=0 c=1 v=0", 2},
      {"0 - 1", "a=0", "subi 0, 1\nstop", "a=0xFFFFFF n=1 z=0 c=0 v=1", 2},
      {"7FFFFF - FFFFFF", "a=0x7FFFFF r0=0xFFFFFF", "sub 0, r0\nstop",
       "a=0x800000 n=1 z=0 c=0 v=0", 2},
      // V: NOT(x XOR y) AND (x XOR r) has bit 23 set when x = y = FFFFFF.
      {"FFFFFF - FFFFFF", "a=0xFFFFFF r0=0xFFFFFF", "sub 0, r0\nstop", "a=0 n=0 z=1 c=1 v=1", 2},
      {"FFFFFF - 7FFFFF (reg - A')", "a=0x7FFFFF r0=0xFFFFFF", "rsub 0, r0\nstop",
       "a=0x800000 n=1 z=0 c=1 v=0", 2},
      {"sign extension from 8 bits", "a=0x123480", "sext8\nstop", "a=0xFFFF80 n=1 z=0 c=0 v=0", 2},
      {"sign extension from 8 bits, positive", "a=0x12347F n=1 z=1", "sext8\nstop",
       "a=0x00007F n=0 z=0", 2},
      {"sign extension from 16 bits", "a=0x128000", "sext16\nstop", "a=0xFF8000 n=1 z=0", 2},
      {"sign extension from 16 bits to zero", "a=0x120000", "sext16\nstop", "a=0 n=0 z=1", 2},
      {"sign extension keeps C and V", "a=0x80 c=1 v=1", "sext8\nstop", "c=1 v=1", 2},
      {"op 0x16 sub-forms 0x58 and 0x5B do nothing", "a=0x123480",
       ".word 0x5800\n.word 0x5BFF\nstop", std::string("a=0x123480 ").append(none).c_str(), 3},
  });
}

// Counts are five bits, so 0x24 in a register shifts by 4 and 0x28 by 8. A count of 24 pushes
// every bit out, leaving 0 or, for a negative arithmetic shift, FFFFFF. The rows with counts of 25
// and 31 leave A unchanged instead. N and Z are set from the result in all of these cases, also
// for count 0.
TEST(Cx4Ops, ShiftsAndRotates) {
  // Every row starts with C = V = 1: shifts keep them.
  check_rows({
      {"logical right by immediate", "a=0x123456 c=1 v=1", "shri 4\nstop", "a=0x012345 n=0 z=0 c=1 v=1", 2},
      {"logical right by register & 31", "a=0x123456 r3=0x24 c=1 v=1", "shr r3\nstop",
       "a=0x012345 c=1 v=1", 2},
      {"arithmetic right", "a=0x823456 c=1 v=1", "asri 4\nstop", "a=0xF82345 n=1 c=1 v=1", 2},
      {"arithmetic right by register", "a=0x823456 r3=4 c=1 v=1", "asr r3\nstop", "a=0xF82345 n=1", 2},
      {"rotate right", "a=0x123456 c=1 v=1", "rori 4\nstop", "a=0x612345 n=0 c=1 v=1", 2},
      {"rotate right by register & 31", "a=0x123456 r3=0x28", "ror r3\nstop", "a=0x561234", 2},
      {"left", "a=0x123456 c=1 v=1", "shli 4\nstop", "a=0x234560 n=0 c=1 v=1", 2},
      {"left by register", "a=0x123456 r3=4", "shl r3\nstop", "a=0x234560", 2},
      {"arithmetic 800000 by 24", "a=0x800000", "asri 24\nstop", "a=0xFFFFFF n=1 z=0", 2},
      {"arithmetic 800000 by 25", "a=0x800000", "asri 25\nstop", "a=0x800000 n=1 z=0", 2},
      {"arithmetic 400000 by 24", "a=0x400000", "asri 24\nstop", "a=0 n=0 z=1", 2},
      {"logical right by 24", "a=0x800000", "shri 24\nstop", "a=0 n=0 z=1", 2},
      {"logical right by 31", "a=0x800000", "shri 31\nstop", "a=0x800000 n=1", 2},
      {"left by 24", "a=0x000001", "shli 24\nstop", "a=0 z=1", 2},
      {"left by 25", "a=0x000001", "shli 25\nstop", "a=1 z=0", 2},
      {"left by 23", "a=0x000003", "shli 23\nstop", "a=0x800000 n=1", 2},
      {"rotate 1 right by 1", "a=0x000001", "rori 1\nstop", "a=0x800000 n=1 z=0", 2},
      {"rotate by 24 leaves A", "a=0x000001", "rori 24\nstop", "a=0x000001 n=0", 2},
      {"rotate by 23", "a=0x000001", "rori 23\nstop", "a=0x000002", 2},
      {"count 0 sets N and Z of A", "a=0 c=1 v=1", "shri 0\nstop", "a=0 z=1 n=0 c=1 v=1", 2},
  });
}

// Both factors are signed 24-bit numbers and the product has 48 bits: FFFFFF x FFFFFF is -1 * -1 =
// 1. An immediate is not sign-extended, so FFFFFF x 0xFF is -255, not 1. In the last row the
// product is 0xC00000800000, which the two half registers give as C00000 and 800000. A and the
// flags are kept.
TEST(Cx4Ops, Multiply) {
  check_rows({
      {"FFFFFF x FFFFFF", std::string("a=0xFFFFFF r3=0xFFFFFF ").append(kAll).c_str(), "mul r3\nstop",
       std::string("product=1 a=0xFFFFFF ").append(kAll).c_str(), 2},
      {"800000 x 800000", "a=0x800000 r3=0x800000", "mul r3\nstop", "product=0x400000000000", 2},
      {"3 x -2", "a=3 r3=0xFFFFFE", "mul r3\nstop", "product=0xFFFFFFFFFFFA", 2},
      {"the immediate is positive", "a=0xFFFFFF", "muli 0xFF\nstop", "product=0xFFFFFFFFFF01", 2},
      {"the halves", "a=0x800000 r3=0x7FFFFF",
       "mul r3\nlda prodhi\nsta r4\nlda prodlo\nstop", "r4=0xC00000 a=0x800000", 5},
  });
}

// A load replaces one byte of the RAM data register and keeps the other two. Addresses are cut to
// 12 bits, and those from C00 up then fold down by 400: 0x1C06 becomes C06 and then 806, and BFF +
// 2 = C01 becomes 801. In each group the fourth form, such as 0x6B, moves nothing but still costs
// its cycle.
TEST(Cx4Ops, DataRam) {
  check_rows({
      {"0x68 byte 0 = RAM[A]", "a=0x010 m010=0xAB ramdata=0x123456", "ldram 0\nstop", "ramdata=0x1234AB", 2},
      {"0x69 byte 1", "a=0x010 m010=0xAB ramdata=0x123456", "ldram 1\nstop", "ramdata=0x12AB56", 2},
      {"0x6A byte 2", "a=0x010 m010=0xAB ramdata=0x123456", "ldram 2\nstop", "ramdata=0xAB3456", 2},
      {"0x6B nothing", "a=0x010 m010=0xAB ramdata=0x123456", ".word 0x6B00\nstop", "ramdata=0x123456", 2},
      {"0x6C byte 0 = RAM[imm8 + DPR]", "dpr=0x100 m105=0xCD ramdata=0x123456", "ldramd 0, 5\nstop",
       "ramdata=0x1234CD", 2},
      {"0x6D byte 1", "dpr=0x100 m105=0xCD ramdata=0x123456", "ldramd 1, 5\nstop", "ramdata=0x12CD56", 2},
      {"0x6E byte 2", "dpr=0x100 m105=0xCD ramdata=0x123456", "ldramd 2, 5\nstop", "ramdata=0xCD3456", 2},
      {"0x6F nothing", "dpr=0x100 m105=0xCD ramdata=0x123456", ".word 0x6F05\nstop", "ramdata=0x123456", 2},
      {"a load at C05 reads 805", "a=0xC05 m805=0x77", "ldram 0\nstop", "ramdata=0x77", 2},
      {"imm8 + DPR past BFF folds", "dpr=0xBFF m801=0x66", "ldramd 0, 2\nstop", "ramdata=0x66", 2},
      {"0xE8 RAM[A] = byte 0", "a=0x020 ramdata=0x123456", "stram 0\nstop", "m020=0x56", 2},
      {"0xE9 byte 1", "a=0x020 ramdata=0x123456", "stram 1\nstop", "m020=0x34", 2},
      {"0xEA byte 2", "a=0x020 ramdata=0x123456", "stram 2\nstop", "m020=0x12", 2},
      {"0xEB nothing", "a=0x020 ramdata=0x123456", ".word 0xEB00\nstop", "m020=0", 2},
      {"0xEC RAM[imm8 + DPR] = byte 0", "dpr=0x200 ramdata=0x123456", "stramd 0, 3\nstop", "m203=0x56", 2},
      {"0xED byte 1", "dpr=0x200 ramdata=0x123456", "stramd 1, 3\nstop", "m203=0x34", 2},
      {"0xEE byte 2", "dpr=0x200 ramdata=0x123456", "stramd 2, 3\nstop", "m203=0x12", 2},
      {"0xEF nothing", "dpr=0x200 ramdata=0x123456", ".word 0xEF03\nstop", "m203=0", 2},
      {"a store at A = C05 lands at 805", "a=0xC05 ramdata=0x99", "stram 0\nstop", "m805=0x99", 2},
      {"the address is 12 bits", "a=0x1C06 ramdata=0x98", "stram 0\nstop", "m806=0x98", 2},
      {"loads and stores keep the flags", std::string("a=0x10 ").append(kAll).c_str(),
       "ldram 0\nstram 1\nstop", kAll, 3},
  });
}

// What the observer is told of one store. The offset is the one after folding, and the value is
// the whole RAM data register, not just the byte that was stored.
struct Store {
  uint32_t pc;
  uint16_t offset;
  uint32_t byte, value;
};

TEST(Cx4Ops, StoresReachTheObserverWithTheInstructionsBusAddress) {
  Chip k;
  std::vector<Store> seen;
  // The lambda captures nothing, so that it can be passed as a plain function. The list reaches it
  // through the user pointer, whose type the cast has to match.
  cx4_set_ram_observer(k.c, [](void* u, uint32_t pc, uint16_t off, uint32_t byte, uint32_t v) {
    static_cast<std::vector<Store>*>(u)->push_back({pc, off, byte, v});
  }, &seen);
  // Set before load, which puts this base into the cache tag. With the tag of another base the
  // first fetch would not hit.
  k.c->ctl.romBase = 0x00A000;
  k.c->cpu.a = 0xC05;
  k.c->cpu.dpr = 0x100;
  k.c->cpu.ramData = 0x123456;
  load(k.c, "nop\nstram 2\nstramd 1, 7\nstop");
  run(k.c, 0);
  // Must hold before the elements are read, hence ASSERT.
  ASSERT_EQ(seen.size(), 2u);
  // The nop is word 0 and the store word 1, so its bus address is A000 + 2 bytes.
  EXPECT_EQ(seen[0].pc, 0x00A002u);
  EXPECT_EQ(seen[0].offset, 0x805);
  EXPECT_EQ(seen[0].byte, 2u);
  EXPECT_EQ(seen[0].value, 0x123456u);
  // Word 2 of the program, 4 bytes past the base.
  EXPECT_EQ(seen[1].pc, 0x00A004u);
  EXPECT_EQ(seen[1].offset, 0x107);
  EXPECT_EQ(seen[1].byte, 1u);
}

TEST(Cx4Ops, RdromReadsTheDataRomAndCounts) {
  // The low table entries are 0x800000 / n, cut to whole numbers: entry 3 is 2AAAAA and entry 255
  // is 8080. An address in A is cut to ten bits, so 0x401 reads entry 1.
  check_rows({
      {"0x70 with A & 3FF", "a=0x401", "rdrom\nstop", "romdata=0x800000", 2},
      {"0x74 with bits 0-9", "", "rdromi 3\nstop", "romdata=0x2AAAAA", 2},
      {"entry 255", "", "rdromi 255\nstop", "romdata=0x008080", 2},
      {"entry 257", "a=0x101", "rdrom\nstop", "romdata=0x100000", 2},
      {"keeps the flags", kAll, "rdromi 896\nstop", std::string("romdata=0xFFFFFF ").append(kAll).c_str(), 2},
  });
  Chip k;
  cx4_synthesize_data_rom(k.c);
  k.c->cpu.a = 0x401;
  // The entries read are 1, 3, 255, 3 and 257. That makes five reads of four distinct entries,
  // since the repeated 3 counts as a read but not as a new entry.
  load(k.c, "rdrom\nrdromi 3\nrdromi 255\nrdromi 3\nrdromi 257\nstop");
  run(k.c, 0);
  EXPECT_EQ(k.c->cpu.romData, 0x100000u);
  EXPECT_EQ(cx4_rdrom_count(k.c), 5u);
  EXPECT_EQ(cx4_rdrom_distinct(k.c), 4u);
  // A quarter is 256 entries. This counts reads, so entry 3 adds two, and 257 is the only read in
  // the next quarter.
  EXPECT_EQ(cx4_rdrom_quarter_count(k.c, 0), 4u);
  EXPECT_EQ(cx4_rdrom_quarter_count(k.c, 1), 1u);
  EXPECT_EQ(cx4_rdrom_quarter_count(k.c, 2), 0u);
  // Start values that differ from both expected results, so a call that wrote nothing would be
  // noticed.
  uint32_t lo = 9, hi = 9;
  cx4_rdrom_range(k.c, &lo, &hi);
  EXPECT_EQ(lo, 1u);
  EXPECT_EQ(hi, 257u);
}

TEST(Cx4Ops, RdromBeforeTheDataRomWarnsOncePerObjectAndReadsZero) {
  const std::string warning =
      "[cx4] RDROM executed before the HG51B S169 data ROM was initialized \xE2\x80\x94\n"
      "[cx4] every result derived from it will be wrong (reading zeros).\n"
      "[cx4] Call cx4_load_firmware() during cartridge initialization.\n";
  // A second chip in the same process must warn again, which shows that the mark for having warned
  // belongs to the object. Within one chip the two reads give one warning.
  for (int object = 0; object < 2; ++object) {
    Chip k;
    // Not zero beforehand, so the zero expected later must have been written by the reads.
    k.c->cpu.romData = 0x123456;
    load(k.c, "rdromi 1\nrdromi 2\nstop");
    testing::internal::CaptureStderr();
    run(k.c, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), warning);
    EXPECT_EQ(k.c->cpu.romData, 0u);
    // Reads that found no data ROM are counted like the others.
    EXPECT_EQ(cx4_rdrom_count(k.c), 2u);
  }
}

TEST(Cx4Ops, BusTransfers) {
  // MAR = $00:8005 is game ROM (the byte there is 0x5A); the wait count is
  // ROM wait + 1 = 4 (or RAM wait + 1) whatever the address. The tick of an
  // instruction comes before its effect.
  const char* rom = "mar=0x008005 mdr=0x11";
  // With a count of 4, the stop after a read ticks it to 3. The wait instruction ticks once and
  // then charges the 3 that remain, so that row costs 1 + 4 + 1. With a read and a write pending,
  // the read completes first: MDR takes 0x77 from RAM and the write then stores that 0x77, not the
  // old 0x99. The second access also restarts the count, which gives 1 + 1 + 4 + 1 = 7 cycles.
  check_rows({
      {"reading 0x2E starts a read and gives 0", "a=5 mar=0x008005", "lda busrom\nstop",
       "a=0 busactive=1 buswait=3 mdr=0", 2},
      {"MDR gets the byte once the count is ticked away", rom, "lda busrom\nnop\nnop\nnop\nstop",
       "mdr=0x5A busactive=0 buswait=0", 5},
      {"not before", rom, "lda busrom\nnop\nnop\nstop", "mdr=0x11 busactive=1 buswait=1", 4},
      {"0x07 waits out the rest and charges it", rom, "lda busrom\nwait\nstop", "mdr=0x5A busactive=0",
       1 + (1 + 3) + 1},
      {"0x07 with no transfer costs nothing more", "", "wait\nstop", "busactive=0", 2},
      {"reading 0x2E twice restarts the count", rom, "lda busrom\nnop\nlda busrom\nstop",
       "mdr=0x11 busactive=1 buswait=3", 4},
      {"reading 0x2F uses RAM wait + 1", "mar=0x008005 ramwait=1 romwait=6", "lda busram\nstop",
       "buswait=1 busactive=1", 2},
      {"writing 0x2F stores MDR's low byte", "mar=0x006010 mdr=0x1234AB ramwait=1",
       "sta busram\nwait\nstop", "m010=0xAB busactive=0", 1 + (1 + 1) + 1},
      {"writing 0x2E waits ROM wait + 1", "mar=0x006010 mdr=0x1234AB romwait=0 ramwait=7",
       "stmdr busrom\nnop\nstop", "m010=0xAB busactive=0", 3},
      {"a read and a write pending complete together", "mar=0x006010 mdr=0x99 m010=0x77",
       "lda busrom\nsta busram\nwait\nstop", "mdr=0x77 m010=0x77 busactive=0", 7},
      {"0x10 increments MAR", "mar=0x000012", "incmar\nstop", "mar=0x13", 2},
      {"0x10 wraps at 24 bits", "mar=0xFFFFFF", "incmar\nstop", "mar=0", 2},
  });
}

TEST(Cx4Ops, JumpsAndCalls) {
  // A taken jump, call or return costs 3 cycles and an untaken one 1. So the jmp row costs 3 + 1,
  // and a jump not taken costs 1 with 1 each for ldai and stop. The not-taken rows for C, N and V
  // set the other flags, so testing the wrong flag would show. The far form changes the page only
  // when it is taken, and callf pushes the old page: 0x0002 is page 0, PC 2.
  check_rows({
      {"jmp", "", "jmp l\nldai 1\nl: stop", "a=0 pc=3", 4},
      {"jz taken", "z=1", "jz l\nldai 1\nl: stop", "a=0", 4},
      {"jz not taken", "z=0", "jz l\nldai 1\nl: stop", "a=1", 3},
      {"jc taken", "c=1", "jc l\nldai 1\nl: stop", "a=0", 4},
      {"jc not taken", "c=0 z=1 n=1 v=1", "jc l\nldai 1\nl: stop", "a=1", 3},
      {"jn taken", "n=1", "jn l\nldai 1\nl: stop", "a=0", 4},
      {"jn not taken", "n=0 z=1 c=1 v=1", "jn l\nldai 1\nl: stop", "a=1", 3},
      {"jv taken", "v=1", "jv l\nldai 1\nl: stop", "a=0", 4},
      {"jv not taken", "v=0 z=1 c=1 n=1", "jv l\nldai 1\nl: stop", "a=1", 3},
      {"far: the page from P first", "p=3", "jmpf 5", "page=3 pc=5", 3, 1},
      {"far and not taken", "p=3 z=0", "jzf 5", "page=0 pc=1", 1, 1},
      {"near keeps the page", "p=3", "jmp 5", "page=0 pc=5", 3, 1},
      {"call pushes page << 8 | PC past it", "page=0x12", "call 7", "s0=0x1201 page=0x12 pc=7", 3, 1},
      {"callf", "p=4", "nop\ncallf 7", "s0=0x0002 page=4 pc=7", 4, 2},
      {"call moves the stack down", "s0=1 s1=2 s6=7 s7=8", "call 7", "s0=1 s1=1 s2=2 s7=7", 3, 1},
      {"call and return", "", "call f\nstop\nf: ret", "pc=2 s0=0", 7},
      {"callz taken", "z=1", "callz 9", "pc=9 s0=1", 3, 1},
      {"callz not taken", "z=0", "callz 9", "pc=1 s0=0", 1, 1},
      {"callc taken", "c=1", "callc 9", "pc=9 s0=1", 3, 1},
      {"callc not taken", "c=0", "callc 9", "pc=1 s0=0", 1, 1},
      {"calln taken", "n=1", "calln 9", "pc=9 s0=1", 3, 1},
      {"calln not taken", "n=0", "calln 9", "pc=1 s0=0", 1, 1},
      {"callv taken", "v=1", "callv 9", "pc=9 s0=1", 3, 1},
      {"callv not taken", "v=0", "callv 9", "pc=1 s0=0", 1, 1},
      {"ret takes entry 0 and clears the last", "s0=0x0305 s1=0x77 s7=0x99", "ret",
       "page=3 pc=5 s0=0x77 s6=0x99 s7=0", 3, 1},
      {"control flow keeps the flags", kAll, "jmp l\nl: call f\nstop\nf: ret", kAll, 10},
  });
}

// Nine nested calls: the first return address (to `4`) is lost, so the
// ninth return pops 0 and PC 0 runs a second time.
TEST(Cx4Ops, NineNestedCallsLoseTheFirstReturn) {
  // The stack has eight entries, and each return shifts a zero into the last one, so after eight
  // returns only zeros are left. The total is 3 + 27 + 27 + 5 + 1 = 63 cycles. A ends at 2 because
  // the addition at PC 0 ran twice, and the second compare then takes the jump to done.
  check_rows({{"nine calls deep", "",
               "addi 0, 1\ncmpi 0, 2\njz done\ncall f1\nstop\n"
               "f1: call f2\nret\nf2: call f3\nret\nf3: call f4\nret\nf4: call f5\nret\n"
               "f5: call f6\nret\nf6: call f7\nret\nf7: call f8\nret\nf8: call f9\nret\n"
               "f9: ret\ndone: stop",
               "a=2 s0=0 s7=0 halted=1",
               // PC 0-2 twice (3, then 5 with the jump taken), 9 calls and 9
               // returns of 3 each, the stop.
               3 + 9 * 3 + 9 * 3 + 5 + 1}});
}

TEST(Cx4Ops, Skips) {
  // The operand is the flag value that causes the skip. Both paths cost 3 cycles here: either the
  // skip's 2 and the stop, or 1 each for the skip, ldai and stop. The A values are what tell the
  // two paths apart. The last row stops after one step to show the 2 cycles and PC 2 directly.
  check_rows({
      {"skipv 1 skips when V = 1", "v=1", "skipv 1\nldai 1\nstop", "a=0", 3},
      {"skipv 1 runs on when V = 0", "v=0", "skipv 1\nldai 1\nstop", "a=1", 3},
      {"skipv 0 skips when V = 0", "v=0", "skipv 0\nldai 1\nstop", "a=0", 3},
      {"skipc 1", "c=1", "skipc 1\nldai 1\nstop", "a=0", 3},
      {"skipc 0", "c=1", "skipc 0\nldai 1\nstop", "a=1", 3},
      {"skipz 1", "z=1", "skipz 1\nldai 1\nstop", "a=0", 3},
      {"skipz 0", "z=0 v=1 c=1 n=1", "skipz 0\nldai 1\nstop", "a=0", 3},
      {"skipn 1", "n=1", "skipn 1\nldai 1\nstop", "a=0", 3},
      {"skipn 1 not skipping", "n=0 v=1 c=1 z=1", "skipn 1\nldai 1\nstop", "a=1", 3},
      {"a skip's extra cycle replaces the skipped one", "z=1", "skipz 1\nnop\nnop\nstop", "pc=4", 4},
      {"running on", "z=0", "skipz 1\nnop\nnop\nstop", "pc=4", 4},
      {"skip then one instruction", "z=1", "skipz 1\nldai 1", "pc=2 a=0", 2, 1},
  });
}

TEST(Cx4Ops, UnusedOperationsDoNothing) {
  // Used as both the start and the expected state. The values are all different and the flags are
  // mixed, so a register copied to another, or a flag set or cleared, would show.
  const char* init = "a=0x123456 p=0x12 mdr=3 mar=4 dpr=5 ramdata=6 romdata=7 n=1 z=0 c=1 v=0";
  const char* words[] = {".word 0x0000", ".word 0x07FF", ".word 0x2000", ".word 0x23FF",
                         ".word 0x4400", ".word 0x47FF", ".word 0x5C00", ".word 0x5FFF",
                         ".word 0x7800", ".word 0x7BFF", ".word 0x7E12", ".word 0x7F34",
                         ".word 0xE200", ".word 0xE3FF", ".word 0xE400", ".word 0xE7FF",
                         ".word 0xF400", ".word 0xF7FF"};
  // Filled completely before any row takes a pointer, because growing the vector may move the
  // strings.
  std::vector<std::string> programs;
  for (const char* w : words) programs.push_back(std::string(w) + "\nstop");
  std::vector<Row> rows;
  for (size_t i = 0; i < programs.size(); ++i) rows.push_back({words[i], init, programs[i].c_str(), init, 2});
  check_rows(rows);
}

// Programs in game ROM, each 256-word page at $00:8000 + page * 512, run
// through cx4_run as the chip does.
struct RomProgram : Chip {
  // ROM offset 0 is $00:8000, so page 2 starts at offset 0x400 and bus address $8400. Words are
  // stored low byte first. A source longer than 256 words would run on into the next page.
  void page(unsigned n, const std::string& source) {
    const std::vector<uint16_t> w = hg51b::assemble(source);
    for (size_t i = 0; i < w.size(); ++i) {
      rom[n * 512 + i * 2] = uint8_t(w[i]);
      rom[n * 512 + i * 2 + 1] = uint8_t(w[i] >> 8);
    }
  }
  // The words at PC `at` of page n.
  void at(unsigned n, unsigned pc, const std::string& source) {
    const std::vector<uint16_t> w = hg51b::assemble(source);
    for (size_t i = 0; i < w.size(); ++i) {
      // For page 3 and PC 4 the first byte goes to offset 3 * 512 + 8 = 0x608.
      rom[n * 512 + (pc + i) * 2] = uint8_t(w[i]);
      rom[n * 512 + (pc + i) * 2 + 1] = uint8_t(w[i] >> 8);
    }
  }
  // With `into_page0` the S-CPU first asks for a load with cache page 1
  // selected, so that the program goes to cache page 0; otherwise the first
  // fetch takes page 1 (the page other than the current one).
  void start(bool into_page0 = false) {
    if (into_page0) cx4_write(c, 0x7F48, 1);
    // These three writes set the program base to 0x008000, low byte first. They come before the
    // write to $7F4F, which gives the PC and starts the program.
    cx4_write(c, 0x7F49, 0x00);
    cx4_write(c, 0x7F4A, 0x80);
    cx4_write(c, 0x7F4B, 0x00);
    cx4_write(c, 0x7F4F, 0);
  }
  // cx4_run takes an absolute time, so the span is added to the chip's own stamp. Two million
  // master clocks are far more than these short programs and their page loads need, and the call
  // returns even if a program does not stop.
  void run_long() { cx4_run(c, c->stamp + 2000000); }
};

TEST(Cx4Ops, PastPcFfOnCachePage0ContinuesOnThePageNamedByP) {
  RomProgram k;
  k.page(0, "ldpi 2\njmp 0xFF");
  k.at(0, 0xFF, "addi 0, 7");  // runs although its advance crosses the page
  k.page(2, "addi 0, 1\nstop");
  k.start(true);
  k.run_long();
  EXPECT_TRUE(k.c->ctl.halted);
  // 7 from the word at $FF and 1 from page 2, so both ran once.
  EXPECT_EQ(k.c->cpu.a, 8u);
  EXPECT_EQ(k.c->cpu.page, 2);
  // The stop is word 1 of page 2, and PC has already moved past it.
  EXPECT_EQ(k.c->cpu.pc, 2);
  EXPECT_EQ(k.c->ctl.tag[0], 0x008400u);  // page 1 was current: the load took page 0
  EXPECT_EQ(k.c->ctl.cachePage, 0);
  // ldpi, jmp, the two additions and the stop.
  EXPECT_EQ(cx4_instruction_count(k.c), 5u);
  EXPECT_EQ(cx4_irq_pending(k.c), 1);
}

TEST(Cx4Ops, PastPcFfOnCachePage1Halts) {
  // The halt has to happen with the interrupt disabled too; only the pending line may differ.
  for (const bool irq_disabled : {false, true}) {
    SCOPED_TRACE(irq_disabled);
    RomProgram k;
    k.page(0, "jmp 0xFF");
    k.at(0, 0xFF, "addi 0, 1");  // runs, then the processor halts
    // Written before the start, so that it is in force when the program halts.
    if (irq_disabled) cx4_write(k.c, 0x7F51, 1);
    // Without the argument the program lands in cache page 1, the case under test.
    k.start();
    k.run_long();
    EXPECT_TRUE(k.c->ctl.halted);
    EXPECT_EQ(k.c->ctl.cachePage, 1);
    EXPECT_EQ(k.c->ctl.tag[1], 0x008000u);
    EXPECT_EQ(k.c->cpu.a, 1u);
    // PC has wrapped from $FF to 0 while the page stays 0: nothing was followed, and the word at
    // PC 0 does not run again, as the count of 2 shows.
    EXPECT_EQ(k.c->cpu.pc, 0);
    EXPECT_EQ(k.c->cpu.page, 0);
    EXPECT_EQ(cx4_instruction_count(k.c), 2u);
    EXPECT_EQ(cx4_irq_pending(k.c), irq_disabled ? 0 : 1);
  }
}

TEST(Cx4Ops, CrossingIntoALockedPage1Halts) {
  RomProgram k;
  k.page(0, "jmp 0xFF");
  k.at(0, 0xFF, "addi 0, 3");
  k.start(true);
  // Locks cache page 1 and leaves page 0, which holds the program, as it was. It is written after
  // start and before the run, so the lock is found at the crossing.
  cx4_write(k.c, 0x7F4C, 0x02);
  k.run_long();
  EXPECT_TRUE(k.c->ctl.halted);
  EXPECT_EQ(k.c->cpu.a, 3u);
  // The crossing had already moved on to cache page 1 when the chip halted.
  EXPECT_EQ(k.c->ctl.cachePage, 1);
  EXPECT_EQ(cx4_instruction_count(k.c), 2u);
  EXPECT_EQ(cx4_irq_pending(k.c), 1);
}

TEST(Cx4Ops, ASkipAtPcFeCrossesThePageWithItsSecondAdvance) {
  RomProgram k;
  k.page(0, "ldpi 1\njmp 0xFE");
  // The first advance goes from $FE to $FF and the skip's second one from $FF to 0, so the
  // crossing must also be noticed on the second. The 0x40 would show in A if the skipped word ran.
  k.at(0, 0xFE, "skipz 0\naddi 0, 0x40");  // Z = 0: the skip at $FE skips $FF
  k.page(1, "addi 0, 1\nstop");
  k.start(true);
  k.run_long();
  EXPECT_EQ(k.c->cpu.a, 1u);
  EXPECT_EQ(k.c->cpu.page, 1);
  // ldpi, jmp, the skip, the addition on page 1 and the stop; the skipped word is not counted.
  EXPECT_EQ(cx4_instruction_count(k.c), 5u);
}

TEST(Cx4Ops, FarJumpLoadsThePageFromRom) {
  RomProgram k;
  k.page(0, "ldpi 3\njmpf 4");
  k.at(3, 4, "ldai 0x33\nstop");
  k.start(true);
  k.run_long();
  EXPECT_EQ(k.c->cpu.a, 0x33u);
  EXPECT_EQ(k.c->cpu.page, 3);
  // 0x8000 + 3 * 512 = 0x8600. The program was in cache page 0, so the new page was loaded into
  // the other one and the old tag was not replaced.
  EXPECT_EQ(k.c->ctl.tag[1], 0x008600u);
}

TEST(Cx4Ops, StopHaltsWithTheInterrupt) {
  RomProgram k;
  // The word after the stop would change A to 2 if the chip ran on.
  k.page(0, "ldai 1\nstop\nldai 2");
  k.start();
  k.run_long();
  EXPECT_TRUE(k.c->ctl.halted);
  EXPECT_EQ(k.c->cpu.a, 1u);
  EXPECT_EQ(cx4_irq_pending(k.c), 1);
  EXPECT_EQ(k.c->cpu.irqFlag, 1);
  EXPECT_EQ(cx4_status(k.c) & 0x42, 0x02);  // halted, the interrupt flag
  // The stop itself is counted.
  EXPECT_EQ(cx4_instruction_count(k.c), 2u);
}

// A cache load costs 256 words at ROM wait + 1; the program's cycles follow.
TEST(Cx4Ops, RunChargesTheCacheLoadAndEachInstruction) {
  RomProgram k;
  k.page(0, "nop\njmp 3\nnop\nstop");
  k.start();
  // The remainder carries part of a cycle from one call to the next, so the exact sum below needs
  // it to start at zero.
  k.c->remainder = 0;
  // 1024 for the load, 1 for nop, 3 for the jump over the second nop and 1 for the stop: 1029.
  const uint64_t cycles = 256 * 4 + 1 + 3 + 1;
  // Converts cycles to master clocks, rounded up. Rounded down, the time could fall just short of
  // the last cycle.
  cx4_run(k.c, k.c->stamp + (cycles * CX4_MASTER_HZ + CX4_CLOCK_HZ - 1) / CX4_CLOCK_HZ);
  EXPECT_TRUE(k.c->ctl.halted);
  // The budget is used up exactly. A load or an instruction that cost more would leave it below
  // zero or the program unfinished.
  EXPECT_EQ(k.c->budget, 0);
  EXPECT_EQ(cx4_instruction_count(k.c), 3u);
}

TEST(Hg51bAsm, RefusesWhatItDoesNotKnow) {
  // The refusals are, in order, an unknown name, a pre-shift other than 0, 1, 8 or 16, a register
  // past r15, a label that is not defined, an immediate above 8 bits and an operand too many. Each
  // must throw, because a word assembled wrongly would make a row test another instruction.
  EXPECT_THROW(hg51b::assemble("frob"), std::invalid_argument);
  EXPECT_THROW(hg51b::assemble("add 2, r3"), std::invalid_argument);
  EXPECT_THROW(hg51b::assemble("lda r16"), std::invalid_argument);
  EXPECT_THROW(hg51b::assemble("jmp nowhere"), std::invalid_argument);
  EXPECT_THROW(hg51b::assemble("ldai 256"), std::invalid_argument);
  EXPECT_THROW(hg51b::assemble("stop 1"), std::invalid_argument);
  // One source with a comment, a label on the same line as its instruction, and a ten-bit operand.
  // The label l is word 1, which is the low byte of 0x0A01. In 0x8363 the low byte 0x63 stands for
  // r3 and the 3 above it picks the pre-shift 16.
  EXPECT_EQ(hg51b::assemble("add 16, r3 ; x\nl: jmpf l\nstramd 2, 0x10\nrdromi 0x3FF"),
            (std::vector<uint16_t>{0x8363, 0x0A01, 0xEE10, 0x77FF}));
}

}  // namespace
