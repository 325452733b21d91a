// Both writers under load: a million replay records of random sizes through
// a small ring that wraps constantly, and a long trace, each reproducing the
// expected files exactly. Run in a ThreadSanitizer tree as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "replay/replay_writer.h"
#include "replay/trace_writer.h"
#include "runtime/checksum/checksum.h"
#include "tests/replay/writer_test_files.h"

namespace {

using recomp::diagnostics::ReplayWriter;

// Each test feeds a writer from the test thread and builds the expected output in memory beside
// it, then closes the writer and compares whole files. The rings are far smaller than the total
// data, so the test thread keeps having to wait for space. Fixed seeds make the record sequence
// repeatable. Expected text is added once per record, however often the post is retried.
std::string random_bytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Repeats a refused post until it is taken. This relies on a refused post leaving nothing behind,
// or the record would appear twice.
template <typename Post>
void until_accepted(Post&& post) {
  while (!post()) std::this_thread::yield();
}

TEST(WriterStress, MillionReplayRecordsThroughAWrappingRing) {
  ScratchDir dir;
  const std::string p = dir / "run";
  auto w = ReplayWriter::create_with_capacity(ReplayWriter::Format::fnv32, 65537);
  ASSERT_NE(w, nullptr);
  std::mt19937 rng(1234);
  std::string want_index = "STRESS\n", want_data;
  // The last checksum of each part position, kept from one frame to the next.
  uint32_t slots[3] = {0, 0, 0};
  uint64_t offset = 0;
  char line[64];
  ASSERT_EQ(w->begin(p, "STRESS\n", {}, {}), 1);
  for (int i = 0; i < 1000000; ++i) {
    switch (rng() % 3) {
      case 0: {
        std::string chunk = random_bytes(rng, rng() % 300);
        until_accepted([&] { return w->write_chunk(chunk.data(), chunk.size(), 'K'); });
        std::snprintf(line, sizeof line, "S %llu %zu %08x\n", static_cast<unsigned long long>(offset), chunk.size(),
                      fnv1a32(chunk.data(), chunk.size()));
        want_index += line;
        want_data += chunk;
        offset += chunk.size();
        break;
      }
      case 1: {
        size_t count = 1 + rng() % 3;
        std::string bytes[3];
        ReplayWriter::FramePart parts[3];
        std::snprintf(line, sizeof line, "H %d", i);
        want_index += line;
        for (size_t k = 0; k < count; ++k) {
          bool reuse = rng() % 4 == 0;
          bytes[k] = random_bytes(rng, rng() % 64);
          // A reused part repeats its slot's earlier checksum, even though new bytes are passed.
          // Slot 0 starts at 0, so a first frame that reuses it prints 00000000.
          parts[k] = {bytes[k].data(), bytes[k].size(), static_cast<uint8_t>(reuse)};
          if (!reuse) slots[k] = fnv1a32(bytes[k].data(), bytes[k].size());
          std::snprintf(line, sizeof line, " %08x", slots[k]);
          want_index += line;
        }
        want_index += "\n";
        until_accepted([&] { return w->write_frame(static_cast<uint64_t>(i), parts, count); });
        break;
      }
      default: {
        std::string text = "T " + std::to_string(i) + "\n";
        until_accepted([&] { return w->write_text(text); });
        want_index += text;
      }
    }
    ASSERT_EQ(w->status() & 2, 0u);
  }
  // The end is a record too: a ring still full of the last records refuses it
  // until the writer thread has drained them.
  until_accepted([&] { return w->end() == 1 || (w->status() & 2) != 0; });
  ASSERT_EQ(w->status() & 2, 0u);
  EXPECT_EQ(w->close(), nullptr);
  // Comparing inside EXPECT_TRUE keeps a failure from printing many megabytes of content.
  EXPECT_TRUE(slurp(p) == want_index);
  EXPECT_TRUE(slurp(p + ".sav") == want_data);
}

TEST(WriterStress, LongTraceThroughASmallRing) {
  ScratchDir dir;
  const std::string base = dir / "trace";
  TraceWriterOptions o;
  recomp_trace_options_init(&o, 1 << 20, 1000);
  o.ring_bytes = 4096;
  // The longest row is 6 digits, a comma, 149 letters and a newline, 157 bytes, so it stays below
  // this limit.
  o.max_row_bytes = 200;
  o.poll_ms = 0;
  TraceWriter* w = recomp_trace_open(base.c_str(), "h\n", &o);
  ASSERT_NE(w, nullptr);
  std::mt19937 rng(99);
  std::string want;
  for (int i = 0; i < 300000; ++i) {
    std::string row = std::to_string(i) + "," + std::string(rng() % 150, 'a' + i % 26) + "\n";
    while (recomp_trace_free_bytes(w) < row.size() + 4) std::this_thread::yield();
    // The loop above waited for the row plus 4 bytes, so the write must succeed at the first
    // attempt.
    ASSERT_EQ(recomp_trace_write(w, row.data(), row.size()), 1) << i;
    want += row;
  }
  EXPECT_EQ(recomp_trace_close(w), nullptr);
  std::string got;
  // The trace is split into files numbered from 001, each starting with the header again. Dropping
  // those 2 bytes and joining the rest must give back the rows.
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "-%03d.csv", n);
    if (!exists(base + name)) break;
    std::string file = slurp(base + name);
    ASSERT_EQ(file.compare(0, 2, "h\n"), 0);
    got += file.substr(2);
  }
  EXPECT_TRUE(got == want);
}

}  // namespace
