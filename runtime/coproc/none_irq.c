/* The IRQ requests of the coprocessors that have not landed: none. A file
 * of their own, so that a test can bring its own IRQ source. */
#include "runtime/coproc/none.h"

int cx4_irq_pending(const Cx4* p) { (void)p; return 0; }
