// launcher_model_init over fake hosts, settings and files in a fresh
// working folder; the console profiles and the model's field operations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "launcher/model/identity.h"
#include "launcher/model/model_init.h"
#include "launcher/netplay/netplay_service.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/launcher_media_test_util.h"

// Copying the record as plain bytes is defined only for a trivially copyable type. A member such
// as std::string would stop the build here.
static_assert(std::is_trivially_copyable_v<LauncherModel>, "the model is copied whole");

namespace {

// Fixture with a test folder and a model for each test. Its members are public because the lambdas
// of the case table reach them through a ModelInit reference.
class ModelInit : public HostTempDir {
 public:
  void SetUp() override {
    HostTempDir::SetUp();
    // Assigning to the unique_ptr frees the model held before, so SetUp can run again within one
    // test, as EdgeCases does for each case.
    m_ = ModelPtr(launcher_model_new());
  }
  // Three arbitrary bytes are enough where a case only needs the file to exist and be readable.
  void touch(const std::string& name) { write_bytes(path(name), {1, 2, 3}); }
  ModelPtr m_;
};

// One row of the EdgeCases table. The loop runs arrange, then launcher_model_init, then expect,
// each time on a fresh folder, host, settings record and model.
struct InitCase {
  const char* name;
  std::function<void(FakeHost&, LauncherSettings&, ModelInit&)> arrange;  // null host: no host at all
  // arrange receives a host and settings whatever the two flags say. A flag that is false makes
  // the loop pass null to launcher_model_init, so anything arranged on that object has no effect
  // on the model.
  bool with_host;
  bool with_settings;
  std::string start;  // "@name": the file of that name in the test folder
  std::function<void(const LauncherModel&, ModelInit&)> expect;
};

// The tests compare the returned address with m.system, so the model has to point at the very row
// the lookup yields and not at a copy of it.
const SystemDescriptor* id_of(const char* id) { return launcher_system_profile(id); }

TEST_F(ModelInit, EdgeCases) {
  const InitCase cases[] = {
      {"no host, no settings", nullptr, false, false, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_STREQ(m.title, "Unknown Game");
         EXPECT_STREQ(m.subtitle, "");
         EXPECT_STREQ(m.media_word, "ROM");
         EXPECT_EQ(m.player_slots, 2);
         EXPECT_EQ(m.system, id_of("snes"));
         EXPECT_EQ(m.combo_index, -1);
         // Without settings the rewind values still get working defaults, while volume and window
         // width below stay at zero.
         EXPECT_EQ(m.settings.rewind_depth, 50);
         EXPECT_EQ(m.settings.rewind_interval, 15);
         EXPECT_EQ(m.settings.host_card_enabled[0], 1);
         EXPECT_EQ(m.settings.host_card_enabled[1], 1);
         EXPECT_EQ(m.settings.volume, 0);
         EXPECT_EQ(m.settings.window_width, 0);
         EXPECT_EQ(m.current_view, LAUNCHER_VIEW_DASHBOARD);
         EXPECT_EQ(m.setup_tools_done, 1);
         EXPECT_EQ(m.toolchain_ready, 1);
         EXPECT_EQ(m.job_progress, -1.0f);
         EXPECT_STREQ(m.game_image_size_text, "--");
         EXPECT_STREQ(m.host_port, "7777");
         EXPECT_STREQ(m.public_address, "Detecting...");
         EXPECT_STREQ(m.join_address, "127.0.0.1");
         // An index field needs -1 for "nothing selected" because 0 is a real entry: the
         // PlayStation case further down expects selected_disc to be 0.
         EXPECT_EQ(m.selected_lobby, -1);
         EXPECT_EQ(m.selected_disc, -1);
       }},
      {"rewind depth 120 and interval 2 reset",
       [](FakeHost&, LauncherSettings& s, ModelInit&) {
         // 120 lies between the default of 50 and the 150 that the next case keeps, yet it is
         // reset. The depth is therefore checked against particular values and not clamped to a
         // range.
         s.rewind_depth = 120;
         s.rewind_interval = 2;
       },
       false, true, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.settings.rewind_depth, 50);
         EXPECT_EQ(m.settings.rewind_interval, 15);
       }},
      {"rewind interval 12 stays",
       [](FakeHost&, LauncherSettings& s, ModelInit&) {
         s.rewind_depth = 150;
         s.rewind_interval = 12;
       },
       false, true, "", [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.settings.rewind_depth, 150);
         EXPECT_EQ(m.settings.rewind_interval, 12);
       }},
      {"rewind interval 30 stays", [](FakeHost&, LauncherSettings& s, ModelInit&) { s.rewind_interval = 30; }, false,
       true, "", [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.settings.rewind_interval, 30); }},
      {"window width 1000 with the row",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         fake_host_snes(h);
         // This flag makes the difference between the two width cases: with it 1000 becomes 960,
         // without it 1000 passes through unchanged. A value whose control the host does not offer
         // is left alone.
         h.config.window_size_offered = 1;
         s.window_width = 1000;
       },
       true, true, "", [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.settings.window_width, 960); }},
      {"window width 1000 without the row",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         fake_host_snes(h);
         s.window_width = 1000;
       },
       true, true, "", [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.settings.window_width, 1000); }},
      {"mouse sensitivity 0 writes the mouse defaults",
       [](FakeHost& h, LauncherSettings&, ModelInit&) {
         fake_host_snes(h);
         // The settings are zeroed, so the sensitivity is 0, which counts as never configured.
         // That one zero causes the whole mouse group to be written: source, inversion and buttons
         // as well as the sensitivity.
         h.config.keyboard_mouse_offered = 1;
       },
       true, true, "",
       [](const LauncherModel& m, ModelInit&) {
         const LauncherSettings& s = m.settings;
         EXPECT_EQ(s.input_source[0], LAUNCHER_SOURCE_KEYBOARD);
         EXPECT_EQ(s.keyboard_mouse, 1);
         EXPECT_FLOAT_EQ(s.mouse_sensitivity, 0.06f);
         EXPECT_EQ(s.mouse_invert_x, 0);
         EXPECT_EQ(s.mouse_invert_y, 1);
         EXPECT_EQ(s.mouse_buttons[0], 0);
         EXPECT_EQ(s.mouse_buttons[1], 2);
         // Button 0 is a real assignment, as the first entry shows, so the entry without one has
         // to hold -1.
         EXPECT_EQ(s.mouse_buttons[2], -1);
       }},
      {"mouse sensitivity 0.7 -> 0.5",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         fake_host_snes(h);
         h.config.keyboard_mouse_offered = 1;
         s.mouse_sensitivity = 0.7f;
       },
       true, true, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_FLOAT_EQ(m.settings.mouse_sensitivity, 0.5f);
         // The sensitivity was not zero, so it is only limited to 0.5. The input source keeps the
         // 0 from the settings, which shows that the group of mouse defaults was not applied.
         EXPECT_EQ(m.settings.input_source[0], 0);
       }},
      {"mouse sensitivity 0.001 -> 0.01",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         fake_host_snes(h);
         h.config.keyboard_mouse_offered = 1;
         // Small but not zero, so it is raised to the lower limit of 0.01 and not replaced by the
         // default of 0.06.
         s.mouse_sensitivity = 0.001f;
       },
       true, true, "", [](const LauncherModel& m, ModelInit&) { EXPECT_FLOAT_EQ(m.settings.mouse_sensitivity, 0.01f); }},
      {"refresh 60 Hz: one target",
       [](FakeHost& h, LauncherSettings&, ModelInit&) {
         fake_host_snes(h);
         // The number of targets depends on the refresh rate: 60 gives one, 144 gives four, and a
         // host that reports no rate gets all six of the last case in this group.
         h.config.display_refresh_rate = 60;
       },
       true, false, "", [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.presentation_target_count, 1); }},
      {"refresh 144 Hz: four targets",
       [](FakeHost& h, LauncherSettings&, ModelInit&) {
         fake_host_snes(h);
         h.config.display_refresh_rate = 144;
       },
       true, false, "", [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.presentation_target_count, 4); }},
      {"refresh unknown: six targets", [](FakeHost& h, LauncherSettings&, ModelInit&) { fake_host_snes(h); }, true,
       false, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.presentation_target_count, 6);
         EXPECT_EQ(m.content_selected, -1);
         EXPECT_STREQ(m.title, "Host Test");
         EXPECT_STREQ(m.subtitle, "(USA)");
         EXPECT_EQ(m.system, id_of("snes"));
       }},
      {"the second of three images is primary",
       [](FakeHost& h, LauncherSettings&, ModelInit& t) {
         fake_host_snes(h);
         // start.sfc exists and is passed as the start path, yet the provider's primary image has
         // to replace it. B is the second image added, so its index 1 is also the value expected
         // in save_import_source.
         t.touch("start.sfc");
         t.touch("b.sfc");
         h.images.add("A", t.path("a.sfc"), true, false);
         h.images.add("B", t.path("b.sfc"), true, true);
         h.images.add("C", t.path("c.sfc"), false, false);
         h.config.game_image_provider = &h.images.provider;
       },
       true, false, "@start.sfc",
       [](const LauncherModel& m, ModelInit& t) {
         EXPECT_EQ(std::string(m.game_image_path), t.path("b.sfc"));
         EXPECT_EQ(m.save_import_source, 1);
       }},
      // A named image that cannot be read is not swapped for the remembered
      // one (which would then start another game): it is shown with its
      // reason.
      {"a missing start stays the image, unreadable",
       [](FakeHost& h, LauncherSettings&, ModelInit& t) {
         fake_host_snes(h);
         // The remembered file really exists, so a fallback to it would succeed. Only then does
         // the expected missing.sfc prove that no fallback took place.
         t.touch("saved.sfc");
         std::string line = t.path("saved.sfc") + "\n";
         write_bytes(t.path("rom.cfg"), std::vector<uint8_t>(line.begin(), line.end()));
       },
       true, false, "@missing.sfc",
       [](const LauncherModel& m, ModelInit& t) {
         EXPECT_EQ(std::string(m.game_image_path), t.path("missing.sfc"));
         EXPECT_EQ(m.game_image_chosen, 1);
         EXPECT_EQ(m.game_image_verdict, LAUNCHER_IMAGE_UNREADABLE);
         EXPECT_STREQ(m.verdict_message, "This file could not be opened. It may have been moved or deleted.");
       }},
      {"no start: rom.cfg beside the executable supplies the image",
       [](FakeHost& h, LauncherSettings&, ModelInit& t) {
         fake_host_snes(h);
         t.touch("saved.sfc");
         // The stored line ends in a newline and the expected path has none, so reading rom.cfg
         // has to drop the line ending.
         std::string line = t.path("saved.sfc") + "\n";
         write_bytes(t.path("rom.cfg"), std::vector<uint8_t>(line.begin(), line.end()));
       },
       true, false, "",
       [](const LauncherModel& m, ModelInit& t) {
         EXPECT_EQ(std::string(m.game_image_path), t.path("saved.sfc"));
         EXPECT_EQ(m.game_image_chosen, 1);
       }},
      {"a start without a separator: the working folder", [](FakeHost& h, LauncherSettings&, ModelInit&) {
         fake_host_snes(h);
       },
       true, false, "game.sfc",
       [](const LauncherModel& m, ModelInit&) {
         char cwd[512];
         // ASSERT_NE returns from this lambda only, so a failure here ends the one case and the
         // loop goes on with the next. The folder is expected with a trailing slash, which getcwd
         // does not supply.
         ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
         EXPECT_EQ(std::string(m.game_folder), std::string(cwd) + "/");
       }},
      {"a start with a folder", [](FakeHost& h, LauncherSettings&, ModelInit&) { fake_host_snes(h); }, true, false,
       "/games/snes/game.sfc", [](const LauncherModel& m, ModelInit&) { EXPECT_STREQ(m.game_folder, "/games/snes/"); }},
      {"20 buttons keep 4 of 8 extra buttons",
       [](FakeHost& h, LauncherSettings&, ModelInit&) {
         // The host configuration holds only a pointer to this array, and launcher_model_init runs
         // after arrange has returned. A plain local array would be gone by then, so the lists in
         // the cases below are static too.
         static const char* const kExtra[8] = {"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"};
         h.config.platform_name = "PLAYSTATION VITA";
         h.config.binding_editor_offered = 1;
         h.config.extra_button_names = kExtra;
         h.config.extra_button_count = 8;
       },
       true, false, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.system, id_of("psvita"));
         EXPECT_EQ(m.system->button_count, 20);
         // Profile and extra buttons share 24 rows: 20 from the profile leave room for 4 of the 8
         // offered. Row 23 is thus the last one in use, and it is labelled for the eighth player
         // as well.
         EXPECT_EQ(m.extra_button_count, 4);
         EXPECT_STREQ(m.key_labels[7][23], "(unbound)");
       }},
      {"the host's player limit wins over the profile",
       [](FakeHost& h, LauncherSettings&, ModelInit&) {
         h.config.platform_name = "GAME BOY";
         h.config.player_limit = 4;
         // The Game Boy profile allows one player, but an explicit local limit overrides it, so 3
         // is the result. The next case sets only player_limit, and there the profile's 1 wins
         // over the host's 4.
         h.config.local_player_limit = 3;
       },
       true, false, "", [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.player_slots, 3); }},
      {"the profile limits the host's player count",
       [](FakeHost& h, LauncherSettings&, ModelInit&) {
         h.config.platform_name = "GAME BOY";
         h.config.player_limit = 4;
       },
       true, false, "", [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.player_slots, 1); }},
      {"fast-forward range and speed",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         fake_host_snes(h);
         // The range is repaired before the speed is judged by it: the minimum 0 is raised to 2,
         // and the maximum 1 follows because it may not lie below the minimum. The speed 9 is then
         // cut to 2, and the step of 5000 falls back to 1.
         h.config.fast_forward_min = 0;
         h.config.fast_forward_max = 1;
         h.config.fast_forward_step = 5000;
         s.fast_forward_speed = 9;
       },
       true, true, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.fast_forward_min, 2);
         EXPECT_EQ(m.fast_forward_max, 2);
         EXPECT_EQ(m.fast_forward_step, 1);
         EXPECT_EQ(m.settings.fast_forward_speed, 2);
       }},
      {"pad types of a PlayStation host",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         fake_host_playstation(h);
         // The psx profile has a single pad type in its own list, as EveryRowKeepsItsColumns
         // checks, so the 3 is kept on account of the host's offer.
         s.pad_type[0] = 3;  // NeGcon offered: stays
         s.pad_type[1] = 0;  // unset: Analog
         s.pad_type[2] = 2;  // not in the profile's list: its first type
       },
       true, true, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.system, id_of("psx"));
         EXPECT_EQ(m.settings.pad_type[0], 3);
         EXPECT_EQ(m.settings.pad_type[1], 1);
         EXPECT_EQ(m.settings.pad_type[2], 1);
         EXPECT_EQ(m.disc_slot_count, 2);
         EXPECT_EQ(m.selected_disc, 0);
         EXPECT_EQ(m.netplay_offered, 1);
         EXPECT_NE(m.mod_provider, nullptr);
         EXPECT_EQ(m.bios_user_hook != nullptr, true);
       }},
      {"the netplay service names the player",
       [](FakeHost& h, LauncherSettings&, ModelInit&) {
         fake_host_playstation(h);
         h.netplay.lobby_option = 0;
         h.config.netplay_service = h.netplay.table();
       },
       true, true, "",
       [](const LauncherModel& m, ModelInit&) {
         // The settings hold no name, so the service's default player name is used. It goes to the
         // settings and the model, and the lobby name is built from it.
         EXPECT_STREQ(m.settings.netplay_name, "Ada");
         EXPECT_STREQ(m.player_name, "Ada");
         EXPECT_STREQ(m.lobby_name, "Ada's Lobby");
         EXPECT_STREQ(m.service_text, "Lobby server ready");
         EXPECT_EQ(m.netplay_ready, 0);
       }},
      {"netplay at start keeps the join text and the lobby size",
       [](FakeHost& h, LauncherSettings&, ModelInit&) {
         fake_host_playstation(h);
         h.config.netplay_at_start = 1;
         h.config.netplay_join_text = "join:abc";
         h.netplay.ready = 1;
         // The service reports a lobby size of 1, and lobby_size_default is nevertheless expected
         // to be 6.
         h.netplay.lobby_size = 1;
         h.config.netplay_service = h.netplay.table();
       },
       true, false, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.netplay_started, 1);
         EXPECT_STREQ(m.netplay_join_text, "join:abc");
         EXPECT_EQ(m.netplay_join_pending, 1);
         EXPECT_EQ(m.netplay_ready, 1);
         EXPECT_EQ(m.lobby_size_default, 6);
       }},
      {"N64 paks and Wii bindings",
       [](FakeHost& h, LauncherSettings&, ModelInit&) { fake_host_n64(h); }, true, false, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.system, id_of("n64"));
         EXPECT_EQ(m.pak_port_count, 4);
         EXPECT_EQ(m.player_slots, 4);
       }},
      {"Wii bindings and extra buttons", [](FakeHost& h, LauncherSettings&, ModelInit&) { fake_host_wii(h); }, true,
       false, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.system, id_of("wii"));
         EXPECT_EQ(m.host_managed_binds, 1);
         EXPECT_EQ(m.host_controller_flag, 1);
         EXPECT_EQ(m.extra_button_count, 4);
         // This word comes from the wii profile, in place of the "ROM" that a model without a host
         // shows.
         EXPECT_STREQ(m.media_word, "Game");
       }},
      {"an unknown renderer id selects the first and is copied back",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         static const char* const kIds[] = {"gl", "vk"};
         static const char* const kNames[] = {"OpenGL", "Vulkan"};
         fake_host_snes(h);
         h.config.renderer_row_offered = 1;
         h.config.renderer_names = kNames;
         h.config.renderer_ids = kIds;
         h.config.renderer_count = 2;
         // Index 1 would be valid by itself, but the id decides when the host supplies ids.
         // "metal" is not among them, so the first entry is taken and its id "gl" replaces the
         // unknown one, which keeps index and id in agreement.
         s.renderer_index = 1;
         std::strcpy(s.renderer_id, "metal");
       },
       true, true, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.settings.renderer_index, 0);
         EXPECT_STREQ(m.settings.renderer_id, "gl");
       }},
      {"a known renderer id keeps its index",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         static const char* const kIds[] = {"gl", "vk"};
         static const char* const kNames[] = {"OpenGL", "Vulkan"};
         fake_host_snes(h);
         h.config.renderer_row_offered = 1;
         h.config.renderer_names = kNames;
         h.config.renderer_ids = kIds;
         h.config.renderer_count = 2;
         // The index is still 0 from the zeroed settings, so the expected 1 can only have been
         // found through the id.
         std::strcpy(s.renderer_id, "vk");
       },
       true, true, "",
       [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.settings.renderer_index, 1); }},
      {"renderer names only: an invalid index takes the first OpenGL name",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         static const char* const kNames[] = {"auto", "Software", "OpenGL 3.3"};
         fake_host_snes(h);
         h.config.renderer_row_offered = 1;
         h.config.renderer_names = kNames;
         h.config.renderer_count = 3;
         // Valid indexes are 0 to 2. With no ids to search, the names are used, and "OpenGL 3.3"
         // at index 2 is preferred to the first entry, "auto".
         s.renderer_index = 7;
       },
       true, true, "", [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.settings.renderer_index, 2); }},
      {"no renderer lists: a non-zero index becomes 1",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         fake_host_snes(h);
         h.config.renderer_row_offered = 1;
         // Without any list the index works as a choice between 0 and 1, so 5 becomes 1 and not 0.
         s.renderer_index = 5;
       },
       true, true, "", [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.settings.renderer_index, 1); }},
      {"an unlisted internal resolution and texture filter take the first value",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         static const char* const kResNames[] = {"2x", "4x"};
         static const int32_t kResValues[] = {2, 4};
         static const char* const kFilterNames[] = {"Point", "Smooth"};
         static const int32_t kFilterValues[] = {3, 5};
         fake_host_snes(h);
         h.config.resolution_controls_offered = 1;
         h.config.internal_resolution_names = kResNames;
         h.config.internal_resolution_values = kResValues;
         h.config.internal_resolution_count = 2;
         h.config.texture_filtering_offered = 1;
         h.config.texture_filter_names = kFilterNames;
         h.config.texture_filter_values = kFilterValues;
         h.config.texture_filter_count = 2;
         // Settings store the value and not its position in the list. 3 is not in {2, 4} and
         // becomes 2; the filter 4 is not in {3, 5} and becomes 3, the first value in each case.
         s.internal_resolution = 3;
         s.texture_filter = 4;
       },
       true, true, "",
       [](const LauncherModel& m, ModelInit&) {
         EXPECT_EQ(m.settings.internal_resolution, 2);
         EXPECT_EQ(m.settings.texture_filter, 3);
       }},
      {"without a filter list the texture filter is 0 or 1",
       [](FakeHost& h, LauncherSettings& s, ModelInit&) {
         fake_host_snes(h);
         h.config.texture_filtering_offered = 1;
         s.texture_filter = 7;
       },
       true, true, "", [](const LauncherModel& m, ModelInit&) { EXPECT_EQ(m.settings.texture_filter, 1); }},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework has already called SetUp once and will call TearDown once more at the
    // end, so calling them in this order keeps the pairs matched. The new folder also keeps a
    // rom.cfg written by one case from supplying an image to the next.
    TearDown();
    SetUp();
    // The host has to live until expect has run, because the model refers to objects the host
    // owns, such as the mod provider.
    FakeHost host;
    LauncherSettings settings{};
    // The first case has no arrange step, and calling an empty std::function would throw.
    if (c.arrange) c.arrange(host, settings, *this);
    // The folder exists only once SetUp has run, so the table cannot hold full paths. "@start.sfc"
    // is resolved here to start.sfc inside the current folder.
    std::string start = c.start.size() && c.start[0] == '@' ? path(c.start.substr(1)) : c.start;
    // An empty start is passed as null, which is how a case says that no image was named.
    launcher_model_init(m_.get(), c.with_settings ? &settings : nullptr, c.with_host ? host.get() : nullptr,
                        start.empty() ? nullptr : start.c_str());
    c.expect(*m_, *this);
  }
}

