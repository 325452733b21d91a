/* Maps accesses to eight registers onto file reads and a resampled stereo stream that is added to
   the host mix. The state sits in one static struct: msu_init fills it from the environment and
   msu_set_rom_path may supply the base path later; until it is both enabled and has a base,
   register reads give 0 and writes do nothing. Writing a track number opens its file, the control
   register starts it, and msu_mix pulls frames from it until it ends. The playback record holds
   the track state and restores it by opening the file again. */
#define _POSIX_C_SOURCE 200809L
#include "runtime/audio/out/msu.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/global_lock.h"

#define MSU_PATH 1024
#define MSU_CARRY 8
#define MSU_PREFIXES 16

typedef struct Msu {
  uint8_t enabled;
  uint8_t base_from_rom;
  uint8_t base_known;
  char base[MSU_PATH];
  char data_path[MSU_PATH];
  FILE* data;
  /* Latches a failed open so that later data port accesses do not try the file again; msu_init
     clears it. */
  uint8_t data_failed;
  uint8_t seek[4];
  FILE* track;
  uint16_t current_track;
  uint8_t track_low;
  uint8_t track_loaded;
  uint8_t playing;
  uint8_t repeat;
  uint8_t error;
  uint8_t volume;
  uint32_t loop_point;
  uint32_t data_offset;
  /* Input frames consumed since the track was opened or repositioned. It keeps counting through a
     loop, so it can exceed the length of the file. */
  uint64_t frames_played;
  double fraction;
  int16_t* input; /* stereo frames */
  size_t input_frames;
  /* Frames already read from the file but not yet consumed. The file position is past them, so the
     next mix must take them first. */
  int16_t carry[MSU_CARRY * 2];
  int carry_count;
} Msu;

static Msu g_msu = {.volume = 255};
/* Kept outside g_msu, so the memset in msu_init leaves the provider registered. It is called with
   the global lock held. */
static MsuTrackPathFn g_provider;
static void* g_provider_user;

_Static_assert(sizeof(MsuPlaybackRecord) == 32, "the playback record is 32 bytes");

void msu_set_track_path_provider(MsuTrackPathFn fn, void* user) {
  global_lock();
  g_provider = fn;
  g_provider_user = user;
  global_unlock();
}

static void close_files(void) {
  if (g_msu.data) fclose(g_msu.data);
  if (g_msu.track) fclose(g_msu.track);
  g_msu.data = g_msu.track = NULL;
}

static bool ends_with_ci(const char* s, const char* tail) {
  size_t n = strlen(s), m = strlen(tail);
  return n >= m && strcasecmp(s + n - m, tail) == 0;
}

/* Refuses text that does not fit instead of cutting it, leaving dst untouched; len excludes the
   terminator, so 1023 bytes is the longest text. */
static bool set_text(char* dst, const char* src, size_t len) {
  if (len >= MSU_PATH) return false;
  memcpy(dst, src, len);
  dst[len] = 0;
  return true;
}

