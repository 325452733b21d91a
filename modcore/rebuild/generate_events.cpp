// The generator's event lines.
#include <charconv>
#include <cmath>
#include <cstring>

#include "modcore/rebuild/generate.h"

namespace modcore {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A JSON number only: no sign but '-', no hexadecimal, no inf or nan.
float number_after_key(const char* line, const char* quoted_key) {
  const char* p = std::strstr(line, quoted_key);
  if (!p) return -1.0f;
  p += std::strlen(quoted_key);
  while (*p == ' ' || *p == '\t') p++;
  if (!(is_digit(*p) || (*p == '-' && is_digit(p[1])))) return -1.0f;
  double value = -1.0;
  const auto r = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
  // Past a float's range the number tells nothing.
  if (r.ec != std::errc() || !std::isfinite((float)value)) return -1.0f;
  return (float)value;
}

}  // namespace

void parse_generator_event(const char* line, GeneratorEvent* out) {
  if (!out) return;
  if (!line) line = "";
  json_string_field(line, "event", out->event, sizeof out->event);
  json_string_field(line, "message", out->message, sizeof out->message);
  json_string_field(line, "phase", out->phase, sizeof out->phase);
  out->pct = number_after_key(line, "\"pct\":");
}

}  // namespace modcore
