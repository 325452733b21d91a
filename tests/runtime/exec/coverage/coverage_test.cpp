// Tier-2 coverage on the machine: how capture is decided, where its files
// go, the journal rows, the checkpoint and its cost order, the work-RAM
// routines, and the normal-play bundle. Every case runs with HOME,
// XDG_STATE_HOME, QUILLON_COVERAGE_DIR and QUILLON_COVERAGE_BUNDLE_DIR in a
// temporary folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/exec/coverage/coverage.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/host/json_check.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

namespace fs = std::filesystem;

// Cleared before and after each case, so settings from the calling shell or an earlier case cannot
// decide a result. HOME and the folder variables are not listed because SetUp overwrites them each
// time.
const char* const kEnv[] = {"QUILLON_TIER2",          "QUILLON_TIER2_CAPTURE", "QUILLON_TIER2_JOURNAL",
                            "QUILLON_TIER2_MANIFEST", "QUILLON_TIER2_VERBOSE", "QUILLON_COVERAGE_PROOF_DIR"};

// A file that cannot be opened reads as an empty string, so a check that needs the file to exist
// has to ask for that separately.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Counts newlines, so a last row cut off before its newline is not counted.
int lines_of(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

class CoverageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array.
    char tmpl[] = "/tmp/coverage_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    for (const char* v : kEnv) unsetenv(v);
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir_ + "/state").c_str(), 1);
    setenv("QUILLON_COVERAGE_DIR", (dir_ + "/cov").c_str(), 1);
    setenv("QUILLON_COVERAGE_BUNDLE_DIR", (dir_ + "/bundles").c_str(), 1);
    // The second argument is the configuration's choice and the third the launch choice; -1 means
    // that source has no opinion.
    coverage_configure(0, -1, -1);
    coverage_set_mod_request(false);
    coverage_set_default(false);
    fresh_identity();
  }
  // Capture is turned off and the paths are forgotten before the folder is removed, so later calls
  // have no reason to write into it. The error_code form of remove_all keeps a failed removal from
  // throwing.
  void TearDown() override {
    for (const char* v : kEnv) unsetenv(v);
    coverage_configure(0, -1, -1);
    coverage_set_default(false);
    coverage_set_mod_request(false);
    fresh_identity();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A new identity, as SnesInit gives one: the tables start over and the
  // paths are forgotten, so each case resolves its own.
  static void fresh_identity() {
    // The counter becomes a 64-digit string, so each call in the process gives a different
    // identity; the 65th byte holds the terminator.
    static int n;
    char sha[65];
    snprintf(sha, sizeof sha, "%064d", ++n);
    coverage_reset();
    coverage_set_identity(sha, "main", "", "lorom");
  }
  // The environment is read by coverage_configure, so the variable must be set first. A failed
  // ASSERT here ends only this helper, not the case that called it.
  void capture_on() {
    setenv("QUILLON_TIER2", "1", 1);
    coverage_configure(0, -1, -1);
    ASSERT_TRUE(coverage_capture_active());
  }
  std::string dir_;
};

