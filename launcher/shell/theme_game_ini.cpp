// theme_game.ini: the colours a game ships, read once per process and laid
// over every palette the launcher builds afterwards.
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "launcher/shell/theme.h"

namespace {

// Position is the colour's index everywhere: in the mask, in ThemeOverrides::colours and in the
// theme record. Matching is exact and case-sensitive.
const char* const kNames[THEME_COLOUR_COUNT] = {
    "background", "background2", "panel",      "panel_hovered", "control", "control_hovered",
    "border",     "accent",      "accent_dim", "accent_text",   "accent2", "text",
    "text_muted", "good",        "warn",       "focus_ring"};

// theme_colour steps from background by index, which holds only while focus_ring sits at index 15
// with no gap before it.
static_assert(offsetof(LauncherTheme, focus_ring) == 15 * sizeof(ThemeRgba), "the 16 colours lead the record");

ThemeOverrides g_overrides;
bool g_loaded = false;

constexpr size_t kMaxFileBytes = 65536;

// The cast matters: isspace is undefined for a negative char, which a UTF-8 byte can be.
bool blank(char c) { return std::isspace((unsigned char)c) != 0; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool range_is(const char* s, const char* e, const char* word) {
  const size_t n = std::strlen(word);
  return (size_t)(e - s) == n && std::memcmp(s, word, n) == 0;
}

// "#RRGGBB" or "#RRGGBBAA".
bool parse_colour(const char* s, const char* e, ThemeRgba* out) {
  // Seven characters give three channels and leave alpha at 1, nine give four. "#FF8000" becomes
  // 1, 0.502, 0, 1.
  const size_t n = (size_t)(e - s);
  if ((n != 7 && n != 9) || s[0] != '#') return false;
  float ch[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < (n - 1) / 2; ++i)
    if (!parse_hex_channel(s + 1 + 2 * i, &ch[i])) return false;
  *out = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}

// One trimmed, non-empty line inside [colors]; false when it is reported.
bool take_line(const char* s, const char* e, ThemeOverrides* o, int* taken) {
  const char* eq = static_cast<const char*>(std::memchr(s, '=', (size_t)(e - s)));
  if (!eq) return true;  // not a key line: ignored silently
  const char* ks = s;
  const char* ke = eq;
  trim_range(&ks, &ke);
  const char* vs = eq + 1;
  const char* ve = e;
  trim_range(&vs, &ve);
  // A comment after the value: ";" anywhere past its first character, or
  // "#" after white space.
  for (const char* p = vs + 1; p < ve; ++p)
    if (*p == ';' || (*p == '#' && blank(p[-1]))) {
      ve = p;
      break;
    }
  trim_range(&vs, &ve);
  for (int i = 0; i < THEME_COLOUR_COUNT; ++i) {
    if (!range_is(ks, ke, kNames[i])) continue;
    ThemeRgba c;
    if (!parse_colour(vs, ve, &c)) return false;
    o->colours[i] = c;
    // A key given twice keeps its last good value, but both lines count in taken.
    o->mask |= 1u << i;
    ++*taken;
    return true;
  }
  // An unknown key is reported like a bad colour.
  return false;
}

}  // namespace

const char* theme_colour_name(int index) {
  return index >= 0 && index < THEME_COLOUR_COUNT ? kNames[index] : nullptr;
}

ThemeRgba* theme_colour(LauncherTheme* theme, int index) {
  if (!theme || index < 0 || index >= THEME_COLOUR_COUNT) return nullptr;
  ThemeRgba* first = &theme->background;  // the 16 colours lead the record, in order
  return first + index;
}

// The second digit is read only after the first proved valid, so a string that ends early is not
// read past its end. On failure *out is untouched.
bool parse_hex_channel(const char* two, float* out) {
  if (!two || !out) return false;
  const int hi = hex_digit(two[0]);
  if (hi < 0) return false;
  const int lo = hex_digit(two[1]);
  if (lo < 0) return false;
  *out = (float)(hi * 16 + lo) / 255.0f;
  return true;
}

// A blank range shrinks to an empty one, with both ends equal. The "\r" of a CRLF line goes too,
// since it counts as white space.
void trim_range(const char** start, const char** end) {
  if (!start || !end || !*start || !*end) return;
  while (*start < *end && blank(**start)) ++*start;
  while (*end > *start && blank((*end)[-1])) --*end;
}

int parse_theme_game_ini(const char* text, ThemeOverrides* overrides) {
  if (!overrides) return 0;
  *overrides = ThemeOverrides{};
  if (!text) return 0;
  int taken = 0;
  bool in_colours = false;
  for (const char* line = text; *line;) {
    const char* nl = std::strchr(line, '\n');
    const char* end = nl ? nl : line + std::strlen(line);
    const char* s = line;
    const char* e = end;
    // Moved on before the line is looked at, so every continue below still makes progress.
    line = nl ? nl + 1 : end;
    trim_range(&s, &e);
    if (s == e) continue;
    if (*s == '[') {
      // Any other section header switches the colours off until the next "[colors]".
      in_colours = range_is(s, e, "[colors]");
      continue;
    }
    if (!in_colours || *s == ';') continue;
    if (!take_line(s, e, overrides, &taken))
      std::fprintf(stderr, "quorvex: theme_game.ini: skipped \"%.*s\"\n", (int)(e - s), s);
  }
  return taken;
}

int theme_game_ini_load(const char* path) {
  g_loaded = true;
  g_overrides = ThemeOverrides{};
  if (!path) return 0;
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  // One byte more than the read limit leaves room for the terminator the parser relies on. A
  // longer file is cut at the limit, perhaps in the middle of a line.
  std::vector<char> text(kMaxFileBytes + 1);
  const size_t n = std::fread(text.data(), 1, kMaxFileBytes, f);
  std::fclose(f);
  text[n] = 0;
  return parse_theme_game_ini(text.data(), &g_overrides);
}

bool theme_overrides_loaded(void) { return g_loaded; }
ThemeOverrides* theme_overrides(void) { return &g_overrides; }

void apply_theme_overrides(LauncherTheme* theme) {
  if (!theme) return;
  // With nothing loaded the mask is 0 and the theme is unchanged.
  for (int i = 0; i < THEME_COLOUR_COUNT; ++i)
    if (g_overrides.mask & (1u << i)) *theme_colour(theme, i) = g_overrides.colours[i];
}

void theme_overrides_reset_for_test(void) {
  g_loaded = false;
  g_overrides = ThemeOverrides{};
}
