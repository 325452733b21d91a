// Counts the cartridge reads of the process. Where the console is linked into
// the test, the tests link with --wrap=cart_read, which sends every call here;
// where it is a shared library, this definition stands in front of it and
// hands each call on to the library's own.
#include "runtime/console/cart.h"

unsigned g_cart_reads;

#if defined(CART_READ_COUNTER_INTERPOSED)
#include <dlfcn.h>

extern "C" uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t address) {
  using CartRead = uint8_t (*)(Cart*, uint8_t, uint16_t);
  static const CartRead next = reinterpret_cast<CartRead>(dlsym(RTLD_NEXT, "cart_read"));
  g_cart_reads++;
  return next(cart, bank, address);
}
#else
extern "C" uint8_t __real_cart_read(Cart* cart, uint8_t bank, uint16_t address);
extern "C" uint8_t __wrap_cart_read(Cart* cart, uint8_t bank, uint16_t address) {
  g_cart_reads++;
  return __real_cart_read(cart, bank, address);
}
#endif
