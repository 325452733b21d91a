// The uPD77C25 test assembler: name tables and the four word layouts.
#include "tests/runtime/coproc/upd77c25_asm.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace upd {

namespace {

// Turns a line of text into one 24-bit instruction word. The first word of the line selects the
// layout, and each name becomes the number of its position in a table, so the order of these
// tables is the encoding itself. Bad input throws std::invalid_argument with the whole line
// quoted. The resulting words can be packed to and from bytes or placed straight into a Dsp1's
// program ROM.
const char* const kSources[16] = {"trb", "a",  "b",  "tr", "dp",  "rp", "rom", "sgn",
                                  "drq", "dr", "sr", "si", "si2", "k",  "l",   "ram"};
// Not the same numbering as the sources: "k" is 13 there and 10 here, so the two tables cannot be
// swapped.
const char* const kDestinations[16] = {"none", "a", "b",   "tr",  "dp", "rp", "drq", "sr",
                                       "so",   "so2", "k", "klr", "klm", "l", "trb", "ram"};
const char* const kAlu[16] = {"nop", "or",  "and",  "xor",  "sub",  "add",  "sbb",  "adc",
                              "dec", "inc", "not",  "sar1", "rcl1", "sll2", "sll4", "xchg"};
const char* const kPSelect[4] = {"ram", "idb", "m", "n"};
const char* const kDpModifier[4] = {"keep", "inc", "dec", "clr"};
const char* const kAccumulator[2] = {"a", "b"};

// Being noreturn lets lookup() and condition() end in a call to it without a return value.
[[noreturn]] void fail(const std::string& what, const std::string& line) {
  throw std::invalid_argument(what + " in \"" + line + "\"");
}

// n must be the table's real length, since the tables carry no end mark.
unsigned lookup(const char* const* table, unsigned n, const std::string& name, const std::string& line) {
  for (unsigned i = 0; i < n; ++i)
    if (name == table[i]) return i;
  fail("unknown name \"" + name + "\"", line);
}

unsigned number(const std::string& text, unsigned limit, const std::string& line) {
  if (text.empty()) fail("missing number", line);
  size_t used = 0;
  unsigned long v = 0;
  try {
    // A leading $ means hexadecimal, anything else decimal.
    v = text[0] == '$' ? std::stoul(text.substr(1), &used, 16) : std::stoul(text, &used, 10);
  } catch (const std::exception&) {
    fail("bad number \"" + text + "\"", line);
  }
  // The whole text must be consumed, counting the $: "$7FF" uses 3 + 1 = 4 characters and passes,
  // while "12x" stops after 2 of 3 and fails.
  if (used + (text[0] == '$') != text.size() || v > limit) fail("bad number \"" + text + "\"", line);
  return (unsigned)v;
}

// Names are tried first; a raw number up to nine bits is also taken, so a test can use codes that
// have no name.
unsigned condition(const std::string& name, const std::string& line) {
  for (size_t i = 0; i < kConditionCount; ++i)
    if (name == kConditions[i].name) return kConditions[i].code;
  if (!name.empty() && (name[0] == '$' || std::isdigit((unsigned char)name[0])))
    return number(name, 0x1FF, line);
  fail("unknown condition \"" + name + "\"", line);
}

uint32_t op_word(unsigned kind, const std::vector<std::string>& args, const std::string& line) {
  // A field that is left out stays 0, the first name in its table. A key given twice takes its
  // last value.
  unsigned p = 0, alu = 0, acc = 0, dpl = 0, dpx = 0, rpdec = 0, src = 0, dst = 0;
  for (const std::string& a : args) {
    const size_t eq = a.find('=');
    if (eq == std::string::npos) fail("expected key=value, got \"" + a + "\"", line);
    const std::string key = a.substr(0, eq), value = a.substr(eq + 1);
    if (key == "alu") alu = lookup(kAlu, 16, value, line);
    else if (key == "acc") acc = lookup(kAccumulator, 2, value, line);
    else if (key == "p") p = lookup(kPSelect, 4, value, line);
    else if (key == "src") src = lookup(kSources, 16, value, line);
    else if (key == "dst") dst = lookup(kDestinations, 16, value, line);
    else if (key == "dp") dpl = lookup(kDpModifier, 4, value, line);
    else if (key == "dpx") dpx = number(value, 15, line);
    else if (key == "rp" && value == "dec") rpdec = 1;
    else fail("unknown field \"" + a + "\"", line);
  }
  // "op alu=add p=idb src=dr dst=a" has alu 5, p 1, src 9 and dst 1, which gives 0x150091. The
  // same fields under "rt" set bit 22 and give 0x550091.
  return kind << 22 | p << 20 | alu << 16 | acc << 15 | dpl << 13 | dpx << 9 | rpdec << 8 | src << 4 | dst;
}

}  // namespace

