#include "input/ini_edit.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/base/text_util.h"
#include "host/base/write_failure.h"
#include "runtime/file/regular_file.h"
#include "runtime/file/user_file.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char* skip_blanks(const char* s) {
  while (is_blank(*s)) ++s;
  return s;
}

// One line and the line end it came with ("\n", "\r\n", "\r", or none for
// a last line without one): a line the rewrite does not touch goes back
// byte for byte.
struct Line {
  std::string text;
  std::string end;
};

std::vector<Line> split_lines(const char* text, size_t length) {
  std::vector<Line> lines;
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    // A carriage return alone ends a line too (a file saved with CR-only
    // line ends), as config.ini's reader takes it.
    const bool lone_cr = lone_carriage_return(text, length, i);
    if (text[i] != '\n' && !lone_cr) continue;
    size_t end = i;
    if (!lone_cr && end > start && text[end - 1] == '\r') --end;
    lines.push_back({std::string(text + start, end - start), std::string(text + end, i + 1 - end)});
    start = i + 1;
  }
  if (start < length) lines.push_back({std::string(text + start, length - start), ""});
  return lines;
}

// The file's own line end for lines it gains: the first one it has.
std::string line_end_of(const std::vector<Line>& lines) {
  for (const Line& l : lines)
    if (!l.end.empty()) return l.end;
  return "\n";
}

bool is_header(const std::string& line) { return *skip_blanks(line.c_str()) == '['; }

bool header_is(const std::string& line, const char* section) {
  const char* s = skip_blanks(line.c_str());
  if (*s != '[') return false;
  ++s;
  const char* close = std::strchr(s, ']');
  size_t n = close ? (size_t)(close - s) : std::strlen(s);
  return text_equal_nocase_n(s, n, section) != 0;
}

bool blank_only(const std::string& line) { return *skip_blanks(line.c_str()) == 0; }

}  // namespace

extern "C" {

char* read_text_file(const char* path, size_t* out_length) {
  if (out_length) *out_length = 0;
  // Opened without blocking and only when regular: a FIFO named here would
  // otherwise hold the caller until something writes into it.
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  if (!path || regular_file_read(path, SIZE_MAX - 1, &bytes, &length) != REGULAR_FILE_OK) return nullptr;
  char* out = (char*)std::realloc(bytes, (size_t)length + 1);
  if (!out) {
    std::free(bytes);
    return nullptr;
  }
  out[length] = 0;
  if (out_length) *out_length = (size_t)length;
  return out;
}

char* trim_line(char* text) {
  if (!text) return text;
  while (is_blank(*text)) ++text;
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == ' ')) text[--n] = 0;
  return text;
}

int text_equal_nocase_n(const char* text, size_t length, const char* name) {
  if (!text || !name || std::strlen(name) != length) return 0;
  for (size_t i = 0; i < length; ++i)
    if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)name[i])) return 0;
  return 1;
}

int text_equal_nocase(const char* a, const char* b) {
  if (!a || !b) return 0;
  return text_equal_nocase_n(a, std::strlen(a), b);
}

void copy_bounded(char* destination, size_t size, const char* source) {
  if (!destination || size == 0) return;
  if (!source) source = "";
  size_t n = std::strlen(source);
  if (n > size - 1) n = size - 1;
  std::memcpy(destination, source, n);
  destination[n] = 0;
}

int ini_line_has_key(const char* line, const char* key, int accept_commented) {
  if (!line || !key) return 0;
  const char* s = skip_blanks(line);
  if (*s == '#') {
    if (!accept_commented) return 0;
    s = skip_blanks(s + 1);
    if (*s == '#') return 0;
  }
  size_t n = std::strlen(key);
  for (size_t i = 0; i < n; ++i)
    if (!s[i] || std::tolower((unsigned char)s[i]) != std::tolower((unsigned char)key[i])) return 0;
  s = skip_blanks(s + n);
  return *s == '=';
}

void ini_set_key(const char* path, const char* section, const char* key, const char* value) {
  if (!path || !section || !key) return;
  size_t length = 0;
  char* text = read_text_file(path, &length);
  // What cannot be read is never replaced by the one key: the write below
  // refuses a file refused here.
  if (const char* why = unread_encoding(text, length)) user_file_refuse(path, why);
  const int read_error = errno;
  struct stat st;
  if (!text && read_error != ENOENT && stat(path, &st) == 0 && S_ISREG(st.st_mode))
    user_file_refuse(path, std::strerror(read_error));
  // A byte-order mark stays in front of the first line.
  const size_t bom = utf8_bom_length(text, length);
  const std::string mark(text ? text : "", bom);
  std::vector<Line> lines = split_lines(text ? text + bom : "", text ? length - bom : 0);
  std::free(text);
  const std::string eol = line_end_of(lines);

  char line[768];
  std::snprintf(line, sizeof line, "%s = %s", key, value ? value : "");

  bool found = false;
  size_t first = 0, end = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!found) {
      if (header_is(lines[i].text, section)) found = true, first = i + 1, end = lines.size();
    } else if (is_header(lines[i].text)) {
      end = i;
      break;
    }
  }

  if (!found) {
    char header[96];
    std::snprintf(header, sizeof header, "[%s]", section);
    if (!lines.empty() && !lines.back().text.empty()) lines.push_back({"", ""});
    lines.push_back({header, ""});
    lines.push_back({line, ""});
  } else {
    size_t at = end;
    for (size_t i = first; i < end && at == end; ++i)
      if (ini_line_has_key(lines[i].text.c_str(), key, 0)) at = i;
    for (size_t i = first; i < end && at == end; ++i)
      if (ini_line_has_key(lines[i].text.c_str(), key, 1)) at = i;
    if (at != end) {
      lines[at].text = line;
    } else {
      size_t pos = end;
      while (pos > first && blank_only(lines[pos - 1].text)) --pos;
      lines.insert(lines.begin() + (std::ptrdiff_t)pos, Line{line, ""});
    }
  }

  std::string out = mark;
  for (const Line& l : lines) out.append(l.text).append(l.end.empty() ? eol : l.end);
  const UserFileStatus status = user_file_write(path, out.data(), out.size());
  if (status == USER_FILE_OK) return;
  // One line per file and reason: a save rewrites the file once per key.
  const char* why = user_file_status_text(status, errno);
  static std::string told;
  const std::string failure = std::string(path) + ": " + why;
  if (told == failure) return;
  told = failure;
  if (status == USER_FILE_UNREAD) write_failure_tell_unread(path);
  else write_failure_tell("Changes were not saved: could not write %s (%s)", path, why);
}

}  // extern "C"
