/* What the runtime uses of replay and time travel so far: the loaded game
 * image handed over at start-up, and the boot set-up a game variant gives
 * the variant frame driver. */
#ifndef QUILLON_REPLAY_REPLAY_H
#define QUILLON_REPLAY_REPLAY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Called once by SnesInit with the loaded image; does not affect
 * execution. The pointer is kept, not copied. */
void replay_set_rom(const uint8_t* image, size_t size);
/* The image last handed over (null and 0 before). */
const uint8_t* replay_rom(size_t* size);

#define BOOT_POLICY_MAX_POKES 8

typedef struct BootPoke {
  uint32_t address; /* 24-bit */
  uint8_t value;
} BootPoke;

typedef struct BootPolicy {
  BootPoke pokes[BOOT_POLICY_MAX_POKES];
  uint32_t poke_count; /* the driver uses at most BOOT_POLICY_MAX_POKES */
  uint32_t boot_entry; /* 24-bit; 0 = the reset vector */
} BootPolicy;

#ifdef __cplusplus
}
#endif

#endif