TEST_F(ModelInit, ProfileSelection) {
  // Many of these names contain another one: "SUPER NINTENDO" contains "NINTENDO", and
  // "PLAYSTATION VITA" contains "PLAYSTATION". The longer name has to win, so any change to the
  // matching order must keep these pairs apart. Letter case is ignored, and an unknown or empty
  // name gives snes.
  const struct {
    const char* name;
    const char* id;
  } rules[] = {{"saturn", "saturn"},
               {"sega saturn", "saturn"},
               {"PHILIPS CD-I", "cdi"},
               {"PLAYSTATION VITA", "psvita"},
               {"PSP", "psp"},
               {"PLAYSTATION 2", "ps2"},
               {"DREAMCAST BIOS", "dreamcast-bios"},
               {"PLAYSTATION", "psx"},
               {"SUPER NINTENDO", "snes"},
               {"Super Nintendo", "snes"},
               {"NINTENDO 64", "n64"},
               {"SEGA VEZIREZ", "vezirez"},
               {"VEZIREZ", "vezirez"},
               {"SEGA 32X", "vezirez"},
               {"GAME BOY ADVANCE", "gba"},
               {"NINTENDO ENTERTAINMENT SYSTEM", "nes"},
               {"NINTENDO", "nes"},
               {"FAMICOM", "nes"},
               {"FAMICOM DISK SYSTEM", "nes"},
               {"GAME BOY COLOR", "gbc"},
               {"GAME BOY", "gb"},
               {"NINTENDO DS", "nds"},
               {"NINTENDO GAMECUBE", "gamecube"},
               {"NINTENDO WII", "wii"},
               {"NINTENDO 3DS", "3ds"},
               {"3DO", "3do"},
               {"MASTER SYSTEM", "smsgg"},
               {"GAME GEAR", "smsgg"},
               {"SEGA DREAMCAST", "dreamcast"},
               {"VIRTUAL BOY", "vb"},
               {"SOMETHING ELSE", "snes"},
               {"", "snes"}};
  for (const auto& r : rules) {
    SCOPED_TRACE(r.name);
    LauncherHostConfig host{};
    host.platform_name = r.name;
    // The same model is initialised again for each name, so the profile of the previous pass must
    // not remain.
    launcher_model_init(m_.get(), nullptr, &host, nullptr);
    // Stops the test before the next line would read through a null pointer.
    ASSERT_NE(m_->system, nullptr);
    EXPECT_STREQ(m_->system->id, r.id);
  }
  const struct {
    // A pointer to member lets the loop set exactly one flag in an otherwise zeroed configuration,
    // so each result can be traced to that flag.
    uint32_t LauncherHostConfig::*word;
    const char* id;
  } words[] = {{&LauncherHostConfig::resolution_controls_offered, "psx"},
               {&LauncherHostConfig::pad_type_offered, "psx"},
               {&LauncherHostConfig::window_size_offered, "psx"},
               {&LauncherHostConfig::renderer_row_offered, "psx"},
               {&LauncherHostConfig::bios_required, "psx"},
               {&LauncherHostConfig::antialiasing_offered, "snes"}};
  for (const auto& w : words) {
    LauncherHostConfig host{};
    // An empty name alone gives snes, as the table above shows. The flags listed with psx change
    // that choice, while antialiasing does not.
    host.platform_name = "";
    host.*w.word = 1;
    launcher_model_init(m_.get(), nullptr, &host, nullptr);
    EXPECT_STREQ(m_->system->id, w.id);
  }
  launcher_model_init(m_.get(), nullptr, nullptr, nullptr);
  EXPECT_STREQ(m_->system->id, "snes");
}

