// The launcher's Save row, Import and Clear act on the chosen image's own
// battery save, found by the save folder's record as the game's start finds
// it: after another image was played (its save in "saves", recorded as its
// own), the chosen image's row shows its own folder ("no save yet" when that
// has none), an import goes there and Clear leaves the other image's save and
// backup as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/model/media_files.h"
#include "launcher/model/saves.h"
#include "runtime/checksum/checksum.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/bridge_test_util.h"

namespace {

namespace fs = std::filesystem;

std::string sha256_hex(const std::string& bytes) {
  uint8_t digest[32];
  sha256_buffer((const uint8_t*)bytes.data(), bytes.size(), digest);
  char hex[65];
  launcher_sha256_hex(digest, hex);
  return hex;
}

class NativeSaveFolder : public FakeHost {
 protected:
  void SetUp() override {
    FakeHost::SetUp();
    dir_.SetUp();
  }
  void TearDown() override {
    dir_.TearDown();
    FakeHost::TearDown();
  }
  struct Dir : HostTempDir {
    void TestBody() override {}
  } dir_;
};

TEST_F(NativeSaveFolder, TheSaveRowActsOnTheChosenImagesOwnFolder) {
  const std::string a(32768, 'A'), b(32768, 'B');
  HostTempDir::write("a.sfc", a);
  HostTempDir::write("b.sfc", b);
  // A copier header is not the image's: the headered copy shares b's folder.
  HostTempDir::write("b.smc", std::string(512, '\0') + b);
  fs::create_directory("saves");
  const std::string a_save(2048, '\x11'), a_backup(2048, '\x10'), imported(2048, '\x77');
  HostTempDir::write("saves/save.srm", a_save);
  HostTempDir::write("saves/save.srm.bak", a_backup);
  HostTempDir::write("saves/image.sha256", sha256_hex(a) + "\n");
  HostTempDir::write("import.srm", imported);
  build();
  ASSERT_NE(config_.native_save_path_hook, nullptr);
  const auto hook = reinterpret_cast<LauncherNativeSavePathFn>(config_.native_save_path_hook);
  const std::string own = "saves/" + sha256_hex(b).substr(0, 16) + "/save.srm";
  const struct {
    const char* image;
    std::string save;
  } cases[] = {{"a.sfc", "saves/save.srm"}, {"b.sfc", own}, {"b.smc", own}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    const char* save = hook(nullptr, c.image);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(std::string(save), c.save);
  }

  const std::unique_ptr<LauncherModel, void (*)(void*)> m((LauncherModel*)std::calloc(1, sizeof(LauncherModel)),
                                                          std::free);
  m->native_save_path = config_.native_save_path;
  m->native_save_path_hook = config_.native_save_path_hook;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "b.sfc");
  ASSERT_EQ(std::string(launcher_native_save_path(m.get())), own);
  EXPECT_LT(launcher_file_size(launcher_native_save_path(m.get())), 0) << "the row says no save yet";
  launcher_clear_native_save(m.get());
  EXPECT_EQ(HostTempDir::read("saves/save.srm"), a_save);
  EXPECT_EQ(HostTempDir::read("saves/save.srm.bak"), a_backup);

  testing::internal::CaptureStderr();
  launcher_import_native_save(m.get(), "import.srm");
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(m->save_message, "Imported 2048 native save bytes.");
  EXPECT_EQ(HostTempDir::read(own), imported);
  EXPECT_EQ(HostTempDir::read("saves/save.srm"), a_save);
  launcher_clear_native_save(m.get());
  EXPECT_FALSE(fs::exists(own));
  EXPECT_EQ(HostTempDir::read(own + ".bak"), imported);
  EXPECT_EQ(HostTempDir::read("saves/save.srm"), a_save);
  EXPECT_EQ(HostTempDir::read("saves/save.srm.bak"), a_backup);

  // The first image's own row is its save in "saves".
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "a.sfc");
  EXPECT_EQ(launcher_file_size(launcher_native_save_path(m.get())), 2048);
}

// An import in a fresh folder (no record yet) writes the chosen image's
// record before its save, so another image's next start never takes that
// save as its own; a folder recorded for another image meanwhile refuses it.
TEST_F(NativeSaveFolder, AnImportRecordsTheChosenImageBeforeItsSave) {
  const std::string a(32768, 'A'), b(32768, 'B'), imported(2048, '\x77');
  HostTempDir::write("a.sfc", a);
  HostTempDir::write("b.sfc", b);
  HostTempDir::write("import.srm", imported);
  build();
  ASSERT_NE(config_.native_save_import_hook, nullptr);
  const std::unique_ptr<LauncherModel, void (*)(void*)> m((LauncherModel*)std::calloc(1, sizeof(LauncherModel)),
                                                          std::free);
  m->native_save_path = config_.native_save_path;
  m->native_save_path_hook = config_.native_save_path_hook;
  m->native_save_import_hook = config_.native_save_import_hook;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "b.sfc");
  ASSERT_EQ(std::string(launcher_native_save_path(m.get())), "saves/save.srm");
  testing::internal::CaptureStderr();
  launcher_import_native_save(m.get(), "import.srm");
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(m->save_message, "Imported 2048 native save bytes.");
  EXPECT_EQ(HostTempDir::read("saves/save.srm"), imported);
  EXPECT_EQ(HostTempDir::read("saves/image.sha256"), sha256_hex(b) + "\n");
  // The other image's row is now its own folder, without a save.
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "a.sfc");
  EXPECT_EQ(std::string(launcher_native_save_path(m.get())), "saves/" + sha256_hex(a).substr(0, 16) + "/save.srm");

  // A folder recorded for another image between the row and the import.
  const auto import = reinterpret_cast<LauncherNativeSaveImportFn>(config_.native_save_import_hook);
  char why[512] = "";
  EXPECT_EQ(import(nullptr, "a.sfc", "saves/save.srm", why, sizeof why), 0);
  EXPECT_STREQ(why, "saves is recorded for another image");
  EXPECT_EQ(HostTempDir::read("saves/image.sha256"), sha256_hex(b) + "\n");
}

}  // namespace
