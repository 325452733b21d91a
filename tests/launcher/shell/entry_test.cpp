// The entry's edge list without a window: the netplay hand-off over a fake
// service and its status file, the command-line filter, the assets folder,
// the boot-timing switch and the library entry points.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/record/launcher_relaunch.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/shell/config_schema.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/entry_state.h"
#include "launcher/ui/entry_points.h"
#include "mods/contract/mod_provider.h"
#include "tests/host/host_test_util.h"

namespace fs = std::filesystem;

namespace {

// The fake service's scripted answers.
struct Script {
  // Zero accepts the record. The failure table uses both 1 and 2 as refusals, so any meaning
  // beyond non-zero is left to the caller.
  int parse = 0;
  const char* parse_reason = "";
  // Settling and `active` are separate conditions: the hand-off fails if either is 0, even when
  // the other is 1.
  int settle = 1;
  uint32_t active = 1;
  // Appended after a colon when the match does not settle. An empty string must leave the message
  // without the colon.
  const char* error = nullptr;
  int begun = 0;
  std::string seen_record;
};
Script g_script;

// The reason buffer is written even on acceptance, and an empty reason on refusal makes the
// hand-off use its own wording. The record is copied into a string so tests can compare it after
// the call has returned.
int32_t fake_parse(void*, const char* record, char* reason, size_t size) {
  g_script.seen_record = record;
  std::snprintf(reason, size, "%s", g_script.parse_reason);
  return g_script.parse;
}
// The record is filled in even when the answer is "not settled". A caller that passed its own
// settings field straight in would therefore show session 77 after a failure, which the failure
// table would catch.
int32_t fake_get_match(void*, NetplayMatchRecord* r) {
  r->active = g_script.active;
  r->local_seat = 2;
  r->session = 77;
  return g_script.settle;
}
void fake_begin(void*) { ++g_script.begun; }
const char* fake_error(void*) { return g_script.error; }

// Non-zero means the mods were cleared; 0 makes the hand-off fail before the match begins.
int g_clear_result = 1;
std::string g_cleared_for;
// The image is read as a C string, and building a std::string from null is undefined. The hand-off
// must therefore pass an empty string when it has no image.
int32_t fake_clear(void*, const void* image) {
  g_cleared_for = static_cast<const char*>(image);
  return g_clear_result;
}

// Runs the hand-off in a temporary folder against the fakes above. The host config holds raw
// pointers to the service and mod provider members, so all three must live together for the length
// of a test.
class Handoff : public HostTempDir {
 public:
  void SetUp() override {
    HostTempDir::SetUp();
    reset();
  }
  // Everything but the folder back to a settled match.
  void reset() {
    // A fresh script also zeroes the begin counter and the seen record, so one table row cannot
    // satisfy or spoil the checks of the next.
    g_script = Script{};
    g_clear_result = 1;
    g_cleared_for.clear();
    service_ = NetplayService{};
    service_.parse_launch_record = fake_parse;
    service_.get_match = fake_get_match;
    service_.begin_match = fake_begin;
    service_.last_error = fake_error;
    mods_ = RecompLauncherCModProvider{};
    mods_.commit_staged = fake_clear;
    host_ = LauncherHostConfig{};
    host_.netplay_service = &service_;
    host_.mod_provider = &mods_;
    settings_ = LauncherSettings{};
    record_ = path("match.json");
    // Rewritten on each reset because some failure rows delete the file or replace its contents.
    write(record_, "{\"match\":1}");
  }

  // Standard error is captured around this one call only, so err_ holds exactly the report of the
  // latest run and can be compared in full.
  int run(const std::string& path, const char* image = "/games/v.sfc") {
    testing::internal::CaptureStderr();
    const int code =
        launcher_netplay_handoff(path.c_str(), &settings_, &host_, image, output_, sizeof output_);
    err_ = testing::internal::GetCapturedStderr();
    return code;
  }

