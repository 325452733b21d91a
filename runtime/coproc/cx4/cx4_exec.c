/* The processor's instruction step. Until the instruction set lands the
 * processor stops at its first instruction; DMA, cache loads, suspension
 * and bus transfers all run without it. A file of its own, so that a test
 * can bring its own step. */
#include "runtime/coproc/cx4/cx4_bus.h"

void cx4_execute(Cx4* c) { cx4_halt(c); }
