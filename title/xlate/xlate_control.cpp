/* Language selection, the last error and the JSON status command. */
#include <cstring>
#include <string>

#include "title/xlate/xlate_state.h"

namespace {

/* As snprintf writes into a buffer of that size (size > 0). */
void copy_cut(const std::string& text, char* buffer, int size) {
  // One byte stays reserved for the terminator: with size 4, "stats" is stored as "sta" plus NUL,
  // and with size 1 the result is an empty string.
  const size_t n = text.size() < (size_t)size - 1 ? text.size() : (size_t)size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::string status_object() {
  // The reply is built from the state as it stands, active or not, so after a failed load it still
  // counts the records read up to the bad line.
  const XlateState& st = xlate_state();
  const std::vector<std::string> chain = xlate_language_chain(st.language);
  // With "off" selected the chain is empty and the selection is not, so "off" itself is reported.
  // The reference may point into chain, which therefore has to live until the reply is built.
  const std::string& effective = !chain.empty()       ? chain.back()
                                 : st.language.empty() ? st.default_lang
                                                       : st.language;
  std::string s = "{\"ok\":true";
  // Both helpers begin with a comma, which is valid because "ok" is already in the object. Keys go
  // in unescaped, so they must be plain literals.
  auto text = [&](const char* key, const std::string& value) {
    s += ",\"";
    s += key;
    s += "\":\"";
    s += xlate_json_escape(value);
    s += '"';
  };
  auto number = [&](const char* key, uint64_t value) {
    s += ",\"";
    s += key;
    s += "\":";
    s += std::to_string(value);
  };
  text("language", st.language);
  text("effective_language", effective);
  text("table", st.table_path);
  number("rom_patches", st.rom_patches.size());
  number("ram_patches", st.ram_patches.size());
  number("vram_patches", st.vram_patches.size());
  number("glyphs", st.glyphs.size());
  number("language_fallbacks", st.language_fallbacks.size());
  number("rom_applies", st.rom_applies);
  number("ram_applies", st.ram_applies);
  number("vram_applies", st.vram_applies);
  s += '}';
  return s;
}

}  // namespace

std::string xlate_json_escape(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t': s += "\\t"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      default: s += c;
    }
  }
  return s;
}

extern "C" void xlate_set_language(const char* language) {
  XlateState& st = xlate_state();
  st.language = language && *language ? language : "off";
  // This flag makes the next active pass run the ROM stage, which puts the source bytes back where
  // the new language has no translation. Work RAM needs no flag because it is visited every pass.
  st.language_changed = 1;
  st.vram_dirty = 1;
}

extern "C" void xlate_get_language(char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const XlateState& st = xlate_state();
  copy_cut(st.active && !st.language.empty() ? st.language : std::string("off"), buffer, size);
}

extern "C" const char* xlate_last_error(void) { return xlate_state().last_error.c_str(); }

extern "C" int xlate_command(const char* command, char* reply, int reply_size) {
  if (!reply || reply_size <= 0) return 0;
  const std::string out = !command || std::strcmp(command, "stats") == 0
                              ? status_object()
                              : std::string("{\"ok\":false,\"error\":\"unsupported xlate command\"}");
  copy_cut(out, reply, reply_size);
  // The uncut length lets a caller detect a short buffer: the error reply has 48 characters, so a
  // reply_size of 48 loses the last one and 49 holds it all.
  return (int)out.size();
}
