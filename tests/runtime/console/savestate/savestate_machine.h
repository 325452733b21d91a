// A machine with the real audio unit and PPU over a small LoROM image with
// SRAM, for the save-state tests. The other neighbours are the small
// stand-ins of savestate_machine.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/console/snes.h"

struct SaveStateMachine {
  Snes* snes = nullptr;
  std::vector<uint8_t> image;
  void create(uint32_t sram_shift = 1);
  void destroy();
  // Sets up a picture, HDMA on two channels and a sounding S-DSP voice.
  void program();
  // Runs the beam, DMA/HDMA and the APU for whole fields.
  void run_fields(int n);
};


// The cartridge's SRAM (savestate_cart.cpp: the cartridge header cannot meet
// the audio unit's in one file).
bool savestate_test_cart_sram(uint8_t** sram, uint32_t* size);
