/* The header choice and board rules snes_load applies, shared with
 * snes_image_sram_size (cart.h). */
#ifndef QUILLON_CONSOLE_CART_HEADER_H
#define QUILLON_CONSOLE_CART_HEADER_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/console/cart.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The file offset of header place index (0..3). */
uint32_t cart_header_place(int index);
/* The examined place with the best positive score (the first when none
 * scores above 0), its header in *out; gives the place's index. */
int cart_header_choose(const uint8_t* image, uint32_t length, CartHeader* out);
/* The header's SRAM bytes, bounded by the largest SRAM a board maps. */
uint32_t cart_header_sram_bytes(const CartHeader* header, uint8_t sram_code);
/* The board the header names; *unsupported for an unmodelled NEC DSP board. */
uint8_t cart_board_kind(const CartHeader* header, bool* unsupported);
/* The SRAM bytes the board gets. */
uint32_t cart_board_sram(uint8_t kind, const CartHeader* header, uint32_t header_sram);

#ifdef __cplusplus
}
#endif

#endif
