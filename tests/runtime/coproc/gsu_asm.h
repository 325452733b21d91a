// A small GSU assembler for tests: one mnemonic a line, every variant
// spelled by its own mnemonic with the ALT prefix it needs emitted first
// ("adc r3" is ALT1 ADC; "add #3" is ALT2), and the prefixes on their own
// ("alt1", "to r3", "with r1", "from r2"). Registers are "rN"; numbers are
// "$hex" or decimal; "name:" defines a label, which branches take as their
// target and "iwt rN,#name" as its value (at `origin`). Unknown text fails
// the test.
#ifndef QUILLON_TESTS_GSU_ASM_H
#define QUILLON_TESTS_GSU_ASM_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gsu_asm_detail {

// opcode base, the ALT prefix (0: none, else $3D-$3F), operand kind.
enum Kind { kNone, kReg, kImm4, kLink, kBranch, kIbt, kIwt, kShort, kLong, kShortStore, kLongStore };
// For every kind that ORs an operand into the opcode, the low nibble of base is zero, so a
// register number or a 4-bit immediate fits there without disturbing the row.
struct Op {
  uint8_t base, prefix;
  Kind kind;
};

// Keys ending in '#' are the immediate forms, which gsu_asm picks when the operand text holds a
// '#'. Some register numbers land on another instruction's opcode: "and r0" emits $70, the same
// byte as "merge", and nothing here rejects it.
inline const std::map<std::string, Op>& table() {
  static const std::map<std::string, Op> t = {
      {"stop", {0x00, 0, kNone}},     {"nop", {0x01, 0, kNone}},      {"cache", {0x02, 0, kNone}},
      {"lsr", {0x03, 0, kNone}},      {"rol", {0x04, 0, kNone}},      {"bra", {0x05, 0, kBranch}},
      {"bge", {0x06, 0, kBranch}},    {"blt", {0x07, 0, kBranch}},    {"bne", {0x08, 0, kBranch}},
      {"beq", {0x09, 0, kBranch}},    {"bpl", {0x0A, 0, kBranch}},    {"bmi", {0x0B, 0, kBranch}},
      {"bcc", {0x0C, 0, kBranch}},    {"bcs", {0x0D, 0, kBranch}},    {"bvc", {0x0E, 0, kBranch}},
      {"bvs", {0x0F, 0, kBranch}},    {"to", {0x10, 0, kReg}},        {"with", {0x20, 0, kReg}},
      {"stw", {0x30, 0, kReg}},       {"stb", {0x30, 0x3D, kReg}},    {"loop", {0x3C, 0, kNone}},
      {"alt1", {0x3D, 0, kNone}},     {"alt2", {0x3E, 0, kNone}},     {"alt3", {0x3F, 0, kNone}},
      {"ldw", {0x40, 0, kReg}},       {"ldb", {0x40, 0x3D, kReg}},    {"plot", {0x4C, 0, kNone}},
      {"rpix", {0x4C, 0x3D, kNone}},  {"swap", {0x4D, 0, kNone}},     {"color", {0x4E, 0, kNone}},
      {"cmode", {0x4E, 0x3D, kNone}}, {"not", {0x4F, 0, kNone}},      {"add", {0x50, 0, kReg}},
      {"adc", {0x50, 0x3D, kReg}},    {"add#", {0x50, 0x3E, kImm4}},  {"adc#", {0x50, 0x3F, kImm4}},
      {"sub", {0x60, 0, kReg}},       {"sbc", {0x60, 0x3D, kReg}},    {"sub#", {0x60, 0x3E, kImm4}},
      {"cmp", {0x60, 0x3F, kReg}},    {"merge", {0x70, 0, kNone}},    {"and", {0x70, 0, kReg}},
      {"bic", {0x70, 0x3D, kReg}},    {"and#", {0x70, 0x3E, kImm4}},  {"bic#", {0x70, 0x3F, kImm4}},
      {"mult", {0x80, 0, kReg}},      {"umult", {0x80, 0x3D, kReg}},  {"mult#", {0x80, 0x3E, kImm4}},
      {"umult#", {0x80, 0x3F, kImm4}}, {"sbk", {0x90, 0, kNone}},     {"link", {0x90, 0, kLink}},
      {"sex", {0x95, 0, kNone}},      {"asr", {0x96, 0, kNone}},      {"div2", {0x96, 0x3D, kNone}},
      {"ror", {0x97, 0, kNone}},      {"jmp", {0x90, 0, kReg}},       {"ljmp", {0x90, 0x3D, kReg}},
      {"lob", {0x9E, 0, kNone}},      {"fmult", {0x9F, 0, kNone}},    {"lmult", {0x9F, 0x3D, kNone}},
      {"ibt", {0xA0, 0, kIbt}},       {"lms", {0xA0, 0x3D, kShort}},  {"sms", {0xA0, 0x3E, kShortStore}},
      {"from", {0xB0, 0, kReg}},      {"hib", {0xC0, 0, kNone}},      {"or", {0xC0, 0, kReg}},
      {"xor", {0xC0, 0x3D, kReg}},    {"or#", {0xC0, 0x3E, kImm4}},   {"xor#", {0xC0, 0x3F, kImm4}},
      {"inc", {0xD0, 0, kReg}},       {"getc", {0xDF, 0, kNone}},     {"ramb", {0xDF, 0x3E, kNone}},
      {"romb", {0xDF, 0x3F, kNone}},  {"dec", {0xE0, 0, kReg}},       {"getb", {0xEF, 0, kNone}},
      {"getbh", {0xEF, 0x3D, kNone}}, {"getbl", {0xEF, 0x3E, kNone}}, {"getbs", {0xEF, 0x3F, kNone}},
      {"iwt", {0xF0, 0, kIwt}},       {"lm", {0xF0, 0x3D, kLong}},    {"sm", {0xF0, 0x3E, kLongStore}},
  };
  return t;
}

