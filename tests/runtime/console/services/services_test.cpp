// The console services on the machine: overclock arithmetic and its
// per-field counters, the APU-port observer chains, the BMP header and the
// frame copy with its single-file dump.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/console/apu_sync.h"
#include "runtime/console/services/services.h"
#include "runtime/console/speculative_run.h"
#include "tests/runtime/console/console_fixture.h"
#include "tests/runtime/console/run_frame_child.h"

namespace {

// The services act only while frame_thread is set, as NothingActsOffTheFrameThread shows, so SetUp
// sets it for each test. The percent, the observer chains and the speculative mark belong to the
// process, not to the fixture, so a test that changes them has to put them back.
class ServicesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    console_seam_log()->frame_thread = 1;
  }
  void TearDown() override {
    // Without this the next test would start at the last percent set; at 200, for example, 6
    // cycles would scale to 12.
    overclock_set_percent(100);
    ConsoleTest::TearDown();
  }
};

TEST_F(ServicesTest, PercentIsClampedAndInstallsTheClockMap) {
  // The kept range is 100 to 400: 500 comes down to 400, while 99 and 0 come up to 100.
  const struct {
    uint32_t asked, kept;
  } cases[] = {{500, 400}, {400, 400}, {150, 150}, {99, 100}, {0, 100}};
  for (const auto& c : cases) {
    overclock_set_percent(c.asked);
    EXPECT_EQ(overclock_percent(), c.kept) << c.asked;
  }
}

