/* Host output: the S-DSP's 32,040 Hz ring converted to the device rate by a
 * drift-controlled linear resampler that keeps the ring near 2,136 frames,
 * with priming, ramp-in after underruns and resets, fade-out, fast-forward
 * speed, MSU-1 and host PCM voices mixed in, and the unmute crossfade. */
#ifndef QUILLON_AUDIO_AUDIO_OUT_H
#define QUILLON_AUDIO_AUDIO_OUT_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Dsp Dsp;

#define AUDIO_TARGET_FILL 2136u
#define AUDIO_RAMP_FRAMES 64
#define AUDIO_CROSSFADE_FRAMES 128

/* The machine's S-DSP whose ring the output reads (null: no machine). */
void audio_output_set_dsp(Dsp* dsp);
Dsp* audio_output_dsp(void);

/* Fills n stereo frames (under the global lock). */
void audio_output_pull(int16_t* buffer, int frames, int channels);
/* Fills n stereo frames from the ring (caller holds the lock). */
void audio_resample(Dsp* dsp, int16_t* buffer, int frames);
void audio_resample_reset(void);

void audio_set_output_rate(double hz); /* 8,000-192,000; others ignored */
double audio_output_rate(void);
void audio_set_speed(int multiple); /* clamped to 1-4 */
int audio_speed(void);
uint64_t audio_underrun_count(void);

/* The ring's write count and setting it back (run-ahead). */
uint32_t audio_ring_mark(void);
void audio_ring_truncate(uint32_t count);

/* Mute, or unmute with a 128-frame crossfade from the last output frame
 * and 30 ring trims on the following unmute calls. */
void audio_output_mute(bool mute);
bool audio_output_muted(void);
/* The machine reset's part: the mute flag cleared without a crossfade. */
void audio_output_clear_mute(void);
/* The machine reset's part too: the held and last output frames, the
 * crossfade and the trim passes back to zero, so nothing of the previous
 * run blends into the next unmute. */
void audio_output_fade_reset(void);

/* The step of the last resample call (ring frames per output frame). */
double audio_resample_last_step(void);

#ifdef __cplusplus
}
#endif

#endif
