/* Stands in for the layer builder's reload until the builder is part of the
 * title: the builder's own definition takes its place. */
#include "title/comfort_menu.h"

__attribute__((weak)) void layers_reload_comfort(void) {}
