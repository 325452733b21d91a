/*
 * Lends tests the live cart's own SRAM buffer, not a copy.
 */
#include "runtime/console/cart.h"
#include "runtime/console/snes.h"
#include "tests/runtime/console/savestate/savestate_machine.h"

bool savestate_test_cart_sram(uint8_t** sram, uint32_t* size) {
  if (!g_snes || !g_snes->cart) return false;
  *sram = g_snes->cart->sram;
  *size = g_snes->cart->sramSize;
  // With null SRAM this returns false, yet both outputs are already written.
  return *sram != nullptr;
}
