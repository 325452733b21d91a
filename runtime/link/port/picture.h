/* The picture and DMA units' calls that the execution core makes (the
 * frame drivers and the slice renderer), declared here once, below both
 * cores: runtime/console's ppu.h, dma.h, hdma_walker.h, journal.h and
 * journal_render.h include it for the functions they define,
 * runtime/exec/console_link.h for exec. */
#ifndef QUILLON_LINK_PORT_PICTURE_H
#define QUILLON_LINK_PORT_PICTURE_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Ppu Ppu;
typedef struct Dma Dma;
typedef struct DmaChannel DmaChannel;
typedef struct HdmaWalker HdmaWalker;

void ppu_reset(Ppu* ppu);
void ppu_scanline_draw(Ppu* ppu, int line);
void ppu_scanline_state(Ppu* ppu, int line);
void ppu_frame_services_report(FILE* out);

void dma_reset(Dma* dma);
void dma_enable_channels(Dma* dma, uint8_t mask, bool hdma);
/* Clocks of the first data access of the instruction at pc: 6, 8 or 12. */
uint32_t insn_access_cycles(uint32_t pc, uint32_t next_pc);

/* The slice renderer's HDMA walk over one channel. */
void hdma_walker_init(HdmaWalker* w, const DmaChannel* channel);
void hdma_walker_step(HdmaWalker* w);

/* The register journal's beam arming, and the journalled frame's render. */
void journal_arm_beam(Ppu* ppu);
void frame_driver_render(void);

#ifdef __cplusplus
}
#endif

#endif
