/* The presenter's scaling switches the title sets at start-up. The program
 * links the OpenGL presenter's own (gpu/presenter/presenter.cpp); the title's tests
 * link fakes (tests/support/presenter_fakes.h). */
#ifndef QUILLON_TITLE_PRESENTER_SWITCHES_H
#define QUILLON_TITLE_PRESENTER_SWITCHES_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

void gl_set_whole_pixel_scaling(bool on);
void gl_set_tv_fill(bool on);

#ifdef __cplusplus
}
#endif

#endif
