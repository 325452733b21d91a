// The S-DSP output capture on a test image under the frame driver. Its
// setting is read once per process, so every case runs in a child that has
// run no field before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/audio/audio_stats.h"
#include "runtime/audio/global_lock.h"
#include "runtime/console/services/services.h"
#include "tests/runtime/console/run_frame_child.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Compares the file byte by byte with the statistics' copy of the same samples. The child's return
// value tells which step failed, from 10 for the start to 14 for a differing sample.
TEST(DspCaptureTest, FileHoldsTheFieldsSamplesAsTheStatisticsKeepThem) {
  char path[] = "/tmp/dspout_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Only the unique name is needed here; the child opens the file itself by its path.
  close(fd);
  const ChildResult r = run_in_child([&] {
    setenv("QUILLON_DSPOUT", path, 1);
    if (!fd::start(fd::image("fd_bars"))) return 10;
    uint64_t first = 0, last = 0;
    // Asking for no samples just reads the running total; the difference between the two totals is
    // the span that the five fields made.
    audio_stats_produced(0, 0, nullptr, nullptr, &first);
    for (int i = 0; i < 5; i++) fd::field();
    audio_stats_produced(0, 0, nullptr, nullptr, &last);
    // At least 500 stereo frames a field, so an almost empty file cannot pass the comparison.
    if (last - first < 5 * 500) return 11;
    std::vector<int16_t> frames((size_t)(last - first) * 2);
    if (audio_stats_produced(first, (uint32_t)(last - first), frames.data(), nullptr, nullptr) !=
        last - first)
      return 12;
    const std::string bytes = read_file(path);
    // A frame is two 16-bit samples, so 2,600 frames make 10,400 bytes. The machine is still
    // running here, so the samples must reach the file without waiting for a shutdown.
    if (bytes.size() != (last - first) * 4) return 13;
    for (size_t i = 0; i < frames.size(); i++) {
      const uint16_t s = (uint16_t)frames[i];
      // Samples are stored low byte first. The unsigned type keeps the shift free of sign bits: -2
      // becomes $FFFE, stored as $FE, $FF.
      if ((uint8_t)bytes[2 * i] != (s & 0xFF) || (uint8_t)bytes[2 * i + 1] != s >> 8) return 14;
    }
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  unlink(path);
}

TEST(DspCaptureTest, AnOverwrittenSpanEndsTheRun) {
  const ChildResult r = run_in_child([] {
    setenv("QUILLON_DSPOUT", "/dev/null", 1);
    if (!fd::start(fd::image("fd_bars"))) return 10;
    dsp_capture_arm();
    global_lock();
    // One frame more than the history holds, with no capture in between, so the first frame after
    // arming is overwritten before it could be saved.
    for (int i = 0; i < AUDIO_SAMPLE_HISTORY_FRAMES + 1; i++) audio_stats_produce(1, 1, false, 0);
    global_unlock();
    // This call is expected to end the process with status 1; reaching the return below would give
    // 0 and fail the test.
    dsp_capture();
    return 0;
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("[dsp_capture] invalid epoch or overwritten sample span\n"), std::string::npos) << r.err;
}

// A file that cannot be opened or stops taking samples is named with its
// reason once, a cut file is removed, and the fields run on without the
// capture.
TEST(DspCaptureTest, AFileThatCannotBeOpenedOrWrittenIsNamedAndTheGamePlaysOn) {
  char dir[] = "/tmp/dspout_dir_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // The folder "absent" is never created, so opening the file fails.
  const std::string missing = std::string(dir) + "/absent/out.raw";
  const std::string limited = std::string(dir) + "/out.raw";
  struct Case {
    const char* what;
    std::string path;
    rlim_t size_limit;  // RLIM_INFINITY: none
    std::string line;
  } const cases[] = {
      {"a missing folder", missing, RLIM_INFINITY,
       "[dsp_capture] cannot open " + missing + ": No such file or directory; the capture stops, the game plays on\n"},
      {"a file-size limit", limited, 4096,
       "[dsp_capture] cannot write " + limited +
           ": File too large; the capture stops and its cut file is removed, the game plays on\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = run_in_child([&] {
      setenv("QUILLON_DSPOUT", c.path.c_str(), 1);
      if (c.size_limit != RLIM_INFINITY) {
        // By default this signal kills the process at the limit; ignored, it lets the write fail
        // with an error that the capture can report.
        signal(SIGXFSZ, SIG_IGN);
        // The limit of 4,096 bytes is 1,024 stereo frames, which the twenty fields below go well
        // past.
        const struct rlimit limit = {c.size_limit, c.size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 9;
      }
      if (!fd::start(fd::image("fd_bars"))) return 10;
      for (int i = 0; i < 20; i++) fd::field();
      return 0;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    // The first and last match being the same one means that the message appears once, although
    // many fields follow the failure.
    EXPECT_EQ(r.err.find("[dsp_capture]"), r.err.rfind("[dsp_capture]")) << "said more than once: " << r.err;
    EXPECT_NE(access(c.path.c_str(), F_OK), 0) << "left behind: " << c.path;
  }
  // Does nothing when the capture has already removed the file; otherwise it empties the folder,
  // which rmdir needs.
  unlink(limited.c_str());
  rmdir(dir);
}

}  // namespace