TEST(SystemProfiles, TheSnesProfileInFull) {
  const SystemDescriptor* d = launcher_system_profile("snes");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->display_name, "SUPER NINTENDO");
  EXPECT_EQ(d->alternate_id, nullptr);
  EXPECT_STREQ(d->media_word, "ROM");
  ASSERT_EQ(d->button_count, 12);
  for (int i = 0; i < 12; ++i) {
    // The profile's button table and launcher_snes_button_name have to list the buttons in the
    // same order, since both are addressed by the same index.
    EXPECT_STREQ(d->buttons[i].name, launcher_snes_button_name(i));
    EXPECT_EQ(d->buttons[i].index, i);
  }
  EXPECT_STREQ(launcher_snes_button_name(4), "A");
  EXPECT_STREQ(launcher_snes_button_name(11), "Select");
  // 11 is the last valid index. Indexes on either side of the range give "?" and not null, so the
  // result can be used as text without a check.
  EXPECT_STREQ(launcher_snes_button_name(12), "?");
  EXPECT_STREQ(launcher_snes_button_name(-1), "?");
  EXPECT_STREQ(d->pad_picture, "pad.tga");
  EXPECT_EQ(d->max_players, 8);
  EXPECT_EQ(d->second_player_word, 0);
  EXPECT_EQ(d->binding_columns, 1);
  EXPECT_EQ(d->pad_types, nullptr);
  EXPECT_EQ(d->pad_type_count, 0);
  EXPECT_EQ(d->pad_option_flag, 1u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d->index_table[i], i);
  EXPECT_EQ(d->index_count_a, 3);
  EXPECT_EQ(d->index_count_b, 4);
  EXPECT_EQ(d->pak_ports_offered, 0u);
  EXPECT_EQ(d->memory_cards_offered, 0u);
  EXPECT_EQ(d->card_kind, 1);
  EXPECT_EQ(d->card_slots, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d->capability_words[i], 1u);
  EXPECT_EQ(d->widescreen_columns_offered, 0u);
  EXPECT_EQ(d->media_kind, 0);
  EXPECT_EQ(d->host_shortcut_mask, 0xC7FFu);
  // Joins a list that ends in a null pointer; a null list gives an empty string. The comma after
  // each entry makes both the order and the number of pages part of the comparison.
  auto list = [](const char* const* l) {
    std::string out;
    for (; l && *l; ++l) out += std::string(*l) + ",";
    return out;
  };
  EXPECT_EQ(list(d->dashboard_pages), "game,controller,");
  EXPECT_EQ(list(d->settings_pages), "video,audio,hotkeys,");
  EXPECT_EQ(list(d->controller_pages), "controller_config,");
  // Has to be fatal, because the lines below read four patterns by index.
  ASSERT_EQ(d->file_pattern_count, 4);
  EXPECT_STREQ(d->file_patterns[0], "*.sfc");
  EXPECT_STREQ(d->file_patterns[1], "*.smc");
  EXPECT_STREQ(d->file_patterns[2], "*.fig");
  EXPECT_STREQ(d->file_patterns[3], "*.swc");
  EXPECT_STREQ(d->file_type_label, "SNES ROM (.sfc .smc .fig .swc)");
  EXPECT_EQ(d->brand_picture, nullptr);
  EXPECT_EQ(d->start_options_offered, 0u);
  EXPECT_EQ(d->audio_word, 0u);
}

