/*
 * Keeps copies of loaded samples in a fixed bank and plays them through a fixed set of voices that
 * pcm_voice_mix adds to the host buffer. A voice refers to its sample by id and is free when that
 * id is 0, so stopping, ending and resetting all come down to clearing it. Callers hold handles
 * that combine a slot with a generation number, so a handle stops working once its slot is reused.
 * The control functions take the global lock themselves, while the mix relies on its caller
 * holding it.
 */
#include "runtime/audio/out/pcm_voice.h"

#include <stdlib.h>
#include <string.h>

#include "runtime/audio/global_lock.h"

typedef struct PcmSample {
  int16_t* frames;
  uint32_t frame_count;
  uint32_t rate;
  uint32_t channels;
} PcmSample;

typedef struct PcmVoice {
  int sample_id; /* 0: free */
  /* The upper 32 bits are the frame index, the lower 32 the fraction between that frame and the
     next. */
  uint64_t position; /* 32.32 frames */
  int volume;
  int speed;
  int loop;
  uint32_t loop_start;
  uint32_t loop_end;
  int generation;
} PcmVoice;

static PcmSample g_samples[PCM_SAMPLE_SLOTS];
static uint64_t g_bytes;
static PcmVoice g_voices[PCM_VOICES];
/* Counts voice starts and is not cleared by a reset, so handles from before the reset do not match
   new voices. */
static uint32_t g_generation;
/* Where the search for a voice to replace begins; it moves past each slot taken that way. */
static uint32_t g_cursor;
static uint32_t g_resets;

static PcmSample* sample_of(int id) {
  if (id < 1 || id > PCM_SAMPLE_SLOTS) return NULL;
  PcmSample* s = &g_samples[id - 1];
  return s->frames ? s : NULL;
}

/* Copies the frames, so the caller keeps its own buffer. Returns the slot number plus 1, or 0 for
   bad arguments, a full bank or failed allocation. */
int pcm_sample_load(const int16_t* frames, uint32_t n, uint32_t rate, uint32_t channels) {
  if (!frames || n == 0 || rate < 8000 || rate > 192000 || (channels != 1 && channels != 2))
    return 0;
  /* Computed in 64 bits, because a large frame count times channels and sample size would overflow
     32. */
  uint64_t bytes = (uint64_t)n * channels * sizeof(int16_t);
  int id = 0;
  global_lock();
  if (bytes <= PCM_BANK_LIMIT && g_bytes + bytes <= PCM_BANK_LIMIT) {
    for (int i = 0; i < PCM_SAMPLE_SLOTS; ++i) {
      if (g_samples[i].frames) continue;
      int16_t* copy = (int16_t*)malloc((size_t)bytes);
      if (copy) {
        memcpy(copy, frames, (size_t)bytes);
        g_samples[i] = (PcmSample){copy, n, rate, channels};
        g_bytes += bytes;
        id = i + 1;
      }
      break;
    }
  }
  global_unlock();
  return id;
}

void pcm_sample_free(int id) {
  global_lock();
  PcmSample* s = sample_of(id);
  if (s) {
    /* Voices on this sample must end first: the slot and its id can be given to the next load,
       which they would otherwise start playing. */
    for (int v = 0; v < PCM_VOICES; ++v)
      if (g_voices[v].sample_id == id) g_voices[v].sample_id = 0;
    g_bytes -= (uint64_t)s->frame_count * s->channels * sizeof(int16_t);
    free(s->frames);
    memset(s, 0, sizeof *s);
  }
  global_unlock();
}

/* The low 4 bits hold slot + 1, so a handle is never 0, and the mask keeps it positive. Generation
   3 in slot 2 gives 3 * 16 + 3 = 51. */
static int handle_of(int slot) {
  return (int)(((uint32_t)g_voices[slot].generation << 4) & 0x7FFFFFF0u) | (slot + 1);
}

