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
#include "runtime/file/user_file.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char* skip_blanks(const char* s) {
  while (is_blank(*s)) ++s;
  return s;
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
  // otherwise hold the caller until something writes into it. Walked as
  // its rewrite walks: what is not written through a link is not read
  // through it either.
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  if (!path || user_file_read_for_write(path, SIZE_MAX - 1, &bytes, &length, nullptr) != USER_FILE_OK) return nullptr;
  if (out_length) *out_length = (size_t)length;
  return (char*)bytes;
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
  // Read as the write goes, and only the file read is rewritten: a file
  // swapped in between (a link another user made, then a file of theirs)
  // never takes what was read from the first.
  UserFileSeen seen;
  uint8_t* bytes = nullptr;
  uint64_t read_length = 0;
  const UserFileStatus read = user_file_read_for_write(path, SIZE_MAX - 1, &bytes, &read_length, &seen);
  const int read_error = errno;
  char* text = (char*)bytes;
  const size_t length = (size_t)read_length;
  // What cannot be read is never replaced by the one key: the write below
  // refuses a file refused here.
  if (const char* why = unread_encoding(text, length)) user_file_refuse(path, why);
  struct stat st;
  if (!text && read == USER_FILE_SYSTEM_ERROR && read_error != ENOENT && stat(path, &st) == 0 && S_ISREG(st.st_mode))
    user_file_refuse(path, std::strerror(read_error));
  // A byte-order mark stays in front of the first line.
  const size_t bom = utf8_bom_length(text, length);
  const std::string mark(text ? text : "", bom);
  std::vector<TextLine> lines = split_text_lines(text ? text + bom : "", text ? length - bom : 0);
  std::free(text);
  const std::string eol = text_lines_end(lines);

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
    if (!lines.empty() && !lines.back().text.empty()) lines.push_back({"", eol});
    lines.push_back({header, eol});
    lines.push_back({line, eol});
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
      lines.insert(lines.begin() + (std::ptrdiff_t)pos, TextLine{line, eol});
    }
  }

  std::string out = mark;
  // A last line the file left without a line end gets one only where a
  // line now follows it.
  for (size_t i = 0; i < lines.size(); ++i)
    out.append(lines[i].text).append(lines[i].end.empty() && i + 1 < lines.size() ? eol : lines[i].end);
  const bool refused_read = read != USER_FILE_OK && read != USER_FILE_SYSTEM_ERROR;
  const UserFileStatus status = refused_read ? read : user_file_write_seen(path, out.data(), out.size(), nullptr, &seen);
  if (status == USER_FILE_OK) return;
  // One line per file and reason: a save rewrites the file once per key.
  const char* why = write_failure_reason(path, status, errno);
  static std::string told;
  const std::string failure = std::string(path) + ": " + why;
  if (told == failure) return;
  told = failure;
  if (status == USER_FILE_UNREAD) write_failure_tell_unread(path);
  else write_failure_tell("Changes were not saved: could not write %s (%s)", path, why);
}

}  // extern "C"
