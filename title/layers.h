/* The GPU layers as the title's render hook sees them: finish the build of
 * the previous capture, whether layers are built, start the next build. */
#ifndef QUILLON_TITLE_LAYERS_H
#define QUILLON_TITLE_LAYERS_H

#include "title/capture.h"

#ifdef __cplusplus
extern "C" {
#endif

void layers_finish_pending(void);
int layers_mode(void);
void layers_start_field(const FieldCapture* capture);
/* Test seam until the builder thread decides: GPU layers on (1) or off. */
void layers_set_mode_for_test(int mode);

#ifdef __cplusplus
}
#endif

#endif
