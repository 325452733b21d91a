#include "launcher/content/pickers/picker_helpers.h"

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

}  // namespace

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
    for (int j = 0; j < i && !seen; ++j) seen = patterns[j] && strcasecmp(patterns[j], p) == 0;
    if (seen) continue;
    if (any) append(out, out_size, ", ");
    append(out, out_size, p[0] == '*' && p[1] == '.' ? p + 1 : p);
    any = true;
  }
  if (!any)
    std::snprintf(out, out_size, "Any file");
  else if (others)
    append(out, out_size, " (other filenames also shown)");
}

bool builtin_file_picker_forced() {
  const char* v = std::getenv("QUORVEX_BUILTIN_FILE_PICKER");
  return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0 && std::strcmp(v, "FALSE") != 0;
}

bool desktop_picker_failed() { return g_desktop_failed; }
void desktop_picker_mark_failed() { g_desktop_failed = true; }

bool offer_builtin_browser() {
  if (builtin_file_picker_forced()) return false;
  return g_desktop_failed || !native_picker_available();
}
