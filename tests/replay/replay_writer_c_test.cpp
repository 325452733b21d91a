// The replay writer's C handle: open, the sticky first error, argument
// checks, the begin forms with side files, and the hash line.
#include "replay/replay_writer_c.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "tests/replay/writer_test_files.h"

namespace {

// Format 2 opens while 3 and -1 on either side of the range are refused with a null handle.
// Capacity 0 opens although 136 is refused, so zero is not judged as a size. A null return from
// the error and close calls means no error, and both accept a null handle.
TEST(ReplayWriterHandle, OpenChecksFormatAndCapacity) {
  EXPECT_EQ(replay_writer_open(3, 0), nullptr);
  EXPECT_EQ(replay_writer_open(-1, 0), nullptr);
  EXPECT_EQ(replay_writer_open(2, 136), nullptr);
  ReplayWriterHandle* h = replay_writer_open(2, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(replay_writer_error(h), nullptr);
  EXPECT_EQ(replay_writer_close(h), nullptr);
  ReplayWriterHandle* d = replay_writer_open_default();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(replay_writer_close(d), nullptr);
  EXPECT_EQ(replay_writer_error(nullptr), nullptr);
  EXPECT_EQ(replay_writer_close(nullptr), nullptr);
}

// The handle remembers the text of its first refused call. Every later call here returns 0 without
// replacing that text, and close hands it back.
TEST(ReplayWriterHandle, FirstRefusalSticks) {
  ScratchDir dir;
  const std::string p = dir / "run";
  ReplayWriterHandle* h = replay_writer_open(2, 0);
  // No begin has been posted, so the chunk has no segment to go into; this is the refusal that
  // sticks.
  EXPECT_EQ(replay_writer_chunk(h, "abc", 3), 0);
  EXPECT_STREQ(replay_writer_error(h), "invalid or oversized replay write");
  // Later calls never reach the writer: this begin would otherwise be accepted.
  EXPECT_EQ(replay_writer_begin(h, p.c_str(), "x\n", nullptr, 0, nullptr, 0), 0);
  // On a fresh handle a null line gives "invalid replay line". The older text still being there
  // shows that the first error wins.
  EXPECT_EQ(replay_writer_line(h, nullptr), 0);
  EXPECT_STREQ(replay_writer_error(h), "invalid or oversized replay write");
  EXPECT_STREQ(replay_writer_close(h), "invalid or oversized replay write");
  // Files are written by another thread, so their absence is checked only after close.
  EXPECT_FALSE(exists(p));
}

// Each row makes one bad call and names the text it must leave behind. The lambdas capture
// nothing, which lets them convert to the plain function pointer in the table.
TEST(ReplayWriterHandle, ArgumentChecks) {
  struct Case {
    const char* text;
    int (*call)(ReplayWriterHandle*);
  };
  // These 65 entries are all null, and a null destination has its own sidecar text. The row
  // expects the begin text instead, so the count has to be checked before the entries.
  static const ReplaySidecar many[65] = {};
  static const ReplaySidecar no_destination[1] = {{"src", nullptr}};
  static const ReplayInlineText no_content[1] = {{nullptr, "dst"}};
  const Case cases[] = {
      {"invalid replay begin", [](ReplayWriterHandle* h) { return replay_writer_begin(h, nullptr, "", nullptr, 0, nullptr, 0); }},
      {"invalid replay begin", [](ReplayWriterHandle* h) { return replay_writer_begin(h, "p", "", many, 65, nullptr, 0); }},
      {"invalid replay begin", [](ReplayWriterHandle* h) { return replay_writer_begin(h, "p", "", nullptr, 1, nullptr, 0); }},
      {"invalid replay sidecar", [](ReplayWriterHandle* h) { return replay_writer_begin(h, "p", "", no_destination, 1, nullptr, 0); }},
      {"invalid replay inline text", [](ReplayWriterHandle* h) { return replay_writer_begin(h, "p", "", nullptr, 0, no_content, 1); }},
      {"invalid replay begin", [](ReplayWriterHandle* h) { return replay_writer_begin_config_file(h, "p", "", "c", nullptr, ""); }},
      {"invalid replay begin", [](ReplayWriterHandle* h) { return replay_writer_begin_config_text(h, "p", nullptr, "c", "m", ""); }},
      {"invalid replay frame parts", [](ReplayWriterHandle* h) { return replay_writer_frame(h, 1, nullptr, 2); }},
      {"invalid replay frame parts", [](ReplayWriterHandle* h) {
         ReplayFramePart parts[13] = {};
         return replay_writer_frame(h, 1, parts, 13);
       }},
      {"invalid replay line", [](ReplayWriterHandle* h) { return replay_writer_line(h, nullptr); }},
      {"invalid replay hashes", [](ReplayWriterHandle* h) { return replay_writer_hashes(h, 1, nullptr); }},
      {"invalid replay path", [](ReplayWriterHandle* h) { return replay_writer_remove(h, nullptr); }},
  };
  // Every row needs a new handle, because the first error sticks and would hide the text of the
  // next row.
  for (const Case& c : cases) {
    ReplayWriterHandle* h = replay_writer_open(2, 4096);
    EXPECT_EQ(c.call(h), 0) << c.text;
    EXPECT_STREQ(replay_writer_error(h), c.text);
    EXPECT_STREQ(replay_writer_close(h), c.text);
  }
}

// The start delay of 200000 microseconds keeps the writer from draining while the loop fills the
// ring. The variable has to be set before the open to affect this handle's thread.
TEST(ReplayWriterHandle, FullRingFellBehind) {
  ScratchDir dir;
  const std::string p = dir / "run";
  setenv("RECOMP_DIAGNOSTICS_TEST_WRITER_START_DELAY_US", "200000", 1);
  ReplayWriterHandle* h = replay_writer_open(2, 1000);
  ASSERT_EQ(replay_writer_begin(h, p.c_str(), "", nullptr, 0, nullptr, 0), 1);
  // Ten pieces of 100 bytes would need the whole 1000-byte ring, so fewer than ten fit while
  // nothing drains.
  std::string piece(100, 'z');
  int accepted = 0;
  while (replay_writer_chunk(h, piece.data(), piece.size()) == 1) ++accepted;
  EXPECT_STREQ(replay_writer_error(h), "replay disk writer fell behind; bounded queue full");
  // The engine forgets a full ring once it has drained, but the handle still reports it at close.
  EXPECT_STREQ(replay_writer_close(h), "replay disk writer fell behind; bounded queue full");
  unsetenv("RECOMP_DIAGNOSTICS_TEST_WRITER_START_DELAY_US");
  // Pieces accepted before the refusal are still written in full, and the refused one adds no
  // bytes.
  EXPECT_EQ(slurp(p + ".sav").size(), static_cast<size_t>(accepted) * piece.size());
}

TEST(ReplayWriterHandle, ConfigFileBeginCopiesAndWrites) {
  ScratchDir dir;
  const std::string p = dir / "run";
  spit(dir / "game.ini", "[video]\n");
  spit(dir / "manifest.toml", "id = \"m\"\n");
  ReplayWriterHandle* h = replay_writer_open(2, 0);
  ASSERT_EQ(replay_writer_begin_config_file(h, p.c_str(), "init\n", (dir / "game.ini").c_str(),
                                            (dir / "manifest.toml").c_str(), "mod text\n"),
            1);
  // The values test the padding: 0x10 must come out as 00000010, and the full 32-bit value must
  // keep all eight digits.
  const uint32_t hashes[4] = {1, 0xabcdef, 0xffffffffu, 0x10};
  ASSERT_EQ(replay_writer_hashes(h, 77, hashes), 1);
  ASSERT_EQ(replay_writer_end(h), 1);
  // The same begin with missing sources: only the text is written.
  const std::string q = dir / "other";
  ASSERT_EQ(replay_writer_begin_config_file(h, q.c_str(), "", (dir / "none.ini").c_str(),
                                            (dir / "none.toml").c_str(), "(none)\n"),
            1);
  // Close comes before the reads because it finishes the queued writes; its null result also shows
  // that the missing sources did not count as a failure.
  EXPECT_EQ(replay_writer_close(h), nullptr);
  EXPECT_EQ(slurp(p), "init\nH 77 00000001 00abcdef ffffffff 00000010\n");
  EXPECT_EQ(slurp(p + ".config.ini"), "[video]\n");
  EXPECT_EQ(slurp(p + ".mods.toml"), "id = \"m\"\n");
  EXPECT_EQ(slurp(p + ".mods.txt"), "mod text\n");
  EXPECT_FALSE(exists(q + ".config.ini"));
  EXPECT_FALSE(exists(q + ".mods.toml"));
  EXPECT_EQ(slurp(q + ".mods.txt"), "(none)\n");
}

// The config arrives as text here, so no source file is needed for it. The frame, raw, chunk and
// line calls then share one segment.
TEST(ReplayWriterHandle, ConfigTextBeginAndFrames) {
  ScratchDir dir;
  const std::string p = dir / "run";
  ReplayWriterHandle* h = replay_writer_open(2, 0);
  ASSERT_EQ(replay_writer_begin_config_text(h, p.c_str(), "", "cfg=1\n", (dir / "none.toml").c_str(), "mods\n"), 1);
  const char a[] = "abcd";
  // The second part asks for the previous value of its position. There is none in the first frame,
  // so it prints as 00000000.
  ReplayFramePart parts[2] = {{a, 4, 0}, {nullptr, 0, 1}};
  ASSERT_EQ(replay_writer_frame(h, 5, parts, 2), 1);
  // Raw bytes go into the data file without an index line, but they still move the offset of the
  // next chunk.
  ASSERT_EQ(replay_writer_raw(h, a, 4), 1);
  ASSERT_EQ(replay_writer_chunk(h, a, 2), 1);
  ASSERT_EQ(replay_writer_line(h, "L\n"), 1);
  ASSERT_EQ(replay_writer_remove(h, (dir / "nothing").c_str()), 1);
  EXPECT_EQ(replay_writer_close(h), nullptr);
  char hash[16], hash2[16];
  std::snprintf(hash, sizeof hash, "%08x", fnv1a32(a, 4));
  std::snprintf(hash2, sizeof hash2, "%08x", fnv1a32(a, 2));
  // The four raw bytes take offsets 0 to 3, so the two-byte chunk is listed as "S 4 2", with a
  // hash over "ab" alone.
  EXPECT_EQ(slurp(p), std::string("H 5 ") + hash + " 00000000\nS 4 2 " + hash2 + "\nL\n");
  EXPECT_EQ(slurp(p + ".sav"), "abcdab");
  EXPECT_EQ(slurp(p + ".config.ini"), "cfg=1\n");
  EXPECT_EQ(slurp(p + ".mods.txt"), "mods\n");
}

}  // namespace
