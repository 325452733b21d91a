/* host-test's title set up for a run: the real machine, the test plugin,
 * the replay descriptor and the HD history dump (HOST_TEST_HD_HISTORY_DIR).
 * Returns the descriptor to hand to the desktop entry; a test host may add
 * hooks to its copy. */
#ifndef QUILLON_HOST_HOST_TEST_SETUP_H
#define QUILLON_HOST_HOST_TEST_SETUP_H

#include "host/base/game_descriptor.h"

GameDescriptor host_test_setup(void);

#endif