// The sources rank launch, environment, configuration, mod request, default, and the first one
// with an opinion decides and is named as the source. For example, configuration 0 with a mod
// request and default both on gives off from "config", while configuration 1 with QUILLON_TIER2
// set to off gives off from "environment".
TEST_F(CoverageTest, ResolutionOrder) {
  struct Case {
    int config, launch;
    bool mod, dflt;
    const char *capture, *tier2, *journal;
    bool on;
    const char* source;
  };
  const Case cases[] = {
      {-1, -1, false, false, nullptr, nullptr, nullptr, false, "default"},
      {-1, -1, false, true, nullptr, nullptr, nullptr, true, "default"},
      {-1, -1, true, false, nullptr, nullptr, nullptr, true, "mod"},
      {0, -1, true, true, nullptr, nullptr, nullptr, false, "config"},
      {1, -1, false, false, nullptr, nullptr, nullptr, true, "config"},
      {0, -1, false, false, nullptr, "Yes", nullptr, true, "environment"},
      {1, -1, false, false, nullptr, "off", nullptr, false, "environment"},
      {1, -1, false, false, "no", "yes", nullptr, false, "environment"},  // _CAPTURE first
      {0, -1, false, false, nullptr, "maybe", nullptr, false, "config"},
      {0, -1, false, false, nullptr, "maybemaybe", nullptr, false, "config"},
      {0, -1, false, false, nullptr, nullptr, "j.jsonl", true, "journal environment"},
      {0, -1, false, false, nullptr, nullptr, "0", false, "config"},
      {-1, 0, false, false, nullptr, "Yes", nullptr, false, "launch"},
      {0, 1, false, false, nullptr, "off", nullptr, true, "launch"},
  };
  for (const Case& c : cases) {
    // A null value unsets the variable, so a setting from an earlier row cannot carry over.
    auto put = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    put("QUILLON_TIER2_CAPTURE", c.capture);
    put("QUILLON_TIER2", c.tier2);
    put("QUILLON_TIER2_JOURNAL", c.journal);
    coverage_set_mod_request(c.mod);
    coverage_set_default(c.dflt);
    testing::internal::CaptureStderr();
    coverage_configure(0, c.config, c.launch);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string what = std::string(c.tier2 ? c.tier2 : "-") + " config " + std::to_string(c.config);
    EXPECT_EQ(coverage_capture_active(), c.on) << what;
    EXPECT_STREQ(coverage_enable_source(), c.source) << what;
    // Both unreadable values fall through to the configuration, but this exact warning is expected
    // for "maybe" alone; the quotes in the search text keep "maybemaybe" from matching it.
    const bool warned = err.find("[coverage] invalid boolean 'maybe'; override ignored\n") != std::string::npos;
    EXPECT_EQ(warned, c.tier2 && std::string(c.tier2) == "maybe") << what << err;
    // Back to off without a disable function writing anything.
    unsetenv("QUILLON_TIER2_CAPTURE");
    unsetenv("QUILLON_TIER2");
    unsetenv("QUILLON_TIER2_JOURNAL");
    coverage_set_mod_request(false);
    coverage_set_default(false);
    coverage_configure(0, -1, -1);
  }
}