int msu_detect_pack(const char* given) {
  char dir[MSU_PATH];
  size_t len = strlen(given);
  if (!set_text(dir, given, len)) return 0;
  while (len > 0 && (dir[len - 1] == '/' || dir[len - 1] == '\\')) dir[--len] = 0;
  DIR* d = opendir(dir);
  if (!d) return 0;
  char prefixes[MSU_PREFIXES][256];
  int counts[MSU_PREFIXES];
  int np = 0;
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    const char* name = e->d_name;
    size_t n = strlen(name);
    if (n <= 6 || !ends_with_ci(name, ".pcm")) continue;
    /* For "song-12.pcm" j starts at 7, walks back over the digits to 5, finds the dash at index 4
       and leaves the prefix length 4, "song". */
    size_t j = n - 4;
    if (j == 0 || name[j - 1] < '0' || name[j - 1] > '9') continue;
    while (j > 0 && name[j - 1] >= '0' && name[j - 1] <= '9') j--;
    if (j == 0 || name[j - 1] != '-') continue;
    size_t plen = j - 1;
    if (plen >= sizeof prefixes[0]) continue;
    int k = 0;
    for (; k < np; ++k)
      if (strlen(prefixes[k]) == plen && strncmp(prefixes[k], name, plen) == 0) break;
    if (k == np) {
      /* With the table full, new prefixes are ignored, but the scan goes on counting files of
         those already listed. */
      if (np == MSU_PREFIXES) continue;
      memcpy(prefixes[np], name, plen);
      prefixes[np][plen] = 0;
      counts[np++] = 0;
    }
    counts[k]++;
  }
  closedir(d);
  int best = -1;
  /* The strict comparison keeps the first prefix seen on a tie, so the choice then depends on the
     directory's order. */
  for (int k = 0; k < np; ++k)
    if (best < 0 || counts[k] > counts[best]) best = k;
  if (best < 0) return 0;
  char base[MSU_PATH];
  int w = snprintf(base, sizeof base, "%s/%s", dir, prefixes[best]);
  if (w < 0 || w >= MSU_PATH) return 0;
  strcpy(g_msu.base, base);
  g_msu.base_known = 1;
  printf("[MSU-1] pack base auto-detected: %s (%d tracks)\n", g_msu.base, counts[best]);
  return counts[best];
}

void msu_init(void) {
  global_lock();
  /* The files and the input buffer must be released before the memset, which wipes the only
     pointers to them. */
  close_files();
  free(g_msu.input);
  memset(&g_msu, 0, sizeof g_msu);
  g_msu.volume = 255;
  const char* v = getenv("QUILLON_MSU1");
  if (v && *v) {
    g_msu.enabled = 1;
    struct stat st;
    size_t n = strlen(v);
    if (!strcasecmp(v, "1") || !strcasecmp(v, "on") || !strcasecmp(v, "auto") ||
        !strcasecmp(v, "true")) {
      g_msu.base_from_rom = 1;
    } else if (n >= 5 && ends_with_ci(v, ".msu") && stat(v, &st) == 0 && S_ISREG(st.st_mode)) {
      /* The given file is remembered as the data file itself, while the base without its
         four-character extension serves the track names. */
      if (set_text(g_msu.data_path, v, n) && set_text(g_msu.base, v, n - 4)) g_msu.base_known = 1;
    } else if (set_text(g_msu.base, v, n)) {
      /* The value may be a file prefix or a directory. It becomes the base first, and the scan
         replaces it only if the directory holds numbered tracks. */
      g_msu.base_known = 1;
      msu_detect_pack(v);
    }
    printf("[MSU-1] enabled: base='%s'\n", g_msu.base_known ? g_msu.base : "(awaiting ROM path)");
  }
  global_unlock();
}

void msu_set_rom_path(const char* path) {
  if (!path || !*path) return;
  global_lock();
  /* Applies only when the setting asked for the ROM's path, and only once: after a base is known,
     later ROM paths are ignored. */
  if (g_msu.enabled && g_msu.base_from_rom && !g_msu.base_known) {
    size_t n = strlen(path);
    const char* slash = strrchr(path, '/');
    const char* bslash = strrchr(path, '\\');
    if (bslash > slash) slash = bslash;
    const char* dot = strrchr(path, '.');
    /* Strips the extension only if the dot lies in the last path component: "roms/a.sfc" gives
       "roms/a", while "v1.2/rom" stays whole. */
    if (dot && (!slash || dot > slash)) n = (size_t)(dot - path);
    if (set_text(g_msu.base, path, n)) g_msu.base_known = 1;
  }
  global_unlock();
}

bool msu_active(void) { return g_msu.enabled && g_msu.base_known; }
const char* msu_base(void) { return g_msu.base_known ? g_msu.base : ""; }
uint64_t msu_frames_played(void) { return g_msu.frames_played; }

/* Opens the data file on first use; both the data port and the completed seek go through here. */
static FILE* data_file(void) {
  if (g_msu.data || g_msu.data_failed) return g_msu.data;
  char path[MSU_PATH];
  int w = g_msu.data_path[0] ? snprintf(path, sizeof path, "%s", g_msu.data_path)
                             : snprintf(path, sizeof path, "%s.msu", g_msu.base);
  if (w >= 0 && w < MSU_PATH) g_msu.data = fopen(path, "rb");
  if (!g_msu.data) g_msu.data_failed = 1;
  return g_msu.data;
}

