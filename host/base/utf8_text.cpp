#include "host/base/utf8_text.h"

#include <cstring>

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

const char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

extern "C" {

size_t utf8_character_length(const char* text, size_t size) {
  if (!text || size == 0) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  if (b[0] < 0x80) return 1;
  // The second byte's range rules out overlong forms, surrogates and code
  // points past U+10FFFF (the table of well-formed sequences).
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b[0] >= 0xC2 && b[0] <= 0xDF) {
    length = 2;
  } else if (b[0] >= 0xE0 && b[0] <= 0xEF) {
    length = 3;
    if (b[0] == 0xE0) low = 0xA0;
    if (b[0] == 0xED) high = 0x9F;
  } else if (b[0] >= 0xF0 && b[0] <= 0xF4) {
    length = 4;
    if (b[0] == 0xF0) low = 0x90;
    if (b[0] == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (size < length || b[1] < low || b[1] > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (!continuation(b[i])) return 0;
  return length;
}

size_t utf8_cut_length(const char* text, size_t n) {
  if (!text) return 0;
  // Only the last character can be split: look back at most three bytes
  // for its start.
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const size_t at = n - back;
    const auto b = static_cast<unsigned char>(text[at]);
    if (continuation(b)) continue;
    // A lead byte whose character runs past n is cut before it; anything
    // else (a whole character, a stray byte) stands as it is.
    const size_t wanted = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 1;
    return wanted > back ? at : n;
  }
  return n;
}

size_t utf8_wrap_line(const char* text, size_t columns, size_t* shown) {
  if (columns < 1) columns = 1;
  size_t n = text ? std::strlen(text) : 0;
  if (n > columns) {
    size_t space = columns;
    while (space > 0 && text[space] != ' ') space--;
    n = space > 0 ? space : utf8_cut_length(text, columns);
    // A letter wider than the whole line still goes, a byte at a time.
    if (n == 0) n = 1;
  }
  size_t s = n;
  while (s > 0 && text[s - 1] == ' ') s--;
  *shown = s;
  return n;
}

size_t utf8_shown_text(const char* text, char* out, size_t size) {
  const size_t n = text ? std::strlen(text) : 0;
  size_t need = 0, used = 0;
  bool fits = out && size > 0;
  for (size_t i = 0; i < n;) {
    const size_t length = utf8_character_length(text + i, n - i);
    const char* piece = length ? text + i : kReplacement;
    const size_t piece_length = length ? length : 3;
    if (fits && used + piece_length < size) {
      std::memcpy(out + used, piece, piece_length);
      used += piece_length;
    } else {
      fits = false;
    }
    need += piece_length;
    i += length ? length : 1;
  }
  if (out && size > 0) out[used] = 0;
  return need;
}

}  // extern "C"
