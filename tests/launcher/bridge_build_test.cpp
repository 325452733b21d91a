/*
 * Checks what the launcher is shown: the words a platform id brings, the text compares behind
 * digest matching, and the LauncherHostConfig and LauncherSettings that build() fills from the
 * descriptor and the live host state. Most fixture tests change descriptor_, g_host_settings or
 * g_host, call build(), and read config_ and settings_. Since build() can be called again in the
 * same test, many check one state, change a single input and check again. The dead zone and VSync
 * tests also apply the settings, to show that the conversion holds in both directions.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bridge_test_util.h"

namespace {

// One row for each line of the platform table.
TEST(BridgePlatform, EveryRowOfTheTable) {
  using Words = std::function<bool(const LauncherHostConfig&)>;
  // Relies on the config being zeroed before each fill: a platform without special words leaves
  // these offers at 0.
  auto none = [](const LauncherHostConfig& c) {
    return !c.bios_required && !c.integer_scaling_offered && !c.pad_type_offered && !c.screen_model_offered &&
           !c.binding_editor_offered && !c.aspect_mask && !c.resolution_controls_offered;
  };
  struct Row {
    const char* id;
    const char* name;
    const char* id_field;
    const char* media;
    Words words;
  };
  // Several ids can lead to one platform, as SNES, sfc and SuperNintendo do. A null name or id
  // field means that the fill leaves it null, since EXPECT_STREQ takes two null pointers as equal.
  // The last row gets no name and still has the media word ROM.
  const Row rows[] = {
      {"Sega Saturn", "SEGA SATURN", "saturn", "Disc", [](auto& c) { return c.bios_required == 1; }},
      {"SNES", "SUPER NINTENDO", nullptr, "ROM", none},
      {"sfc", "SUPER NINTENDO", nullptr, "ROM", none},
      {"SuperNintendo", "SUPER NINTENDO", nullptr, "ROM", none},
      {"NintendoEntertainmentSystem", "NINTENDO ENTERTAINMENT SYSTEM", "nes", "ROM",
       [](auto& c) { return c.integer_scaling_offered && c.hd_textures_offered && c.renderer_row_offered; }},
      {"md", "SEGA VEZIREZ", "vezirez", "ROM", [](auto& c) { return c.pad_type_offered && c.pad_types_from_profile; }},
      {"cgb", "GAME BOY COLOR", "gbc", "ROM", [](auto& c) { return c.screen_model_offered == 1; }},
      {"dmg", "GAME BOY", "gb", "ROM", [](auto& c) { return c.screen_model_offered == 1; }},
      {"nintendods", "NINTENDO DS", "nds", "ROM",
       [](auto& c) {
         return c.resolution_controls_offered && c.antialiasing_offered && c.bios_required && c.virtual_stylus_offered &&
                c.binding_editor_offered && c.assist_count == 2 && std::string(c.assist_names[1]) == "Virtual Stylus Tap" &&
                c.assist_default_keys && c.assist_default_pads;
       }},
      {"gcn", "NINTENDO GAMECUBE", "gamecube", "disc image", [](auto& c) { return c.bios_required == 1; }},
      {"Wii", "NINTENDO WII", nullptr, "Game", [](auto& c) { return c.binding_editor_offered == 1; }},
      {"ctr", "NINTENDO 3DS", nullptr, "Cartridge", none},
      {"3do", "3DO", nullptr, "Disc", [](auto& c) { return c.bios_required && c.aspect_mask == 1; }},
      {"gg", "GAME GEAR", nullptr, "ROM", none},
      {"sms", "MASTER SYSTEM", nullptr, "ROM", none},
      {"pc-engine", nullptr, nullptr, "ROM", none},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    LauncherHostConfig c{};
    launcher_platform_fill(&c, r.id);
    EXPECT_STREQ(c.platform_name, r.name);
    EXPECT_STREQ(c.platform_id, r.id_field);
    EXPECT_STREQ(c.media_word, r.media);
    EXPECT_TRUE(r.words(c));
  }
}

// The two compares differ on empty text: ascii_iequal finds two empty strings equal, while
// hex_digest_iequal does not, so two absent digests are no match. A null is unequal too, in
// ascii_iequal even to another null.
TEST(BridgeText, CaseFolding) {
  EXPECT_TRUE(ascii_iequal("SNES", "snes"));
  EXPECT_TRUE(ascii_iequal("", ""));
  EXPECT_FALSE(ascii_iequal("", "a"));
  EXPECT_FALSE(ascii_iequal(nullptr, nullptr));
  EXPECT_TRUE(hex_digest_iequal("ABCdef09", "abcDEF09"));
  EXPECT_FALSE(hex_digest_iequal("G1", "g1"));  // only A-F fold
  EXPECT_FALSE(hex_digest_iequal("", ""));
  EXPECT_FALSE(hex_digest_iequal("ab", nullptr));
  EXPECT_FALSE(hex_digest_iequal("ab", "abc"));
}

using BridgeBuild = FakeHost;

TEST_F(BridgeBuild, SettingsFromTheHost) {
  g_host_settings.window_scale = 0;
  // An aspect of 3 has no entry to show and falls back to index 0, while the 2 set further down
  // passes through.
  g_host_settings.display_aspect = 3;
  g_host_settings.enable_audio = false;
  g_host_settings.volume = 40;
  g_host_settings.audio_freq = 48000;
  build();
  EXPECT_EQ(settings_.window_scale, 3);  // the unset scale is the one the game opens at
  EXPECT_EQ(settings_.aspect_index, 0);
  EXPECT_EQ(settings_.audio_enabled, 0);
  EXPECT_EQ(settings_.volume, 40);
  EXPECT_EQ(settings_.sample_rate, 48000);
  EXPECT_EQ(settings_.msu1_enabled, 0);
  g_host_settings.display_aspect = 2;
  g_host_settings.window_scale = 4;
  build();
  EXPECT_EQ(settings_.window_scale, 4);
  EXPECT_EQ(settings_.aspect_index, 2);
}

TEST_F(BridgeBuild, DeadZonesAsPercentBothWays) {
  struct Case {
    int32_t raw, percent;
  };
  // 8000 of 32767 is 24.4 percent and is shown as 24. Converted back, 24 percent is 7864, so an
  // apply that simply wrote the shown number would shift a dead zone that nobody touched.
  for (const Case& c : {Case{8000, 24}, Case{0, 0}, Case{32767, 100}}) {
    SCOPED_TRACE(c.raw);
    config_defaults(&g_host_settings);
    g_host_settings.deadzone[0] = c.raw;
    g_host_settings.deadzone[3] = c.raw;
    build();
    EXPECT_EQ(settings_.dead_zone[0], c.percent);
    EXPECT_EQ(settings_.dead_zone[3], c.percent);
    EXPECT_EQ(settings_.dead_zone[1], 10);  // the default 3277
    // Shown as it was given, a dead zone keeps its own units; one the
    // launcher changed goes back into DeadzoneP<n> alone.
    launcher_apply_settings(&settings_, "c.ini");
    EXPECT_EQ(g_host_settings.deadzone[0], c.raw);
    EXPECT_EQ(g_host_settings.deadzone[3], c.raw);
    // Storing the percentage already shown is no change, so index 0 keeps its raw value. Index 3
    // gets a different percentage and is converted: 100 gives 32767, and 24 gives 32767 * 24 / 100
    // = 7864.
    settings_.dead_zone[0] = c.percent;
    settings_.dead_zone[3] = c.percent == 100 ? 24 : 100;
    launcher_apply_settings(&settings_, "c.ini");
    EXPECT_EQ(g_host_settings.deadzone[0], c.raw);
    EXPECT_EQ(g_host_settings.deadzone[3], c.percent == 100 ? 7864 : 32767);
    EXPECT_EQ(g_host_settings.gamepad_deadzone, 3277);
  }
}

TEST_F(BridgeBuild, VSyncBothWays) {
  struct Case {
    int32_t host, word;
  };
  // The host and the launcher number the modes differently: 0, 1 and 2 in the host are 2, 1 and 3
  // in the launcher. The 7 written before the apply disappears only if the word is mapped back.
  for (const Case& c : {Case{0, 2}, Case{1, 1}, Case{2, 3}}) {
    g_host_settings.vsync = c.host;
    build();
    EXPECT_EQ(settings_.vsync_mode, c.word) << c.host;
    g_host_settings.vsync = 7;
    launcher_apply_settings(&settings_, "c.ini");
    EXPECT_EQ(g_host_settings.vsync, c.host);
  }
  // This mode has no host value of its own and is stored as 1, so a later build would show it as
  // word 1.
  settings_.vsync_mode = 4;  // VRR
  launcher_apply_settings(&settings_, "c.ini");
  EXPECT_EQ(g_host_settings.vsync, 1);
}

// The sources shown are the host's, named or default: the source alone
// decides what reaches a player, so a pad switch that disagrees with it
// changes neither what plays nor what is shown.
TEST_F(BridgeBuild, InputSourcesAreTheHostsWhateverTheLegacySwitches) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    for (bool& b : g_host_settings.enable_gamepad) b = on;
    build();
    EXPECT_EQ(settings_.input_source[0], LAUNCHER_SOURCE_KEYBOARD_GAMEPAD);
    EXPECT_EQ(settings_.input_source[1], LAUNCHER_SOURCE_GAMEPAD);
    EXPECT_EQ(settings_.input_source[2], LAUNCHER_SOURCE_NONE);
  }
  // The pad switches are still off from the loop's second pass. Marked as explicit, these sources
  // are shown as given in place of the defaults checked above.
  g_host_settings.source[0] = 0;
  g_host_settings.source_explicit[0] = true;
  g_host_settings.source[2] = 1;
  g_host_settings.source_explicit[2] = true;
  build();
  EXPECT_EQ(settings_.input_source[0], 0);
  EXPECT_EQ(settings_.input_source[2], 1);
}

TEST_F(BridgeBuild, GuidsRewindAndInGame) {
  std::strcpy(g_host_settings.guid[1], "0123456789abcdef0123456789abcdef");
  g_host_settings.rewind_depth = 120;
  g_host_settings.rewind_interval = 4;
  build();
  EXPECT_STREQ(settings_.gamepad_guid[1], "0123456789abcdef0123456789abcdef");
  // The descriptor does not offer rewind yet, so the host's depth of 120 is shown as 0. Once
  // has_rewind is set, the same stored value appears.
  EXPECT_EQ(settings_.rewind_depth, 0);
  EXPECT_EQ(config_.rewind_offered, 0u);
  EXPECT_STREQ(config_.native_save_path, "saves/save.srm");
  EXPECT_STREQ(config_.subtitle, "(USA)");
  EXPECT_STREQ(config_.title, "Test Game");
  EXPECT_STREQ(config_.platform_name, "SUPER NINTENDO");
  EXPECT_EQ(config_.player_limit, 2);
  EXPECT_EQ(config_.mouse_buttons_bindable, 1u);
  EXPECT_EQ(config_.vsync_offered, 1u);
  EXPECT_EQ(config_.renderer_row_offered, 1u);
  EXPECT_GE(config_.renderer_count, 2);
  EXPECT_STREQ(config_.config_path, "c.ini");
  EXPECT_EQ(config_.ingame_mode, 0u);
  EXPECT_EQ(g_calls.log, std::vector<std::string>{"codegen Test Game"});
  descriptor_.has_rewind = 1;
  descriptor_.region = "";
  // The argument asks for the in-game mode, which offers neither the native save path nor its size
  // hook.
  build(1);
  EXPECT_EQ(settings_.rewind_depth, 120);
  EXPECT_EQ(settings_.rewind_interval, 4);
  EXPECT_EQ(settings_.rewind_enabled, 1);
  EXPECT_EQ(config_.rewind_offered, 1u);
  EXPECT_EQ(config_.native_save_path, nullptr);
  EXPECT_EQ(config_.native_save_size_hook, nullptr);
  EXPECT_EQ(config_.subtitle, nullptr);
  EXPECT_EQ(config_.ingame_mode, 1u);
  // The log was not cleared, so the one entry is the first build's and the second build added
  // nothing.
  EXPECT_EQ(g_calls.log.size(), 1u);  // no rebuild hooks in game
}

// The title's battery save has the size the chosen image's cartridge keeps
// (read from its header by the console core), and it offers no ROM patch,
// MSU-1 patch, password record, prepare hooks or netplay hooks; its save
// row's file is the chosen image's own.
TEST_F(BridgeBuild, TheTitleOffersNoPatchPasswordOrNetplayHooks) {
  build();
  EXPECT_STREQ(config_.native_save_path, "saves/save.srm");
  EXPECT_EQ(config_.native_save_size, 0u);
  ASSERT_NE(config_.native_save_size_hook, nullptr);
  // The process id in the name keeps test processes that run side by side from overwriting or
  // deleting each other's image.
  const std::string image = ::testing::TempDir() + "bridge_sram_" + std::to_string(getpid()) + ".sfc";
  // Code 3 stands for 1024 << 3 = 8192 bytes and code 5 for 32768. Both images use the same path,
  // so the second answer is right only if the hook reads the file again.
  for (const uint8_t code : {0x03, 0x05}) {
    std::vector<uint8_t> rom(0x8000, 0);
    rom[0x7FD6] = 0x02;  // ROM, RAM and battery
    rom[0x7FD8] = code;  // 1 KiB << code
    FILE* f = std::fopen(image.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(rom.data(), 1, rom.size(), f);
    std::fclose(f);
    EXPECT_EQ(config_.native_save_size_hook(nullptr, image.c_str()), 1024u << code);
  }
  std::remove(image.c_str());
  EXPECT_EQ(config_.native_save_size_hook(nullptr, image.c_str()), 0u) << "no image, no size";
  EXPECT_EQ(config_.native_save_size_hook(nullptr, ""), 0u);
  // The save row's file is the chosen image's own (native_save_folder_test);
  // an image that cannot be read has the descriptor's.
  ASSERT_NE(config_.native_save_path_hook, nullptr);
  const auto save_of = reinterpret_cast<const char* (*)(void*, const char*)>(config_.native_save_path_hook);
  EXPECT_STREQ(save_of(nullptr, image.c_str()), "saves/save.srm");
  EXPECT_STREQ(save_of(nullptr, ""), "saves/save.srm");
  EXPECT_EQ(config_.rom_patch_offered, 0u);
  EXPECT_EQ(config_.rom_patch_cache_dir, nullptr);
  EXPECT_EQ(config_.msu1_patch_path, nullptr);
  EXPECT_EQ(config_.password_save_path, nullptr);
  EXPECT_EQ(config_.password_save_alt_path, nullptr);
  EXPECT_EQ(config_.prepare_plain_hook, nullptr);
  EXPECT_EQ(config_.prepared_image_hook, nullptr);
  EXPECT_EQ(config_.netplay_hooks, nullptr);
  EXPECT_EQ(config_.sharp_fractional_offered, 0u);
  EXPECT_EQ(config_.input_changes_later, 0u);
  EXPECT_EQ(config_.solar_sensor_offered, 0u);
  EXPECT_EQ(settings_.audio_device[0], 0);
  EXPECT_EQ(settings_.hd_pack_path[0], 0);
}

// 64 hex digits make 32 bytes: the leading AB is byte 0 and the closing 89 is byte 31. The mixed
// case means that parsing and comparing must both fold letters.
const char kSha256[] = "ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef0123456789";

TEST_F(BridgeBuild, IdentityDigests) {
  descriptor_.expected_sha256 = kSha256;
  descriptor_.expected_crc32 = "1A2b3C4d";
  build();
  EXPECT_EQ(config_.expected_crc32_applies, 1u);
  EXPECT_EQ(config_.expected_crc32, 0x1A2B3C4Du);
  EXPECT_EQ(config_.expected_sha256_count, 1u);
  ASSERT_NE(config_.expected_sha256, nullptr);
  EXPECT_EQ(config_.expected_sha256[0], 0xAB);
  EXPECT_EQ(config_.expected_sha256[31], 0x89);
  // One digit short, the text is dropped whole and not parsed as 31 bytes. The CRC stops applying
  // with it, although its own text is unchanged and well formed. The string is a named local
  // because the descriptor keeps only a pointer to its characters.
  const std::string short_text(kSha256, 63);
  descriptor_.expected_sha256 = short_text.c_str();
  build();
  EXPECT_EQ(config_.expected_crc32_applies, 0u);
  EXPECT_EQ(config_.expected_sha256_count, 0u);
  EXPECT_EQ(config_.expected_sha256, nullptr);
  EXPECT_STREQ(config_.identity_note, HOST_DEFAULT_IMAGE_HINT);
  EXPECT_EQ(config_.rom_summary_hook, launcher_rom_summary_hook);
  descriptor_.image_hint = "Use the 1.0 dump.";
  build();
  EXPECT_STREQ(config_.identity_note, "Use the 1.0 dump.");
}

TEST_F(BridgeBuild, KnownDumps) {
  // The first entry matches only the expected SHA-256 and the second only the accepted SHA-1, so
  // the supported flags tell which of the two the build went by.
  KnownRomEntry dumps[] = {
      {"right", "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789", "11aa", "1", "n1"},
      {"wrong", "0000000000000000000000000000000000000000000000000000000000000000", "22BB", "2", nullptr},
  };
  g_host.known_images = dumps;
  g_host.known_image_count = 2;
  const char* const sha1s[] = {"22bb"};
  descriptor_.accepted_sha1 = sha1s;
  descriptor_.accepted_sha1_count = 1;
  descriptor_.expected_sha256 = kSha256;
  build();
  ASSERT_EQ(config_.known_dump_count, 2);
  EXPECT_STREQ(config_.known_dumps[0].name, "right");
  EXPECT_STREQ(config_.known_dumps[0].note, "n1");
  EXPECT_EQ(config_.known_dumps[0].supported, 1u);  // hex letters fold
  EXPECT_EQ(config_.known_dumps[1].supported, 0u);  // its SHA-1 does not count beside a SHA-256
  EXPECT_EQ(config_.expected_sha1_count, 1);
  // Three digits are no usable SHA-256, so the SHA-1 list decides instead and the two flags swap.
  descriptor_.expected_sha256 = "abc";
  build();
  EXPECT_EQ(config_.known_dumps[0].supported, 0u);
  EXPECT_EQ(config_.known_dumps[1].supported, 1u);  // "22BB" among the SHA-1 texts
  // When the memory for the list cannot be had, the build goes on without known dumps, and the
  // count drops to 0 along with the pointer, so no reader walks a null list.
  g_calls.alloc_fails = true;
  build();
  EXPECT_EQ(config_.known_dumps, nullptr);
  EXPECT_EQ(config_.known_dump_count, 0);
  // dumps is a local array, so the global host must not point at it after the test.
  g_host.known_images = nullptr;
}

TEST_F(BridgeBuild, SaveStateAssist) {
  descriptor_.save_menu_pad = 1;
  g_host_settings.save_state_menu_pad = 1005;
  build();
  ASSERT_EQ(config_.assist_count, 1);
  EXPECT_STREQ(config_.assist_names[0], "Save states");
  // The save state row is the only one and it is locked, so the flag for all rows is set. As soon
  // as a game action joins it, the flag is 0 and assist_lock_mask tells the rows apart.
  EXPECT_EQ(config_.assist_all_locked, 1u);
  EXPECT_EQ(config_.assist_default_pads[0], 1384);
  EXPECT_EQ(config_.assist_default_keys[0], 0);
  EXPECT_EQ(config_.combo_action, 0);
  // The code stored in the host is the current choice; 1384 is only the default offered beside it.
  EXPECT_EQ(settings_.assist_pads[0], 1005);
  EXPECT_STREQ(config_.assist_note, "Uses Player 1's controller. Keyboard shortcuts remain in Hotkeys.");
}

TEST_F(BridgeBuild, GameActions) {
  const char* const names[] = {"Dash", "Map", "Jump"};
  descriptor_.game_action_names = names;
  g_host_settings.action_key[0] = 40;
  g_host_settings.action_pad[0] = 3;
  g_host_settings.action_key[2] = 42;
  for (int32_t count = 1; count <= 3; count++) {
    // The save state row takes index 0 and moves the game actions up by one, so lead is both the
    // number of extra rows and the index of the first action. With three actions and lead 1 there
    // are four rows, Jump is at index 3 and its key 42 is in assist_keys[3].
    for (uint32_t lead : {0u, 1u}) {
      SCOPED_TRACE(std::to_string(count) + " actions, save states " + std::to_string(lead));
      descriptor_.game_action_count = count;
      descriptor_.save_menu_pad = lead;
      build();
      ASSERT_EQ(config_.assist_count, count + (int32_t)lead);
      if (lead) {
        EXPECT_STREQ(config_.assist_names[0], "Save states");
      }
      EXPECT_STREQ(config_.assist_names[lead], "Dash");
      EXPECT_STREQ(config_.assist_names[lead + count - 1], names[count - 1]);
      // Only the save state row is locked, and it sits at bit 0, so the mask has the same value as
      // lead.
      EXPECT_EQ(config_.assist_lock_mask, lead);
      EXPECT_EQ(config_.assist_all_locked, 0u);
      // Rows are counted from 1 here, which leaves 0 for no game action: Dash gives 1 on its own
      // and 2 behind the save states.
      EXPECT_EQ(config_.combo_action, (int32_t)lead + 1);
      EXPECT_EQ(config_.assist_default_pads[0], lead ? 1384 : 0);
      EXPECT_EQ(settings_.assist_keys[lead], 40);
      EXPECT_EQ(settings_.assist_pads[lead], 3);
      if (count == 3) {
        EXPECT_EQ(settings_.assist_keys[lead + 2], 42);
      }
    }
  }
  // Too many actions are refused as a whole, not cut down to three. names has only three entries,
  // so the count must be judged before the names are read.
  descriptor_.game_action_count = 4;  // more than the host keeps
  descriptor_.save_menu_pad = 0;
  build();
  EXPECT_EQ(config_.assist_count, 0);
}

TEST_F(BridgeBuild, DisplayAspectAndShader) {
  descriptor_.offers_display_aspect = 1;
  g_host_settings.display_aspect = 1;
  std::strcpy(g_host_settings.shader, "shaders/crt.preset");
  build();
  EXPECT_EQ(config_.display_aspect_saved, 1u);
  ASSERT_EQ(config_.aspect_count, 3);
  EXPECT_STREQ(config_.aspect_list[1], "8:7 (Square pixels)");
  EXPECT_STREQ(config_.aspect_row_title, "Display aspect");
  EXPECT_EQ(settings_.aspect_index, 1);
  // The stored shader path is shown even while the title offers no shader row.
  EXPECT_STREQ(settings_.shader_path, "shaders/crt.preset");
  EXPECT_EQ(config_.shader_offered, 0u);
  const char* const own[] = {"Wide", "Tall"};
  descriptor_.aspect_choices = own;
  descriptor_.aspect_choice_count = 2;
  descriptor_.offers_shader = 1;
  g_host_settings.shader[0] = 0;
  build();
  EXPECT_EQ(config_.display_aspect_saved, 0u);
  // This compares addresses: the title's list is handed on without a copy, so it has to live as
  // long as the config is in use.
  EXPECT_EQ(config_.aspect_list, own);
  EXPECT_STREQ(config_.aspect_row_title, "Aspect ratio");
  EXPECT_EQ(config_.shader_offered, 1u);
  EXPECT_STREQ(settings_.shader_path, "");
}

// Fake providers of one package each, named after where they come from.
struct OnePackage {
  const char* id;
  // Counts the requests for the table, so a test can tell a provider that was never asked from one
  // whose package was left out.
  int asked = 0;
  // Its context points back at the object that holds it, so a OnePackage must stay in place while
  // its table is in use. The globals below do.
  RecompLauncherCModProvider table{};
};
OnePackage g_desc{"desc"}, g_extra{"extra"}, g_runtime{"runtime"};

int32_t one(void*) { return 1; }
// Writes the id for whatever index it is given but reports success for index 0 alone, so a caller
// has to go by the result and not by the filled package.
int32_t one_get(void* ctx, int32_t index, RecompLauncherCModPackage* out) {
  std::memset(out, 0, sizeof *out);
  std::snprintf(out->id, sizeof out->id, "%s", static_cast<OnePackage*>(ctx)->id);
  return index == 0;
}
const RecompLauncherCModProvider* table_of(OnePackage& p) {
  p.asked++;
  p.table = {};
  p.table.context = &p;
  p.table.package_count = one;
  p.table.package_get = one_get;
  return &p.table;
}

// These do nothing, because the test only lists the packages and never touches the widescreen
// state.
void wide_read(void*, WidescreenState*) {}
int32_t wide_write(void*, const WidescreenState*) { return 1; }

// Walks a provider through its table: the count first, then each index, with the table's context
// passed to each call. An entry whose package_get returns 0 is left out.
std::vector<std::string> package_ids(const RecompLauncherCModProvider* p) {
  std::vector<std::string> ids;
  const int32_t n = p->package_count(p->context);
  for (int32_t i = 0; i < n; i++) {
    RecompLauncherCModPackage pkg;
    if (p->package_get(p->context, i, &pkg)) ids.push_back(pkg.id);
  }
  return ids;
}

TEST_F(BridgeBuild, ProviderCompositionOrder) {
  descriptor_.mod_provider = [] { return table_of(g_desc); };
  descriptor_.extra_mod_provider = [] { return table_of(g_extra); };
  WidescreenInterface wide{};
  wide.package_id = "wide";
  wide.feature_id = "wide-view";
  wide.read_state = wide_read;
  wide.write_state = wide_write;
  g_calls.widescreen = &wide;
  HostRuntime rt{};
  rt.mods_launcher_provider = [] { return table_of(g_runtime); };
  host_runtime_set(&rt);
  g_host.mods_available = true;
  build();
  EXPECT_EQ(package_ids(config_.mod_provider),
            (std::vector<std::string>{"desc", "extra", "wide", "runtime", "snes-hd-mode7"}));
  g_host.mods_available = false;
  // Reset so that the check below covers the next build alone: with the mods unavailable, the
  // runtime's provider is not even called.
  g_runtime.asked = 0;
  build();
  EXPECT_EQ(g_runtime.asked, 0);
  EXPECT_EQ(package_ids(config_.mod_provider),
            (std::vector<std::string>{"desc", "extra", "wide", "snes-hd-mode7"}));
  descriptor_.mod_provider = nullptr;
  descriptor_.extra_mod_provider = nullptr;
  g_calls.widescreen = nullptr;
  build();
  // The last package comes from none of the fakes, so it is still listed when the descriptor and
  // widescreen providers are gone.
  EXPECT_EQ(package_ids(config_.mod_provider), std::vector<std::string>{"snes-hd-mode7"});
}

// The mods pages learn why the host's mods are unavailable, and only then.
TEST_F(BridgeBuild, TheModsNoteIsTheHostsReason) {
  std::snprintf(g_host.mods_unavailable, sizeof g_host.mods_unavailable, "%s", "no digest");
  g_host.mods_available = false;
  build();
  EXPECT_STREQ(config_.mods_note, "no digest");
  // The reason text is still in place here, so it is the availability that hides the note and not
  // an empty string.
  g_host.mods_available = true;
  build();
  EXPECT_EQ(config_.mods_note, nullptr);
  g_host.mods_available = false;
  g_host.mods_unavailable[0] = 0;
}

TEST_F(BridgeBuild, TheTitleHooksHaveTheLastWord) {
  // Static, because the hooks are lambdas without captures and could not reach ordinary locals of
  // the test.
  static LauncherHostConfig* seen_config = nullptr;
  static LauncherSettings* seen_settings = nullptr;
  descriptor_.on_launcher_config = [](LauncherHostConfig* c) {
    seen_config = c;
    c->player_limit = 5;
  };
  descriptor_.on_launcher_settings = [](LauncherHostConfig*, LauncherSettings* s) {
    seen_settings = s;
    s->volume = 7;
  };
  descriptor_.no_frame_blend = 1;
  build();
  // The hooks get the very objects under construction, not copies, so their edits are what the
  // launcher sees. They must run after the fill, or the 5 and the 7 would be overwritten by the
  // host's values.
  EXPECT_EQ(seen_config, &config_);
  EXPECT_EQ(seen_settings, &settings_);
  EXPECT_EQ(config_.player_limit, 5);
  EXPECT_EQ(settings_.volume, 7);
  EXPECT_EQ(config_.frame_blend_offered, 0u);
  EXPECT_EQ(config_.run_ahead_offered, 1u);
}

}  // namespace
