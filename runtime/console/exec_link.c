/* The machine fields the execution core's bus reaches through accessors. */
#include <stddef.h>

#include "runtime/console/cart.h"
#include "runtime/console/snes.h"

Cart* exec_link_cart(void) { return g_snes ? g_snes->cart : NULL; }
int exec_link_cart_kind(const Cart* cart) { return cart ? cart->kind : CART_UNKNOWN; }
uint8_t* exec_link_timed_access(void) { return g_snes ? &g_snes->timedAccess : NULL; }
