// From the CPU's port writes to the host's output: a CPU-side harness runs
// the boot ROM's transfer protocol through the console's register entries
// (anchored frames, paced APU), uploads an SPC700 program with a BRR square
// wave, then runs 120 fields and pulls 800 frames after each at 48 kHz. The
// tone must come out at its frequency.
#include <cmath>
#include <vector>

#include "runtime/audio/out/audio_out.h"
#include "tests/runtime/console/console_fixture.h"

namespace {

class AudioPathTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    apu_sync_reload();
    apu_timing_reset();
    apu_frame_paced_enable(true);
    audio_set_output_rate(48000);
    audio_set_speed(1);
    audio_resample_reset();
    console_seam_log()->frame_number = 0;
    frame_start = g_cpu.master;
    apu_frame_start();
  }
  void TearDown() override {
    apu_frame_paced_enable(false);
    ConsoleTest::TearDown();
  }

  // The CPU spends `clocks`; at the end of a field the APU is brought to the
  // boundary and the host pulls one block.
  void tick(uint64_t clocks) {
    g_cpu.master += clocks;
    if (g_cpu.master - frame_start >= SNES_FRAME_CLOCKS) end_field();
  }
  void end_field() {
    int32_t f = ++console_seam_log()->frame_number;
    apu_frame_boundary_sync(f);
    std::vector<int16_t> block(2 * 800);
    audio_output_pull(block.data(), 800, 2);
    output.insert(output.end(), block.begin(), block.end());
    frame_start += SNES_FRAME_CLOCKS;
    apu_frame_start();
  }
  // Polls port 0 like a CPU loop until it reads `value`.
  bool wait_port0(uint8_t value) {
    for (int i = 0; i < 200000; ++i) {
      tick(96);
      if (mmio_read(0x2140, 0) == value) return true;
    }
    return false;
  }
  void write(uint16_t address, uint8_t value) {
    tick(24);
    mmio_write(address, value);
  }
  // The boot ROM's protocol: one block to `address`, then start at `entry`.
  void upload(uint16_t address, const std::vector<uint8_t>& data, uint16_t entry) {
    bool ready = false;
    for (int i = 0; i < 200000 && !ready; ++i) {
      tick(96);
      ready = mmio_read16(0x2140) == 0xBBAA;
    }
    ASSERT_TRUE(ready);
    write(0x2141, 1);
    write(0x2142, (uint8_t)address);
    write(0x2143, (uint8_t)(address >> 8));
    write(0x2140, 0xCC);
    ASSERT_TRUE(wait_port0(0xCC));
    uint8_t i = 0;
    for (uint8_t b : data) {
      write(0x2141, b);
      write(0x2140, i);
      ASSERT_TRUE(wait_port0(i)) << "byte " << (int)i;
      i++;
    }
    uint8_t kick = (uint8_t)(i + 2);
    if (kick == 0) kick = 1;
    write(0x2141, 0);
    write(0x2142, (uint8_t)entry);
    write(0x2143, (uint8_t)(entry >> 8));
    write(0x2140, kick);
    ASSERT_TRUE(wait_port0(kick));
  }

  uint64_t frame_start = 0;
  std::vector<int16_t> output;
};

// Program at $0200, sample directory at $0300, BRR at $0400.
std::vector<uint8_t> spc_image() {
  std::vector<uint8_t> img(0x212, 0);
  size_t pc = 0;
  auto dsp = [&](uint8_t reg, uint8_t value) {
    const uint8_t code[] = {0x8F, reg, 0xF2, 0x8F, value, 0xF3};  // MOV dp,#imm twice
    for (uint8_t c : code) img[pc++] = c;
  };
  dsp(0x6C, 0x20);  // FLG: echo writes off, not muted
  dsp(0x0C, 0x7F);  // main volume
  dsp(0x1C, 0x7F);
  dsp(0x2C, 0x00);  // echo volume
  dsp(0x3C, 0x00);
  dsp(0x5D, 0x03);  // directory at $0300
  dsp(0x2D, 0x00);  // no pitch modulation, noise or echo
  dsp(0x3D, 0x00);
  dsp(0x4D, 0x00);
  dsp(0x00, 0x7F);  // voice 0 volume
  dsp(0x01, 0x7F);
  dsp(0x02, 0x00);  // pitch $1000: one BRR sample per output sample
  dsp(0x03, 0x10);
  dsp(0x04, 0x00);  // source 0
  dsp(0x05, 0x00);  // ADSR off: direct gain
  dsp(0x07, 0x7F);
  dsp(0x5C, 0x00);  // key off none
  dsp(0x4C, 0x01);  // key on voice 0
  img[pc++] = 0x2F;  // BRA to itself
  img[pc++] = 0xFE;
  // Directory entry 0: start $0400, loop $0400.
  img[0x100] = 0x00;
  img[0x101] = 0x04;
  img[0x102] = 0x00;
  img[0x103] = 0x04;
  // Two blocks: 16 samples of +7 << 11 >> 1, 16 of -7 (end, loop): a square
  // wave with a 32-sample period.
  img[0x200] = 0xB0;
  for (int k = 1; k <= 8; ++k) img[0x200 + k] = 0x77;
  img[0x209] = 0xB3;
  for (int k = 1; k <= 8; ++k) img[0x209 + k] = 0x99;
  return img;
}

double goertzel_power(const std::vector<double>& x, double freq, double rate) {
  double w = 2.0 * M_PI * freq / rate, c = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (double v : x) {
    double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

TEST_F(AudioPathTest, UploadedSquareWavePlaysAtItsFrequency) {
  const uint64_t start_master = g_cpu.master;
  upload(0x0200, spc_image(), 0x0200);
  ASSERT_FALSE(HasFatalFailure());
  int upload_fields = console_seam_log()->frame_number;
  EXPECT_LT(upload_fields, 60);
  // The rest of 120 fields run with the CPU idle.
  while (console_seam_log()->frame_number < 120) tick(SNES_FRAME_CLOCKS / 4);
  ASSERT_EQ(output.size(), 2u * 120 * 800);
  // Paced fields credit the CPU time they took, each at least a whole
  // field (truncated per field).
  double cpu_cycles = (double)(g_cpu.master - start_master) * 17088 / SNES_FRAME_CLOCKS;
  EXPECT_GE(snes->apu->counter, 120u * 17088);
  EXPECT_NEAR((double)snes->apu->counter, cpu_cycles, 120.0);

  // Skip the upload's fields, the priming of 2,136 ring frames (4 fields)
  // and the 64-frame ramp-in.
  size_t skip = (size_t)(upload_fields + 5) * 800 + 64;
  std::vector<double> left;
  for (size_t i = skip; i < output.size() / 2; ++i) left.push_back(output[2 * i]);
  ASSERT_GT(left.size(), 48000u);
  double peak = 0;
  for (double v : left) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 1000.0);

  const double tone = 32040.0 / 32;  // 1,001.25 Hz
  double best_f = 0, best_p = -1;
  for (double f = 500; f <= 2000; f += 2.5) {
    double p = goertzel_power(left, f, 48000);
    if (p > best_p) {
      best_p = p;
      best_f = f;
    }
  }
  EXPECT_NEAR(best_f, tone, 5.0);
  EXPECT_GT(goertzel_power(left, tone, 48000), 100 * goertzel_power(left, 1400, 48000));
}

}  // namespace
