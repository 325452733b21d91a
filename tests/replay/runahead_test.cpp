// Run-ahead over a fake machine: the depth settings and their lines, one
// field with speculation and rollback, and every way it switches itself
// off.
#include "replay/runahead.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fake_machine.h"

namespace {

std::vector<int> g_shown;
void hook(void*, int shown) { g_shown.push_back(shown); }

class RunAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    runahead_reset();
    fake_machine_install();
    g_shown.clear();
    unsetenv("QUILLON_RUNAHEAD");
  }
  void TearDown() override {
    runahead_reset();
    unsetenv("QUILLON_RUNAHEAD");
  }
  // Runs f with stderr captured.
  template <typename F>
  std::string quiet(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(RunAhead, DepthSettings) {
  struct Step {
    const char* what;
    bool available;
    const char* env;  // null: runahead_set_frames(frames)
    int frames;
    int depth;
    const char* line;
  } steps[] = {
      // A depth past 4 is named, not taken as 4.
      {"5 is named", true, "5", 0, 0,
       "[runahead] Can't parse 'QUILLON_RUNAHEAD' = '5' (not a whole number from 0 to 4); using off\n"},
      {"4 is taken", true, "4", 0, 4, "[runahead] 4 frame(s)\n"},
      {"the same depth again says nothing", true, nullptr, 7, 4, ""},
      {"0 switches it off", true, "0", 0, 0, "[runahead] 0 frame(s) (off)\n"},
      {"0 while off says nothing", true, "0", 0, 0, ""},
      {"an empty variable is not applied", true, "", 0, 0, ""},
      {"2", true, nullptr, 2, 2, "[runahead] 2 frame(s)\n"},
      {"negative is off", true, nullptr, -1, 0, "[runahead] 0 frame(s) (off)\n"},
      {"negative while off says nothing", true, nullptr, -3, 0, ""},
      // A value that is no depth keeps the one in use, and is named.
      {"3 again", true, nullptr, 3, 3, "[runahead] 3 frame(s)\n"},
      {"abc is named", true, "abc", 0, 3,
       "[runahead] Can't parse 'QUILLON_RUNAHEAD' = 'abc' (not a whole number from 0 to 4); "
       "using 3 frames\n"},
      {"-1 is named", true, "-1", 0, 3,
       "[runahead] Can't parse 'QUILLON_RUNAHEAD' = '-1' (not a whole number from 0 to 4); "
       "using 3 frames\n"},
      {"2x is named", true, "2x", 0, 3,
       "[runahead] Can't parse 'QUILLON_RUNAHEAD' = '2x' (not a whole number from 0 to 4); "
       "using 3 frames\n"},
      {"back off", true, nullptr, 0, 0, "[runahead] 0 frame(s) (off)\n"},
      {"named while off", true, "x", 0, 0,
       "[runahead] Can't parse 'QUILLON_RUNAHEAD' = 'x' (not a whole number from 0 to 4); "
       "using off\n"},
      {"a forbidding title leaves 0", false, nullptr, 2, 0, ""},
  };
  for (const Step& s : steps) {
    const std::string err = quiet([&] {
      runahead_set_available(s.available);
      if (s.env) {
        setenv("QUILLON_RUNAHEAD", s.env, 1);
        runahead_apply_env();
      } else {
        runahead_set_frames(s.frames);
      }
    });
    EXPECT_EQ(runahead_frames(), s.depth) << s.what;
    EXPECT_EQ(err, s.line) << s.what;
  }
  // Forbidding switches a running depth off with its line.
  runahead_set_available(true);
  quiet([] { runahead_set_frames(3); });
  EXPECT_EQ(quiet([] { runahead_set_available(false); }), "[runahead] 0 frame(s) (off)\n");
  EXPECT_EQ(runahead_frames(), 0);
}

TEST_F(RunAhead, OneFieldAtDepthTwoRunsThreeFramesAndRollsBack) {
  FakeMachine& m = fake_machine();
  m.position = 50;
  m.frame = 700;
  m.audio_written = 1000;
  m.attached = true;
  m.ops.extra_size = [] { return (uint64_t)16; };
  runahead_set_frame_capture(hook, nullptr);
  quiet([] { runahead_set_frames(2); });
  ASSERT_TRUE(runahead_active());
  bool ran = false;
  quiet([&] { ran = runahead_frame(0x80); });
  ASSERT_TRUE(ran);
  ASSERT_EQ(m.fields.size(), 3u);
  EXPECT_EQ(g_shown, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(m.position, 51);  // one field further: the rollback undid two
  EXPECT_EQ(m.frame, 701);
  // The real field, then the speculative ones: hidden but the last, drawn
  // only in the last, speculation on around them.
  EXPECT_FALSE(m.fields[0].speculating);
  EXPECT_EQ(m.fields[1].drawing, 0);
  EXPECT_EQ(m.fields[1].hidden, 1);
  EXPECT_TRUE(m.fields[1].speculating);
  EXPECT_EQ(m.fields[2].drawing, 1);
  EXPECT_EQ(m.fields[2].hidden, 0);
  EXPECT_TRUE(m.fields[2].speculating);
  EXPECT_FALSE(m.speculating);
  EXPECT_EQ(m.drawing, 1);
  EXPECT_EQ(m.hidden, 0);
  // The sound of the speculative fields is dropped.
  EXPECT_EQ(m.truncated_to, 1010u);
  EXPECT_EQ(m.audio_written, 1010u);

  // A hidden field stays hidden; with drawing off nothing draws.
  m.fields.clear();
  m.hidden = 1;
  m.drawing = 0;
  quiet([] { runahead_frame(0); });
  ASSERT_EQ(m.fields.size(), 3u);
  EXPECT_EQ(m.fields[2].drawing, 0);
  EXPECT_EQ(m.hidden, 1);
  EXPECT_EQ(m.drawing, 0);
}

TEST_F(RunAhead, OffOrWithoutAMachineTheCallerRunsTheField) {
  runahead_set_frame_capture(hook, nullptr);
  EXPECT_FALSE(runahead_frame(0));
  quiet([] { runahead_set_frames(1); });
  fake_machine().exists = false;
  EXPECT_FALSE(runahead_active());
  EXPECT_FALSE(runahead_frame(0));
  EXPECT_TRUE(fake_machine().fields.empty());
  EXPECT_TRUE(g_shown.empty());
}

// Each way of giving up: the line, the depth afterwards, the fields run and
// the hook calls of the field that gave up.
TEST_F(RunAhead, SwitchesItselfOff) {
  struct Case {
    const char* what;
    void (*setup)(FakeMachine&);
    bool hook;
    bool ran;
    const char* line;
    int depth;
    size_t fields;
    std::vector<int> shown;
  } cases[] = {
      {"no frame hook", [](FakeMachine&) {}, false, false,
       "[runahead] host provided no frame capture; disabling run-ahead\n", 0, 0, {}},
      {"a failed snapshot", [](FakeMachine& m) { m.snapshot_fails = true; }, true, true,
       "[runahead] snapshot buffer is 2000 bytes\n[runahead] snapshot failed; disabling speculation\n", 0, 1, {0}},
      {"a bound below the snapshot", [](FakeMachine& m) { m.bound = 999; }, true, true,
       "[runahead] snapshot buffer is 999 bytes\n[runahead] snapshot failed; disabling speculation\n", 0, 1, {0}},
      {"a failed rollback", [](FakeMachine& m) { m.snapshot_restore_fails = true; }, true, true,
       "[runahead] snapshot buffer is 2000 bytes\n"
       "[runahead] rollback load FAILED; disabling run-ahead (the guest has advanced 3 extra frame(s))\n",
       0, 4, {0, 0, 0, 1}},
      {"no bound", [](FakeMachine& m) { m.bound = 0; }, true, true,
       "[runahead] no snapshot buffer; running normally\n", 3, 1, {1}},
  };
  for (const Case& c : cases) {
    runahead_reset();
    FakeMachine& m = fake_machine_install();
    c.setup(m);
    g_shown.clear();
    runahead_set_frame_capture(c.hook ? hook : nullptr, nullptr);
    quiet([] { runahead_set_frames(3); });
    bool ran = false;
    const std::string err = quiet([&] { ran = runahead_frame(0); });
    EXPECT_EQ(ran, c.ran) << c.what;
    EXPECT_EQ(err, c.line) << c.what;
    EXPECT_EQ(runahead_frames(), c.depth) << c.what;
    EXPECT_EQ(m.fields.size(), c.fields) << c.what;
    EXPECT_EQ(g_shown, c.shown) << c.what;
    EXPECT_FALSE(m.speculating) << c.what;
    if (c.depth == 0) quiet([] { runahead_set_frames(3); });
    // The once-per-run warnings stay quiet the second time.
    const bool once = c.line == std::string(cases[0].line) || c.line == std::string(cases[4].line);
    if (once) {
      EXPECT_EQ(quiet([] { runahead_frame(0); }), "") << c.what;
    }
  }
}

TEST_F(RunAhead, ATitleThatRefusesSnapshotsGivesUpAfter120FieldsInARow) {
  FakeMachine& m = fake_machine();
  static uint64_t extra = 0;
  extra = 0;
  m.attached = true;
  m.ops.extra_size = [] { return extra; };
  runahead_set_frame_capture(hook, nullptr);
  quiet([] { runahead_set_frames(2); });
  // A field that can be snapshotted starts the count again.
  for (int i = 0; i < 119; i++) EXPECT_EQ(quiet([] { runahead_frame(0); }), "");
  extra = 16;
  quiet([] { runahead_frame(0); });
  extra = 0;
  g_shown.clear();
  m.fields.clear();
  for (int i = 0; i < 119; i++) EXPECT_EQ(quiet([] { runahead_frame(0); }), "");
  EXPECT_EQ(runahead_frames(), 2);
  EXPECT_EQ(quiet([] { runahead_frame(0); }),
            "[runahead] this build cannot rewind the game's execution position; disabling run-ahead\n");
  EXPECT_EQ(runahead_frames(), 0);
  // Each of those fields ran once and was shown once.
  EXPECT_EQ(m.fields.size(), 120u);
  EXPECT_EQ(g_shown, std::vector<int>(120, 1));
}

TEST_F(RunAhead, TheBufferGrowsWithTheBoundAndIsReused) {
  FakeMachine& m = fake_machine();
  runahead_set_frame_capture(hook, nullptr);
  quiet([] { runahead_set_frames(1); });
  EXPECT_EQ(quiet([] { runahead_frame(0); }), "[runahead] snapshot buffer is 2000 bytes\n");
  EXPECT_EQ(quiet([] { runahead_frame(0); }), "");
  m.bound = 1500;  // a smaller bound reuses the buffer
  EXPECT_EQ(quiet([] { runahead_frame(0); }), "");
  m.bound = 3000;
  EXPECT_EQ(quiet([] { runahead_frame(0); }), "[runahead] snapshot buffer is 3000 bytes\n");
  runahead_free_snapshot();
  EXPECT_EQ(quiet([] { runahead_frame(0); }), "[runahead] snapshot buffer is 3000 bytes\n");
  EXPECT_EQ(runahead_frames(), 1);
}

}  // namespace
