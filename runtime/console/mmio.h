/* The hardware-register entries that recompiled code and the interpreter
 * reach for $2000-$5FFF of banks with bit 6 clear: each catches the beam up
 * to the CPU's time, then dispatches by address. Also the host pointers into
 * ROM and WRAM, and the speculation switch. */
#ifndef QUILLON_CONSOLE_MMIO_H
#define QUILLON_CONSOLE_MMIO_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/link/port/machine.h" /* the register entries and guest pointers */

#ifdef __cplusplus
extern "C" {
#endif

/* apu_master_clock_mode: runtime/console/apu_sync.h */

/* Set by the first ROM-pointer fallback; the frame driver clears it. */
bool guest_offrails_flag(void);
void guest_offrails_clear(void);

void speculation_set_active(bool on);
bool speculation_active(void);

#ifdef __cplusplus
}
#endif

#endif
