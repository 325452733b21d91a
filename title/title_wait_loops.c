#include "title/title_wait_loops.h"

/* The reads of $4212 in the title's vertical blank waits. */
static const uint32_t k_vblank_waits[] = {
    0xC0849E, 0xC084A1, 0xC084A3, 0xC084A6, 0xC20B51, 0xC20B57, 0xC20B82, 0xC20B87, 0xC2DB39, 0xC2DB3E, 0xC618D1,
    0xC618D6, 0xC8F40F, 0xC8F414, 0xC8F425, 0xC8F42A, 0xCA6D13, 0xCA6D18, 0xCC0538, 0xCC053D, 0xCC054E, 0xCC0553};

static const BridgeWaitLoops k_loops = {
    .first_bank = 0xC0,
    .last_bank = 0xCF,
    .vblank_waits = k_vblank_waits,
    .vblank_wait_count = sizeof k_vblank_waits / sizeof k_vblank_waits[0],
    .first_vblank_frame = 11, /* the boot's first frames run every pass */
    .dp_poll_pc = 0xC084B2,
    .dp_poll_byte = 0xD9,
    .dp_poll_virq_line = 216,
};

const BridgeWaitLoops* title_wait_loops(void) { return &k_loops; }