TEST(SystemProfiles, EveryRowKeepsItsColumns) {
  // Rows are matched to the profiles by position and not by id. A profile that is added or moved
  // needs the same change here.
  const struct {
    const char* id;
    int buttons, max_players, pad_types, patterns;
    const char* media;
  } rows[] = {{"saturn", 13, 2, 0, 1, "Disc"},   {"smsgg", 7, 1, 0, 2, "ROM"},
              {"3do", 11, 1, 0, 1, "Disc"},      {"cdi", 6, 1, 0, 2, "Disc"},
              {"vb", 14, 4, 0, 3, "ROM"},        {"dreamcast-bios", 15, 4, 0, 1, "BIOS"},
              {"dreamcast", 15, 4, 0, 3, "Disc"}, {"3ds", 16, 1, 0, 2, "Cartridge"},
              {"wii", 15, 4, 0, 1, "Game"},      {"gamecube", 22, 4, 0, 2, "disc image"},
              {"nds", 12, 1, 0, 2, "ROM"},       {"gbc", 8, 1, 0, 3, "ROM"},
              {"gb", 8, 1, 0, 3, "ROM"},         {"vezirez", 12, 6, 2, 4, "ROM"},
              {"nes", 8, 4, 0, 1, "ROM"},        {"n64", 18, 4, 0, 3, "ROM"},
              {"gba", 10, 1, 0, 3, "ROM"},       {"psvita", 20, 1, 0, 4, "Backup"},
              {"psp", 12, 1, 0, 2, "Game / VSH"}, {"ps2", 24, 2, 0, 5, "Disc"},
              {"psx", 24, 8, 1, 5, "Disc"},      {"snes", 12, 8, 0, 4, "ROM"}};
  int count = 0;
  const SystemDescriptor* all = launcher_system_profiles(&count);
  // Fatal because the loop below indexes rows with this count; a larger count would read past the
  // 22 rows.
  ASSERT_EQ(count, 22);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(rows[i].id);
    const SystemDescriptor& d = all[i];
    EXPECT_STREQ(d.id, rows[i].id);
    EXPECT_EQ(d.button_count, rows[i].buttons);
    for (int b = 0; b < d.button_count; ++b) EXPECT_NE(d.buttons[b].name, nullptr);
    EXPECT_EQ(d.max_players, rows[i].max_players);
    EXPECT_EQ(d.pad_type_count, rows[i].pad_types);
    EXPECT_EQ(d.file_pattern_count, rows[i].patterns);
    EXPECT_STREQ(d.media_word, rows[i].media);
    EXPECT_NE(d.file_type_label, nullptr);
  }
  EXPECT_EQ(launcher_system_profile("psx")->second_player_word, 1);
  EXPECT_EQ(launcher_system_profile("gb")->binding_columns, 2);
  EXPECT_EQ(launcher_system_profile("wii")->linear_filter_replaced, 1u);
  EXPECT_EQ(launcher_system_profile("n64")->index_table[0], 4);
  // Lookup by id gives null for an unknown id, unlike the choice by platform name, which falls
  // back to snes.
  EXPECT_EQ(launcher_system_profile("nosuch"), nullptr);
}

