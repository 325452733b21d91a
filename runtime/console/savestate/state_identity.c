#include "runtime/console/savestate/state_identity.h"

#include <string.h>

#include "runtime/console/cart.h"

static const char k_magic[4] = {'Q', 'S', 'I', 'M'};

void state_identity_write(const Cart* cart, uint8_t out[STATE_IDENTITY_SIZE]) {
  memcpy(out, k_magic, 4);
  out[4] = (uint8_t)STATE_IDENTITY_SIZE;
  out[5] = out[6] = out[7] = 0;
  if (cart) memcpy(out + 8, cart->imageSha256, 32);
  else memset(out + 8, 0, 32);
}

StateIdentity state_identity_check(const Cart* cart, const uint8_t* file, uint64_t size, uint64_t* state_at) {
  *state_at = 0;
  /* Every older file opens with "RSGUARD" or a body magic, never this. */
  if (!file || size < 4 || memcmp(file, k_magic, 4) != 0) return STATE_IDENTITY_NONE;
  const uint32_t block = (uint32_t)file[4] | (uint32_t)file[5] << 8 | (uint32_t)file[6] << 16 | (uint32_t)file[7] << 24;
  if (size < STATE_IDENTITY_SIZE || block != STATE_IDENTITY_SIZE) return STATE_IDENTITY_CUT;
  if (!cart) return STATE_IDENTITY_OTHER;
  *state_at = STATE_IDENTITY_SIZE;
  return memcmp(file + 8, cart->imageSha256, 32) == 0 ? STATE_IDENTITY_SAME : STATE_IDENTITY_OTHER;
}
