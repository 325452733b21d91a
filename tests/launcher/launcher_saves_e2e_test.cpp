// What a user sees of the launcher's save, patch and gate operations: the
// model changes the files, then host-test boots the image on a private Xvfb
// screen and its screenshot at frame 10 shows the one backdrop colour the
// test image takes from its battery save or from its ROM.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/model_init.h"
#include "launcher/model/saves.h"
#include "runtime/checksum/checksum.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/fakes/fake_jobs.h"
#include "tests/launcher/launcher_media_test_util.h"
#include "tests/replay/patch_encoder.h"

namespace {

const char kConfig[] = "[Graphics]\nWindowScale = 1\n[Sound]\nEnableAudio = 0\n";

constexpr size_t kSramBytes = 8192;
// host-test keeps each image's battery save in a folder named after it.
const char kSave[] = "saves/game/save.srm";

// The -1 defaults mean that no single colour was found; is_red, is_green and is_blue all answer
// false for them, so a failed boot cannot pass as a colour.
struct Rgb {
  int r = -1, g = -1, b = -1;
};

// Joins the two halves of each test: open_model prepares a launcher model on game.sfc, and boot
// runs the real program on an image in the same folder and reports its colour.
class LauncherUserView : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    write(path("t.ini"), kConfig);
  }
  void TearDown() override {
    model_.reset();
    HostTempDir::TearDown();
  }
  // The model over host-test's title as the bridge describes it, expecting
  // the digests of the given test image, which it starts with.
  void open_model(const char* image, void (*extra)(LauncherHostConfig*) = nullptr) {
    // Works on a copy, so the shared test image stays as it is; the name game.sfc is also what
    // makes the child use the folder saves/game.
    write_bytes(path("game.sfc"), read_bytes(image));
    fake_host_snes(host_, path("game.sfc"));
    host_.config.native_save_path = kSave;
    // Runs after the defaults are filled in and before the model is initialised, so a test can
    // still change what the host offers.
    if (extra) extra(&host_.config);
    model_.reset(launcher_model_new());
    launcher_model_init(model_.get(), nullptr, host_.get(), path("game.sfc").c_str());
    ASSERT_EQ(model_->game_image_verdict, LAUNCHER_IMAGE_VERIFIED) << model_->verdict_message;
  }
  // host-test's one backdrop colour at frame 10 of the image, or -1s when the
  // picture is not one colour.
  Rgb boot(const std::string& image) {
    // Twelve frames are run so that the picture of frame 10 is written before the program ends by
    // itself.
    const ChildResult r = run_child(HOST_TEST_EXE, {"--config", "t.ini", image}, dir_,
                                    {{"SDL_VIDEODRIVER", nullptr},
                                     {"QUILLON_NO_LAUNCHER", nullptr},
                                     {"QUILLON_WINDOW_HIDDEN", "1"},
                                     {"QUILLON_RUN_FRAMES", "12"},
                                     {"QUILLON_SCREENSHOT", "shot.ppm"},
                                     {"QUILLON_SCREENSHOT_FRAME", "10"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    last_err_ = r.err;
    const std::string ppm = read(path("shot.ppm"));
    // Removed after reading, so that a later boot which writes no picture cannot be judged by this
    // one.
    std::remove(path("shot.ppm").c_str());
    const std::string header = "P6\n256 224\n255\n";
    // The file must be the 15 header bytes plus 256 * 224 * 3 = 172032 colour bytes; anything else
    // is reported as a failure and yields the -1s.
    if (ppm.compare(0, header.size(), header) != 0 || ppm.size() != header.size() + 256 * 224 * 3) {
      ADD_FAILURE() << "no 256 x 224 screenshot of " << image << "\n" << r.err;
      return {};
    }
    const unsigned char* px = reinterpret_cast<const unsigned char*>(ppm.data()) + header.size();
    // Compares each pixel with the first, so one differing pixel is enough to give the -1s.
    for (size_t i = 3; i < 256 * 224 * 3; i += 3)
      if (std::memcmp(px, px + i, 3) != 0) return {};
    return {px[0], px[1], px[2]};
  }
  // The first two bytes are the backdrop colour, low byte first with five bits a channel: 0x1F,
  // 0x00 is $001F, red, and 0xE0, 0x03 is $03E0, green.
  static std::vector<uint8_t> sram_with(uint8_t low, uint8_t high, uint8_t fill = 0) {
    std::vector<uint8_t> save(kSramBytes, fill);
    save[0] = low;
    save[1] = high;
    return save;
  }
  // Declared before model_, so it is destroyed after the model that was initialised from it.
  FakeHost host_;
  struct Free {
    void operator()(LauncherModel* m) const { launcher_model_free(m); }
  };
  std::unique_ptr<LauncherModel, Free> model_;
  std::string last_err_;
};

// The bound of 200 accepts a full five-bit channel whether it is widened to 248 or to 255.
bool is_red(const Rgb& c) { return c.r > 200 && c.g == 0 && c.b == 0; }
bool is_green(const Rgb& c) { return c.r == 0 && c.g > 200 && c.b == 0; }
bool is_blue(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b > 200; }

std::string rgb_text(const Rgb& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

TEST_F(LauncherUserView, AnImportedSaveIsWhatTheGameLoadsAndTheOlderOneIsKept) {
  open_model(SRAM_COLOUR_IMAGE);
  ASSERT_EQ(mkdir(path("saves").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(path("saves/game").c_str(), 0755), 0);
  // Green with a 0x42 fill: it differs from the imported save in colour and in content, so neither
  // the picture nor the backup can be mistaken for the other.
  const std::vector<uint8_t> older = sram_with(0xE0, 0x03, 0x42);
  write_bytes(path(kSave), older);
  write_bytes(path("red.srm"), sram_with(0x1F, 0x00));

  launcher_import_native_save(model_.get(), path("red.srm").c_str());
  EXPECT_STREQ(model_->save_message, "Imported 8192 native save bytes.");
  EXPECT_EQ(read_bytes(path(std::string(kSave) + ".bak")), older);

  const Rgb shown = boot(path("game.sfc"));
  // Proves that the child read the folder the model wrote to, which the model knows only through
  // kSave.
  EXPECT_NE(last_err_.find("saves of this image go to saves/game"), std::string::npos) << last_err_;
  EXPECT_TRUE(is_red(shown)) << rgb_text(shown);
}

TEST_F(LauncherUserView, AClearedSaveIsMovedAside) {
  open_model(SRAM_COLOUR_IMAGE);
  ASSERT_EQ(mkdir(path("saves").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(path("saves/game").c_str(), 0755), 0);
  const std::vector<uint8_t> red = sram_with(0x1F, 0x00);
  write_bytes(path(kSave), red);
  // Shows first that the save does colour the picture, so that its absence below means something.
  // The run must also leave the save's bytes alone, as the backup is compared with them.
  EXPECT_TRUE(is_red(boot(path("game.sfc"))));

  launcher_clear_native_save(model_.get());
  struct stat st;
  EXPECT_NE(stat(path(kSave).c_str(), &st), 0);
  EXPECT_EQ(read_bytes(path(std::string(kSave) + ".bak")), red);
  // The next boot starts without the save, and its exit keeps the backup.
  const Rgb after = boot(path("game.sfc"));
  // Asks only for not red, because the colour a fresh SRAM gives is not fixed here.
  EXPECT_FALSE(is_red(after)) << rgb_text(after);
  EXPECT_EQ(read_bytes(path(std::string(kSave) + ".bak")), red);
}

TEST_F(LauncherUserView, ThePatchedCopyBootsGreenTheOriginalBlue) {
  open_model(CONST_COLOUR_IMAGE, [](LauncherHostConfig* c) {
    c->rom_patch_offered = 1;
    c->rom_patch_cache_dir = "cache";
  });
  ASSERT_EQ(mkdir(path("cache").c_str(), 0755), 0);
  const Bytes patch = ips({{0, {0xE0, 0x03}}});  // one 7-byte record: $03E0 over $7C00
  // "PATCH" takes 5 bytes, the record 3 for its offset, 2 for its length and 2 of data, and "EOF"
  // 3: 15 in all.
  ASSERT_EQ(patch.size(), 5u + 7u + 3u);
  write_bytes(path("green.ips"), patch);

  launcher_set_rom_patch(model_.get(), path("green.ips").c_str());
  ASSERT_TRUE(launcher_prepare_rom_patch(model_.get())) << model_->rom_patch_message;
  EXPECT_STREQ(model_->rom_patch_message, "Patch prepared and checksum-verified.");
  const std::string patched = launcher_game_path(model_.get());
  // rfind with position 0 matches only at the start, so this asks for the prefix "cache/".
  EXPECT_EQ(patched.rfind("cache/", 0), 0u) << patched;
  EXPECT_NE(patched, model_->game_image_path);

  const std::vector<uint8_t> bytes = read_bytes(path(patched));
  char crc[9];
  // Eight hex digits and the terminator fill the 9 bytes; the digest comes from the file on disk,
  // not from the model.
  std::snprintf(crc, sizeof crc, "%08x", crc32_buffer(bytes.data(), bytes.size()));
  EXPECT_STREQ(model_->settings.patched_crc32, crc);

  const Rgb green = boot(path(patched));
  EXPECT_TRUE(is_green(green)) << rgb_text(green);
  // Booting the source again shows that the patch went into the copy and left game.sfc alone.
  const Rgb blue = boot(path("game.sfc"));
  EXPECT_TRUE(is_blue(blue)) << rgb_text(blue);
}

TEST_F(LauncherUserView, PlayWaitsForTheJobAndRefusesAModifiedImage) {
  // The fake's state is reached through a function and outlives a fixture, so each use starts by
  // resetting it.
  fake_jobs().reset();
  open_model(CONST_COLOUR_IMAGE, fake_jobs_host);
  EXPECT_TRUE(launcher_can_play(model_.get()));
  // Held before the rebuild starts, so the job is certain to be unfinished when launcher_can_play
  // is asked.
  fake_jobs().hold();
  launcher_start_rebuild(model_.get());
  EXPECT_FALSE(launcher_can_play(model_.get()));
  fake_jobs().release();
  // Releasing the job is not enough: the model learns of its end by being polled.
  ASSERT_TRUE(fake_jobs_poll_until_idle(model_.get()));
  EXPECT_TRUE(launcher_can_play(model_.get()));
  EXPECT_TRUE(is_blue(boot(launcher_game_path(model_.get()))));

  std::vector<uint8_t> modified = read_bytes(CONST_COLOUR_IMAGE);
  modified[0] = 0xE0;  // the same change as the patch, made in the file itself
  modified[1] = 0x03;
  write_bytes(path("modified.sfc"), modified);
  // Verified and playable until here; choosing the changed file must replace the old verdict,
  // since the picture alone would look like a legitimate patch.
  launcher_set_game_image(model_.get(), path("modified.sfc").c_str());
  EXPECT_EQ(model_->game_image_verdict, LAUNCHER_IMAGE_NOT_RECOGNIZED);
  EXPECT_FALSE(launcher_can_play(model_.get()));
}

}  // namespace
