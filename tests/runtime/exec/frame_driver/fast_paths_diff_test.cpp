// The fast paths against their reference forms: every test image and the
// field benchmark images run 600 fields under the frame driver once with the
// reference paths and once with the fast ones, and give the same picture and
// audio in every field, the same machine state (serialized at the middle,
// where it is also restored, and at the end) and the same idle-detection,
// replay and step counts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/audio/apu.h"
#include "runtime/audio/dsp.h"
#include "runtime/checksum/checksum.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/snes.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "tests/runtime/exec/frame_driver/fast_paths_reference.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

constexpr int kFields = 600;

struct Trace {
  std::vector<uint32_t> pictures, audio;
  std::vector<uint8_t> middle, end;
  BridgeCounters counters{};
};

std::vector<uint8_t> serialized() {
  std::vector<uint8_t> b(savestate_size_bound());
  b.resize(savestate_serialize(b.data(), b.size()));
  return b;
}

// CRC of the samples the field left in the output ring, which it empties.
uint32_t drain_audio() {
  Dsp* dsp = g_snes && g_snes->apu ? g_snes->apu->dsp : nullptr;
  uint32_t crc = 0;
  DspFrame frames[512];
  for (uint32_t n; dsp && (n = dsp_ring_read(dsp, frames, 512)) > 0;) crc = crc32_update(crc, frames, n * sizeof frames[0]);
  return crc;
}

Trace run(const std::vector<uint8_t>& rom, bool reference) {
  Trace t;
  fast_paths_reference(reference);
  EXPECT_TRUE(fd::start(rom));
  g_bridge_counters = BridgeCounters{};
  for (int i = 0; i < kFields; i++) {
    // Buttons that change now and then, for the images that read the pads.
    fd::field((i / 40) % 3 == 1 ? 0x0101 : 0);
    fd::render();
    t.pictures.push_back(fd::picture_crc());
    t.audio.push_back(drain_audio());
    if (i == kFields / 2) {
      t.middle = serialized();
      EXPECT_TRUE(savestate_restore(t.middle.data(), t.middle.size()));
    }
  }
  t.end = serialized();
  t.counters = g_bridge_counters;
  fd::stop();
  fast_paths_reference(false);
  return t;
}

// The run in a child process of its own: the machine's process-wide
// counters start from the same values in both runs.
void put(std::string& out, const void* p, size_t n) {
  const uint64_t len = n;
  out.append((const char*)&len, sizeof len);
  out.append((const char*)p, n);
}
template <typename T>
bool take(const std::string& in, size_t* at, std::vector<T>* v) {
  uint64_t len;
  if (*at + sizeof len > in.size()) return false;
  memcpy(&len, in.data() + *at, sizeof len);
  *at += sizeof len;
  if (len % sizeof(T) || *at + len > in.size()) return false;
  v->resize(len / sizeof(T));
  memcpy(v->data(), in.data() + *at, len);
  *at += len;
  return true;
}

Trace run_in_child(const std::vector<uint8_t>& rom, bool reference) {
  char path[] = "/tmp/quillon_fast_paths_XXXXXX";
  const int fd_out = mkstemp(path);
  Trace t;
  if (fd_out < 0) return t;
  const pid_t pid = fork();
  if (pid == 0) {
    const Trace r = run(rom, reference);
    std::string out;
    put(out, r.pictures.data(), r.pictures.size() * 4);
    put(out, r.audio.data(), r.audio.size() * 4);
    put(out, r.middle.data(), r.middle.size());
    put(out, r.end.data(), r.end.size());
    put(out, &r.counters, sizeof r.counters);
    const bool ok = write(fd_out, out.data(), out.size()) == (ssize_t)out.size();
    _exit(ok && !::testing::Test::HasFailure() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed";
  std::string in;
  char buf[65536];
  lseek(fd_out, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd_out, buf, sizeof buf)) > 0;) in.append(buf, (size_t)n);
  close(fd_out);
  unlink(path);
  size_t at = 0;
  std::vector<BridgeCounters> counters;
  if (take(in, &at, &t.pictures) && take(in, &at, &t.audio) && take(in, &at, &t.middle) && take(in, &at, &t.end) &&
      take(in, &at, &counters) && counters.size() == 1)
    t.counters = counters[0];
  return t;
}

int first_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); i++)
    if (a[i] != b[i]) return (int)i;
  return a.size() == b.size() ? -1 : (int)std::min(a.size(), b.size());
}

std::vector<uint8_t> load(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

class FastPathsTest : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override {
    fd::stop();
    fast_paths_reference(false);
  }
};

TEST_P(FastPathsTest, SameFieldsAsTheReferencePaths) {
  const std::string name = GetParam();
  const std::vector<uint8_t> rom = name.rfind("bench_", 0) == 0
                                       ? load(std::string(BENCH_IMAGE_DIR) + "/" + name + ".sfc")
                                       : fd::image(name);
  ASSERT_FALSE(rom.empty()) << name;
  const Trace ref = run_in_child(rom, true);
  const Trace fast = run_in_child(rom, false);
  ASSERT_EQ(ref.pictures.size(), (size_t)kFields);
  ASSERT_EQ(fast.pictures.size(), (size_t)kFields);
  EXPECT_EQ(first_difference(ref.pictures, fast.pictures), -1) << "first field with another picture";
  EXPECT_EQ(first_difference(ref.audio, fast.audio), -1) << "first field with other audio";
  EXPECT_TRUE(ref.middle == fast.middle) << "state at field " << kFields / 2;
  EXPECT_TRUE(ref.end == fast.end) << "state at the end";
  EXPECT_EQ(ref.counters.steps, fast.counters.steps);
  EXPECT_EQ(ref.counters.replays, fast.counters.replays);
  EXPECT_EQ(ref.counters.replayed_steps, fast.counters.replayed_steps);
  EXPECT_EQ(ref.counters.quiescent_exits, fast.counters.quiescent_exits);
  EXPECT_EQ(ref.counters.cap_hits, fast.counters.cap_hits);
  EXPECT_EQ(ref.counters.native_calls, fast.counters.native_calls);
}

INSTANTIATE_TEST_SUITE_P(Images, FastPathsTest,
                         ::testing::Values("fd_bars", "fd_wait", "fd_cut", "fd_emul", "fd_hdma", "fd_split",
                                           "fd_joypad", "fd_poll", "fd_straddle", "fd_busy", "fd_beam", "fd_beam_irq",
                                           "bench_busy_layers", "bench_busy_backdrop",
                                           "bench_idle_layers"),
                         [](const auto& info) { return std::string(info.param); });

// The interpreted CPU's bus in scheduled runs: unmapped registers read back
// the last byte on the bus, which each instruction byte and data byte sets.
INSTANTIATE_TEST_SUITE_P(Bus, FastPathsTest, ::testing::Values("fd_openbus"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
