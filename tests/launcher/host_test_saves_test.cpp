// host-test's launcher looks for the battery save where host-test writes it:
// in the image's own folder under "saves", named after the image (or after
// its digest when the name cannot name a folder).
#include <gtest/gtest.h>

#include <string>

#include "host/base/game_descriptor.h"
#include "host/launcher/bridge.h"
#include "host/loop/host_test_setup.h"
#include "launcher/model/saves.h"
#include "launcher/record/launcher_model.h"
#include "tests/host/host_test_util.h"

namespace {

class HostTestSaves : public HostTempDir {};

TEST_F(HostTestSaves, TheSavesPanelLooksInTheImagesOwnFolder) {
  static GameDescriptor descriptor = host_test_setup();
  host_descriptor_install(&descriptor);
  static LauncherSettings settings;
  static LauncherHostConfig config;
  launcher_build_host_config(&settings, &config, "config.ini", 0);
  ASSERT_NE(config.native_save_path_hook, nullptr);
  const auto hook = reinterpret_cast<LauncherNativeSavePathFn>(config.native_save_path_hook);
  write(path("Game One.sfc"), std::string(32768, '\0'));
  write(path(".hidden.sfc"), std::string(32768, '\0'));
  const struct {
    std::string image, save;
  } cases[] = {
      {path("Game One.sfc"), "saves/Game One/save.srm"},
      {"/elsewhere/t.smc", "saves/t/save.srm"},
      // The first 16 digits of the SHA-256 of 32 KiB of zeros.
      {path(".hidden.sfc"), "saves/c35020473aed1b46/save.srm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    const char* save = hook(config.native_save_path_data, c.image.c_str());
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(std::string(save), c.save);
  }
  EXPECT_EQ(hook(config.native_save_path_data, ""), nullptr);
  host_descriptor_install(nullptr);
}

}  // namespace
