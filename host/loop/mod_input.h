/* The input word through the mod runtime's input transforms: port 1's
 * buttons (bits 0-11) and port 2's (bits 12-23) each go through with their
 * player's right stick and triggers; bits 24-31 stay as they were. */
#ifndef QUILLON_HOST_MOD_INPUT_H
#define QUILLON_HOST_MOD_INPUT_H

#include <stdint.h>

#include "mods/mod_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raw axis readings of one player (triggers negative read as 0). */
typedef struct ModPadAxes {
  int16_t right_x, right_y, left_trigger, right_trigger;
} ModPadAxes;

uint32_t mod_transform_input_word(uint32_t word, const uint8_t* wram, const ModPadAxes axes[2],
                                  SnesModInputTransform transform);
/* The axes the host keeps for a player's pad slot. */
ModPadAxes player_mod_axes(int player);

#ifdef __cplusplus
}
#endif

#endif
