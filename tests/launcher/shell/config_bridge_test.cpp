// config.ini between the launcher and the host's own records: the dead zone
// the launcher saves reaches the host, and the model the bridge's records
// give offers this title's rows.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bridge_test_util.h"
#include "launcher/model/model_init.h"
#include "launcher/model/players.h"
#include "launcher/model/settings_ops.h"
#include "launcher/shell/config_schema.h"

namespace {

using ConfigBridge = FakeHost;

std::string file_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST_F(ConfigBridge, TheLaunchersDeadZoneArrivesThroughTheHostsOwnKey) {
  launcher_bridge_ops_set(nullptr);
  LauncherBridgeOps ops = *launcher_bridge_ops();
  ops.install_codegen_hooks = [](LauncherHostConfig*, const char*) {};
  launcher_bridge_ops_set(&ops);
  const std::string path = ::testing::TempDir() + "config_bridge_dead_zone.ini";
  std::ofstream(path, std::ios::binary) << "[Graphics]\nWindowScale = 2\n";
  set_player_count(2);
  config_load(path.c_str());
  host_descriptor_install(&descriptor_);
  launcher_build_host_config(&settings_, &config_, path.c_str(), 0);

  config_ini_load(&settings_, &config_);
  const LauncherSettings snapshot = settings_;
  settings_.dead_zone[0] = 30;
  config_ini_save(&settings_, &snapshot, &config_);
  EXPECT_NE(file_text(path).find("[GamepadMap]\nDeadzone = 30\n"), std::string::npos) << file_text(path);
  launcher_apply_settings(&settings_, path.c_str());
  EXPECT_NE(file_text(path).find("DeadzoneP1 = "), std::string::npos) << file_text(path);

  config_defaults(&g_host_settings);
  testing::internal::CaptureStderr();
  config_load(path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(player_deadzone(0), (30 * 32767 + 50) / 100);
  EXPECT_EQ(player_deadzone(0), 9830);
  std::remove(path.c_str());
}

TEST_F(ConfigBridge, ThisTitlesRowOffers) {
  build();
  LauncherModel* m = launcher_model_new();
  ASSERT_NE(m, nullptr);
  launcher_model_init(m, &settings_, &config_, nullptr);
  EXPECT_TRUE(launcher_has_renderer_choice(m));
  EXPECT_EQ(m->vsync_offered, 1);
  EXPECT_EQ(m->rewind_offered, 0);
  EXPECT_EQ(m->shader_offered, 0);
  EXPECT_EQ(config_.display_aspect_saved, 0u);
  EXPECT_EQ(launcher_aspect_ratio_count(m), 0);

  // Only the display, sound, general, controller and dead-zone rows apply.
  int count = 0;
  const ConfigSchemaRow* rows = config_schema(&count);
  for (int i = 0; i < count; ++i) {
    if (!config_row_applies(&rows[i], &config_)) continue;
    const std::string section = rows[i].section;
    EXPECT_TRUE(section == "Graphics" || section == "Sound" || section == "General" || section == "Controller" ||
                section == "GamepadMap")
        << section << " " << rows[i].key;
    EXPECT_NE(std::string(rows[i].key), "Shader");
    EXPECT_NE(std::string(rows[i].key), "DisplayAspect");
  }
  std::free(m);
}

// The sources a start shows are the ones PLAY writes, with switches that
// agree for an older build: from no config.ini, the default one, older pad
// switches alone, a file an older PLAY wrote (named sources beside switches
// that disagree) or named sources, a start, a PLAY with nothing changed and
// the next start show the same players.
TEST_F(ConfigBridge, TheFirstScreensSourcesAreTheOnesPlaySaves) {
  launcher_bridge_ops_set(nullptr);
  LauncherBridgeOps ops = *launcher_bridge_ops();
  ops.install_codegen_hooks = [](LauncherHostConfig*, const char*) {};
  launcher_bridge_ops_set(&ops);
  const std::string path = ::testing::TempDir() + "config_bridge_sources.ini";
  struct Case {
    const char* what;
    const char* text;  // null: no config.ini
    const char* p1;
    const char* p2;
    const char* saved[4];
  };
  const char* const kOff[2] = {"EnableGamepad1 = false\n", "EnableGamepad2 = false\n"};
  const Case cases[] = {
      {"no config.ini", nullptr, "Keyboard", "None", {"SourceP1 = 1\n", "SourceP2 = 0\n", kOff[0], kOff[1]}},
      {"the default config.ini", default_config_text_get(), "Keyboard", "None",
       {"SourceP1 = 1\n", "SourceP2 = 0\n", kOff[0], kOff[1]}},
      {"older switches on", "[GamepadMap]\nEnableGamepad1 = true\nEnableGamepad2 = true\n", "Gamepad", "Gamepad",
       {"SourceP1 = 2\n", "SourceP2 = 2\n", "EnableGamepad1 = true\n", "EnableGamepad2 = true\n"}},
      {"older switch of pad 2", "[GamepadMap]\nEnableGamepad1 = false\nEnableGamepad2 = true\n", "Keyboard",
       "Gamepad", {"SourceP1 = 1\n", "SourceP2 = 2\n", kOff[0], "EnableGamepad2 = true\n"}},
      {"older switches off", "[GamepadMap]\nEnableGamepad1 = false\nEnableGamepad2 = false\n", "Keyboard", "None",
       {"SourceP1 = 1\n", "SourceP2 = 0\n", kOff[0], kOff[1]}},
      {"an older PLAY's file", "[GamepadMap]\nEnableGamepad1 = true\nEnableGamepad2 = true\n[Controller]\nSourceP1 = 1\nSourceP2 = 0\n",
       "Keyboard", "None", {"SourceP1 = 1\n", "SourceP2 = 0\n", kOff[0], kOff[1]}},
      {"named sources", "[Controller]\nSourceP1 = 0\nSourceP2 = 2\n", "None", "Gamepad",
       {"SourceP1 = 0\n", "SourceP2 = 2\n", kOff[0], "EnableGamepad2 = true\n"}},
  };
  auto start = [&](const char* what, const char* p1, const char* p2) {
    SCOPED_TRACE(what);
    config_defaults(&g_host_settings);
    set_player_count(2);
    testing::internal::CaptureStderr();  // the missing file's warning
    config_load(path.c_str());
    testing::internal::GetCapturedStderr();
    host_descriptor_install(&descriptor_);
    settings_ = LauncherSettings{};
    launcher_build_host_config(&settings_, &config_, path.c_str(), 0);
    config_ini_load(&settings_, &config_);
    LauncherModel* m = launcher_model_new();
    ASSERT_NE(m, nullptr);
    launcher_model_init(m, &settings_, &config_, nullptr);
    EXPECT_STREQ(launcher_player_source_label(m, 0), p1);
    EXPECT_STREQ(launcher_player_source_label(m, 1), p2);
    // PLAY with nothing changed: the launcher's rows, then the host's file.
    const LauncherSettings snapshot = m->settings;
    config_ini_save(&m->settings, &snapshot, &config_);
    launcher_apply_settings(&m->settings, path.c_str());
    std::free(m);
  };
  for (const Case& c : cases) {
    std::remove(path.c_str());
    if (c.text) std::ofstream(path, std::ios::binary) << c.text;
    start(c.what, c.p1, c.p2);
    const std::string saved = file_text(path);
    for (const char* line : c.saved)
      EXPECT_NE(saved.find(line), std::string::npos) << c.what << ": " << line << "\n" << saved;
    start((std::string(c.what) + ", next start").c_str(), c.p1, c.p2);
    EXPECT_EQ(file_text(path), saved) << c.what;
  }
  std::remove(path.c_str());
}

}  // namespace
