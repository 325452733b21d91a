// End to end: the program itself (vornhollow) in a window on a private Xvfb
// screen, whose display rate SDL cannot tell (taken as 60 Hz). Read back
// through the Screenshot command's BMP:
// - the title's defaults (240 pictures a second asked) on that display show
//   one picture per field: no GPU layers, no guest worker, the HUD over the
//   picture and the mode-7 floor drawn again by the HD renderer;
// - the GPU-layer path itself (TV mode: layers on, fields on the guest
//   worker, pictures shown between fields): the HUD over the composed layers
//   of a mode-1 image, and over the HD floor of a mode-7 image;
// - every screenshot is opaque.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

constexpr uint32_t kW = 1024, kH = 896;

// A window of four times the picture with square pixels: the picture fills
// it, each native pixel a 4 x 4 block. The FPS box is on from the start.
std::string config() {
  return "[Graphics]\nWindowSize = 1024x896\nDisplayAspect = 8:7\nMode7Enabled = 1\nMode7Scale = 8\n"
         "[Sound]\nEnableAudio = 0\n[General]\nDisplayPerfInTitle = 1\n";
}

struct Shot {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> argb;  // top row first
  uint32_t at(uint32_t x, uint32_t y) const { return argb[(size_t)y * width + x]; }
};

class TitlePresentE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
  }
  // The program with a screenshot at field 30; the comfort settings only
  // from the environment given.
  ChildResult run(const char* image, const char* screen) {
    write(path("t.ini"), config());
    write(path("s.txt"), "wait 30\nscreenshot\nwait 6\nquit\n");
    std::vector<std::pair<std::string, const char*>> env = {
        {"SDL_VIDEODRIVER", nullptr}, {"QUILLON_WINDOW_HIDDEN", "1"}, {"VHLW_PPS", nullptr},
        {"VHLW_SECOND_CORE", nullptr}, {"VHLW_LAYERS", nullptr},       {"VHLW_TV_LAYERS", nullptr},
        {"VHLW_SCREEN", screen}};
    return run_child(VORNHOLLOW_EXE, {"--config", "t.ini", "--script", "s.txt", image}, dir_, env);
  }
  Shot screenshot(const ChildResult& r) {
    Shot s;
    const size_t at = r.out.find("Screenshot saved: screenshots/screenshot_");
    EXPECT_NE(at, std::string::npos) << r.out << r.err;
    if (at == std::string::npos) return s;
    const std::string name = r.out.substr(at + 18, r.out.find('\n', at) - at - 18);
    const std::string bmp = read(path(name));
    EXPECT_GE(bmp.size(), 54u) << name;
    if (bmp.size() < 54) return s;
    s.width = entry_le32(bmp, 18);
    s.height = entry_le32(bmp, 22);
    EXPECT_EQ(bmp.size(), 54u + (size_t)s.width * s.height * 4) << name;
    if (bmp.size() != 54u + (size_t)s.width * s.height * 4) return Shot{};
    s.argb.resize((size_t)s.width * s.height);
    for (uint32_t y = 0; y < s.height; y++)
      for (uint32_t x = 0; x < s.width; x++) s.argb[(size_t)y * s.width + x] = entry_le32(bmp, 54 + ((size_t)(s.height - 1 - y) * s.width + x) * 4);
    return s;
  }
};

// The whole screenshot is opaque.
void expect_opaque(const Shot& s) {
  size_t transparent = 0;
  for (uint32_t p : s.argb) transparent += (p >> 24) != 0xFF;
  EXPECT_EQ(transparent, 0u);
}

// The FPS box at the picture's top left: (2, 2) in picture pixels at half
// size, 0xFF202020 with white text; a 12 x 12 picture-pixel corner of it.
void expect_fps_box(const Shot& s) {
  size_t box = 0, text = 0;
  for (uint32_t y = 8; y < 56; y++)
    for (uint32_t x = 8; x < 56; x++) {
      const uint32_t rgb = s.at(x, y) & 0xFFFFFF;
      box += rgb == 0x202020;
      text += rgb == 0xFFFFFF;
    }
  EXPECT_GT(box, 48u * 48u / 2) << "no HUD box";
  EXPECT_GT(text, 16u) << "no HUD text";
}

// Rows below the floor's horizon drawn again at Mode7Scale: most 4 x 4
// blocks of a native-resolution floor are one colour, of an HD floor not.
size_t mixed_blocks_below(const Shot& s, uint32_t first_row) {
  size_t mixed = 0;
  for (uint32_t by = first_row; by + 4 <= s.height; by += 4)
    for (uint32_t bx = 0; bx + 4 <= s.width; bx += 4) {
      const uint32_t c = s.at(bx, by) & 0xFFFFFF;
      bool same = true;
      for (uint32_t y = by; y < by + 4 && same; y++)
        for (uint32_t x = bx; x < bx + 4 && same; x++) same = (s.at(x, y) & 0xFFFFFF) == c;
      mixed += !same;
    }
  return mixed;
}

TEST_F(TitlePresentE2E, DefaultsOnASixtyHertzDisplayShowTheHudAndTheHdFloor) {
  const ChildResult r = run(HD_FLOOR_IMAGE, nullptr);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* line : {"[vhlw] screen: monitor, 240 pictures/s",
                           "[vhlw] 240 pictures/s asked, but the display runs at 60.00 Hz: showing the game's own 60",
                           "[vhlw_layers] GPU layers off (the display shows one picture per field",
                           "renderer initialized: opengl", "SNES HD GPU available: "})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  EXPECT_EQ(r.err.find("second core: guest worker thread started"), std::string::npos) << r.err;
  const Shot s = screenshot(r);
  ASSERT_EQ(std::make_pair(s.width, s.height), std::make_pair(kW, kH));
  expect_opaque(s);
  expect_fps_box(s);
  // The floor starts at line 41 (picture row 40).
  EXPECT_GT(mixed_blocks_below(s, 44 * 4), 256u * 180u / 10) << "the floor is not drawn again";
}

TEST_F(TitlePresentE2E, LayerPathShowsTheHudOverComposedLayers) {
  const ChildResult r = run(LAYERS_SCROLL_IMAGE, "tv");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* line : {"[vhlw_layers] GPU layers ON", "second core: guest worker thread started",
                           "[gpu-layers] ready"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  const size_t at = r.err.find("[vhlw_layers] fields ");
  ASSERT_NE(at, std::string::npos) << r.err;
  unsigned long long pictures = 0;
  const std::string report = r.err.substr(at, r.err.find('\n', at) - at);
  ASSERT_EQ(std::sscanf(report.substr(report.find("layer pictures")).c_str(), "layer pictures %llu", &pictures), 1)
      << report;
  EXPECT_GT(pictures, 10u) << report;
  const Shot s = screenshot(r);
  ASSERT_EQ(std::make_pair(s.width, s.height), std::make_pair(kW, kH));
  expect_opaque(s);
  expect_fps_box(s);
}

TEST_F(TitlePresentE2E, LayerPathShowsTheHdFloorWithTheHud) {
  const ChildResult r = run(HD_FLOOR_IMAGE, "tv");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* line : {"[vhlw_layers] GPU layers ON", "second core: guest worker thread started",
                           "SNES HD GPU available: "})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  const Shot s = screenshot(r);
  ASSERT_EQ(std::make_pair(s.width, s.height), std::make_pair(kW, kH));
  expect_opaque(s);
  expect_fps_box(s);
  EXPECT_GT(mixed_blocks_below(s, 44 * 4), 256u * 180u / 10) << "the floor is not drawn again";
}

}  // namespace
