/*
 * Turns a text script into a list of entries and plays it against the running machine, one
 * script_step call per field. script_load checks and parses the whole file first; a wait makes no
 * entry but is added to the one after it. script_step then writes the forced bytes, counts down
 * the current entry's wait, and runs it: one-shot entries follow each other within one call, timed
 * ones take one call per field, and the result is the buttons held. All progress is kept in
 * g_script, and the machine is reached through the hooks of command_machine_ops, which may each be
 * null.
 */
#include "host/loop/input_script_cmd.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/base/host_log.h"
#include "host/base/text_util.h"
#include "host/loop/commands.h"
#include "host/loop/main_loop.h"
#include "host/ui/save_menu.h"
#include "runtime/file/regular_file.h"

namespace {

// Lines of at most 255 bytes, one command each: 16 MiB is hours of
// frame-by-frame commands.
constexpr uint64_t kScriptFileLimit = 16u << 20;
constexpr size_t kScriptLineLimit = 255;

// Bytes that script_pokes_apply writes again at each call. The record has its own copy and stays
// until script_clear.
struct ForcedPoke {
  uint32_t address;
  std::vector<uint8_t> data;
};

// Position equal to the number of entries means the script has run out. The field remaining counts
// the wait while state is 1 and the duration while it is 0. In ports, bit 0 stands for port 1 and
// bit 1 for port 2. Where failed is set, quit is set with it.
struct Script {
  std::vector<ScriptEntry> entries;
  std::vector<ForcedPoke> forced;
  int position = 0;
  int state = 1;  // 1 counting the entry's wait, 0 running it
  int32_t remaining = 0;
  uint32_t ports = 0;
  bool quit = false;
  bool failed = false;
};

Script g_script;

// Entries are copied as plain values, so the one in g_script.entries owns these two blocks. The
// pointers are cleared so that a second call does no harm.
void entry_free(ScriptEntry& e) {
  free(e.data);
  free(e.dump_name);
  e.data = nullptr;
  e.dump_name = nullptr;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  const auto blank = [&](size_t k) { return line[k] == ' ' || line[k] == '\t' || line[k] == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && blank(i)) i++;
    if (i >= line.size()) break;
    const size_t start = i;
    while (i < line.size() && !blank(i)) i++;
    out.emplace_back(line, start, i - start);
  }
  return out;
}

