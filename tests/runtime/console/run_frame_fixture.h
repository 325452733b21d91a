// A machine started by SnesInit over the run_frame test image, with a small
// GameOps whose run-one-frame runs the image's NMI handler on the bridge.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/audio/apu.h"
#include "runtime/console/apu_sync.h"
#include "runtime/console/cart.h"
#include "runtime/console/input.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/snes.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/init.h"
#include "runtime/exec/contract/recomp_stack.h"

inline std::vector<uint8_t> read_image(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

constexpr uint32_t kNmiHandler = 0x008100;
constexpr uint32_t kSpin = 0x008200;

// What the test GameOps saw.
struct OpsLog {
  int frames_run = 0;
  int end_of_frame = 0;
  int after_reset = 0;
  uint32_t master_step = 0;  // clocks each field advances the CPU by
  bool run_handler = false;  // run the NMI handler on the bridge
};
inline OpsLog g_ops_log;

// Enters the NMI handler as the interrupt would (PB, PC, P pushed) and runs
// it to its RTI; the stack is put back whatever the run did.
inline void run_nmi_handler() {
  const uint16_t s = g_cpu.s;
  g_ram[g_cpu.s--] = 0x00;
  g_ram[g_cpu.s--] = 0x80;
  g_ram[g_cpu.s--] = 0x10;
  g_ram[g_cpu.s--] = g_cpu.p;
  interp_run_handler(&g_cpu, kNmiHandler);
  g_cpu.s = s;
}

inline void test_run_one_frame() {
  g_ops_log.frames_run++;
  g_cpu.master += g_ops_log.master_step;
  if (g_ops_log.run_handler) run_nmi_handler();
}
inline void test_end_of_frame() { g_ops_log.end_of_frame++; }
inline void test_after_reset() { g_ops_log.after_reset++; }

inline GameOps test_ops() {
  GameOps ops{};
  ops.run_one_frame = test_run_one_frame;
  ops.end_of_frame = test_end_of_frame;
  ops.after_reset = test_after_reset;
  return ops;
}

// The CPU as the image leaves it after reset: native mode, 8-bit registers.
inline void cpu_native_8bit() {
  g_cpu.flag_e = 0;
  g_cpu.flag_m = g_cpu.flag_x = 1;
  g_cpu.flag_i = 1;
  g_cpu.p = 0x34;
  g_cpu.s = 0x01FF;
  g_cpu.d = 0;
  g_cpu.db = g_cpu.pb = 0;
}

class RunFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUILLON_APU_MASTER_CLOCK");
    apu_sync_reload();
    apu_frame_paced_enable(false);
    image_ = read_image(RUN_FRAME_IMAGE_PATH);
    ASSERT_GE(image_.size(), 0x8000u);
    g_ops_log = OpsLog{};
    ops_ = test_ops();
    g_game_ops = &ops_;
    if (g_snes) snes_free(g_snes);
    ASSERT_NE(SnesInit(image_.data(), (uint32_t)image_.size()), nullptr);
    interp_bridge_recover();
    cpu_native_8bit();
  }
  void TearDown() override {
    g_game_ops = nullptr;
    if (g_snes) snes_free(g_snes);
  }
  std::vector<uint8_t> image_;
  GameOps ops_{};
};
