/*
 * Formats each note into one shared list, tagged by its source; the count and line getters index
 * that list across all sources.
 */
#include "host/config/binding_notes.h"

#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, std::string>> g_notes;

}  // namespace

extern "C" void binding_notes_clear(int source) {
  std::erase_if(g_notes, [source](const auto& n) { return n.first == source; });
}

extern "C" void binding_note_v(int source, bool say, const char* fmt, va_list args) {
  va_list again;
  // The measuring vsnprintf uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  const int n = vsnprintf(nullptr, 0, fmt, args);
  std::string line(n > 0 ? (size_t)n : 0, '\0');
  // The ending NUL lands on the string's own terminator: "abc" gives n = 3 and a limit of 4.
  if (n > 0) vsnprintf(line.data(), line.size() + 1, fmt, again);
  va_end(again);
  if (say) fprintf(stderr, "%s\n", line.c_str());
  // A reading that binds the defaults twice (config.local.ini) says a line
  // twice; the window needs it once.
  for (const auto& kept : g_notes)
    if (kept.first == source && kept.second == line) return;
  g_notes.emplace_back(source, std::move(line));
}

extern "C" void binding_note(int source, bool say, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  binding_note_v(source, say, fmt, args);
  va_end(args);
}

extern "C" size_t binding_notes_count(void) { return g_notes.size(); }

// The pointer is into the kept string, so use it before the next clear or added note.
extern "C" const char* binding_notes_line(size_t index) {
  return index < g_notes.size() ? g_notes[index].second.c_str() : "";
}