const Condition kConditions[] = {
    {"jso", 0x000},    {"jmp", 0x100},    {"jmp2", 0x101},   {"call", 0x140},   {"call2", 0x141},
    {"jnca", 0x080},   {"jca", 0x082},    {"jncb", 0x084},   {"jcb", 0x086},    {"jnza", 0x088},
    {"jza", 0x08A},    {"jnzb", 0x08C},   {"jzb", 0x08E},    {"jnova0", 0x090}, {"jova0", 0x092},
    {"jnovb0", 0x094}, {"jovb0", 0x096},  {"jnova1", 0x098}, {"jova1", 0x09A},  {"jnovb1", 0x09C},
    {"jovb1", 0x09E},  {"jnsa0", 0x0A0},  {"jsa0", 0x0A2},   {"jnsb0", 0x0A4},  {"jsb0", 0x0A6},
    {"jnsa1", 0x0A8},  {"jsa1", 0x0AA},   {"jnsb1", 0x0AC},  {"jsb1", 0x0AE},   {"jdpl0", 0x0B0},
    {"jdpln0", 0x0B1}, {"jdplf", 0x0B2},  {"jdplnf", 0x0B3}, {"jnsiak", 0x0B4}, {"jsiak", 0x0B6},
    {"jnsoak", 0x0B8}, {"jsoak", 0x0BA},  {"jnrqm", 0x0BC},  {"jrqm", 0x0BE},
};
// Counted here, where the array's length is known, so the table can grow without another edit.
const size_t kConditionCount = sizeof kConditions / sizeof kConditions[0];

uint32_t assemble_line(const std::string& line) {
  // Drops everything after a semicolon; without one, find returns npos and the whole line is kept.
  std::istringstream in(line.substr(0, line.find(';')));
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  // A line holding only a comment is an error too, so each accepted line yields exactly one word.
  if (t.empty()) fail("empty line", line);
  const std::string kind = t[0];
  const std::vector<std::string> args(t.begin() + 1, t.end());
  if (kind == "op") return op_word(0, args, line);
  if (kind == "rt") return op_word(1, args, line);
  if (kind == "jp") {
    if (args.size() != 2) fail("jp takes a condition and an address", line);
    // "jp jmp $010" gives 0x800000 | 0x200000 | 0x40 = 0xA00040; the low two bits stay clear.
    return 2u << 22 | condition(args[0], line) << 13 | number(args[1], 0x7FF, line) << 2;
  }
  if (kind == "ld") {
    if (args.size() != 2) fail("ld takes a value and a destination", line);
    // "ld $1234 a" gives 0xC00000 | 0x48D00 | 1 = 0xC48D01.
    return 3u << 22 | number(args[0], 0xFFFF, line) << 6 | lookup(kDestinations, 16, args[1], line);
  }
  fail("unknown kind \"" + kind + "\"", line);
}

std::vector<uint32_t> assemble(const std::vector<std::string>& lines) {
  std::vector<uint32_t> w;
  for (const std::string& l : lines) w.push_back(assemble_line(l));
  return w;
}

// Three bytes per word, low byte first: 0x150091 becomes 91 00 15. Bits above 23 are dropped.
std::vector<uint8_t> to_bytes(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> b;
  for (uint32_t w : words) {
    b.push_back((uint8_t)w);
    b.push_back((uint8_t)(w >> 8));
    b.push_back((uint8_t)(w >> 16));
  }
  return b;
}

std::vector<uint32_t> from_bytes(const std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> w;
  // One or two bytes left over at the end do not form a word and are ignored.
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    w.push_back((uint32_t)(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16));
  return w;
}

// Selects the mode and the firmware flag first, so both are in place when the reset runs.
void use_instruction_level(Dsp1* d, bool firmware_present) {
  d->hleMode = 0;
  d->firmwarePresent = firmware_present ? 1u : 0u;
  dsp1_reset(d);
}

void load_program(Dsp1* d, const std::vector<uint32_t>& words) {
  // Words past the 2,048th are ignored, and a shorter program leaves the rest of the ROM as it
  // was.
  for (size_t i = 0; i < words.size() && i < 2048; ++i) d->programRom[i] = words[i] & 0xFFFFFF;
}

}  // namespace upd