TEST_F(CoverageTest, JournalPathFollowsTheManifest) {
  capture_on();
  const struct {
    // A name ending in .json gains just an l; one with another ending, or none, gets .jsonl
    // appended whole.
    const char *manifest, *journal;
  } cases[] = {{"/m.json", "/m.jsonl"}, {"/m", "/m.jsonl"}, {"/m.txt", "/m.txt.jsonl"}};
  for (const auto& c : cases) {
    setenv("QUILLON_TIER2_MANIFEST", (dir_ + c.manifest).c_str(), 1);
    // A resolved path is remembered until the identity changes, so without this the second row
    // would still see the first row's path.
    fresh_identity();
    EXPECT_EQ(coverage_journal_path("t"), dir_ + c.journal) << c.manifest;
  }
  // Without a fixed manifest: a private folder per title, named by capture.
  unsetenv("QUILLON_TIER2_MANIFEST");
  fresh_identity();
  const std::string manifest = coverage_manifest_path("My Game!");
  // The space and the exclamation mark each become an underscore, giving the folder My_Game_. The
  // file name starts with that same text, and only its beginning is compared because the rest is
  // made at run time.
  EXPECT_EQ(manifest.rfind(dir_ + "/cov/My_Game_/My_Game__", 0), 0u) << manifest;
  EXPECT_EQ(coverage_journal_path("My Game!"), manifest + "l");
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/cov/My_Game_").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Four rows come from six calls: the new site, its first completed outcome, its first observed
// outcome, and the second site. The repeated visit and the second completion add none.
TEST_F(CoverageTest, OneRowPerNewSiteAndPerFirstOutcome) {
  capture_on();
  const std::string journal = coverage_journal_path("unknown");
  ASSERT_GE(coverage_site(0x008123, 0x009000, 3, 0, -1), 0);
  coverage_site_outcome(0x008123, 0x009000, 3, 0, COVERAGE_OUTCOME_COMPLETED);
  coverage_site(0x008123, 0x009000, 3, 0, -1);
  coverage_site_outcome(0x008123, 0x009000, 3, 0, COVERAGE_OUTCOME_COMPLETED);
  coverage_site_outcome(0x008123, 0x009000, 3, 0, COVERAGE_OUTCOME_OBSERVED);
  // No coverage_site call came before this one: the outcome creates the site by itself. The mx
  // value 1 sets only the X bit, hence M0X1, where 3 would be M1X1.
  coverage_site_outcome(0x008130, 0x009100, 1, 3, COVERAGE_OUTCOME_OBSERVED);  // a call gap
  // Rows have to be flushed before the file is read back through a separate stream.
  coverage_journal_flush();
  const std::string rows = slurp(journal);
  ASSERT_EQ(lines_of(rows), 4) << rows;
  std::istringstream in(rows);
  std::string line;
  int completed_rows = 0;
  while (std::getline(in, line)) {
    EXPECT_TRUE(JsonCheck::valid(line)) << line;
    EXPECT_EQ(line.rfind("{\"schema\":\"quillon tier2 discovery v2\",", 0), 0u) << line;
    completed_rows += line.find("\"completed_hits\":1,") != std::string::npos;
  }
  EXPECT_EQ(completed_rows, 1) << rows;
  EXPECT_NE(rows.find("\"site_pc24\":\"0x008130\",\"target_pc24\":\"0x009100\",\"entry_mx\":\"M0X1\",\"emulation\":0,"
                      "\"site_kind\":\"call_gap\""),
            std::string::npos)
      << rows;
}

TEST_F(CoverageTest, CheckpointIsJsonWithCostsInSlotOrder) {
  capture_on();
  setenv("QUILLON_TIER2_MANIFEST", (dir_ + "/m.json").c_str(), 1);
  fresh_identity();
  // Slot = (E + processor * 97 + mx * 17 - PC * 34383) mod 2^17: $008004
  // lands at 26,359 and $008002 at 95,125, so the higher PC comes first.
  auto slot = [](uint32_t pc) { return (3u * 17u - pc * 34383u) & 0x1FFFFu; };
  ASSERT_EQ(slot(0x008004), 26359u);
  ASSERT_EQ(slot(0x008002), 95125u);
  // The higher PC is sampled second, so the order checked below cannot come from the order of
  // insertion.
  coverage_cost_sample_cpu(0x008002, 3, 0, 2);
  coverage_cost_sample_cpu(0x008004, 3, 0, 3);
  coverage_cost_sample_cpu(0x008004, 3, 0, 3);
  coverage_site(0x008010, 0x009000, 3, 1, -1);
  coverage_manifest_write("unknown");
  const std::string text = slurp(dir_ + "/m.json");
  EXPECT_TRUE(JsonCheck::valid(text)) << text;
  EXPECT_NE(text.find("\"checkpoint_complete\":true}\n"), std::string::npos);
  EXPECT_NE(text.find("\"distinct_sites\":1,"), std::string::npos) << text;
  // Two samples of 3 cycles at the same address add up in one entry: 2 instructions and 6 cycles.
  const size_t four = text.find("\"target_pc24\":\"0x008004\",\"entry_mx\":\"M1X1\",\"emulation\":0,"
                                "\"interpreted_instructions\":2,\"guest_cycles\":6}");
  const size_t two = text.find("\"target_pc24\":\"0x008002\"");
  ASSERT_NE(four, std::string::npos) << text;
  ASSERT_NE(two, std::string::npos) << text;
  EXPECT_LT(four, two);
  // The checkpoint is written under the .tmp name and renamed over the manifest, so after a
  // success no temporary file is left.
  EXPECT_FALSE(fs::exists(dir_ + "/m.json.tmp"));
}

// The manifest must at each moment be either the old export or the complete new one. The case
// stops a writer for certain before its rename and then compares the manifest byte for byte.
TEST_F(CoverageTest, AKillBetweenWriteAndRenameKeepsThePreviousCheckpoint) {
  capture_on();
  const std::string manifest = dir_ + "/m.json";
  setenv("QUILLON_TIER2_MANIFEST", manifest.c_str(), 1);
  fresh_identity();
  coverage_site(0x008010, 0x009000, 3, 1, -1);
  coverage_manifest_write("unknown");
  const std::string before = slurp(manifest);
  ASSERT_TRUE(JsonCheck::valid(before));
  // Enough sites that the checkpoint outgrows a pipe, and the temporary
  // file a pipe: the writer blocks mid-write, where it is killed.
  for (uint32_t i = 0; i < 3000; i++) coverage_site(0x008100 + i, 0x009000, 3, 1, -1);
  const std::string tmp = manifest + ".tmp";
  ASSERT_EQ(mkfifo(tmp.c_str(), 0600), 0);
  // Buffered text would be copied into the child by fork and could then be printed twice.
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    coverage_manifest_write("unknown");
    // _exit skips the exit handlers and stream flushing, which belong to the parent's test run.
    _exit(0);
  }
  // Opening a pipe for reading waits until the child opens it for writing, so the two processes
  // meet here without a sleep.
  FILE* reader = fopen(tmp.c_str(), "r");
  ASSERT_NE(reader, nullptr);
  char head[256];
  // Getting these bytes proves the child is inside the write. The reader stays open until the
  // child is dead, because closing it sooner would end the write with an error instead of leaving
  // it blocked.
  ASSERT_EQ(fread(head, 1, sizeof head, reader), sizeof head);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  fclose(reader);
  // Death by signal, not a normal exit, confirms that the child was still writing when it was
  // killed.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(slurp(manifest), before);
  unlink(tmp.c_str());
}

