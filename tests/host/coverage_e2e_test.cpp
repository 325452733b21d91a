// End to end through the hosts: tier-2 capture switched on by the
// environment and off by the command line, the normal-play bundle a
// descriptor asks for, and the runtime's BMP frame dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"
#include "tests/host/json_check.h"

namespace {

namespace fs = std::filesystem;

// Fixture for runs of a host program as a child process. Each test builds an environment with
// env(), starts the child with run(), then checks its exit status, its stderr text and the files
// it left under the test's own folder.
class CoverageE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("t.ini"), entry_test_config());
  }
  // The coverage folders of this run: all inside the test's folder.
  std::vector<std::pair<std::string, const char*>> env(std::vector<std::pair<std::string, const char*>> more = {}) {
    // The returned entries hold raw pointers into these member strings, so the list stays usable
    // only while the fixture lives and until env() is called again, which assigns the strings
    // anew.
    home_ = path("home");
    state_ = path("state");
    cov_ = path("cov");
    bundles_ = path("bundles");
    // The null entries keep coverage settings from the developer's own shell out of the child, so
    // a test sees only the switches it passes itself.
    std::vector<std::pair<std::string, const char*>> e = {
        {"HOME", home_.c_str()},
        {"XDG_STATE_HOME", state_.c_str()},
        {"QUILLON_COVERAGE_DIR", cov_.c_str()},
        {"QUILLON_COVERAGE_BUNDLE_DIR", bundles_.c_str()},
        {"QUILLON_TIER2", nullptr},
        {"QUILLON_TIER2_CAPTURE", nullptr},
        {"QUILLON_TIER2_JOURNAL", nullptr},
        {"QUILLON_TIER2_MANIFEST", nullptr},
    };
    // Entries in more go last and may repeat a name set above: the state folder test passes
    // QUILLON_COVERAGE_DIR again as null. This relies on a later entry overriding an earlier one.
    e.insert(e.end(), more.begin(), more.end());
    return e;
  }
  ChildResult run(const char* exe, int frames, const std::vector<std::pair<std::string, const char*>>& e,
                  std::vector<std::string> extra = {}) {
    // The config is named relative to dir_, which is handed to run_child along with the arguments.
    std::vector<std::string> args = {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224",
                                     "--exit-at-frame", std::to_string(frames)};
    // The extra options go in before the image, which stays the last argument.
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(ENTRY_CAPTURE_IMAGE);
    return run_child(exe, args, dir_, e);
  }
  // The one file with this suffix under a folder.
  static std::string only_file(const std::string& folder, const std::string& suffix) {
    // Returns an empty string both for no match and for several, so a non-empty result also proves
    // there is exactly one. A folder that does not exist makes the iterator throw, which fails the
    // test.
    std::string found;
    int n = 0;
    for (const auto& f : fs::recursive_directory_iterator(folder)) {
      const std::string p = f.path();
      // The size check comes first because the subtraction would wrap around for a path shorter
      // than the suffix.
      if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) {
        found = p;
        n++;
      }
    }
    return n == 1 ? found : "";
  }
  // Backing storage for the pointers env() hands out; tests also read these paths to check what
  // the child did or did not create.
  std::string home_, state_, cov_, bundles_;
};

TEST_F(CoverageE2E, EnvironmentCaptureJournalsTheCallGapAndCostsAtExit) {
  const ChildResult r = run(HOST_TEST_EXE, 20, env({{"QUILLON_TIER2", "1"}}));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("[coverage] enabled (environment); export: " + cov_ + "/host-test/host-test_"), std::string::npos)
      << r.err;
  const std::string journal = only_file(cov_, ".jsonl");
  ASSERT_FALSE(journal.empty());
  const std::string rows = read(journal);
  // The image's JSR to its SPC upload has no native body.
  EXPECT_NE(rows.find("\"site_kind\":\"call_gap\""), std::string::npos) << rows;
  // Dropping the last letter turns the journal's .jsonl name into the .json manifest beside it.
  const std::string manifest = journal.substr(0, journal.size() - 1);
  const std::string text = read(manifest);
  ASSERT_TRUE(JsonCheck::valid(text)) << text.substr(0, 2000);
  // The match includes the opening of the array, so the list must be non-empty and start with an
  // instruction record. Its position is where the search for the reset target begins, so an
  // address earlier in the manifest cannot satisfy that check.
  const size_t costs = text.find("\"costs\":[\n  {\"record_kind\":\"instruction\"");
  ASSERT_NE(costs, std::string::npos) << text.substr(0, 2000);
  // The reset target's first instruction ran interpreted.
  EXPECT_NE(text.find("\"target_pc24\":\"0x008000\"", costs), std::string::npos);
  // With QUILLON_COVERAGE_DIR set, neither the home nor the state folder may be touched.
  EXPECT_FALSE(fs::exists(home_));
  EXPECT_FALSE(fs::exists(state_));
}

