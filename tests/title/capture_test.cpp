// Field capture over the scene runner: visible lines, change flags and the
// copies of a table of fields; the line records' byte order; the plain pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/console/run_frame.h"
#include "tests/title/scene_runner.h"
#include "title/capture.h"

namespace {

using title_test::SceneRunner;

// Drives field_capture_run over a SceneRunner and checks the FieldCapture it returns against the
// PPU state the runner holds. A test sets registers and memories up front, hooks before_line to
// change them part-way down the field, then runs the field once and compares. Capture state and
// the frame number outlive a single test, so the fixture resets the capture on both sides of each
// test and pins the frame number to 7, which the table test expects back in cap->field. The dump
// variables are unset as well, because a value inherited from the shell could affect the case that
// expects no capture at all.
class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VHLW_PPUDUMP");
    unsetenv("VHLW_PPUDUMP_MAX");
    field_capture_reset_for_test();
    runtime_frame_number_set(7);
  }
  void TearDown() override { field_capture_reset_for_test(); }
};

// One field to run and what its capture must report. Either callback may be empty: before is
// tested ahead of the call, since calling an empty std::function throws, while each_line is handed
// to the runner as it is.
struct FieldCase {
  const char* name;
  std::function<void(SceneRunner&)> before;           // before the field
  std::function<void(SceneRunner&, int)> each_line;  // before each line
  uint32_t visible;
  uint8_t flags;
  uint32_t vram_copies;
};

TEST_F(CaptureTest, FieldsGiveVisibleLinesFlagsAndCopies) {
  const FieldCase cases[] = {
      {"no changes", nullptr, nullptr, 224, 0, 1},
      {"CGRAM at line 100", nullptr,
       [](SceneRunner& s, int line) {
         if (line == 100) s.colour(3, 0x7FFF);
       },
       224, CAPTURE_FLAG_CGRAM, 1},
      {"OAM at line 100", nullptr,
       [](SceneRunner& s, int line) {
         if (line == 100) {
           s.w(0x02, 0x00);
           s.w(0x03, 0x01);  // the high table
           s.w(0x04, 0x55);
         }
       },
       224, CAPTURE_FLAG_OAM, 1},
      {"VRAM at line 50", nullptr,
       [](SceneRunner& s, int line) {
         // The second expected copy comes from this write: one copy serves a field whose VRAM
         // stays put, and a change between visible lines costs another.
         if (line == 50) s.vram_word(0x6000, 0xBEEF);
       },
       224, CAPTURE_FLAG_VRAM, 2},
      {"forced blank at the top",
       [](SceneRunner& s) { s.w(0x00, 0x80); },
       [](SceneRunner& s, int line) {
         if (line == 20) s.w(0x00, 0x0F);
       },
       205, 0, 1},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the copy count afresh, so that each case's vram_copies stands for its own field
    // alone.
    field_capture_reset_for_test();
    SceneRunner s;
    s.mode1_scene();
    if (c.before) c.before(s);
    s.before_line = c.each_line;
    const FieldCapture* cap = field_capture_run(1);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->field, 7u);
    EXPECT_EQ(cap->visible_lines, c.visible);
    EXPECT_EQ(cap->change_flags, c.flags);
    EXPECT_EQ(field_capture_vram_copies(), c.vram_copies);
    // The callback count stays at 224 even when some lines are blanked, so it is separate from
    // visible_lines.
    EXPECT_EQ(s.line_callbacks, 224);
    // The last visible line's memories, which nothing changed after.
    EXPECT_EQ(std::memcmp(cap->cgram, s.p->cgram, 512), 0);
    EXPECT_EQ(std::memcmp(cap->oam, s.p->oam, 512), 0);
    EXPECT_EQ(std::memcmp(cap->oam_high, s.p->oam_hi, 32), 0);
    EXPECT_EQ(std::memcmp(cap->vram, s.p->vram, sizeof cap->vram), 0);
    EXPECT_EQ(cap->picture, s.picture.data());
    EXPECT_EQ(cap->picture_pitch, SceneRunner::kPitch);
  }
}

