/* The input script of --script: a text file of timed commands (press, wait,
 * poke, until, save/load state, reset, screenshot, renderer, dump, quit)
 * acted on once per unpaused frame before the guest fields. Main thread
 * only. */
#ifndef QUILLON_HOST_INPUT_SCRIPT_CMD_H
#define QUILLON_HOST_INPUT_SCRIPT_CMD_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SCRIPT_KIND_STATE 0x80000000u /* slot in bits 0-3 */
#define SCRIPT_KIND_POKE 0x40000000u
#define SCRIPT_KIND_FORCEPOKE 0x20000000u
#define SCRIPT_KIND_RESET 0x10000000u
#define SCRIPT_KIND_UNTIL 0x08000000u
#define SCRIPT_KIND_DUMP 0x04000000u
#define SCRIPT_KIND_QUIT 0x02000000u
#define SCRIPT_KIND_HOST 0x01000000u /* bit 0: turbo on for command 0 */
#define SCRIPT_WRAM_SIZE 0x20000u

typedef struct ScriptEntry {
  uint32_t kind; /* kind bits, or the buttons of a press (port 2 in 12-23) */
  int32_t duration;
  int32_t wait;
  uint32_t address;
  uint8_t* data;
  int32_t length;
  uint8_t until_width;
  uint8_t until_negate;
  int16_t until_value;
  int32_t until_timeout;
  int32_t until_frames;
  char* dump_name;
  int32_t command; /* 79 screenshot, 73 renderer toggle, 0 turbo */
  uint8_t save;
} ScriptEntry;

/* Reads and checks the whole file; with at least one entry the runner
 * starts at entry 0. A file that cannot be read, or any line that is not a
 * command (each named on stderr as FILE:LINE with its reason), leaves no
 * script, sets the failure flag and answers false. */
bool script_load(const char* path);
/* One frame: the buttons to press (0 when none). */
uint32_t script_step(void);
/* The run stops at this frame: the commands due now that need no field
 * (screenshot, renderer, turbo, dump, quit) are carried out; a press, a
 * poke, a state, a reset or an until waits for a field that never comes. */
void script_stop_step(void);
/* Writes every persistent poke into work RAM. */
void script_pokes_apply(void);
uint32_t script_buttons_parse(const char* text);

bool script_active(void);
bool script_quit_requested(void);
bool script_failed(void);
/* Bit 0 port 1, bit 1 port 2: the ports the script's presses drive. */
uint32_t script_ports(void);
int script_entry_count(void);
const ScriptEntry* script_entry(int index);
/* Forgets the script and its pokes (tests). */
void script_clear(void);

#ifdef __cplusplus
}
#endif

#endif
