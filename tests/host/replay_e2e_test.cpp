// Replay recording and playback end to end on host-test: segments and
// sidecars of a recorded session, discontinuities, the history budget,
// suspension under run-ahead, playback that passes and playback that stops
// at its first divergence or at a damaged segment, the command line, and the
// refused shared temporary folder.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"

namespace {

namespace fs = std::filesystem;

// Each test runs the host-test executable as a child process in its temporary folder, then judges
// it by exit status, stderr text and the files left behind. Tests that look at segments call
// SetEnvDir first: it names the folder that is passed to the child and that the segment lookups
// read.
class ReplayE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("t.ini"), entry_test_config());
    // The same configuration plus one section, so a run with ra.ini differs from one with t.ini in
    // run-ahead only.
    write(path("ra.ini"), std::string(entry_test_config()) + "[General]\nRunAhead = 1\n");
  }
  // host-test headless for `frames` frames, with extra arguments first.
  ChildResult host(const std::vector<std::string>& extra, int frames,
                   std::vector<std::pair<std::string, const char*>> env = {}, const std::string& config = "t.ini",
                   const std::string& exe = HOST_TEST_EXE) {
    std::vector<std::string> args = extra;
    for (const std::string a : {"--config", config.c_str(), "--capture-out", "d", "--capture-size", "256x224"})
      args.push_back(a);
    // Zero frames leaves the limit off, so the run has to end by itself: at the end of a playback
    // or by a quit in a script.
    if (frames > 0) {
      args.push_back("--exit-at-frame");
      args.push_back(std::to_string(frames));
    }
    args.push_back(REPLAY_E2E_IMAGE);
    // The pointer is into the member string, which outlives the child run. With env_dir_ empty
    // nothing is added, and an entry the caller gave for this variable stands.
    if (!env_dir_.empty()) env.push_back({"QUILLON_REPLAY_DIR", env_dir_.c_str()});
    return run_child(exe, args, dir_, env);
  }
  ChildResult record(int frames, std::vector<std::pair<std::string, const char*>> env = {},
                     const std::vector<std::string>& extra = {}, const std::string& config = "t.ini") {
    env.push_back({"QUILLON_REPLAY_RECORD", "1"});
    return host(extra, frames, env, config);
  }
  ChildResult play(const std::string& segment, std::vector<std::pair<std::string, const char*>> env = {},
                   const std::string& config = "t.ini") {
    env.push_back({"QUILLON_REPLAY_RECORD", "0"});
    return host({"--replay-diagnostic", segment}, 0, env, config);
  }
  // Full paths of everything in the replay folder, sidecars included. Directory order is
  // unspecified, so the sort is what lets two listings be compared. A folder that was never
  // created gives an empty list, where the iterator would throw.
  std::vector<std::string> segments() const {
    std::vector<std::string> out;
    if (!fs::exists(env_dir_)) return out;
    for (const auto& e : fs::directory_iterator(env_dir_)) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Finds a segment by its suffix, since the start of the name differs by session: 1 looks for
  // "-000001.replay". Sidecars carry a further extension after that and do not match. An empty
  // string means there is no such segment.
  std::string segment(int n) const {
    char tail[32];
    std::snprintf(tail, sizeof tail, "-%06d.replay", n);
    for (const std::string& f : segments())
      if (f.size() > std::strlen(tail) && f.compare(f.size() - std::strlen(tail), std::string::npos, tail) == 0)
        return f;
    return "";
  }
  // A final newline adds no empty line: "a\nb\n" gives two entries, and so does "a\nb". For the
  // last piece without a newline the length is huge and substr clamps it to the end.
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
      const size_t nl = text.find('\n', at);
      out.push_back(text.substr(at, nl - at));
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
    return out;
  }
  // The segment with line `index` (0-based) replaced, or cut after it.
  void edit(const std::string& file, size_t index, const std::string* replacement) {
    std::vector<std::string> lines = lines_of(read(file));
    ASSERT_LT(index, lines.size());
    if (replacement)
      lines[index] = *replacement;
    else
      lines.resize(index + 1);
    // The text is put together again with a newline after each line, so a cut segment ends on a
    // whole line and not in the middle of a record.
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    write(file, text);
  }
  std::string env_dir_ = "";
  void SetEnvDir() { env_dir_ = path("rep"); }
};