  std::string record_, err_;
  NetplayService service_;
  RecompLauncherCModProvider mods_;
  LauncherHostConfig host_;
  LauncherSettings settings_;
  // A marker for spotting unwanted writes. reset() does not restore it, so a test that runs
  // several hand-offs must refill it itself.
  char output_[1024] = "untouched";
};

TEST_F(Handoff, ASettledMatchIsHandedBack) {
  EXPECT_EQ(run(record_), 0);
  EXPECT_EQ(err_, "netplay handoff: " + record_ + " -> session 77, slot 2\n");
  EXPECT_EQ(read(record_ + ".status"), "{\"ok\":true}\n");
  // Eleven characters of JSON plus the newline make 12, so a stray terminating zero byte in the
  // file would be noticed.
  EXPECT_EQ(read(record_ + ".status").size(), 12u);
  EXPECT_EQ(g_script.seen_record, "{\"match\":1}");
  EXPECT_EQ(g_script.begun, 1);
  EXPECT_EQ(g_cleared_for, "/games/v.sfc");
  EXPECT_STREQ(output_, "/games/v.sfc");
  EXPECT_EQ(settings_.netplay_match.session, 77u);
  EXPECT_EQ(settings_.netplay_match.active, 1u);
  EXPECT_EQ(run(record_, nullptr), 0);
  EXPECT_EQ(g_cleared_for, "") << "no image: the mods are cleared for an empty path";
}

// Each row starts from a state that would succeed and breaks one thing. The reason must appear
// word for word in both stderr and the status file, while settings, output and the begin counter
// stay as they were.
TEST_F(Handoff, EachFailureGivesItsReason) {
  struct Case {
    const char* name;
    void (*arrange)(Handoff*);
    std::string reason;
  };
  // The record path is the same after every reset, so the expected texts can be built once, before
  // the loop.
  const std::string r = record_;
  const Case cases[] = {
      {"no service", [](Handoff* t) { t->host_.netplay_service = nullptr; },
       "this build of the game cannot start a match it did not negotiate itself; update the game"},
      {"no get_match", [](Handoff* t) { t->service_.get_match = nullptr; },
       "this build of the game cannot start a match it did not negotiate itself; update the game"},
      {"missing record", [](Handoff* t) { fs::remove(t->record_); }, "cannot read the launch record " + r},
      {"empty record", [](Handoff* t) { write(t->record_, ""); }, "the launch record " + r + " is empty or too large"},
      {"too large", [](Handoff* t) { write(t->record_, std::string(4 * 1024 * 1024 + 1, 'x')); },
       "the launch record " + r + " is empty or too large"},
      {"refused silently", [](Handoff*) { g_script.parse = 1; }, "the game refused the launch record"},
      {"refused with a reason", [](Handoff*) { g_script.parse = 2, g_script.parse_reason = "stale ticket"; },
       "stale ticket"},
      {"not settled", [](Handoff*) { g_script.settle = 0, g_script.error = "peer gone"; },
       "the game could not settle the match: peer gone"},
      {"no match set", [](Handoff*) { g_script.active = 0, g_script.error = ""; },
       "the game could not settle the match"},
      {"mods not cleared", [](Handoff*) { g_clear_result = 0; }, "the game's mods could not be cleared for the match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    std::snprintf(output_, sizeof output_, "untouched");
    // Must follow reset(), which clears the settings. The value 5 differs from the fake's 77, so a
    // record copied too early would show.
    settings_.netplay_match.session = 5;
    c.arrange(this);
    EXPECT_EQ(run(record_), 1);
    EXPECT_EQ(err_, "netplay handoff: " + c.reason + "\n");
    EXPECT_EQ(read(record_ + ".status"), "{\"ok\":false,\"why\":\"" + c.reason + "\"}\n");
    EXPECT_EQ(settings_.netplay_match.session, 5u) << "the match field stays as it was";
    // This holds for the row where clearing the mods fails too, so the match may begin only after
    // the clearing has succeeded.
    EXPECT_EQ(g_script.begun, 0);
    EXPECT_STREQ(output_, "untouched");
  }
}

// The limit is inclusive: 4,194,304 bytes pass here, and one byte more is refused in the failure
// table. The contents need not be JSON because the fake parser accepts anything.
TEST_F(Handoff, ExactlyFourMiBIsAccepted) {
  write(record_, std::string(4 * 1024 * 1024, 'x'));
  EXPECT_EQ(run(record_), 0) << err_;
  EXPECT_EQ(g_script.seen_record.size(), 4u * 1024 * 1024);
}

TEST_F(Handoff, TheReasonIsEscapedInTheStatusFile) {
  g_script.parse = 1;
  // Quotes and the backslash gain a backslash, while the newline and the tab each become a space,
  // keeping the status on one line.
  g_script.parse_reason = "bad \"seat\"\\\nnext\t!";
  EXPECT_EQ(run(record_), 1);
  EXPECT_EQ(read(record_ + ".status"), "{\"ok\":false,\"why\":\"bad \\\"seat\\\"\\\\ next !\"}\n");
}

// A record path beyond 1,024 characters is refused rather than cut; the
// reply is still written beside it.
TEST_F(Handoff, ALongerRecordPathFailsTheHandoff) {
  std::string folder = dir_;
  // Grows the folder to 1013 characters in pieces of at most 200, since file systems commonly
  // limit a single name to 255. From 30 characters the lengths run 231, 432, 633, 834, 1013. A
  // slash and eleven letters then bring the path to 1025, one over the limit.
  while (folder.size() < 1025 - 12) {
    folder += "/" + std::string(std::min<size_t>(200, 1025 - 12 - folder.size() - 1), 'd');
    fs::create_directory(folder);
  }
  std::string path = folder + "/";
  path += std::string(1025 - path.size(), 'r');
  ASSERT_EQ(path.size(), 1025u);
  write(path, "{}");
  EXPECT_EQ(run(path), 1);
  EXPECT_EQ(err_, "netplay handoff: cannot read the launch record: its path is longer than 1024 bytes\n");
  const std::string status = read(path + ".status");
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(status.rfind("{\"ok\":false,\"why\":\"cannot read the launch record: its path is longer", 0), 0u);
  // The parser was never reached: the path is refused before any content is handed over.
  EXPECT_TRUE(g_script.seen_record.empty());
}

// The variable is taken out of the environment before the hand-off, so a
// relaunched process does not hand off again.
TEST_F(Handoff, TheEnvironmentVariableIsRemoved) {
  setenv("RECOMP_NETPLAY_LAUNCH", record_.c_str(), 1);
  testing::internal::CaptureStderr();
  // The window argument is null, so the result 0 has to come from the hand-off that the variable
  // triggers.
  const int code = run_launcher_window(nullptr, "t", &settings_, &host_, nullptr, "/games/v.sfc", output_,
                                       sizeof output_);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(std::getenv("RECOMP_NETPLAY_LAUNCH"), nullptr);
  EXPECT_EQ(read(record_ + ".status"), "{\"ok\":true}\n");
}

// Answer 2 means no launcher ran. The caller's settings and output buffer must come back
// unchanged, so it can carry on with what it had.
TEST(LauncherEntry, InWindowWithoutAWindowAnswersNoLauncher) {
  LauncherSettings settings{};
  settings.volume = 42;
  LauncherSettings before = settings;
  char out[16] = "x";
  EXPECT_EQ(run_launcher_in_window(nullptr, "t", &settings, nullptr, ".", "a.sfc", out, sizeof out), 2);
  EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
  EXPECT_STREQ(out, "x");
}

// The result is 0 for no flag, 1 for launcher and 2 for no launcher, and the last flag wins.
// Recognised flags are removed from argv in place, but everything from "--" onwards is kept, flags
// included.
TEST(LauncherEntry, ParseLauncherArgs) {
  struct Case {
    std::vector<const char*> args;
    int choice;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {{"prog", "--skip-launcher", "--launcher"}, 1, {"prog"}},
      {{"prog", "--launcher", "a.sfc", "--no-launcher"}, 2, {"prog", "a.sfc"}},
      {{"prog", "--", "--launcher"}, 0, {"prog", "--", "--launcher"}},
      {{"prog", "x", "--launcher", "--", "--no-launcher"}, 1, {"prog", "x", "--", "--no-launcher"}},
      {{"prog"}, 0, {"prog"}},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    // main's argv ends in a null pointer at argv[argc]. The filter has to keep that true after
    // shortening the list, which the last check in the loop confirms.
    argv.push_back(nullptr);
    int argc = (int)c.args.size();
    EXPECT_EQ(parse_launcher_args(&argc, argv.data()), c.choice);
    // Stops the test on a wrong count, since the loop below indexes the expected list by argc.
    ASSERT_EQ(argc, (int)c.left.size());
    for (int i = 0; i < argc; ++i) EXPECT_EQ(argv[i], c.left[i]);
    EXPECT_EQ(argv[argc], nullptr);
  }
  char* with_null[] = {const_cast<char*>("p"), nullptr, const_cast<char*>("--launcher")};
  int argc = 3;
  EXPECT_EQ(parse_launcher_args(&argc, with_null), 0);
  EXPECT_EQ(argc, 3) << "a null argument changes nothing";
  EXPECT_EQ(parse_launcher_args(nullptr, with_null), 0);
  // An explicit choice beats the second argument: 2 skips despite false, and 1 does not skip
  // despite true. With choice 0 the second argument decides.
  EXPECT_TRUE(launcher_should_skip(2, false));
  EXPECT_FALSE(launcher_should_skip(1, true));
  EXPECT_TRUE(launcher_should_skip(0, true));
}

TEST(LauncherEntry, AssetsFolderOfABasePath) {
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/entry_assets_XXXXXX";
  const std::string game = mkdtemp(tmpl);
  const std::string bare = game + "/bare";
  fs::create_directory(game + "/assets");
  fs::create_directory(bare);
  char out[4096];
  // The result is the length of the path written: trailing slashes are dropped and "/assets" adds
  // 7. Without such a subfolder the base itself is returned, as the next case shows.
  EXPECT_EQ(launcher_assets_dir((game + "///").c_str(), out, sizeof out), game.size() + 7);
  EXPECT_EQ(std::string(out), game + "/assets");
  EXPECT_GT(launcher_assets_dir((bare + "///").c_str(), out, sizeof out), 0u);
  EXPECT_EQ(std::string(out), bare);
  // Trimming slashes must not eat the root itself, which would leave an empty path.
  EXPECT_EQ(launcher_assets_dir("/", out, sizeof out), 1u);
  EXPECT_EQ(launcher_assets_dir((bare + "/").c_str(), out, 4), 0u) << "a result that does not fit";
  EXPECT_STREQ(out, "");
  EXPECT_EQ(launcher_assets_dir("", out, sizeof out), 0u);
  EXPECT_EQ(launcher_assets_dir(std::string(4096, 'a').c_str(), out, sizeof out), 0u);
  fs::remove_all(game);
}

// The folder part ends at the last separator of either kind. In the mixed row that is the forward
// slash, and the earlier backslash is carried over untouched.
TEST(LauncherEntry, TheWindowIniLivesBesideConfigIni) {
  struct Case {
    const char* config;
    const char* want;
  };
  const Case cases[] = {{"config.ini", "launcher-window.ini"},
                        {"/a/b/config.ini", "/a/b/launcher-window.ini"},
                        {"C:\\games\\config.ini", "C:\\games\\launcher-window.ini"},
                        {"a\\b/c.ini", "a\\b/launcher-window.ini"}};
  for (const Case& c : cases) {
    LauncherHostConfig host{};
    host.config_path = c.config;
    char out[1024];
    ASSERT_TRUE(launcher_window_ini_path(&host, out, sizeof out)) << c.config;
    EXPECT_STREQ(out, c.want);
  }
}

// The built executable's path is refused, not cut, when it does not fit:
// the rebuild runs whatever the path names.
TEST(LauncherEntry, ALongRelaunchPathIsRefused) {
  EXPECT_FALSE(launcher_set_relaunch_path(std::string(1100, 'x').c_str()));
  // The old text proves that a failed read empties the buffer, so a caller that ignores the result
  // does not run a leftover path.
  char out[2048] = "stale";
  EXPECT_FALSE(launcher_relaunch_path(out, sizeof out));
  EXPECT_STREQ(out, "");
  ASSERT_TRUE(launcher_set_relaunch_path("/opt/game/new"));
  // The stored path needs 14 bytes with its terminator, so 8 cannot hold it.
  char small[8] = "stale";
  EXPECT_FALSE(launcher_relaunch_path(small, sizeof small));
  EXPECT_STREQ(small, "");
  // The path outlives this test in shared state, so it is cleared for whatever runs next.
  launcher_set_relaunch_path(nullptr);
}

// The first variable decides when it is set and not empty, where "0" is off and "yes" is on. Unset
// or empty, it yields to the second.
TEST(LauncherEntry, BootTimingSwitch) {
  struct Case {
    const char* psx;
    const char* kvt;
    bool on;
  };
  const Case cases[] = {{nullptr, nullptr, false}, {nullptr, "1", true},  {nullptr, "0", false},
                        {"0", "1", false},         {"", "1", true},       {"yes", "0", true}};
  for (const Case& c : cases) {
    c.psx ? setenv("PSX_LAUNCHER_BOOT_TIMING", c.psx, 1) : unsetenv("PSX_LAUNCHER_BOOT_TIMING");
    c.kvt ? setenv("KVT_BOOT_TIMING", c.kvt, 1) : unsetenv("KVT_BOOT_TIMING");
    // Has to come after the variables are set and before the first mark, so that each row is
    // judged by its own environment.
    launcher_boot_timing_reset_for_test();
    testing::internal::CaptureStderr();
    launcher_boot_mark("qvx:test");
    launcher_boot_mark(nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.on) {
      // The elapsed time differs on each run, so only the fixed prefix and the labels are
      // compared. A null label prints as a question mark.
      EXPECT_EQ(err.rfind("[boot-timing] +", 0), 0u) << err;
      EXPECT_NE(err.find("  qvx:test\n"), std::string::npos) << err;
      EXPECT_NE(err.find("  ?\n"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
  unsetenv("PSX_LAUNCHER_BOOT_TIMING");
  unsetenv("KVT_BOOT_TIMING");
  launcher_boot_timing_reset_for_test();
}

// Unlike the paths above, a long version text is cut, here from 200 to 127 characters, and null
// clears it.
TEST(LauncherEntry, VersionText) {
  launcher_set_version_text(std::string(200, 'v').c_str());
  EXPECT_EQ(std::strlen(launcher_version_text()), 127u);
  launcher_set_version_text(nullptr);
  EXPECT_STREQ(launcher_version_text(), "");
}

TEST(LauncherEntryPoints, PathsAndTheAssetsRoot) {
  EXPECT_EQ(path_with_forward_slashes("a\\b\\c"), "a/b/c");
  EXPECT_EQ(path_with_forward_slashes("a/b"), "a/b");
  EXPECT_EQ(path_with_forward_slashes(nullptr), "");
  launcher_set_assets_root("/opt/game");
  EXPECT_EQ(launcher_assets_root(), "/opt/game");
  launcher_set_assets_root(nullptr);
  EXPECT_EQ(launcher_assets_root(), "");
  EXPECT_STREQ(launcher_backend_name(), "Dear ImGui");
}

TEST(LauncherEntryPoints, BuiltinBrowserFinish) {
  // A reference to the one shared state, so the checks below see whatever the finish call or a
  // completion changes.
  BuiltinBrowserState& s = builtin_browser_state();
  s.open = 1;
  s.mode = 2;
  std::snprintf(s.folder, sizeof s.folder, "/home");
  builtin_browser_finish("/home/x");  // no completion: only closes
  EXPECT_EQ(s.open, 0);
  EXPECT_STREQ(s.folder, "");
  EXPECT_STREQ(s.title, "Select file");

  std::vector<std::string> got;
  s.open = 1;
  s.patterns = {"a", "b"};
  // Opens a second choice from inside the first completion. The finish call must take the function
  // out of the state and reset the state before calling it; otherwise the new assignment would
  // destroy the running function, or a later reset would wipe the new request.
  s.completion = [&got](const char* path) {
    got.push_back(path ? path : "(cancel)");
    BuiltinBrowserState& again = builtin_browser_state();
    // A follow-up choice: the state is fresh when the completion runs.
    EXPECT_EQ(again.open, 0);
    EXPECT_TRUE(again.patterns.empty());
    EXPECT_FALSE(again.completion);
    again.open = 1;
    std::snprintf(again.title, sizeof again.title, "Second");
    again.completion = [&got](const char* p) { got.push_back(std::string("second:") + (p ? p : "(cancel)")); };
  };
  builtin_browser_finish("/home/x");
  // Still open after the call returns, so nothing is reset once the completion has run.
  EXPECT_EQ(s.open, 1);
  EXPECT_STREQ(s.title, "Second");
  // Null reports a cancel, and it reaches the second completion only; the first is not called
  // again.
  builtin_browser_finish(nullptr);
  EXPECT_EQ(got, (std::vector<std::string>{"/home/x", "second:(cancel)"}));
  EXPECT_EQ(s.open, 0);
}

}  // namespace