TEST_F(ModelInit, BindingLabels) {
  FakeHost host;
  fake_host_wii(host);
  // Keeps the Wii host's four extra buttons but selects the SNES profile with its 12 buttons, so
  // 16 rows are in use and row 16 is the first unused one.
  host.config.platform_name = "SUPER NINTENDO";
  launcher_model_init(m_.get(), nullptr, host.get(), nullptr);
  ASSERT_EQ(m_->extra_button_count, 4);
  // Default keys in the order of the SNES buttons: button 4 is "A" and gets key X, button 11 is
  // "Select" and gets RShift.
  const char* const want[] = {"Up", "Down", "Left", "Right", "X", "Z", "S", "A", "D", "C", "Enter", "RShift"};
  for (int p = 0; p < LAUNCHER_MAX_PLAYERS; ++p) {
    for (int b = 0; b < 16; ++b) {
      // Only the 12 profile buttons have a default key, and it is the same for each player. The
      // four extra buttons, the alternative keys and the pad columns start as "(unbound)".
      EXPECT_STREQ(m_->key_labels[p][b], b < 12 ? want[b] : "(unbound)");
      EXPECT_STREQ(m_->alt_key_labels[p][b], "(unbound)");
      EXPECT_STREQ(m_->pad_labels[p][b], "(unbound)");
      EXPECT_STREQ(m_->alt_pad_labels[p][b], "(unbound)");
    }
    // An unused row stays an empty string, which tells it apart from a button that exists but has
    // no binding.
    EXPECT_STREQ(m_->key_labels[p][16], "");
  }
  for (const char* row : m_->hotkey_labels) EXPECT_STREQ(row, "");
}