TEST_F(CoverageTest, PlantedLinksAreNotFollowed) {
  capture_on();
  const std::string manifest = dir_ + "/m.json";
  setenv("QUILLON_TIER2_MANIFEST", manifest.c_str(), 1);
  fresh_identity();
  std::ofstream(dir_ + "/victim") << "keep";
  // Both links sit where the code is about to open its own files and point at the same file, so a
  // write through either of them would change its "keep". The journal path is the manifest path
  // plus an l.
  ASSERT_EQ(symlink((dir_ + "/victim").c_str(), (manifest + ".tmp").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "/victim").c_str(), (manifest + "l").c_str()), 0);  // the journal
  testing::internal::CaptureStderr();
  coverage_site(0x008000, 0x009000, 3, 0, -1);
  coverage_manifest_write("unknown");
  const std::string err = testing::internal::GetCapturedStderr();
  // Nothing was exported before, so none is claimed kept.
  EXPECT_NE(err.find("[coverage] checkpoint failed; nothing exported: " + manifest + " ("), std::string::npos) << err;
  EXPECT_EQ(err.find("previous export retained"), std::string::npos) << err;
  EXPECT_NE(err.find("[coverage] cannot open journal: " + manifest + "l"), std::string::npos) << err;
  EXPECT_EQ(slurp(dir_ + "/victim"), "keep");
  // The failed write of the temporary file must also stop the rename, so the link itself never
  // ends up as the manifest.
  EXPECT_FALSE(fs::exists(manifest));
}

// A manifest that cannot be written says its path and the reason, and a
// kept export only when there is one.
TEST_F(CoverageTest, AFailedCheckpointNamesThePathAndTheReason) {
  capture_on();
  fs::create_directory(dir_ + "/folder");
  const struct {
    std::string manifest;
    std::string line;
  } cases[] = {
      {dir_ + "/missing/m.json",
       "[coverage] checkpoint failed; nothing exported: " + dir_ + "/missing/m.json (No such file or directory)"},
      // The journal beside it says its reason too.
      {dir_ + "/missing/m.json",
       "[coverage] cannot open journal: " + dir_ + "/missing/m.jsonl (No such file or directory)"},
      {dir_ + "/folder", "[coverage] checkpoint failed; nothing exported: " + dir_ + "/folder (Is a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manifest);
    setenv("QUILLON_TIER2_MANIFEST", c.manifest.c_str(), 1);
    fresh_identity();
    testing::internal::CaptureStderr();
    coverage_site(0x008000, 0x009000, 3, 0, -1);
    coverage_manifest_write("unknown");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.line + "\n"), std::string::npos) << err;
  }
  // Once written, a later failure keeps the export and says so.
  const std::string manifest = dir_ + "/kept.json";
  setenv("QUILLON_TIER2_MANIFEST", manifest.c_str(), 1);
  fresh_identity();
  coverage_site(0x008000, 0x009000, 3, 0, -1);
  coverage_manifest_write("unknown");
  const std::string before = slurp(manifest);
  ASSERT_FALSE(before.empty());
  // The target of this link does not exist in this case; a dangling link at the temporary name is
  // enough to make the checkpoint fail. The identity is kept, so the code still knows that it
  // exported to this path before.
  ASSERT_EQ(symlink((dir_ + "/victim").c_str(), (manifest + ".tmp").c_str()), 0);
  testing::internal::CaptureStderr();
  coverage_manifest_write("unknown");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[coverage] checkpoint failed; previous export retained: " + manifest + " ("), std::string::npos)
      << err;
  EXPECT_EQ(slurp(manifest), before);
}

