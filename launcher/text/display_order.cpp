/*
 * Turns UTF-8 text into code points that can be drawn left to right one after another.
 * display_text runs the whole chain: decode, compose, put in visual order, encode again.
 * Composition has to come before reordering, because it joins a mark to the letter before it in
 * logical order. HarfBuzz supplies the character data for composing, FriBidi the bidirectional
 * levels and the Arabic forms. Nothing is kept between calls.
 */
#include "launcher/text/display_order.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

#include "host/base/utf8_text.h"

namespace {

hb_unicode_funcs_t* unicode() { return hb_unicode_funcs_get_default(); }

// HarfBuzz splits off one step at a time, so both halves are split again: U+1EAD gives U+1EA1 and
// U+0302, then U+1EA1 gives "a" and U+0323. A zero second half means that the character maps to a
// single other one. The depth limit bounds the recursion.
void decompose(uint32_t cp, std::vector<uint32_t>* out, int depth = 0) {
  hb_codepoint_t a = 0, b = 0;
  if (depth < 8 && hb_unicode_decompose(unicode(), cp, &a, &b)) {
    decompose(a, out, depth + 1);
    if (b) decompose(b, out, depth + 1);
    return;
  }
  out->push_back(cp);
}

unsigned combining_class(uint32_t cp) { return (unsigned)hb_unicode_combining_class(unicode(), cp); }

}  // namespace

std::vector<uint32_t> display_code_points(const std::string& text) {
  std::vector<uint32_t> out;
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8_character_length(text.data() + i, text.size() - i);
    if (n == 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The lead byte keeps only its payload bits and each further byte adds six: C3 A9 gives 3,
    // then 3 * 64 + 0x29 = U+00E9.
    uint32_t cp = n == 1 ? b[i] : n == 2 ? b[i] & 0x1F : n == 3 ? b[i] & 0x0F : b[i] & 0x07;
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (b[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::string display_utf8(const std::vector<uint32_t>& code_points) {
  std::string out;
  for (uint32_t cp : code_points) {
    if (cp < 0x80) {
      out += (char)cp;
    } else if (cp < 0x800) {
      out += (char)(0xC0 | (cp >> 6));
      out += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += (char)(0xE0 | (cp >> 12));
      out += (char)(0x80 | ((cp >> 6) & 0x3F));
      out += (char)(0x80 | (cp & 0x3F));
    } else {
      out += (char)(0xF0 | (cp >> 18));
      out += (char)(0x80 | ((cp >> 12) & 0x3F));
      out += (char)(0x80 | ((cp >> 6) & 0x3F));
      out += (char)(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::vector<uint32_t> display_composed(const std::vector<uint32_t>& code_points) {
  std::vector<uint32_t> d;
  for (uint32_t cp : code_points) decompose(cp, &d);
  // Canonical order: marks of one run sorted by class, stably.
  for (size_t i = 0; i < d.size();) {
    if (combining_class(d[i]) == 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < d.size() && combining_class(d[j]) != 0) ++j;
    // Stability matters because the order of marks of equal class carries meaning. Marks of
    // different classes do swap: U+0302 (230) followed by U+0323 (220) comes out with U+0323
    // first.
    std::stable_sort(d.begin() + (long)i, d.begin() + (long)j,
                     [](uint32_t a, uint32_t b) { return combining_class(a) < combining_class(b); });
    i = j;
  }
  std::vector<uint32_t> out;
  // Index in out of the latest class 0 character; SIZE_MAX until one is seen, so leading marks
  // pass through unjoined.
  size_t starter = SIZE_MAX;
  unsigned last_class = 0;
  for (uint32_t cp : d) {
    const unsigned cls = combining_class(cp);
    hb_codepoint_t ab = 0;
    // A mark joins the starter unless a mark of the same or a higher class
    // stands between them (blocked); two starters join only side by side.
    const bool reachable = starter != SIZE_MAX && (out.size() == starter + 1 ? true : (last_class != 0 && last_class < cls));
    if (reachable && hb_unicode_compose(unicode(), out[starter], cp, &ab)) {
      // The joined mark is not pushed and last_class stays, so the next mark can join the new
      // letter: "a", U+0323, U+0302 becomes U+1EA1, then U+1EAD.
      out[starter] = ab;
      continue;
    }
    if (cls == 0) {
      starter = out.size();
      last_class = 0;
    } else {
      last_class = cls;
    }
    out.push_back(cp);
  }
  return out;
}

std::vector<uint32_t> display_visual_order(const std::vector<uint32_t>& code_points,
                                           const std::function<bool(uint32_t)>& has_glyph) {
  const auto len = (FriBidiStrIndex)code_points.size();
  if (len == 0) return {};
  std::vector<FriBidiChar> text(code_points.begin(), code_points.end());
  std::vector<FriBidiCharType> types((size_t)len);
  std::vector<FriBidiBracketType> brackets((size_t)len);
  std::vector<FriBidiLevel> levels((size_t)len);
  std::vector<FriBidiArabicProp> joining((size_t)len);
  fribidi_get_bidi_types(text.data(), len, types.data());
  fribidi_get_bracket_types(text.data(), len, types.data(), brackets.data());
  // Goes in neutral and comes back resolved from the text; the reordering below needs the resolved
  // value.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()))
    return code_points;
  fribidi_get_joining_types(text.data(), len, joining.data());
  fribidi_join_arabic(types.data(), len, levels.data(), joining.data());
  // Shaping overwrites its buffer, so text stays as the source of plain letters. The Arabic
  // presentation forms start at U+FB50, which is how the loop below tells a joined form from a
  // mirrored bracket. An empty has_glyph keeps the joined forms.
  std::vector<FriBidiChar> shaped = text;
  fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), len, joining.data(), shaped.data());
  // A joined form the faces lack would read worse than the plain letter;
  // a mirrored bracket is always kept.
  for (size_t i = 0; i < shaped.size(); ++i)
    if (shaped[i] != text[i] && shaped[i] >= 0xFB50 && has_glyph && !has_glyph(shaped[i])) shaped[i] = text[i];
  // This has to come last: the loop above pairs shaped and text by position, which holds only in
  // logical order.
  if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), len, 0, direction, levels.data(), shaped.data(),
                            nullptr))
    return code_points;
  return std::vector<uint32_t>(shaped.begin(), shaped.end());
}

std::string display_text(const std::string& text, const std::function<bool(uint32_t)>& has_glyph) {
  return display_utf8(display_visual_order(display_composed(display_code_points(text)), has_glyph));
}
