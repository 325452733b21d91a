// The default look and the per-console palettes, kept as RRGGBBAA words so
// they read as the table they come from.
#include <cctype>
#include <cstring>

#include "launcher/shell/theme.h"

// Every palette starts from this one. The gaps, the font sizes, row_height, corner_radius,
// focus_ring_width and scanline_color have no place in PaletteRow, so the values set here hold for
// all platforms.
LauncherTheme default_palette() {
  LauncherTheme t{};
  t.background = {0.039f, 0.051f, 0.086f, 1.0f};
  t.background2 = {0.071f, 0.09f, 0.145f, 1.0f};
  t.panel = {0.078f, 0.102f, 0.157f, 1.0f};
  t.panel_hovered = {0.125f, 0.165f, 0.243f, 1.0f};
  t.control = {0.106f, 0.137f, 0.208f, 1.0f};
  t.control_hovered = {0.145f, 0.188f, 0.278f, 1.0f};
  t.border = {0.169f, 0.208f, 0.314f, 1.0f};
  t.accent = {0.604f, 0.361f, 1.0f, 1.0f};
  t.accent_dim = {0.431f, 0.247f, 0.812f, 1.0f};
  t.accent_text = {1.0f, 1.0f, 1.0f, 1.0f};
  t.accent2 = {0.604f, 0.361f, 1.0f, 1.0f};
  t.text = {0.925f, 0.933f, 0.965f, 1.0f};
  t.text_muted = {0.529f, 0.565f, 0.659f, 1.0f};
  t.good = {0.275f, 0.89f, 0.608f, 1.0f};
  t.warn = {0.961f, 0.698f, 0.235f, 1.0f};
  t.focus_ring = {0.22f, 0.882f, 0.902f, 1.0f};
  // Black at 18% opacity, outside the 16 indexed colours, so theme_game.ini cannot change it.
  t.scanline_color = {0.0f, 0.0f, 0.0f, 0.18f};
  t.gap_tiny = 4;
  t.gap_small = 8;
  t.gap = 16;
  t.window_padding = 24;
  t.corner_radius = 6;
  t.panel_radius = 14;
  t.row_height = 44;
  t.font_size = 18;
  t.size_large = 34;
  t.size_small = 13;
  t.focus_ring_width = 2.5f;
  t.backdrop_style = 0;
  t.scanlines = 1;
  return t;
}