TEST_F(ServicesTest, MapAndScaleFollowThePercent) {
  // The map divides the time since the rebase by the percent: at 150, 1500 clocks become 1500 *
  // 100 / 150 = 1000. Scaling multiplies and does not truncate: at 133, 6 cycles are 7.98 and give
  // 8.
  const struct {
    uint32_t percent;
    uint64_t after_rebase, mapped;
    uint64_t cycles, scaled;
  } cases[] = {
      {200, 1000, 500, 6, 12},
      {150, 1500, 1000, 6, 9},
      {133, 1330, 1000, 6, 8},
      {100, 1000, 1000, 6, 6},
  };
  for (const auto& c : cases) {
    overclock_set_percent(c.percent);
    g_cpu.master = 10'000;
    overclock_rebase();
    EXPECT_EQ(overclock_map(10'000 + c.after_rebase), 10'000 + c.mapped) << c.percent;
    EXPECT_EQ(overclock_map(9'000), 9'000u) << "before the rebase point";
    EXPECT_EQ(overclock_scale_cycles(c.cycles), c.scaled) << c.percent;
  }
}

TEST_F(ServicesTest, NothingActsOffTheFrameThread) {
  overclock_set_percent(200);
  console_seam_log()->frame_thread = 0;
  g_cpu.master = 0;
  overclock_rebase();
  // On the frame thread, 200 percent would shrink these 2'000 clocks to 1'000 and scale the 6
  // cycles below to 12.
  g_cpu.master = 2'000;
  overclock_compress_clock();
  EXPECT_EQ(g_cpu.master, 2'000u);
  EXPECT_EQ(overclock_scale_cycles(6), 6u);
  EXPECT_EQ(overclock_map(2'000), 2'000u);
}

TEST_F(ServicesTest, CompressionLowersTheClocksAndFrameEndCounts) {
  overclock_set_percent(200);
  // The totals keep running across the tests of a process, so only the differences from these
  // starting values are checked.
  uint64_t frames0 = 0, removed_frames0 = 0, removed0 = 0;
  overclock_stats(&frames0, &removed_frames0, &removed0);

  g_cpu.master = 100'000;
  overclock_rebase();
  g_cpu.master = 104'000;
  // This stamp and the touch time below end at the compressed clock itself, not at mapped times of
  // their own: halving 103'990 from the rebase point would give 101'995, and 103'500 would give
  // 101'750.
  g_cpu.insn_master = 103'990;
  apu_touch_state_set(7, 103'500);
  overclock_compress_clock();
  EXPECT_EQ(g_cpu.master, 102'000u);
  EXPECT_EQ(g_cpu.insn_master, 102'000u);
  uint64_t count = 0, touched = 0;
  apu_touch_state_get(&count, &touched);
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(touched, 102'000u);
  // The rebase point moved to the compressed instant.
  g_cpu.master = 102'100;
  // The 100 clocks past 102'000 become 50. Measured from the old rebase point, 2'100 clocks would
  // become 1'050 and the clock would read 101'050.
  overclock_compress_clock();
  EXPECT_EQ(g_cpu.master, 102'050u);
  overclock_frame_end();
  overclock_frame_end();  // a field without compression

  uint64_t frames = 0, removed_frames = 0, removed = 0;
  overclock_stats(&frames, &removed_frames, &removed);
  EXPECT_EQ(frames - frames0, 2u);
  EXPECT_EQ(removed_frames - removed_frames0, 1u);
  // The first compression removed 2'000 clocks and the second 50, both before the first field end.
  EXPECT_EQ(removed - removed0, 2'050u);
}

// Observers that note their order and answer what the test sets.
std::string g_calls;
// -1 matches no N, so every observer then returns false.
int g_stop_at = -1;
// Each observer that runs adds one to the value, so the result tells how many ran, and the digits
// in g_calls tell which ones and in what order.
template <int N>
int read_obs(uint16_t, uint8_t* value) {
  g_calls += char('0' + N);
  *value = (uint8_t)(*value + 1);
  return N == g_stop_at;
}
template <int N>
int write_obs(uint16_t, uint8_t) {
  g_calls += char('0' + N);
  return N == g_stop_at;
}

TEST_F(ServicesTest, ReadChainRunsInOrderUntilOneStops) {
  ASSERT_TRUE(port_read_observer_add(read_obs<1>));
  ASSERT_TRUE(port_read_observer_add(read_obs<2>));
  ASSERT_TRUE(port_read_observer_add(read_obs<3>));
  ASSERT_TRUE(port_read_observer_add(read_obs<2>));  // already there: no second entry
  g_calls.clear();
  g_stop_at = -1;
  EXPECT_EQ(port_read_observe(0x2140, 10), 13);
  EXPECT_EQ(g_calls, "123");
  g_calls.clear();
  g_stop_at = 2;
  // 10 becomes 11, then 12: the change made by the stopping observer is kept and the third is not
  // called.
  EXPECT_EQ(port_read_observe(0x2140, 10), 12);
  EXPECT_EQ(g_calls, "12");
  port_read_observer_remove(read_obs<1>);
  g_calls.clear();
  g_stop_at = -1;
  EXPECT_EQ(port_read_observe(0x2141, 0), 2);
  EXPECT_EQ(g_calls, "23");
  speculative_run_mark(true);
  g_calls.clear();
  EXPECT_EQ(port_read_observe(0x2141, 5), 5) << "skipped during a speculative run";
  EXPECT_EQ(g_calls, "");
  speculative_run_mark(false);
  port_read_observer_remove(read_obs<2>);
  port_read_observer_remove(read_obs<3>);
}

TEST_F(ServicesTest, WriteChainCallsEveryObserverAndHoldsEight) {
  PortWriteObserver eight[] = {write_obs<0>, write_obs<1>, write_obs<2>, write_obs<3>,
                               write_obs<4>, write_obs<5>, write_obs<6>, write_obs<7>};
  for (PortWriteObserver fn : eight) ASSERT_TRUE(port_write_observer_add(fn));
  EXPECT_FALSE(port_write_observer_add(write_obs<8>)) << "a ninth does not fit";
  g_calls.clear();
  g_stop_at = 3;
  EXPECT_TRUE(port_write_observe(0x2140, 1));
  EXPECT_EQ(g_calls, "01234567") << "a handled write still reaches the later observers";
  g_stop_at = -1;
  EXPECT_FALSE(port_write_observe(0x2140, 1));
  port_write_observer_remove(write_obs<0>);
  // Removal frees a place, and the new observer goes to the end of the chain, not into the gap at
  // the front.
  EXPECT_TRUE(port_write_observer_add(write_obs<8>));
  g_calls.clear();
  port_write_observe(0x2140, 1);
  EXPECT_EQ(g_calls, "12345678");
  for (PortWriteObserver fn : eight) port_write_observer_remove(fn);
  port_write_observer_remove(write_obs<8>);
}

TEST_F(ServicesTest, ASpeculativeRunDropsPortWrites) {
  ASSERT_TRUE(port_write_observer_add(write_obs<1>));
  g_calls.clear();
  speculative_run_mark(true);
  EXPECT_TRUE(port_write_observe(0x2141, 0x42));
  EXPECT_EQ(g_calls, "") << "dropped before any observer";
  // Through the port path: the value reaches neither the queue nor the port.
  auto apu_side = [&] { return std::make_pair(snes->apu->write_index, snes->apu->cpu_to_spc[1]); };
  // A queued write would move write_index and a direct one would change the port byte, so the pair
  // catches both routes.
  const auto before = apu_side();
  mmio_write(0x2141, 0x42);
  EXPECT_EQ(apu_side(), before);
  speculative_run_mark(false);
  mmio_write(0x2141, 0x43);
  // The same write after the mark is cleared does arrive, which shows that the comparison above
  // can fail.
  EXPECT_NE(apu_side(), before);
  EXPECT_EQ(g_calls, "1");
  port_write_observer_remove(write_obs<1>);
}

TEST(BmpTest, HeaderBytes) {
  // The file size 78 is 54 header bytes plus 3 * 2 pixels of 4 bytes. The height is stored as -2
  // (0xFFFFFFFE), which in a BMP means that the top row comes first.
  uint8_t h[54];
  bmp_header(h, 3, 2);
  const uint8_t expected[54] = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                      // file header
      40, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0,        // size, w, -h, planes, bpp
      0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(h, h + 54), std::vector<uint8_t>(expected, expected + 54));
}

// A file that does not exist gives an empty string, which the frame copy test takes to mean that
// no dump was made.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(FrameCopyTest, CopiesRowsAndDumpsOneFileAtTheFrame) {
  char dir[] = "/tmp/services_bmp_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/pic.bmp";
  const ChildResult r = run_in_child([&] {
    setenv("QUILLON_FRAME_BMP", path.c_str(), 1);
    setenv("QUILLON_FRAME_BMP_FRAME", "3", 1);
    const uint32_t src[4] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
    uint32_t dst[2][4] = {};
    int bad = 0;
    for (int frame = 0; frame < 6; frame++) {
      console_seam_log()->frame_number = frame;
      // The destination pitch is 16 bytes, or four pixels, for rows of two, so dst[0][2] must stay
      // 0.
      frame_copy_and_dump(&dst[0][0], 16, src, 2, 2);
      const std::string bytes = read_file(path);
      if (!bytes.empty() != (frame == 3)) bad = 10 + frame;  // once, and never again
      // 16 bytes are 2 * 2 pixels, and 0x00112233 lies in the file low byte first. The length 4 is
      // passed because the expected bytes end in a zero.
      if (frame == 3 && (bytes.size() != 54 + 16 || bytes.compare(54, 4, "\x33\x22\x11\x00", 4) != 0))
        bad = 20;
      // Removing the file after each frame makes a second dump at a later frame visible.
      unlink(path.c_str());
    }
    if (dst[0][0] != src[0] || dst[0][1] != src[1] || dst[1][0] != src[2] || dst[1][1] != src[3] ||
        dst[0][2] != 0)
      bad = 30;
    return bad;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  rmdir(dir);
}

// A dump folder's BMP cut by a file-size limit is removed and named once
// with the reason; no later BMP is written and the frames go on.
TEST(FrameCopyTest, ABmpCutByAFileSizeLimitIsRemovedAndNamedOnce) {
  char dir[] = "/tmp/services_bmp_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string cut = std::string(dir) + "/frame_000000.bmp";
  const ChildResult r = run_in_child([&] {
    setenv("QUILLON_FRAME_BMP_DIR", dir, 1);
    setenv("QUILLON_FRAME_BMP_STEP", "1", 1);
    // By default this signal ends the process when a file passes the limit. Ignored, it leaves the
    // write to fail with the error that the message names.
    signal(SIGXFSZ, SIG_IGN);
    // A 64 by 64 BMP takes 54 + 16384 bytes, so the write is cut partway.
    const struct rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 9;
    std::vector<uint32_t> src(64 * 64, 0x00123456), dst(64 * 64);
    for (int frame = 0; frame < 3; frame++) {
      console_seam_log()->frame_number = frame;
      frame_copy_and_dump(dst.data(), 64 * 4, src.data(), 64, 64);
    }
    return dst[0] == src[0] ? 0 : 8;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  // Comparing the whole of stderr also proves that the two later frames print nothing.
  EXPECT_EQ(r.err, "[frame_bmp] cannot write '" + cut + "': File too large; no more BMPs are written\n");
  struct stat st;
  EXPECT_NE(stat(cut.c_str(), &st), 0);
  EXPECT_NE(stat((std::string(dir) + "/frame_000001.bmp").c_str(), &st), 0);
  rmdir(dir);
}

}  // namespace
