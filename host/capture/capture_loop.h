/* The unpaced main loop of headless capture: run a field with the script's
 * input, pull its audio for the WAV file, present, stop at the exit frame. */
#ifndef QUILLON_HOST_CAPTURE_LOOP_H
#define QUILLON_HOST_CAPTURE_LOOP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the loop needs of the machine. The frame module supplies run_frame
 * and render_field_picture, the audio output the pull; any slot may be
 * null. */
typedef struct HostLoopMachine {
  /* Runs one guest field with the 32-bit input word. */
  void (*run_frame)(uint32_t input);
  /* Pulls up to frames stereo frames of mixed audio at rate Hz; returns the
   * frames delivered (the rest of the buffer is zero-filled by the loop). */
  size_t (*audio_pull)(int16_t* stereo, size_t frames, int32_t rate);
  /* Renders the field's picture for the presentation. */
  void (*render_field_picture)(uint32_t frame);
  /* Counter the machine bumps on a reset or state load. */
  uint32_t (*epoch)(void);
  /* Called once per observed epoch change. */
  void (*epoch_changed)(void);
} HostLoopMachine;

#define CAPTURE_LOOP_MAX_PULL 4096

/* Runs until the exit frame, a capture error, or max_passes passes (0: no
 * limit). Returns the exit reason; frames_out gets the fields simulated. */
const char* capture_loop_run(const HostLoopMachine* machine, uint32_t max_passes,
                             uint32_t* frames_out);

#ifdef __cplusplus
}
#endif

#endif
