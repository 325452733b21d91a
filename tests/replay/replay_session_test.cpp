// Replay recording and playback in process: the environment, the segment
// cap, the header, the command line and the playback checks that come
// before any frame runs. The whole record-and-play road runs on host-test
// (tests/host/replay_e2e_test.cpp).
#include "replay/replay_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Replay state and the environment belong to the whole process, so both are cleared before and
// after each test, and files go to a folder of the test's own.
class ReplaySession : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillon_replay_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    for (const char* v : {"QUILLON_REPLAY_RECORD", "QUILLON_REPLAY_HISTORY_MIB", "QUILLON_REPLAY_DIR"}) unsetenv(v);
    replay_reset_for_test();
  }
  void TearDown() override {
    replay_reset_for_test();
    for (const char* v : {"QUILLON_REPLAY_RECORD", "QUILLON_REPLAY_HISTORY_MIB", "QUILLON_REPLAY_DIR"}) unsetenv(v);
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before the next call reads it.
  static void write(const std::string& file, const std::string& text) { std::ofstream(file) << text; }
  std::string dir_;
};

// Stands in as default_recording for a build that records unless told otherwise.
bool yes() { return true; }

// Fields not set here stay zero: no default_recording, no header_extra, and no env_prefix, in
// which case the variables start with QUILLON. The name, version and build id come back in the
// first two lines of header(), so the two change together.
ReplayDescriptor descriptor() {
  ReplayDescriptor d{};
  d.format_name = "test-replay";
  d.format_version = 3;
  d.build_id = "b1";
  return d;
}

// The header this build writes, through a recorded-looking file: the lines
// checked one by one.
std::string header(const char* extra = "") {
  return std::string("test-replay 3\nBUILD b1\nROM 00000000\nMODS 4778801e\nRECORDS -\n") + extra;
}

// Opening succeeds even for a segment that will be refused; the refusal comes from the first
// replay_begin, which returns 0. The exit code is then 2 although the host passed 0. The checks do
// not return early, so the captured stderr is always collected.
std::string run_playback(const std::string& file) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(replay_open_playback(file.c_str()), 1);
  uint32_t input = 0;
  EXPECT_EQ(replay_begin(&input), 0);
  EXPECT_EQ(replay_exit_code(0), 2);
  return testing::internal::GetCapturedStderr();
}

TEST_F(ReplaySession, TheRecordVariableAndTheDefault) {
  ReplayDescriptor d = descriptor();
  d.default_recording = yes;
  // The descriptor records by default, so the rows with false show the variable overriding it.
  // "On" is taken in any case, and "0yes" is not read as its leading 0.
  struct Case {
    const char* value;
    bool record;
  } cases[] = {{nullptr, true}, {"", true},   {"0", false},   {"no", false},  {"off", false},
               {"1", true},     {"On", true}, {"0yes", true}, {"maybe", true}};  // no switch word: the default
  for (const Case& c : cases) {
    if (c.value)
      setenv("QUILLON_REPLAY_RECORD", c.value, 1);
    else
      unsetenv("QUILLON_REPLAY_RECORD");
    replay_set_descriptor(&d);
    EXPECT_EQ(replay_should_record(), c.record) << (c.value ? c.value : "unset");
    EXPECT_EQ(replay_recording_enabled(), c.record ? 1 : 0);
  }
  ReplayDescriptor plain = descriptor();
  unsetenv("QUILLON_REPLAY_RECORD");
  replay_set_descriptor(&plain);
  // The same unset variable as in the first row, now without a default_recording function, gives
  // false.
  EXPECT_FALSE(replay_should_record()) << "no default and no feature";
  replay_set_descriptor(nullptr);
  EXPECT_FALSE(replay_should_record());
  ReplayDescriptor prefixed = descriptor();
  // The prefix replaces QUILLON in the variable's name. Without a default in this descriptor, the
  // 1 in the variable is what turns recording on.
  prefixed.env_prefix = "OTHER";
  setenv("OTHER_REPLAY_RECORD", "1", 1);
  replay_set_descriptor(&prefixed);
  EXPECT_TRUE(replay_should_record());
  // TearDown clears the QUILLON names alone, so this one has to go here or it would reach later
  // tests.
  unsetenv("OTHER_REPLAY_RECORD");
}