TEST_F(CaptureTest, VramWrittenAfterTheLastVisibleLineIsNotInTheRecord) {
  SceneRunner s;
  s.mode1_scene();
  s.before_line = [](SceneRunner& r, int line) {
    if (line == 50) r.vram_word(0x6000, 0x1111);
    if (line == 200) r.w(0x00, 0x80);
    if (line == 210) r.vram_word(0x6000, 0x2222);  // in forced blank: not copied
  };
  const FieldCapture* cap = field_capture_run(1);
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->visible_lines, 199u);
  EXPECT_EQ(cap->change_flags, CAPTURE_FLAG_VRAM);
  EXPECT_EQ(cap->vram[0x6000], 0x1111);
  // The live VRAM did take the second write, so the 0x1111 in the record shows when the copy was
  // taken, not that the write was lost.
  EXPECT_EQ(s.p->vram[0x6000], 0x2222);
}

TEST_F(CaptureTest, BlankFieldHoldsTheEndOfFieldMemories) {
  SceneRunner s;
  s.mode1_scene();
  s.w(0x00, 0x80);
  s.before_line = [](SceneRunner& r, int line) {
    if (line == 100) {
      r.colour(5, 0x1234);
      r.vram_word(0x7000, 0x4321);
      r.w(0x02, 0x00);
      r.w(0x03, 0x00);
      r.w2(0x04, 0x7788);
    }
  };
  const FieldCapture* cap = field_capture_run(1);
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->visible_lines, 0u);
  EXPECT_EQ(cap->change_flags, 0);
  EXPECT_EQ(cap->cgram[5], 0x1234);
  EXPECT_EQ(cap->vram[0x7000], 0x4321);
  EXPECT_EQ(std::memcmp(cap->oam, s.p->oam, 512), 0);
  EXPECT_EQ(std::memcmp(cap->oam_high, s.p->oam_hi, 32), 0);
  EXPECT_EQ(cap->lines[0].inidisp, 0x80);
}

TEST_F(CaptureTest, NoPpuReturnsNothingAndStillDraws) {
  SceneRunner s;
  s.remove_ppu();
  // A null result means only that there is no record; the pass count below shows that the line
  // pass still ran once.
  EXPECT_EQ(field_capture_run(1), nullptr);
  EXPECT_EQ(s.passes, 1);
}

TEST_F(CaptureTest, NoCaptureWantedAndNoDumpDueRunsThePlainPass) {
  SceneRunner s;
  s.mode1_scene();
  EXPECT_EQ(field_capture_run(0), nullptr);
  EXPECT_EQ(s.passes, 1);
  // The plain pass skips the per-line callback, so before_line hooks have no effect on it.
  EXPECT_EQ(s.line_callbacks, 0);
  EXPECT_EQ(field_capture_vram_copies(), 0u);
  EXPECT_NE(s.picture[100 * 256], 0xDEADBEEFu);  // drawn
}

struct RegCase {
  const char* name;
  std::vector<std::pair<uint8_t, uint8_t>> writes;
  // Byte position within the 64-byte line record; size is 1 or 2, and a two-byte value lies low
  // byte first.
  size_t offset;
  int size;
  uint16_t value;
};