// The capture goes into the user's state folder (XDG_STATE_HOME, else
// ~/.local/state), made with its missing parents, private, and named once;
// a folder that cannot be made is named with its path and reason.
TEST_F(CoverageE2E, TheCaptureFolderIsTheUsersStateFolder) {
  write(path("file"), "x");
  const std::string deep = path("not/made/yet"), home_state = path("home/.local/state"), blocked = path("file/state");
  const struct {
    const char* name;
    const char* state;  // XDG_STATE_HOME
    std::string folder;  // where the capture goes, empty: nowhere
    std::string line;
  } cases[] = {
      {"a state folder not made yet", deep.c_str(), deep + "/quillon-coverage/host-test",
       "[coverage] enabled (launch); export: " + deep + "/quillon-coverage/host-test/host-test_"},
      {"no state folder named", nullptr, home_state + "/quillon-coverage/host-test",
       "[coverage] enabled (launch); export: " + home_state + "/quillon-coverage/host-test/host-test_"},
      {"a relative state folder", "rel/state", home_state + "/quillon-coverage/host-test",
       "[coverage] enabled (launch); export: " + home_state + "/quillon-coverage/host-test/host-test_"},
      {"a file in the way", blocked.c_str(), "",
       "[coverage] cannot create the capture folder " + blocked + "/quillon-coverage/host-test (" + path("file") +
           ": Not a directory); nothing is captured\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must start without its folders. The second and third cases share one under home,
    // and a journal left by the former would make only_file see two and return nothing.
    fs::remove_all(path("not"));
    fs::remove_all(path("home"));
    const ChildResult r =
        run(HOST_TEST_EXE, 5, env({{"QUILLON_COVERAGE_DIR", nullptr}, {"XDG_STATE_HOME", c.state}}),
            {"--coverage-capture=on"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const size_t at = r.err.find(c.line);
    EXPECT_NE(at, std::string::npos) << r.err;
    // The search starts just past the expected line, so a second announcement fails. For the
    // blocked case it also rejects a claim of being enabled after the refusal. If the line was not
    // found, at + 1 wraps to 0 and the whole text is searched.
    EXPECT_EQ(r.err.find("[coverage] enabled", at + 1), std::string::npos) << "named once\n" << r.err;
    // A relative XDG_STATE_HOME must be ignored, not resolved against the working folder.
    EXPECT_FALSE(fs::exists(path("rel")));
    if (c.folder.empty()) continue;
    EXPECT_FALSE(only_file(c.folder, ".jsonl").empty());
    // Masking with perms::all leaves just the permission bits, which must be 0700 here and on the
    // quillon-coverage folder above.
    EXPECT_EQ(fs::status(c.folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(fs::path(c.folder).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  }
}

// A fixed manifest in a folder that does not exist, or at a folder, is
// named with its reason, and no export is claimed kept that never was;
// the run itself goes on.
TEST_F(CoverageE2E, AManifestThatCannotBeWrittenSaysWhy) {
  fs::create_directories(path("folder"));
  const std::pair<std::string, std::string> cases[] = {
      {path("missing/m.json"), "(No such file or directory)"}, {path("folder"), "(Is a directory)"}};
  for (const auto& [manifest, why] : cases) {
    SCOPED_TRACE(manifest);
    const ChildResult r =
        run(HOST_TEST_EXE, 5, env({{"QUILLON_TIER2", "1"}, {"QUILLON_TIER2_MANIFEST", manifest.c_str()}}));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("[coverage] checkpoint failed; nothing exported: " + manifest + " " + why + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("previous export retained"), std::string::npos) << r.err;
  }
}

// The environment asks for capture and the command line refuses it; the refusal must win before
// even the capture folder is made.
TEST_F(CoverageE2E, LaunchValueOffOverridesTheEnvironment) {
  const ChildResult r = run(HOST_TEST_EXE, 5, env({{"QUILLON_TIER2", "Yes"}}), {"--coverage-capture=off"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(fs::exists(cov_));
  EXPECT_EQ(r.err.find("[coverage] enabled"), std::string::npos) << r.err;
}

TEST_F(CoverageE2E, DescriptorBundleSpansTheRun) {
  // Autosave writes the first slot at shutdown, before the bundle closes.
  write(path("t.ini"), std::string(entry_test_config()) + "[General]\nAutosave = 1\n");
  // Nothing in this environment switches capture on, so the bundle comes from the program's own
  // descriptor.
  const ChildResult r = run(COVERAGE_HOST_EXE, 30, env());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("[coverage] normal-play bundle: " + bundles_ + "/save_"), std::string::npos) << r.err;
  const std::string summary = only_file(bundles_, "/coverage_proof_summary.json");
  ASSERT_FALSE(summary.empty());
  const std::string folder = fs::path(summary).parent_path();
  EXPECT_EQ(folder.substr(folder.size() - 3), "_00");
  const std::string text = read(summary);
  EXPECT_TRUE(JsonCheck::valid(text)) << text;
  EXPECT_NE(text.find("\"frames\":30,\"saves_copied\":1,"), std::string::npos) << text;
  // Checked first because two empty reads would compare equal below.
  ASSERT_FALSE(read(path("saves/save0.sav")).empty());
  EXPECT_EQ(read(folder + "/saves/save0.sav"), read(path("saves/save0.sav")));
  EXPECT_NE((r.out + r.err).find("after 30 frames"), std::string::npos);
  EXPECT_TRUE(JsonCheck::valid(read(folder + "/tier2_coverage-host.json")));
  EXPECT_TRUE(fs::exists(folder + "/tier2_coverage-host.jsonl"));
  EXPECT_TRUE(fs::is_directory(folder + "/saves"));
  EXPECT_FALSE(fs::exists(cov_)) << "the capture went into the bundle";
}

// Unlike a state folder that cannot be made, where the run goes on and exits with 0, a bundle
// folder that cannot be made ends the program with status 1.
TEST_F(CoverageE2E, ABundleThatCannotBeCreatedIsFatal) {
  write(path("file"), "x");
  const std::string bad = path("file/sub");
  const ChildResult r = run(COVERAGE_HOST_EXE, 5, env({{"QUILLON_COVERAGE_BUNDLE_DIR", bad.c_str()}}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error: Unable to create the coverage capture folder"), std::string::npos) << r.err;
}

TEST_F(CoverageE2E, FrameBmpFolderEverySixtyFrames) {
  const std::string bmp = path("bmp");
  fs::create_directory(bmp);
  // With 130 frames, a start of 0 and a step of 60, the dumps fall on frames 0, 60 and 120; the
  // next would be 180, past the end.
  const ChildResult r = run(HOST_TEST_EXE, 130, env({{"QUILLON_FRAME_BMP_DIR", bmp.c_str()},
                                                     {"QUILLON_FRAME_BMP_START", "0"},
                                                     {"QUILLON_FRAME_BMP_STEP", "60"}}));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(bmp)) names.push_back(f.path().filename());
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame_000000.bmp", "frame_000060.bmp", "frame_000120.bmp"}));
  const std::string b = read(bmp + "/frame_000120.bmp");
  // A 54-byte header, then four bytes per pixel: 54 + 229376 = 229430 bytes.
  ASSERT_EQ(b.size(), 54u + 256u * 224u * 4u);
  // Offset 22 of a BMP holds the height; a negative value means the rows are stored top to bottom.
  EXPECT_EQ((int32_t)entry_le32(b, 22), -224);
  // The cast matters where char is signed, since 255 would otherwise read as -1.
  EXPECT_EQ((uint8_t)b[54], 255) << "the blue backdrop, B first";
}

}  // namespace
