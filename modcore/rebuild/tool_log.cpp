/*
 * Copies tool output to stderr and to a log file, and keeps the latest lines that look like errors
 * for the failure report. The functions share the one RebuildState: begin_log_section clears the
 * kept lines and the hint, log_tool_line fills them, and format_tool_failure reads them. A section
 * therefore has to begin before a tool runs, or the report mixes in lines of an earlier run.
 */
#include "modcore/rebuild/tool_log.h"

#include <cstdio>
#include <cstring>

namespace modcore {

namespace {

const char* const kErrorKeywords[] = {"error", "Error", "ERROR", "FAILED", "undefined reference",
                                      "fatal", "No such file", "ninja: build stopped"};
const char kDirtyMarker[] = "still dirty after 100 tries";
const char kFutureHint[] =
    "Files in this folder are dated in the future (zip from another time zone). In this folder run: find . -exec "
    "touch {} +";
constexpr int kShownErrorLines = 2;
constexpr int kShownErrorChars = 120;

bool is_error_line(const char* line) {
  for (const char* k : kErrorKeywords)
    if (std::strstr(line, k)) return true;
  return false;
}

// Appends, cut where the buffer is full; `used` follows the text.
void append(char* buffer, size_t capacity, size_t& used, const char* format, const char* text, int precision) {
  // Needs room for one character besides the terminator.
  if (used + 1 >= capacity) return;
  const int n = std::snprintf(buffer + used, capacity - used, format, precision, text);
  if (n < 0) return;
  // snprintf returns the length it wanted, not the length it wrote. With capacity 100, used 90 and
  // 20 wanted, 9 characters fit and used becomes 99, the index of the terminator.
  used += (size_t)n < capacity - used ? (size_t)n : capacity - used - 1;
}

}  // namespace

void begin_log_section(const char* section) {
  RebuildState& s = rebuild_state();
  if (!section) section = "";
  s.error_line_count = 0;
  std::memset(s.error_lines, 0, sizeof s.error_lines);
  s.hint[0] = 0;
  // Opened once and kept for later sections; while build_dir is empty the output goes to stderr
  // alone, and the next section tries again.
  if (!s.log_file && s.build_dir[0]) {
    make_dirs(s.build_dir);
    if (path_join(s.log_path, sizeof s.log_path, s.build_dir, "quillon_rebuild.log"))
      s.log_file = std::fopen(s.log_path, "ae");  // close-on-exec: no tool inherits it
  }
  if (s.log_file) {
    std::fprintf(s.log_file, "\n==== %s ====\n", section);
    // Flushed after each write, so the log is complete up to the last line if the process dies.
    std::fflush(s.log_file);
  }
  std::fprintf(stderr, "quillon-codegen: ==== %s ====\n", section);
}

void log_tool_line(const char* line) {
  if (!line) return;
  RebuildState& s = rebuild_state();
  std::fprintf(stderr, "  %s\n", line);
  if (s.log_file) {
    std::fprintf(s.log_file, "%s\n", line);
    std::fflush(s.log_file);
  }
  if (!s.hint[0] && std::strstr(line, kDirtyMarker)) std::snprintf(s.hint, sizeof s.hint, "%s", kFutureHint);
  if (!is_error_line(line)) return;
  const int held = (int)(sizeof s.error_lines / sizeof s.error_lines[0]);
  // When the rows are full the oldest is dropped and the others move down one, so the new line
  // goes into the last row and the rows stay in order of arrival. The ranges overlap, hence
  // memmove.
  if (s.error_line_count == held) {
    std::memmove(s.error_lines[0], s.error_lines[1], sizeof s.error_lines[0] * (held - 1));
    s.error_line_count--;
  }
  std::snprintf(s.error_lines[s.error_line_count], sizeof s.error_lines[0], "%s", line);
  s.error_line_count++;
}

void format_tool_failure(char* buffer, size_t capacity, const char* label, int exit_code) {
  const RebuildState& s = rebuild_state();
  if (!label) label = "";
  if (buffer && capacity > 0) {
    const int n = std::snprintf(buffer, capacity, "%s failed (exit %d).", label, exit_code);
    size_t used = n < 0 ? 0 : ((size_t)n < capacity ? (size_t)n : capacity - 1);
    if (s.hint[0] && used + 8 < capacity) append(buffer, capacity, used, "\n%.*s", s.hint, (int)sizeof s.hint);
    for (int i = 0; i < kShownErrorLines && i < s.error_line_count; i++) {
      if (used + 8 >= capacity) break;
      // Newest first: with 5 kept lines, rows 4 and 3 are shown.
      append(buffer, capacity, used, "\n%.*s", s.error_lines[s.error_line_count - 1 - i], kShownErrorChars);
    }
    if (s.log_path[0] && used + 12 < capacity)
      append(buffer, capacity, used, "\nLog: %.*s", s.log_path, (int)sizeof s.log_path);
  }
  // stderr gets every kept line, oldest first, even when the caller passed no buffer.
  std::fprintf(stderr, "quillon-codegen: %s failed (exit %d)\n", label, exit_code);
  if (s.hint[0]) std::fprintf(stderr, "quillon-codegen: %s\n", s.hint);
  for (int i = 0; i < s.error_line_count; i++) std::fprintf(stderr, "quillon-codegen:   %s\n", s.error_lines[i]);
  if (s.log_path[0]) std::fprintf(stderr, "quillon-codegen: full log: %s\n", s.log_path);
}

}  // namespace modcore
