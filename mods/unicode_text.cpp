/*
 * Runs text through utf8proc's stable composition, with case folding added for searches; both
 * public functions share one helper.
 */
#include "mods/unicode_text.h"

#include <utf8proc.h>

#include <cstdlib>

namespace mods {

namespace {

std::string mapped(std::string_view text, int options) {
  utf8proc_uint8_t* out = nullptr;
  const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                          (utf8proc_ssize_t)text.size(), &out, (utf8proc_option_t)options);
  // A negative count is utf8proc's error, such as invalid UTF-8: nothing was allocated, and the
  // input comes back unchanged.
  if (n < 0) return std::string(text);
  std::string result(reinterpret_cast<const char*>(out), (size_t)n);
  std::free(out);
  return result;
}

}  // namespace

std::string composed_text(std::string_view text) { return mapped(text, UTF8PROC_STABLE | UTF8PROC_COMPOSE); }

std::string search_folded_text(std::string_view text) {
  return mapped(text, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);
}

}  // namespace mods
