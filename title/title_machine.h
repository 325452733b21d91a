/* The title's view of the running machine. The title's enhancements reach the
 * console and the execution core only through this record, so they can run
 * against a fake machine; a null slot reads as "no machine". */
#ifndef QUILLON_TITLE_MACHINE_H
#define QUILLON_TITLE_MACHINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t (*TitleWramFilter)(uint32_t offset, uint8_t value);

typedef struct TitleMachine {
  /* Pointer into the loaded game image for a 24-bit guest address, or null. */
  uint8_t* (*rom_ptr)(uint32_t address);
  /* 1 when the address is (now or already) an idle poll, 0 when the list is full. */
  int (*idle_poll_add)(uint32_t address);
  /* The 128 KiB work RAM, or null without a machine. */
  uint8_t* (*wram)(void);
  /* The port-1 button word latched for the most recent guest field. */
  uint16_t (*port1_buttons)(void);
  /* Address of the interpreter's most recent instruction (0 before the first). */
  uint32_t (*interp_last_pc)(void);
  /* Name of the innermost running recompiled function, or null. */
  const char* (*current_function)(void);
  void (*wram_write_filter_set)(int32_t offset, TitleWramFilter filter);
  /* 1 with the PPU's current BGMODE and TM, 0 without a PPU. */
  int (*ppu_mode_regs)(uint8_t* bgmode, uint8_t* tm);
} TitleMachine;

/* Copies the record (null: no machine). */
void title_machine_set(const TitleMachine* machine);
const TitleMachine* title_machine(void);

#ifdef __cplusplus
}
#endif

#endif
