/* From a patch record and a language to the bytes that replace it. */
#include <algorithm>
#include <cstring>

#include "title/xlate/xlate_state.h"

namespace {

constexpr int kChainMax = 8;

/* Bytes in the UTF-8 sequence its lead byte announces; 1 for anything else. */
size_t sequence_length(uint8_t lead) {
  // The masks keep the length bits of the lead byte: 0xC3 & 0xE0 is 0xC0, so 2 bytes. A stray
  // continuation byte such as 0x80 passes no test and counts as 1.
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

bool same(const XlateBytes& a, const uint8_t* bytes, size_t count) {
  // The count test keeps memcmp away from the data pointer of an empty vector, which may be null.
  return a.size() == count && (count == 0 || std::memcmp(a.data(), bytes, count) == 0);
}

}  // namespace

const std::string& xlate_effective_language() {
  const XlateState& st = xlate_state();
  return st.language.empty() ? st.default_lang : st.language;
}

std::vector<std::string> xlate_language_chain(const std::string& language) {
  const XlateState& st = xlate_state();
  std::vector<std::string> chain;
  std::string current = language.empty() ? st.default_lang : language;
  for (int i = 0; i < kChainMax; i++) {
    if (current.empty() || current == "off") break;
    // Stops a loop in the table: with de -> fr and fr -> de the chain is de, fr and ends when de
    // comes up again.
    if (std::find(chain.begin(), chain.end(), current) != chain.end()) break;
    chain.push_back(current);
    const auto next = st.language_fallbacks.find(current);
    if (next == st.language_fallbacks.end()) break;
    current = next->second;
  }
  return chain;
}

bool xlate_encode_text(std::string_view text, XlateBytes* out, std::string* error) {
  const std::vector<XlateGlyph>& glyphs = xlate_state().glyphs;
  out->clear();
  for (size_t i = 0; i < text.size();) {
    size_t n = sequence_length((uint8_t)text[i]);
    // A sequence cut off by the end of the text is taken as a single byte, so the index stays
    // within the text.
    if (n > text.size() - i) n = 1;
    const std::string_view ch = text.substr(i, n);
    i += n;
    // Glyphs are searched before the ASCII rule, so a table can remap plain letters. The first of
    // several equal labels wins, and a label longer than one character finds no match.
    const auto g = std::find_if(glyphs.begin(), glyphs.end(),
                                [&](const XlateGlyph& x) { return x.label == ch; });
    if (g != glyphs.end()) {
      out->insert(out->end(), g->bytes.begin(), g->bytes.end());
    } else if (n == 1 && (uint8_t)ch[0] < 0x80) {
      out->push_back((uint8_t)ch[0]);
    } else {
      // The output may already hold the characters encoded so far; it is complete only when true
      // is returned.
      if (error) *error = "missing glyph mapping for '" + std::string(ch) + "'";
      return false;
    }
  }
  return true;
}

const XlateBytes* xlate_resolve_patch(const XlatePatch& patch, const std::string& language,
                                      XlateBytes* scratch) {
  if (language.empty() || language == "off") return nullptr;
  XlateState& st = xlate_state();
  for (const std::string& lang : xlate_language_chain(language)) {
    const auto bytes = patch.byte_translations.find(lang);
    // Bytes win over text within one language, but text for an earlier language in the chain wins
    // over bytes for a later one. The pointer refers to the patch or to scratch, so it must be
    // used before either changes.
    if (bytes != patch.byte_translations.end()) return &bytes->second;
    const auto text = patch.text_translations.find(lang);
    if (text == patch.text_translations.end()) continue;
    std::string error;
    if (xlate_encode_text(text->second, scratch, &error)) return scratch;
    // A text that cannot be encoded does not end the search: the next fallback gets its turn, even
    // though the error stays recorded.
    st.last_error = error;
  }
  return nullptr;
}

// Accepting every language's translation lets a pass replace what an earlier one wrote: ROM bytes
// holding the "de" version still match after a switch to "fr". Texts are encoded again on each
// call, with a null error so that failures here leave last_error alone.
bool xlate_patch_matches(const XlatePatch& patch, const uint8_t* bytes, size_t count) {
  if (same(patch.source_bytes, bytes, count)) return true;
  for (const auto& t : patch.byte_translations)
    if (same(t.second, bytes, count)) return true;
  XlateBytes encoded;
  for (const auto& t : patch.text_translations)
    if (xlate_encode_text(t.second, &encoded, nullptr) && same(encoded, bytes, count)) return true;
  return false;
}
