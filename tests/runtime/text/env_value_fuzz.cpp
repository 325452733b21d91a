// libFuzzer target: arbitrary bytes as the value of an environment
// variable, read as a whole number (within a range the first bytes give) and
// as a switch. A number read is exactly the decimal text given, inside its
// range; anything else leaves the default and is named in one line.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <cstdint>
#include <string>

#include "runtime/text/env_value.h"

namespace {

int g_lines = 0;
void count(const char* line) {
  if (!line || !*line || line[strlen(line) - 1] != '\n') abort();
  g_lines++;
}

bool decimal_digits(const std::string& s) {
  size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); i++)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  env_value_warnings_to(count);
  const long lo = (int8_t)data[0], hi = lo + data[1];
  const std::string text((const char*)data + 2, strnlen((const char*)data + 2, size - 2));
  long n = 0;
  const bool whole = whole_number_text(text.c_str(), &n);
  if (whole != (!text.empty() && decimal_digits(text) && (errno = 0, strtol(text.c_str(), nullptr, 10), errno == 0)))
    abort();
  if (whole && n != strtol(text.c_str(), nullptr, 10)) abort();
  bool on = false;
  const bool word = switch_word(text.c_str(), &on);
  if (word && text.size() > 5) abort();
  if (text.empty()) return 0;
  setenv("QUILLON_FUZZ_ENV_VALUE", text.c_str(), 1);
  const int before = g_lines;
  long got = 12345;
  const bool read = env_number("fuzz", "QUILLON_FUZZ_ENV_VALUE", lo, hi, "12345", &got);
  if (read != (whole && n >= lo && n <= hi)) abort();
  if (read ? got != n : got != 12345) abort();
  if (read && g_lines != before) abort();
  if (g_lines > before + 1) abort();
  bool sw = true;
  if (env_switch("fuzz", "QUILLON_FUZZ_ENV_VALUE", "on", &sw) != word) abort();
  return 0;
}
