/* The identity block that opens a save-state file: which game image the
 * state was made with, so that a state of another image is refused before
 * it replaces the machine (and, at exit, the battery save). A file written
 * before the block existed carries none and loads as it always did.
 *
 *   0  4  magic "QSIM"
 *   4  4  block size, 40 (little-endian)
 *   8 32  SHA-256 of the cartridge image as loaded
 *  40     the state as before (the "RSGUARD" container or a plain body) */
#ifndef QUILLON_CONSOLE_STATE_IDENTITY_H
#define QUILLON_CONSOLE_STATE_IDENTITY_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Cart Cart;

#define STATE_IDENTITY_SIZE 40u

typedef enum StateIdentity {
  STATE_IDENTITY_NONE = 0, /* no block: an older file */
  STATE_IDENTITY_SAME = 1,
  STATE_IDENTITY_OTHER = 2,
  STATE_IDENTITY_CUT = 3, /* the block's magic without a whole block */
} StateIdentity;

/* The block for the cartridge's image. */
void state_identity_write(const Cart* cart, uint8_t out[STATE_IDENTITY_SIZE]);
/* What the file's opening says about the cartridge; *state_at is where the
 * state itself starts (0 without a block). */
StateIdentity state_identity_check(const Cart* cart, const uint8_t* file, uint64_t size, uint64_t* state_at);

#ifdef __cplusplus
}
#endif

#endif
