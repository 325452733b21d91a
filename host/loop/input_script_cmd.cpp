#include "host/loop/input_script_cmd.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/base/host_log.h"
#include "host/loop/commands.h"
#include "host/loop/main_loop.h"
#include "host/ui/save_menu.h"
#include "runtime/file/regular_file.h"

namespace {

// Lines of at most 255 characters, one command each: 16 MiB is hours of
// frame-by-frame commands.
constexpr uint64_t kScriptFileLimit = 16u << 20;

struct ForcedPoke {
  uint32_t address;
  std::vector<uint8_t> data;
};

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

void entry_free(ScriptEntry& e) {
  free(e.data);
  free(e.dump_name);
  e.data = nullptr;
  e.dump_name = nullptr;
}

std::vector<std::string> words(const char* line) {
  std::vector<std::string> out;
  const char* p = line;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') p++;
    out.emplace_back(start, (size_t)(p - start));
  }
  return out;
}

bool parse_hex(const std::string& s, uint32_t* out) {
  char* end = nullptr;
  const unsigned long v = strtoul(s.c_str(), &end, 16);
  if (end == s.c_str()) return false;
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
    out->push_back((uint8_t)(hi << 4 | lo));
  }
  return true;
}

int decimal(const std::vector<std::string>& w, size_t i, int fallback) {
  if (i >= w.size()) return fallback;
  return (int)strtol(w[i].c_str(), nullptr, 10);
}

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

uint32_t frame_number() { return ops()->frame_number ? ops()->frame_number() : 0; }

uint8_t* wram() { return ops()->wram ? ops()->wram() : nullptr; }

