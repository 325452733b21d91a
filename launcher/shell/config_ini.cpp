// config.ini through the schema: one pass of reading (by the game's reader)
// before the launcher opens, and one ini_set_key per changed key afterwards, so comments, other
// keys and the host's own lines stay as they were.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/base/text_util.h"
#include "host/config/config_scan.h"
#include "host/config/setting_ranges.h"
#include "input/ini_edit.h"
#include "launcher/shell/config_schema.h"

namespace {

unsigned char* field_of(LauncherSettings* s, const ConfigSchemaRow& row) {
  return reinterpret_cast<unsigned char*>(s) + row.field_offset;
}
const unsigned char* field_of(const LauncherSettings* s, const ConfigSchemaRow& row) {
  return reinterpret_cast<const unsigned char*>(s) + row.field_offset;
}
int32_t number_of(const LauncherSettings* s, const ConfigSchemaRow& row) {
  int32_t v;
  std::memcpy(&v, field_of(s, row), sizeof v);
  return v;
}

bool parse_decimal(const char* text, long long* out) {
  if (!*text) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno == ERANGE || end == text || *end || v < INT32_MIN || v > INT32_MAX) return false;
  *out = v;
  return true;
}

bool in_resolution_list(const LauncherHostConfig* host, long long v) {
  if (!host->internal_resolution_values) return false;
  for (int i = 0; i < host->internal_resolution_count; ++i)
    if (host->internal_resolution_values[i] == v) return true;
  return false;
}

int word_index(const char* value, const char* const* words, int count) {
  for (int i = 0; i < count; ++i)
    if (text_equals_nocase(value, words[i])) return i;
  return -1;
}

// The number a row's value stands for, or false when it does not parse.
bool read_number(const ConfigSchemaRow& row, const LauncherHostConfig* host, const char* value, int32_t* out) {
  static const char* const kOutput[] = {"SDL", "SDL-Software", "OpenGL"};
  static const char* const kAspect[] = {"4:3", "CRT", "0", "8:7", "SquarePixels", "1", "1:1", "SquareFrame", "2"};
  switch (row.kind) {
    case CONFIG_VALUE_OUTPUT_METHOD: {
      const int i = word_index(value, kOutput, 3);
      if (i < 0) return false;
      *out = i;
      return true;
    }
    case CONFIG_VALUE_VSYNC:
      if (text_equals_nocase(value, "adaptive")) *out = 3;
      else if (!std::strcmp(value, "0") || text_equals_nocase(value, "false")) *out = 2;
      else if (!std::strcmp(value, "1") || text_equals_nocase(value, "true")) *out = 1;
      else return false;
      return true;
    case CONFIG_VALUE_DISPLAY_ASPECT: {
      const int i = word_index(value, kAspect, 9);
      if (i < 0) return false;
      *out = i / 3;
      return true;
    }
    case CONFIG_VALUE_BOOL:
      if (text_equals_nocase(value, "true")) {
        *out = 1;
        return true;
      }
      if (text_equals_nocase(value, "false")) {
        *out = 0;
        return true;
      }
      break;
    default: break;
  }
  long long v;
  if (row.kind == CONFIG_VALUE_INT) {
    if (const SettingRange* r = setting_range_find(row.section, row.key)) {
      // As the game reads it: 0 leaves the window scale unset (the host's
      // value is the scale the game opens at), and a value outside the range
      // reads as the game's reader takes it.
      char* end = nullptr;
      v = std::strtoll(value, &end, 10);  // beyond its range: the nearest end, out of every range
      if (end == value || *end || (v == 0 && text_equals_nocase(row.key, "WindowScale"))) return false;
      int32_t used = 0;
      if (!setting_range_take(r, v, &used, nullptr, 0) && r->outside == SETTING_KEEP) return false;
      *out = used;
      return true;
    }
  }
  if (!parse_decimal(value, &v) || v < row.min) return false;
  if (row.kind == CONFIG_VALUE_VIEW_MODE) {
    if (v > static_cast<long long>(host->view_scale_count) - 1) return false;
  } else if (v > row.max) {
    return false;
  }
  if (row.kind == CONFIG_VALUE_INTERNAL_RESOLUTION && !in_resolution_list(host, v)) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

const ConfigSchemaRow* find_row(const LauncherHostConfig* host, const char* section, const char* key) {
  int count = 0;
  const ConfigSchemaRow* rows = config_schema(&count);
  for (int i = 0; i < count; ++i)
    if (text_equals_nocase(rows[i].section, section) && text_equals_nocase(rows[i].key, key) &&
        config_row_applies(&rows[i], host))
      return &rows[i];
  return nullptr;
}

struct LoadTarget {
  LauncherSettings* settings;
  const LauncherHostConfig* host;
};

// One key line as the game's reader gives it: its section line "[Name]"
// names the schema's section (anything after the bracket, or none, matches
// no section, as in the game).
void load_key(void* user, const char*, int, const char* header, const char* key, char* value) {
  const LoadTarget& t = *static_cast<const LoadTarget*>(user);
  const size_t n = std::strlen(header);
  if (n < 2 || header[n - 1] != ']') return;
  char section[64];
  if (n - 2 >= sizeof section) return;
  std::memcpy(section, header + 1, n - 2);
  section[n - 2] = 0;
  const ConfigSchemaRow* row = find_row(t.host, trim_in_place(section), key);
  if (!row) return;
  if (row->kind == CONFIG_VALUE_TEXT) {
    // Text keeps ";": shader and folder paths may hold one.
    const size_t length = std::strlen(value);
    if (length < row->field_size) std::memcpy(field_of(t.settings, *row), value, length + 1);
    return;
  }
  value[std::strcspn(value, ";")] = 0;
  value = trim_in_place(value);
  int32_t number;
  if (read_number(*row, t.host, value, &number)) std::memcpy(field_of(t.settings, *row), &number, sizeof number);
}

bool text_terminated(const unsigned char* field, uint32_t size) { return std::memchr(field, 0, size) != nullptr; }

// The text a changed row writes, or false when the row is skipped.
bool format_row(const ConfigSchemaRow& row, const LauncherSettings* current, const LauncherSettings* snapshot,
                const LauncherHostConfig* host, char* out, size_t size) {
  if (row.kind == CONFIG_VALUE_TEXT) {
    const auto* now = field_of(current, row);
    const auto* before = field_of(snapshot, row);
    if (!text_terminated(now, row.field_size) || !text_terminated(before, row.field_size)) return false;
    const char* text = reinterpret_cast<const char*>(now);
    if (!std::strcmp(text, reinterpret_cast<const char*>(before)) || std::strpbrk(text, "\r\n")) return false;
    std::snprintf(out, size, "%s", text);
    return true;
  }
  const int32_t v = number_of(current, row);
  if (v == number_of(snapshot, row) || v < row.min) return false;
  if (row.kind == CONFIG_VALUE_VIEW_MODE) {
    if (v >= host->view_scale_count) return false;
  } else if (v > row.max) {
    return false;
  }
  if (row.kind == CONFIG_VALUE_INTERNAL_RESOLUTION && !in_resolution_list(host, v)) return false;
  static const char* const kOutput[] = {"SDL", "SDL-Software", "OpenGL"};
  static const char* const kAspect[] = {"4:3", "8:7", "1:1"};
  switch (row.kind) {
    case CONFIG_VALUE_OUTPUT_METHOD: std::snprintf(out, size, "%s", kOutput[v]); break;
    case CONFIG_VALUE_VSYNC: std::snprintf(out, size, "%s", v == 2 ? "0" : v == 3 ? "adaptive" : "1"); break;
    case CONFIG_VALUE_DISPLAY_ASPECT: std::snprintf(out, size, "%s", kAspect[v]); break;
    default: std::snprintf(out, size, "%d", v); break;
  }
  return true;
}

}  // namespace

