/* The machine fields the bus accessors reach, over the console's records. */
#include "runtime/exec/console_link.h"

#include "runtime/console/cart.h"
#include "runtime/console/snes.h"

Cart* exec_link_cart(void) { return g_snes ? g_snes->cart : NULL; }

int exec_link_cart_kind(const Cart* cart) { return cart ? cart->kind : EXEC_CART_UNKNOWN; }

uint8_t* exec_link_timed_access(void) { return g_snes ? &g_snes->timedAccess : NULL; }

const uint8_t* exec_link_cart_rom(const Cart* cart, uint32_t* size) {
  if (!cart) {
    if (size) *size = 0;
    return NULL;
  }
  if (size) *size = cart->romSize;
  return cart->rom;
}
