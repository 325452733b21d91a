/* The save-state code's view of the audio unit, kept in a file of its own
 * because the console's neighbour declarations and the audio unit's header
 * cannot meet in one translation unit. */
#ifndef QUILLON_CONSOLE_SAVESTATE_AUDIO_H
#define QUILLON_CONSOLE_SAVESTATE_AUDIO_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Apu Apu;

#define SAVESTATE_QUEUE_IMAGE_SIZE 16440u

void savestate_apu_state(Apu* apu, StateStream* s);
/* The S-DSP register block the validating stream checks (null: none). */
const void* savestate_dsp_block(const Apu* apu);
/* The S-DSP's main saved block (its address and size), and whether such a
 * block's bytes hold an output ring whose counts fit the ring. */
const void* savestate_dsp_main_block(const Apu* apu, uint64_t* length);
bool savestate_dsp_ring_counts_sane(const uint8_t* main_block);
/* Where the ring's frames and counts lie inside the main block. */
uint64_t savestate_dsp_ring_offset(void);
void savestate_queue_save(const Apu* apu, uint8_t out[SAVESTATE_QUEUE_IMAGE_SIZE]);
void savestate_queue_load(Apu* apu, const uint8_t in[SAVESTATE_QUEUE_IMAGE_SIZE]);
/* Keeps the S-DSP output ring aside and puts it back (snapshot restores). */
void savestate_ring_keep(const Apu* apu);
void savestate_ring_put_back(Apu* apu);
/* Keeps the ring aside and leaves a silent one (same counts) in its place. */
void savestate_ring_silence(Apu* apu);

#ifdef __cplusplus
}
#endif

#endif
