// The motion recorder over a PPU made the machine's main one, its line
// hook driven by the PPU's own line events; and the one record of the
// title's PPU hooks.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "runtime/console/run_frame.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/title/scene_runner.h"
#include "title/motion_recorder.h"
#include "title/title_hooks.h"

namespace fs = std::filesystem;

namespace {

using title_test::SceneRunner;

// Each test records to its own file, named from the process id and the test name, so test
// processes running side by side don't share one. The recorder leaves two files, the binary one at
// path and a text listing at path plus ".txt", and both are removed before and after a test.
class MotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = fs::temp_directory_path() / ("vhlw_motion_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove(path);
    fs::remove(path.string() + ".txt");
    setenv("VHLW_MOTION", path.c_str(), 1);
    // The reset doesn't fix the path: tests that change or unset VHLW_MOTION in their body, after
    // this call, still see the new value take effect at their first record.
    motion_reset_for_test();
  }
  void TearDown() override {
    motion_reset_for_test();
    unsetenv("VHLW_MOTION");
    fs::remove(path);
    fs::remove(path.string() + ".txt");
  }
  // One guest field's line events 0-261; BG1HOFS becomes `split` from line
  // 100 when it is not negative.
  static void guest_field(SceneRunner& s, uint16_t hofs, int split = -1) {
    s.w2(0x0D, hofs);
    for (int line = 0; line < 262; line++) {
      if (line == 100 && split >= 0) s.w2(0x0D, (uint16_t)split);
      ppu_scanline(s.p, line, 0, 1);
    }
  }
  // Records one field and returns what it printed, so a test can compare the opening or failure
  // message exactly.
  std::string record_quiet() {
    testing::internal::CaptureStderr();
    motion_record_field();
    return testing::internal::GetCapturedStderr();
  }
  std::vector<uint8_t> bytes() const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> text_lines() const {
    std::ifstream in(path.string() + ".txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  fs::path path;
};

TEST_F(MotionTest, UnsetRecordsNothingAndInstallsNoHook) {
  unsetenv("VHLW_MOTION");
  SceneRunner s;
  EXPECT_EQ(record_quiet(), "");
  guest_field(s, 3);
  motion_record_field();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(title_hooks()->line_hook, nullptr);
}

TEST_F(MotionTest, RecordsHoldTheMachinesState) {
  SceneRunner s;
  // The recorder opens its file and installs the line hook here, so this call has to come before
  // the guest fields whose lines are to be recorded.
  const std::string err = record_quiet();  // opens; the first record
  EXPECT_EQ(err, "[vhlw_motion] recording to " + path.string() + " (12380 bytes a field)\n");
  EXPECT_EQ(title_hooks()->line_hook, &motion_line_hook);
  for (int i = 0; i < 8192; i++) g_ram[i] = (uint8_t)(i * 7 + 1);
  s.w(0x02, 0x00);
  s.w(0x03, 0x00);
  // 544 bytes fill the 512-byte main OAM table and the 32-byte high table after it. Address 0 has
  // to be set first, so that the sequence starts at the beginning.
  for (int i = 0; i < 544; i++) s.w(0x04, (uint8_t)(i * 3));
  s.w(0x05, 0x07);
  s.w2(0x1B, 0x1234);  // M7A
  runtime_frame_number_set(77);
  guest_field(s, 5);
  motion_record_field();
  guest_field(s, 5);
  motion_record_field();
  motion_close();
  EXPECT_EQ(title_hooks()->line_hook, nullptr);
  const std::vector<uint8_t> b = bytes();
  // Three records: the opening one and one after each guest field. The 16 header bytes are the
  // 8-byte tag and two little-endian words, the second giving the record size.
  ASSERT_EQ(b.size(), 16u + 12380u * 3);
  EXPECT_EQ(std::memcmp(b.data(), "VHLWMOT1", 8), 0);
  EXPECT_EQ(read_u32_le(&b[8]), 1u);
  EXPECT_EQ(read_u32_le(&b[12]), 12380u);
  // The second record, past the header and the opening record. Its tail is packed without gaps:
  // 3644 + 8192 bytes of work RAM = 11836, + 512 of OAM = 12348, + 32 of high OAM = 12380, the
  // record's end.
  const uint8_t* r = &b[16 + 12380];
  EXPECT_EQ(read_u32_le(r), 77u);
  EXPECT_EQ(r[5], 0x07);                     // BGMODE
  EXPECT_EQ(r[11], 0);
  EXPECT_EQ(r[12] | r[13] << 8, 5);          // BG1HOFS now
  EXPECT_EQ(r[28] | r[29] << 8, 0x1234);     // M7A
  EXPECT_EQ(r[44 + 8 * 224] | r[45 + 8 * 224] << 8, 5);  // line 224's BG1HOFS
  EXPECT_EQ(std::memcmp(r + 3644, g_ram, 8192), 0);
  EXPECT_EQ(std::memcmp(r + 11836, s.p->oam, 512), 0);
  EXPECT_EQ(std::memcmp(r + 12348, s.p->oam_hi, 32), 0);
}

TEST_F(MotionTest, SideFileRowsCountLinesAndScrollRuns) {
  SceneRunner s;
  record_quiet();
  guest_field(s, 9);
  runtime_frame_number_set(10);
  motion_record_field();
  EXPECT_EQ(motion_scroll_runs(0, 0), 1);
  guest_field(s, 0, 40);  // split at line 100
  runtime_frame_number_set(11);
  motion_record_field();
  EXPECT_EQ(motion_scroll_runs(0, 0), 2);
  EXPECT_EQ(motion_scroll_runs(0, 1), 1);
  // Two guest fields in one pass: one record, the later field's lines.
  guest_field(s, 0, 40);
  guest_field(s, 8);
  runtime_frame_number_set(13);
  motion_record_field();
  motion_close();
  const std::vector<std::string> lines = text_lines();
  // The heading, the opening record's row and three rows for the fields recorded here.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "# frame ini mode tm | BG1 h,v | BG2 h,v | BG3 h,v | per-line runs BG1h BG1v BG2h BG2v "
            "BG3h BG3v | lines");
  EXPECT_EQ(lines[2], "10 00 00 00 | 9,0 | 0,0 | 0,0 | 1 1 1 1 1 1 | 225");
  EXPECT_EQ(lines[3], "11 00 00 00 | 40,0 | 0,0 | 0,0 | 2 1 1 1 1 1 | 225");
  EXPECT_EQ(lines[4], "13 00 00 00 | 8,0 | 0,0 | 0,0 | 1 1 1 1 1 1 | 450");
  const std::vector<uint8_t> b = bytes();
  ASSERT_EQ(b.size(), 16u + 12380u * 4);
  const uint8_t* last = &b[16 + 12380 * 3];
  EXPECT_EQ(last[44 + 8 * 150] | last[45 + 8 * 150] << 8, 8);
}

TEST_F(MotionTest, UnopenablePathRecordsNothing) {
  const std::string bad = (fs::temp_directory_path() / "vhlw_no_such_dir" / "m.bin").string();
  setenv("VHLW_MOTION", bad.c_str(), 1);
  SceneRunner s;
  EXPECT_EQ(record_quiet(), "[vhlw_motion] cannot open " + bad + ": No such file or directory\n");
  // The failure is reported once; a later record stays silent.
  EXPECT_EQ(record_quiet(), "");
  EXPECT_EQ(title_hooks()->line_hook, nullptr);
  EXPECT_FALSE(fs::exists(bad));
}

// A recording cut by a file-size limit inside a field: the line names the
// file and the reason, and neither the cut record nor a text listing fields
// it lacks is left.
TEST_F(MotionTest, ARecordingCutByAFileSizeLimitIsRemovedAndNamed) {
  const fs::path err = path.string() + ".err";
  // Empties the stdio buffers before the fork; otherwise the child would inherit pending output
  // and could write it a second time.
  fflush(nullptr);
  // The size limit, the ignored signal and the redirected stderr belong to the child process, so
  // the test runner keeps its own.
  const pid_t child = fork();
  if (child == 0) {
    if (!freopen(err.c_str(), "w", stderr)) _exit(9);
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
    // EFBIG instead, which is the "File too large" in the message.
    signal(SIGXFSZ, SIG_IGN);
    // Room for the header, two whole records and 100 bytes of the third: 16 + 24760 + 100 = 24876
    // bytes. The loop goes on to five fields, so it also shows that the message isn't repeated.
    const struct rlimit limit = {16 + 12380 * 2 + 100, 16 + 12380 * 2 + 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(8);
    SceneRunner s;
    for (uint16_t f = 1; f <= 5; f++) {
      runtime_frame_number_set(f);
      guest_field(s, f);
      motion_record_field();
    }
    motion_close();
    fflush(stderr);
    // _exit skips the exit handlers and stdio flushing inherited from the test runner, hence the
    // explicit flush of stderr before it. Codes 8 and 9 tell which set-up step failed.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(err);
  const std::string said{std::istreambuf_iterator<char>(in), {}};
  fs::remove(err);
  EXPECT_EQ(said, "[vhlw_motion] recording to " + path.string() + " (12380 bytes a field)\n[vhlw_motion] cannot write " +
                      path.string() + ": File too large; the cut recording is removed; the recording stops\n");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(path.string() + ".txt"));
}

// A global, because the hook is a plain function pointer and a lambda passed as one can't capture
// a local counter.
int g_xlate_notes;

TEST(TitleHooksTest, SettingOrRemovingOneHookKeepsTheOthers) {
  g_xlate_notes = 0;
  title_hooks_set_xlate_vram([](uint16_t) { g_xlate_notes++; });
  title_hooks_set_line(motion_line_hook);
  title_hooks_set_line(nullptr);
  EXPECT_NE(title_hooks()->xlate_note_vram_write, nullptr);
  SceneRunner s;
  s.vram_word(0x0100, 0xABCD);  // two port writes
  EXPECT_EQ(g_xlate_notes, 2);
  title_hooks_set_xlate_vram(nullptr);
  EXPECT_EQ(title_hooks()->line_hook, nullptr);
  s.vram_word(0x0100, 0xABCD);
  EXPECT_EQ(g_xlate_notes, 2);
}

}  // namespace
