/* The one-shot state dump of the input script's "dump" command. */
#ifndef QUILLON_HOST_STATE_DUMP_H
#define QUILLON_HOST_STATE_DUMP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes <directory>/<base_name><suffix> for every part (the picture's 256
 * columns from first_column, rows rows; none without pixels). The base name
 * must stay inside the directory. 0 when everything was written, -1
 * otherwise. */
int state_dump(const char* directory, const char* base_name, const uint32_t* pixels, int32_t pitch,
               int32_t first_column, int32_t rows, uint32_t frame);

#ifdef __cplusplus
}
#endif

#endif
