#include "launcher/text/system_faces.h"

#include <fontconfig/fontconfig.h>

#include "imgui.h"
#include "launcher/text/emoji_text.h"
#include "launcher/ui/font_merge.h"

namespace {

// A letter of each script the bundled faces do not carry; a script's
// face is the first that has its letter.
constexpr FcChar32 kScriptLetters[] = {
    0xAC00,  // Hangul
    0x4E2D,  // the Han letters (simplified and traditional Chinese)
    0x0627,  // Arabic
    0x05D0,  // Hebrew
    0x0E01,  // Thai
    0x0915,  // Devanagari
    0x0995,  // Bengali
    0x0B95,  // Tamil
    0x0C15,  // Telugu
    0x0A15,  // Gurmukhi
    0x0A95,  // Gujarati
    0x0D15,  // Malayalam
    0x0C95,  // Kannada
    0x0D85,  // Sinhala
    0x0E81,  // Lao
    0x1780,  // Khmer
    0x1000,  // Myanmar
    0x0F40,  // Tibetan
    0x10D0,  // Georgian
    0x0531,  // Armenian
    0x1200,  // Ethiopic
    0x0710,  // Syriac
    0x0780,  // Thaana
    0x0301,  // the combining accents that compose to no letter
    0x20AC,  // currency and letter-like signs
};

bool outline_face(FcPattern* font) {
  FcBool colour = FcFalse, outline = FcTrue;
  FcPatternGetBool(font, FC_COLOR, 0, &colour);
  FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
  return !colour && outline;
}

bool find_face(FcConfig* config, FcChar32 letter, SystemFace* out) {
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, letter);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  bool found = false;
  for (int i = 0; fonts && !found && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, letter)) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !outline_face(font)) continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    out->path = reinterpret_cast<const char*>(file);
    out->index = index;
    found = true;
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

const std::vector<SystemFace>& system_fallback_faces() {
  static const std::vector<SystemFace> faces = [] {
    std::vector<SystemFace> list;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return list;
    for (FcChar32 letter : kScriptLetters) {
      SystemFace face;
      if (!find_face(config, letter, &face)) continue;
      // One face of a collection: its others (the CJK faces of other
      // regions) hold the same letters, and each would copy the whole file.
      bool known = false;
      for (const SystemFace& f : list) known = known || f.path == face.path;
      if (!known) list.push_back(face);
    }
    FcConfigDestroy(config);
    return list;
  }();
  return faces;
}

void merge_system_fallback_faces(float size) {
  static const ImWchar kNotEmoji[] = {(ImWchar)kEmojiFirstCodePoint,
                                      (ImWchar)(kEmojiFirstCodePoint + kEmojiCacheMaxEntries - 1), 0};
  for (const SystemFace& face : system_fallback_faces()) {
    ImFontConfig cfg;
    cfg.MergeMode = true;
    cfg.PixelSnapH = true;
    cfg.FontNo = (ImU32)face.index;
    cfg.GlyphExcludeRanges = kNotEmoji;
    qvx_add_font_file(face.path.c_str(), size, cfg);
  }
}
