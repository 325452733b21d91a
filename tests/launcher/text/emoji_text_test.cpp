// Colour emoji in launcher texts over the fake provider, in a headless GUI
// context: the substitution and its cache limits, the glyphs at the base
// size and at the header's 1.55x, the flags, and the faces' exclusions.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/frame/main_frame.h"
#include "launcher/text/emoji_glyph_source.h"
#include "launcher/text/emoji_text.h"
#include "launcher/text/fonts.h"
#include "launcher/ui/font_merge.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/driver/small_frame_panel.h"
#include "tests/launcher/fakes/fake_emoji.h"
#include "tests/launcher/text/imgui_headless.h"
#include "tests/launcher/text/item_rects.h"

namespace {

const char* kMissing[4] = {"/nonexistent/main.ttf", "/nonexistent/jp.ttf", "/nonexistent/sym.ttf",
                           "/nonexistent/emoji.ttf"};
const char kPad[] = "\xF0\x9F\x8E\xAE";  // U+1F3AE

std::string utf8(uint32_t cp) {
  const char b[4] = {(char)(0xF0 | (cp >> 18)), (char)(0x80 | ((cp >> 12) & 0x3F)), (char)(0x80 | ((cp >> 6) & 0x3F)),
                     (char)(0x80 | (cp & 0x3F))};
  return std::string(b, 4);
}

// The code point of a four-byte sequence.
uint32_t decode4(const std::string& s) {
  return ((uint32_t)(s[0] & 0x07) << 18) | ((uint32_t)(s[1] & 0x3F) << 12) | ((uint32_t)(s[2] & 0x3F) << 6) |
         (uint32_t)(s[3] & 0x3F);
}

std::string substituted(const std::string& text, size_t size = 256) {
  std::string out(size, '\x7f');
  substitute_emoji_glyphs(text.c_str(), &out[0], size);
  return out.substr(0, std::strlen(out.c_str()));
}

class EmojiText : public testing::Test {
 protected:
  void SetUp() override { fake_emoji() = FakeEmoji{}; }
  void build(float font_size = 18) {
    theme_ = default_palette();
    theme_.font_size = font_size;
    apply_theme_fonts_and_style(&theme_, kMissing, 1.0f);
  }
  LauncherTheme theme_{};
};

// First in this binary: the process has built no fonts before.
TEST_F(EmojiText, TheBackendLineIsPrintedOnce) {
  ImguiHeadless gui;
  testing::internal::CaptureStderr();
  build();
  launcher_fonts_mark_stale();
  build(20);
  apply_theme_fonts_and_style(&theme_, kMissing, 2.0f);
  // The first test to build fonts here: the missing main face is said
  // once too, before the backend line.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[qvx] main font '/nonexistent/main.ttf' could not be loaded; drawing with the built-in font\n"
            "[qvx] color emoji backend: fake; flags: provider\n");
}

TEST_F(EmojiText, TextIsCopiedCutAndSubstituted) {
  emoji_cache_set_size(0);
  EXPECT_EQ(substituted(std::string("go ") + kPad), std::string("go ") + kPad) << "no size yet: runs stay";
  const size_t before = emoji_cache_count();
  EXPECT_EQ(before, 0u) << "nothing is cached before the size is known";
  emoji_cache_set_size(18);
  EXPECT_EQ(substituted("Vornhollow"), "Vornhollow");
  EXPECT_EQ(substituted("Vornhollow", 8), "Vornhol");
  EXPECT_EQ(substituted(""), "");
  char out[4] = "xy";
  substitute_emoji_glyphs(nullptr, out, sizeof out);
  EXPECT_STREQ(out, "");

  const std::string two = std::string("a") + kPad + "b" + utf8(0x1F600) + kPad;
  EXPECT_EQ(substituted(two), "a" + utf8(0xF0000) + "b" + utf8(0xF0001) + utf8(0xF0000));
  EXPECT_EQ(emoji_cache_count(), 2u) << "the same sequence twice is one entry";
  EXPECT_EQ(*emoji_cache_sequence(0), kPad);
  EXPECT_EQ(substituted(two, 7), "a" + utf8(0xF0000) + "b");
  EXPECT_EQ(substituted(two, 6), "a" + utf8(0xF0000)) << "text is cut, and a code point that does not fit ends it";

  fake_emoji().fail = true;
  const std::string refused = utf8(0x1F601);
  EXPECT_EQ(substituted(refused), refused) << "a run that does not render stays plain";
  fake_emoji().fail = false;
  EXPECT_EQ(substituted(refused), refused) << "and is remembered until the size changes";
  EXPECT_EQ(emoji_cache_count(), 3u);
}