/* Runs with the global lock held. It leaves the track stopped at frame 0 and does not touch volume
   or repeat; on failure track stays null and error is set, which keeps the control register from
   starting it. */
static void open_track(uint16_t n) {
  if (g_msu.track) fclose(g_msu.track);
  g_msu.track = NULL;
  g_msu.playing = 0;
  g_msu.error = 0;
  g_msu.track_loaded = 1;
  g_msu.current_track = n;
  g_msu.fraction = 0.0;
  g_msu.carry_count = 0;
  g_msu.frames_played = 0;
  char path[MSU_PATH];
  FILE* f = NULL;
  if (g_provider) {
    path[0] = 0;
    bool ok = g_provider(g_provider_user, n, path, sizeof path);
    /* The path is used only if a terminator lies inside the buffer, since fopen would otherwise
       read past it. */
    if (ok && path[0] && memchr(path, 0, sizeof path)) f = fopen(path, "rb");
  } else {
    int w = snprintf(path, sizeof path, "%s-%u.pcm", g_msu.base, (unsigned)n);
    if (w >= 0 && w < MSU_PATH) f = fopen(path, "rb");
  }
  if (!f) {
    g_msu.error = 1;
    return;
  }
  uint8_t h[8];
  size_t got = fread(h, 1, 8, f);
  /* Without the magic the file counts as raw samples from byte 0, with loop point 0. */
  if (got == 8 && memcmp(h, "MSU1", 4) == 0) {
    g_msu.loop_point = (uint32_t)h[4] | (uint32_t)h[5] << 8 | (uint32_t)h[6] << 16 |
                       (uint32_t)h[7] << 24;
    g_msu.data_offset = 8;
  } else {
    g_msu.loop_point = 0;
    g_msu.data_offset = 0;
  }
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  /* Requires at least one whole frame after the header, so a file with a header needs 12 bytes. */
  if (size < 0 || (uint64_t)size < (uint64_t)g_msu.data_offset + 4) {
    fclose(f);
    g_msu.error = 1;
    return;
  }
  fseek(f, (long)g_msu.data_offset, SEEK_SET);
  g_msu.track = f;
}

uint8_t msu_read(uint16_t address) {
  if (!msu_active()) return 0;
  global_lock();
  uint8_t v = 0;
  switch (address & 7) {
    case 0:
      /* Bit 0 is always set; a playing, repeating track without error reads 1 + 16 + 32 = 49. */
      v = (uint8_t)(1 | g_msu.error << 3 | g_msu.playing << 4 | g_msu.repeat << 5);
      break;
    case 1: {
      FILE* f = data_file();
      /* Each read advances the file by one byte; a missing file or its end reads as 0. */
      int c = f ? fgetc(f) : EOF;
      v = c == EOF ? 0 : (uint8_t)c;
      break;
    }
    default:
      v = (uint8_t) "S-MSU1"[(address & 7) - 2];
      break;
  }
  global_unlock();
  return v;
}

void msu_write(uint16_t address, uint8_t value) {
  if (!msu_active()) return;
  global_lock();
  switch (address & 7) {
    case 0: case 1: case 2:
      g_msu.seek[address & 7] = value;
      break;
    case 3: {
      /* The first three bytes are only latched; this fourth one performs the seek. Bytes 0, 16, 0,
         0 give offset 4096. */
      g_msu.seek[3] = value;
      FILE* f = data_file();
      uint32_t off = (uint32_t)g_msu.seek[0] | (uint32_t)g_msu.seek[1] << 8 |
                     (uint32_t)g_msu.seek[2] << 16 | (uint32_t)g_msu.seek[3] << 24;
      if (f) fseeko(f, (off_t)off, SEEK_SET);
      break;
    }
    case 4:
      g_msu.track_low = value;
      break;
    case 5:
      /* The high byte triggers the open, so the low byte must be written before it: low 44, then
         high 1 opens track 300. */
      open_track((uint16_t)(value * 256 + g_msu.track_low));
      break;
    case 6:
      g_msu.volume = value;
      break;
    case 7:
      g_msu.repeat = (value >> 1) & 1;
      /* Play takes effect only with an open track, so a failed open leaves the playing status bit
         clear. */
      g_msu.playing = (value & 1) && g_msu.track && !g_msu.error;
      break;
  }
  global_unlock();
}

