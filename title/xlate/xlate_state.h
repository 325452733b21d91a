/* The translation layer's state and the operations its parts share. */
#ifndef QUILLON_TITLE_XLATE_XLATE_STATE_H
#define QUILLON_TITLE_XLATE_XLATE_STATE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "title/xlate/xlate.h"

using XlateBytes = std::vector<uint8_t>;

/* One character of translated text and the game bytes standing for it. */
struct XlateGlyph {
  std::string label;
  XlateBytes bytes;
};

/* One stretch of game memory that a translation replaces. */
struct XlatePatch {
  std::string kind; /* the section that created it */
  uint32_t address = 0;
  XlateBytes source_bytes; /* its count is the patch length */
  std::map<std::string, XlateBytes> byte_translations;
  std::map<std::string, std::string> text_translations;
  uint32_t guard_address = 0; /* VRAM records only */
  XlateBytes guard_bytes;
};

/* std::map<std::string, ...> orders keys byte-wise as unsigned char. */
struct XlateState {
  std::string table_path;
  std::string default_lang = "en";
  std::string language = "off";
  std::map<std::string, std::string> language_fallbacks;
  std::string last_error;
  std::vector<XlateGlyph> glyphs;
  std::vector<XlatePatch> rom_patches;
  std::vector<XlatePatch> ram_patches;
  std::vector<XlatePatch> vram_patches;
  uint8_t active = 0;
  uint8_t language_changed = 1;
  uint8_t vram_dirty = 1;
  uint64_t ram_applies = 0;
  uint64_t rom_applies = 0;
  uint64_t vram_applies = 0;
};

/* The one state of the program. */
XlateState& xlate_state();
/* Installs the VRAM-write hook while the layer is active, removes it while
 * not, so that an inactive layer keeps the PPU's bulk VRAM path. */
void xlate_sync_hook();

/* Values of the table file; each returns whether the raw text parsed (the
 * output is then set) and trims the text first. */
std::string xlate_trim(std::string_view text);
bool xlate_parse_u32(std::string_view raw, uint32_t* out);
bool xlate_parse_quoted(std::string_view raw, std::string* out);
bool xlate_parse_hex_bytes(std::string_view raw, XlateBytes* out);

/* The language, then its fallbacks: at most 8, never "off", empty or twice. */
std::vector<std::string> xlate_language_chain(const std::string& language);
/* UTF-8 text to game bytes through the glyphs; error may be null. */
bool xlate_encode_text(std::string_view text, XlateBytes* out, std::string* error);
/* The replacement of a patch for a language, or null; encoded text is built
 * in scratch. An encoding failure on the way is kept in last_error. */
const XlateBytes* xlate_resolve_patch(const XlatePatch& patch, const std::string& language,
                                      XlateBytes* scratch);
/* Whether the bytes are the patch's source or one of its translations. */
bool xlate_patch_matches(const XlatePatch& patch, const uint8_t* bytes, size_t count);
/* The language a pass uses: the selected one, or the default when empty. */
const std::string& xlate_effective_language();

/* Text for a JSON string: tab, line feed, carriage return, quote and
 * backslash escaped, every other byte as it is. */
std::string xlate_json_escape(std::string_view text);

#endif
