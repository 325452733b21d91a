/*
 * Holds the listed accounts in a fixed array and mirrors that array to a small text file. Loading
 * resets the array, remembers the path and parses the file line by line; lookups then scan the
 * array for an exact id. A change made through moderation_set is written out at once by rebuilding
 * the whole text from the array. Loading has to come first, because saving fails until it has run
 * and a load discards whatever the array held.
 */
#include "launcher/netplay/moderation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/file/atomic_file.h"

namespace {

struct ModerationList {
  ModerationEntry entries[MODERATION_MAX_ENTRIES];
  int32_t count;
  char path[1024];
  bool loaded;
};
ModerationList g_list;

const char kHeader[] =
    "# Players you have chosen not to hear from, or not to meet.\n"
    "#\n"
    "# The key on the left is an opaque account id from the lobby server.\n"
    "# The name on the right is only a LABEL, so this file is readable --\n"
    "# it is never matched on, and it is whatever the player was last\n"
    "# called. Renaming does not escape this list, and nobody inherits an\n"
    "# entry by taking a name.\n"
    "#\n"
    "#   [ignored]  their chat is hidden\n"
    "#   [blocked]  hidden everywhere, and the matchmaker is asked not to\n"
    "#              pair you\n"
    "#\n"
    "# Written by the launcher; safe to edit by hand while it is closed.\n";

bool blank(char c) { return c == ' ' || c == '\t'; }

// Leading blanks and tabs; trailing blanks, tabs, CR and LF.
char* trim(char* s) {
  while (blank(*s)) ++s;
  size_t n = std::strlen(s);
  while (n > 0 && (blank(s[n - 1]) || s[n - 1] == '\r' || s[n - 1] == '\n')) s[--n] = 0;
  return s;
}

void copy_cut(char* destination, size_t capacity, const char* text) {
  std::snprintf(destination, capacity, "%s", text ? text : "");
}

bool control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// An id the reader would give back as the same one entry.
bool id_storable(const char* id) {
  // The id must not be empty, since its last character is read below; moderation_set checks that
  // first.
  const size_t n = std::strlen(id);
  if (blank(id[0]) || blank(id[n - 1]) || id[0] == '[' || id[0] == '#' || id[0] == ';') return false;
  // An '=' would split the id when read back: "a=b" would return as id "a" with label "b".
  for (const char* p = id; *p; ++p)
    if (control(static_cast<unsigned char>(*p)) || *p == '=') return false;
  return true;
}

// Does not test for room, so callers must first check that the count is below
// MODERATION_MAX_ENTRIES.
void append_entry(const char* id, const char* label, int32_t state) {
  ModerationEntry& e = g_list.entries[g_list.count++];
  std::memset(&e, 0, sizeof e);
  copy_cut(e.id, sizeof e.id, id);
  copy_cut(e.label, sizeof e.label, label);
  e.state = state;
}

void read_file(FILE* f) {
  char line[512];  // 511 characters; a longer line comes in pieces
  int32_t section = 0;
  while (std::fgets(line, sizeof line, f)) {
    char* s = trim(line);
    if (s[0] == '[') {
      // An unknown heading sets the section to 0, and the lines under it are skipped until a known
      // heading follows.
      section = std::strcmp(s, "[ignored]") == 0 ? MODERATION_IGNORED : std::strcmp(s, "[blocked]") == 0 ? MODERATION_BLOCKED : 0;
      continue;
    }
    if (!s[0] || s[0] == '#' || s[0] == ';' || section == 0) continue;
    if (g_list.count >= MODERATION_MAX_ENTRIES) return;
    // Only the first '=' separates, so "abc = x=y" gives id "abc" and label "x=y". A line without
    // one is an id with an empty label.
    char* eq = std::strchr(s, '=');
    const char* label = "";
    if (eq) {
      *eq = 0;
      label = trim(eq + 1);
    }
    const char* id = trim(s);
    // An overlong id is skipped rather than cut, because a cut id could match a different account.
    if (!id[0] || std::strlen(id) > MODERATION_ID_SIZE - 1) continue;
    append_entry(id, label, section);
  }
}

void append_section(std::string& out, const char* name, int32_t state) {
  bool any = false;
  for (int32_t i = 0; i < g_list.count; ++i) {
    const ModerationEntry& e = g_list.entries[i];
    if (e.state != state) continue;
    // The heading waits for the first matching entry, so an empty section leaves nothing in the
    // file.
    if (!any) {
      out += "\n[";
      out += name;
      out += "]\n";
      any = true;
    }
    out += e.id;
    out += " = ";
    out += e.label;
    out += '\n';
  }
}

ModerationEntry* find_entry(const char* id) {
  if (!id || !id[0]) return nullptr;
  for (int32_t i = 0; i < g_list.count; ++i)
    if (std::strcmp(g_list.entries[i].id, id) == 0) return &g_list.entries[i];
  return nullptr;
}

}  // namespace

