/* No GPU layer builder yet: nothing pending, layers off, nothing started. */
#include "title/layers.h"

void layers_finish_pending(void) {}
int layers_mode(void) { return 0; }
void layers_start_field(const FieldCapture* capture) { (void)capture; }