TEST(ModelFields, CopyTextCutsAndTerminates) {
  char out[6];
  // With the buffer full of 'x', a missing terminator cannot be hidden by zeros that happened to
  // be there.
  std::memset(out, 'x', sizeof out);
  // Six bytes hold five characters and the terminator, so "abcdefgh" is cut to "abcde". With a
  // size of 1, as in the last call, only the terminator fits.
  launcher_copy_text(out, sizeof out, "abcdefgh");
  EXPECT_STREQ(out, "abcde");
  launcher_copy_text(out, sizeof out, nullptr);
  EXPECT_STREQ(out, "");
  launcher_copy_text(out, sizeof out, "abc");
  EXPECT_STREQ(out, "abc");
  launcher_copy_text(out, 1, "abc");
  EXPECT_STREQ(out, "");
}

TEST(ModelFields, Operations) {
  ModelPtr m = new_model();
  EXPECT_TRUE(launcher_iequal("Rom.CFG", "rom.cfg"));
  EXPECT_FALSE(launcher_iequal("rom", nullptr));
  EXPECT_FALSE(launcher_iequal("rom", "roms"));
  // Only the part after the last separator counts, with either slash accepted and letter case
  // ignored: "B.sfc" matches "b.SFC".
  EXPECT_TRUE(launcher_same_file_name("/a/B.sfc", "c:\\x\\b.SFC"));
  EXPECT_FALSE(launcher_same_file_name("", "b.sfc"));
  EXPECT_FALSE(launcher_same_file_name("/a/b.sfc", "/a/c.sfc"));

  int n = 0;
  // The zeroed model has no system, so the four built-in names are returned. A null model gives
  // the same list further down.
  const char* const* names = launcher_screen_models(m.get(), &n);
  ASSERT_EQ(n, 4);
  EXPECT_STREQ(names[0], "Raw");
  EXPECT_STREQ(names[3], "Trinitron");
  static const char* const kOwn[] = {"Flat", "Curved"};
  SystemDescriptor own{};
  own.id = "own";
  own.screen_models = kOwn;
  own.screen_model_count = 2;
  // The model only borrows this descriptor. own is destroyed before m, which works because
  // ModelFree releases the record without following the pointer.
  m->system = &own;
  // Compares addresses: the profile's list is handed out as it is and not copied.
  EXPECT_EQ(launcher_screen_models(m.get(), &n), kOwn);
  EXPECT_EQ(n, 2);
  launcher_screen_models(nullptr, &n);
  EXPECT_EQ(n, 4);

  static const int32_t kValues[] = {3, 7};
  static const char* const kNames[] = {"A", "B"};
  // No values are set yet, so the search fails with -1. Once the list {3, 7} is in place, the same
  // 7 is found at index 1.
  EXPECT_EQ(launcher_texture_filter_index(m.get(), 7), -1);
  m->texture_filter_values = kValues;
  m->texture_filter_names = kNames;
  m->texture_filter_count = 2;
  EXPECT_EQ(launcher_texture_filter_index(m.get(), 7), 1);
  EXPECT_EQ(launcher_texture_filter_index(m.get(), 4), -1);

  m->wizard_resume_pending = 1;
  launcher_resume_setup_wizard(m.get(), 0);
  EXPECT_EQ(m->setup_wizard_open, 1);
  EXPECT_EQ(m->setup_tools_done, 0);
  EXPECT_EQ(m->wizard_resume_pending, 0);
  m->setup_wizard_open = 0;
  // The first call used up wizard_resume_pending, so this one must leave the wizard closed
  // whatever its second argument is.
  launcher_resume_setup_wizard(m.get(), 1);
  EXPECT_EQ(m->setup_wizard_open, 0);

  m->msu1_mode = 1;
  m->msu1_offer_text = "Patch for MSU-1?";
  m->game_image_chosen = 1;
  m->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
  launcher_refresh_msu1_offer(m.get());
  EXPECT_EQ(m->msu1_offer, 1);
  // Nothing else changes between the two refreshes, so this flag alone withdraws the offer. The
  // offer is worked out anew on each call and does not stay set.
  m->msu1_offer_handled = 1;
  launcher_refresh_msu1_offer(m.get());
  EXPECT_EQ(m->msu1_offer, 0);
}

