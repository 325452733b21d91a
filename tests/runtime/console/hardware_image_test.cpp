// Small test images of this project's own, run on the whole machine under
// the frame driver, each showing one piece of hardware behaviour through
// the results it stores or the picture it draws.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/exec/cpu_state.h"
#include "tests/runtime/exec/frame_driver_machine.h"

namespace {

std::vector<uint8_t> hw_image(const std::string& name) {
  std::ifstream f(std::string(HW_IMAGE_DIR) + "/" + name + ".sfc", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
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

}  // namespace