/* The voice of a valid handle, or null. */
static PcmVoice* voice_of(int handle) {
  if (handle <= 0) return NULL;
  int slot = (handle & 15) - 1;
  if (slot < 0 || slot >= PCM_VOICES) return NULL;
  PcmVoice* v = &g_voices[slot];
  if (!v->sample_id) return NULL;
  /* Only 27 bits of the generation fit in a handle, so the voice's own value is masked the same
     way before comparing. */
  if ((uint32_t)(handle >> 4) != ((uint32_t)v->generation & 0x7FFFFFFu)) return NULL;
  return v;
}

int pcm_voice_play(int sample_id, int volume, bool loop, uint32_t loop_start, uint32_t loop_end) {
  global_lock();
  int handle = 0;
  PcmSample* s = sample_of(sample_id);
  if (s) {
    bool ok = true;
    if (loop) {
      /* An end of 0 or past the sample means the sample's end, and a start at or past the end
         falls back to 0. A loop shorter than 2 frames is refused with handle 0. */
      if (loop_end == 0 || loop_end > s->frame_count) loop_end = s->frame_count;
      if (loop_start >= loop_end) loop_start = 0;
      ok = loop_end - loop_start >= 2;
    }
    if (ok) {
      int slot = -1;
      for (int i = 0; i < PCM_VOICES && slot < 0; ++i)
        if (!g_voices[i].sample_id) slot = i;
      if (slot < 0) {
        /* With no free voice, the next one that does not loop is replaced; only when all of them
           loop is the voice at the cursor taken. */
        for (int k = 0; k < PCM_VOICES && slot < 0; ++k) {
          int i = (int)((g_cursor + (uint32_t)k) % PCM_VOICES);
          if (!g_voices[i].loop) {
            slot = i;
            g_cursor = (uint32_t)(i + 1) % PCM_VOICES;
          }
        }
        if (slot < 0) {
          slot = (int)g_cursor;
          g_cursor = (g_cursor + 1) % PCM_VOICES;
        }
      }
      PcmVoice* v = &g_voices[slot];
      memset(v, 0, sizeof *v);
      v->generation = (int)++g_generation;
      v->sample_id = sample_id;
      /* 1024 is normal speed. Playback starts at frame 0 even with a loop, so the part before
         loop_start is heard once. */
      v->speed = 1024;
      v->volume = volume < 0 ? 0 : volume > 200 ? 200 : volume;
      v->loop = loop ? 1 : 0;
      v->loop_start = loop ? loop_start : 0;
      v->loop_end = loop ? loop_end : 0;
      handle = handle_of(slot);
    }
  }
  global_unlock();
  return handle;
}

bool pcm_voice_play_ok(int id, int volume) { return pcm_voice_play(id, volume, false, 0, 0) != 0; }
int pcm_voice_play_once(int id, int volume) { return pcm_voice_play(id, volume, false, 0, 0); }
int pcm_voice_play_loop(int id, int volume, uint32_t start, uint32_t end) {
  return pcm_voice_play(id, volume, true, start, end);
}

bool pcm_voice_set_volume(int handle, int percent) {
  global_lock();
  PcmVoice* v = voice_of(handle);
  if (v) v->volume = percent < 0 ? 0 : percent > 200 ? 200 : percent;
  global_unlock();
  return v != NULL;
}

bool pcm_voice_set_speed(int handle, int speed) {
  global_lock();
  PcmVoice* v = voice_of(handle);
  /* Limits the speed to between a quarter and four times normal. */
  if (v) v->speed = speed < 256 ? 256 : speed > 4096 ? 4096 : speed;
  global_unlock();
  return v != NULL;
}

bool pcm_voice_stop(int handle) {
  global_lock();
  PcmVoice* v = voice_of(handle);
  if (v) v->sample_id = 0;
  global_unlock();
  return v != NULL;
}

bool pcm_voice_playing(int handle) {
  global_lock();
  PcmVoice* v = voice_of(handle);
  global_unlock();
  return v != NULL;
}