TEST_F(ReplaySession, TheHistoryBudget) {
  // The value counts MiB, and 2 to 256 are taken: 64 gives 64 * 1048576 = 67108864. Values
  // outside, such as 1 and 300, are not clamped to the nearer end but fall back to 256 MiB, and so
  // does text that is not all digits, even with a leading space.
  struct Case {
    const char* value;
    uint64_t bytes;
  } cases[] = {{"1", 256ull << 20}, {"300", 256ull << 20}, {"12x", 256ull << 20}, {"64", 67108864},
               {"2", 2ull << 20},   {"256", 256ull << 20}, {" 8", 256ull << 20}};
  ReplayDescriptor d = descriptor();
  for (const Case& c : cases) {
    // Starts the row afresh, so a budget from the row before cannot answer for it.
    replay_reset_for_test();
    replay_set_descriptor(&d);
    setenv("QUILLON_REPLAY_HISTORY_MIB", c.value, 1);
    EXPECT_EQ(replay_history_bytes(), c.bytes) << c.value;
  }
}

TEST_F(ReplaySession, ADirThatFailsTheProbeRefusesTheSession) {
  ReplayDescriptor d = descriptor();
  d.default_recording = yes;
  replay_set_descriptor(&d);
  // A regular file sits where the folder should be, so the folder can be neither made nor used.
  write(path("file"), "x");
  setenv("QUILLON_REPLAY_DIR", path("file").c_str(), 1);
  uint32_t input = 0;
  testing::internal::CaptureStderr();
  // A recording that cannot start must not stop play: the frame is allowed, and the failure shows
  // in the message and in replay_failed().
  EXPECT_EQ(replay_begin(&input), 1) << "the game goes on";
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[snes-replay] (no segment): cannot create replay directory\n"), std::string::npos) << err;
  EXPECT_EQ(replay_failed(), 1);
}

// Reading the command line makes no folder; the first recorded frame makes
// it where the start folder named it, though the working folder changed.
TEST_F(ReplaySession, TheFolderIsMadeWhenARecordingStarts) {
  ReplayDescriptor d = descriptor();
  d.default_recording = yes;
  char start[4096];
  // Kept for the last line of the test, which goes back there.
  ASSERT_NE(getcwd(start, sizeof start), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  // A relative name, so it matters which working folder it is resolved against.
  setenv("QUILLON_REPLAY_DIR", "rec", 1);
  replay_set_descriptor(&d);
  std::vector<std::string> storage = {"prog", "game.sfc"};
  // The parser takes writable char pointers with a null after the last, as main gets them, so they
  // point into strings owned by storage.
  std::vector<char*> argv = {storage[0].data(), storage[1].data(), nullptr};
  int argc = 2;
  EXPECT_EQ(replay_parse_args(&argc, argv.data()), 1);
  EXPECT_FALSE(std::filesystem::exists(path("rec"))) << "made before anything was recorded";
  std::filesystem::create_directory(path("elsewhere"));
  // Moves away between parsing and the first frame. If the name were resolved only when recording
  // starts, the folder would turn up under elsewhere.
  ASSERT_EQ(chdir(path("elsewhere").c_str()), 0);
  uint32_t input = 0;
  testing::internal::CaptureStderr();
  replay_begin(&input);
  replay_stop();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::filesystem::is_directory(path("rec")));
  EXPECT_FALSE(std::filesystem::exists(path("elsewhere/rec")));
  // The working folder belongs to the process; without this, later tests would start inside a
  // folder that TearDown removes.
  ASSERT_EQ(chdir(start), 0);
}

TEST_F(ReplaySession, AtMost360SegmentsAreKept) {
  ReplayDescriptor d = descriptor();
  replay_set_descriptor(&d);
  const std::string base = path("s");
  // A segment is up to four files, and dropping it has to take them all. Files are made for
  // segments 1 and 2 alone, enough to see one go and the next stay.
  for (const char* side : {"", ".sav", ".config.ini", ".mods.txt"}) {
    write(base + "-000001.replay" + side, "x");
    write(base + "-000002.replay" + side, "x");
  }
  replay_drop_test_segments(base.c_str(), 360);
  EXPECT_EQ(replay_oldest_segment(), 1u);
  // 360 segments give 360 bytes, one checkpoint byte for each. With 361 the total is 360 - 1 + 1.
  EXPECT_EQ(replay_kept_checkpoint_bytes(), 360u);
  replay_drop_test_segments(base.c_str(), 361);
  EXPECT_EQ(replay_oldest_segment(), 2u) << "the oldest goes first";
  EXPECT_EQ(replay_kept_checkpoint_bytes(), 360u) << "its bytes left the total, the new one's came in";
  replay_stop();  // the writer carries out the removals
  EXPECT_EQ(replay_failed(), 0);
  for (const char* side : {"", ".sav", ".config.ini", ".mods.txt"}) {
    EXPECT_FALSE(std::filesystem::exists(base + "-000001.replay" + side)) << side;
    EXPECT_TRUE(std::filesystem::exists(base + "-000002.replay" + side)) << side;
  }
}

