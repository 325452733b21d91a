/* The IRQ requests of the coprocessors that have not landed: none. A file
 * of their own, so that a test can bring its own IRQ source. */
#include "runtime/coproc/none.h"

int gsu_irq_flag(const SuperFx* p) { (void)p; return 0; }
