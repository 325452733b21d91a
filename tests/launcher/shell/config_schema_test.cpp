// config.ini through the launcher's schema: the table's shape, what a file
// loads into the settings for a host, the exact text a save leaves, the
// host's own reader over what the launcher wrote, and launcher-window.ini.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/config/host_config.h"
#include "input/ini_edit.h"
#include "launcher/shell/config_schema.h"
#include "tests/host/host_test_util.h"

namespace {

// Checks the launcher's schema from the table down to the bytes on disk. Load cases write a file,
// read it over a known settings record and compare the fields; save cases change a record, save it
// against a snapshot and compare the writes and the file. One test gives a saved file to the
// host's own reader, which must stay silent. The last group does the same for the window-size
// file, which has its own reader and writer. Files are written and read in binary mode, since
// marks and line ends are part of what is tested.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
void write_file(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // caller goes on to read it.
  std::ofstream(path, std::ios::binary) << text;
}

// Names and values pair up by index. The gap at 3 is wanted: it gives the cases a number between
// two valid ones that must still be refused.
const char* const kResolutionNames[] = {"1x", "2x", "4x"};
const int32_t kResolutionValues[] = {1, 2, 4};

// The SNES title as the bridge describes it, plus the switches a case sets.
struct Host {
  LauncherHostConfig config{};
  std::string path;
  // config_path points into this object's own string, so a Host has to stay where it was built; a
  // copy would still point at the first one's text.
  explicit Host(const std::string& config_path, const char* platform = "SUPER NINTENDO") : path(config_path) {
    config.platform_name = platform;
    config.config_path = path.c_str();
    // Switches not set here stay 0, so the rows for shaders, display aspect, resolution and
    // bindings are off until a case turns them on.
    config.frame_blend_offered = 1;
    config.run_ahead_offered = 1;
    config.vsync_offered = 1;
    config.renderer_row_offered = 1;
  }
};

// The host's values before the launcher reads config.ini.
LauncherSettings host_settings() {
  // The values that the load cases expect to survive are mostly not zero, so a line that was
  // ignored can be told from a field that was cleared.
  LauncherSettings s{};
  s.window_scale = 2;
  s.volume = 80;
  s.sample_rate = 48000;
  s.vsync_mode = 1;
  s.aspect_index = 2;
  s.audio_enabled = 1;
  s.input_source[0] = 1;
  s.dead_zone[0] = 20;
  std::strcpy(s.renderer_id, "auto");
  return s;
}

TEST(ConfigSchema, HasItsBlocksInOrder) {
  int count = 0;
  const ConfigSchemaRow* rows = config_schema(&count);
  // Fatal, because the checks below index the table up to row 449.
  ASSERT_EQ(count, 450);
  struct Edge {
    int index;
    const char* section;
    const char* key;
  } edges[] = {{0, "BindingsP1", "Key0"},       {1, "BindingsP1", "Pad0"},   {383, "BindingsP8", "Pad23"},
               {384, "HostShortcuts", "Key0"},  {387, "HostShortcuts", "Pad1"}, {388, "Graphics", "WindowScale"},
               {412, "Controller", "DeadzoneP1"}, {415, "Controller", "GuidP2"}, {416, "Controller", "SourceP3"},
               {417, "Controller", "DeadzoneP3"}, {448, "Controller", "IdentityP8"}, {449, "Controller", "NameP8"}};
  // Key and pad rows alternate, 24 pairs for each of 8 players, which makes 384 rows. The last pad
  // row is therefore 7 * 48 + 23 * 2 + 1 = 383, and the shortcuts start at 384.
  for (const Edge& e : edges) {
    EXPECT_STREQ(rows[e.index].section, e.section) << e.index;
    EXPECT_STREQ(rows[e.index].key, e.key) << e.index;
  }
  int wii_only = 0;
  for (int i = 0; i < count; ++i) wii_only += rows[i].applies == CONFIG_APPLIES_WII;
  // As many rows as the run from 416 to 449, the controller rows from player 3 on.
  EXPECT_EQ(wii_only, 34);
  // Bindings lie player by player, 24 four-byte numbers each, so player 8's last pad binding is
  // entry 191, 764 bytes into the array.
  EXPECT_EQ(rows[383].field_offset, offsetof(LauncherSettings, pad_bindings) + (7 * 24 + 23) * 4);
  // The sizes include the terminator: 63 characters fit in a name and 64 in an identity.
  EXPECT_EQ(rows[449].field_size, 64u);
  EXPECT_EQ(rows[448].field_size, 65u);
}

TEST(ConfigSchema, AppliesToTheTwoPlatformsOnly) {
  LauncherHostConfig c{};
  // A missing host record and a record without a platform name both count as a platform the schema
  // doesn't serve. The names that do match are compared without regard to case.
  EXPECT_FALSE(config_schema_applies(nullptr));
  EXPECT_FALSE(config_schema_applies(&c));
  c.platform_name = "super nintendo";
  EXPECT_TRUE(config_schema_applies(&c));
  c.platform_name = "Nintendo Wii";
  EXPECT_TRUE(config_schema_applies(&c));
  c.platform_name = "PLAYSTATION";
  EXPECT_FALSE(config_schema_applies(&c));
}

TEST(ConfigSchema, TrimsCLibraryWhiteSpace) {
  // An array and not a pointer to a literal, because the function edits the text where it lies.
  // Blanks inside the text stay.
  char text[] = "\v\f key = v \t\r\n";
  EXPECT_STREQ(trim_in_place(text), "key = v");
}

// One file and what it must load to. The host function runs after the Host is built and before the
// load, so it can open or close the gates that decide which rows apply.
struct LoadCase {
  const char* name;
  std::string text;
  std::function<void(Host&)> host;
  std::function<void(const LauncherSettings&)> check;
};

class ConfigLoad : public HostTempDir {};

TEST_F(ConfigLoad, TakesWhatParsesAndKeepsTheHostsValueOtherwise) {
  // For cases that need the plain SNES host. Where such a case expects a value from
  // host_settings(), its line must have been ignored.
  const auto none = [](Host&) {};
  const auto wii = [](Host& h) {
    h.config.platform_name = "NINTENDO WII";
    h.config.binding_editor_offered = 1;
  };
  // "Volume = 5" is 10 characters, so 2,038 blanks make 2,048; the other line is one shorter. Both
  // are followed by an EnableAudio line in their cases, which shows that reading goes on at the
  // right place after a long line.
  const std::string long_line = "Volume = 5" + std::string(2038, ' ');  // 2,048 characters
  const std::string longest_line = "Volume = 6" + std::string(2037, ' ');  // 2,047 characters
  const std::vector<LoadCase> cases = {
      {"bindings not on this platform", "[BindingsP1]\nKey0 = 5\nPad0 = 7\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.key_bindings[0][0], 0); EXPECT_EQ(s.pad_bindings[0][0], 0); }},
      {"bindings on the Wii", "[bindingsp1]\nkey0 = 5\n[BindingsP8]\nPad23 = 2147483647\n", wii,
       [](const LauncherSettings& s) { EXPECT_EQ(s.key_bindings[0][0], 5); EXPECT_EQ(s.pad_bindings[7][23], INT32_MAX); }},
      {"VSync = 2 ignored", "[Graphics]\nVSync = 2\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.vsync_mode, 1); }},
      {"VSync words", "[Graphics]\nVSync = Adaptive\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.vsync_mode, 3); }},
      {"VSync false", "[Graphics]\nVSync = false\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.vsync_mode, 2); }},
      {"VSync without the choice", "[Graphics]\nVSync = 0\n", [](Host& h) { h.config.vsync_offered = 0; },
       [](const LauncherSettings& s) { EXPECT_EQ(s.vsync_mode, 1); }},
      {"DisplayAspect = crt", "[Graphics]\nDisplayAspect = crt\n", [](Host& h) { h.config.display_aspect_saved = 1; },
       [](const LauncherSettings& s) { EXPECT_EQ(s.aspect_index, 0); }},
      {"DisplayAspect without the choice", "[Graphics]\nDisplayAspect = 8:7\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.aspect_index, 2); }},
      {"number cut at its comment", "[Sound]\nAudioFreq = 44100 ; comment\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.sample_rate, 44100); }},
      // As the game reads it: '#' starts a comment anywhere.
      {"text keeps ;", "[Graphics]\nShader = a;b # c\n", [](Host& h) { h.config.shader_offered = 1; },
       [](const LauncherSettings& s) { EXPECT_STREQ(s.shader_path, "a;b"); }},
      {"shader without the gate", "[Graphics]\nShader = a;b\n", none,
       [](const LauncherSettings& s) { EXPECT_STREQ(s.shader_path, ""); }},
      {"a byte-order mark before the first section", "\xEF\xBB\xBF[Sound]\nVolume = 30\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.volume, 30); }},
      // Through the game's reader: a line with a NUL byte is ignored as the
      // game ignores it, and CR-only line ends are lines.
      {"a NUL byte costs its line", std::string("[Sound]\nVolume = 4\0" "0\nEnableAudio = 0\n", 37), none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.volume, 80); EXPECT_EQ(s.audio_enabled, 0); }},
      {"CR-only line ends", "# mine\r[Sound]\rVolume = 30\rEnableAudio = 0\r", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.volume, 30); EXPECT_EQ(s.audio_enabled, 0); }},
      {"later line wins", "[Sound]\nVolume = 10\nVolume = 30\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.volume, 30); }},
      // A number out of its range reads as the game reads it; what does not
      // parse keeps the host's value.
      {"bad numbers", "[Sound]\nVolume = 101\nAudioFreq = 99999999999\nEnableAudio = maybe\n[Graphics]\n"
                      "WindowScale = 3x\nOutputMethod = Vulkan\n", none,
       [](const LauncherSettings& s) {
         // 101 is a number above the range and becomes its upper end, 100. The frequency doesn't
         // fit in 32 bits and becomes 44100, not the host's 48000. The other three aren't valid
         // values at all, so the host's 1, 2 and 0 stay.
         EXPECT_EQ(s.volume, 100);
         EXPECT_EQ(s.sample_rate, 44100);
         EXPECT_EQ(s.audio_enabled, 1);
         EXPECT_EQ(s.window_scale, 2);
         EXPECT_EQ(s.output_method, 0);
       }},
      {"words and bools", "[Graphics]\nOutputMethod = opengl\nIgnoreAspectRatio = TRUE\n[Sound]\nEnableAudio = 0\n",
       none,
       [](const LauncherSettings& s) {
         // Words are matched without regard to case: "opengl" gives method 2, and "TRUE" counts as
         // 1.
         EXPECT_EQ(s.output_method, 2);
         EXPECT_EQ(s.ignore_aspect_ratio, 1);
         EXPECT_EQ(s.audio_enabled, 0);
       }},
      {"text too long", "[Graphics]\nRenderer = " + std::string(64, 'r') + "\n", none,
       [](const LauncherSettings& s) { EXPECT_STREQ(s.renderer_id, "auto"); }},
      {"longest text", "[Graphics]\nRenderer = " + std::string(63, 'r') + "\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(std::string(s.renderer_id), std::string(63, 'r')); }},
      {"section without ]", "[Sound\nVolume = 5\n[Sound]\nAudioFreq = 32000\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.volume, 80); EXPECT_EQ(s.sample_rate, 32000); }},
      // Lines of any length are read whole, as the game reads them.
      {"2,048-character line read", "[Sound]\n" + long_line + "\nEnableAudio = 0\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.volume, 5); EXPECT_EQ(s.audio_enabled, 0); }},
      {"2,047-character line read", "[Sound]\n" + longest_line + "\nEnableAudio = 0\n", none,
       [](const LauncherSettings& s) { EXPECT_EQ(s.volume, 6); EXPECT_EQ(s.audio_enabled, 0); }},
      {"resolution in the host list", "[Graphics]\nInternalResolution = 3\nInternalResolution = 4\n",
       [](Host& h) {
         // With 1, 2 and 4 on offer, the first line's 3 is refused and the second line's 4 is
         // taken.
         h.config.resolution_controls_offered = 1;
         h.config.internal_resolution_names = kResolutionNames;
         h.config.internal_resolution_values = kResolutionValues;
         h.config.internal_resolution_count = 3;
       },
       [](const LauncherSettings& s) { EXPECT_EQ(s.internal_resolution, 4); }},
      {"resolution outside the host list", "[Graphics]\nInternalResolution = 3\n",
       [](Host& h) {
         // The same list with 3 as the only line: it isn't rounded to 2 or 4, and the field keeps
         // the 0 it had.
         h.config.resolution_controls_offered = 1;
         h.config.internal_resolution_names = kResolutionNames;
         h.config.internal_resolution_values = kResolutionValues;
         h.config.internal_resolution_count = 3;
       },
       [](const LauncherSettings& s) { EXPECT_EQ(s.internal_resolution, 0); }},
      {"view mode bounded by the view count", "[Graphics]\nViewMode = 1\nViewMode = 3\n",
       [](Host& h) {
         // Three views allow 0 to 2. The first line sets 1, and the later 3 is out of range, so it
         // doesn't replace it.
         h.config.platform_name = "NINTENDO WII";
         h.config.view_scale_count = 3;
       },
       [](const LauncherSettings& s) { EXPECT_EQ(s.aspect_index, 1); }},
      {"view mode not with a display-aspect choice", "[Graphics]\nViewMode = 1\n",
       [](Host& h) {
         // ViewMode and DisplayAspect load into the same field, aspect_index, so only one of them
         // may be live. With the display-aspect choice on, the valid ViewMode = 1 is passed over
         // and the host's 2 stays.
         h.config.platform_name = "NINTENDO WII";
         h.config.view_scale_count = 3;
         h.config.display_aspect_saved = 1;
       },
       [](const LauncherSettings& s) { EXPECT_EQ(s.aspect_index, 2); }},
      {"other platform reads nothing", "[Sound]\nVolume = 5\n", [](Host& h) { h.config.platform_name = "PLAYSTATION"; },
       [](const LauncherSettings& s) { EXPECT_EQ(s.volume, 80); }},
      {"player 3 only on the Wii", "[Controller]\nSourceP3 = 2\nSourceP2 = 2\nDeadzoneP1 = 30\n", none,
       [](const LauncherSettings& s) {
         // Index 2 is player 3, whose row doesn't apply here, while the rows for players 1 and 2
         // in the same section do.
         EXPECT_EQ(s.input_source[2], 0);
         EXPECT_EQ(s.input_source[1], 2);
         EXPECT_EQ(s.dead_zone[0], 30);
       }},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path("config.ini"), c.text);
    // The Host and the settings are built anew for each case, so a gate or value set by one case
    // can't reach the next.
    Host host(path("config.ini"));
    c.host(host);
    LauncherSettings s = host_settings();
    config_ini_load(&s, &host.config);
    c.check(s);
  }
}

TEST_F(ConfigLoad, MissingFileAndNullsChangeNothing) {
  Host host(path("absent.ini"));
  LauncherSettings s = host_settings();
  // An absent file and a null for either argument all return with the settings as they were.
  config_ini_load(&s, &host.config);
  config_ini_load(nullptr, &host.config);
  config_ini_load(&s, nullptr);
  const LauncherSettings before = host_settings();
  // Compares the whole record, so a change in a field that host_settings() doesn't name is caught
  // too.
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

// Each write as "section/key=value", in the order made. It outlives a single test, so ConfigSave
// empties it before each one.
std::vector<std::string> g_writes;
// Stands in for the writer that the save calls. It notes the write and then makes it, so a test
// can check both the list of writes and the file they leave.
void count_write(const char* path, const char* section, const char* key, const char* value) {
  g_writes.push_back(std::string(section) + "/" + key + "=" + value);
  ini_set_key(path, section, key, value);
}

class ConfigSave : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    g_writes.clear();
  }
};

TEST_F(ConfigSave, NoChangeLeavesTheFileUntouched) {
  const std::string text = "; host file\n[Graphics]\nWindowScale = 2\n";
  write_file(path("config.ini"), text);
  struct stat before{};
  // Taken before the load, so the check covers reading as well as saving.
  ASSERT_EQ(stat(path("config.ini").c_str(), &before), 0);
  Host host(path("config.ini"));
  LauncherSettings s = host_settings();
  config_ini_load(&s, &host.config);
  const LauncherSettings snapshot = s;
  // The recorder proves that no write was asked for. It can't see what the plain config_ini_save
  // does, so that call is judged by the file's inode, time and bytes.
  config_ini_save_with(&s, &snapshot, &host.config, count_write);
  config_ini_save(&s, &snapshot, &host.config);
  EXPECT_TRUE(g_writes.empty());
  struct stat after{};
  ASSERT_EQ(stat(path("config.ini").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(read_file(path("config.ini")), text);
}

TEST_F(ConfigSave, OneChangeRewritesOneLineKeepingCommentsAndOrder) {
  write_file(path("config.ini"), read_file(std::string(LAUNCHER_GOLDEN_DIR) + "/save_one_change_before.ini"));
  Host host(path("config.ini"));
  LauncherSettings s = host_settings();
  config_ini_load(&s, &host.config);
  const LauncherSettings snapshot = s;
  s.volume = 50;
  config_ini_save_with(&s, &snapshot, &host.config, count_write);
  // A single write, although the load filled many other fields: a row is written when it differs
  // from the snapshot, not because it has a value.
  EXPECT_EQ(g_writes, std::vector<std::string>{"Sound/Volume=50"});
  EXPECT_EQ(read_file(path("config.ini")),
            read_file(std::string(LAUNCHER_GOLDEN_DIR) + "/save_one_change_after.ini"));
}

TEST_F(ConfigSave, WritesEachKindsText) {
  write_file(path("config.ini"), "[Graphics]\nDisplayAspect = crt\nVSync = 1\n");
  Host host(path("config.ini"));
  host.config.display_aspect_saved = 1;
  host.config.shader_offered = 1;
  LauncherSettings s = host_settings();
  config_ini_load(&s, &host.config);
  // "crt" loads as 0, the same index that is written as "4:3" further down. That is why an
  // unchanged value mustn't be written: it would replace the user's word.
  ASSERT_EQ(s.aspect_index, 0);
  LauncherSettings snapshot = s;
  config_ini_save_with(&s, &snapshot, &host.config, count_write);
  EXPECT_TRUE(g_writes.empty()) << "crt stays as it is written until the value changes";

  s.vsync_mode = 2;
  s.aspect_index = 1;
  s.output_method = 1;
  s.input_source[0] = 2;
  s.input_source[1] = 2;
  // The line break would split the value into a second line of the file, so this row is missing
  // from the writes expected below.
  std::strcpy(s.shader_path, "a\nb");  // a line break is never written
  config_ini_save_with(&s, &snapshot, &host.config, count_write);
  // The order is the table's, not the order of the edits above. The EnableGamepad lines have no
  // edit of their own: they follow from the sources, and source 2 gives true for both players.
  const std::vector<std::string> want = {"Graphics/OutputMethod=SDL-Software", "Graphics/DisplayAspect=8:7",
                                         "Graphics/VSync=0",                   "Controller/SourceP1=2",
                                         "Controller/SourceP2=2",              "GamepadMap/EnableGamepad1=true",
                                         "GamepadMap/EnableGamepad2=true"};
  EXPECT_EQ(g_writes, want);

  g_writes.clear();
  // The snapshot moves up to the first save's values, so the second save writes only what changes
  // from here. Player 2's source stays at 2, and neither its source nor its switch is written
  // again.
  snapshot = s;
  s.vsync_mode = 3;
  s.aspect_index = 0;
  s.input_source[0] = 1;
  s.volume = 101;  // out of range: not written
  std::strcpy(s.shader_path, "crt.glslp");
  config_ini_save_with(&s, &snapshot, &host.config, count_write);
  // Source 1 turns player 1's switch to false. The new shader text has no line break and is now
  // written, and index 0 comes out as "4:3".
  const std::vector<std::string> want2 = {"Graphics/Shader=crt.glslp", "Graphics/DisplayAspect=4:3",
                                          "Graphics/VSync=adaptive", "Controller/SourceP1=1",
                                          "GamepadMap/EnableGamepad1=false"};
  EXPECT_EQ(g_writes, want2);
  // Keys that were in the file keep their lines and get new values. New keys go to the end of
  // their section in the order written, so OutputMethod from the first save stands before Shader
  // from the second. New sections follow after a blank line.
  EXPECT_EQ(read_file(path("config.ini")),
            "[Graphics]\nDisplayAspect = 4:3\nVSync = adaptive\nOutputMethod = SDL-Software\nShader = crt.glslp\n\n"
            "[Controller]\nSourceP1 = 1\nSourceP2 = 2\n\n[GamepadMap]\nEnableGamepad1 = false\nEnableGamepad2 = true\n");
}

TEST_F(ConfigSave, UnterminatedTextIsNotWritten) {
  Host host(path("config.ini"));
  LauncherSettings s = host_settings();
  const LauncherSettings snapshot = s;
  // Fills the field to its last byte and leaves no terminator. Treating it as a string would read
  // on into the next field, so the save has to notice this and drop the row. The file doesn't
  // exist before this test, and no write is asked for.
  std::memset(s.renderer_id, 'x', sizeof s.renderer_id);
  config_ini_save_with(&s, &snapshot, &host.config, count_write);
  EXPECT_TRUE(g_writes.empty());
}

// The host's own reader over the launcher's file: no diagnostic and the same
// values, the dead zones in the host's own DeadzoneP<n>.
TEST_F(ConfigSave, TheHostReadsWhatTheLauncherWrote) {
  write_file(path("config.ini"), "[Graphics]\nWindowScale = 2\n");
  Host host(path("config.ini"));
  LauncherSettings s = host_settings();
  config_ini_load(&s, &host.config);
  const LauncherSettings snapshot = s;
  s.window_scale = 3;
  s.volume = 50;
  s.vsync_mode = 2;
  s.output_method = 2;
  s.sample_rate = 44100;
  s.dead_zone[0] = 30;
  s.dead_zone[1] = 40;
  s.input_source[1] = 2;
  std::strcpy(s.renderer_id, "opengl");
  // The plain save, so the host reads what the real writer left and not the recorder's work.
  config_ini_save(&s, &snapshot, &host.config);

  // The host reports a value it can't use on stderr, so an empty capture means that it accepted
  // every line.
  testing::internal::CaptureStderr();
  config_load(path("config.ini").c_str());
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  EXPECT_EQ(diagnostics, "");
  EXPECT_EQ(g_host_settings.window_scale, 3);
  EXPECT_EQ(g_host_settings.volume, 50);
  // The launcher's mode 2 reaches the host as 0, while the output method below is 2 on both sides.
  EXPECT_EQ(g_host_settings.vsync, 0);
  EXPECT_EQ(g_host_settings.output_method, 2);
  EXPECT_EQ(g_host_settings.audio_freq, 44100);
  EXPECT_EQ(g_host_settings.source[1], 2);
  EXPECT_STREQ(g_host_settings.renderer, "opengl");

  // Everything the launcher writes on the Wii's platform reads clean too.
  write_file(path("config.ini"), "");
  // The same Host with another platform name: the rows for players 3 to 8 now apply. The file was
  // emptied first, so the lines of the first half don't count here.
  host.config.platform_name = "NINTENDO WII";
  LauncherSettings wii = host_settings();
  const LauncherSettings wii_before = wii;
  // Gives 10 to 17, each different from the snapshot's 20 for player 1 and 0 for the others, so
  // all eight rows are written. Player 8 gets 10 + 7 = 17.
  for (int n = 0; n < 8; ++n) wii.dead_zone[n] = 10 + n;
  config_ini_save(&wii, &wii_before, &host.config);
  ASSERT_NE(read_file(path("config.ini")).find("DeadzoneP8 = 17"), std::string::npos);
  testing::internal::CaptureStderr();
  config_load(path("config.ini").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

class WindowIni : public HostTempDir {};

// The window file as another editor saved it is read as config.ini is: a
// mark, blanks around '=', CRLF or CR-only line ends; UTF-16 is named once.
TEST_F(WindowIni, ReadsWhatOtherEditorsSaved) {
  // Each text holds the same 900 by 700 in a different form. The last also ends without a line
  // end, so its final line must still be read.
  for (const char* text : {"\xEF\xBB\xBFlogical_width=900\nlogical_height=700\n",
                           "logical_width = 900\nlogical_height\t= 700\n", "logical_width=900\rlogical_height=700\r",
                           "\xEF\xBB\xBF# size\r\nlogical_width = 900\r\nlogical_height = 700"}) {
    SCOPED_TRACE(text);
    write_file(path("launcher-window.ini"), text);
    int w = 0, h = 0;
    EXPECT_TRUE(launcher_window_ini_read(path("launcher-window.ini").c_str(), &w, &h));
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 700);
  }
  // Only the UTF-16 text starts with a mark. The two UTF-32 texts have to be recognised by where
  // their zero bytes fall.
  std::string utf16 = "\xFF\xFE", le32, be32;
  for (char c : std::string("logical_width=900\r\nlogical_height=700\r\n")) {
    // The braces append a fixed number of characters. A string literal would end at its first zero
    // byte and lose the padding.
    utf16 += {c, '\0'};
    le32 += {c, '\0', '\0', '\0'};
    be32 += {'\0', '\0', '\0', c};
  }
  // UTF-32 without a mark alike.
  const std::pair<std::string, const char*> wide[] = {
      {utf16, "UTF-16 (little-endian)"}, {le32, "UTF-32 (little-endian)"}, {be32, "UTF-32 (big-endian)"}};
  for (const auto& [bytes, encoding] : wide) {
    // Each its own file: a file's refusal is named once.
    const std::string file = path(std::string(encoding).substr(0, 6) + (bytes[0] ? "le" : "be") + "-window.ini");
    // The names begin with UTF-16le, UTF-32le and UTF-32be. The big-endian text is told apart by
    // its first byte, which is zero.
    write_file(file, bytes);
    testing::internal::CaptureStderr();
    int w = 0, h = 0;
    EXPECT_FALSE(launcher_window_ini_read(file.c_str(), &w, &h));
    // The second read is refused as well, but it must add nothing to the captured text, which is
    // compared with exactly one message.
    EXPECT_FALSE(launcher_window_ini_read(file.c_str(), &w, &h));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[launcher] " + file + ": " + encoding + " text, which this program does not read\n");
    // A refused read still fills in the default, so the caller has a usable size whatever the
    // result.
    EXPECT_EQ(w, 1100);
    // Never replaced by the default size it could not read.
    EXPECT_FALSE(launcher_window_ini_write(file.c_str(), 1100, 880));
    // The refused write must also leave the bytes as they were, since the file may hold a size
    // that only its own editor can read.
    EXPECT_EQ(read_file(file), bytes);
  }
}

// A file is rewritten only when the size changed, and then in its own mark
// and line end, with every line but the sizes' kept.
TEST_F(WindowIni, RewritesOnlyAChangedSizeInTheFilesOwnForm) {
  struct Case {
    const char* before;
    int width, height;
    const char* after;
  } cases[] = {
      {"\xEF\xBB\xBF# mine\r\nlogical_width = 900\r\nlogical_height = 700\r\n", 900, 700,
       "\xEF\xBB\xBF# mine\r\nlogical_width = 900\r\nlogical_height = 700\r\n"},
      {"logical_width = 900\rlogical_height = 700", 900, 700, "logical_width = 900\rlogical_height = 700"},
      {"\xEF\xBB\xBFlogical_width=900\rlogical_height=700\r", 1000, 700,
       "\xEF\xBB\xBF# Launcher dimensions in logical UI units.\rlogical_width=1000\rlogical_height=700\r"},
      {"logical_width=900\r\nlogical_height=700\r\n", 900, 800,
       "# Launcher dimensions in logical UI units.\r\nlogical_width=900\r\nlogical_height=800\r\n"},
      // The user's own lines and a newer release's key stay where they are.
      {"\xEF\xBB\xBF# Launcher dimensions in logical UI units.\r\n# my window\r\nlogical_width=900\r\n"
       "; second monitor: 1400\r\nlogical_height = 700\r\nlauncher_scale=2",
       1400, 700,
       "\xEF\xBB\xBF# Launcher dimensions in logical UI units.\r\n# my window\r\nlogical_width=1400\r\n"
       "; second monitor: 1400\r\nlogical_height=700\r\nlauncher_scale=2"},
      {"# my window\nlogical_height=700", 1000, 800,
       "# Launcher dimensions in logical UI units.\n# my window\nlogical_height=800\nlogical_width=1000\n"},
  };
  // The first two files already hold 900 by 700 and stay as they are, blanks around '=' included.
  // Once a size differs, both size lines are written without blanks, and the heading comment is
  // put after the mark if it isn't there yet. The number in the "second monitor" comment isn't
  // touched. In the last case the width has no line, so it is added at the end, and the unfinished
  // line before it gets its line end first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    write_file(path("launcher-window.ini"), c.before);
    // True also when the size is unchanged and nothing had to be written.
    EXPECT_TRUE(launcher_window_ini_write(path("launcher-window.ini").c_str(), c.width, c.height));
    EXPECT_EQ(read_file(path("launcher-window.ini")), c.after);
  }
}

TEST_F(WindowIni, ReadsValidSizesAndFallsBack) {
  struct Case {
    const char* text;
    int width, height;
    bool taken;
  } cases[] = {
      {"logical_width=1280 \nlogical_height=720\n", 1280, 720, true},
      {"logical_width=199\nlogical_height=720\n", 1100, 880, false},
      {"logical_width=16385\nlogical_height=720\n", 1100, 880, false},
      {"logical_width=800\nlogical_height=600\nlogical_width=900\n", 900, 600, true},
      {" logical_width=800\nlogical_height=600\n", 1100, 880, false},
      {"Logical_width=800\nlogical_height=600\n", 1100, 880, false},
      {"logical_width=800x\nlogical_height=600\n", 1100, 880, false},
      {"logical_width=16384\r\nlogical_height=200\t\n", 16384, LAUNCHER_WINDOW_MIN_HEIGHT, true},
      // Taken, but never below the window's minimum.
      {"logical_width=300\nlogical_height=260\n", LAUNCHER_WINDOW_MIN_WIDTH, LAUNCHER_WINDOW_MIN_HEIGHT, true},
      {"logical_width=607\nlogical_height=449\n", LAUNCHER_WINDOW_MIN_WIDTH, 449, true},
  };
  // 199 and 16385 lie just outside the accepted 200 to 16384. One bad dimension costs both, so 720
  // isn't kept beside a default width. A blank before the key or a capital in it makes the line
  // unknown, while blanks after the number are fine. Of two width lines the later wins, which
  // gives 900 by 600.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write_file(path("launcher-window.ini"), c.text);
    int w = 0, h = 0;
    // "Taken" means that the file's numbers were accepted, even if they were then raised: 300 by
    // 260 returns true with the window's minimum. In the last case only the width is raised and
    // 449 stays.
    EXPECT_EQ(launcher_window_ini_read(path("launcher-window.ini").c_str(), &w, &h), c.taken);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
  int w = 0, h = 0;
  EXPECT_FALSE(launcher_window_ini_read(path("absent.ini").c_str(), &w, &h));
  EXPECT_EQ(w, 1100);
  // Too many digits for an int gives 0, as does an empty text. Since 0 is below 200, the reader
  // needs no separate error to refuse such a line.
  EXPECT_EQ(parse_logical_dimension("99999999999999999999"), 0);
  EXPECT_EQ(parse_logical_dimension(""), 0);
}

TEST_F(WindowIni, WritesExactlyThreeLinesBesideConfigIni) {
  // The sub directory is never created. The path is worked out from the text of config_path alone,
  // so it doesn't need to exist.
  Host host(path("sub/config.ini"));
  char ini[1024];
  ASSERT_TRUE(launcher_window_ini_path(&host.config, ini, sizeof ini));
  EXPECT_EQ(std::string(ini), path("sub/launcher-window.ini"));
  // Without a host record there is no config.ini to stand beside, so the bare file name is given,
  // which is relative to the working directory.
  ASSERT_TRUE(launcher_window_ini_path(nullptr, ini, sizeof ini));
  EXPECT_STREQ(ini, "launcher-window.ini");

  EXPECT_TRUE(launcher_window_ini_write(path("launcher-window.ini").c_str(), 1280, 720));
  EXPECT_EQ(read_file(path("launcher-window.ini")),
            "# Launcher dimensions in logical UI units.\nlogical_width=1280\nlogical_height=720\n");
  // One dimension is bad in each call, too small and then too large. Both are refused before the
  // file is touched, and the 1280 by 720 written above is still there.
  EXPECT_FALSE(launcher_window_ini_write(path("launcher-window.ini").c_str(), 199, 720));
  EXPECT_FALSE(launcher_window_ini_write(path("launcher-window.ini").c_str(), 1280, 16385));
  EXPECT_EQ(read_file(path("launcher-window.ini")),
            "# Launcher dimensions in logical UI units.\nlogical_width=1280\nlogical_height=720\n");
}

}  // namespace
