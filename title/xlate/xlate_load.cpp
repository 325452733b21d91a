/* The table file: one line at a time, comments cut outside quotes, section
 * headers that open records, key lines that fill the last record. */
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "title/xlate/xlate_state.h"

namespace {

// Names the record that key lines go to. Under an unknown header they are dropped, though each
// still needs its "=".
enum class Section { top, glyph, rom, ram, vram, ignored };

/* The line up to its first "#" outside a double-quoted stretch; inside one
 * a backslash makes the next character ordinary. */
std::string_view cut_comment(std::string_view line) {
  // For de = "a # b" # note the first "#" is kept and the second one cuts. A quote left open
  // protects every "#" up to the end of the line.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); i++) {
    const char c = line[i];
    if (quoted) {
      // Without this skip the escaped quote in "a\"#b" would end the quoted stretch and the "#"
      // after it would cut the value.
      if (c == '\\')
        i++;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '#') {
      return line.substr(0, i);
    }
  }
  return line;
}

bool starts_with(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }
bool ends_with(const std::string& s, std::string_view p) {
  // The size test comes first because the subtraction would wrap around for a string shorter than
  // the suffix.
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// Appends an empty record and returns the section whose list now ends with it; key_line relies on
// that pairing. An empty name, as in [[ ]], leads back to the top-level keys.
Section open_section(XlateState& st, const std::string& name) {
  if (name.empty()) return Section::top;
  if (name == "glyph") {
    st.glyphs.emplace_back();
    return Section::glyph;
  }
  std::vector<XlatePatch>* list = nullptr;
  Section s = Section::ignored;
  if (name == "rom_patch") {
    list = &st.rom_patches;
    s = Section::rom;
  } else if (name == "ram_patch" || name == "entry" || name == "glyph_label") {
    list = &st.ram_patches;
    s = Section::ram;
  } else if (name == "vram_patch") {
    list = &st.vram_patches;
    s = Section::vram;
  }
  if (list) {
    list->emplace_back();
    // Three section names share the work-RAM list, so the name is kept here to tell their records
    // apart.
    list->back().kind = name;
  }
  return s;
}

// Both spellings give the same link: fallback_de = "en" and de_fallback = "en" each store de ->
// en. A repeated language replaces the earlier link, and a value that is not a valid quoted string
// is dropped without an error.
void top_key(XlateState& st, const std::string& key, const std::string& value) {
  std::string v;
  if (key == "default_lang" && xlate_parse_quoted(value, &v)) {
    st.default_lang = v;
  } else if (starts_with(key, "fallback_") && xlate_parse_quoted(value, &v)) {
    // 9 is the length of "fallback_", and equally of "_fallback" below.
    st.language_fallbacks[key.substr(9)] = v;
  } else if (key.size() > 9 && ends_with(key, "_fallback") && xlate_parse_quoted(value, &v)) {
    st.language_fallbacks[key.substr(0, key.size() - 9)] = v;
  }
}

// A value that does not parse leaves its field as it was. A glyph still lacking its label or bytes
// at the end is removed by xlate_load_table.
void glyph_key(XlateGlyph& g, const std::string& key, const std::string& value) {
  if (key == "char" || key == "utf8")
    xlate_parse_quoted(value, &g.label);
  else if (key == "hex" || key == "bytes_hex")
    xlate_parse_hex_bytes(value, &g.bytes);
}

/* Rules in order; a matching key whose value does not parse falls through. */
void patch_key(XlatePatch& p, const std::string& key, const std::string& value) {
  if ((key == "address" || key == "addr") && xlate_parse_u32(value, &p.address)) return;
  if ((key == "source_hex" || key == "src_hex") && xlate_parse_hex_bytes(value, &p.source_bytes))
    return;
  if (key == "guard_address" && xlate_parse_u32(value, &p.guard_address)) return;
  if (key == "guard_hex" && xlate_parse_hex_bytes(value, &p.guard_bytes)) return;
  XlateBytes bytes;
  // The fixed names ending in "_hex" must be tried before this rule, or source_hex would be stored
  // as a translation for a language called "source". Here de_hex = "41 42" stores two bytes under
  // "de".
  if (key.size() > 4 && ends_with(key, "_hex") && xlate_parse_hex_bytes(value, &bytes)) {
    p.byte_translations[key.substr(0, key.size() - 4)] = std::move(bytes);
    return;
  }
  std::string text;
  // Any other key with a quoted value counts as a language, so de = "Hallo" becomes the text for
  // "de". It stays text until a pass encodes it, which lets glyphs appear later in the file than
  // the patches using them.
  if (xlate_parse_quoted(value, &text)) p.text_translations[key] = std::move(text);
}

// back() is valid in each case because open_section returns these sections only after adding a
// record to the matching list.
void key_line(XlateState& st, Section section, const std::string& key, const std::string& value) {
  switch (section) {
    case Section::top: top_key(st, key, value); break;
    case Section::glyph: glyph_key(st.glyphs.back(), key, value); break;
    case Section::rom: patch_key(st.rom_patches.back(), key, value); break;
    case Section::ram: patch_key(st.ram_patches.back(), key, value); break;
    case Section::vram: patch_key(st.vram_patches.back(), key, value); break;
    case Section::ignored: break;
  }
}

/* False at a key line without "=", with last_error set. */
bool read_lines(XlateState& st, FILE* f) {
  Section section = Section::top;
  // getline allocates this buffer and enlarges it as needed, so the single free after the loop
  // serves every line and both ways out.
  char* buf = nullptr;
  size_t cap = 0;
  unsigned long number = 0;
  bool ok = true;
  ssize_t n;
  /* A read error ends the file like its end does. */
  while ((n = getline(&buf, &cap, f)) >= 0) {
    // Counted before blank and comment lines are skipped, so the number in the error matches the
    // line in the file.
    number++;
    const std::string line = xlate_trim(cut_comment(std::string_view(buf, (size_t)n)));
    if (line.empty()) continue;
    if (line.size() > 3 && starts_with(line, "[[") && ends_with(line, "]]")) {
      // Two brackets go from each end: [[ rom_patch ]] yields "rom_patch" after trimming.
      section = open_section(st, xlate_trim(std::string_view(line).substr(2, line.size() - 4)));
      continue;
    }
    // Splits at the first "=", so a value such as "a=b" keeps its own.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      st.last_error = "invalid translation line " + std::to_string(number);
      ok = false;
      break;
    }
    key_line(st, section, xlate_trim(std::string_view(line).substr(0, eq)),
             xlate_trim(std::string_view(line).substr(eq + 1)));
  }
  std::free(buf);
  return ok;
}

}  // namespace

