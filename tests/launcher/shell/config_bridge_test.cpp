// config.ini between the launcher and the host's own records: the dead zone
// the launcher saves reaches the host, and the model the bridge's records
// give offers this title's rows.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <SDL3/SDL_keycode.h>

#include "bridge_test_util.h"
#include "tests/host/config/key_lines.h"
#include "input/hotkeys.h"
#include "input/model.h"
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
  EXPECT_NE(file_text(path).find("[Controller]\nDeadzoneP1 = 30\n"), std::string::npos) << file_text(path);
  launcher_apply_settings(&settings_, path.c_str());
  // One key: the host's writer finds its own value there.
  EXPECT_EQ(file_text(path), "[Graphics]\nWindowScale = 2\n\n[Controller]\nDeadzoneP1 = 30\n");

  config_defaults(&g_host_settings);
  testing::internal::CaptureStderr();
  config_load(path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(player_deadzone(0), (30 * 32767 + 50) / 100);
  EXPECT_EQ(player_deadzone(0), 9830);
  std::remove(path.c_str());
}

TEST_F(ConfigBridge, ThisTitlesRowOffers) {
  g_host_settings.output_method = 0;  // the SDL renderer: the game still binds its Screenshot key
  build();
  LauncherModel* m = launcher_model_new();
  ASSERT_NE(m, nullptr);
  launcher_model_init(m, &settings_, &config_, nullptr);
  EXPECT_EQ(m->screenshot_shortcut_offered, 1);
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

// What the launcher shows of a config.ini, built as a start builds it: the
// host reads the file, the bridge makes the settings record, the launcher's
// schema reads the file over it and the model's bindings and hotkey texts
// are loaded.
struct LauncherView {
  LauncherSettings settings{};
  std::vector<std::string> hotkeys;
};

class LauncherDefaults : public FakeHost {
 protected:
  void SetUp() override {
    FakeHost::SetUp();
    launcher_bridge_ops_set(nullptr);
    LauncherBridgeOps ops = *launcher_bridge_ops();
    ops.install_codegen_hooks = [](LauncherHostConfig*, const char*) {};
    launcher_bridge_ops_set(&ops);
    set_player_count(2);
    dir_ = ::testing::TempDir() + "launcher_defaults_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    FakeHost::TearDown();
  }
  // err: what the game's reader said (else it must say nothing).
  LauncherView view(const std::string& path, std::string* err = nullptr) {
    testing::internal::CaptureStderr();
    config_load(path.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    if (err) *err = said;
    else EXPECT_EQ(said, "");
    host_descriptor_install(&descriptor_);
    LauncherView v;
    launcher_build_host_config(&v.settings, &config_, path.c_str(), 0);
    config_ini_load(&v.settings, &config_);
    model_ = launcher_model_new();
    EXPECT_NE(model_, nullptr);
    if (!model_) return v;
    launcher_model_init(model_, &v.settings, &config_, nullptr);
    load_bindings(model_, path.c_str(), (dir_ + "keybinds.ini").c_str());
    v.settings = model_->settings;
    for (const auto& label : model_->hotkey_labels) v.hotkeys.push_back(label);
    return v;
  }
  void close_model() {
    launcher_model_free(model_);
    model_ = nullptr;
  }
  std::string dir_;
  LauncherModel* model_ = nullptr;
};

// A file without any one key of the file a first start writes shows what
// that file shows: the same settings and the same hotkey texts (the keys the
// game binds). Sources follow the legacy-switch rule, not a default.
TEST_F(LauncherDefaults, EveryMissingKeyShowsAsAFirstStartWroteIt) {
  for (bool function_keys : {false, true}) {
    SCOPED_TRACE(function_keys ? "function-key layout" : "standard layout");
    use_function_key_layout(function_keys);
    const std::string text = default_config_text_get();
    const std::string full_path = dir_ + "full.ini", part_path = dir_ + "part.ini";
    std::ofstream(full_path, std::ios::binary) << text;
    const LauncherView full = view(full_path);
    close_model();
    std::vector<KeyLine> files = key_lines(text);
    ASSERT_GE(files.size(), 30u);
    files.push_back({"all but EnableAudio", "[Sound]\nEnableAudio = 1\n"});
    for (const auto& [missing, file] : files) {
      if (missing.rfind("EnableGamepad", 0) == 0 || missing.rfind("SourceP", 0) == 0) continue;
      SCOPED_TRACE("without " + missing);
      std::ofstream(part_path, std::ios::binary | std::ios::trunc) << file;
      const LauncherView part = view(part_path);
      close_model();
      EXPECT_EQ(std::memcmp(&full.settings, &part.settings, sizeof full.settings), 0);
      EXPECT_EQ(full.settings.window_scale, part.settings.window_scale);
      EXPECT_EQ(full.settings.sample_rate, part.settings.sample_rate);
      for (int i = 0; i < INPUT_HOTKEY_COUNT; ++i)
        EXPECT_EQ(full.hotkeys[i], part.hotkeys[i]) << hotkey_config_key(i);
    }
    // The page shows the game's keys.
    const char* const expected[][2] = {{"SaveStateMenu", function_keys ? "F7" : "F11"},
                                       {"Rewind", function_keys ? "F8" : "F12"},
                                       {"WindowBigger", "Ctrl+Up"},
                                       {"WindowSmaller", "Ctrl+Down"}};
    for (const auto& e : expected)
      for (int i = 0; i < INPUT_HOTKEY_COUNT; ++i)
        if (std::string(hotkey_config_key(i)) == e[0]) {
          EXPECT_EQ(full.hotkeys[i], e[1]) << e[0];
        }
    EXPECT_EQ(full.settings.window_scale, 3);
    EXPECT_EQ(full.settings.sample_rate, 32000);
  }
  use_function_key_layout(false);
}

// Closing the launcher over a partial file, through PLAY as through quit:
// nothing changed keeps the file's bytes; one change adds only its key.
TEST_F(LauncherDefaults, ClosingWritesOnlyWhatTheUserChanged) {
  const std::string path = dir_ + "part.ini";
  const std::string text = "# mine\n[Sound]\nEnableAudio = 1\n";
  const struct {
    const char* what;
    void (*change)(LauncherSettings*);
    std::string expected;
  } cases[] = {
      {"nothing changed", [](LauncherSettings*) {}, text},
      {"the window scale", [](LauncherSettings* s) { s->window_scale = 4; }, text + "\n[Graphics]\nWindowScale = 4\n"},
      {"the volume", [](LauncherSettings* s) { s->volume = 40; }, "# mine\n[Sound]\nEnableAudio = 1\nVolume = 40\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    view(path);
    ASSERT_NE(model_, nullptr);
    const LauncherSettings snapshot = model_->settings;
    c.change(&model_->settings);
    config_ini_save(&model_->settings, &snapshot, &config_);
    launcher_apply_settings(&model_->settings, path.c_str());
    close_model();
    EXPECT_EQ(file_text(path), c.expected);
    // The next start reads the file clean and shows the change.
    view(path);
    close_model();
  }
}

int hotkey_index(const char* key) {
  for (int i = 0; i < INPUT_HOTKEY_COUNT; ++i)
    if (std::string(hotkey_config_key(i)) == key) return i;
  return -1;
}

// A value the game refuses or changes reads alike on both sides: the game
// says once, with the file and the line, what it uses, the launcher shows
// that value, and closing with nothing changed leaves the file's bytes.
TEST_F(LauncherDefaults, BadValuesReadAlikeInTheLauncherAndTheGame) {
  const std::string path = dir_ + "bad.ini";
  const struct {
    const char* text;
    const char* message;  // after "FILE:LINE: ", or "" for a value both take
    int line;
    int (*shown)(const LauncherView&);
    int (*used)();
    int value;
  } cases[] = {
      {"[Graphics]\nWindowScale = 9\n", "", 0, [](const LauncherView& v) { return v.settings.window_scale; },
       [] { return g_host_settings.window_scale; }, 9},
      {"[Graphics]\nWindowScale = 11\n", "Can't parse 'WindowScale' = '11' (out of range: 1 to 10); using 10", 2,
       [](const LauncherView& v) { return v.settings.window_scale; }, [] { return g_host_settings.window_scale; }, 10},
      {"[Graphics]\nFullscreen = 5\n", "Can't parse 'Fullscreen' = '5' (out of range: 0 to 2); using 0", 2,
       [](const LauncherView& v) { return v.settings.fullscreen_mode; }, [] { return g_host_settings.fullscreen; }, 0},
      {"[Graphics]\nLinearFiltering = maybe\n",
       "Can't parse 'LinearFiltering' = 'maybe' (not 1, 0, true, false, yes, no, on or off); using 0", 2,
       [](const LauncherView& v) { return v.settings.linear_filtering; },
       [] { return g_host_settings.linear_filtering ? 1 : 0; }, 0},
      {"[Sound]\nAudioFreq = 96000\n", "Can't parse 'AudioFreq' = '96000' (out of range: 11025 to 48000); using 44100",
       2, [](const LauncherView& v) { return v.settings.sample_rate; }, [] { return g_host_settings.audio_freq; },
       44100},
      {"[Sound]\nAudioFreq = 8000\n", "Can't parse 'AudioFreq' = '8000' (out of range: 11025 to 48000); using 44100",
       2, [](const LauncherView& v) { return v.settings.sample_rate; }, [] { return g_host_settings.audio_freq; },
       44100},
      {"[Sound]\nVolume = 250\n", "Can't parse 'Volume' = '250' (out of range: 0 to 100); using 100", 2,
       [](const LauncherView& v) { return v.settings.volume; }, [] { return g_host_settings.volume; }, 100},
      {"[General]\nRunAhead = 9\n", "Can't parse 'RunAhead' = '9' (out of range: 0 to 4); using 4", 2,
       [](const LauncherView& v) { return v.settings.run_ahead; }, [] { return g_host_settings.run_ahead; }, 4},
      {"[Controller]\nDeadzoneP1 = 150\n", "Can't parse 'DeadzoneP1' = '150' (out of range: 0 to 100); using 10", 2,
       [](const LauncherView& v) { return v.settings.dead_zone[0]; }, [] { return player_deadzone_percent(0); }, 10},
      // The launcher's older key is no dead zone of the game's: one key decides.
      {"[GamepadMap]\nDeadzone = 25\n[Controller]\nDeadzoneP1 = 60\n", "", 0,
       [](const LauncherView& v) { return v.settings.dead_zone[0]; }, [] { return player_deadzone_percent(0); }, 60},
      {"[KeyMap]\nReset = Ctlr+F7\n", "Can't parse 'Reset' = 'Ctlr+F7' (no key named 'Ctlr+F7'); using none", 2,
       [](const LauncherView& v) { return v.hotkeys[hotkey_index("Reset")] == "(unbound)" ? 0 : 1; },
       [] { return keymap_lookup(SDLK_R, SDL_KMOD_CTRL) == 66 ? 1 : 0; }, 0},
      {"[KeyMap]\nRewind = Fx8, F9\n", "Can't parse 'Rewind' = 'Fx8, F9' (no key named 'Fx8'); using F9", 2,
       [](const LauncherView& v) { return v.hotkeys[hotkey_index("Rewind")] == "F9" ? 1 : 0; },
       [] { return keymap_lookup(SDLK_F9, 0) == 78 ? 1 : 0; }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    std::string err;
    const LauncherView shown = view(path, &err);
    ASSERT_NE(model_, nullptr);
    EXPECT_EQ(err, c.message[0] ? path + ":" + std::to_string(c.line) + ": " + c.message + "\n" : "");
    EXPECT_EQ(c.used(), c.value) << "the game";
    EXPECT_EQ(c.shown(shown), c.value) << "the launcher";
    // Closing with nothing changed, as PLAY and quit both do: the refused
    // value stays as the user wrote it, and the reload says nothing again.
    const LauncherSettings snapshot = model_->settings;
    testing::internal::CaptureStderr();
    config_ini_save(&model_->settings, &snapshot, &config_);
    launcher_apply_settings(&model_->settings, path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    close_model();
    EXPECT_EQ(file_text(path), c.text);
  }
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
      {"no config.ini", nullptr, "Keyboard + Gamepad", "Gamepad",
       {"SourceP1 = 5\n", "SourceP2 = 2\n", "EnableGamepad1 = true\n", "EnableGamepad2 = true\n"}},
      {"the default config.ini", default_config_text_get(), "Keyboard + Gamepad", "Gamepad",
       {"SourceP1 = 5\n", "SourceP2 = 2\n", "EnableGamepad1 = true\n", "EnableGamepad2 = true\n"}},
      {"older switches on", "[GamepadMap]\nEnableGamepad1 = true\nEnableGamepad2 = true\n", "Keyboard + Gamepad",
       "Gamepad", {"SourceP1 = 5\n", "SourceP2 = 2\n", "EnableGamepad1 = true\n", "EnableGamepad2 = true\n"}},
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
    // Nothing changed: an existing file keeps its bytes; a missing one is
    // not made (the next start reads the same defaults).
    if (c.text) {
      EXPECT_EQ(saved, c.text) << c.what;
    } else {
      EXPECT_FALSE(std::ifstream(path).good()) << c.what;
    }
    for (const char* line : c.saved)
      if (c.text && std::strstr(c.text, line)) {
        EXPECT_NE(saved.find(line), std::string::npos) << c.what << ": " << line << "\n" << saved;
      }
    start((std::string(c.what) + ", next start").c_str(), c.p1, c.p2);
    EXPECT_EQ(file_text(path), saved) << c.what;
  }
  std::remove(path.c_str());
}

}  // namespace
