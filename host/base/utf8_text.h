/* Text as the user is shown it: file names are bytes, and a byte that does
 * not start a well-formed UTF-8 character would make a GUI or a message box
 * swallow the bytes after it or drop it, naming a file that does not exist.
 * Each such byte becomes one U+FFFD and nothing else changes. */
#ifndef QUILLON_HOST_UTF8_TEXT_H
#define QUILLON_HOST_UTF8_TEXT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The length of the well-formed UTF-8 character at text (1 to 4; no
 * overlong forms, surrogates or code points above U+10FFFF), 0 when the
 * byte there does not start one within size bytes. */
size_t utf8_character_length(const char* text, size_t size);
/* The longest length up to n at which text (of at least n bytes) may be
 * cut without splitting a well-formed character; bytes that are no UTF-8
 * count as one each. Async-signal-safe. */
size_t utf8_cut_length(const char* text, size_t n);
/* The next line of text wrapped into lines of at most columns bytes (at
 * least 1): broken at a space, a word longer than a line cut between
 * letters. Answers the bytes the line takes (the space it broke at
 * included; the caller skips the spaces before the next), and sets *shown
 * to the bytes to show (trailing spaces left out). */
size_t utf8_wrap_line(const char* text, size_t columns, size_t* shown);
/* The text with every byte that does not start a well-formed character
 * replaced by U+FFFD, cut at a whole character to fit size - 1 bytes;
 * answers the length the whole text needs (without the NUL). Null text:
 * "". Null or zero-size out: only the length. */
size_t utf8_shown_text(const char* text, char* out, size_t size);

#ifdef __cplusplus
}

#include <string>

/* utf8_shown_text as a string. */
inline std::string utf8_shown_string(const char* text) {
  std::string shown(utf8_shown_text(text, nullptr, 0) + 1, '\0');
  shown.resize(utf8_shown_text(text, shown.data(), shown.size()));
  return shown;
}
#endif

#endif