// Records what the BIOS hook received. The paths are copied into strings, so the checks do not
// depend on how long the hook's arguments stay valid.
struct BiosCalls {
  std::string path, image;
  void* user = nullptr;
};
// Global because the hook is a plain function pointer, and a lambda can become one only if it
// captures nothing.
BiosCalls g_bios;

TEST(ModelFields, InspectBiosFile) {
  ModelPtr m = new_model();
  // The extra byte is a guard: it has to keep its 0xAA, which shows that clearing the record stops
  // at LAUNCHER_BIOS_RECORD bytes.
  uint8_t record[LAUNCHER_BIOS_RECORD + 1];
  std::memset(record, 0xAA, sizeof record);
  // -1 means that no hook is installed to judge the file; with a hook the answer is 1 for accepted
  // or 0 for refused. The record is cleared even when nothing inspects the file.
  EXPECT_EQ(launcher_inspect_bios_file(m.get(), "/b.bin", record), -1);
  EXPECT_EQ(record[0], 0);
  EXPECT_EQ(record[LAUNCHER_BIOS_RECORD - 1], 0);
  EXPECT_EQ(record[LAUNCHER_BIOS_RECORD], 0xAA);
  m->bios_inspect_hook = [](const char* path, void*) { return std::strcmp(path, "/good.bin") == 0; };
  EXPECT_EQ(launcher_inspect_bios_file(m.get(), "/good.bin", record), 1);
  EXPECT_EQ(launcher_inspect_bios_file(m.get(), "/bad.bin", record), 0);
  // The earlier hook stays installed and accepts only "/good.bin". The 1 for a null path below
  // therefore has to come from this hook, which takes precedence.
  m->bios_user_hook = [](void* user, const char* path, const char* image, void*) {
    g_bios = {path, image, user};
    return true;
  };
  int user = 0;
  m->bios_user_data = &user;
  // The null path has to reach the hook as an empty string, because the hook builds a std::string
  // from it and that is undefined for null. No image is chosen yet, so the image text is empty as
  // well.
  EXPECT_EQ(launcher_inspect_bios_file(m.get(), nullptr, record), 1);
  EXPECT_EQ(g_bios.path, "");
  EXPECT_EQ(g_bios.image, "");
  EXPECT_EQ(g_bios.user, &user);
  m->game_image_chosen = 1;
  std::strcpy(m->game_image_path, "/g.cue");
  launcher_inspect_bios_file(m.get(), "/b.bin", record);
  EXPECT_EQ(g_bios.image, "/g.cue");
}

