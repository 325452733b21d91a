/* What the fakes of the presenter's scaling switches (presenter_fakes.c)
 * were last given. */
#ifndef QUILLON_TESTS_SUPPORT_PRESENTER_FAKES_H
#define QUILLON_TESTS_SUPPORT_PRESENTER_FAKES_H

#include <stdbool.h>

#include "title/presenter_switches.h"

#ifdef __cplusplus
extern "C" {
#endif

extern bool g_gl_stub_whole_pixels;
extern bool g_gl_stub_tv_fill;

#ifdef __cplusplus
}
#endif

#endif
