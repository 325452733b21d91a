// The pad binds store (see pad_binds.h).
#include "input/pad_binds.h"

#include <SDL3/SDL_gamepad.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/bind_file_write.h"
#include "input/ini_edit.h"

namespace {

// ---------------------------------------------------------------- specs

const char* const kGbaNames[] = {"up",     "down",     "left",     "right",     "a",     "b",     "l",
                                 "r",      "start",    "select",   "up_alt",    "down_alt", "left_alt", "right_alt",
                                 "a_alt",  "b_alt",    "l_alt",    "r_alt",     "start_alt", "select_alt"};
// Matched to kGbaNames by index, so the two tables have to change together. The ten "" entries
// leave the _alt names unbound by default.
const char* const kGbaSources[] = {"dpup", "dpdown", "dpleft", "dpright", "a", "b", "leftshoulder", "rightshoulder",
                                   "start", "back", "", "", "", "", "", "", "", "", "", ""};

// These 24 names fill PAD_BINDS_MAX_BUTTONS completely; count_of would cut off a further entry.
const char* const kPsxNames[] = {"up",    "down",   "left",    "right",    "triangle", "circle", "cross",  "square",
                                 "l1",    "l2",     "r1",      "r2",       "l3",       "r3",     "start",  "select",
                                 "ls_up", "ls_down", "ls_left", "ls_right", "rs_up",   "rs_down", "rs_left", "rs_right"};
// A trailing "-" or "+" picks one half of a stick axis, so "lefty-" and "lefty+" can serve two
// different buttons.
const char* const kPsxSources[] = {"dpup",    "dpdown",  "dpleft",  "dpright",      "y",            "b",
                                   "a",       "x",       "leftshoulder", "lefttrigger", "rightshoulder", "righttrigger",
                                   "leftstick", "rightstick", "start", "back",        "lefty-",       "lefty+",
                                   "leftx-",  "leftx+",  "righty-", "righty+",      "rightx-",      "rightx+"};
// Line starts that has_required_prefix looks for. The "" entry ends the list and must stay last,
// as the loop has no count.
const char* const kPsxPrefixes[] = {"ls_", "rs_", ""};

const char* const kSnesNames[] = {"up", "down", "left", "right", "select", "start", "a", "b", "x", "y", "l", "r"};
// The face buttons are crossed because SDL names them by position: SNES "a" sits where SDL has
// "b", and "x" where SDL has "y".
const char* const kSnesSources[] = {"dpup", "dpdown", "dpleft", "dpright", "back", "start",
                                    "b",    "a",      "y",      "x",       "leftshoulder", "rightshoulder"};

const char* const kN64Names[] = {"a",        "b",          "z",         "start",   "dpad_up",  "dpad_down",
                                 "dpad_left", "dpad_right", "l",         "r",       "c_up",     "c_down",
                                 "c_left",   "c_right",    "stick_up",  "stick_down", "stick_left", "stick_right"};
// Same order as kN64Names. The d-pad takes rows 4 to 7, which is the range n64_pad_spec gives for
// the repair.
const char* const kN64Sources[] = {"a",       "b",       "lefttrigger+", "start",   "dpup",    "dpdown",
                                   "dpleft",  "dpright", "leftshoulder", "rightshoulder", "righty-", "righty+",
                                   "rightx-", "rightx+", "lefty-",       "lefty+",  "leftx-",  "leftx+"};

// "[controller]" is not one of the sections store_section claims, so write_file puts these values
// into a new file and afterwards carries them along as it finds them.
const char kPsxHeader[] =
    "; Tarrowin input mapping. PSX buttons are active when any listed\n"
    "; source is pressed. Per-device overrides live in [mapping.<guid>].\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "\n"
    "[controller]\n"
    "enabled = true\n"
    "device = 0\n"
    "deadzone = 3277\n"
    "\n";
const char kSnesHeader[] =
    "; quillon input mapping. A SNES button is active when any listed\n"
    "; source is pressed. Per-device overrides live in [mapping.<guid>],\n"
    "; keyed by SDL joystick GUID so each controller keeps its own layout.\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "\n";
const char kN64Header[] =
    "; dravik input mapping. An N64 input is active when its listed source is\n"
    "; pressed. Per-device overrides live in [mapping.<guid>], keyed by SDL\n"
    "; joystick GUID so each controller keeps its own layout.\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "; Keyboard binds are NOT here \xE2\x80\x94 they stay in the runners' own input.cfg.\n"
    "\n";

// ---------------------------------------------------------------- helpers

PadBindStore g_stores[QVX_PAD_MAX_STORES];

constexpr size_t kLinePiece = 256;  // fgets buffer: lines in pieces of at most 255 bytes
constexpr size_t kSectionName = 95;
// Keys in the file are cut to this length before they are compared, so a button name in a spec
// must not be longer or its line would not match.
constexpr size_t kKeyLower = 31;

// Bounds the loops over the fixed 24-row bind arrays whatever a spec says: a null spec or a
// negative count gives 0, and a count of 30 gives 24.
int count_of(const PadBindSpec* spec) {
  if (!spec) return 0;
  return spec->count < 0 ? 0 : spec->count > PAD_BINDS_MAX_BUTTONS ? PAD_BINDS_MAX_BUTTONS : spec->count;
}

// The array's size is deduced from the field, so this works on char arrays and not on pointers.
// Null text is stored as an empty string.
template <size_t N>
void put(char (&field)[N], const char* text) {
  copy_bounded(field, N, text ? text : "");
}

// Stops at the terminator or after max characters. The cast to unsigned char is needed because
// std::tolower is undefined for negative values other than EOF, which plain char can hold for
// non-ASCII bytes.
std::string lower(const char* s, size_t max) {
  std::string out;
  for (size_t i = 0; s[i] && i < max; i++) out.push_back((char)std::tolower((unsigned char)s[i]));
  return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char* skip_space(char* s) {
  while (*s && std::isspace((unsigned char)*s)) s++;
  return s;
}

void cut_trailing_space(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && std::isspace((unsigned char)s[n - 1])) s[--n] = 0;
}

int clamp100(long v) { return v < 0 ? 0 : v > 100 ? 100 : (int)v; }

bool no_name(const char* name) { return !name || !name[0]; }

// Section name as the reader and writer see it: after "[" up to "]" (or the
// end), at most 95 characters, lower case.
std::string section_name(const char* after_bracket) {
  const char* close = std::strchr(after_bracket, ']');
  const size_t n = close ? (size_t)(close - after_bracket) : std::strlen(after_bracket);
  std::string raw(after_bracket, n < kSectionName ? n : kSectionName);
  return lower(raw.c_str(), kSectionName);
}

// Tells which sections belong to the store: write_file drops these from the old text and generates
// them again, and leaves the rest alone. A name added here without a matching writer would vanish
// from the file at the next change.
bool store_section(const std::string& name) {
  return name == "mapping" || name == "gamepads" || name.compare(0, 8, "mapping.") == 0;
}

// Clears all rows first, so that rows beyond the spec's count are empty and not left over from an
// earlier layout.
void default_sources(const PadBindSpec* spec, char (*binds)[PAD_BINDS_TEXT]) {
  for (int i = 0; i < PAD_BINDS_MAX_BUTTONS; i++) binds[i][0] = 0;
  for (int i = 0; i < count_of(spec); i++) copy_bounded(binds[i], PAD_BINDS_TEXT, spec->default_sources[i]);
}

// The comparison is exact, including case; keys that come from the file have already been
// lower-cased by the reader.
PadDeviceMapping* find_device(PadBindStore* s, const char* key) {
  if (!s || no_name(key)) return nullptr;
  for (PadDeviceMapping& d : s->devices)
    if (d.in_use && std::strcmp(d.key, key) == 0) return &d;
  return nullptr;
}

// Returns null for a missing store, an empty key or a full table, so callers need just one check.
// A new entry starts with the default layout as it stands at this moment. While a file is being
// read, a device met before "[mapping]" therefore starts from the built-in sources.
PadDeviceMapping* take_or_add(PadBindStore* s, const char* key) {
  if (!s || no_name(key)) return nullptr;
  if (PadDeviceMapping* d = find_device(s, key)) return d;
  for (PadDeviceMapping& d : s->devices) {
    if (d.in_use) continue;
    d = PadDeviceMapping{};
    d.in_use = 1;
    put(d.key, key);
    d.deadzone = s->spec->default_deadzone;
    std::memcpy(d.binds, s->default_binds, sizeof d.binds);
    return &d;
  }
  return nullptr;
}

// A bind line: the first source of the value, trimmed and lower-cased;
// "none" and "disabled" unbind.
void assign_bind(const PadBindSpec* spec, char (*binds)[PAD_BINDS_TEXT], const char* key, const char* value) {
  // Lines whose key is no button of this spec are ignored, and write_file does not bring them
  // back.
  const std::string k = lower(key, kKeyLower);
  int button = -1;
  for (int i = 0; i < count_of(spec) && button < 0; i++)
    if (k == spec->button_names[i]) button = i;
  if (button < 0) return;
  char v[PAD_BINDS_TEXT];
  copy_bounded(v, sizeof v, value);
  // With "A , dpup" the text is cut at the comma, trimmed and lowered, which leaves "a".
  if (char* comma = std::strchr(v, ',')) *comma = 0;
  cut_trailing_space(v);
  std::string t = lower(skip_space(v), PAD_BINDS_TEXT);
  // Unbound is an empty string in memory; append_buttons turns it back into "none" for the file.
  if (t == "none" || t == "disabled") t.clear();
  copy_bounded(binds[button], PAD_BINDS_TEXT, t.c_str());
}

// Works line by line, remembering the current section and, inside "[mapping.<key>]", the device it
// belongs to. Settings missing from the file keep what the caller put in the store beforehand, so
// pad_binds_load has to fill in the defaults first.
void read_file(PadBindStore* s, FILE* f) {
  const PadBindSpec* spec = s->spec;
  char line[kLinePiece];
  std::string section;
  bool in_section = false;
  PadDeviceMapping* device = nullptr;
  while (std::fgets(line, sizeof line, f)) {
    cut_trailing_space(line);
    char* t = skip_space(line);
    if (!t[0] || t[0] == '#' || t[0] == ';') continue;
    if (t[0] == '[') {
      section = section_name(t + 1);
      in_section = true;
      // Without this, lines of a section with no usable key would go to the device before it.
      device = nullptr;
      if (section.compare(0, 8, "mapping.") == 0 && section.size() > 8) device = take_or_add(s, section.c_str() + 8);
      continue;
    }
    char* eq = std::strchr(t, '=');
    // Lines without "=" and settings ahead of the first section are skipped.
    if (!eq || !in_section) continue;
    *eq = 0;
    cut_trailing_space(t);
    const char* value = skip_space(eq + 1);
    if (section == "mapping") {
      assign_bind(spec, s->default_binds, t, value);
    } else if (section.compare(0, 8, "mapping.") == 0) {
      // No device means the key was empty or all sixteen entries are taken; the section's lines
      // are then passed over.
      if (!device) continue;
      const std::string k = lower(t, kKeyLower);
      // Numbers go through strtol, so text that is not a number counts as 0. A dead zone of 150
      // becomes 100.
      if (k == "deadzone")
        device->deadzone = clamp100(std::strtol(value, nullptr, 10));
      else if (k == "name_custom")
        device->name_custom = std::strtol(value, nullptr, 10) != 0 ? 1 : 0;
      else if (k == "name") {
        // A name from the section fills an empty field and does not replace one; the "[gamepads]"
        // entry below overwrites, so it wins in either order.
        if (!device->display_name[0]) put(device->display_name, value);
      } else
        assign_bind(spec, device->binds, t, value);
    } else if (section == "gamepads") {
      // Cut to 39 characters so that the key fits the device's field with its terminator.
      const std::string k = lower(t, sizeof device->key - 1);
      if (PadDeviceMapping* d = take_or_add(s, k.c_str())) put(d->display_name, value);
    }
  }
}

// Undoes one-sided duplicates within the spec's repair range. With up = "dpdown" and down =
// "dpdown", up holds down's default while down still has it, so up returns to "dpup". A real swap,
// up = "dpdown" and down = "dpup", is left as it is because down no longer has its own default.
// Returns whether a bind changed, so that the caller knows to write the file.
bool repair(const PadBindSpec* spec, char (*binds)[PAD_BINDS_TEXT]) {
  const int n = count_of(spec);
  const int first = spec->repair_start < 0 ? 0 : spec->repair_start;
  int last = first + (spec->repair_count < 0 ? 0 : spec->repair_count);
  // The range may reach past the table; it is cut to the buttons that exist.
  if (last > n) last = n;
  bool changed = false;
  for (int i = first; i < last; i++) {
    // Unbound rows and rows already at their default need no repair.
    if (!binds[i][0] || std::strcmp(binds[i], spec->default_sources[i]) == 0) continue;
    for (int j = first; j < last; j++) {
      if (j == i || std::strcmp(spec->default_sources[j], binds[i]) != 0) continue;
      if (std::strcmp(binds[j], spec->default_sources[j]) != 0) continue;
      copy_bounded(binds[i], PAD_BINDS_TEXT, spec->default_sources[i]);
      changed = true;
      break;
    }
  }
  return changed;
}

int key_width(const PadBindSpec* spec) {
  // This is a minimum column width for "%-*s", not a limit: with the 9 of psx_pad_spec,
  // "name_custom" is still written in full and just pushes its "=" to the right.
  if (spec->key_width > 0) return spec->key_width;
  int w = 11;  // "name_custom"
  for (int i = 0; i < count_of(spec); i++) {
    const int n = (int)std::strlen(spec->button_names[i]);
    if (n > w) w = n;
  }
  return w;
}

// The attribute lets the compiler check the arguments against the format, here parameter 2 with
// its values from parameter 3 on.
void append(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& out, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // vsnprintf returns the length the whole text would have had, so a longer result is counted as
  // the 511 characters actually in the buffer. A negative result adds nothing.
  if (n > 0) out.append(buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

void append_buttons(std::string& out, const PadBindSpec* spec, int width, const char (*binds)[PAD_BINDS_TEXT]) {
  for (int i = 0; i < count_of(spec); i++)
    append(out, "%-*s = %s\n", width, spec->button_names[i], binds[i][0] ? binds[i] : "none");
}

// Rebuilds the whole file in memory: first the old text without the store's own sections, then
// those sections from the store. Comments and unknown keys inside the own sections are lost; lines
// before the first section and in other sections are kept, except empty ones.
void write_file(PadBindStore* s) {
  const PadBindSpec* spec = s->spec;
  const int width = key_width(spec);
  std::string out;
  size_t length = 0;
  if (char* text = read_text_file(s->path, &length)) {
    bool dropping = false;
    for (char* line = text; line;) {
      char* next = std::strchr(line, '\n');
      if (next) *next++ = 0;
      if (line[0]) {
        const char* t = line;
        while (is_blank(*t)) t++;
        // Decided anew at each section header, so a foreign section that follows an own one is
        // kept again.
        if (*t == '[') dropping = store_section(section_name(t + 1));
        if (!dropping) {
          out += line;
          out += '\n';
        }
      }
      line = next;
    }
    std::free(text);
  }
  // The header goes in when nothing of an old file was kept. Its own comment lines survive later
  // rewrites, so it is not added a second time.
  if (out.empty() && spec->header) out = spec->header;
  bool named = false;
  // Looks ahead so that no empty "[gamepads]" section is written when no device has a name.
  for (const PadDeviceMapping& d : s->devices) named = named || (d.in_use && d.display_name[0]);
  if (named) {
    out += "[gamepads]\n";
    for (const PadDeviceMapping& d : s->devices)
      if (d.in_use && d.display_name[0]) append(out, "%s = %s\n", d.key, d.display_name);
    out += '\n';
  }
  out += "[mapping]\n";
  append_buttons(out, spec, width, s->default_binds);
  out += '\n';
  for (const PadDeviceMapping& d : s->devices) {
    if (!d.in_use) continue;
    append(out, "[mapping.%s]\n", d.key);
    append(out, "%-*s = %d\n", width, "deadzone", clamp100(d.deadzone));
    append(out, "%-*s = %d\n", width, "name_custom", d.name_custom ? 1 : 0);
    append_buttons(out, spec, width, d.binds);
    out += '\n';
  }
  bind_file_write(s->path, out.data(), out.size());
}

// One line starting with one of the prefixes is enough. Leading blanks are ignored, but a line
// commented out with ";" does not count.
bool has_required_prefix(const PadBindSpec* spec, FILE* f) {
  char line[kLinePiece];
  while (std::fgets(line, sizeof line, f)) {
    const char* t = skip_space(line);
    for (const char* const* p = spec->required_prefixes; *p && (*p)[0]; p++)
      if (std::strncmp(t, *p, std::strlen(*p)) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" {

// The values follow the field order of PadBindSpec; here 20 buttons, repair rows 0 to 3 and a dead
// zone of 20 percent.
const PadBindSpec gba_pad_spec = {kGbaNames, kGbaSources, 20, 0, 4, 20, 0, nullptr, nullptr};
const PadBindSpec psx_pad_spec = {kPsxNames, kPsxSources, 24, 0, 4, 10, 9, kPsxHeader, kPsxPrefixes};
const PadBindSpec snes_pad_spec = {kSnesNames, kSnesSources, 12, 0, 4, 10, 0, kSnesHeader, nullptr};
const PadBindSpec n64_pad_spec = {kN64Names, kN64Sources, 18, 4, 4, 15, 0, kN64Header, nullptr};

// Stores are recognised by the address of the spec, so callers must pass the spec objects
// themselves; a copy with equal contents would take up another of the four places. A place once
// taken stays with its spec until pad_binds_reset_for_test.
PadBindStore* pad_binds_store_for(const PadBindSpec* spec) {
  if (!spec) return nullptr;
  for (PadBindStore& s : g_stores)
    if (s.spec == spec) return &s;
  for (PadBindStore& s : g_stores) {
    if (s.spec) continue;
    s = PadBindStore{};
    s.spec = spec;
    return &s;
  }
  std::fprintf(stderr, "[pad_binds] no free store for spec %p \xE2\x80\x94 raise QVX_PAD_MAX_STORES\n",
               (const void*)spec);
  return nullptr;
}

// The way in for the functions below: the first call reads the file, and later calls with the same
// path return the store from memory.
PadBindStore* pad_binds_load(const PadBindSpec* spec, const char* path) {
  PadBindStore* s = pad_binds_store_for(spec);
  if (!s) return nullptr;
  const char* want = path ? path : "input.ini";
  // A null or empty path does not match here, so it leads to a new read. Edits made to the file
  // from outside go unnoticed while the path stays the same; pad_binds_reload picks them up.
  if (s->loaded && path && path[0] && std::strcmp(s->path, path) == 0) return s;
  put(s->path, want);
  // Defaults go in before reading because the file may list just some of the buttons, and the old
  // devices must not mix with those of another path.
  default_sources(spec, s->default_binds);
  for (PadDeviceMapping& d : s->devices) d = PadDeviceMapping{};
  FILE* f = std::fopen(s->path, "r");
  if (f) {
    read_file(s, f);
    std::fclose(f);
  }
  // The layouts are checked after the whole file is read, since a clash involves two lines. In the
  // loop, repair stands before "|| changed" so that it runs for each device even when an earlier
  // one has already changed.
  bool changed = repair(spec, s->default_binds);
  for (PadDeviceMapping& d : s->devices)
    if (d.in_use) changed = repair(spec, d.binds) || changed;
  // f is closed by now and serves as a flag for "the file could be opened". A missing file is thus
  // created with the defaults.
  if (!f || changed) {
    write_file(s);
  } else if (spec->required_prefixes) {
    // For a file without any of the required lines: rewriting adds all the buttons of the spec, so
    // the next load finds them.
    if (FILE* g = std::fopen(s->path, "r")) {
      const bool has = has_required_prefix(spec, g);
      std::fclose(g);
      if (!has) write_file(s);
    }
  }
  s->loaded = 1;
  return s;
}

PadBindStore* pad_binds_reload(const PadBindSpec* spec, const char* path) {
  PadBindStore* s = pad_binds_store_for(spec);
  if (!s) return nullptr;
  s->loaded = 0;
  return pad_binds_load(spec, path ? path : "input.ini");
}

void pad_binds_remember_device(const PadBindSpec* spec, const char* path, const char* key, const char* name,
                               int deadzone) {
  // Checked ahead of loading, so an empty key neither reads nor creates a file.
  if (no_name(key)) return;
  PadBindStore* s = pad_binds_load(spec, path);
  PadDeviceMapping* d = take_or_add(s, key);
  if (!d) return;
  // The generic name "Gamepad" is not stored, and a name chosen by the user is not replaced by the
  // one reported here unless it is empty.
  if (!no_name(name) && std::strcmp(name, "Gamepad") != 0 && (!d->name_custom || !d->display_name[0]))
    put(d->display_name, name);
  // A negative value means "unknown" and keeps the present dead zone.
  if (deadzone >= 0) d->deadzone = deadzone > 100 ? 100 : deadzone;
  write_file(s);
}

void pad_binds_store_device(const PadBindSpec* spec, const char* path, const char* key, const char* name,
                            int name_custom, int deadzone) {
  PadBindStore* s = pad_binds_load(spec, path);
  PadDeviceMapping* d = take_or_add(s, key);
  if (!d) return;
  // An empty name keeps the stored one, but the flag and the dead zone are set in any case.
  if (!no_name(name)) put(d->display_name, name);
  d->name_custom = name_custom ? 1 : 0;
  // Negative asks for the spec's default. spec is not null here, because a null one yields no
  // store and so no device.
  d->deadzone = clamp100(deadzone < 0 ? spec->default_deadzone : deadzone);
  write_file(s);
}

void pad_binds_rename_device(const PadBindSpec* spec, const char* path, const char* key, const char* name) {
  if (no_name(key) || no_name(name)) return;
  PadBindStore* s = pad_binds_load(spec, path);
  PadDeviceMapping* d = take_or_add(s, key);
  if (!d) return;
  put(d->display_name, name);
  // The flag is what stops pad_binds_remember_device from replacing the new name when the pad is
  // seen again.
  d->name_custom = 1;
  write_file(s);
}

void pad_binds_forget_device(const PadBindSpec* spec, const char* path, const char* key) {
  PadBindStore* s = pad_binds_load(spec, path);
  // Looks up without adding, so forgetting an unknown key changes nothing and does not rewrite the
  // file. The emptied entry can be taken by the next new device.
  PadDeviceMapping* d = find_device(s, key);
  if (!d) return;
  *d = PadDeviceMapping{};
  write_file(s);
}

void pad_binds_bind_text(const PadBindSpec* spec, const char* path, const char* key, int button, char* out,
                         int size) {
  if (!out || size <= 0) return;
  PadBindStore* s = pad_binds_load(spec, path);
  const char* bind = "";
  if (s && button >= 0 && button < count_of(spec)) {
    // A device without an entry, or a null key, shows the default layout, which is also what a new
    // entry would start with.
    const PadDeviceMapping* d = find_device(s, key);
    bind = d ? d->binds[button] : s->default_binds[button];
  }
  copy_bounded(out, (size_t)size, bind[0] ? bind : "(unbound)");
}

void pad_binds_set_bind(const PadBindSpec* spec, const char* path, const char* key, int button, int kind, int code,
                        int direction) {
  if (no_name(key) || button < 0 || button >= count_of(spec)) return;
  PadBindStore* s = pad_binds_load(spec, path);
  // The first bind for an unknown pad creates its entry from the default layout, so its other
  // buttons keep working as before.
  PadDeviceMapping* d = take_or_add(s, key);
  if (!d) return;
  char* bind = d->binds[button];
  // Cleared first, so another kind, or a button code SDL has no name for, ends as unbound.
  bind[0] = 0;
  if (kind == 1) {
    const char* name = SDL_GetGamepadStringForButton((SDL_GamepadButton)code);
    if (name) copy_bounded(bind, PAD_BINDS_TEXT, name);
  } else if (kind == 2) {
    const char* name = SDL_GetGamepadStringForAxis((SDL_GamepadAxis)code);
    // The left stick's x axis with direction -1 gives "leftx-"; a direction of 0 counts as "+".
    std::snprintf(bind, 32, "%s%c", name ? name : "axis", direction >= 0 ? '+' : '-');
  }
  write_file(s);
}

void pad_binds_reset_device(const PadBindSpec* spec, const char* path, const char* key) {
  PadBindStore* s = pad_binds_load(spec, path);
  PadDeviceMapping* d = take_or_add(s, key);
  if (!d) return;
  // Goes back to the built-in sources of the spec, not to the file's "[mapping]" section. Name and
  // dead zone stay.
  default_sources(spec, d->binds);
  write_file(s);
}

int pad_binds_device_count(const PadBindSpec* spec, const char* path) {
  PadBindStore* s = pad_binds_load(spec, path);
  if (!s) return 0;
  int n = 0;
  for (const PadDeviceMapping& d : s->devices) n += d.in_use ? 1 : 0;
  return n;
}

int pad_binds_device_at(const PadBindSpec* spec, const char* path, int index, char* key_out, int key_size,
                        char* name_out, int name_size) {
  PadBindStore* s = pad_binds_load(spec, path);
  if (!s || index < 0) return 0;
  for (const PadDeviceMapping& d : s->devices) {
    // The index counts entries in use, not table rows. With rows 0 and 2 in use and index 1, row 0
    // lowers it to 0, row 1 is skipped before the index is touched, and row 2 is reported.
    if (!d.in_use || index-- > 0) continue;
    if (key_out && key_size > 0) copy_bounded(key_out, (size_t)key_size, d.key);
    if (name_out && name_size > 0) {
      // Pads without a name of their own are told apart by the last eight characters of the key:
      // "0123456789abcdef" is shown with "89abcdef". Shorter keys give plain "Controller".
      const size_t n = std::strlen(d.key);
      if (d.display_name[0] && std::strcmp(d.display_name, "Gamepad") != 0)
        copy_bounded(name_out, (size_t)name_size, d.display_name);
      else if (n >= 8)
        std::snprintf(name_out, (size_t)name_size, "Controller \xE2\x80\xA6%s", d.key + n - 8);
      else
        copy_bounded(name_out, (size_t)name_size, "Controller");
    }
    return 1;
  }
  return 0;
}

void pad_binds_device_name(const PadBindSpec* spec, const char* path, const char* key, char* out, int size) {
  if (!out || size <= 0) return;
  // Left empty for an unknown or nameless device; unlike pad_binds_device_at, no substitute name
  // is made up.
  out[0] = 0;
  const PadDeviceMapping* d = find_device(pad_binds_load(spec, path), key);
  if (d && d->display_name[0]) copy_bounded(out, (size_t)size, d->display_name);
}

int pad_binds_device_name_is_custom(const PadBindSpec* spec, const char* path, const char* key) {
  const PadDeviceMapping* d = find_device(pad_binds_load(spec, path), key);
  return d && d->name_custom ? 1 : 0;
}

int pad_binds_device_deadzone(const PadBindSpec* spec, const char* path, const char* key) {
  PadBindStore* s = pad_binds_load(spec, path);
  const PadDeviceMapping* d = find_device(s, key);
  // The setter paths clamp already; here the range of 0 to 100 is ensured for the reader too.
  if (d) return clamp100(d->deadzone);
  return spec ? spec->default_deadzone : 0;
}

// Puts name into the directory of base: "/cfg/input.ini" and "pads.ini" give "/cfg/pads.ini".
// Without a slash in base the result is name alone, and without a name it is empty.
void path_beside(const char* base, const char* name, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (no_name(name)) return;
  const char* slash = base ? std::strrchr(base, '/') : nullptr;
  if (!slash) {
    copy_bounded(out, (size_t)size, name);
    return;
  }
  // The slash is copied too, hence the + 1. The limit below keeps one byte for the terminator, so
  // the last copy has a size of at least 1.
  size_t dir = (size_t)(slash - base) + 1;
  if (dir > (size_t)size - 1) dir = (size_t)size - 1;
  std::memcpy(out, base, dir);
  out[dir] = 0;
  copy_bounded(out + dir, (size_t)size - dir, name);
}

void pad_binds_reset_for_test(void) {
  for (PadBindStore& s : g_stores) s = PadBindStore{};
}

}  // extern "C"