extern "C" {

void moderation_load(const char* folder) {
  g_list.count = 0;
  g_list.loaded = true;
  // The path is kept even when no file exists yet, so that the first save knows where to create
  // it.
  std::snprintf(g_list.path, sizeof g_list.path, "%s/moderation.ini", folder && folder[0] ? folder : ".");
  if (FILE* f = std::fopen(g_list.path, "r")) {
    read_file(f);
    std::fclose(f);
  }
}

int32_t moderation_save(void) {
  if (!g_list.loaded) return -1;
  std::string text = kHeader;
  append_section(text, "ignored", MODERATION_IGNORED);
  append_section(text, "blocked", MODERATION_BLOCKED);
  // Written whole beside the file and renamed over it: a crash or a full
  // disk never leaves the user's block list cut short.
  return atomic_file_write(g_list.path, text.data(), text.size()) == 1 ? 0 : -1;
}

// The result points into the table. A removal can move another entry into its place and a load
// refills the table, so it should not be kept across either.
const ModerationEntry* moderation_find(const char* id) { return find_entry(id); }

int32_t moderation_state(const char* id) {
  const ModerationEntry* e = find_entry(id);
  return e ? e->state : 0;
}

bool moderation_is_hidden(const char* id) {
  const int32_t s = moderation_state(id);
  return s == MODERATION_IGNORED || s == MODERATION_BLOCKED;
}

bool moderation_is_blocked(const char* id) { return moderation_state(id) == MODERATION_BLOCKED; }

void moderation_set(const char* id, const char* label, int32_t state) {
  if (!id || !id[0] || !id_storable(id)) return;
  ModerationEntry* e = find_entry(id);
  // Removal moves the last entry into the gap, so order is not kept: A, B, C without A becomes C,
  // B. An id that is not listed causes no save.
  if (state == 0) {
    if (!e) return;
    *e = g_list.entries[--g_list.count];
    moderation_save();
    return;
  }
  // A new entry starts with an empty label and state 0, then takes the same path as an update, so
  // its label gets the same cleaning.
  if (!e) {
    if (g_list.count >= MODERATION_MAX_ENTRIES) return;
    append_entry(id, "", 0);
    e = &g_list.entries[g_list.count - 1];
  }
  if (label && label[0]) {
    copy_cut(e->label, sizeof e->label, label);
    for (char* p = e->label; *p; ++p)
      if (control(static_cast<unsigned char>(*p))) *p = ' ';
  }
  e->state = state;
  moderation_save();
}

int32_t moderation_count(void) { return g_list.count; }

bool moderation_entry(int32_t index, char* id, size_t id_size, char* label, size_t label_size, int32_t* state) {
  if (index < 0 || index >= g_list.count) return false;
  const ModerationEntry& e = g_list.entries[index];
  if (id && id_size) copy_cut(id, id_size, e.id);
  if (label && label_size) copy_cut(label, label_size, e.label);
  if (state) *state = e.state;
  return true;
}

uint32_t moderation_blocked_ids(char* buffer, size_t size) {
  const bool writing = buffer && size;
  if (writing) buffer[0] = 0;
  size_t total = 0, written = 0;
  bool stopped = false;
  for (int32_t i = 0; i < g_list.count; ++i) {
    const ModerationEntry& e = g_list.entries[i];
    if (e.state != MODERATION_BLOCKED) continue;
    // Until the first id that does not fit, total and written are equal, so one separator test
    // serves both.
    const size_t sep = total ? 1 : 0;
    const size_t n = std::strlen(e.id);
    total += sep + n;
    if (!writing || stopped) continue;
    // The extra 1 is the terminator. With "ab", "cde", "f" and size 6, "cde" needs 2+1+3+1 = 7 and
    // stops the writing. "f" is then left out too, though it would fit; the buffer holds "ab" and
    // the result is 8.
    if (written + sep + n + 1 > size) {
      stopped = true;
      continue;
    }
    if (sep) buffer[written++] = ';';
    std::memcpy(buffer + written, e.id, n);
    written += n;
    buffer[written] = 0;
  }
  return static_cast<uint32_t>(total);
}

}  // extern "C"
