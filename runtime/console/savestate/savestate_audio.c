/*
 * Lets the save-state code reach the audio unit as plain byte blocks and offsets, without seeing
 * its types. The ring functions share one static copy and a flag: keeping or silencing fills it,
 * putting back uses it up. A keep therefore needs its put-back before the next keep, which would
 * overwrite the copy.
 */
#include "runtime/console/savestate/savestate_audio.h"

#include <stddef.h>
#include <string.h>

#include "runtime/audio/apu.h"
#include "runtime/audio/dsp.h"

_Static_assert(sizeof(ApuPortQueueSnapshot) == SAVESTATE_QUEUE_IMAGE_SIZE,
               "port queue image is 16,440 bytes");

void savestate_apu_state(Apu* apu, StateStream* s) { apu_state(apu, s); }

const void* savestate_dsp_block(const Apu* apu) {
  return apu && apu->dsp ? (const void*)&apu->dsp->step_core : NULL;
}

const void* savestate_dsp_main_block(const Apu* apu, uint64_t* length) {
  *length = DSP_MAIN_BLOCK_SIZE;
  return apu && apu->dsp ? (const void*)apu->dsp->registers : NULL;
}

#define MAIN_AT(field) (offsetof(Dsp, field) - offsetof(Dsp, registers))
_Static_assert(MAIN_AT(ring_read) + 4 == DSP_MAIN_BLOCK_SIZE, "ring counts end the main block");

bool savestate_dsp_ring_counts_sane(const uint8_t* main_block) {
  uint32_t w, r;
  memcpy(&w, main_block + MAIN_AT(ring_write), 4);
  memcpy(&r, main_block + MAIN_AT(ring_read), 4);
  /* Unsigned subtraction survives a wrap of the counts: write 5 and read 4294967294 give 7 waiting
     frames. A read count one ahead of the write count gives 4294967295 and is refused. */
  return w - r <= DSP_RING_FRAMES;
}

uint64_t savestate_dsp_ring_offset(void) { return MAIN_AT(ring); }

void savestate_queue_save(const Apu* apu, uint8_t out[SAVESTATE_QUEUE_IMAGE_SIZE]) {
  ApuPortQueueSnapshot q;
  apu_port_queue_save(apu, &q);
  memcpy(out, &q, sizeof q);
}

void savestate_queue_load(Apu* apu, const uint8_t in[SAVESTATE_QUEUE_IMAGE_SIZE]) {
  ApuPortQueueSnapshot q;
  memcpy(&q, in, sizeof q);
  apu_port_queue_load(apu, &q);
}

static DspRingSnapshot g_ring;
static int g_ring_kept;

void savestate_ring_keep(const Apu* apu) {
  g_ring_kept = apu && apu->dsp;
  if (g_ring_kept) dsp_ring_save(apu->dsp, &g_ring);
}

void savestate_ring_put_back(Apu* apu) {
  if (g_ring_kept && apu && apu->dsp) dsp_ring_load(apu->dsp, &g_ring);
  g_ring_kept = 0;
}

void savestate_ring_silence(Apu* apu) {
  savestate_ring_keep(apu);
  if (!g_ring_kept) return;
  /* Static storage starts zeroed and only the counts are set here, so the frames are silence while
     the fill level stays the same. */
  static DspRingSnapshot silent;
  silent.write_count = g_ring.write_count;
  silent.read_count = g_ring.read_count;
  dsp_ring_load(apu->dsp, &silent);
}