// The environment's 0 overrides the configuration's 1. Asking for the manifest path still returns
// a name and logs that capture is disabled, but must not create the folder for it.
TEST_F(CoverageTest, WithCaptureOffNothingIsCreated) {
  setenv("QUILLON_TIER2", "0", 1);
  coverage_configure(0, 1, -1);
  ASSERT_FALSE(coverage_capture_active());
  testing::internal::CaptureStderr();
  const std::string manifest = coverage_manifest_path("t");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[coverage] disabled (environment); export: " + manifest), std::string::npos) << err;
  EXPECT_EQ(coverage_site(0x008000, 0x009000, 3, 0, -1), -1);
  coverage_site_outcome(0x008000, 0x009000, 3, 0, 1);
  coverage_cost_sample_cpu(0x008000, 3, 0, 2);
  coverage_manifest_write("t");
  coverage_tick();
  coverage_journal_close();
  // Counts the entries of the case's own folder. Since HOME, the state folder and the coverage
  // folders all lie below it, a file or folder made in one of them would show up here.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir_), fs::directory_iterator()).size(), 0u);
}

TEST_F(CoverageTest, TheSixtyFifthWorkRamRoutineIsOnlyCounted) {
  ASSERT_TRUE(fd::start(fd::image("fd_bars")));
  capture_on();
  setenv("QUILLON_TIER2_MANIFEST", (dir_ + "/m.json").c_str(), 1);
  fresh_identity();
  // The entries are 16 bytes apart, so the 64 that fit run from $7E2000 to $7E23F0 and the 65th is
  // $7E2400.
  for (uint32_t i = 0; i < 65; i++) coverage_site_outcome(0x008000, 0x7E2000 + 16 * i, 3, 0, 1);
  // A routine already in the full table is still found: its hits go to 2 and the overflow stays at
  // 1.
  coverage_site_outcome(0x008000, 0x7E2000, 3, 0, 1);  // a known one again
  coverage_manifest_write("unknown");
  const std::string text = slurp(dir_ + "/m.json");
  fd::stop();
  EXPECT_TRUE(JsonCheck::valid(text));
  EXPECT_NE(text.find("\"ram_routines_overflow\":1,"), std::string::npos);
  EXPECT_NE(text.find("{\"entry_pc24\":\"0x7E2000\","), std::string::npos);
  EXPECT_NE(text.find("\"hits\":2,"), std::string::npos);
  EXPECT_EQ(text.find("\"entry_pc24\":\"0x7E2400\""), std::string::npos) << "the 65th";
}

// ---- the bundle ----

TEST_F(CoverageTest, BundlesOfOneSecondGetNumberedNames) {
  std::vector<std::string> names;
  for (int attempt = 0; attempt < 3; attempt++) {
    // A folder per attempt: an attempt cut by a change of second leaves its
    // bundles behind, and they would be counted with the next attempt's.
    const std::string base = dir_ + "/bundles" + std::to_string(attempt);
    setenv("QUILLON_COVERAGE_BUNDLE_DIR", base.c_str(), 1);
    names.clear();
    // Bundle names are only as fine as one second, so both bundles must start within the same one
    // to need a number. The clock is read before and after, and an attempt that crosses into the
    // next second is repeated, up to three times.
    const time_t start = time(nullptr);
    for (int i = 0; i < 2; i++) {
      testing::internal::CaptureStderr();
      ASSERT_EQ(coverage_bundle_begin("game-1", "save"), 1);
      coverage_bundle_end(0);
      testing::internal::GetCapturedStderr();
    }
    if (time(nullptr) != start) continue;  // the second changed in between
    for (const auto& e : fs::directory_iterator(base)) names.push_back(e.path().filename());
    break;
  }
  // Names are collected only after an attempt that stayed within one second, so three unlucky
  // attempts end here with an empty list.
  ASSERT_EQ(names.size(), 2u);
  // A folder is listed in no fixed order. The two names differ only in their suffix, so sorting
  // puts _00 first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names[0].substr(names[0].size() - 3), "_00");
  EXPECT_EQ(names[1].substr(names[1].size() - 3), "_01");
  EXPECT_EQ(names[0].rfind("save_", 0), 0u);
}