// The one-shot entries; false while an until does not hold yet.
bool act_now(ScriptEntry& e) {
  Script& s = g_script;
  const uint32_t f = frame_number();
  if (e.kind & SCRIPT_KIND_UNTIL) {
    const uint8_t* ram = wram();
    uint32_t v = 0;
    if (ram) v = e.until_width == 2 ? (uint32_t)(ram[e.address] | ram[e.address + 1] << 8) : ram[e.address];
    const uint32_t want = e.until_width == 2 ? (uint16_t)e.until_value : (uint32_t)(uint16_t)e.until_value;
    const bool holds = ram && ((v == want) != (e.until_negate != 0));
    if (!holds) {
      e.until_frames++;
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
    const int r = ops()->dump ? ops()->dump(dir ? dir : "", e.dump_name, f) : -1;
    printf("script f=%u dump %s %s\n", f, e.dump_name, r == 0 ? "ok" : "partial");
  } else if (e.kind & SCRIPT_KIND_HOST) {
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

void act_timed(ScriptEntry& e, uint32_t* buttons) {
  if (e.kind & SCRIPT_KIND_STATE) {
    const int slot = (int)(e.kind & 15u);
    if (e.save) {
      if (ops()->slot_command) ops()->slot_command(45 + slot);
    } else {
      if (ops()->slot_command) ops()->slot_command(25 + slot);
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
    g_script.forced.push_back(ForcedPoke{e.address, std::vector<uint8_t>(e.data, e.data + e.length)});
  } else {
    *buttons = e.kind & 0xFFFFFFu;
  }
}

bool one_shot(uint32_t kind) {
  return (kind & (SCRIPT_KIND_UNTIL | SCRIPT_KIND_DUMP | SCRIPT_KIND_HOST | SCRIPT_KIND_QUIT)) != 0 &&
         !(kind & (SCRIPT_KIND_STATE | SCRIPT_KIND_POKE | SCRIPT_KIND_FORCEPOKE | SCRIPT_KIND_RESET));
}

ScriptEntry blank(uint32_t kind, int32_t wait) {
  ScriptEntry e{};
  e.kind = kind;
  e.duration = 1;
  e.wait = wait;
  return e;
}

void script_line_error(Script& s, const char* fmt, const char* line) {
  fprintf(stderr, fmt, line);
  s.quit = s.failed = true;
}

// A state command's slot: the slots the save-state menu shows, 0-11 for its
// slots 1-12 and 12 for its quick slot; a missing number is slot 0. Any
// other text is refused rather than wrapped onto a real slot.
bool state_slot(const std::vector<std::string>& w, int* slot) {
  if (w.size() < 2) {
    *slot = 0;
    return true;
  }
  const char* text = w[1].c_str();
  char* end = nullptr;
  errno = 0;
  const long v = strtol(text, &end, 10);
  if (end == text || *end || errno || v < 0 || v >= STATE_MENU_SLOTS) return false;
  *slot = (int)v;
  return true;
}

// One line (number counted from 1); returns false when it made no entry.
bool parse_line(Script& s, const char* raw, int number, int32_t* wait) {
  char line[256];
  snprintf(line, sizeof line, "%s", raw);
  // The messages quote the whole line with its line end.
  char whole[258];
  const size_t n = strlen(line);
  snprintf(whole, sizeof whole, "%s%s", line, n && line[n - 1] == '\n' ? "" : "\n");
  if (char* hash = strchr(line, '#')) *hash = 0;
  const std::vector<std::string> w = words(line);
  if (w.empty()) return false;
  const std::string cmd = w[0].substr(0, 63);
  const std::string text = w.size() > 1 ? w[1] : "";
  ScriptEntry e = blank(0, *wait);
  if (cmd == "wait") {
    // Waits add up in 64 bits and stop at the ends of the entry's 32-bit
    // field: two large waits must not overflow it.
    const int64_t sum = (int64_t)*wait + decimal(w, 1, 0);
    *wait = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : (int32_t)sum;
    return false;
  } else if (cmd == "press") {
    e.kind = script_buttons_parse(text.c_str()) & 0xFFFFFFu;
    e.duration = decimal(w, 2, 1);
    if (e.kind & 0xFFFu) s.ports |= 1;
    if (e.kind & 0xFFF000u) s.ports |= 2;
  } else if (cmd == "turbo") {
    if (text != "on" && text != "off") {
      script_line_error(s, "script: expected 'turbo on' or 'turbo off': %s", whole);
      return false;
    }
    e.kind = SCRIPT_KIND_HOST | (text == "on" ? 1u : 0u);
    e.command = 0;
  } else if (cmd == "screenshot") {
    e.kind = SCRIPT_KIND_HOST;
    e.command = 79;
  } else if (cmd == "renderer") {
    if (text != "toggle") {
      script_line_error(s, "script: expected 'renderer toggle': %s", whole);
      return false;
    }
    e.kind = SCRIPT_KIND_HOST;
    e.command = 73;
  } else if (cmd == "loadstate" || cmd == "savestate") {
    int slot = 0;
    if (!state_slot(w, &slot)) {
      fprintf(stderr, "script:%d: %s takes a slot from 0 to %d (%d is the quick slot): %s", number, cmd.c_str(),
              STATE_MENU_SLOTS - 1, STATE_MENU_QUICK, whole);
      s.quit = s.failed = true;
      return false;
    }
    e.kind = SCRIPT_KIND_STATE | (uint32_t)slot;
    e.save = cmd == "savestate";
  } else if (cmd == "reset") {
    e.kind = SCRIPT_KIND_RESET;
  } else if (cmd == "poke" || cmd == "pokefor" || cmd == "forcepoke") {
    uint32_t addr = 0;
    std::vector<uint8_t> bytes;
    if (w.size() < 3 || !parse_hex(w[1], &addr) || !parse_bytes(w[2], &bytes)) return false;
    if (cmd == "pokefor" && w.size() < 4) return false;
    if ((uint64_t)addr + bytes.size() > SCRIPT_WRAM_SIZE) return false;
    e.kind = cmd == "forcepoke" ? SCRIPT_KIND_FORCEPOKE : SCRIPT_KIND_POKE;
    e.address = addr;
    e.length = (int32_t)bytes.size();
    e.data = (uint8_t*)malloc(bytes.size());
    memcpy(e.data, bytes.data(), bytes.size());
    if (cmd == "pokefor") {
      e.duration = decimal(w, 3, 1);
      if (e.duration < 1) e.duration = 1;
    }
  } else if (cmd == "until" || cmd == "until16") {
    uint32_t addr = 0, value = 0;
    const uint8_t width = cmd == "until16" ? 2 : 1;
    const bool ok = w.size() >= 4 && parse_hex(w[1], &addr) && (w[2] == "==" || w[2] == "!=") &&
                    parse_hex(w[3], &value) && (uint64_t)addr + width <= SCRIPT_WRAM_SIZE;
    if (!ok) {
      fprintf(stderr, "script: bad %s line: %s", cmd.c_str(), whole);
      return false;
    }
    e.kind = SCRIPT_KIND_UNTIL;
    e.address = addr;
    e.until_width = width;
    e.until_negate = w[2] == "!=";
    e.until_value = (int16_t)(uint16_t)value;
    e.until_timeout = decimal(w, 4, 36000);
  } else if (cmd == "dump") {
    if (w.size() < 2) return false;
    e.kind = SCRIPT_KIND_DUMP;
    e.dump_name = strdup(text.substr(0, 63).c_str());
  } else if (cmd == "quit") {
    e.kind = SCRIPT_KIND_QUIT;
  } else {
    fprintf(stderr, "script: unknown command '%s'\n", cmd.c_str());
    return false;
  }
  s.entries.push_back(e);
  *wait = 0;
  return true;
}

}  // namespace

extern "C" {

uint32_t script_buttons_parse(const char* text) {
  static const struct {
    const char* name;
    uint32_t bit;
  } kNames[] = {{"b", 0x001},     {"y", 0x002},    {"select", 0x004}, {"start", 0x008},
                {"up", 0x010},    {"down", 0x020}, {"left", 0x040},   {"right", 0x080},
                {"a", 0x100},     {"x", 0x200},    {"l", 0x400},      {"r", 0x800}};
  if (!text) return 0;
  uint32_t buttons = 0;
  const char* p = text;
  for (;;) {
    const size_t len = strcspn(p, "+,|");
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
    for (const auto& n : kNames) {
      if (strcmp(name, n.name) == 0) {
        buttons |= n.bit << shift;
        found = true;
        break;
      }
    }
    if (!found) fprintf(stderr, "script: unknown button '%s'\n", el);
    p += len;
    if (!*p) break;
    p++;
  }
  return buttons;
}

void script_clear(void) {
  for (ScriptEntry& e : g_script.entries) entry_free(e);
  g_script = Script{};
}

void script_load(const char* path) {
  script_clear();
  // Only a regular file is read (a FIFO or a device would stall the start),
  // and no more of it than a run can use.
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  const RegularFileStatus status = path ? regular_file_read(path, kScriptFileLimit, &bytes, &length)
                                        : REGULAR_FILE_SYSTEM_ERROR;
  const int err = path ? errno : ENOENT;
  if (status != REGULAR_FILE_OK) {
    if (status == REGULAR_FILE_SYSTEM_ERROR && err == ENOENT)
      fprintf(stderr, "script: cannot open '%s'\n", path ? path : "");
    else
      fprintf(stderr, "script: cannot open '%s': %s\n", path, regular_file_status_text(status, err));
    return;
  }
  if (length == 0) {
    free(bytes);
    return;
  }
  FILE* f = fmemopen(bytes, (size_t)length, "r");
  if (!f) {
    fprintf(stderr, "script: cannot open '%s': %s\n", path, strerror(errno));
    free(bytes);
    return;
  }
  g_script.entries.reserve(64);
  char line[256];
  int32_t wait = 0;
  int number = 0;
  while (fgets(line, sizeof line, f)) {
    number++;
    const size_t n = strlen(line);
    // The rest of an overlong line is dropped, not read as a line of its own.
    if (n == sizeof line - 1 && line[n - 1] != '\n') {
      int c;
      while ((c = fgetc(f)) != EOF && c != '\n') {
      }
    }
    parse_line(g_script, line, number, &wait);
  }
  fclose(f);
  free(bytes);
  if (!g_script.entries.empty()) {
    g_script.position = 0;
    start_entry();
    printf("script: loaded %d entries from '%s'\n", (int)g_script.entries.size(), path);
    fflush(stdout);
  }
}

void script_pokes_apply(void) {
  uint8_t* ram = wram();
  if (!ram) return;
  for (const ForcedPoke& p : g_script.forced)
    if (p.address + p.data.size() <= SCRIPT_WRAM_SIZE) memcpy(ram + p.address, p.data.data(), p.data.size());
}

uint32_t script_step(void) {
  Script& s = g_script;
  script_pokes_apply();
  while (!s.quit) {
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
      if (!act_now(e)) return 0;
      advance();
      continue;
    }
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

bool script_active(void) { return !g_script.entries.empty(); }
bool script_quit_requested(void) { return g_script.quit; }
bool script_failed(void) { return g_script.failed; }
uint32_t script_ports(void) { return g_script.ports; }
int script_entry_count(void) { return (int)g_script.entries.size(); }
const ScriptEntry* script_entry(int i) {
  return i >= 0 && i < (int)g_script.entries.size() ? &g_script.entries[(size_t)i] : nullptr;
}

}  // extern "C"
