// Small opaque copies of a picture (thumbnails): nearest sampling, source
// column x * width / out_width of row y * height / out_height.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// out is out_width x out_height, packed; picture is width x height, packed.
// Every sample gets an opaque alpha byte.
void picture_sample_opaque(uint32_t* out, int32_t out_width, int32_t out_height, const uint32_t* picture,
                           int32_t width, int32_t height);

#ifdef __cplusplus
}
#endif
