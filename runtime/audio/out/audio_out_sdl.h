/* The SDL3 audio device: the default playback device's stream, signed
 * 16-bit stereo, with audio_stream_callback, and the device operations of
 * AudioHostOps filled with the SDL calls. */
#ifndef QUILLON_AUDIO_AUDIO_OUT_SDL_H
#define QUILLON_AUDIO_AUDIO_OUT_SDL_H

#ifdef __cplusplus
extern "C" {
#endif

struct SDL_AudioStream;

/* Opens the stream at `freq` and resumes it. On failure logs "audio device
 * open FAILED: %s", prints "Failed to open audio device: %s" and ends the
 * process with status 1. Returns the obtained rate. Audio must have been
 * initialised (SDL_INIT_AUDIO). */
int audio_device_open(int freq, int samples);
/* The same open, but the device stays paused (the caller resumes it) and a
 * failure, logged and printed as above, returns 0 instead of ending the
 * process. */
int audio_device_open_paused(int freq, int samples);
/* The open stream, or null. */
struct SDL_AudioStream* audio_device_stream(void);
/* Destroys the stream (shutdown: before the lock goes). */
void audio_device_close(void);

#ifdef __cplusplus
}
#endif

#endif
