// A feature name a manifest writes decomposed ("e" and U+0301, as macOS
// writes "é") in the launcher's Mods view on a private Xvfb screen: drawn
// as the composed one, pixel for pixel, and found by a search typed either
// way.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "gpu/image/image_decode.h"
#include "runtime/checksum/checksum.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

class ModsNamesE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    write(path("t.ini"), entry_test_config());
    const std::string image = read(WIRING_PADS_IMAGE);
    uint8_t d[32];
    sha256_buffer(image.data(), image.size(), d);
    char hex[65];
    for (int i = 0; i < 32; i++) snprintf(hex + 2 * i, 3, "%02x", d[i]);
    sha_.assign(hex, 64);
  }
  // The Mods view with one package whose feature is named `name`, the
  // search field given `query` (none when empty): the window's pixels.
  std::vector<uint8_t> shot(const std::string& name, const std::string& query) {
    std::filesystem::remove_all(path("mods"));
    std::filesystem::create_directories(path("mods/preloaded/packages/demo.cafe/1.0"));
    write(path("mods/preloaded/packages/demo.cafe/1.0/manifest.toml"),
          "format_version = 1\nid = \"demo.cafe\"\nversion = \"1.0\"\nname = \"Demo\"\n[[target]]\n"
          "game_id = \"mods-host\"\nrom_sha256 = \"" + sha_ + "\"\n[[feature]]\nid = \"f\"\nname = \"" + name + "\"\n");
    const std::string png = path("shot.png");
    std::filesystem::remove(png);
    // The search field sits right of "Install .snesmod" and "Disable all".
    const std::string script =
        "view:mods;wait:2;" + (query.empty() ? std::string() : "click:540,163;wait:1;text:" + query + ";wait:2;") +
        "shot:" + png + ";quit";
    const ChildResult r = run_child(MODS_HOST_EXE, {"--config", "t.ini", "--launcher", WIRING_PADS_IMAGE}, dir_,
                                    {{"MODS_HOST_SHA256", sha_.c_str()},
                                     {"SDL_VIDEODRIVER", nullptr},
                                     {"QUILLON_NO_LAUNCHER", nullptr},
                                     {"SDL_VIDEO_DRIVER", "x11"},
                                     {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                                     {"ASAN_OPTIONS", "detect_leaks=0"},
                                     {"KVT_SCRIPT", script.c_str()},
                                     {"KVT_SMOKE_FRAMES", "0"},
                                     {"QUILLON_WINDOW_HIDDEN", "1"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    int w = 0, h = 0;
    uint8_t* p = decode_image_rgba(png.c_str(), &w, &h);
    EXPECT_NE(p, nullptr) << r.err;
    if (!p) return {};
    std::vector<uint8_t> px(p, p + (size_t)w * h * 4);
    free_image_rgba(p);
    return px;
  }
  std::string sha_;
};

TEST_F(ModsNamesE2E, ADecomposedNameIsDrawnAndFoundAsTheComposedOne) {
  const std::string composed = "Caf\xC3\xA9 Deluxe", decomposed = "Cafe\xCC\x81 Deluxe";
  const std::vector<uint8_t> drawn = shot(composed, "");
  ASSERT_FALSE(drawn.empty());
  EXPECT_TRUE(shot(decomposed, "") == drawn) << "drawn as the composed name";
  // Found by "café" typed composed, by "CAFÉ" and by "cafe" with U+0301:
  // the view is the same each time, and not the one of a search that finds
  // nothing.
  const std::vector<uint8_t> found = shot(composed, "caf\xC3\xA9");
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(shot(decomposed, "caf\xC3\xA9") == found);
  EXPECT_TRUE(shot(decomposed, "CAF\xC3\x89") == shot(composed, "CAF\xC3\x89"));
  EXPECT_FALSE(shot(decomposed, "caf\xC3\xA9") == shot(decomposed, "caf\xC3\xA8")) << "è finds nothing";
  EXPECT_FALSE(shot(composed, "caf\xC3\xA9") == shot(composed, "")) << "the search is drawn";
}

}  // namespace