TEST_F(CaptureTest, LineRecordByteOrder) {
  // Scroll and mode 7 registers take two writes, low byte first: 0x34 then 0x02 gives 0x0234. The
  // fixed colour register picks its channels by the top three bits: 0x25 is red 5, 0x4A green 10
  // and 0x9F blue 31, so 31 << 10 | 10 << 5 | 5 = 0x7D45. The reserved row fills the window
  // registers around offset 49 to show that nothing spills into it.
  const RegCase cases[] = {
      {"INIDISP", {{0x00, 0x0F}}, 0, 1, 0x0F},
      {"OBSEL", {{0x01, 0x63}}, 1, 1, 0x63},
      {"BGMODE", {{0x05, 0x09}}, 2, 1, 0x09},
      {"MOSAIC", {{0x06, 0x31}}, 3, 1, 0x31},
      {"BG3SC", {{0x09, 0x44}}, 6, 1, 0x44},
      {"BG34NBA", {{0x0C, 0x21}}, 9, 1, 0x21},
      {"M7SEL", {{0x1A, 0x81}}, 10, 1, 0x81},
      {"SETINI", {{0x33, 0x04}}, 11, 1, 0x04},
      {"BG1HOFS two bytes", {{0x0D, 0x34}, {0x0D, 0x02}}, 12, 2, 0x0234},
      {"BG4HOFS", {{0x13, 0x08}, {0x13, 0x01}}, 18, 2, 0x0108},
      {"BG1VOFS", {{0x0E, 0x34}, {0x0E, 0x02}}, 20, 2, 0x0234},
      {"BG4VOFS", {{0x14, 0xFF}, {0x14, 0x03}}, 26, 2, 0x03FF},
      {"M7A", {{0x1B, 0x78}, {0x1B, 0x56}}, 28, 2, 0x5678},
      {"M7B", {{0x1C, 0x01}, {0x1C, 0x80}}, 30, 2, 0x8001},
      {"M7C", {{0x1D, 0x22}, {0x1D, 0x11}}, 32, 2, 0x1122},
      {"M7D", {{0x1E, 0x00}, {0x1E, 0x01}}, 34, 2, 0x0100},
      {"M7X", {{0x1F, 0x80}, {0x1F, 0x00}}, 36, 2, 0x0080},
      {"M7Y", {{0x20, 0x70}, {0x20, 0x00}}, 38, 2, 0x0070},
      {"M7HOFS", {{0x0D, 0x21}, {0x0D, 0x03}}, 40, 2, 0x0321},
      {"M7VOFS", {{0x0E, 0x45}, {0x0E, 0x01}}, 42, 2, 0x0145},
      {"fixed colour", {{0x32, 0x25}, {0x32, 0x4A}, {0x32, 0x9F}}, 44, 2, 0x7D45},
      {"W12SEL", {{0x23, 0x33}}, 46, 1, 0x33},
      {"WOBJSEL", {{0x25, 0x0A}}, 48, 1, 0x0A},
      {"reserved", {{0x23, 0xFF}, {0x24, 0xFF}, {0x25, 0xFF}, {0x26, 0xFF}}, 49, 1, 0x00},
      {"WH0", {{0x26, 0x10}}, 50, 1, 0x10},
      {"WH3", {{0x29, 0xE0}}, 53, 1, 0xE0},
      {"WBGLOG", {{0x2A, 0x1B}}, 54, 1, 0x1B},
      {"WOBJLOG", {{0x2B, 0x06}}, 55, 1, 0x06},
      {"TM", {{0x2C, 0x13}}, 56, 1, 0x13},
      {"TSW", {{0x2F, 0x04}}, 59, 1, 0x04},
      {"CGADSUB", {{0x31, 0x41}}, 60, 1, 0x41},
      {"CGWSEL", {{0x30, 0x02}}, 61, 1, 0x02},
      {"OAMADDL", {{0x02, 0x12}}, 62, 1, 0x12},
      {"OAMADDH", {{0x03, 0x01}}, 63, 1, 0x01},
  };
  for (const RegCase& c : cases) {
    SCOPED_TRACE(c.name);
    field_capture_reset_for_test();
    SceneRunner s;
    for (auto [reg, value] : c.writes) s.w(reg, value);
    const FieldCapture* cap = field_capture_run(1);
    ASSERT_NE(cap, nullptr);
    uint8_t bytes[64];
    // Reading the record as raw bytes pins its layout, which a check through named members would
    // miss. Index 223 is the last of the 224 lines; the registers were set before the field, so
    // they hold for it too.
    std::memcpy(bytes, &cap->lines[223], 64);
    const uint16_t got = c.size == 1 ? bytes[c.offset] : (uint16_t)(bytes[c.offset] | bytes[c.offset + 1] << 8);
    EXPECT_EQ(got, c.value);
  }
}

TEST_F(CaptureTest, DrawingOffOnThisThreadLeavesNoVisibleLine) {
  SceneRunner s;
  s.mode1_scene();
  ppu_set_draw_enabled(0);
  const FieldCapture* cap = field_capture_run(1);
  // Drawing goes back on before the first assertion, because a failing ASSERT_NE returns at once
  // and would leave it off for later tests on this thread.
  ppu_set_draw_enabled(1);
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->visible_lines, 0u);
  EXPECT_EQ(s.line_callbacks, 0);
}

}  // namespace
