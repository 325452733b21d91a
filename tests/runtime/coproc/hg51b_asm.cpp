/*
 * Turns HG51B assembly text into 16-bit instruction words in two passes. The first strips
 * comments, records labels and splits each instruction into a mnemonic and operands; the second
 * finds the mnemonic in a table and ORs the encoded operands into its base word. Labels are
 * complete before any encoding starts, so a jump may name a label further down. Bad input throws
 * std::invalid_argument with the line number and text. The mnemonic and register tables are built
 * on first use and only read afterwards.
 */
#include "tests/runtime/coproc/hg51b_asm.h"

#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

namespace hg51b {
namespace {

// Operand fields and where they go in the word.
enum class F {
  Shift,   // pre-shift 0/1/8/16, bits 8-9
  Reg,     // register operand, bits 0-6
  Imm8,    // bits 0-7
  Imm10,   // bits 0-9 (RDROM)
  Target,  // PC within the page, bits 0-7
  Index,   // R0-R15 by number or name, bits 0-3
  Count,   // shift count, bits 0-4
  Bit,     // skip condition, bit 0
  Byte,    // byte of RAM data 0-2, bits 8-9
  Word,    // a raw word (".word")
};

// One mnemonic with its opcode bits and its operands in source order. The length of fields is also
// the exact number of operands the mnemonic takes.
struct Row {
  const char* name;
  uint16_t base;
  std::vector<F> fields;
};

// In each row the operand bits are clear in the base and do not overlap each other, because
// assemble() simply ORs them together. A new row has to keep to that. Example: "add 8, r2" is
// 0x8000 | 0x200 | 0x62 = 0x8262.
const std::vector<Row>& rows() {
  static const std::vector<Row> t = {
      {".word", 0x0000, {F::Word}},
      {"nop", 0x0000, {}},
      {"jmp", 0x0800, {F::Target}},   {"jmpf", 0x0A00, {F::Target}},
      {"jz", 0x0C00, {F::Target}},    {"jzf", 0x0E00, {F::Target}},
      {"jc", 0x1000, {F::Target}},    {"jcf", 0x1200, {F::Target}},
      {"jn", 0x1400, {F::Target}},    {"jnf", 0x1600, {F::Target}},
      {"jv", 0x1800, {F::Target}},    {"jvf", 0x1A00, {F::Target}},
      {"wait", 0x1C00, {}},
      {"skipv", 0x2400, {F::Bit}},    {"skipc", 0x2500, {F::Bit}},
      {"skipz", 0x2600, {F::Bit}},    {"skipn", 0x2700, {F::Bit}},
      {"call", 0x2800, {F::Target}},  {"callf", 0x2A00, {F::Target}},
      {"callz", 0x2C00, {F::Target}}, {"callzf", 0x2E00, {F::Target}},
      {"callc", 0x3000, {F::Target}}, {"callcf", 0x3200, {F::Target}},
      {"calln", 0x3400, {F::Target}}, {"callnf", 0x3600, {F::Target}},
      {"callv", 0x3800, {F::Target}}, {"callvf", 0x3A00, {F::Target}},
      {"ret", 0x3C00, {}},
      {"incmar", 0x4000, {}},
      {"rcmp", 0x4800, {F::Shift, F::Reg}}, {"rcmpi", 0x4C00, {F::Shift, F::Imm8}},
      {"cmp", 0x5000, {F::Shift, F::Reg}},  {"cmpi", 0x5400, {F::Shift, F::Imm8}},
      {"sext8", 0x5900, {}},          {"sext16", 0x5A00, {}},
      {"lda", 0x6000, {F::Reg}},      {"ldmdr", 0x6100, {F::Reg}},
      {"ldmar", 0x6200, {F::Reg}},    {"ldp", 0x6300, {F::Index}},
      {"ldai", 0x6400, {F::Imm8}},    {"ldmdri", 0x6500, {F::Imm8}},
      {"ldmari", 0x6600, {F::Imm8}},  {"ldpi", 0x6700, {F::Imm8}},
      {"ldram", 0x6800, {F::Byte}},   {"ldramd", 0x6C00, {F::Byte, F::Imm8}},
      {"rdrom", 0x7000, {}},          {"rdromi", 0x7400, {F::Imm10}},
      {"ldpl", 0x7C00, {F::Imm8}},    {"ldph", 0x7D00, {F::Imm8}},
      {"add", 0x8000, {F::Shift, F::Reg}},  {"addi", 0x8400, {F::Shift, F::Imm8}},
      {"rsub", 0x8800, {F::Shift, F::Reg}}, {"rsubi", 0x8C00, {F::Shift, F::Imm8}},
      {"sub", 0x9000, {F::Shift, F::Reg}},  {"subi", 0x9400, {F::Shift, F::Imm8}},
      {"mul", 0x9800, {F::Reg}},      {"muli", 0x9C00, {F::Imm8}},
      {"xnor", 0xA000, {F::Shift, F::Reg}}, {"xnori", 0xA400, {F::Shift, F::Imm8}},
      {"xor", 0xA800, {F::Shift, F::Reg}},  {"xori", 0xAC00, {F::Shift, F::Imm8}},
      {"and", 0xB000, {F::Shift, F::Reg}},  {"andi", 0xB400, {F::Shift, F::Imm8}},
      {"or", 0xB800, {F::Shift, F::Reg}},   {"ori", 0xBC00, {F::Shift, F::Imm8}},
      {"shr", 0xC000, {F::Reg}},      {"shri", 0xC400, {F::Count}},
      {"asr", 0xC800, {F::Reg}},      {"asri", 0xCC00, {F::Count}},
      {"ror", 0xD000, {F::Reg}},      {"rori", 0xD400, {F::Count}},
      {"shl", 0xD800, {F::Reg}},      {"shli", 0xDC00, {F::Count}},
      {"sta", 0xE000, {F::Reg}},      {"stmdr", 0xE100, {F::Reg}},
      {"stram", 0xE800, {F::Byte}},   {"stramd", 0xEC00, {F::Byte, F::Imm8}},
      {"xchg", 0xF000, {F::Index}},
      {"clear", 0xF800, {}},
      {"stop", 0xFC00, {}},
  };
  return t;
}

// Maps register names to their 7-bit operand codes. Names are matched exactly, in lower case.
const std::map<std::string, unsigned>& registers() {
  static const std::map<std::string, unsigned> m = [] {
    std::map<std::string, unsigned> r = {
        {"prodhi", 0x01}, {"prodlo", 0x02}, {"mdr", 0x03},    {"romdata", 0x08},
        {"ramdata", 0x0C}, {"mar", 0x13},   {"dpr", 0x1C},    {"pc", 0x20},
        {"p", 0x28},      {"busrom", 0x2E}, {"busram", 0x2F},
    };
    // R0-R15 become 0x60-0x6F and K0-K15 become 0x50-0x5F. The R codes must stay the highest in
    // the map, since field() recognises an R register by a code of at least 0x60.
    for (unsigned i = 0; i < 16; ++i) {
      r["r" + std::to_string(i)] = 0x60 + i;
      r["k" + std::to_string(i)] = 0x50 + i;
    }
    return r;
  }();
  return m;
}

// Strips white space at both ends; a string of nothing but spaces comes back empty.
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Reads an unsigned number in decimal, or in hex after $ or 0x. It returns false for an empty
// string, a sign, a stray character or a value above 24 bits, and sets v only on success.
bool number(const std::string& s, unsigned& v) {
  if (s.empty()) return false;
  size_t at = 0;
  int base = 10;
  if (s[0] == '$') {
    at = 1;
    base = 16;
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    at = 2;
    base = 16;
  }
  // A prefix with no digits after it, such as a lone $, is not a number.
  if (at >= s.size()) return false;
  unsigned long r = 0;
  for (size_t i = at; i < s.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(s[i]));
    // 99 is above both bases, so one comparison rejects foreign characters as well as hex letters
    // in a decimal number.
    const int d = std::isdigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
    if (d >= base) return false;
    r = r * base + d;
    // Checking after every digit keeps r small enough that the next multiplication cannot
    // overflow, however long the input is.
    if (r > 0xFFFFFF) return false;
  }
  v = static_cast<unsigned>(r);
  return true;
}

// An instruction from the first pass. The source line number counts from 1, and the untouched text
// is kept for error messages.
struct Line {
  int number;
  std::string text, mnemonic;
  std::vector<std::string> operands;
};

// It never returns, which is why cases in field() can end with a call to it and need no break.
[[noreturn]] void fail(const Line& l, const std::string& why) {
  throw std::invalid_argument("hg51b line " + std::to_string(l.number) + " \"" + l.text +
                              "\": " + why);
}

// Encodes one operand and returns it already shifted to its place in the word, ready to be ORed
// in.
uint16_t field(const Line& l, F f, const std::string& op,
               const std::map<std::string, unsigned>& labels) {
  unsigned v = 0;
  auto bounded = [&](unsigned max) -> uint16_t {
    if (!number(op, v) || v > max) fail(l, "operand " + op + " is not a number up to " + std::to_string(max));
    return static_cast<uint16_t>(v);
  };
  switch (f) {
    // The four allowed distances are coded 0 to 3 in bits 8-9. They are compared as text, so $8 is
    // refused where 8 is accepted.
    case F::Shift:
      if (op == "0") return 0x000;
      if (op == "1") return 0x100;
      if (op == "8") return 0x200;
      if (op == "16") return 0x300;
      fail(l, "pre-shift " + op + " is not 0, 1, 8 or 16");
    case F::Reg: {
      const auto it = registers().find(op);
      if (it != registers().end()) return static_cast<uint16_t>(it->second);
      // A register without a name can be given by its code after @, below 0x80: @$2E is the same
      // as busrom.
      if (op.size() > 1 && op[0] == '@' && number(op.substr(1), v) && v < 0x80) return static_cast<uint16_t>(v);
      fail(l, "unknown register " + op);
    }
    case F::Index: {
      const auto it = registers().find(op);
      // The low four bits of an R code are its index, so r5 (0x65) gives 5. Other register names
      // fall through and fail as numbers.
      if (it != registers().end() && it->second >= 0x60) return static_cast<uint16_t>(it->second & 15);
      return bounded(15);
    }
    // Labels are tried before numbers. Just the position within the 256-word page is encoded: a
    // label at word 0x105 gives 0x05.
    case F::Target: {
      const auto it = labels.find(op);
      if (it != labels.end()) return static_cast<uint16_t>(it->second & 0xFF);
      return bounded(0xFF);
    }
    case F::Imm8: return bounded(0xFF);
    case F::Imm10: return bounded(0x3FF);
    case F::Count: return bounded(31);
    case F::Bit: return bounded(1);
    case F::Byte: return static_cast<uint16_t>(bounded(2) << 8);
    case F::Word: return bounded(0xFFFF);
  }
  fail(l, "bad field");
}

}  // namespace

// Returns one word per instruction in source order. Empty source gives an empty result.
std::vector<uint16_t> assemble(const std::string& source) {
  std::vector<Line> lines;
  std::map<std::string, unsigned> labels;
  std::istringstream in(source);
  std::string raw;
  for (int n = 1; std::getline(in, raw); ++n) {
    Line l{n, raw, {}, {}};
    // Without a semicolon find() returns npos, and substr then takes the whole line.
    std::string s = trim(raw.substr(0, raw.find(';')));
    const size_t colon = s.find(':');
    if (colon != std::string::npos) {
      const std::string name = trim(s.substr(0, colon));
      if (name.empty() || labels.count(name)) fail(l, "empty or repeated label");
      // Each instruction makes exactly one word, so the number of instructions so far is the
      // label's word address. A label alone on its line names the next instruction.
      labels[name] = static_cast<unsigned>(lines.size());
      s = trim(s.substr(colon + 1));
    }
    // Blank lines, comments and lone labels add no word and so do not shift later labels.
    if (s.empty()) continue;
    const size_t space = s.find_first_of(" \t");
    l.mnemonic = s.substr(0, space);
    if (space != std::string::npos) {
      std::istringstream ops(s.substr(space));
      for (std::string op; std::getline(ops, op, ',');) l.operands.push_back(trim(op));
    }
    lines.push_back(l);
  }
  std::vector<uint16_t> words;
  for (const Line& l : lines) {
    const Row* row = nullptr;
    for (const Row& r : rows())
      if (l.mnemonic == r.name) row = &r;
    if (!row) fail(l, "unknown mnemonic");
    // The equal counts also make it valid to index operands by the row's fields in the loop below.
    if (l.operands.size() != row->fields.size())
      fail(l, "takes " + std::to_string(row->fields.size()) + " operands");
    uint16_t w = row->base;
    for (size_t i = 0; i < row->fields.size(); ++i) w |= field(l, row->fields[i], l.operands[i], labels);
    words.push_back(w);
  }
  return words;
}

}  // namespace hg51b