TEST_F(ReplaySession, HeaderChecksBeforeTheFirstFrame) {
  ReplayDescriptor d = descriptor();
  // Adds a sixth line to the expected header, which the last row then damages.
  d.header_extra = "MODE fast\n";
  replay_set_descriptor(&d);
  const std::string good = header("MODE fast\n");
  // Each header line has its own message, so a user learns what differs. The texts are compared
  // whole, up to the line end.
  struct Case {
    int line;  // 1-based line replaced
    const char* text;
  } cases[] = {{1, "different replay format; use the recording's exact release"},
               {2, "different runtime build or target; use the recording's exact release and platform"},
               {3, "different source ROM"},
               {4, "different gameplay mods; enable the recording's set (its .mods.txt sidecar)"},
               {5, "different replay record layout"},
               {6, "different execution mode in replay header"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < good.size()) {
      // The header ends with a newline, so find always succeeds and the loop stops exactly at the
      // end.
      const size_t nl = good.find('\n', at);
      lines.push_back(good.substr(at, nl - at));
      at = nl + 1;
    }
    // One extra letter spoils the chosen line while the other five still match, so the message can
    // come from that line alone.
    lines[c.line - 1] += "x";
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    write(path("r.replay"), text + "S 0 1 00000000\n");
    const std::string err = run_playback(path("r.replay"));
    EXPECT_NE(err.find("[snes-replay] " + path("r.replay") + ": " + c.text + "\n"), std::string::npos) << err;
    // Playback of this row has failed and must not carry over. The reset drops the descriptor as
    // well, so it is set again.
    replay_reset_for_test();
    replay_set_descriptor(&d);
  }
  // Two lines where six are expected: a header that ends early has a message of its own.
  write(path("short.replay"), "test-replay 3\nBUILD b1\n");
  EXPECT_NE(run_playback(path("short.replay")).find(": invalid or truncated replay header\n"), std::string::npos);
}

// A segment that cannot be opened is named with the reason, and a FIFO or
// a folder in its place is refused without waiting on it.
TEST_F(ReplaySession, ASegmentThatCannotBeOpenedSaysWhy) {
  ReplayDescriptor d = descriptor();
  ASSERT_EQ(mkfifo(path("fifo.replay").c_str(), 0600), 0);
  std::filesystem::create_directory(path("folder.replay"));
  const std::pair<const char*, const char*> cases[] = {{"missing.replay", "No such file or directory"},
                                                       {"fifo.replay", "not a regular file"},
                                                       {"folder.replay", "a directory"}};
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    replay_reset_for_test();
    replay_set_descriptor(&d);
    testing::internal::CaptureStderr();
    // Here the open itself returns 0, unlike a bad header, which is reported at the first
    // replay_begin.
    EXPECT_EQ(replay_open_playback(path(name).c_str()), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[snes-replay] " + path(name) + ": cannot open replay: " + why + "\n"), std::string::npos)
        << err;
  }
}