// Because spaces, parentheses and '#' are dropped, "($1FE),r3" yields "$1FE" and "r3". A caller
// that must tell an immediate from a register has to look at the unsplit text. An empty operand
// between commas is kept as an empty string, while one after the last comma is not.
inline std::vector<std::string> split_args(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else if (c != ' ' && c != '(' && c != ')' && c != '#') {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace gsu_asm_detail

// Two passes over the same lines: the first collects label addresses, the second emits bytes with
// forward references resolved. This works because an instruction's length depends on its text and
// never on an operand's value, so both passes place labels alike. Errors are non-fatal test
// failures, and assembly goes on.
inline std::vector<uint8_t> gsu_asm(const std::vector<std::string>& lines, uint16_t origin = 0x8000) {
  using namespace gsu_asm_detail;
  // Declared outside the pass loop so that the second pass sees the labels of the first.
  std::map<std::string, uint16_t> labels;
  std::vector<uint8_t> out;
  for (int pass = 0; pass < 2; pass++) {
    out.clear();
    auto value = [&](const std::string& t) -> long {
      if (t.empty()) return 0;
      if (t[0] == '$') return std::strtol(t.c_str() + 1, nullptr, 16);
      // The digit test lets a label start with 'r', such as "row"; one like "r2x" would be read as
      // register 2.
      if (t[0] == 'r' && t.size() > 1 && isdigit((unsigned char)t[1])) return std::strtol(t.c_str() + 1, nullptr, 10);
      if (isdigit((unsigned char)t[0]) || t[0] == '-') return std::strtol(t.c_str(), nullptr, 10);
      const auto it = labels.find(t);
      if (it != labels.end()) return it->second;
      // In the first pass an unknown name may be a label further down, so origin stands in for it
      // and those bytes are discarded.
      if (pass == 1) ADD_FAILURE() << "gsu_asm: unknown label " << t;
      return origin;
    };
    for (const std::string& line : lines) {
      std::istringstream in(line);
      std::string m, rest;
      in >> m;
      std::getline(in, rest);
      if (m.empty()) continue;
      if (m.back() == ':') {
        labels[m.substr(0, m.size() - 1)] = (uint16_t)(origin + out.size());
        continue;
      }
      // "move r5,r1" gives $21 $15. MOVES names the destination in WITH and the source in FROM:
      // "moves r7,r2" gives $27 $B2. Register numbers are not masked here, and a missing operand
      // makes at() throw.
      if (m == "move" || m == "moves") {  // "move rD,rS": WITH rS, then TO or FROM
        const std::vector<std::string> a = split_args(rest);
        if (m == "move") {
          out.push_back((uint8_t)(0x20 | value(a.at(1))));
          out.push_back((uint8_t)(0x10 | value(a.at(0))));
        } else {
          out.push_back((uint8_t)(0x20 | value(a.at(0))));
          out.push_back((uint8_t)(0xB0 | value(a.at(1))));
        }
        continue;
      }
      const std::vector<std::string> a = split_args(rest);
      std::string key = m;
      // "add #3" becomes "add#" and emits $3E $53. "ibt r3,#$80" and "link #4" have no '#' entry,
      // so they keep their plain key.
      if (!a.empty() && rest.find('#') != std::string::npos && table().count(m + "#")) key = m + "#";
      const auto it = table().find(key);
      if (it == table().end()) {
        ADD_FAILURE() << "gsu_asm: unknown line \"" << line << "\"";
        continue;
      }
      const Op& op = it->second;
      if (op.prefix) out.push_back(op.prefix);
      // A missing operand counts as 0.
      const auto arg = [&](size_t i) { return i < a.size() ? value(a[i]) : 0; };
      switch (op.kind) {
        case kNone: out.push_back(op.base); break;
        case kReg:
        case kImm4:
        case kLink: out.push_back((uint8_t)(op.base | (arg(0) & 15))); break;
        case kBranch: {
          out.push_back(op.base);
          const long target = arg(0);
          // A numeric operand is the displacement itself, so "bra 0" emits a zero byte; only a
          // name is turned into a distance.
          const bool label = !a.empty() && !(isdigit((unsigned char)a[0][0]) || a[0][0] == '-' || a[0][0] == '$');
          // The distance counts from the byte after the displacement. With the opcode at $8000 and
          // the label at $8006, out.size() is 1 here, giving $8006 - $8002 = 4. Targets must lie
          // within -128 to 127 bytes, since only the low byte is kept.
          const long offset = label ? target - (long)(origin + out.size() + 1) : target;
          out.push_back((uint8_t)offset);
          break;
        }
        case kIbt:
          out.push_back((uint8_t)(op.base | (arg(0) & 15)));
          out.push_back((uint8_t)arg(1));
          break;
        case kIwt:
        case kLong: {
          out.push_back((uint8_t)(op.base | (arg(0) & 15)));
          const long v = arg(1);
          // Low byte first: "iwt r9,#$1234" emits $F9 $34 $12.
          out.push_back((uint8_t)v);
          out.push_back((uint8_t)(v >> 8));
          break;
        }
        case kLongStore: {  // "sm ($1234),r3"
          // Stores name the address first, so the register is operand 1 and the address operand 0,
          // the reverse of the load forms.
          out.push_back((uint8_t)(op.base | (arg(1) & 15)));
          const long v = arg(0);
          out.push_back((uint8_t)v);
          out.push_back((uint8_t)(v >> 8));
          break;
        }
        case kShort:  // "lms r3,($24)": the byte is the word address / 2
          out.push_back((uint8_t)(op.base | (arg(0) & 15)));
          out.push_back((uint8_t)(arg(1) / 2));
          break;
        case kShortStore:
          out.push_back((uint8_t)(op.base | (arg(1) & 15)));
          // "sms ($1FE),r3" stores $FF, the largest value the byte holds; an odd address loses its
          // low bit.
          out.push_back((uint8_t)(arg(0) / 2));
          break;
      }
    }
  }
  return out;
}

#endif
