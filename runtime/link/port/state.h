/* The save-state and save-file calls that the execution core makes: the
 * core state's size, the runtime record block, the register journal's
 * chunk and the file names of save slots and the battery save. Declared here
 * once, below both cores: runtime/console's savestate.h, journal.h and
 * saves.h include it for the functions they define,
 * runtime/exec/console_link.h for exec. */
#ifndef QUILLON_LINK_PORT_STATE_H
#define QUILLON_LINK_PORT_STATE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t (*SaveStateSizeHook)(void);
uint64_t savestate_core_size(uint32_t* out_version);
void savestate_set_size_hook(SaveStateSizeHook hook);

uint32_t rbrs_block_size(void);
bool rbrs_block_validate(const uint8_t* block, uint64_t size);
void rbrs_block_write(StateStream* s);
void rbrs_block_read(StateStream* s);
void rbrs_block_commit(void);

/* The register journal's "PJR2" save-state chunk. */
uint32_t journal_state_size(void);
bool journal_save(StateStream* s);
bool journal_validate(const uint8_t* chunk, size_t length);
bool journal_load(StateStream* s);

/* The slot's file path, or an empty buffer when it does not fit. */
#define SAVE_SLOT_PATH_SIZE 512
void save_slot_path(int slot, char* buffer, size_t size);
void battery_save_path(char* buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif
