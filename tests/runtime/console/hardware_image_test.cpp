// Small test images of this project's own, run on the whole machine under
// the frame driver, each showing one piece of hardware behaviour through
// the results it stores or the picture it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/audio/apu.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/runtime/console/audio_e2e_util.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

std::vector<uint8_t> hw_image(const std::string& name) {
  return e2e::read_image((std::string(HW_IMAGE_DIR) + "/" + name + ".sfc").c_str());
}

class HardwareImage : public ::testing::Test {
 protected:
  void TearDown() override { fd::stop(); }
  void boot(const std::string& name, int fields) {
    ASSERT_TRUE(fd::start(hw_image(name))) << name;
    for (int f = 0; f < fields; f++) fd::field();
  }
};

// Bits $4210-$4212 do not drive read as the last byte on the bus: $42 after
// an absolute operand ($42 is its high byte), $00 after a long one.
TEST_F(HardwareImage, UndrivenBitsOfTheCpuStatusRegistersAreOpenBus) {
  boot("hw_openbus", 3);
  ASSERT_EQ(g_ram[0x27], 1) << "the image did not finish";
  EXPECT_TRUE(g_ram[0x20] & 0x40) << "BIT $4210 takes V from the open bus";
  const struct {
    const char* read;
    int at;
    uint8_t undriven, want;
  } cases[] = {
      {"LDA $4210", 0x21, 0x70, 0x40}, {"LDA $4211", 0x22, 0x7F, 0x42}, {"LDA $4212", 0x23, 0x3E, 0x02},
      {"LDA $004210", 0x24, 0x70, 0x00}, {"LDA $004211", 0x25, 0x7F, 0x00}, {"LDA $004212", 0x26, 0x3E, 0x00},
  };
  for (auto c : cases) EXPECT_EQ(g_ram[c.at] & c.undriven, c.want) << c.read;
  EXPECT_EQ(g_ram[0x21] & 0x0F, 0x02) << "the CPU version stays driven";
}

// Mode 3 with mosaic size 4 on BG1: each 4 x 4 block repeats the pixel of
// its first column and line (blocks of lines counted from line 1); and a
// 16x32 sprite of OBSEL size 6 covers all of its 32 lines.
TEST_F(HardwareImage, MosaicInMode3AndATallSprite) {
  boot("hw_ppu", 3);
  fd::render();
  auto grey = [](int level) { return fd::rgb_of((uint16_t)(level * 0x0421)); };
  const uint32_t white = fd::rgb_of(0x7FFF);
  int wrong = 0;
  for (int row = 0; row < 100 && wrong < 4; row++) {
    const int line = row + 1, from_line = line - (line - 1) % 4;
    for (int x = 0; x < 256 && wrong < 4; x++) {
      const bool sprite = x >= 100 && x < 116 && line >= 51 && line <= 82;
      const int from_x = x - x % 4;
      const uint32_t want = sprite ? white : grey(1 + (from_x & 7) + 8 * (from_line & 1));
      if (fd::pixel(x, row) != want) {
        ADD_FAILURE() << "x " << x << " line " << line << std::hex << " got " << fd::pixel(x, row) << " want "
                      << want;
        wrong++;
      }
    }
  }
}

// General DMA started in vblank (hw_hdma_gdma.inc): what the CPU finds when
// the MDMAEN write returns, and the picture of each field after.
struct GdmaRun {
  int done = 0;
  uint16_t v = 0, h = 0, ch1_adr = 0, ch1_size = 0;
  std::vector<uint32_t> crcs;  // the picture after each field
  std::vector<uint16_t> vram;  // words $2000-$23FF
  std::vector<uint32_t> bands; // pixel (128, 16 + 32 i) of the last field
};

GdmaRun run_gdma(const std::string& name) {
  GdmaRun r;
  EXPECT_TRUE(fd::start(hw_image(name))) << name;
  for (int f = 0; f < 10; f++) {
    fd::field();
    fd::render();
    r.crcs.push_back(fd::picture_crc());
  }
  r.done = g_ram[0x28];
  r.v = fd::wram16(0x20);
  r.h = fd::wram16(0x22);
  r.ch1_adr = fd::wram16(0x24);
  r.ch1_size = fd::wram16(0x26);
  r.vram.assign(g_snes->ppu->vram + 0x2000, g_snes->ppu->vram + 0x2400);
  for (int i = 0; i < 7; i++) r.bands.push_back(fd::pixel(128, 16 + 32 * i));
  fd::stop();
  return r;
}