namespace {

// Every colour but good and warn, in the record's order without those two.
struct PaletteRow {
  // The rows below are filled by position, so a field moved or added here shifts the meaning of
  // every row. The first 13 words must also keep the order of theme_colour's indices 0 to 12.
  uint32_t background, background2, panel, panel_hovered, control, control_hovered, border, accent, accent_dim,
      accent_text, accent2, text, text_muted, focus_ring;
  int32_t backdrop_style, scanlines;
  float panel_radius;
};

// Each value is the index of its row in kRows, so both lists must change together and in the same
// order.
enum Palette { kDefault, kGamecube, kSaturn, kDreamcast, kVb, kPsp, kPs2, kPlaystation, kN64, kNes, kGba, kGbc,
               kGb, kNds, kVezirez, kCdi };

// Each row is 14 colour words, then backdrop_style, scanlines and panel_radius. The last two
// digits of a word are alpha: the kDreamcast panel 0x1D2128E8 has 232 / 255, about 0.91, so it
// lets some of what lies behind show through.
const PaletteRow kRows[] = {
    {0x0A0D16FF, 0x121725FF, 0x141A28FF, 0x202A3EFF, 0x1B2335FF, 0x253047FF, 0x2B3550FF, 0x9A5CFFFF, 0x6E3FCFFF,
     0xFFFFFFFF, 0x9A5CFFFF, 0xECEEF6FF, 0x8790A8FF, 0x38E1E6FF, 0, 1, 14},
    {0x0A0715FF, 0x1C1234FF, 0x130F21BD, 0x231A3BF0, 0x251B3EEB, 0x392A57F2, 0x8F75C74F, 0xB5A1FFFF, 0x6B54BFFF,
     0x120A24FF, 0x78C4D9FF, 0xECEEF6FF, 0x8790A8FF, 0xB5A1FFFF, 2, 0, 14},
    {0x080D1BFF, 0x141C38FF, 0x11172AFF, 0x1E2741FF, 0x182035FF, 0x25314EFF, 0x344368FF, 0x65B3FFFF, 0x387BDEFF,
     0x051225FF, 0xBEA9FFFF, 0xECF2FBFF, 0x9CABC9FF, 0xBEA9FFFF, 0, 0, 14},
    {0x0E1014FF, 0x25282EFF, 0x1D2128E8, 0x30363EF5, 0x323740F2, 0x444953FF, 0x858E9C6E, 0xFF5D25FF, 0xE54A14FF,
     0x130604FF, 0xFFB07AFF, 0xF5F6FAFF, 0xADB8C8FF, 0x80CCFFFF, 3, 0, 16},
    {0x060506FF, 0x130709FF, 0x141113FF, 0x25191CFF, 0x231C1FFF, 0x342327FF, 0x4A272CFF, 0xEA1D27FF, 0x950F16FF,
     0xFFF6F7FF, 0xFF444BFF, 0xF4EDEFFF, 0xA9969BFF, 0xFF7178FF, 0, 0, 14},
    {0x060B16FF, 0x1C334DFF, 0x1F3045B8, 0x30475ED9, 0x33475CD1, 0x455E75F2, 0xA6D1F247, 0xB8E5FFFF, 0x5299C4FF,
     0x09141FFF, 0xB8E5FFFF, 0xECEEF6FF, 0x8790A8FF, 0xA6EBFFFF, 2, 0, 16},
    {0x030713FF, 0x061736FF, 0x060E1DF0, 0x0A172EF7, 0x0E1B30FF, 0x14294AFF, 0x294D7DB8, 0x4294FFFF, 0x1F52B2FF,
     0xFFFFFFFF, 0x2E7DFFFF, 0xF0F5FFFF, 0xA8C2E5FF, 0x38E1E6FF, 1, 0, 14},
    {0x0A0C14FF, 0x10141FFF, 0x121826FF, 0x1C2740FF, 0x161D2EFF, 0x212D45FF, 0x283248FF, 0x2E7DFFFF, 0x1A5AD6FF,
     0xFFFFFFFF, 0x2E7DFFFF, 0xE8ECF5FF, 0x7E8AA3FF, 0x38E1E6FF, 0, 0, 14},
    {0x131416FF, 0x1B1C1FFF, 0x191A1DFF, 0x25272BFF, 0x202125FF, 0x2D2F34FF, 0x34363CFF, 0xE03A2FFF, 0xAF251DFF,
     0xFFFFFFFF, 0x3473E0FF, 0xEDEEF1FF, 0x8A8E98FF, 0x38E1E6FF, 0, 0, 14},
    {0x0D0E10FF, 0x16181BFF, 0x191B1EFF, 0x26292EFF, 0x202327FF, 0x2C3036FF, 0x33373DFF, 0xE53227FF, 0xA81E17FF,
     0xFFFFFFFF, 0xE53227FF, 0xECECEEFF, 0x8A8E96FF, 0x38E1E6FF, 0, 1, 14},
    {0x0C0B17FF, 0x151325FF, 0x18162AFF, 0x25223FFF, 0x1E1C33FF, 0x292645FF, 0x343053FF, 0x766DF1FF, 0x534ABDFF,
     0xFFFFFFFF, 0x766DF1FF, 0xEBEAF4FF, 0x8682A5FF, 0x38E1E6FF, 0, 0, 14},
    {0x0E0A10FF, 0x17101AFF, 0x1A121DFF, 0x281B2DFF, 0x211725FF, 0x2E2034FF, 0x3C2943FF, 0xDB3D9DFF, 0xA42873FF,
     0xFFFFFFFF, 0x9A5CFFFF, 0xEFEAF1FF, 0x988A9EFF, 0x38E1E6FF, 0, 0, 14},
    {0x0B0E08FF, 0x12170DFF, 0x151A0FFF, 0x1F2716FF, 0x192012FF, 0x242D19FF, 0x2E3820FF, 0x8BAC0FFF, 0x608219FF,
     0x0B0E08FF, 0x9A5CFFFF, 0xE9EDE0FF, 0x8B9279FF, 0x38E1E6FF, 0, 0, 14},
    {0x090B0EFF, 0x0F1216FF, 0x13161AFF, 0x1D2228FF, 0x181C21FF, 0x222A31FF, 0x343C44FF, 0x14C9E2FF, 0x0C8DAAFF,
     0x050B0EFF, 0x5492EDFF, 0xECF0F4FF, 0x8E98A3FF, 0x38E1E6FF, 0, 0, 14},
    {0x090C13FF, 0x0F1521FF, 0x111826FF, 0x1B273CFF, 0x151D2DFF, 0x1F2C43FF, 0x26344CFF, 0x17A2E6FF, 0x0E73B3FF,
     0xFFFFFFFF, 0x17A2E6FF, 0xE9EDF5FF, 0x7F8BA4FF, 0x38E1E6FF, 0, 1, 14},
    {0x060B0FFF, 0x0B161BFF, 0x0E191FFF, 0x13262DFF, 0x132228FF, 0x1A3138FF, 0x27444CFF, 0x4ADAC8FF, 0x29A597FF,
     0x051516FF, 0xF0C163FF, 0xEFF4F2FF, 0x94B1B4FF, 0xF0C163FF, 0, 0, 14},
};
// This catches a missing or extra row but not two swapped ones. It counts from kCdi, so a palette
// added after that must take its place here.
static_assert(sizeof kRows / sizeof kRows[0] == kCdi + 1, "one row per palette");

// Red is the top byte and alpha the lowest: 0x9A5CFFFF gives 154 / 255 = 0.604, 92 / 255 = 0.361,
// 1 and 1.
ThemeRgba rgba(uint32_t word) {
  return {(float)((word >> 24) & 0xFF) / 255.0f, (float)((word >> 16) & 0xFF) / 255.0f,
          (float)((word >> 8) & 0xFF) / 255.0f, (float)(word & 0xFF) / 255.0f};
}

// want must be lower case, since only c is folded.
bool lower_is(char c, char want) { return std::tolower((unsigned char)c) == want; }

// The three letters (or two) exactly, any case.
bool letters_are(const char* id, const char* want) {
  size_t i = 0;
  for (; want[i]; ++i)
    if (!id[i] || !lower_is(id[i], want[i])) return false;
  // The id must end where want does, so "PSP" matches "psp" and "psp2" does not.
  return id[i] == 0;
}

// The test for the id's end stops a shorter id from being read past its terminator: "g" against
// "gb" fails at the second letter.
bool begins_with(const char* id, const char* want) {
  for (size_t i = 0; want[i]; ++i)
    if (!id[i] || !lower_is(id[i], want[i])) return false;
  return true;
}

// The first match wins, so narrower tests stand before wider ones. A null, empty or unknown id
// gets kDefault.
Palette choose(const char* id) {
  if (!id) return kDefault;
  if (std::strcmp(id, "gamecube") == 0) return kGamecube;
  if (std::strcmp(id, "saturn") == 0) return kSaturn;
  if (std::strcmp(id, "dreamcast") == 0 || std::strcmp(id, "DREAMCAST") == 0 || std::strcmp(id, "dc") == 0)
    return kDreamcast;
  if (letters_are(id, "vb")) return kVb;
  if (letters_are(id, "psp")) return kPsp;
  if (std::strcmp(id, "ps2") == 0) return kPs2;
  // This prefix would also take "psp" and "ps2", so both are tested above it.
  if (begins_with(id, "ps")) return kPlaystation;
  // Each character is read only if the one before matched, which keeps a short id within its
  // bounds. Anything may follow, as with the prefix tests.
  if (lower_is(id[0], 'n') && id[1] == '6' && id[2] == '4') return kN64;
  if (begins_with(id, "nes")) return kNes;
  if (begins_with(id, "gba")) return kGba;
  if (begins_with(id, "gbc")) return kGbc;
  // Must stay after "gba" and "gbc", which also begin with "gb".
  if (begins_with(id, "gb")) return kGb;
  if (begins_with(id, "nds")) return kNds;
  if (begins_with(id, "gen")) return kVezirez;
  if (letters_are(id, "cdi")) return kCdi;
  return kDefault;
}

}  // namespace

