// The profile picker: the pad word a game receives while the strip shows,
// the choice it holds, and the strip's pixels.
#include "replay/variant_picker.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/checksum/checksum.h"

namespace {

constexpr uint32_t B = 0x001, Y = 0x002, SELECT = 0x004, START = 0x008, UP = 0x010, DOWN = 0x020, LEFT = 0x040,
                   RIGHT = 0x080, A = 0x100, L = 0x400;

class Picker : public testing::Test {
 protected:
  void SetUp() override {
    variant_reset_for_test();
    GameVariant* base = variant_register_builtin("base", "Base game", "main", "g", 0, 1, 0x100, 0x42);
    variant_register_builtin("other-group", "Elsewhere", "main", "h", 0, 1, 0x100, 0x42);
    variant_register_builtin("second", "Second", "main", "g", 5, 1, 0x100, 0x42);
    GameVariant d{};
    std::snprintf(d.id, sizeof d.id, "pkg");
    std::snprintf(d.display_name, sizeof d.display_name, "Mod version");
    std::snprintf(d.selector_group, sizeof d.selector_group, "g");
    d.selector_order = 2;
    variant_register_package(&d);  // available 0, "not yet checked"
    ASSERT_EQ(variant_active(), base);
    wram_.assign(0x20000, 0);
    wram_[0x100] = 0x42;
    variant_picker_reset();
  }
  uint32_t field(uint32_t pad) { return variant_picker_filter_input(pad, wram_.data()); }
  std::vector<uint8_t> wram_;
};

TEST_F(Picker, ListFollowsGroupAndOrder) {
  field(0);
  ASSERT_TRUE(variant_picker_visible());
  // base (0), pkg (2), second (5); "other-group" is another group.
  EXPECT_EQ(variant_picker_cursor(), 0u);
  field(RIGHT);
  field(0);
  EXPECT_EQ(variant_picker_cursor(), 1u);
  field(RIGHT);
  field(0);
  EXPECT_EQ(variant_picker_cursor(), 2u);
  field(RIGHT);
  EXPECT_EQ(variant_picker_cursor(), 0u);  // wraps
}

TEST_F(Picker, PadSequences) {
  struct Step {
    uint32_t pad, game;
    uint32_t cursor;
    int32_t profile;
  };
  const std::vector<Step> steps = {
      {0, 0, 0, 1},
      {A | L, A | L, 0, 1},               // on the playing variant the game plays normally
      {LEFT, 0, 2, 1},                    // moves once, Left hidden
      {LEFT, 0, 2, 1},                    // still held: no second move
      {LEFT | B | SELECT, SELECT, 0, 1},  // B goes back (Left still hidden, mask off again)
      {SELECT, SELECT, 0, 1},             // B released
      {RIGHT, 0, 1, 1},                   // onto the unavailable package variant
      {0, 0, 1, 1},
      {UP, 0, 1, 3},                      // 1 -> 3
      {0, 0, 1, 3},
      {DOWN, 0, 1, 1},                    // 3 -> 1
      {0, 0, 1, 1},
      {A, 0, 1, 1},                       // unavailable: nothing pending, A hidden
      {A, 0, 1, 1},
      {0, 0, 1, 1},
      {0x00FFF000u | L, 0x00FFF000u | L, 1, 1},  // port 2 passes; L is not in the game mask
  };
  int i = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(field(s.pad), s.game) << "step " << i;
    EXPECT_EQ(variant_picker_cursor(), s.cursor) << "step " << i;
    EXPECT_EQ(variant_picker_profile(), s.profile) << "step " << i;
    i++;
  }
  GameVariant* chosen = nullptr;
  EXPECT_EQ(variant_picker_take_selection(&chosen, nullptr), 0);
}

