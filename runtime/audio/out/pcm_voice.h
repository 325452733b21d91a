/* Host PCM voices: a bank of up to 64 loaded signed 16-bit samples (16 MiB
 * in all) and 8 playing voices mixed into the host output after resampling.
 * Every operation takes the global lock; the mix runs with it held. */
#ifndef QUILLON_AUDIO_PCM_VOICE_H
#define QUILLON_AUDIO_PCM_VOICE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PCM_SAMPLE_SLOTS 64
#define PCM_VOICES 8
#define PCM_BANK_LIMIT 16777216u

int pcm_sample_load(const int16_t* frames, uint32_t frame_count, uint32_t rate, uint32_t channels);
void pcm_sample_free(int id);

int pcm_voice_play(int sample_id, int volume, bool loop, uint32_t loop_start, uint32_t loop_end);
bool pcm_voice_play_ok(int sample_id, int volume);
int pcm_voice_play_once(int sample_id, int volume);
int pcm_voice_play_loop(int sample_id, int volume, uint32_t loop_start, uint32_t loop_end);

bool pcm_voice_set_volume(int handle, int percent);
bool pcm_voice_set_speed(int handle, int speed);
bool pcm_voice_stop(int handle);
bool pcm_voice_playing(int handle);

void pcm_voice_reset_all(void);
uint32_t pcm_voice_reset_count(void);

void pcm_voice_mix(int16_t* buffer, int frames, int rate, int channels);

#ifdef __cplusplus
}
#endif

#endif
