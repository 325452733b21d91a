// Counts the cartridge reads of the process: the tests link with
// --wrap=cart_read, which sends every call here.
#include "runtime/console/cart.h"

unsigned g_cart_reads;

extern "C" uint8_t __real_cart_read(Cart* cart, uint8_t bank, uint16_t address);
extern "C" uint8_t __wrap_cart_read(Cart* cart, uint8_t bank, uint16_t address) {
  g_cart_reads++;
  return __real_cart_read(cart, bank, address);
}