static int16_t le16(const uint8_t* p) { return (int16_t)(p[0] | p[1] << 8); }

/* Reads up to want frames into dst; returns the frames read. */
static size_t read_frames(int16_t* dst, size_t want) {
  uint8_t buf[4 * 256];
  size_t done = 0;
  while (done < want) {
    size_t chunk = want - done < 256 ? want - done : 256;
    /* Reading in units of 4 bytes counts whole frames only, so a partial frame at the end of the
       file is dropped. */
    size_t got = fread(buf, 4, chunk, g_msu.track);
    for (size_t i = 0; i < got; ++i) {
      dst[2 * (done + i)] = le16(buf + 4 * i);
      dst[2 * (done + i) + 1] = le16(buf + 4 * i + 2);
    }
    done += got;
    if (got < chunk) break;
  }
  return done;
}

void msu_mix(int16_t* out, int count) {
  if (!msu_active() || !g_msu.playing || !g_msu.track || count <= 0) return;
  double rate = audio_output_rate();
  if (rate < 1.0) rate = 44100.0;
  double step = 44100.0 / rate;
  /* Interpolation needs the frame at the last output position and the one after it. For 512 frames
     at 48000 Hz the step is 0.91875, the last position 469.48, and 471 input frames are needed
     when fraction is 0. */
  long need = (long)((count - 1) * step + g_msu.fraction) + 2;
  size_t n = need < 2 ? 2 : (size_t)need;
  if (n > g_msu.input_frames) {
    int16_t* p = (int16_t*)realloc(g_msu.input, n * 2 * sizeof *p);
    if (!p) return;
    g_msu.input = p;
    g_msu.input_frames = n;
  }
  int16_t* in = g_msu.input;
  size_t have = 0;
  for (int i = 0; i < g_msu.carry_count && have < n; ++i, ++have) {
    in[2 * have] = g_msu.carry[2 * i];
    in[2 * have + 1] = g_msu.carry[2 * i + 1];
  }
  g_msu.carry_count = 0;
  int looped = 0;
  while (have < n) {
    size_t got = g_msu.playing ? read_frames(in + 2 * have, n - have) : 0;
    have += got;
    if (have >= n) break;
    /* One rewind per call is allowed, so a loop point at or past the end cannot keep this loop
       spinning without data. */
    if (g_msu.playing && g_msu.repeat && !looped) {
      looped = 1;
      fseeko(g_msu.track, (off_t)g_msu.data_offset + 4 * (off_t)g_msu.loop_point, SEEK_SET);
      continue;
    }
    /* The shortfall is filled with silence, so the interpolation below still finds n valid frames. */
    g_msu.playing = 0;
    memset(in + 2 * have, 0, (n - have) * 2 * sizeof *in);
    have = n;
  }
  /* A volume of 0 skips only the adding; the track still advances, so it is at the right place
     when the volume returns. */
  if (g_msu.volume != 0) {
    for (int i = 0; i < count; ++i) {
      double p = i * step + g_msu.fraction;
      size_t m = (size_t)p;
      size_t a = m < n - 1 ? m : n - 1;
      size_t b = m + 1 < n - 1 ? m + 1 : n - 1;
      double t = p - (double)m;
      for (int c = 0; c < 2; ++c) {
        int va = in[2 * a + c], vb = in[2 * b + c];
        int value = (int)(va + (vb - va) * t);
        int o = out[2 * i + c] + g_msu.volume * value / 255;
        out[2 * i + c] = (int16_t)(o > 32767 ? 32767 : o < -32768 ? -32768 : o);
      }
    }
  }
  double end = count * step + g_msu.fraction;
  /* In the 512-frame example end is 470.4: 470 frames are consumed, 0.4 stays in fraction and one
     of the 471 frames is carried over. */
  size_t consumed = (size_t)end;
  if (consumed > n) consumed = n;
  g_msu.fraction = end - (double)consumed;
  g_msu.frames_played += consumed;
  if (n > consumed) {
    size_t k = n - consumed < MSU_CARRY ? n - consumed : MSU_CARRY;
    memcpy(g_msu.carry, in + 2 * consumed, k * 2 * sizeof *in);
    g_msu.carry_count = (int)k;
  }
}