LauncherTheme system_palette_base(const char* platform_id) {
  LauncherTheme t = default_palette();
  const Palette p = choose(platform_id);
  // The decimals and the row agree only after rounding: accent red 0.604 * 255 is 154.02, the
  // row's 0x9A.
  if (p == kDefault) return t;  // its own values, which round to its row
  const PaletteRow& r = kRows[p];
  const uint32_t words[] = {r.background, r.background2, r.panel, r.panel_hovered, r.control, r.control_hovered,
                            r.border, r.accent, r.accent_dim, r.accent_text, r.accent2, r.text, r.text_muted};
  // Indices 0 to 12 run from background to text_muted. 13 and 14 are good and warn, which all
  // these palettes share, and 15 is focus_ring, so those three are set by name.
  for (int i = 0; i < 13; ++i) *theme_colour(&t, i) = rgba(words[i]);
  t.good = rgba(0x46E39BFF);
  t.warn = rgba(0xF5B23CFF);
  t.focus_ring = rgba(r.focus_ring);
  t.backdrop_style = r.backdrop_style;
  t.scanlines = r.scanlines;
  t.panel_radius = r.panel_radius;
  return t;
}

// The overrides go on last, so a colour from theme_game.ini wins over the platform's own. Before
// any are loaded this gives the plain base palette.
void system_palette(LauncherTheme* out, const char* platform_id) {
  if (!out) return;
  LauncherTheme t = system_palette_base(platform_id);
  apply_theme_overrides(&t);
  *out = t;
}
