// The replay writer engine: the hash, capacities, the three formats' files,
// rotation, failures on the writer thread, and a full ring.
#include "replay/replay_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "replay/replay_writer_hash.h"
#include "runtime/checksum/checksum.h"
#include "tests/replay/writer_test_files.h"

namespace {

using recomp::diagnostics::replay_hash64;
using recomp::diagnostics::ReplayHash64;
using recomp::diagnostics::ReplayWriter;
using Format = ReplayWriter::Format;

// Gives the eight lower-case digits, padded with zeros, that the fnv32 index lines use.
std::string hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}
// The cast matches the %llx argument type on platforms where uint64_t is unsigned long.
std::string hex16(uint64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}
// Builds repeatable test data: seed 3 gives 3, 10, 17 and so on, wrapping at 256. Different seeds
// keep the chunks and parts of a test distinct.
std::string bytes(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

// The writer thread starts late while this is alive.
struct StartDelay {
  // The variable belongs to the whole process, so it must be set before the writer is created and
  // is removed again when the scope ends.
  explicit StartDelay(const char* us) { setenv("RECOMP_DIAGNOSTICS_TEST_WRITER_START_DELAY_US", us, 1); }
  ~StartDelay() { unsetenv("RECOMP_DIAGNOSTICS_TEST_WRITER_START_DELAY_US"); }
};

// Two fixed values pin the algorithm itself; the loop then shows that hashing in two updates
// equals hashing in one call, wherever the input is cut.
TEST(ReplayHash64, KnownValuesAndEverySplit) {
  EXPECT_EQ(replay_hash64("abc", 3), 0x4D406D7A5EB2181Bull);
  EXPECT_EQ(replay_hash64("", 0), 0xB8CB396DE59EAB6Aull);
  std::string input = bytes(100, 3);
  uint64_t whole = replay_hash64(input.data(), input.size());
  // The bound is inclusive so that both ends are covered: split 0 starts with an empty update and
  // split 100 ends with one.
  for (size_t split = 0; split <= input.size(); ++split) {
    ReplayHash64 h;
    recomp::diagnostics::replay_hash64_init(h);
    recomp::diagnostics::replay_hash64_update(h, input.data(), split);
    recomp::diagnostics::replay_hash64_update(h, input.data() + split, input.size() - split);
    EXPECT_EQ(recomp::diagnostics::replay_hash64_final(h), whole) << split;
  }
}

// Accepted capacities run from 137 to 33554432 bytes, and the values just outside are refused with
// null. A new default ring reports one byte less than its size as free: 33554431 for tagged,
// 16777215 for the other two.
TEST(ReplayWriter, CapacityLimits) {
  EXPECT_EQ(ReplayWriter::create_with_capacity(Format::fnv32, 136), nullptr);
  EXPECT_EQ(ReplayWriter::create_with_capacity(Format::fnv32, 33554433), nullptr);
  EXPECT_NE(ReplayWriter::create_with_capacity(Format::fnv32, 137), nullptr);
  EXPECT_NE(ReplayWriter::create_with_capacity(Format::tagged, 33554432), nullptr);
  EXPECT_EQ(ReplayWriter::create(Format::tagged)->free_bytes(), 33554432u - 1);
  EXPECT_EQ(ReplayWriter::create(Format::rotating)->free_bytes(), 16777216u - 1);
  EXPECT_EQ(ReplayWriter::create(Format::fnv32)->free_bytes(), 16777216u - 1);
}

// The smallest ring can be created but has no room for even a one-letter path. The status is 2 and
// not 1, because such a post would not fit an empty ring either and waiting cannot help.
TEST(ReplayWriter, SmallestRingRefusesEveryPayload) {
  auto begin = ReplayWriter::create_with_capacity(Format::fnv32, 137);
  EXPECT_EQ(begin->begin("p", "", {}, {}), 0);
  EXPECT_EQ(begin->status(), 2u);
  auto remove = ReplayWriter::create_with_capacity(Format::fnv32, 137);
  EXPECT_EQ(remove->remove_file("x"), 0);
  EXPECT_EQ(remove->status(), 2u);
  EXPECT_STREQ(remove->close(), "invalid or oversized replay write");
}

// Chunks of 10 and 20 bytes are listed at offsets 0 and 10, each with the hash of its own bytes.
// The chunk's letter does not appear in this format. A frame adds one hash for each part to the
// index and nothing to the data file.
TEST(ReplayWriter, Fnv32SegmentByteForByte) {
  ScratchDir dir;
  const std::string p = dir / "run";
  auto w = ReplayWriter::create(Format::fnv32);
  std::string a = bytes(10, 1), b = bytes(20, 2), part0 = bytes(5, 3), part1 = bytes(7, 4);
  ASSERT_EQ(w->begin(p, "INIT 1\n", {}, {}), 1);
  ASSERT_EQ(w->write_chunk(a.data(), a.size(), 'K'), 1);
  ASSERT_EQ(w->write_chunk(b.data(), b.size(), 'K'), 1);
  ReplayWriter::FramePart parts[2] = {{part0.data(), part0.size(), 0}, {part1.data(), part1.size(), 0}};
  ASSERT_EQ(w->write_frame(42, parts, 2), 1);
  ASSERT_EQ(w->end(), 1);
  EXPECT_EQ(w->close(), nullptr);
  EXPECT_EQ(slurp(p), "INIT 1\nS 0 10 " + hex8(fnv1a32(a.data(), 10)) + "\nS 10 20 " +
                          hex8(fnv1a32(b.data(), 20)) + "\nH 42 " + hex8(fnv1a32(part0.data(), 5)) + " " +
                          hex8(fnv1a32(part1.data(), 7)) + "\n");
  EXPECT_EQ(slurp(p + ".sav"), a + b);
}

// A part whose third field is 1 repeats the hash last written at the same position. In frame 1 the
// second part prints zeros and not the hash of x beside it, so values are not taken from a
// neighbouring part.
TEST(ReplayWriter, ReusedPartRepeatsItsLastValue) {
  ScratchDir dir;
  const std::string p = dir / "run";
  auto w = ReplayWriter::create(Format::fnv32);
  std::string x = bytes(9, 5), y = bytes(4, 6);
  ASSERT_EQ(w->begin(p, "", {}, {}), 1);
  ReplayWriter::FramePart first[2] = {{x.data(), x.size(), 0}, {nullptr, 0, 1}};
  ReplayWriter::FramePart second[2] = {{x.data(), x.size(), 1}, {y.data(), y.size(), 0}};
  // The first part changes to y, while the second has no data and repeats the y hash it got in
  // frame 2.
  ReplayWriter::FramePart third[2] = {{y.data(), y.size(), 0}, {nullptr, 0, 1}};
  ASSERT_EQ(w->write_frame(1, first, 2), 1);
  ASSERT_EQ(w->write_frame(2, second, 2), 1);
  ASSERT_EQ(w->write_frame(3, third, 2), 1);
  // No end was posted, so close has to finish the open segment by itself.
  EXPECT_EQ(w->close(), nullptr);
  std::string hx = hex8(fnv1a32(x.data(), 9)), hy = hex8(fnv1a32(y.data(), 4));
  EXPECT_EQ(slurp(p), "H 1 " + hx + " 00000000\nH 2 " + hx + " " + hy + "\nH 3 " + hy + " " + hy + "\n");
}

// Both formats must start with empty files on a second begin at the same path. The tagged pass
// posts an end first, while the fnv32 pass begins again over a segment that is still open.
TEST(ReplayWriter, TaggedLinesAndSecondBeginTruncates) {
  for (Format format : {Format::tagged, Format::fnv32}) {
    ScratchDir dir;
    const std::string p = dir / "run";
    const std::string data = p + (format == Format::tagged ? ".state" : ".sav");
    auto w = ReplayWriter::create(format);
    std::string a = bytes(33, 7);
    ASSERT_EQ(w->begin(p, "first\n", {}, {}), 1);
    ASSERT_EQ(w->write_chunk(a.data(), a.size(), 'C'), 1);
    ReplayWriter::FramePart part{a.data(), 3, 0};
    ASSERT_EQ(w->write_frame(9, &part, 1), 1);
    ASSERT_EQ(w->write_text("note\n"), 1);
    w->wait_until_drained();
    if (format == Format::tagged) {
      // The files are read here while the writer is still in use, so the end must be posted and
      // drained before their contents are complete.
      ASSERT_EQ(w->end(), 1);
      w->wait_until_drained();
      // The tagged format prints sixteen hash digits and puts the chunk's letter after them. The
      // frame hash covers just the first 3 bytes of the data.
      EXPECT_EQ(slurp(p), "first\nS 0 33 " + hex16(replay_hash64(a.data(), 33)) + " C\nH 9 " +
                              hex16(replay_hash64(a.data(), 3)) + "\nnote\n");
      EXPECT_EQ(slurp(data), a);
    }
    ASSERT_EQ(w->begin(p, "second\n", {}, {}), 1);
    EXPECT_EQ(w->close(), nullptr);
    EXPECT_EQ(slurp(p), "second\n");
    // The second segment wrote no chunk, so the data file is empty only because begin truncated
    // it.
    EXPECT_EQ(slurp(data), "");
  }
}

// Each begin moves the files already at the path to .previous-1 and the older set to .previous-2.
// After four rounds the path holds gen4, with gen3 and gen2 behind it, and gen1 is gone.
TEST(ReplayWriter, RotationKeepsTwoGenerations) {
  ScratchDir dir;
  const std::string p = dir / "run";
  const char* const suffixes[] = {"", ".sav", ".config.ini", ".mods.toml", ".mods.txt"};
  auto w = ReplayWriter::create(Format::rotating);
  for (int gen = 1; gen <= 4; ++gen) {
    std::string tag = "gen" + std::to_string(gen);
    ASSERT_EQ(w->begin(p, "VEZIREZREPLAY 1\n" + tag + "\n", {},
                       {{tag, p + ".config.ini"}, {tag, p + ".mods.toml"}, {tag, p + ".mods.txt"}}),
              1);
    // The tag is also the chunk's data, so all five files of a generation can be told apart by
    // content.
    ASSERT_EQ(w->write_chunk(tag.data(), tag.size(), 'K'), 1);
    ASSERT_EQ(w->end(), 1);
  }
  EXPECT_EQ(w->close(), nullptr);
  for (const char* suffix : suffixes) {
    for (int older = 0; older <= 2; ++older) {
      // The number goes before the suffix: with older at 1 and ".sav" the name is
      // run.previous-1.sav, which must contain gen3.
      std::string name = older == 0 ? p + suffix : p + ".previous-" + std::to_string(older) + suffix;
      std::string content = slurp(name);
      std::string tag = "gen" + std::to_string(4 - older);
      EXPECT_NE(content.find(tag), std::string::npos) << name << ": " << content;
    }
    EXPECT_FALSE(exists(p + ".previous-3" + suffix));
  }
}

// Begin is accepted because the existing index is looked at later, on the writer thread. The
// refusal therefore shows up at close, as status 3, and the foreign file is neither renamed nor
// overwritten.
TEST(ReplayWriter, RotationRefusesAForeignIndex) {
  ScratchDir dir;
  const std::string p = dir / "run";
  spit(p, "SOMETHING ELSE\n");
  auto w = ReplayWriter::create(Format::rotating);
  ASSERT_EQ(w->begin(p, "VEZIREZREPLAY 1\n", {}, {}), 1);
  EXPECT_STREQ(w->close(), "replay file write failed");
  EXPECT_EQ(w->status(), 3u);
  EXPECT_EQ(slurp(p), "SOMETHING ELSE\n");
  EXPECT_FALSE(exists(p + ".previous-1"));
}

TEST(ReplayWriter, PostsOutsideASegmentAreInvalid) {
  auto w = ReplayWriter::create(Format::fnv32);
  EXPECT_EQ(w->write_chunk("abc", 3, 'K'), 0);
  EXPECT_EQ(w->status(), 2u);
  EXPECT_STREQ(w->status_text(), "invalid or oversized replay write");
}

// A directory stands where the data file should go, so opening it fails on the writer thread after
// begin has already returned 1.
TEST(ReplayWriter, DataFileFailureEndsTheWriter) {
  ScratchDir dir;
  const std::string p = dir / "run";
  std::filesystem::create_directory(p + ".sav");  // the data file cannot be created over it
  auto w = ReplayWriter::create(Format::fnv32);
  ASSERT_EQ(w->begin(p, "", {}, {}), 1);
  // The status is meaningful only after this wait, which must also return when the writer has
  // failed.
  w->wait_until_drained();
  EXPECT_EQ(w->status(), 3u);
  EXPECT_EQ(w->write_text("late\n"), 0);
  // Removing a file normally needs no segment, yet after a failure it is refused as well.
  EXPECT_EQ(w->remove_file(dir / "x"), 0);
  EXPECT_STREQ(w->close(), "replay file write failed");
}

TEST(ReplayWriter, RemoveAndCopyTolerateMissingFiles) {
  ScratchDir dir;
  const std::string p = dir / "run";
  spit(dir / "present.ini", "cfg");
  auto w = ReplayWriter::create(Format::fnv32);
  ASSERT_EQ(w->remove_file(dir / "never-there"), 1);
  // A source that is not there creates no destination and does not stop the copies listed after
  // it.
  ASSERT_EQ(w->begin(p, "", {{dir / "missing.ini", p + ".a"}, {dir / "present.ini", p + ".b"}, {"", p + ".c"}},
                     {}),
            1);
  EXPECT_EQ(w->close(), nullptr);
  EXPECT_FALSE(exists(p + ".a"));
  EXPECT_EQ(slurp(p + ".b"), "cfg");
  EXPECT_FALSE(exists(p + ".c"));
}

// The callback reads both files itself, which shows that everything posted before it was already
// visible on disk although the segment had not ended.
TEST(ReplayWriter, FlushCallbackRunsOnTheWriterAfterFlushing) {
  ScratchDir dir;
  const std::string p = dir / "run";
  auto w = ReplayWriter::create(Format::fnv32);
  ASSERT_EQ(w->begin(p, "head\n", {}, {}), 1);
  ASSERT_EQ(w->write_chunk("xyz", 3, 'K'), 1);
  // The flag is set last and on the other thread, hence the atomic. The thread id and the strings
  // are plain, so they are read only after the drain and the close.
  std::atomic<bool> ran{false};
  std::thread::id where;
  std::string seen_index, seen_data;
  ASSERT_EQ(w->flush_then(
                [&] {
                  where = std::this_thread::get_id();
                  seen_index = slurp(p);
                  seen_data = slurp(p + ".sav");
                  ran = true;
                },
                0),
            1);
  // The callback holds references to locals that are destroyed before the writer is, so it must
  // have run before the test leaves this scope.
  w->wait_until_drained();
  EXPECT_EQ(w->close(), nullptr);
  ASSERT_TRUE(ran);
  EXPECT_NE(where, std::this_thread::get_id());
  EXPECT_EQ(seen_index, "head\nS 0 3 " + hex8(fnv1a32("xyz", 3)) + "\n");
  EXPECT_EQ(seen_data, "xyz");
  EXPECT_EQ(w->status(), 0u);
}

// These refusals give status 1 although the ring is empty, so 1 alone does not prove a full ring.
// The next accepted post sets the status back to 0.
TEST(ReplayWriter, FlushRefusalsAreReportedAsFellBehind) {
  auto w = ReplayWriter::create(Format::fnv32);
  EXPECT_EQ(w->flush_then(nullptr, 0), 0);
  EXPECT_EQ(w->status(), 1u);
  EXPECT_EQ(w->flush_then([] {}, 8), 0);
  EXPECT_EQ(w->status(), 1u);
  EXPECT_EQ(w->remove_file("/nonexistent-dir-for-test/x"), 1);
  EXPECT_EQ(w->status(), 0u);
}

// Copies and moves count as made too, so the two totals match only when every instance has been
// destroyed. The counters are atomic because the callback can be handled on the writer thread.
struct Counted {
  static inline std::atomic<int> made{0}, gone{0}, called{0};
  Counted() { ++made; }
  Counted(const Counted&) { ++made; }
  Counted(Counted&&) noexcept { ++made; }
  ~Counted() { ++gone; }
  void operator()() const { ++called; }
};

// Ownership of a queued callback passes to the writer, which must destroy it even when a failure
// means it is never run.
TEST(ReplayWriter, QueuedCallbackAfterAFailureIsDestroyedUncalled) {
  ScratchDir dir;
  const std::string p = dir / "run";
  std::filesystem::create_directory(p + ".sav");
  {
    // The delay lets the callback be queued before the begin fails; after the failure it would be
    // refused. Declared before the writer, it also outlives it.
    StartDelay delay("100000");
    auto w = ReplayWriter::create(Format::fnv32);
    ASSERT_EQ(w->begin(p, "", {}, {}), 1);
    ASSERT_EQ(w->flush_then(Counted{}, 0), 1);
    EXPECT_STREQ(w->close(), "replay file write failed");
  }
  EXPECT_EQ(Counted::called.load(), 0);
  // Without this check the comparison below would pass with both counts at zero.
  EXPECT_GT(Counted::made.load(), 0);
  EXPECT_EQ(Counted::made.load(), Counted::gone.load());
}

// A full ring refuses the post but does not end the writer: the status returns to 0 after a drain
// and posting can go on.
TEST(ReplayWriter, FullRingRefusesWithoutAFailure) {
  ScratchDir dir;
  const std::string p = dir / "run";
  StartDelay delay("200000");
  auto w = ReplayWriter::create_with_capacity(Format::fnv32, 2000);
  ASSERT_EQ(w->begin(p, "", {}, {}), 1);
  std::string piece = bytes(200, 9);
  int accepted = 0;
  while (w->write_chunk(piece.data(), piece.size(), 'K') == 1) ++accepted;
  // At least one piece must have fitted, otherwise the refusal could come from the size of the
  // piece and not from a full ring.
  EXPECT_GT(accepted, 0);
  EXPECT_EQ(w->status(), 1u);
  EXPECT_STREQ(w->status_text(), "replay disk writer fell behind; bounded queue full");
  w->wait_until_drained();
  EXPECT_EQ(w->status(), 0u);
  ASSERT_EQ(w->write_chunk(piece.data(), piece.size(), 'K'), 1);
  // The start delay has passed, so the writer now drains during the loop and the number accepted
  // varies from run to run. That is why the pieces are counted.
  ++accepted;
  while (w->write_chunk(piece.data(), piece.size(), 'K') == 1) ++accepted;
  // The last post was refused, but close still returns null, since a full ring is not a failure
  // here.
  EXPECT_EQ(w->close(), nullptr);
  EXPECT_EQ(slurp(p + ".sav").size(), static_cast<size_t>(accepted) * piece.size());
}

}  // namespace
