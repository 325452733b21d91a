/* The profile picker: a strip over the top of the picture, shown while the
 * active variant's selector byte in work RAM holds its value, through which
 * the player browses the variants of its group, picks one of three save
 * profiles and confirms with A or Start. The caller takes the choice and
 * selects it. */
#ifndef QUILLON_REPLAY_VARIANT_PICKER_H
#define QUILLON_REPLAY_VARIANT_PICKER_H

#include <stdint.h>

#include "replay/variants.h"

#ifdef __cplusplus
extern "C" {
#endif

void variant_picker_build(void);
void variant_picker_reset(void);
int32_t variant_picker_visible(void);
uint32_t variant_picker_cursor(void);
int32_t variant_picker_profile(void);
/* The pad word the game is to receive this field. */
uint32_t variant_picker_filter_input(uint32_t pad, const uint8_t* wram);
int32_t variant_picker_take_selection(GameVariant** out_variant, int32_t* out_profile);
void variant_picker_draw(uint32_t* pixels, int32_t pitch_bytes, int32_t width, int32_t height);

#ifdef __cplusplus
}
#endif

#endif
