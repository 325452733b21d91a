/* Fake of the layer builder's settings reload for title tests that do not
 * link the builder; weak, so a test that links it gets the real one. */
#include "title/comfort_menu.h"

__attribute__((weak)) void layers_reload_comfort(void) {}