// The glyph's pixels in the atlas are the provider's colour, at every size.
void expect_colour_glyph(ImFontBaked* baked, uint32_t cp, const uint8_t rgba[4], float side) {
  ImFontGlyph* g = baked->FindGlyphNoFallback((ImWchar)cp);
  ASSERT_NE(g, nullptr) << baked->Size;
  EXPECT_TRUE(g->Colored);
  EXPECT_NEAR(g->X1 - g->X0, side, 0.01f);
  EXPECT_NEAR(g->AdvanceX, side + 1, 0.01f);
  ImTextureData* tex = ImGui::GetIO().Fonts->TexData;
  const int x = (int)((g->U0 + g->U1) / 2 * tex->Width), y = (int)((g->V0 + g->V1) / 2 * tex->Height);
  const uint8_t* px = (const uint8_t*)tex->GetPixelsAt(x, y);
  EXPECT_EQ(std::string((const char*)px, 4), std::string((const char*)rgba, 4)) << baked->Size;
}

std::string restored(const std::string& text, size_t size = 256) {
  std::string out(size, '\x7f');
  restore_emoji_glyphs(text.c_str(), &out[0], size);
  return out.substr(0, std::strlen(out.c_str()));
}

// What is sent is what was typed: the glyphs go back to their emoji, and
// every other byte passes, malformed UTF-8 included.
TEST_F(EmojiText, RestoringUndoesTheSubstitution) {
  emoji_cache_set_size(18);
  const std::string pair = utf8(0x1F1EF) + utf8(0x1F1F5);
  for (const std::string& text : {std::string("go ") + kPad + "!", pair + " Tokyo", std::string("caf\xC3\xA9 ") + kPad +
                                  kPad + " \xE6\x97\xA5", std::string("plain"), std::string("")}) {
    SCOPED_TRACE(text);
    const std::string shown = substituted(text);
    if (text.find('\xF0') != std::string::npos) {
      EXPECT_NE(shown, text) << "the emoji became glyphs";
    }
    EXPECT_EQ(restored(shown), text);
  }
  const std::string pad_glyph = substituted(kPad);
  struct Case {
    std::string text, out;
    size_t size;
  };
  const Case cases[] = {
      {"a\xE6x", "a\xE6x", 256},                                // a lone lead byte is one byte
      {"ab\xF0\x9F", "ab\xF0\x9F", 256},                          // a truncated one at the end
      {"\xF0\xF3\xB0\x80\x80", "\xF0" + std::string(kPad), 256},  // a lead byte, then the glyph
      {"\x80z", "\x80z", 256},                                  // a lone continuation byte
      {utf8(0xF0000 + 1023), utf8(0xF0000 + 1023), 256},       // past the entries: copied
      {"a" + pad_glyph, "a", 4},                               // the emoji does not fit whole
      {"a" + pad_glyph, "a" + std::string(kPad), 6},
      {"\xC3\xA9\xC3\xA9", "\xC3\xA9", 4},                         // nor does a character
  };
  ASSERT_EQ(pad_glyph, utf8(0xF0000)) << "the pad is the first entry";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(restored(c.text, c.size), c.out);
  }
  char out[4] = "xy";
  restore_emoji_glyphs(nullptr, out, sizeof out);
  EXPECT_STREQ(out, "");
  restore_emoji_glyphs(kPad, out, 0);
  EXPECT_STREQ(out, "") << "a zero size writes nothing";
  restore_emoji_glyphs(kPad, nullptr, 4);
}

TEST_F(EmojiText, TheGlyphShowsAtTheBaseSizeAndAtTheHeadersSize) {
  ImguiHeadless gui;
  build(18);
  ImGui::NewFrame();
  const std::string shown = substituted(kPad);
  ASSERT_EQ(shown.size(), 4u);
  const uint32_t cp = decode4(shown);
  EXPECT_GE(cp, 0xF0000u);
  ImGui::TextUnformatted(shown.c_str());
  const int renders = fake_emoji().renders;
  expect_colour_glyph(ImGui::GetFont()->GetFontBaked(18), cp, fake_emoji().rgba, 18);
  EXPECT_EQ(fake_emoji().renders, renders) << "the base size takes the cached bitmap";
  expect_colour_glyph(ImGui::GetFont()->GetFontBaked(18 * 1.55f), cp, fake_emoji().rgba, 28);
  EXPECT_EQ(fake_emoji().renders, renders + 1) << "another size is rendered for its glyph";
  ImGui::Render();
}