TEST_F(CoverageTest, BundleCapturesIntoItsFolderAndGivesTheEnvironmentBack) {
  // Set beforehand to show both halves of the rule: the bundle's own paths win while it is open,
  // and this value returns when it ends.
  setenv("QUILLON_TIER2_MANIFEST", "/elsewhere/m.json", 1);
  testing::internal::CaptureStderr();
  ASSERT_EQ(coverage_bundle_begin("game-1", "save"), 1);
  // The refused second call must leave the open bundle as it is; the manifest path asked for below
  // still lies in its folder.
  EXPECT_EQ(coverage_bundle_begin("game-1", "save"), 0) << "one at a time";
  EXPECT_TRUE(coverage_capture_active());
  const std::string manifest = coverage_manifest_path("game-1");
  const std::string bundle = fs::path(manifest).parent_path();
  EXPECT_EQ(manifest, bundle + "/tier2_game-1.json");
  EXPECT_EQ(coverage_journal_path("game-1"), bundle + "/tier2_game-1.jsonl");
  coverage_site(0x008000, 0x009000, 3, 0, -1);
  coverage_bundle_end(42);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[coverage] normal-play bundle: " + bundle + "\n"), std::string::npos) << err;
  EXPECT_STREQ(getenv("QUILLON_TIER2_MANIFEST"), "/elsewhere/m.json");
  // A variable that was unset before the bundle is unset again, not left as an empty string.
  EXPECT_EQ(getenv("QUILLON_TIER2_JOURNAL"), nullptr);
  EXPECT_EQ(getenv("QUILLON_COVERAGE_PROOF_DIR"), nullptr);
  EXPECT_FALSE(coverage_capture_active()) << "capture was off before";
  // The case never asks for a checkpoint itself, so the manifest must have been written by
  // coverage_bundle_end.
  EXPECT_TRUE(JsonCheck::valid(slurp(manifest)));
  EXPECT_EQ(lines_of(slurp(bundle + "/tier2_game-1.jsonl")), 1);
  // The 42 given to coverage_bundle_end appears as frames, and both file names are relative to the
  // bundle's folder, so the folder can be moved as a whole.
  EXPECT_EQ(slurp(bundle + "/coverage_proof_summary.json"),
            "{\"schema\":\"SNES coverage proof bundle v1\",\"proof_level\":\"coverage_bundle_v1\",\"frames\":42,"
            "\"saves_copied\":0,\"manifest\":\"tier2_game-1.json\",\"journal\":\"tier2_game-1.jsonl\"}\n");
  struct stat st;
  ASSERT_EQ(stat(bundle.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A space, an empty label and a path step are refused before a folder is made, so the bundles
// folder must still be missing at the end.
TEST_F(CoverageTest, BundleRefusesNamesAndFolders) {
  EXPECT_EQ(coverage_bundle_begin("my game", "save"), 0);
  EXPECT_EQ(coverage_bundle_begin("game", ""), 0);
  EXPECT_EQ(coverage_bundle_begin("game", "../x"), 0);
  std::ofstream(dir_ + "/file") << "x";
  // The parent is a plain file, so the folder cannot be created. The call has to report 0 and
  // leave capture off, as it was before.
  setenv("QUILLON_COVERAGE_BUNDLE_DIR", (dir_ + "/file/sub").c_str(), 1);
  EXPECT_EQ(coverage_bundle_begin("game", "save"), 0);
  EXPECT_FALSE(fs::exists(dir_ + "/bundles"));
  EXPECT_FALSE(coverage_capture_active());
}

}  // namespace