void pcm_voice_reset_all(void) {
  global_lock();
  for (int i = 0; i < PCM_VOICES; ++i) g_voices[i].sample_id = 0;
  g_cursor = 0;
  g_resets++;
  global_unlock();
}

uint32_t pcm_voice_reset_count(void) { return g_resets; }

static int channel_value(const PcmSample* s, uint32_t index, uint32_t frac, int c) {
  uint32_t ch = s->channels == 2 ? (uint32_t)c : 0;
  int a = s->frames[(size_t)index * s->channels + ch];
  /* The last frame has no successor to blend with, so it is held. */
  if (index + 1 >= s->frame_count) return a;
  int b = s->frames[(size_t)(index + 1) * s->channels + ch];
  /* Needs 64 bits for the product. With a = 100, b = 200 and half a frame of fraction the result
     is 150; a difference of -3 at half gives -1, where a plain shift would give -2. */
  int64_t d = (int64_t)frac * (b - a);
  /* Toward zero. */
  int64_t q = d >= 0 ? d >> 32 : -((-d) >> 32);
  return a + (int)q;
}

void pcm_voice_mix(int16_t* buf, int frames, int rate, int channels) {
  if (!buf || frames <= 0 || rate < 8000 || rate > 192000 || (channels != 1 && channels != 2))
    return;
  int any = 0;
  for (int vi = 0; vi < PCM_VOICES; ++vi) any |= g_voices[vi].sample_id;
  if (!any) return; /* nothing plays: the buffer stays as it is */
  for (int f = 0; f < frames; ++f) {
    /* Sums in int and clips once after the last voice, so loud voices can cancel each other before
       the limit applies. */
    int acc[2];
    for (int c = 0; c < channels; ++c) acc[c] = buf[f * channels + c];
    for (int vi = 0; vi < PCM_VOICES; ++vi) {
      PcmVoice* v = &g_voices[vi];
      if (!v->sample_id) continue;
      PcmSample* s = sample_of(v->sample_id);
      uint32_t index = (uint32_t)(v->position >> 32);
      if (!s || index >= s->frame_count) {
        v->sample_id = 0;
        continue;
      }
      uint32_t frac = (uint32_t)v->position;
      int l = channel_value(s, index, frac, 0);
      int r = s->channels == 2 ? channel_value(s, index, frac, 1) : l;
      if (channels == 1) {
        acc[0] += (s->channels == 2 ? (l + r) / 2 : l) * v->volume / 100;
      } else {
        acc[0] += l * v->volume / 100;
        acc[1] += r * v->volume / 100;
      }
      int speed = v->speed < 1 ? 1024 : v->speed;
      /* Input frames per output frame in 32.32: a 22050 Hz sample into 44100 Hz output moves half
         a frame, and a speed of 2048 makes that a whole one. */
      uint64_t inc = (((uint64_t)s->rate << 32) / (uint64_t)rate) * (uint64_t)speed / 1024u;
      uint64_t next = v->position + inc;
      if (next < v->position) {
        v->sample_id = 0;
        continue;
      }
      v->position = next;
      uint32_t ni = (uint32_t)(next >> 32);
      if (v->loop) {
        if (ni >= v->loop_end) {
          /* Subtracting the loop length keeps the fraction: with a loop of 100 to 200, position
             200.25 becomes 100.25. If one step is longer than the loop and still lands outside,
             the voice restarts at loop_start. */
          uint64_t back = (uint64_t)(v->loop_end - v->loop_start) << 32;
          v->position -= back;
          ni = (uint32_t)(v->position >> 32);
          if (ni < v->loop_start || ni >= v->loop_end) v->position = (uint64_t)v->loop_start << 32;
        }
      } else if (ni >= s->frame_count) {
        v->sample_id = 0;
      }
    }
    for (int c = 0; c < channels; ++c)
      buf[f * channels + c] = (int16_t)(acc[c] > 32767 ? 32767 : acc[c] < -32768 ? -32768 : acc[c]);
  }
}