extern "C" bool xlate_load_table(const char* path, const char* language) {
  // Besides dropping the old table, this clears active and unhooks, so every failure return below
  // leaves the layer inactive. It also sets language_changed, which the first pass needs in order
  // to write the ROM.
  xlate_reset();
  XlateState& st = xlate_state();
  if (!path || !*path) {
    st.last_error = "missing translation table path";
    return false;
  }
  st.table_path = path;
  st.language = language && *language ? language : "off";
  FILE* f = std::fopen(path, "rb");
  /* A directory opens but reads nothing; it is no table. */
  struct stat info;
  if (f && (fstat(fileno(f), &info) != 0 || S_ISDIR(info.st_mode))) {
    std::fclose(f);
    f = nullptr;
  }
  if (!f) {
    st.last_error = std::string("cannot open translation table: ") + path;
    return false;
  }
  const bool ok = read_lines(st, f);
  std::fclose(f);
  if (!ok) return false;
  // A glyph with a label but no bytes would make its character vanish from encoded text instead of
  // being reported as missing.
  std::erase_if(st.glyphs, [](const XlateGlyph& g) { return g.label.empty() || g.bytes.empty(); });
  // Must be set before xlate_sync_hook, which reads it to decide whether the hook is installed.
  st.active = 1;
  st.vram_dirty = 1;
  xlate_sync_hook();
  return true;
}
