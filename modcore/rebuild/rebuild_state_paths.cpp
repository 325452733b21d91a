// The rebuild's path and text helpers.
#include <sys/stat.h>

#include <cstring>

#include "modcore/rebuild/rebuild_state.h"

namespace modcore {

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const char* text_or_default(const char* text, const char* fallback) {
  return text && text[0] ? text : fallback;
}

bool copy_text(char* buffer, size_t capacity, const char* text) {
  if (!buffer || capacity == 0) return false;
  const int n = std::snprintf(buffer, capacity, "%s", text ? text : "");
  if (n < 0 || (size_t)n >= capacity) {
    buffer[0] = 0;
    return false;
  }
  return true;
}

void set_message(char* error, size_t capacity, const char* text) {
  if (error && capacity > 0) std::snprintf(error, capacity, "%s", text ? text : "");
}

bool path_join(char* buffer, size_t capacity, const char* base, const char* tail) {
  if (!buffer || capacity == 0) return false;
  if (!base) base = "";
  if (!tail) tail = "";
  const size_t len = std::strlen(base);
  const char* sep = len == 0 || is_sep(base[len - 1]) ? "" : "/";
  const int n = std::snprintf(buffer, capacity, "%s%s%s", base, sep, tail);
  return n > 0 && (size_t)n < capacity;
}

bool path_dirname(char* buffer, size_t capacity, const char* path) {
  if (!buffer || capacity == 0 || !path) return false;
  size_t len = std::strlen(path);
  while (len > 0 && is_sep(path[len - 1])) len--;
  while (len > 0 && !is_sep(path[len - 1])) len--;
  while (len > 0 && is_sep(path[len - 1])) len--;
  if (len == 0) {
    if (capacity < 2) return false;
    std::memcpy(buffer, ".", 2);
    return true;
  }
  if (len >= capacity) return false;
  std::memmove(buffer, path, len);
  buffer[len] = 0;
  return true;
}

bool path_is_file(const char* path) {
  struct stat st;
  return path && path[0] && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool path_is_dir(const char* path) {
  struct stat st;
  return path && path[0] && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void make_dirs(const char* path) {
  if (!path) return;
  const size_t len = std::strlen(path);
  if (len == 0 || len >= 1400) return;
  char tmp[1400];
  std::memcpy(tmp, path, len + 1);
  for (size_t i = 1; i < len; i++) {
    if (!is_sep(tmp[i])) continue;
    const char c = tmp[i];
    tmp[i] = 0;
    ::mkdir(tmp, 0755);
    tmp[i] = c;
  }
  ::mkdir(tmp, 0755);
}

bool json_string_field(const char* text, const char* key, char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return false;
  buffer[0] = 0;
  if (!text || !key) return false;
  const size_t key_len = std::strlen(key);
  const char* p = text;
  const char* value = nullptr;
  while ((p = std::strchr(p, '"')) != nullptr) {
    if (std::strncmp(p + 1, key, key_len) == 0 && std::strncmp(p + 1 + key_len, "\":\"", 3) == 0) {
      value = p + 1 + key_len + 3;
      break;
    }
    p++;
  }
  if (!value) return false;
  size_t n = 0;
  for (const char* v = value; *v && *v != '"' && n + 1 < capacity; v++) {
    char c = *v;
    if (c == '\\') {
      const char e = *++v;
      if (!e) break;
      switch (e) {
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'u': {
          int code = 0, digits = 0;
          while (digits < 4 && hex_digit(v[1]) >= 0) {
            code = code * 16 + hex_digit(v[1]);
            v++;
            digits++;
          }
          c = digits == 4 && code >= 32 && code <= 126 ? (char)code : '?';
          break;
        }
        default: c = e; break;
      }
    }
    buffer[n++] = c;
  }
  buffer[n] = 0;
  return n > 0;
}

}  // namespace modcore
