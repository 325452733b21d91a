/* No layer builder thread yet: nothing pending, nothing started; the GPU
 * layers are off unless a test switches them on. */
#include "title/layers.h"

static int g_layers_mode;

void layers_finish_pending(void) {}
int layers_mode(void) { return g_layers_mode; }
void layers_start_field(const FieldCapture* capture) { (void)capture; }
void layers_set_mode_for_test(int mode) { g_layers_mode = mode; }
