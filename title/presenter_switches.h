/* The presenter's scaling switches the title sets at start-up, as the
 * presenter declares them. The program links the OpenGL presenter's own
 * (gpu/presenter/presenter.cpp); the title's tests link fakes
 * (tests/support/presenter_fakes.h). */
#ifndef QUILLON_TITLE_PRESENTER_SWITCHES_H
#define QUILLON_TITLE_PRESENTER_SWITCHES_H

#include "gpu/presenter/presenter.h" /* gl_set_whole_pixel_scaling, gl_set_tv_fill */

#endif
