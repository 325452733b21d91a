/*
 * Reads a file into memory and cuts text in place into lines, key/value pairs, fields and tokens,
 * with helpers for comparing words, building paths and growing a byte buffer. The cutting
 * functions write zeros into the caller's text and return pointers into it, so that text must be
 * writable and outlive the results. A cursor carries the position from one call to the next.
 */
#include "host/text_util.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_log.h"

namespace {
bool blank(char c) { return c == ' ' || c == '\t'; }
}

extern "C" {

char* read_whole_file(const char* path, size_t* size_out) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return nullptr;
  long len = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) len = std::ftell(f);
  if (len < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return nullptr;
  }
  // The extra byte holds a terminator, so even an empty file gives a valid string; the caller
  // frees the buffer.
  char* buf = (char*)std::malloc((size_t)len + 1);
  if (!buf) host_fatal("malloc failed");
  if (std::fread(buf, 1, (size_t)len, f) != (size_t)len) host_fatal("fread failed");
  std::fclose(f);
  buf[len] = 0;
  if (size_out) *size_out = (size_t)len;
  return buf;
}

// A null cursor marks the end. Text ending in a newline yields one last empty line: "a\n" gives
// "a", "", then null.
char* next_config_line(char** cursor) {
  char* line = *cursor;
  if (!line) return nullptr;
  char* nl = std::strchr(line, '\n');
  if (nl) {
    *nl = 0;
    *cursor = nl + 1;
  } else {
    *cursor = nullptr;
  }
  // Cut before trimming, so blanks ahead of the comment go too: "k = v  # x" becomes "k = v".
  if (char* hash = std::strchr(line, '#')) *hash = 0;
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\t' || line[n - 1] == '\r' || line[n - 1] == ' ')) line[--n] = 0;
  while (blank(*line)) ++line;
  return line;
}

char* split_key_value(char* line) {
  // The first '=' splits, so "a = b=c" gives key "a" and value "b=c".
  char* eq = std::strchr(line, '=');
  if (!eq) return nullptr;
  *eq = 0;
  for (char* k = eq; k > line && blank(k[-1]);) *--k = 0;
  char* v = eq + 1;
  while (blank(*v)) ++v;
  return v;
}

char* split_at_char(char** cursor, char c) {
  char* s = *cursor;
  if (!s) return nullptr;
  while (blank(*s)) ++s;
  char* hit = std::strchr(s, c);
  if (hit) {
    *hit = 0;
    *cursor = hit + 1;
  } else {
    *cursor = nullptr;
  }
  return s;
}

// At the end of the text this returns an empty string, not null, and the cursor stays on the
// terminator.
char* next_token(char** cursor) {
  char* s = *cursor;
  if (!s) return nullptr;
  while (blank(*s)) ++s;
  char* start;
  char* end;
  if (*s == '"') {
    start = s + 1;
    end = std::strchr(start, '"');
    if (!end) end = start + std::strlen(start);
  } else {
    start = s;
    end = s;
    while (*end && !blank(*end)) ++end;
  }
  // Worked out before the zero is written, which would otherwise look like the end of the text.
  char* next = *end ? end + 1 : end;
  *end = 0;
  while (blank(*next)) ++next;
  *cursor = next;
  return start;
}

bool equal_nocase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
  return *a == *b;
}

const char* prefix_nocase(const char* text, const char* prefix) {
  if (!text || !prefix) return nullptr;
  for (; *prefix; ++text, ++prefix)
    if (!*text || std::tolower((unsigned char)*text) != std::tolower((unsigned char)*prefix)) return nullptr;
  return text;
}

const char* skip_literal_prefix(const char* text, const char* prefix) {
  if (!text || !prefix) return nullptr;
  size_t n = std::strlen(prefix);
  return std::strncmp(text, prefix, n) == 0 ? text + n : nullptr;
}

bool parse_bool_word(const char* text, bool* out) {
  static const char* const kFalse[] = {"0", "false", "no", "off"};
  static const char* const kTrue[] = {"1", "true", "yes", "on"};
  for (int i = 0; i < 4; ++i) {
    if (equal_nocase(text, kFalse[i])) {
      *out = false;
      return true;
    }
    if (equal_nocase(text, kTrue[i])) {
      *out = true;
      return true;
    }
  }
  return false;
}

char* path_beside_file(const char* file_path, const char* name) {
  size_t dir = 0;
  // Ends as the length up to and including the last separator: 4 for "cfg/a.ini". Without one, the
  // result is just the name.
  for (size_t i = 0; file_path && file_path[i]; ++i)
    if (file_path[i] == '/' || file_path[i] == '\\') dir = i + 1;
  size_t n = std::strlen(name);
  char* out = (char*)std::malloc(dir + n + 1);
  if (!out) host_fatal("memory allocation failed");
  if (dir) std::memcpy(out, file_path, dir);
  std::memcpy(out + dir, name, n + 1);
  return out;
}

void replace_with_copy(char** target, const char* text) {
  char* copy = nullptr;
  if (text) {
    // Copied before the old string is freed, so text may point into it.
    copy = strdup(text);
    if (!copy) host_fatal("memory allocation failed");
  }
  std::free(*target);
  *target = copy;
}

void byte_buffer_resize(ByteBuffer* b, size_t size) {
  if (size > b->capacity) {
    // Grows by half plus 8 (0, 8, 20, 38), so repeated small appends seldom reallocate.
    size_t cap = b->capacity + b->capacity / 2 + 8;
    if (cap < size) cap = size;
    uint8_t* p = (uint8_t*)std::realloc(b->data, cap);
    if (!p) host_fatal("memory allocation failed");
    b->data = p;
    b->capacity = cap;
  }
  b->size = size;
}

void byte_buffer_append(ByteBuffer* b, const void* data, size_t n) {
  // Taken before the resize, which overwrites size.
  size_t at = b->size;
  byte_buffer_resize(b, at + n);
  if (n) std::memcpy(b->data + at, data, n);
}

void byte_buffer_free(ByteBuffer* b) {
  std::free(b->data);
  b->data = nullptr;
  b->size = b->capacity = 0;
}

}  // extern "C"