TEST_F(EmojiText, ABitmapTallerThanTheFontIsCentredOnTheLine) {
  ImguiHeadless gui;
  fake_emoji().bitmap_height = 20;
  build(16);
  EXPECT_FLOAT_EQ(emoji_glyph_offset_y(16, 20), -2);
  ImGui::NewFrame();
  const std::string shown = substituted(utf8(0x1F3B2));
  ASSERT_EQ(shown.size(), 4u);
  const uint32_t cp = decode4(shown);
  ImFontGlyph* g = ImGui::GetFont()->GetFontBaked(16)->FindGlyphNoFallback((ImWchar)cp);
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->Y0, -2);
  EXPECT_FLOAT_EQ(g->Y1, 18);
  ImGui::Render();
}

// What a flag draws: its text reaches the cache, or the muted code is drawn.
TEST_F(EmojiText, FlagsFromTheSheetTheProviderOrTheMutedCode) {
  ImguiHeadless gui;
  build(18);
  struct Case {
    const char* code;
    const char* backend;
    int available;
    const char* sheet;  // a pair on the sheet, or null for no sheet
    const char* drawn;  // the plain text drawn, or null for the indicators
    bool anything;
  } cases[] = {
      {"us", "fake", 1, nullptr, nullptr, true},
      {"u1", "fake", 1, nullptr, nullptr, false},
      {nullptr, "fake", 1, nullptr, nullptr, false},
      {"de", "directwrite", 1, nullptr, "[DE]", true},
      {"de", "directwrite", 1, "DE", nullptr, true},
      {"Jp", "none", 0, nullptr, "[JP]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code ? c.code : "null");
    fake_emoji().backend = c.backend;
    fake_emoji().available = c.available;
    fake_emoji().sheet_loaded = c.sheet != nullptr;
    fake_emoji().sheet.clear();
    if (c.sheet) fake_emoji().sheet.insert(c.sheet);
    ImGui::NewFrame();
    ImGui::Begin("flags");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int before = dl->VtxBuffer.Size;
    const size_t entries = emoji_cache_count();
    draw_country_flag(&theme_, c.code);
    const bool drew = dl->VtxBuffer.Size > before;
    EXPECT_EQ(drew, c.anything);
    if (c.drawn) {
      ASSERT_TRUE(drew);
      const ThemeRgba m = theme_.text_muted;
      EXPECT_EQ(dl->VtxBuffer[before].col, ImGui::ColorConvertFloat4ToU32(ImVec4(m.r, m.g, m.b, m.a)));
      EXPECT_EQ((dl->VtxBuffer.Size - before) / 4, (int)std::strlen(c.drawn)) << "one quad per character";
    } else if (c.anything) {
      const std::string want = utf8(0x1F1E6 + (std::toupper(c.code[0]) - 'A')) + utf8(0x1F1E6 + (std::toupper(c.code[1]) - 'A'));
      bool cached = false;
      for (size_t i = 0; i < emoji_cache_count(); ++i) cached |= *emoji_cache_sequence(i) == want;
      EXPECT_TRUE(cached) << "the regional indicators reach the cache";
      EXPECT_LE(emoji_cache_count(), entries + 1);
    }
    ImGui::End();
    ImGui::Render();
  }
}

// Each face gives only its own ranges and never the colour-emoji points, so
// an earlier face keeps precedence and the emoji source is the one asked.
TEST_F(EmojiText, FacesExcludeWhatTheyDoNotSupply) {
  struct Case {
    std::vector<ImWchar> ranges;
    std::vector<ImWchar> excluded;
  } cases[] = {
      {{0x20, 0xFF, 0x2010, 0x2027, 0}, {1, 0x1F, 0x100, 0x200F, 0x2028, 0x10FFFF, 0}},
      {{0x1F300, 0x1F5FF, 0x1F600, 0x1F64F, 0},
       {1, 0x1F2FF, 0x1F650, 0x10FFFF, 0}},
      // Out of order, as the library's Japanese table is: the ideographs
      // after a later block stay supplied.
      {{0x20, 0xFF, 0x3000, 0x30FF, 0xFFFD, 0xFFFD, 0x4E00, 0x4E01, 0x65E5, 0x65E5, 0},
       {1, 0x1F, 0x100, 0x2FFF, 0x3100, 0x4DFF, 0x4E02, 0x65E4, 0x65E6, 0xFFFC, 0xFFFE, 0x10FFFF, 0}},
  };
  for (const Case& c : cases) {
    ImWchar out[65];
    qvx_glyph_exclusions(c.ranges.data(), out);
    EXPECT_EQ(std::vector<ImWchar>(out, out + c.excluded.size()), c.excluded);
  }
  std::vector<ImWchar> many;
  for (ImWchar i = 0; i < 40; ++i) {
    many.push_back(0x3000 + i * 4);
    many.push_back(0x3000 + i * 4 + 1);
  }
  many.push_back(0);
  ImWchar out[65];
  qvx_glyph_exclusions(many.data(), out);
  EXPECT_EQ(std::vector<ImWchar>(out, out + 3), std::vector<ImWchar>({0xF0000, 0xF03FF, 0})) << "too many pairs";

  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  FILE* f = std::fopen(dejavu, "rb");
  if (!f) GTEST_SKIP() << "no DejaVu face on this machine";
  std::fclose(f);
  ImguiHeadless gui;
  LauncherTheme theme = default_palette();
  const char* fonts[4] = {dejavu, dejavu, dejavu, dejavu};
  apply_theme_fonts_and_style(&theme, fonts, 1.0f);
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ASSERT_EQ(atlas->Sources.Size, 5);
  for (int i = 0; i < 4; ++i) {
    bool covered = false;
    for (const ImWchar* r = atlas->Sources[i].GlyphExcludeRanges; r && r[0]; r += 2)
      covered |= r[0] <= 0xF0000 && r[1] >= 0xF03FF;
    EXPECT_TRUE(covered) << "source " << i;
  }
  ImGui::NewFrame();
  const std::string shown = substituted(kPad);
  ImFontGlyph* g = ImGui::GetFont()->GetFontBaked(18)->FindGlyphNoFallback((ImWchar)0xF0000);
  ASSERT_NE(g, nullptr) << shown.size();
  EXPECT_EQ(g->SourceIdx, 4u) << "the colour-emoji source";
  ImFontGlyph* a = ImGui::GetFont()->GetFontBaked(18)->FindGlyphNoFallback((ImWchar)'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->SourceIdx, 0u);
  ImGui::Render();
}

// The small frame laid out headless: its items are found by label through
// the item hooks, the emoji's item is its glyph, and a click at the centre
// of "Quit" (and only there) sets the quit action.
TEST_F(EmojiText, TheFramesItemsAreFoundByLabelAndQuitIsPressed) {
  ImguiHeadless gui;
  build(18);
  ItemRects items;
  LauncherModel model{};
  launcher_set_test_panel(draw_small_test_frame);
  ImGuiIO& io = ImGui::GetIO();
  auto frame = [&](ImVec2 mouse, bool down) {
    io.AddMousePosEvent(mouse.x, mouse.y);
    io.AddMouseButtonEvent(0, down);
    ImGui::NewFrame();
    ItemRects::listen();
    draw_launcher_frame(&model, &theme_, 1100, 880);
    ImGui::Render();
  };
  frame(ImVec2(-1, -1), false);
  frame(ImVec2(-1, -1), false);  // the emoji's glyph is valid from the second frame on
  ImRect quit, emoji, title;
  ASSERT_TRUE(items.find("Quit", &quit));
  ASSERT_TRUE(items.find("##emoji", &emoji));
  ASSERT_TRUE(items.find("##title", &title));
  EXPECT_NEAR(emoji.GetWidth(), 18 + 1, 0.5f) << "the glyph's advance";
  EXPECT_GT(quit.Min.y, title.Max.y);
  const ImVec2 beside(quit.GetCenter().x, quit.Max.y + 10);
  for (bool down : {false, true, false}) frame(beside, down);
  EXPECT_EQ(model.action, 0) << "10 pixels below the button";
  for (bool down : {false, true, false}) frame(quit.GetCenter(), down);
  EXPECT_EQ(model.action, 2);
  launcher_set_test_panel(nullptr);
}

// Last: it fills the process's cache.
TEST_F(EmojiText, TheByteCapAndTheEntryLimitLeaveNewRunsPlain) {
  // Two 4 MiB bitmaps pass the cap; rendering again at a new size stops there.
  fake_emoji().bitmap_width = fake_emoji().bitmap_height = 1024;
  emoji_cache_set_size(17);
  EXPECT_EQ(emoji_cache_bytes(), 2u * 1024 * 1024 * 4);
  const size_t count = emoji_cache_count();
  const std::string fresh = utf8(0x1F680);
  EXPECT_EQ(substituted(fresh), fresh);
  EXPECT_EQ(emoji_cache_count(), count) << "no entry past the byte cap";

  fake_emoji().bitmap_width = fake_emoji().bitmap_height = 1;
  emoji_cache_set_size(19);
  for (uint32_t cp = 0x1F300; emoji_cache_count() < kEmojiCacheMaxEntries; ++cp) substituted(utf8(cp));
  EXPECT_EQ(substituted(utf8(0x1F700)), utf8(0x1F700)) << "entry 1,025 is not created";
  EXPECT_EQ(emoji_cache_count(), kEmojiCacheMaxEntries);
  EXPECT_EQ(substituted(kPad), utf8(0xF0000)) << "existing entries still substitute";
}

}  // namespace