// HDMA takes its channel back: the general DMA of channel 1 (65,536 bytes to
// INIDISP) ends at the next field's HDMA initialisation, after channel 0's
// bytes reached VRAM; the fields after show what the HDMA table gives, as
// with channel 0 alone.
TEST(HdmaAndGeneralDma, HdmaEndsTheGeneralDmaOfItsChannel) {
  const GdmaRun alone = run_gdma("hw_hdma_gdma_01");
  const GdmaRun both = run_gdma("hw_hdma_gdma_03");
  ASSERT_EQ(alone.done, 1);
  ASSERT_EQ(both.done, 1);
  std::vector<uint16_t> want(0x400);
  for (int i = 0; i < 0x800; i++) {
    const uint8_t b = (uint8_t)(i * 7 + 3);
    want[i / 2] = (uint16_t)(i & 1 ? want[i / 2] | b << 8 : b);
  }
  EXPECT_EQ(alone.vram, want);
  EXPECT_EQ(both.vram, want);
  // The CPU runs again at the top of the next field (the latch reads one
  // line on), not 1.5 fields later; channel 1's count and address hold
  // what its general DMA left in them.
  EXPECT_GT(alone.v, 225u);
  EXPECT_LE(both.v, 1u);
  EXPECT_NE(both.ch1_size, 0u);
  EXPECT_EQ((uint16_t)(both.ch1_adr - alone.ch1_adr), (uint16_t)(0x10000 - both.ch1_size));
  // Seven bands, brightest first; only the field that starts from where
  // the DMA left $4312 may differ from the run of channel 0 alone.
  for (size_t i = 1; i < alone.bands.size(); i++) EXPECT_LT(alone.bands[i], alone.bands[i - 1]);
  ASSERT_EQ(both.crcs.size(), alone.crcs.size());
  int differ = 0;
  for (size_t f = 0; f < both.crcs.size(); f++) differ += both.crcs[f] != alone.crcs[f];
  EXPECT_LE(differ, 1);
  EXPECT_EQ(both.crcs.back(), alone.crcs.back());
}

// A general DMA on a channel HDMA does not use (2) runs its whole count
// through the HDMA of channel 1: the CPU runs again where it always did.
TEST(HdmaAndGeneralDma, OtherChannelsRunTheirWholeCount) {
  const GdmaRun r = run_gdma("hw_hdma_gdma_05");
  ASSERT_EQ(r.done, 1);
  EXPECT_EQ(r.v, 116u);  // in the field after next, as before
  EXPECT_EQ(r.h, 297u);
  EXPECT_EQ(r.ch1_size, 0u);
}

// After reset ADSR1 is 0, which selects GAIN: a voice keyed with only GAIN
// written (linear increase, one step of 32 every 64 samples) sounds, and its
// ENVX climbs by that rule to the top.
class VoiceAfterReset : public ::testing::TestWithParam<e2e::ClockMode> {
 protected:
  void TearDown() override { e2e::stop(); }
};

TEST_P(VoiceAfterReset, GainAloneKeysAnAudibleVoice) {
  ASSERT_TRUE(e2e::start_image(GetParam(), hw_image("hw_gain")));
  std::vector<int16_t> out;
  std::vector<int> envx;  // port 1 after each field, once uploaded
  int upload_fields = -1;
  for (int f = 0; f < 60; ++f) {
    e2e::field(&out);
    if (upload_fields < 0 && e2e::uploaded()) upload_fields = f + 1;
    if (upload_fields > 0) envx.push_back(g_snes->apu->spc_to_cpu[1]);
  }
  ASSERT_GT(upload_fields, 0) << "the image never finished its upload";
  ASSERT_GT(envx.size(), 20u);
  // 2047 / 32 steps of 64 samples: about 4,100 samples, eight fields.
  EXPECT_TRUE(std::is_sorted(envx.begin(), envx.end()));
  EXPECT_GT(envx[2], 0);
  EXPECT_LT(envx[2], 0x7F);
  EXPECT_EQ(envx.back(), 0x7F);

  const size_t skip = (size_t)(upload_fields + 14) * e2e::kPullFrames;
  ASSERT_LT(skip, out.size() / 2);
  std::vector<double> left;
  for (size_t i = skip; i < out.size() / 2; ++i) left.push_back(out[2 * i]);
  const double tone = 32040.0 / 32;
  const double at_tone = e2e::goertzel_power(left, tone, 48000);
  EXPECT_GT(at_tone, 1e12) << "the voice is silent";
  EXPECT_GT(at_tone, 100 * e2e::goertzel_power(left, 1400, 48000));
}

INSTANTIATE_TEST_SUITE_P(Modes, VoiceAfterReset, ::testing::ValuesIn(e2e::kClockModes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
