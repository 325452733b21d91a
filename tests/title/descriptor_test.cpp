/*
 * Checks the tables that connect this title to the host: the texts and numbers in
 * g_title_descriptor, and the function pointers there and in g_title_ops. A hook slot is compared
 * with the address of the function it must hold, so a swapped hook shows up without being run.
 * Which picture hooks are expected depends on TITLE_HAVE_FRAME_DRIVER. The last test runs the real
 * start hook and follows one setting from the config file through the environment into the screen
 * code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "title/dash.h"
#include "title/pin.h"
#include "title/rom_patches.h"
#include "title/screen.h"
#include "title/title.h"
#if TITLE_HAVE_FRAME_DRIVER
#include "title/layers.h"
#include "title/layers/present.h"
#endif
#include "runtime/exec/frame_driver/frame_driver.h"

namespace {

// Null and empty are different answers here: launcher_title has to be a null pointer, while
// env_prefix has to point to an empty string.
TEST(TitleDescriptor, TextSlots) {
  const GameDescriptor& d = g_title_descriptor;
  struct Text {
    const char* slot;
    const char* value;
    const char* want;  // null: the slot stays empty
  };
  const Text texts[] = {
      {"display_name", d.display_name, "Vornhollow"},
      {"window_title", d.window_title, "Vornhollow"},
      {"launcher_title", d.launcher_title, nullptr},
      {"region", d.region, "USA"},
      {"expected_file_name", d.expected_file_name, "Vornhollow.sfc"},
      {"game_id", d.game_id, "vornhollow-usa"},
      {"version", d.version, "0.1.0"},
      {"env_prefix", d.env_prefix, ""},
      {"battery_save_file", d.battery_save_file, "saves/save.srm"},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.slot);
    if (!t.want) {
      EXPECT_EQ(t.value, nullptr);
    } else {
      ASSERT_NE(t.value, nullptr);
      EXPECT_STREQ(t.value, t.want);
    }
  }
  // The image's identity is a build input, empty unless the build sets it.
  ASSERT_NE(d.expected_sha256, nullptr);
  ASSERT_NE(d.expected_crc32, nullptr);
  // 64 and 8 are the lengths of a SHA-256 and a CRC-32 in hex digits. strlen needs a real string,
  // which is why the null checks above are fatal.
  EXPECT_TRUE(std::strlen(d.expected_sha256) == 0 || std::strlen(d.expected_sha256) == 64);
  EXPECT_TRUE(std::strlen(d.expected_crc32) == 0 || std::strlen(d.expected_crc32) == 8);
  EXPECT_EQ(d.player_count, 2);
  EXPECT_EQ(d.field_rate_hz, 0.0);
  EXPECT_EQ(d.picture_width, 0);
  EXPECT_EQ(d.replay_descriptor, nullptr);
  ASSERT_NE(d.game_menu, nullptr);
  // 0x404 is 0x400 | 0x004, which is L and Select in the console's joypad bit order.
  EXPECT_EQ(d.game_menu->open_combo_mask, 0x404u);
}

TEST(TitleDescriptor, HookSlots) {
  const GameDescriptor& d = g_title_descriptor;
  EXPECT_EQ(d.game_info, &g_title_ops);
  EXPECT_EQ(d.on_start, &title_on_start);
  EXPECT_EQ(d.on_field_begin, &dash_field_step);
  EXPECT_EQ(d.on_frame_stats, &title_after_frame);
#if TITLE_HAVE_FRAME_DRIVER
  // With the frame driver built in, the layers code supplies both picture hooks and also has a
  // hook before the battery save. Otherwise the title's own picture hooks stand in, which answer
  // 0, and the save slot is null.
  EXPECT_EQ(d.compose_picture, &layers_compose_picture_hook);
  EXPECT_EQ(d.compose_in_between, &layers_in_between_hook);
  EXPECT_EQ(d.before_battery_save, &layers_finish_pending);
#else
  EXPECT_EQ(d.compose_picture, &title_compose_picture);
  EXPECT_EQ(d.compose_in_between, &title_compose_in_between);
  EXPECT_EQ(d.before_battery_save, nullptr);
#endif
  EXPECT_EQ(d.presentation_rate, &screen_presentation_rate);
  EXPECT_EQ(d.use_guest_worker, &screen_use_second_core);
  EXPECT_EQ(d.pin_thread, &pin_current_thread);
  EXPECT_EQ(d.field_rate_override, &screen_field_rate);
  EXPECT_EQ(d.fields_per_picture, &battle_speed_fields);
  EXPECT_EQ(d.on_image_loaded, nullptr);
  EXPECT_EQ(d.before_render, nullptr);
}

// Both picture hooks answer 0 to a null argument, so they must not read through it unchecked. The
// same goes for title_after_frame, where returning without a crash is the whole test.
TEST(TitleDescriptor, PictureHooksDeclineAndAfterFrameTakesAnyRecord) {
  EXPECT_EQ(title_compose_picture(nullptr), 0);
  EXPECT_EQ(title_compose_in_between(nullptr), 0);
  FrameStats stats{};
  title_after_frame(&stats);
  title_after_frame(nullptr);
}

TEST(TitleOps, Slots) {
  const GameOps& o = g_title_ops;
  EXPECT_STREQ(o.id, "vornhollow");
  EXPECT_EQ(o.after_load, &title_after_load);
  EXPECT_STREQ(o.save_prefix, "save");
  EXPECT_EQ(o.submit_picture, nullptr);
  EXPECT_EQ(o.coverage_default, 0u);
  EXPECT_EQ(o.min_state_version, 0u);
  EXPECT_EQ(o.extra_size, nullptr);
  EXPECT_EQ(o.extra_write, nullptr);
  EXPECT_EQ(o.extra_read, nullptr);
  EXPECT_EQ(o.state_gate, nullptr);
  EXPECT_EQ(o.input_filter, nullptr);
  EXPECT_EQ(o.end_of_frame, nullptr);
}

TEST(TitleOps, FrameDriverSlots) {
  const GameOps& o = g_title_ops;
  EXPECT_EQ(o.run_one_frame, &title_run_frame);
  EXPECT_EQ(o.render_frame, &title_render_frame);
  // Attach and reset share one function, so a change to title_reset_driver affects both events.
  EXPECT_EQ(o.on_attach, &title_reset_driver);
  EXPECT_EQ(o.after_reset, &title_reset_driver);
  EXPECT_EQ(o.state_write_extra, &frame_driver_state_write);
  EXPECT_EQ(o.state_read_extra, &frame_driver_state_read);
  EXPECT_EQ(o.state_loaded, &frame_driver_state_loaded);
  EXPECT_EQ(o.state_validate, &frame_driver_state_validate);
  ASSERT_NE(o.state_tag, nullptr);
  EXPECT_STREQ(o.state_tag(), "beam-frame-state-v1");
}

TEST(TitleOps, AfterResetStartsTheNextFieldFromTheResetVector) {
  // A field left waiting at a resume address...
  frame_driver_state_set(0x008123, 1);
  uint32_t resume = 0;
  uint8_t waiting = 0;
  frame_driver_state_get(&resume, &waiting);
  // Fatal on purpose: if the set call had not taken effect, the zeros expected below would prove
  // nothing.
  ASSERT_EQ(resume, 0x008123u);
  // ...is forgotten by the reset hook.
  g_title_ops.after_reset();
  frame_driver_state_get(&resume, &waiting);
  EXPECT_EQ(resume, 0u);
  EXPECT_EQ(waiting, 0u);
}

}  // namespace

#include "host/config/host_config.h"
#include "title/comfort.h"

namespace {

// The start hook has to load the comfort settings before it sets up the screen: the label "TV 60
// Hz" becomes VHLW_SCREEN=tv, and the screen code reads that. In the other order it would find the
// variable unset.
TEST(TitleStart, ScreenSetUpSeesWhatTheComfortSettingsExported) {
  for (const ComfortRow& r : g_comfort_rows) unsetenv(r.env);
  std::string path = std::string(::testing::TempDir()) + "title_start_config.ini";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("[Comfort]\nScreen = TV 60 Hz\n", f);
  std::fclose(f);
  config_ini_path_set(path.c_str());
  screen_reset_for_test();
  ::testing::internal::CaptureStderr();
  title_on_start();
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(screen_tv_mode());
  // The file names no picture rate, so the comfort default of 240 is exported; the 60 therefore
  // comes from TV mode.
  EXPECT_EQ(screen_pictures_per_second(), 60);
  EXPECT_EQ(screen_use_second_core(), 1);
  std::remove(path.c_str());
}

}  // namespace
