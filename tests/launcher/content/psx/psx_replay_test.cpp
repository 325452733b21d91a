/*
 * Runs the replay reader over file names and over files built in memory by the fixture builder.
 * Faults in the structure, such as a wrong size, a wrong number of start chunks or an unknown tag,
 * make the check refuse the file. An unusable label or thumbnail does not: the file is accepted
 * and that field stays empty. The tests reuse one summary for many files, so they also show that
 * nothing from an earlier file remains.
 */
#include "launcher/content/psx/psx_replay.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/launcher/content/psx/psx_fixtures.h"

namespace {

using psx_fixture::Replay;

bool check(const Replay& r, ReplayFileSummary* s) {
  const std::vector<uint8_t> b = r.bytes();
  // The first size is what the buffer holds, the second the size of the file. They are equal here;
  // the last test passes them apart.
  return psx_replay_check_bytes(b.data(), b.size(), b.size(), s);
}

TEST(PsxReplay, Names) {
  // The counter is optional and has one or two digits without a leading zero. The prefix may hold
  // "_" but no "-".
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {
      {"Game_2-boot-20260101-120000Z.psxrpl", true},
      {"Game_2-boot-20260101-120000Z-12.psxrpl", true},
      {"x-boot-20260101-120000Z-3.psxrpl", true},
      {"-boot-20260101-120000Z.psxrpl", false},          // empty prefix
      {"my-game-boot-20260101-120000Z.psxrpl", false},   // "-" in the prefix
      {"Game-boot-20260101-120000Z-0.psxrpl", false},    // counter 0
      {"Game-boot-20260101-120000Z-05.psxrpl", false},   // leading zero
      {"Game-boot-20260101-120000Z-123.psxrpl", false},  // three digits
      {"Game-boot-2026O101-120000Z.psxrpl", false},      // a letter in the stamp
      {"Game-boot-20260101-120000Y.psxrpl", false},
      {"Game-boot-20260101-120000Z.psxrp", false},
      {".psxrpl", false},
      {"Game-boot-20260101-120000Z-1x.psxrpl", false},
  };
  for (const Case& c : cases) EXPECT_EQ(psx_replay_name_ok(c.name), c.ok) << c.name;
}

TEST(PsxReplay, HeaderAndChunkWalk) {
  ReplayFileSummary s;
  // A file needs exactly one start chunk, tagged 0x301 or 0x306. Some other tags are skipped,
  // while 0x304 and 0x80000106 cause a refusal.
  struct Case {
    const char* name;
    Replay replay;
    bool ok;
  } cases[] = {
      {"one start", Replay().start(), true},
      {"start 0x301 of odd length", Replay().chunk(0x301, std::string("abcde")), true},
      {"no start", Replay().chunk(0x302, std::string("x")), false},
      {"two starts", Replay().start().start(false), false},
      {"skipped tags", Replay().start().chunk(0x303, "").chunk(0x80000105u, "z").chunk(0x80000999u, "q"), true},
      {"unknown low tag", Replay().start().chunk(0x304, ""), false},
      {"unknown tag in the 0x800001xx range", Replay().start().chunk(0x80000106u, ""), false},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.replay, &s), c.ok) << c.name;

  // One byte more than 28 + area + 12 x frames.
  Replay longer = Replay().start();
  longer.size_extra = 1;
  EXPECT_FALSE(check(longer, &s));
  // An area that ends 4 bytes after the last chunk.
  Replay padded = Replay().start();
  // The header's area size and the file grow together, to 16 and 68 bytes, so the total still
  // agrees. Only the chunk walk can notice 4 bytes that are too few for a chunk's 8-byte head.
  padded.area_extra = 4;
  EXPECT_FALSE(check(padded, &s));
  // A chunk whose length runs past the area.
  Replay over = Replay().start();
  // This is the low byte of the start chunk's size, raised from 4 to 40 in an area of 12 bytes.
  over.area[4] = 40;
  EXPECT_FALSE(check(over, &s));
  // A header that says more frames than allowed.
  Replay many = Replay().start();
  // The builder really appends 12 x 1,000,001 bytes, so the size agrees and only the frame limit
  // can refuse the file.
  many.frames = 1000001;
  EXPECT_FALSE(check(many, &s));
}

TEST(PsxReplay, SummaryFields) {
  ReplayFileSummary s;
  ASSERT_TRUE(check(Replay().start(true).chunk(0x80000305u, std::string("Boss rush")), &s));
  EXPECT_EQ(s.power_on, 1u);
  EXPECT_EQ(s.frame_count, 2u);
  EXPECT_STREQ(s.label, "Boss rush");
  // A label of 96 characters is kept and one of 97 is dropped whole, not cut. The explicit length
  // of 6 carries the zero byte into the chunk.
  struct Label {
    std::string text;
    bool taken;
  } labels[] = {{std::string(96, 'L'), true}, {std::string(97, 'L'), false}, {"tab\there", false},
                {std::string("nul\0in", 6), false}, {"del\x7f", false}};
  for (const Label& l : labels) {
    ASSERT_TRUE(check(Replay().start(false).chunk(0x80000305u, l.text), &s)) << l.text;
    EXPECT_EQ(std::string(s.label), l.taken ? l.text : "") << l.text;
  }
  // The key counts only at the start of a line, and its hex digits end at the line break. With no
  // digits it is still found, with hash 0.
  struct Build {
    std::string text;
    bool found;
    uint32_t hash;
  } builds[] = {{"codegen=1a2b\nother", true, 0x1A2B},
                {"build 7\ncodegen=FF", true, 0xFF},
                {" codegen=1a2b", false, 0},
                {"xcodegen=1a2b", false, 0},
                {"codegen=", true, 0}};
  for (const Build& b : builds) {
    ASSERT_TRUE(check(Replay().start().chunk(0x80000308u, b.text), &s)) << b.text;
    EXPECT_EQ(s.codegen_hash_found, b.found) << b.text;
    EXPECT_EQ(s.codegen_hash, b.hash) << b.text;
  }
  // A 16 x 16 thumbnail needs exactly 1,028 data bytes.
  ASSERT_TRUE(check(Replay().start().thumbnail(16, 16), &s));
  EXPECT_EQ(s.thumbnail_width, 16u);
  EXPECT_EQ(s.thumbnail_offset, 28u + 12u + 12u);  // after the start chunk, then the chunk head and size
  // Sizes of 1,027 and 1,029 are both refused. The first is padded to 1,028 bytes in the area, so
  // only the stored size gives it away.
  for (int32_t extra : {-1, 1}) {
    ASSERT_TRUE(check(Replay().start().thumbnail(16, 16, extra), &s));
    EXPECT_EQ(s.thumbnail_offset, 0u) << extra;
  }
  // The data fits the dimensions here; the width is over the limit of 256.
  ASSERT_TRUE(check(Replay().start().thumbnail(257, 1), &s));
  EXPECT_EQ(s.thumbnail_offset, 0u);
}

TEST(PsxReplay, ReadsOnlyWhatItNeeds) {
  // The file layer gets a short buffer: the frame records are never read.
  Replay r = Replay().start();
  r.frames = 1000;
  const std::vector<uint8_t> b = r.bytes();
  ReplayFileSummary s;
  // The buffer holds 40 bytes of a 12,040-byte file: the header and the area are enough when the
  // true file size is given.
  EXPECT_TRUE(psx_replay_check_bytes(b.data(), 28 + r.area.size(), b.size(), &s));
  // One byte less than the header is refused.
  EXPECT_FALSE(psx_replay_check_bytes(b.data(), 27, b.size(), &s));
}

}  // namespace