TEST(ModelFields, CardUsage) {
  ModelPtr m = new_model();
  FakeHost host;
  fake_host_playstation(host);
  // Takes over just this hook, without launcher_model_init, so the rest of the model is still
  // zero.
  m->card_inspect_hook = host.config.card_inspect_hook;
  launcher_refresh_card_usage(m.get(), 0);
  EXPECT_EQ(m->card_usage_valid[0], 0);  // no card path
  std::strcpy(m->settings.memory_card_path[0], "/card.mcr");
  launcher_refresh_card_usage(m.get(), 0);
  EXPECT_EQ(m->card_usage_valid[0], 1);
  EXPECT_EQ(m->card_usage_known[0], 1);
  EXPECT_EQ(m->card_usage_mask[0], 0x9);
  // No check follows; the call with this index simply has to return.
  launcher_refresh_card_usage(m.get(), 2);  // ignored
}

TEST(FakeMods, TheProviderAnswersAndRecords) {
  FakeModProvider fake;
  const RecompLauncherCModProvider& p = fake.table;
  ASSERT_EQ(p.feature_count(p.context), 2);
  RecompLauncherCModFeature f;
  ASSERT_TRUE(p.feature_get(p.context, 0, &f));
  EXPECT_STREQ(f.feature_id, "hd");
  EXPECT_EQ(f.option_count, 2u);
  RecompLauncherCModChoice c;
  // Choices count from zero: index 2 is the last of this option, and index 3 is refused below.
  ASSERT_TRUE(p.feature_choice_get(p.context, "fake.pkg", "hd", "preset", 2, &c));
  EXPECT_STREQ(c.value, "crisp");
  EXPECT_FALSE(p.feature_choice_get(p.context, "fake.pkg", "hd", "preset", 3, &c));
  EXPECT_TRUE(p.feature_set_option(p.context, "fake.pkg", "hd", "preset", "soft"));
  EXPECT_TRUE(p.feature_enable(p.context, "fake.pkg", "widescreen", 1));
  // The log holds the two changes in the order they were made. The queries before them leave no
  // entry.
  EXPECT_EQ(fake.log, (std::vector<std::string>{"set hd.preset=soft", "enable widescreen"}));
  RecompLauncherCModResource r;
  ASSERT_TRUE(p.feature_resource_get(p.context, "fake.pkg", "hd", 0, &r));
  EXPECT_EQ(r.ready, 0u);
  EXPECT_FALSE(p.feature_resource_set_path(p.context, "fake.pkg", "hd", "nosuch", "/x"));
  // The reason is read right after the refused call, since last_error reports on the provider as a
  // whole and not on one resource.
  EXPECT_STREQ(p.last_error(p.context), "No such resource.");
  RecompLauncherCModIssue issue;
  ASSERT_EQ(p.load_error_count(p.context), 1);
  ASSERT_TRUE(p.load_error_get(p.context, 0, &issue));
  EXPECT_STREQ(issue.message, "broken.zip: not a mod archive");
}

// Setting the image recomputes the MSU-1 offer, so a verified image makes
// the offer without any page asking.
TEST_F(ModelInit, AVerifiedImageRefreshesTheMsu1Offer) {
  write_bytes(path("game.sfc"), tiny_rom());
  FakeHost host;
  fake_host_snes(host, TINY_LOROM_PATH);
  host.config.msu1_mode = 1;
  host.config.msu1_offer_text = "Make an MSU-1 copy?";
  // The argument is a temporary string that is gone after this statement, so the model has to keep
  // its own copy of the path.
  launcher_model_init(m_.get(), nullptr, host.get(), path("game.sfc").c_str());
  EXPECT_EQ(m_->game_image_verdict, LAUNCHER_IMAGE_VERIFIED);
  EXPECT_EQ(m_->msu1_offer, 1);
  // Four bytes cannot match the fixture's digests, so the new image is not verified and the offer
  // has to disappear again.
  write_bytes(path("other.sfc"), {1, 2, 3, 4});
  launcher_set_game_image(m_.get(), path("other.sfc").c_str());
  EXPECT_EQ(m_->msu1_offer, 0);
}

TEST(NetplayService, SlotsSitAtTheirNumbers) {
  FakeNetplay fake;
  // The plus sign turns the lambda into a plain function pointer with exactly this signature,
  // which is what a slot of the table holds.
  fake.set(16, +[](void*) -> int32_t { return 1; });
  fake.set(111, +[](void*) -> const char* { return "queue closed"; });
  const NetplayService* s = fake.table();
  EXPECT_EQ(s->user, &fake);
  // The function was stored by number and is called by member name here, so in_lobby has to sit at
  // slot 16, and automatch_last_error below at slot 111. A member inserted ahead of them would
  // shift both.
  EXPECT_EQ(s->in_lobby(s->user), 1);
  EXPECT_STREQ(s->automatch_last_error(s->user), "queue closed");
  EXPECT_STREQ(s->default_player_name(s->user), "Ada");
  // A slot that was not filled reads as null, so a caller can tell that the service lacks this
  // function.
  EXPECT_EQ(s->sign_in_state, nullptr);
}

}  // namespace
