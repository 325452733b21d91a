/*
 * Ties a state file to its cartridge image by a block at its start. The check goes from magic to
 * size to hash, and the state's offset stays 0 unless the block is whole and a cartridge is given.
 */
#include "runtime/console/savestate/state_identity.h"

#include <string.h>

#include "runtime/checksum/checksum.h"
#include "runtime/console/cart.h"

static const char k_magic[4] = {'Q', 'S', 'I', 'M'};

void state_identity_write(const Cart* cart, uint8_t out[STATE_IDENTITY_SIZE]) {
  memcpy(out, k_magic, 4);
  write_u32_le(out + 4, STATE_IDENTITY_SIZE);
  if (cart) memcpy(out + 8, cart->imageSha256, 32);
  else memset(out + 8, 0, 32);
}

StateIdentity state_identity_check(const Cart* cart, const uint8_t* file, uint64_t size, uint64_t* state_at) {
  *state_at = 0;
  /* Every older file opens with "RSGUARD" or a body magic, never this. */
  if (!file || size < 4 || memcmp(file, k_magic, 4) != 0) return STATE_IDENTITY_NONE;
  /* A file of 4 to 7 bytes has no size field to read, so 0 takes its place and fails the test
     below. */
  const uint32_t block = size < 8 ? 0 : read_u32_le(file + 4);
  if (size < STATE_IDENTITY_SIZE || block != STATE_IDENTITY_SIZE) return STATE_IDENTITY_CUT;
  if (!cart) return STATE_IDENTITY_OTHER;
  *state_at = STATE_IDENTITY_SIZE;
  return memcmp(file + 8, cart->imageSha256, 32) == 0 ? STATE_IDENTITY_SAME : STATE_IDENTITY_OTHER;
}
