/*
 * Writes pattern lists as text for users and keeps two process-wide flags that help choose between
 * the desktop chooser and the built-in browser. describe_file_filter_line builds on
 * describe_file_filters and adds the brackets only when the label does not already name the
 * patterns. offer_builtin_browser weighs the environment override first, then the failure flag,
 * then whether a program is installed. The flags are plain bools without locking, so one thread
 * should use them.
 */
#include "launcher/content/pickers/picker_helpers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool g_desktop_failed = false;

// snprintf-style append that never writes past the capacity.
void append(char* out, size_t size, const char* text) {
  const size_t used = std::strlen(out);
  if (used + 1 >= size) return;
  std::snprintf(out + used, size - used, "%s", text);
}

bool wildcard(const char* p) { return std::strcmp(p, "*") == 0 || std::strcmp(p, "*.*") == 0; }

bool word_char(char c) { return std::isalnum((unsigned char)c) != 0; }

// The pattern's text as a label writes it (".sfc" for "*.sfc") occurs in the
// label, ASCII case folded, not as part of a longer word (".gb" is not in
// ".gbc").
bool label_names(const char* label, const char* pattern) {
  const char* token = pattern[0] == '*' && pattern[1] == '.' ? pattern + 1 : pattern;
  const size_t n = std::strlen(token);
  if (n == 0) return false;
  for (const char* at = label; *at; ++at) {
    if (strncasecmp(at, token, n) != 0) continue;
    // A token with a leading dot may follow a letter, as in "game.sfc"; other tokens must start a
    // word. at[-1] is read only once at is past the label's start.
    const bool starts = token[0] == '.' || at == label || !word_char(at[-1]);
    if (starts && !word_char(at[n])) return true;
  }
  return false;
}

}  // namespace

void describe_file_filter_line(const char* label, const char* const* patterns, int count, char* out,
                               size_t out_size) {
  if (!out || out_size == 0) return;
  char description[512];
  describe_file_filters(patterns, count, description, sizeof description);
  if (!label || !*label) {
    std::snprintf(out, out_size, "%s", description);
    return;
  }
  // named turns false at the first pattern the label lacks, which ends the loop. The label "ROM
  // (.sfc)" with "*.sfc" and "*" stays named and gets the note; with "*.smc" added it becomes the
  // label plus the description in brackets.
  bool named = patterns && count > 0, real = false, others = !named;
  for (int i = 0; named && i < count; ++i) {
    const char* p = patterns[i];
    if (!p || !*p) continue;
    if (wildcard(p)) {
      others = true;
      continue;
    }
    real = true;
    named = label_names(label, p);
  }
  if (named && real)
    std::snprintf(out, out_size, "%s%s", label, others ? " (other filenames also shown)" : "");
  else
    std::snprintf(out, out_size, "%s (%s)", label, description);
}

void describe_file_filters(const char* const* patterns, int count, char* out, size_t out_size) {
  if (!out || out_size == 0) return;
  out[0] = 0;
  bool others = !patterns || count < 1;
  const int n = patterns && count > 0 ? count : 0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    const char* p = patterns[i];
    if (!p || !*p) continue;
    if (std::strcmp(p, "*") == 0 || std::strcmp(p, "*.*") == 0) {
      others = true;
      continue;
    }
    bool seen = false;
    // Repeats are skipped with case ignored: "*.SFC" after "*.sfc" adds nothing.
    for (int j = 0; j < i && !seen; ++j) seen = patterns[j] && strcasecmp(patterns[j], p) == 0;
    if (seen) continue;
    if (any) append(out, out_size, ", ");
    append(out, out_size, p[0] == '*' && p[1] == '.' ? p + 1 : p);
    any = true;
  }
  // Reached with only wildcards or empty entries too; "Any file" already says what the note would.
  if (!any)
    std::snprintf(out, out_size, "Any file");
  else if (others)
    append(out, out_size, " (other filenames also shown)");
}

bool builtin_file_picker_forced() {
  const char* v = std::getenv("QUORVEX_BUILTIN_FILE_PICKER");
  return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0 && std::strcmp(v, "FALSE") != 0;
}

namespace {
bool g_press_from_pad = false;
}

void picker_note_press(bool from_pad) { g_press_from_pad = from_pad; }
bool picker_press_from_pad() { return g_press_from_pad; }

bool desktop_picker_failed() { return g_desktop_failed; }
void desktop_picker_mark_failed() { g_desktop_failed = true; }

bool offer_builtin_browser() {
  if (builtin_file_picker_forced()) return false;
  return g_desktop_failed || !native_picker_available();
}