TEST_F(ReplaySession, PlaybackStopsBeforeAnyFrame) {
  ReplayDescriptor d = descriptor();
  // The bodies follow a header that matches, so the message comes from the records or the sidecar.
  // "I 0 0" differs from a complete record by its missing newline, and that alone makes it
  // truncated.
  struct Case {
    const char* what;
    std::string body;
    bool sav;
    const char* text;
  } cases[] = {
      {"header only", "", true, "replay has no completed executions"},
      {"an input first", "I 0 00000000\n", true, "first input has no machine checkpoint"},
      {"no sidecar", "S 0 1 00000000\n", false, "missing machine checkpoint sidecar"},
      {"a damaged checkpoint", "S 0 4 12345678\nI 0 0\n", true, "missing, damaged or incompatible machine checkpoint"},
      {"an oversized checkpoint", "S 16777216 1 00000000\nI 0 0\n", true,
       "missing, damaged or incompatible machine checkpoint"},
      {"an unterminated record", "I 0 0", true, "truncated or oversized replay record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    replay_reset_for_test();
    replay_set_descriptor(&d);
    // The row before may have left a sidecar, and the row without one depends on its absence.
    std::filesystem::remove(path("r.replay.sav"));
    write(path("r.replay"), header() + c.body);
    // Four bytes that are no machine state, so the rows with a sidecar still have no checkpoint to
    // load.
    if (c.sav) write(path("r.replay.sav"), "abcd");
    const std::string err = run_playback(path("r.replay"));
    EXPECT_NE(err.find(std::string(": ") + c.text + "\n"), std::string::npos) << err;
    EXPECT_EQ(replay_playback_passed(), 0);
  }
}

TEST_F(ReplaySession, TheCommandLine) {
  ReplayDescriptor d = descriptor();
  replay_set_descriptor(&d);
  // A header without records is enough here: parsing opens the segment, and that it has nothing to
  // play is found at the first frame.
  write(path("r.replay"), header());
  const std::string no_segment = "--replay-diagnostic requires the path of a replay segment\n";
  // left is compared when parsing succeeds, and err when it is not empty. The accepted playback
  // row loses the option and its path, so four words become two; options the parser does not know
  // stay in place.
  struct Case {
    std::vector<std::string> args;
    int result;
    std::vector<std::string> left;
    bool message;
    std::string err;  // the whole of stderr, when given
  } cases[] = {
      {{"prog", "--replay-diagnostic"}, 0, {}, false, no_segment},
      {{"prog", "--replay-diagnostic", ""}, 0, {}, false, no_segment},
      {{"prog", "--replay-diagnostic", path("r.replay"), "game.sfc"}, 1, {"prog", "game.sfc"}, false, ""},
      {{"prog", "--script", "s.txt", "--replay-diagnostic", path("r.replay")}, 0, {}, true, ""},
      {{"prog", "--replay-diagnostic", path("r.replay"), "--resume-state", "x"}, 0, {}, true, ""},
      {{"prog", "--replay-diagnostic", path("missing.replay")}, 0, {}, false, ""},
      {{"prog", "--config", "c.ini", "game.sfc"}, 1, {"prog", "--config", "c.ini", "game.sfc"}, false, ""},
      // After "--" the words are images.
      {{"prog", "--", "--replay-diagnostic"}, 1, {"prog", "--", "--replay-diagnostic"}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    replay_reset_for_test();
    replay_set_descriptor(&d);
    std::vector<std::string> storage = c.args;
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = (int)c.args.size();
    testing::internal::CaptureStderr();
    EXPECT_EQ(replay_parse_args(&argc, argv.data()), c.result) << c.args.size();
    const std::string err = testing::internal::GetCapturedStderr();
    // Compares presence with the expected flag, so the message must also be absent in the other
    // rows.
    EXPECT_EQ(err.find("Replay playback cannot be combined with --resume-state or --script.\n") != std::string::npos,
              c.message)
        << err;
    if (!c.err.empty()) {
      EXPECT_EQ(err, c.err);
    }
    if (c.result) {
      // An assertion, because the loop below indexes left by argc.
      ASSERT_EQ(argc, (int)c.left.size());
      for (int i = 0; i < argc; i++) EXPECT_EQ(argv[i], c.left[i]);
      // The closing null has to move down with the words that are left.
      EXPECT_EQ(argv[argc], nullptr);
    }
  }
}

TEST_F(ReplaySession, WithoutADescriptorEverythingIsDormant) {
  // No descriptor is set after the reset in SetUp. Frames are let through, the input keeps its 7
  // and the host's exit code 5 comes back unchanged.
  uint32_t input = 7;
  EXPECT_EQ(replay_begin(&input), 1);
  replay_end();
  replay_render_hook();
  EXPECT_EQ(input, 7u);
  EXPECT_EQ(replay_is_playback(), 0);
  EXPECT_EQ(replay_exit_code(5), 5);
  testing::internal::CaptureStderr();
  EXPECT_EQ(replay_open_playback(path("r.replay").c_str()), 0);
  // The segment does not exist either, yet the message names the build and not the file.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("this build has no Vororera Voradarevud replay"),
            std::string::npos);
}

}  // namespace