TEST_F(ReplayE2E, RecordingAndPlaybackOfASession) {
  SetEnvDir();
  // The first segment holds 600 executions, so frame 601 is the one that makes a second segment
  // exist.
  const ChildResult r = record(601);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string one = segment(1), two = segment(2);
  ASSERT_FALSE(one.empty()) << r.err;
  ASSERT_FALSE(two.empty());
  size_t starts = 0;
  // Stepping one past each hit counts every occurrence. One is expected although two segments are
  // written: the announcement is made per session, not per segment.
  for (size_t at = 0; (at = r.err.find("[snes-replay] recording ", at)) != std::string::npos; at++) starts++;
  EXPECT_EQ(starts, 1u) << r.err;
  EXPECT_NE(r.err.find("[snes-replay] recording " + one + " (Vororera Voradarevud; background writer; up to one hour / "
                       "256 MiB checkpoints; attach every segment and sidecar of the session)"),
            std::string::npos)
      << r.err;
  const std::vector<std::string> lines = lines_of(read(one));
  ASSERT_EQ(lines.size(), 6u + 1200u);
  EXPECT_EQ(lines[0], "host-test-replay 1");
  EXPECT_EQ(lines[1], "BUILD host-test");
  EXPECT_EQ(lines[2].substr(0, 4), "ROM ");
  EXPECT_EQ(lines[3], "MODS 4778801e");
  EXPECT_EQ(lines[4], "RECORDS -");
  EXPECT_EQ(lines[5].substr(0, 4), "S 0 ");
  size_t inputs = 0, hashes = 0;
  for (size_t i = 6; i < lines.size(); i++) {
    if (lines[i][0] == 'I') {
      EXPECT_EQ(lines[i - 1][0], i == 6 ? 'S' : 'H') << i;
      inputs++;
    }
    if (lines[i][0] == 'H') {
      EXPECT_EQ(lines[i - 1][0], 'I') << i;
      hashes++;
    }
  }
  EXPECT_EQ(inputs, 600u);
  EXPECT_EQ(hashes, 600u);
  // The second segment carries a starting checkpoint of its own at the same header position.
  EXPECT_EQ(lines_of(read(two))[5].substr(0, 2), "S ");
  for (const char* side : {".sav", ".config.ini", ".mods.txt"}) EXPECT_TRUE(fs::exists(one + side)) << side;
  EXPECT_EQ(read(one + ".mods.txt"), "(none)\n");
  EXPECT_EQ(read(one + ".config.ini"), read(path("t.ini")));

  // Taken before playback and including sidecars, so any file that playback adds or removes shows
  // up.
  const std::vector<std::string> before = segments();
  const ChildResult p = play(one);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.err.find("[snes-replay] all recorded checkpoints matched (600 executions)\n"), std::string::npos)
      << p.err;
  EXPECT_EQ(segments(), before) << "playback records nothing";

  // The first divergence: one altered hash.
  std::string h12;
  // The space after the number is part of the match, otherwise "H 120" and its like would be taken
  // too.
  for (const std::string& l : lines_of(read(one)))
    if (l.compare(0, 5, "H 12 ") == 0) h12 = l;
  ASSERT_FALSE(h12.empty());
  std::string changed = h12;
  // "H 12 " fills offsets 0 to 4, so the first hash starts at 5 and has eight digits. The
  // replacement is as long, which leaves the rest of the file where it was.
  changed.replace(5, 8, "00000000");
  std::string text = read(one);
  text.replace(text.find(h12), h12.size(), changed);
  write(one, text);
  const ChildResult d = play(one);
  EXPECT_EQ(d.status, 2) << d.err;
  // The line numbered 12 is reported as execution 11. The altered value comes back after the
  // slash, as the recorded side of the first hash.
  EXPECT_NE(d.err.find("[snes-replay] FIRST DIVERGENCE execution=11 frame=11 WRAM="), std::string::npos) << d.err;
  EXPECT_NE(d.err.find("/00000000 part1="), std::string::npos) << d.err;
  EXPECT_NE(d.err.find(": checkpoint mismatch\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(path("replay-divergence.sav")));
}

TEST_F(ReplayE2E, DamagedSegmentsStopPlayback) {
  SetEnvDir();
  ASSERT_EQ(record(30).status, 0);
  const std::string seg = segment(1);
  ASSERT_FALSE(seg.empty());
  const std::string good = read(seg);
  const std::vector<std::string> lines = lines_of(good);
  // Only the last eight characters of the S line change, so the line keeps its length and form and
  // fails on the value alone.
  const std::string wrong_hash = lines[5].substr(0, lines[5].size() - 8) + "00000000";
  const std::string bad_header = "BUILD other";
  struct Case {
    const char* what;
    size_t line;
    const std::string* replacement;  // null: cut after the line
    const char* text;
  } cases[] = {
      {"cut after an input", 8, nullptr, "incomplete checkpoint after input (the original frame may have hung/crashed)"},
      {"a wrong checkpoint hash", 5, &wrong_hash, "missing, damaged or incompatible machine checkpoint"},
      {"another build", 1, &bad_header, "different runtime build or target; use the recording's exact release and "
                                         "platform"},
      {"only a checkpoint", 5, nullptr, "replay has no completed executions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restoring the segment first keeps one case's damage out of the next.
    write(seg, good);
    edit(seg, c.line, c.replacement);
    const ChildResult p = play(seg);
    EXPECT_EQ(p.status, 2) << p.err;
    EXPECT_NE(p.err.find("[snes-replay] " + seg + ": " + c.text + "\n"), std::string::npos) << p.err;
  }
  // With the segment whole again, run-ahead is the one reason left to refuse it.
  write(seg, good);
  const ChildResult ra = play(seg, {}, "ra.ini");
  EXPECT_EQ(ra.status, 2);
  EXPECT_NE(ra.err.find(": replay requires run-ahead disabled\n"), std::string::npos) << ra.err;
}

TEST_F(ReplayE2E, PerExecutionAndRenderRecords) {
  SetEnvDir();
  // The variable adds an E and an R line after each H, and the RECORDS header names them.
  ASSERT_EQ(record(20, {{"HOST_TEST_REPLAY_KINDS", "1"}}).status, 0);
  const std::string seg = segment(1);
  const std::vector<std::string> lines = lines_of(read(seg));
  EXPECT_EQ(lines[4], "RECORDS ER");
  EXPECT_EQ(lines[6].substr(0, 2), "I ");
  EXPECT_EQ(lines[7].substr(0, 2), "H ");
  EXPECT_EQ(lines[8], "E 1 ok");
  EXPECT_EQ(lines[9], "R 1 ok");
  const ChildResult p = play(seg, {{"HOST_TEST_REPLAY_KINDS", "1"}});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.err.find("all recorded checkpoints matched"), std::string::npos) << p.err;
  edit(seg, 7, nullptr);
  const ChildResult cut = play(seg, {{"HOST_TEST_REPLAY_KINDS", "1"}});
  EXPECT_EQ(cut.status, 2);
  EXPECT_NE(cut.err.find(": incomplete per-execution record (the original frame may have hung/crashed)\n"),
            std::string::npos)
      << cut.err;
  // Without the variable the host expects another layout. The segment is still cut here, yet the
  // layout is what gets reported.
  const ChildResult layout = play(seg);
  EXPECT_NE(layout.err.find(": different replay record layout\n"), std::string::npos) << layout.err;
}

TEST_F(ReplayE2E, DiscontinuitiesBudgetsAndSuspension) {
  SetEnvDir();
  // The state is saved after 20 frames and loaded after 30; quit ends the run, so no frame limit
  // is given.
  write(path("s.txt"), "wait 20\nsavestate 1\nwait 10\nloadstate 1\nwait 10\nquit\n");
  const ChildResult r = record(0, {}, {"--script", "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(read(segment(1)));
  size_t checkpoints = 0;
  for (size_t i = 6; i < lines.size(); i++)
    if (lines[i][0] == 'S') {
      checkpoints++;
      EXPECT_EQ(lines[i + 1][0], 'I');
    }
  EXPECT_EQ(checkpoints, 1u) << "the state load wrote a checkpoint in the same segment";
  EXPECT_TRUE(segment(2).empty());

  // A 2 MiB budget keeps one checkpoint: segment 2 drops segment 1.
  fs::remove_all(env_dir_);
  const ChildResult small = record(601, {{"QUILLON_REPLAY_HISTORY_MIB", "2"}});
  ASSERT_EQ(small.status, 0) << small.err;
  EXPECT_TRUE(segment(1).empty());
  EXPECT_FALSE(segment(2).empty());
  // Searches anywhere in the name instead of at its end, so a leftover sidecar of segment 1 fails
  // the test as well.
  for (const std::string& f : segments()) EXPECT_EQ(f.find("-000001.replay"), std::string::npos) << f;

  // Run-ahead suspends recording once and writes nothing.
  fs::remove_all(env_dir_);
  const ChildResult ra = record(30, {}, {}, "ra.ini");
  ASSERT_EQ(ra.status, 0) << ra.err;
  const std::string line = "[snes-replay] capture suspended: run-ahead or speculative rendering is active\n";
  const size_t first = ra.err.find(line);
  EXPECT_NE(first, std::string::npos) << ra.err;
  EXPECT_EQ(ra.err.find(line, first + 1), std::string::npos);
  EXPECT_TRUE(segment(1).empty());
}

TEST_F(ReplayE2E, TheCommandLine) {
  SetEnvDir();
  const ChildResult last = run_child(HOST_TEST_EXE, {"--replay-diagnostic"}, dir_);
  EXPECT_EQ(last.status, 2);
  EXPECT_TRUE(segments().empty());
  write(path("r.replay"), "x\n");
  // The segment is junk and s.txt is not written in this test, but the expected message is about
  // the combination of options.
  const ChildResult script = run_child(HOST_TEST_EXE, {"--replay-diagnostic", "r.replay", "--script", "s.txt"}, dir_);
  EXPECT_EQ(script.status, 2);
  EXPECT_NE(script.err.find("Replay playback cannot be combined with --resume-state or --script.\n"),
            std::string::npos)
      << script.err;
}

// With no usable folder beside the executable (the test's folder, through
// APPIMAGE) the session falls back to the temporary directory, which is used
// only when it is a private folder.
TEST_F(ReplayE2E, ASharedTemporaryFolderIsRefused) {
  // A plain file holding the name keeps a directory from being created there.
  write(path("logs"), "not a folder");
  struct Case {
    const char* what;
    std::function<void(const std::string& tmp)> plant;
  } cases[] = {
      {"a link", [&](const std::string& tmp) { fs::create_directory_symlink(path("elsewhere"), tmp + "/Quillon"); }},
      {"another user's writable folder",
       [&](const std::string& tmp) {
         fs::create_directories(tmp + "/Quillon");
         // Set explicitly because the umask would normally strip write bits at creation.
         chmod((tmp + "/Quillon").c_str(), 0777);
         if (chown((tmp + "/Quillon").c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot hand the folder to nobody";
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tmp = path("tmp" + std::to_string(n++));
    fs::create_directories(tmp);
    fs::create_directories(path("elsewhere"));
    c.plant(tmp);
    const ChildResult r = host({}, 10, {{"QUILLON_REPLAY_RECORD", "1"}, {"QUILLON_REPLAY_DIR", nullptr},
                                        {"TMPDIR", tmp.c_str()}, {"TEMP", nullptr}},
                               "t.ini");
    // A refused folder costs the recording, not the session: the host still exits normally.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("cannot create replay directory"), std::string::npos) << r.err;
    // The link points here, so a host that followed it would leave files in this folder.
    EXPECT_TRUE(fs::is_empty(path("elsewhere")));
    EXPECT_FALSE(fs::exists(tmp + "/Quillon/logs"));
  }
  // A private folder of ours is used.
  const std::string ok = path("tmp-ok");
  fs::create_directories(ok);
  const ChildResult r = host({}, 10, {{"QUILLON_REPLAY_RECORD", "1"}, {"TMPDIR", ok.c_str()}, {"TEMP", nullptr}});
  EXPECT_EQ(r.err.find("cannot create replay directory"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::is_empty(ok + "/Quillon/logs"));
  // Neither group nor others may write to the folder the host made itself.
  EXPECT_EQ(fs::status(ok + "/Quillon").permissions() & (fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
}

}  // namespace
