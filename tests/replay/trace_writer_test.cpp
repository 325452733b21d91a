// The CSV trace writer: option checks, numbered files and their deletion,
// the row limits, a full ring, the directory of the base path, the flush
// interval on a fake clock, and a file failure.
#include "replay/trace_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/replay/writer_test_files.h"

namespace {

// Builds the name the writer is expected to give its nth file: base "t" and 1 give "t-001.csv".
// The 16-byte buffer just holds the dash, ten digits, ".csv" and the terminator, so every
// non-negative int fits.
std::string numbered(const std::string& base, int n) {
  char b[16];
  std::snprintf(b, sizeof b, "-%03d.csv", n);
  return base + b;
}

// Polls a condition the writer thread makes true; false after 10 s.
template <typename Fn>
bool eventually(Fn&& fn) {
  // The condition is tested before each sleep, so one that already holds costs no wait. A sleep
  // may last longer than 1 ms, which makes the limit at least 10 s, not exactly that.
  for (int i = 0; i < 10000; ++i) {
    if (fn()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Time source and start gate shared by the test thread and the writer thread, which is why the
// fields are atomic. A test moves time by storing to now.
struct FakeClock {
  std::atomic<uint32_t> now{0};
  std::atomic<bool> started{false};
  std::atomic<bool> hold{false};
  static uint32_t now_ms(void* self) { return static_cast<FakeClock*>(self)->now.load(); }
  // Ignores the requested length and sleeps 1 ms of real time, so the writer soon looks at now
  // again after a test changes it.
  static void sleep_ms(void*, uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  // Runs on the writer thread. While hold is set the thread stays in this loop, and started turns
  // true only once it has left it.
  static void on_start(void* self) {
    auto* c = static_cast<FakeClock*>(self);
    while (c->hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    c->started = true;
  }
  // Stores a raw pointer to this clock in the options, so call it before opening, and keep the
  // clock alive until the writer is closed.
  void attach(TraceWriterOptions& o) {
    o.user_data = this;
    o.now_ms = now_ms;
    o.sleep_ms = sleep_ms;
    o.on_thread_start = on_start;
  }
};

TraceWriterOptions options(uint64_t max_file_bytes, uint32_t files_kept) {
  TraceWriterOptions o;
  recomp_trace_options_init(&o, max_file_bytes, files_kept);
  return o;
}

TEST(TraceWriter, OpenRefusesBadOptions) {
  ScratchDir dir;
  const std::string base = dir / "t";
  struct Case {
    const char* what;
    void (*change)(TraceWriterOptions&);
  };
  const Case cases[] = {
      {"struct_size 80", [](TraceWriterOptions& o) { o.struct_size = 80; }},
      {"ring not a power of two", [](TraceWriterOptions& o) { o.ring_bytes = 3000000; }},
      {"ring too small", [](TraceWriterOptions& o) { o.ring_bytes = 4; }},
      {"ring too large", [](TraceWriterOptions& o) { o.ring_bytes = 2147483648ull; }},
      {"row of ring - 4", [](TraceWriterOptions& o) { o.max_row_bytes = o.ring_bytes - 4; }},
      {"row of 0", [](TraceWriterOptions& o) { o.max_row_bytes = 0; }},
      {"stdio buffer 0", [](TraceWriterOptions& o) { o.stdio_buffer_bytes = 0; }},
      {"stdio buffer above 1 MiB", [](TraceWriterOptions& o) { o.stdio_buffer_bytes = 1048577; }},
      {"max file bytes 0", [](TraceWriterOptions& o) { o.max_file_bytes = 0; }},
      {"files kept 0", [](TraceWriterOptions& o) { o.files_kept = 0; }},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh valid options, so the refusal can come only from the one field
    // it changes.
    TraceWriterOptions o = options(1000, 2);
    c.change(o);
    EXPECT_EQ(recomp_trace_open(base.c_str(), "h\n", &o), nullptr) << c.what;
  }
  TraceWriterOptions o = options(1000, 2);
  EXPECT_EQ(recomp_trace_open(nullptr, "h\n", &o), nullptr);
  EXPECT_EQ(recomp_trace_open(base.c_str(), nullptr, &o), nullptr);
  EXPECT_EQ(recomp_trace_open(base.c_str(), "h\n", nullptr), nullptr);
  EXPECT_EQ(recomp_trace_open(std::string(2048, 'a').c_str(), "h\n", &o), nullptr);
  // The largest row accepted: a row takes 4 more bytes in the ring for its length, and one ring
  // byte stays unused, so ring - 5 fits where ring - 4 above was refused.
  o.max_row_bytes = o.ring_bytes - 5;
  TraceWriter* w = recomp_trace_open(base.c_str(), "h\n", &o);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(recomp_trace_free_bytes(w), o.ring_bytes - 1);
  EXPECT_EQ(recomp_trace_close(w), nullptr);
  // The header is written even though no row was.
  EXPECT_EQ(slurp(numbered(base, 1)), "h\n");
  EXPECT_EQ(recomp_trace_error(nullptr), nullptr);
  EXPECT_EQ(recomp_trace_close(nullptr), nullptr);
  EXPECT_EQ(recomp_trace_free_bytes(nullptr), 0u);
}

TEST(TraceWriter, KeepsTheNewestFiles) {
  ScratchDir dir;
  const std::string base = dir / "t";
  const std::string header = "a,b\n";
  // The 4-byte header alone reaches the limit, so file 1 keeps just its header and rows 1, 2 and 3
  // land in files 2, 3 and 4.
  TraceWriterOptions o = options(header.size(), 3);  // every row opens a new file
  TraceWriter* w = recomp_trace_open(base.c_str(), header.c_str(), &o);
  ASSERT_NE(w, nullptr);
  for (const char* row : {"1,1\n", "2,2\n", "3,3\n"}) ASSERT_EQ(recomp_trace_write(w, row, 4), 1);
  // File 1 is checked as soon as file 4 is seen, so the test relies on the old file being deleted
  // before the new one is created.
  ASSERT_TRUE(eventually([&] { return exists(numbered(base, 4)); }));
  EXPECT_FALSE(exists(numbered(base, 1)));
  std::filesystem::remove(numbered(base, 2));  // already gone when file 5 would delete it
  ASSERT_EQ(recomp_trace_write(w, "4,4\n", 4), 1);
  // No error here means that a file already missing at deletion time doesn't end the trace.
  EXPECT_EQ(recomp_trace_close(w), nullptr);
  EXPECT_FALSE(exists(numbered(base, 2)));
  EXPECT_EQ(slurp(numbered(base, 3)), header + "2,2\n");
  EXPECT_EQ(slurp(numbered(base, 4)), header + "3,3\n");
  EXPECT_EQ(slurp(numbered(base, 5)), header + "4,4\n");
  EXPECT_FALSE(exists(numbered(base, 6)));
}

TEST(TraceWriter, BasePathDirectoryAndFileSize) {
  ScratchDir dir;
  const std::string base = dir / "logs/run";
  // Fixes the process-wide mask so the mode check below doesn't depend on the environment: 0777
  // without 022 is 0755.
  umask(022);
  // The limit is compared with what the file holds before a row is added. After the header and one
  // row it holds 8 of 12 bytes, so the second row still goes in and makes 14; the third then opens
  // file 2.
  TraceWriterOptions o = options(2 + 10, 5);
  TraceWriter* w = recomp_trace_open(base.c_str(), "h\n", &o);
  ASSERT_NE(w, nullptr);
  for (const char* row : {"r1,aa\n", "r2,bb\n", "r3,cc\n"}) ASSERT_EQ(recomp_trace_write(w, row, 6), 1);
  EXPECT_EQ(recomp_trace_close(w), nullptr);
  struct stat st{};
  ASSERT_EQ(stat((dir / "logs").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(slurp(dir / "logs/run-001.csv"), "h\nr1,aa\nr2,bb\n");
  EXPECT_EQ(slurp(dir / "logs/run-002.csv"), "h\nr3,cc\n");
}

TEST(TraceWriter, RowLimit) {
  ScratchDir dir;
  const std::string base = dir / "t";
  TraceWriterOptions o = options(1 << 20, 2);
  o.max_row_bytes = 16;
  TraceWriter* w = recomp_trace_open(base.c_str(), "h\n", &o);
  ASSERT_NE(w, nullptr);
  // Fifteen characters and the newline make exactly the 16 bytes allowed; the next write is one
  // byte over.
  std::string exact(15, 'x');
  exact += '\n';
  ASSERT_EQ(recomp_trace_write(w, exact.data(), exact.size()), 1);
  EXPECT_EQ(recomp_trace_write(w, (exact + "y").data(), 17), 0);
  EXPECT_STREQ(recomp_trace_error(w), "diagnostic row exceeds its bounded buffer");
  // This row is within the limit but is refused, because the first error ends the trace.
  EXPECT_EQ(recomp_trace_write(w, "ok\n", 3), 0);
  // The message is compared after the close, so its text must outlive the writer. The row accepted
  // before the error still reaches the file.
  EXPECT_STREQ(recomp_trace_close(w), "diagnostic row exceeds its bounded buffer");
  EXPECT_EQ(slurp(numbered(base, 1)), "h\n" + exact);
}

TEST(TraceWriter, EmptyOrMissingRowIsRejected) {
  ScratchDir dir;
  TraceWriterOptions o = options(1 << 20, 2);
  // Each round opens its own writer, since an error in the first would make the second fail
  // whatever its row was.
  for (int missing = 0; missing < 2; ++missing) {
    TraceWriter* w = recomp_trace_open((dir / "t").c_str(), "h\n", &o);
    EXPECT_EQ(missing ? recomp_trace_write(w, nullptr, 3) : recomp_trace_write(w, "x", 0), 0);
    EXPECT_STREQ(recomp_trace_close(w), "diagnostic row exceeds its bounded buffer");
  }
}

TEST(TraceWriter, FullRingEndsTheTraceAndKeepsEarlierRows) {
  ScratchDir dir;
  const std::string base = dir / "t";
  FakeClock clock;
  // Must be set before the open that starts the thread. With nothing draining the ring, the byte
  // counts below are exact.
  clock.hold = true;  // the writer thread waits in its start callback
  TraceWriterOptions o = options(1 << 20, 2);
  o.ring_bytes = 64;
  o.max_row_bytes = 32;
  clock.attach(o);
  TraceWriter* w = recomp_trace_open(base.c_str(), "h\n", &o);
  ASSERT_NE(w, nullptr);
  const std::string row = "123456789\n";  // 14 ring bytes with its length
  for (int i = 0; i < 4; ++i) ASSERT_EQ(recomp_trace_write(w, row.data(), row.size()), 1) << i;
  // Of 64 ring bytes 63 are usable, and four rows of 14 take 56. The 7 left can't hold a fifth.
  EXPECT_EQ(recomp_trace_free_bytes(w), 63u - 56u);
  EXPECT_EQ(recomp_trace_write(w, row.data(), row.size()), 0);
  EXPECT_STREQ(recomp_trace_error(w), "disk writer fell behind; bounded queue full");
  // The thread has to be let go before the close, as it still has the four queued rows to write.
  clock.hold = false;
  EXPECT_STREQ(recomp_trace_close(w), "disk writer fell behind; bounded queue full");
  EXPECT_EQ(slurp(numbered(base, 1)), "h\n" + row + row + row + row);
}

TEST(TraceWriter, HeaderIsFlushedAfterTheInterval) {
  ScratchDir dir;
  const std::string base = dir / "t";
  FakeClock clock;
  // Set before the open so that the interval is counted from 5000: 5999 is 1 ms short of it and
  // 6000 completes it.
  clock.now = 5000;
  TraceWriterOptions o = options(1 << 20, 2);
  o.flush_ms = 1000;
  clock.attach(o);
  TraceWriter* w = recomp_trace_open(base.c_str(), "col\n", &o);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(eventually([&] { return clock.started.load(); }));
  clock.now = 5999;
  // Real time for the writer to go round its loop several times, so a flush made too early would
  // show up in the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(slurp(numbered(base, 1)), "");
  clock.now = 6000;
  EXPECT_TRUE(eventually([&] { return slurp(numbered(base, 1)) == "col\n"; }));
  EXPECT_EQ(recomp_trace_close(w), nullptr);
}

TEST(TraceWriter, FileFailure) {
  ScratchDir dir;
  // A regular file stands where the base path needs a directory, so the trace file can't be
  // created.
  spit(dir / "plain", "not a directory");
  const std::string base = dir / "plain/run";
  TraceWriterOptions o = options(1 << 20, 2);
  TraceWriter* w = recomp_trace_open(base.c_str(), "h\n", &o);
  ASSERT_NE(w, nullptr);
  // The open succeeds all the same; the failure arises on the writer thread and shows up later
  // through the error call, hence the polling.
  ASSERT_TRUE(eventually([&] { return recomp_trace_error(w) != nullptr; }));
  EXPECT_STREQ(recomp_trace_error(w), "cannot write diagnostic file");
  EXPECT_EQ(recomp_trace_write(w, "r\n", 2), 0);
  EXPECT_STREQ(recomp_trace_close(w), "cannot write diagnostic file");
}

}  // namespace
