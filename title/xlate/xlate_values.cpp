/*
 * Turns the raw text of a table value into a number, a string or a byte list. The parsers trim
 * their input first, and the hex parser reads its digits from the result of the quoted-string
 * parser. Each one works on local values and writes the output only on success, so a failed
 * attempt leaves the caller's field unchanged and the loader can try its next rule on the same
 * text.
 */
#include <cerrno>
#include <cstdlib>

#include "title/xlate/xlate_state.h"

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string xlate_trim(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && is_space(text[a])) a++;
  while (b > a && is_space(text[b - 1])) b--;
  return std::string(text.substr(a, b - a));
}

bool xlate_parse_u32(std::string_view raw, uint32_t* out) {
  const std::string v = xlate_trim(raw);
  if (v.empty()) return false;
  // Only a 0x prefix selects hexadecimal; a leading zero does not mean octal, so "010" is 10.
  const int base = v.size() >= 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X') ? 16 : 10;
  // strtoul sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const unsigned long n = std::strtoul(v.c_str(), &end, base);
  /* A NUL inside the value also stops strtoul short of the end. */
  if (errno != 0 || end != v.c_str() + v.size() || n > 0xFFFFFFFFul) return false;
  *out = (uint32_t)n;
  return true;
}

bool xlate_parse_quoted(std::string_view raw, std::string* out) {
  const std::string v = xlate_trim(raw);
  // The size test rejects a lone quote, which would otherwise serve as both the opening and the
  // closing one.
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return false;
  const std::string_view in = std::string_view(v).substr(1, v.size() - 2);
  std::string s;
  s.reserve(in.size());
  for (size_t i = 0; i < in.size(); i++) {
    if (in[i] != '\\') {
      s += in[i];
      continue;
    }
    if (++i == in.size()) return false; /* the backslash stood before the closing quote */
    switch (in[i]) {
      case '"': s += '"'; break;
      case '\\': s += '\\'; break;
      case 'n': s += '\n'; break;
      case 'r': s += '\r'; break;
      case 't': s += '\t'; break;
      default: return false;
    }
  }
  *out = std::move(s);
  return true;
}

bool xlate_parse_hex_bytes(std::string_view raw, XlateBytes* out) {
  std::string text;
  if (!xlate_parse_quoted(raw, &text)) return false;
  XlateBytes bytes;
  // Holds the first digit of a pair, or -1 between pairs. "7E-01" gives 0x7E and 0x01; separators
  // may even split a pair, so "4 1" gives 0x41.
  int high = -1;
  for (char c : text) {
    if (is_space(c) || c == '-' || c == ':' || c == '_') continue;
    const int d = hex_digit(c);
    if (d < 0) return false;
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back((uint8_t)(high << 4 | d));
      high = -1;
    }
  }
  // An odd number of digits leaves half a byte pending and fails the whole value, while a quoted
  // value without digits succeeds with an empty list.
  if (high >= 0) return false;
  *out = std::move(bytes);
  return true;
}
