/*
 * Holds one borrowed image pointer and its size; a null image forces size 0.
 */
#include "replay/contract/replay.h"

static const uint8_t* g_rom;
static size_t g_rom_size;

void replay_set_rom(const uint8_t* image, size_t size) {
  g_rom = image;
  g_rom_size = image ? size : 0;
}

const uint8_t* replay_rom(size_t* size) {
  if (size) *size = g_rom_size;
  return g_rom;
}