// The whole word as a number of the base, nothing left over; hex numbers may
// carry C's 0x prefix.
bool whole_number(const std::string& s, int base, long long lo, long long hi, long long* out) {
  // strtoll would take a leading plus sign, and a minus sign in hex, so both are refused first.
  if (s.empty() || s[0] == '+' || (base == 16 && s[0] == '-')) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = strtoll(s.c_str(), &end, base);
  // A tail such as the x in 12x leaves end short of the terminator, and a number too large for
  // long long sets errno; both are refused.
  if (end == s.c_str() || *end || errno || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool parse_hex(const std::string& s, uint32_t limit, uint32_t* out) {
  long long v = 0;
  if (!whole_number(s, 16, 0, limit, &v)) return false;
  *out = (uint32_t)v;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An even run of hex digits (at most 255 characters), at least one byte.
bool parse_bytes(const std::string& s, std::vector<uint8_t>* out) {
  if (s.empty() || s.size() > 255 || s.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    const int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The first digit is the high half: 1F gives 1 << 4 | 15, which is 0x1F.
    out->push_back((uint8_t)(hi << 4 | lo));
  }
  return true;
}

// The optional decimal count at w[i], from lo up.
bool count_word(const std::vector<std::string>& w, size_t i, long long lo, int fallback, int32_t* out) {
  // The fallback stands in only for a missing word; a word that is there but does not parse fails
  // the call.
  if (i >= w.size()) {
    *out = fallback;
    return true;
  }
  long long v = 0;
  if (!whole_number(w[i], 10, lo, INT32_MAX, &v)) return false;
  *out = (int32_t)v;
  return true;
}

// Begins the entry at the current position with its wait. Past the last entry there is nothing to
// wait for, and script_step returns before using it.
void start_entry() {
  Script& s = g_script;
  s.state = 1;
  s.remaining = s.position < (int)s.entries.size() ? s.entries[(size_t)s.position].wait : 0;
}

void advance() {
  g_script.position++;
  start_entry();
}

const CommandMachineOps* ops() { return command_machine_ops(); }

// Without the hook the field number is 0, and wram below gives null; callers have to expect both.
uint32_t frame_number() { return ops()->frame_number ? ops()->frame_number() : 0; }

uint8_t* wram() { return ops()->wram ? ops()->wram() : nullptr; }

// The one-shot entries; false while an until does not hold yet.
bool act_now(ScriptEntry& e) {
  Script& s = g_script;
  const uint32_t f = frame_number();
  if (e.kind & SCRIPT_KIND_UNTIL) {
    const uint8_t* ram = wram();
    uint32_t v = 0;
    // The 16-bit value is read low byte first: bytes 34 12 compare as 0x1234. parse_line keeps
    // such an address at 1FFFE or below, so address + 1 is still in work RAM.
    if (ram) v = e.until_width == 2 ? (uint32_t)(ram[e.address] | ram[e.address + 1] << 8) : ram[e.address];
    // until_value is a signed 16-bit field, so FFFF is held as -1; going through uint16_t brings
    // back 0xFFFF.
    const uint32_t want = e.until_width == 2 ? (uint16_t)e.until_value : (uint32_t)(uint16_t)e.until_value;
    // The second != works as an exclusive or: with == the values must match, with != they must
    // differ. Without work RAM neither holds, and the entry runs into its time-out.
    const bool holds = ram && ((v == want) != (e.until_negate != 0));
    if (!holds) {
      e.until_frames++;
      // The count goes up before the test, so a time-out of 2 lets two failed checks pass and ends
      // the run at the third; a time-out of 0 ends it at the first.
      if (e.until_frames > e.until_timeout) {
        printf("script f=%u until %05X timed out after %d frames\n", f, e.address, e.until_timeout);
        fflush(stdout);
        s.quit = s.failed = true;
      }
      return false;
    }
    printf("script f=%u until %05X ok after %d frames\n", f, e.address, e.until_frames);
  } else if (e.kind & SCRIPT_KIND_DUMP) {
    const char* dir = getenv("QUILLON_DUMP_DIR");
    // Without a dump hook the result is -1, and the line says partial.
    const int r = ops()->dump ? ops()->dump(dir ? dir : "", e.dump_name, f) : -1;
    printf("script f=%u dump %s %s\n", f, e.dump_name, r == 0 ? "ok" : "partial");
  } else if (e.kind & SCRIPT_KIND_HOST) {
    // Command 0 is turbo, with the wanted state in the lowest bit of kind; other numbers go to the
    // command dispatcher.
    if (e.command == 0) {
      const bool on = (e.kind & 1u) != 0;
      host_turbo_set(on);
      printf("script f=%u turbo %s\n", f, on ? "on" : "off");
    } else {
      command_dispatch(e.command, true);
      if (e.command == 79)
        printf("script f=%u screenshot requested\n", f);
      else
        // The span renderer is always the active one.
        printf("script f=%u renderer=%s\n", f, "new");
    }
  } else if (e.kind & SCRIPT_KIND_QUIT) {
    printf("script f=%u quit\n", f);
    s.quit = true;
  }
  fflush(stdout);
  return true;
}

// Runs one field of a timed entry. Buttons are written only for a press, so the caller must set
// them to 0 beforehand.
void act_timed(ScriptEntry& e, uint32_t* buttons) {
  if (e.kind & SCRIPT_KIND_STATE) {
    // The slot sits in the low four bits of kind. Slot 3 becomes command 48 for a save and 28 for
    // a load.
    const int slot = (int)(e.kind & 15u);
    if (e.save) {
      if (ops()->slot_command) ops()->slot_command(45 + slot);
    } else {
      if (ops()->slot_command) ops()->slot_command(25 + slot);
      // A load or a reset breaks the run's continuity and is reported; a save does not and is not.
      if (ops()->timeline_changed) ops()->timeline_changed();
    }
  } else if (e.kind & SCRIPT_KIND_RESET) {
    host_log("console reset");
    if (ops()->machine_reset) ops()->machine_reset();
    if (ops()->timeline_changed) ops()->timeline_changed();
  } else if (e.kind & SCRIPT_KIND_POKE) {
    uint8_t* ram = wram();
    if (ram && e.address + (uint32_t)e.length <= SCRIPT_WRAM_SIZE) memcpy(ram + e.address, e.data, (size_t)e.length);
  } else if (e.kind & SCRIPT_KIND_FORCEPOKE) {
    // script_step has already applied the forced bytes for this call, so a new one is first
    // written at the next script_pokes_apply.
    g_script.forced.push_back(ForcedPoke{e.address, std::vector<uint8_t>(e.data, e.data + e.length)});
  } else {
    *buttons = e.kind & 0xFFFFFFu;
  }
}

// A press carries none of these flags, so it counts as timed, like states, pokes and resets.
bool one_shot(uint32_t kind) {
  return (kind & (SCRIPT_KIND_UNTIL | SCRIPT_KIND_DUMP | SCRIPT_KIND_HOST | SCRIPT_KIND_QUIT)) != 0 &&
         !(kind & (SCRIPT_KIND_STATE | SCRIPT_KIND_POKE | SCRIPT_KIND_FORCEPOKE | SCRIPT_KIND_RESET));
}

// The wait gathered so far goes into the entry, and a duration of 1 makes a timed command last one
// field unless its parser sets another.
ScriptEntry blank(uint32_t kind, int32_t wait) {
  ScriptEntry e{};
  e.kind = kind;
  e.duration = 1;
  e.wait = wait;
  return e;
}


// The pad's buttons by name, with their bits of port 1.
constexpr struct {
  const char* name;
  // Port 2 uses the same bits moved up by 12, so p2:a is 0x100 << 12, or 0x100000.
  uint32_t bit;
} kButtonNames[] = {{"b", 0x001},     {"y", 0x002},    {"select", 0x004}, {"start", 0x008},
                    {"up", 0x010},    {"down", 0x020}, {"left", 0x040},   {"right", 0x080},
                    {"a", 0x100},     {"x", 0x200},    {"l", 0x400},      {"r", 0x800}};

// The buttons of a press, or the reason there are none.
std::string press_buttons(const std::string& text, uint32_t* out) {
  *out = 0;
  // Names are split at +, comma or |, and their bits joined: a+p2:b gives 0x100 | 0x1000 = 0x1100.
  size_t at = 0;
  for (;;) {
    const size_t len = text.find_first_of("+,|", at) == std::string::npos ? text.size() - at
                                                                         : text.find_first_of("+,|", at) - at;
    // Also catches a separator at the end: after the + of "a+" no characters are left, so the
    // length is 0.
    if (len == 0) return "an empty button name in '" + text + "'";
    std::string el = text.substr(at, len);
    std::string name = el;
    int shift = 0;
    if (el.size() > 3 && el[0] == 'p' && (el[1] == '1' || el[1] == '2') && el[2] == ':') {
      shift = el[1] == '2' ? 12 : 0;
      name = el.substr(3);
    }
    bool found = false;
    for (const auto& n : kButtonNames) {
      if (name == n.name) {
        *out |= n.bit << shift;
        found = true;
        break;
      }
    }
    if (!found) return "unknown button '" + el.substr(0, 31) + "'";
    at += len;
    if (at >= text.size()) return "";
    at++;
  }
}

// A state command's slot: the slots the save-state menu shows, 0-11 for its
// slots 1-12 and 12 for its quick slot. Any other text, or none, is refused
// rather than wrapped or defaulted onto a real slot.
bool state_slot(const std::vector<std::string>& w, int* slot) {
  long long v = 0;
  if (w.size() < 2 || !whole_number(w[1], 10, 0, STATE_MENU_SLOTS - 1, &v)) return false;
  *slot = (int)v;
  return true;
}

// The words each command takes, at least and at most.
struct Arity {
  // Both counts include the command word itself, so 1, 1 means a command without arguments.
  const char* name;
  size_t least, most;
};
constexpr Arity kArity[] = {{"wait", 2, 2},      {"press", 2, 3},  {"turbo", 2, 2},    {"screenshot", 1, 1},
                            {"renderer", 2, 2},  {"loadstate", 2, 2}, {"savestate", 2, 2}, {"reset", 1, 1},
                            {"poke", 3, 3},      {"pokefor", 4, 4}, {"forcepoke", 3, 3}, {"until", 5, 5},
                            {"until16", 5, 5},   {"dump", 2, 2},    {"quit", 1, 1}};

// One line's entry, or why the line is not a command (the empty text for
// a line that is blank or a comment).
std::string parse_line(Script& s, const std::string& line, int32_t* wait, ScriptEntry* out, bool* made) {
  *made = false;
  // strtoll stops at a NUL, so a number followed by a NUL and more text would pass for the number
  // alone.
  if (line.find('\0') != std::string::npos) return "a NUL byte inside the line";
  const std::vector<std::string> w = words(line.substr(0, line.find('#')));
  if (w.empty()) return "";
  const std::string& cmd = w[0];
  const Arity* arity = nullptr;
  for (const Arity& a : kArity)
    if (cmd == a.name) arity = &a;
  if (!arity) return "unknown command '" + cmd.substr(0, 63) + "'";
  // The word at index most is the first one too many: for "reset now" that is w[1], now.
  if (w.size() > arity->most) return "unexpected '" + w[arity->most].substr(0, 63) + "' after " + cmd;
  const std::string text = w.size() > 1 ? w[1] : "";
  ScriptEntry e = blank(0, *wait);
  if (cmd == "wait") {
    int32_t n = 0;
    if (w.size() < 2 || !count_word(w, 1, 0, 0, &n)) return "wait takes a number of fields from 0";
    // Waits add up in 64 bits and stop at the end of the entry's 32-bit
    // field: two large waits must not overflow it.
    const int64_t sum = (int64_t)*wait + n;
    *wait = sum > INT32_MAX ? INT32_MAX : (int32_t)sum;
    return "";
  }
  // Only loadstate and savestate go on with too few words, because state_slot checks the count
  // itself. For the other commands this return is what makes w[1], w[2] and w[3] below valid to
  // index.
  if (w.size() < arity->least) {
    static const struct {
      const char* cmd;
      const char* usage;
    } kUsage[] = {{"press", "press takes buttons and a number of fields from 1"},
                  {"turbo", "expected 'turbo on' or 'turbo off'"},
                  {"renderer", "expected 'renderer toggle'"},
                  {"loadstate", ""},
                  {"savestate", ""},
                  {"poke", "poke takes a work-RAM address and hex bytes"},
                  {"forcepoke", "forcepoke takes a work-RAM address and hex bytes"},
                  {"pokefor", "pokefor takes a work-RAM address, hex bytes and a number of fields"},
                  {"until", "until takes an address, == or !=, a value and a time-out in fields"},
                  {"until16", "until16 takes an address, == or !=, a value and a time-out in fields"},
                  {"dump", "dump takes a name"}};
    for (const auto& u : kUsage)
      if (cmd == u.cmd && u.usage[0]) return u.usage;
  }
  if (cmd == "press") {
    uint32_t buttons = 0;
    const std::string why = press_buttons(text, &buttons);
    if (!why.empty()) return why;
    if (!count_word(w, 2, 1, 1, &e.duration)) return "press takes a number of fields from 1";
    e.kind = buttons & 0xFFFFFFu;
    // Notes which ports the script drives: the low 12 bits belong to port 1, the next 12 to port
    // 2.
    if (e.kind & 0xFFFu) s.ports |= 1;
    if (e.kind & 0xFFF000u) s.ports |= 2;
  } else if (cmd == "turbo") {
    if (text != "on" && text != "off") return "expected 'turbo on' or 'turbo off'";
    e.kind = SCRIPT_KIND_HOST | (text == "on" ? 1u : 0u);
    e.command = 0;
  } else if (cmd == "screenshot") {
    e.kind = SCRIPT_KIND_HOST;
    e.command = 79;
  } else if (cmd == "renderer") {
    if (text != "toggle") return "expected 'renderer toggle'";
    e.kind = SCRIPT_KIND_HOST;
    e.command = 73;
  } else if (cmd == "loadstate" || cmd == "savestate") {
    int slot = 0;
    if (!state_slot(w, &slot)) {
      char why[96];
      snprintf(why, sizeof why, "%s takes a slot from 0 to %d (%d is the quick slot)", cmd.c_str(),
               STATE_MENU_SLOTS - 1, STATE_MENU_QUICK);
      return why;
    }
    e.kind = SCRIPT_KIND_STATE | (uint32_t)slot;
    e.save = cmd == "savestate";
  } else if (cmd == "reset") {
    e.kind = SCRIPT_KIND_RESET;
  } else if (cmd == "poke" || cmd == "pokefor" || cmd == "forcepoke") {
    uint32_t addr = 0;
    std::vector<uint8_t> bytes;
    if (!parse_hex(w[1], SCRIPT_WRAM_SIZE - 1, &addr)) return "'" + w[1] + "' is not a work-RAM address (0 to 1FFFF)";
    if (!parse_bytes(w[2], &bytes)) return "'" + w[2].substr(0, 63) + "' is not an even run of hex digits";
    // The sum may equal the size: one byte at 1FFFF ends exactly at the end of work RAM, two bytes
    // there are refused.
    if ((uint64_t)addr + bytes.size() > SCRIPT_WRAM_SIZE) return "the bytes run past the end of work RAM";
    // A count below 1 is one field.
    if (cmd == "pokefor" && !count_word(w, 3, INT32_MIN, 1, &e.duration))
      return "pokefor takes a number of fields";
    if (e.duration < 1) e.duration = 1;
    e.kind = cmd == "forcepoke" ? SCRIPT_KIND_FORCEPOKE : SCRIPT_KIND_POKE;
    e.address = addr;
    e.length = (int32_t)bytes.size();
    // The entry owns this block from here on; entry_free releases it, as it does the dump name.
    e.data = (uint8_t*)malloc(bytes.size());
    memcpy(e.data, bytes.data(), bytes.size());
  } else if (cmd == "until" || cmd == "until16") {
    uint32_t addr = 0, value = 0;
    const uint8_t width = cmd == "until16" ? 2 : 1;
    // The upper limit falls by one for until16, so that its second byte is inside work RAM too.
    if (!parse_hex(w[1], SCRIPT_WRAM_SIZE - width, &addr))
      return "'" + w[1] + "' is not a work-RAM address (0 to " + (width == 2 ? "1FFFE" : "1FFFF") + ")";
    if (w[2] != "==" && w[2] != "!=") return "expected == or != instead of '" + w[2].substr(0, 63) + "'";
    if (!parse_hex(w[3], width == 2 ? 0xFFFF : 0xFF, &value))
      return "'" + w[3].substr(0, 63) + "' is not a hex value of " + (width == 2 ? "16" : "8") + " bits";
    if (!count_word(w, 4, 0, 36000, &e.until_timeout)) return cmd + " takes a time-out in fields from 0";
    e.kind = SCRIPT_KIND_UNTIL;
    e.address = addr;
    e.until_width = width;
    e.until_negate = w[2] == "!=";
    e.until_value = (int16_t)(uint16_t)value;
  } else if (cmd == "dump") {
    if (text.size() > 63) return "a dump name has at most 63 characters";
    // The name is a file's in the dump folder, never a way out of it.
    if (text.find('/') != std::string::npos || text == "." || text == "..")
      return "a dump name is a file name, without '/'";
    e.kind = SCRIPT_KIND_DUMP;
    e.dump_name = strdup(text.c_str());
  } else if (cmd == "quit") {
    e.kind = SCRIPT_KIND_QUIT;
  }
  *out = e;
  *made = true;
  *wait = 0;
  return "";
}

}  // namespace

extern "C" {

// More lenient than press_buttons: an unknown name is reported and skipped while the others still
// count, so a+zz gives 0x100. An empty name, or one too long for the buffer, makes the whole
// result 0.
uint32_t script_buttons_parse(const char* text) {
  if (!text) return 0;
  uint32_t buttons = 0;
  const char* p = text;
  for (;;) {
    const size_t len = strcspn(p, "+,|");
    // 31 characters leave room for the terminator in el.
    if (len == 0 || len > 31) return 0;
    char el[32];
    memcpy(el, p, len);
    el[len] = 0;
    const char* name = el;
    int shift = 0;
    if (el[0] == 'p' && (el[1] == '1' || el[1] == '2') && el[2] == ':') {
      shift = el[1] == '2' ? 12 : 0;
      name = el + 3;
    }
    bool found = false;
    for (const auto& n : kButtonNames) {
      if (strcmp(name, n.name) == 0) {
        buttons |= n.bit << shift;
        found = true;
        break;
      }
    }
    if (!found) {
      std::string shown = el;
      mask_control_bytes(&shown);
      fprintf(stderr, "script: unknown button '%s'\n", shown.c_str());
    }
    p += len;
    if (!*p) break;
    p++;
  }
  return buttons;
}

// The blocks must be freed before the record is replaced, since the vector does not release what
// its entries point to. The new record also drops forced bytes, ports, quit and failed.
void script_clear(void) {
  for (ScriptEntry& e : g_script.entries) entry_free(e);
  g_script = Script{};
}

bool script_load(const char* path) {
  script_clear();
  // Only a regular file is read (a FIFO or a device would stall the start),
  // and no more of it than a run can use.
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  const RegularFileStatus status = path ? regular_file_read(path, kScriptFileLimit, &bytes, &length)
                                        : REGULAR_FILE_SYSTEM_ERROR;
  // Taken right after the read, before another call can change errno.
  const int err = path ? errno : ENOENT;
  if (status != REGULAR_FILE_OK) {
    fprintf(stderr, "script: cannot open '%s': %s\n", path ? path : "", regular_file_status_text(status, err));
    g_script.quit = g_script.failed = true;
    return false;
  }
  // Every line is checked before the game starts; each refused one is named
  // with its line number, and one refusal refuses the whole script.
  // An editor's byte-order mark is no part of the first command, and a
  // line end (LF, CRLF or a lone CR) no part of its line.
  const char* text = reinterpret_cast<const char*>(bytes);
  g_script.entries.reserve(64);
  // Carried from line to line: parse_line adds waits to it and sets it back to 0 once an entry has
  // taken them.
  int32_t wait = 0;
  int number = 0;
  bool refused = false;
  size_t at = utf8_bom_length(text, (size_t)length), size = 0;
  for (size_t start = at; next_text_line(text, (size_t)length, &at, &size); start = at) {
    number++;
    // Built with its length, so a NUL byte stays in the string and parse_line can refuse it.
    const std::string line(text + start, size);
    std::string why;
    ScriptEntry e{};
    bool made = false;
    if (line.size() > kScriptLineLimit)
      why = "a line has at most 255 bytes";
    else
      why = parse_line(g_script, line, &wait, &e, &made);
    if (!why.empty()) {
      // The line as typed; neither it nor a word the reason quotes sends a
      // control byte to the terminal.
      std::string shown = line.substr(0, kScriptLineLimit);
      // The cut at 255 bytes may fall inside a multi-byte character, whose remaining part is
      // dropped.
      if (line.size() > kScriptLineLimit) drop_cut_utf8_character(&shown);
      mask_control_bytes(&shown);
      mask_control_bytes(&why);
      fprintf(stderr, "%s:%d: %s: %s\n", path, number, why.c_str(), shown.c_str());
      refused = true;
    }
    if (made) g_script.entries.push_back(e);
  }
  free(bytes);
  if (refused) {
    // Clearing comes first because it resets quit and failed; it also frees the entries made from
    // the accepted lines.
    script_clear();
    g_script.quit = g_script.failed = true;
    return false;
  }
  if (!g_script.entries.empty()) {
    g_script.position = 0;
    start_entry();
    printf("script: loaded %d entries from '%s'\n", (int)g_script.entries.size(), path);
    fflush(stdout);
  }
  return true;
}

void script_pokes_apply(void) {
  uint8_t* ram = wram();
  if (!ram) return;
  // Written in the order they were recorded, so where two overlap the later one wins.
  for (const ForcedPoke& p : g_script.forced)
    if (p.address + p.data.size() <= SCRIPT_WRAM_SIZE) memcpy(ram + p.address, p.data.data(), p.data.size());
}

// Gives the buttons for one field, and 0 while waiting or when the script has ended. For "wait 2"
// and then "press a 3", calls 1 and 2 return 0, calls 3 to 5 return 0x100, and call 6 returns 0 as
// it moves on.
uint32_t script_step(void) {
  Script& s = g_script;
  script_pokes_apply();
  while (!s.quit) {
    // The forced bytes were written before this test, so they go on after the last entry.
    if (s.position >= (int)s.entries.size()) return 0;
    ScriptEntry& e = s.entries[(size_t)s.position];
    if (s.state == 1) {
      if (s.remaining > 0) {
        s.remaining--;
        return 0;
      }
      s.state = 0;
      s.remaining = e.duration;
    }
    if (one_shot(e.kind)) {
      // An until that does not hold yet keeps its place with state 0, so the next call checks it
      // again without repeating the wait.
      if (!act_now(e)) return 0;
      advance();
      continue;
    }
    // The call that finds the duration used up returns no buttons, so two presses in a row have a
    // released field between them.
    if (s.remaining <= 0) {
      advance();
      return 0;
    }
    s.remaining--;
    uint32_t buttons = 0;
    act_timed(e, &buttons);
    return buttons;
  }
  return 0;
}

// Runs the one-shot entries that are already due, such as a dump, without passing a field. It
// stops at a wait still to be counted, at a timed entry and at an until, since these need further
// fields.
void script_stop_step(void) {
  Script& s = g_script;
  while (!s.quit && s.position < (int)s.entries.size()) {
    ScriptEntry& e = s.entries[(size_t)s.position];
    if (s.state == 1 && s.remaining > 0) return;
    if (!one_shot(e.kind) || (e.kind & SCRIPT_KIND_UNTIL)) return;
    s.state = 0;
    s.remaining = e.duration;
    act_now(e);
    advance();
  }
}

// Stays true after the last entry has run, because the entries are kept until the script is
// cleared.
bool script_active(void) { return !g_script.entries.empty(); }
bool script_quit_requested(void) { return g_script.quit; }
bool script_failed(void) { return g_script.failed; }
uint32_t script_ports(void) { return g_script.ports; }
int script_entry_count(void) { return (int)g_script.entries.size(); }
// An index out of range gives null. The pointer is into the vector, so it holds only until the
// next script_load or script_clear.
const ScriptEntry* script_entry(int i) {
  return i >= 0 && i < (int)g_script.entries.size() ? &g_script.entries[(size_t)i] : nullptr;
}

}  // extern "C"