TEST_F(Picker, StartOnAnAvailableVariantLeavesOneChoice) {
  field(0);
  field(RIGHT);
  field(0);
  field(RIGHT);  // "second", available
  field(0);
  field(DOWN);
  field(0);
  EXPECT_EQ(field(START), 0u);
  GameVariant* chosen = nullptr;
  int32_t profile = 0;
  ASSERT_EQ(variant_picker_take_selection(&chosen, &profile), 1);
  EXPECT_STREQ(chosen->id, "second");
  EXPECT_EQ(profile, 2);
  EXPECT_EQ(variant_picker_take_selection(&chosen, &profile), 0);  // taken once
}

TEST_F(Picker, HiddenStrip) {
  wram_[0x100] = 0x41;
  EXPECT_EQ(field(LEFT | A), LEFT | A);
  EXPECT_FALSE(variant_picker_visible());
  wram_[0x100] = 0x42;
  EXPECT_EQ(variant_picker_filter_input(LEFT, nullptr), LEFT);
  EXPECT_FALSE(variant_picker_visible());
  // One variant in its group: never shows, the pad passes less held buttons.
  variant_reset_for_test();
  variant_register_builtin("solo", "Solo", "main", "g", 0, 1, 0x100, 0x42);
  variant_picker_reset();
  EXPECT_EQ(field(LEFT | A), LEFT | A);
  EXPECT_FALSE(variant_picker_visible());
}

uint32_t at(const std::vector<uint32_t>& px, int width, int x, int y) { return px[(size_t)y * width + x]; }

TEST_F(Picker, Drawing) {
  for (int s : {1, 2}) {
    const int width = 256 * s, height = 224 * s;
    std::vector<uint32_t> px((size_t)width * height, 0xFF000000u);
    field(0);  // on the active variant
    variant_picker_draw(px.data(), width * 4, width, height);
    // The band covers rows 4s .. 30s-1 at the left edge (no text there).
    EXPECT_EQ(at(px, width, 0, 3 * s), 0xFF000000u) << s;
    EXPECT_EQ(at(px, width, 0, 4 * s), 0xC0101018u) << s;
    EXPECT_EQ(at(px, width, 0, 30 * s - 1), 0xC0101018u) << s;
    EXPECT_EQ(at(px, width, 0, 30 * s), 0xFF000000u) << s;
    // Dots: three entries, the cursor's first.
    const int dots_x = (width - 3 * 6 * s) / 2;
    EXPECT_EQ(at(px, width, dots_x, 27 * s), 0xFFFFD24Du) << s;
    EXPECT_EQ(at(px, width, dots_x + 6 * s, 27 * s), 0xFF8A8A96u) << s;
    // Name "BASE GAME" in the active colour somewhere on its row band.
    bool green = false;
    for (int y = 7 * s; y < 15 * s; y++)
      for (int x = 0; x < width; x++) green |= at(px, width, x, y) == 0xFF6BE06Bu;
    EXPECT_TRUE(green) << s;
  }
}

// Whole strips by their CRC: the active variant (arrows off, then on), and
// the unavailable variant with its status line.
TEST_F(Picker, StripGoldens) {
  auto strip_crc = [](int width) {
    std::vector<uint32_t> px((size_t)width * 64, 0xFF000000u);
    variant_picker_draw(px.data(), width * 4, width, 64);
    return crc32_buffer(px.data(), px.size() * 4);
  };
  auto has_colour = [](int width, uint32_t colour) {
    std::vector<uint32_t> px((size_t)width * 64, 0xFF000000u);
    variant_picker_draw(px.data(), width * 4, width, 64);
    for (uint32_t p : px)
      if (p == colour) return true;
    return false;
  };
  field(0);  // field counter 1: bit 4 clear, arrows hidden on the active variant
  EXPECT_EQ(strip_crc(256), 0x7a2afd23u);
  for (int i = 0; i < 15; i++) field(0);  // counter 16: arrows shown
  EXPECT_EQ(strip_crc(256), 0xce59f15fu);
  field(RIGHT);  // onto the unavailable package variant
  EXPECT_TRUE(has_colour(256, 0xFFFF8A6Bu));  // its status line
  EXPECT_EQ(strip_crc(256), 0x55efb5b3u);
}

}  // namespace
