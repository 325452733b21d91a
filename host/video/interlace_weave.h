/* Interlaced pictures: each field draws every other row of a picture of
 * twice its height; the weave keeps the previous field's rows between the
 * new field's ones. */
#ifndef QUILLON_HOST_INTERLACE_WEAVE_H
#define QUILLON_HOST_INTERLACE_WEAVE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Puts the rows of a field (width x height) into the woven picture: row i
 * goes to row 2i when `even_rows`, else to row 2i + 1. The first field after
 * a size change or a reset fills both rows of each pair. False when the
 * picture cannot be kept (out of memory). */
bool interlace_weave_field(const uint32_t* rows, int32_t pitch, int32_t width, int32_t height,
                           bool even_rows);
/* The woven picture: width x (2 x height) words, pitch width x 4; null before
 * the first field. */
const uint32_t* interlace_weave_picture(int32_t* width, int32_t* height);
/* Forgets the kept rows (a progressive field, a reset or a state load). */
void interlace_weave_reset(void);

#ifdef __cplusplus
}
#endif

#endif