char* trim_in_place(char* text) {
  if (!text) return text;
  while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
  size_t n = std::strlen(text);
  while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1]))) text[--n] = 0;
  return text;
}

const char* config_ini_file_path(const LauncherHostConfig* host) {
  return host && host->config_path && host->config_path[0] ? host->config_path : "config.ini";
}

void config_ini_load(LauncherSettings* settings, const LauncherHostConfig* host) {
  if (!settings || !config_schema_applies(host)) return;
  // Through the game's reader, so both take the same line for each key
  // (a line the game ignores, one with a NUL byte, is ignored here too),
  // and quietly: the game's start has already named the file's problems.
  LoadTarget target{settings, host};
  ConfigScanner scanner{};
  scanner.quiet = true;
  scanner.key = load_key;
  scanner.user = &target;
  config_scan_file(config_ini_file_path(host), 0, &scanner);
}

void config_ini_save_with(const LauncherSettings* current, const LauncherSettings* snapshot,
                          const LauncherHostConfig* host, ConfigKeyWriter writer) {
  if (!current || !snapshot || !writer || !config_schema_applies(host)) return;
  const char* path = config_ini_file_path(host);
  int count = 0;
  const ConfigSchemaRow* rows = config_schema(&count);
  char text[LAUNCHER_TEXT_PATH + 16];
  for (int i = 0; i < count; ++i) {
    if (!config_row_applies(&rows[i], host)) continue;
    if (format_row(rows[i], current, snapshot, host, text, sizeof text)) writer(path, rows[i].section, rows[i].key, text);
  }
  // The switches of older builds follow the source; the host itself reads
  // SourceP<n> first and takes a switch only where the file lacks it.
  for (int p = 0; p < 2; ++p)
    if (current->input_source[p] != snapshot->input_source[p])
      writer(path, "GamepadMap", p == 0 ? "EnableGamepad1" : "EnableGamepad2",
             launcher_source_takes_pad(current->input_source[p]) ? "true" : "false");
}

void config_ini_save(const LauncherSettings* current, const LauncherSettings* snapshot,
                     const LauncherHostConfig* host) {
  config_ini_save_with(current, snapshot, host, ini_set_key);
}
