/* The host side of the audio path: the audio-stream callback that turns the
 * output pull into fixed blocks of one 60 Hz frame's worth, with priming and
 * the volume level; the back-pressure wait installed as the unlock hook; the
 * device controls (clear, pause) and the volume setting.
 *
 * The device itself is reached through AudioHostOps: the host fills it with
 * the SDL audio-stream calls; tests fill it with a fake stream. */
#ifndef QUILLON_AUDIO_AUDIO_OUT_HOST_H
#define QUILLON_AUDIO_AUDIO_OUT_HOST_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define AUDIO_BACKPRESSURE_FILL 4096u
#define AUDIO_BACKPRESSURE_MAX_MS 250u

typedef struct AudioHostOps {
  /* The device stream (SDL_PutAudioStreamData, SDL_ClearAudioStream,
   * SDL_PauseAudioStreamDevice / SDL_ResumeAudioStreamDevice). */
  void (*put)(void* stream, const void* data, int bytes);
  void (*clear)(void* stream);
  void (*pause)(void* stream, bool pause);
  /* Signed 16-bit mix of src into dst at volume 0..1 (SDL_MixAudio); null
   * uses a plain saturating mix. */
  void (*mix)(uint8_t* dst, const uint8_t* src, uint32_t bytes, float volume);
  /* Milliseconds and a sleep (SDL_GetTicks, SDL_Delay); null uses the
   * monotonic clock and nanosleep. */
  uint64_t (*ticks_ms)(void);
  void (*delay_ms)(uint32_t ms);
  /* Host services: the host log, the HUD volume bar and the settings-changed
   * mark. Null members are skipped. */
  void (*log)(const char* text);
  void (*hud_show_volume)(int setting);
  void (*settings_changed)(void);
  /* The bytes the device stream holds queued (SDL_GetAudioStreamQueued);
   * null: the stream is only filled when the device asks. */
  int (*queued)(void* stream);
} AudioHostOps;

void audio_host_set_ops(const AudioHostOps* ops);
const AudioHostOps* audio_host_ops(void);

/* After the device stream opened at `rate`: channels 2, the back-pressure
 * wait installed as the unlock hook, the output rate set, the block buffer
 * allocated; logs the opening line. Returns 0 when the buffer cannot be
 * allocated. */
int audio_host_stream_opened(void* stream, int obtained_rate, int requested_rate,
                             int samples);
/* The device's buffer in its sample frames, as the device reports it (0:
 * unknown). A device that takes a whole buffer at a time gets the stream
 * kept two buffers ahead from the back-pressure wait, so the pace never
 * waits for the device's next period. */
void audio_host_device_frames_set(int frames);
int audio_host_device_frames(void);
/* Frees the block buffer and forgets the stream. */
void audio_host_stream_closed(void);
int audio_frames_per_block(void);
/* (rate x 534 + 16020) / 32040: 800 at 48 kHz. */
int audio_frames_per_block_for(int rate);

/* The stream callback (runs on the audio thread). */
void audio_stream_callback(void* userdata, void* stream, int additional_bytes, int total_bytes);

void audio_backpressure_wait(void);
/* Milliseconds the producer has waited in audio_backpressure_wait for the
 * device to take its sound, in all. */
uint64_t audio_backpressure_waited_ms(void);
void audio_stream_clear(void);
void audio_device_pause(bool pause);

/* Volume: setting 0..100, level 0..128. */
void volume_set_setting(int setting);
int volume_setting(void);
int volume_level(void);
void volume_apply(void);
void volume_step(int direction);

#ifdef __cplusplus
}
#endif

#endif
