// The unpaced capture loop over a fake machine: the script's input reaches
// the fields, each field's audio reaches the WAV file, every field is
// presented, and the loop stops at the exit frame or on a capture error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/capture_loop.h"
#include "host/config/host_config.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "tests/host/host_test_util.h"

namespace {

std::vector<uint32_t> g_inputs;
uint32_t g_epoch = 0;
int g_epoch_changes = 0;
int g_presents = 0;
std::vector<uint32_t> g_out(256 * 224);

void fake_run_frame(uint32_t input) {
  g_inputs.push_back(input);
  if (g_inputs.size() == 50) g_epoch++;  // a state load during field 50
}
size_t fake_pull(int16_t* stereo, size_t frames, int32_t rate) {
  EXPECT_EQ(rate, 48000);
  for (size_t i = 0; i < frames * 2; i++) stereo[i] = (int16_t)(1000 + (i & 1));
  return frames;
}
uint32_t fake_epoch() { return g_epoch; }
void fake_epoch_changed() { g_epoch_changes++; }
void fake_acquire(int32_t, int32_t, uint32_t** px, int32_t* pitch) {
  *px = g_out.data();
  *pitch = 256 * 4;
}
// The frame the output method was asked to read back, and what it was when
// each present ran.
uint32_t g_read_back = 0;
std::vector<uint32_t> g_read_back_at_present;
void fake_present() {
  g_presents++;
  g_read_back_at_present.push_back(g_read_back);
}
void fake_read_back(uint32_t frame) { g_read_back = frame; }

uint32_t le32(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 |
         (uint32_t)(uint8_t)s[at + 2] << 16 | (uint32_t)(uint8_t)s[at + 3] << 24;
}

class CaptureLoopTest : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    config_defaults(&g_host_settings);
    g_inputs.clear();
    g_epoch = 0;
    g_epoch_changes = 0;
    g_presents = 0;
    g_read_back = 0;
    g_read_back_at_present.clear();
    g_output_ops = {};
    g_output_ops.acquire_buffer = fake_acquire;
    g_output_ops.present = fake_present;
    g_picture_geometry = {256, 224, 1, 1};
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    capture_finish();
    testing::internal::GetCapturedStdout();
    present_shutdown();
    capture_read_back_hook_set(nullptr);
    g_output_ops = {};
    HostTempDir::TearDown();
  }
  HostLoopMachine machine_ = {fake_run_frame, fake_pull, nullptr, fake_epoch, fake_epoch_changed};
};

TEST_F(CaptureLoopTest, RunsToTheExitFrameWithScriptInputAndAudio) {
  write(path("s.txt"), "60 A\n61 2:B\n90 -\n");
  const std::string script = path("s.txt"), wav = path("a.wav");
  CaptureOptions o = {};
  o.wav_path = wav.c_str();
  o.script_path = script.c_str();
  o.from = o.to = -1;
  o.exit_frame = 120;
  ASSERT_TRUE(capture_start(&o));
  uint32_t frames = 0;
  EXPECT_STREQ(capture_loop_run(&machine_, 1000, &frames), "RUN_FRAMES reached");
  EXPECT_EQ(frames, 120u);
  EXPECT_EQ(g_host_field_counter, 120u);
  EXPECT_EQ(g_presents, 120);
  EXPECT_EQ(g_epoch_changes, 1);
  ASSERT_EQ(g_inputs.size(), 120u);
  EXPECT_EQ(g_inputs[58], 0u);                 // field 59
  EXPECT_EQ(g_inputs[59], 256u);               // field 60: A
  EXPECT_EQ(g_inputs[60], 256u | 1u << 12);    // field 61: player 2's B as well
  EXPECT_EQ(g_inputs[89], 1u << 12);           // field 90: player 1 released
  testing::internal::CaptureStdout();
  capture_finish();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "capture: 0 frames written, 95842 audio samples, present size 1920x1080\n");
  const std::string f = read(wav);
  ASSERT_EQ(f.size(), 44u + 383368u);
  EXPECT_EQ(le32(f, 40), 383368u);
  EXPECT_EQ(le32(f, 44), 1000u | 1001u << 16);
}

// An output method that reads back itself is asked for each field before
// that field is presented.
TEST_F(CaptureLoopTest, AsksTheReadBackBeforeEachPresent) {
  capture_read_back_hook_set(fake_read_back);
  const std::string dir = path("frames");
  CaptureOptions o = {};
  o.png_dir = dir.c_str();
  o.from = o.to = -1;
  o.exit_frame = 3;
  ASSERT_TRUE(capture_start(&o));
  uint32_t frames = 0;
  capture_loop_run(&machine_, 10, &frames);
  EXPECT_EQ(g_read_back_at_present, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(CaptureLoopTest, CaptureErrorEndsTheLoopBeforeAnyField) {
  write(path("file"), "x");
  const std::string bad = path("file/frames");
  CaptureOptions o = {};
  o.png_dir = bad.c_str();
  o.from = o.to = -1;
  o.exit_frame = 10;
  testing::internal::CaptureStderr();
  capture_start(&o);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(capture_failed());
  uint32_t frames = 99;
  EXPECT_STREQ(capture_loop_run(&machine_, 100, &frames), "loop ended");
  EXPECT_EQ(frames, 0u);
  EXPECT_TRUE(g_inputs.empty());
}

}  // namespace
