/*
 * Opens SDL's default playback device and connects it to the host audio code by filling
 * AudioHostOps with thin wrappers around SDL calls. SDL asks for data through sdl_callback, which
 * forwards to audio_stream_callback, and the data comes back through sdl_put. The one open stream
 * is kept in g_sdl_stream for resuming and closing.
 */
#include "runtime/audio/out/audio_out_sdl.h"

#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include "runtime/audio/out/audio_out_host.h"

static SDL_AudioStream* g_sdl_stream;

static void SDLCALL sdl_callback(void* userdata, SDL_AudioStream* stream, int additional,
                                 int total) {
  audio_stream_callback(userdata, stream, additional, total);
}

static void sdl_put(void* stream, const void* data, int bytes) {
  SDL_PutAudioStreamData((SDL_AudioStream*)stream, data, bytes);
}
static void sdl_clear(void* stream) { SDL_ClearAudioStream((SDL_AudioStream*)stream); }
static void sdl_pause(void* stream, bool pause) {
  if (pause) SDL_PauseAudioStreamDevice((SDL_AudioStream*)stream);
  else SDL_ResumeAudioStreamDevice((SDL_AudioStream*)stream);
}
static void sdl_mix(uint8_t* dst, const uint8_t* src, uint32_t bytes, float volume) {
  SDL_MixAudio(dst, src, SDL_AUDIO_S16, bytes, volume);
}
static int sdl_queued(void* stream) { return SDL_GetAudioStreamQueued((SDL_AudioStream*)stream); }
static uint64_t sdl_ticks(void) { return SDL_GetTicks(); }
static void sdl_delay(uint32_t ms) { SDL_Delay(ms); }

/* SDL opens the device stream paused. */
int audio_device_open_paused(int freq, int samples) {
  /* Starts from the installed table so that the log, HUD and settings members survive; the device,
     mix and clock members are replaced below. */
  AudioHostOps ops = *audio_host_ops();
  SDL_AudioSpec want;
  want.format = SDL_AUDIO_S16;
  want.channels = 2;
  want.freq = freq;
  SDL_AudioStream* s =
      SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &want, sdl_callback, NULL);
  if (!s) {
    char text[512];
    snprintf(text, sizeof text, "audio device open FAILED: %s", SDL_GetError());
    if (ops.log) ops.log(text);
    printf("Failed to open audio device: %s\n", SDL_GetError());
    return 0;
  }
  /* Preset with the request, so a failed query leaves the requested rate in place. */
  SDL_AudioSpec got = want;
  SDL_GetAudioStreamFormat(s, &got, NULL);
  ops.put = sdl_put;
  ops.clear = sdl_clear;
  ops.pause = sdl_pause;
  ops.mix = sdl_mix;
  ops.queued = sdl_queued;
  ops.ticks_ms = sdl_ticks;
  ops.delay_ms = sdl_delay;
  audio_host_set_ops(&ops);
  /* Stored before the next call, because audio_device_close on its failure path destroys the
     stream through this variable. The table is installed first too, as opening logs through it. */
  g_sdl_stream = s;
  if (!audio_host_stream_opened(s, got.freq, freq, samples)) {
    printf("Failed to open audio device: %s\n", "out of memory");
    audio_device_close();
    return 0;
  }
  SDL_AudioSpec device;
  int device_frames = 0;
  if (SDL_GetAudioDeviceFormat(SDL_GetAudioStreamDevice(s), &device, &device_frames))
    audio_host_device_frames_set(device_frames);
  return got.freq;
}

int audio_device_open(int freq, int samples) {
  const int rate = audio_device_open_paused(freq, samples);
  if (rate <= 0) exit(1);
  SDL_ResumeAudioStreamDevice(g_sdl_stream);
  return rate;
}

struct SDL_AudioStream* audio_device_stream(void) { return g_sdl_stream; }

void audio_device_close(void) {
  if (!g_sdl_stream) return;
  /* Destroyed before the host buffers are freed, so no callback can still be using them. */
  SDL_DestroyAudioStream(g_sdl_stream);
  g_sdl_stream = NULL;
  audio_host_stream_closed();
}