void msu_record_save(MsuPlaybackRecord* out) {
  if (!out) return;
  global_lock();
  memset(out, 0, sizeof *out);
  memcpy(out->magic, "MSUP", 4);
  out->version = 1;
  out->flags = (uint8_t)(g_msu.track_loaded | g_msu.playing << 1 | g_msu.repeat << 2 |
                         g_msu.error << 3);
  out->volume = g_msu.volume;
  out->track_low = g_msu.track_low;
  out->track = g_msu.current_track;
  out->frames_played = g_msu.frames_played;
  out->fraction = g_msu.fraction;
  global_unlock();
}

/* Error is accepted only with the loaded bit and without the playing bit: flags 9 pass, 8 and 10
   fail. The range test on fraction also rejects NaN. */
bool msu_record_valid(const MsuPlaybackRecord* r) {
  if (!r || memcmp(r->magic, "MSUP", 4) != 0 || r->version != 1 || r->flags > 15) return false;
  for (int i = 0; i < 6; ++i)
    if (r->zero[i]) return false;
  bool loaded = r->flags & 1, playing = r->flags & 2, error = r->flags & 8;
  if (playing && error) return false;
  if (!playing && error && !loaded) return false;
  return r->fraction >= 0.0 && r->fraction < 1.0;
}

/* True means the record was valid, not that the track opened; a failed open shows in the error
   flag. The position of the data file is not part of the record. */
bool msu_record_load(const MsuPlaybackRecord* r) {
  if (!msu_record_valid(r)) return false;
  global_lock();
  g_msu.volume = r->volume;
  g_msu.track_low = r->track_low;
  uint8_t repeat = (r->flags >> 2) & 1;
  if (r->flags & 1) {
    open_track(r->track);
    g_msu.repeat = repeat;
    if (g_msu.track) {
      fseek(g_msu.track, 0, SEEK_END);
      uint64_t frames = ((uint64_t)ftell(g_msu.track) - g_msu.data_offset) / 4;
      uint64_t pos = r->frames_played;
      /* Folds a count that ran through loops back into the file. With 1000 frames, loop point 200
         and position 1900, (1900 - 1000) % 800 + 200 gives 300. Without repeat the position stops
         at the end and playing is cleared. */
      if (pos >= frames) {
        if (repeat && frames > g_msu.loop_point)
          pos = (pos - frames) % (frames - g_msu.loop_point) + g_msu.loop_point;
        else
          pos = frames;
      }
      fseeko(g_msu.track, (off_t)(g_msu.data_offset + 4 * pos), SEEK_SET);
      g_msu.frames_played = pos;
      g_msu.fraction = r->fraction;
      g_msu.playing = (r->flags & 2) && pos < frames;
    }
  } else {
    if (g_msu.track) fclose(g_msu.track);
    g_msu.track = NULL;
    g_msu.track_loaded = 0;
    g_msu.playing = 0;
    g_msu.repeat = repeat;
    g_msu.error = (r->flags >> 3) & 1;
    g_msu.current_track = r->track;
    g_msu.carry_count = 0;
  }
  global_unlock();
  return true;
}

/* Goes through a saved record, so the track file is reopened while volume, repeat and the playing
   state carry over. With no track loaded there is nothing to position. */
bool msu_seek(uint64_t frame) {
  MsuPlaybackRecord r;
  msu_record_save(&r);
  r.frames_played = frame;
  r.fraction = 0.0;
  return msu_record_load(&r);
}
