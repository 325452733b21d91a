/* MSU-1: the cartridge extension with a data file and streamed 44,100 Hz
 * stereo tracks, registers $2000-$2007, switched on by QUILLON_MSU1. The
 * pack is "<base>.msu" and "<base>-<n>.pcm"; a track may begin with "MSU1"
 * and a u32 loop point in frames. Register access and mixing run under the
 * global lock. */
#ifndef QUILLON_AUDIO_MSU_H
#define QUILLON_AUDIO_MSU_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void msu_init(void);
void msu_set_rom_path(const char* path);
bool msu_active(void);
uint8_t msu_read(uint16_t address);
void msu_write(uint16_t address, uint8_t value);
/* Adds the playing track into count host-rate stereo frames (lock held). */
void msu_mix(int16_t* frames, int count);

/* Scans a directory for "<prefix>-<digits>.pcm" and makes the prefix with
 * the most tracks the base; returns its track count (0: base unchanged). */
int msu_detect_pack(const char* dir);

/* A host function naming the file of a track: writes a NUL-terminated path
 * into out (size bytes) and returns true, or declines with false. */
typedef bool (*MsuTrackPathFn)(void* user, uint16_t track, char* out, size_t size);
void msu_set_track_path_provider(MsuTrackPathFn fn, void* user);

/* The playback position as a 32-byte record (not part of save states). */
typedef struct MsuPlaybackRecord {
  char magic[4]; /* "MSUP" */
  uint8_t version; /* 1 */
  uint8_t flags;   /* bit 0 track loaded, 1 playing, 2 repeat, 3 error */
  uint8_t volume;
  uint8_t track_low;
  uint16_t track;
  uint8_t zero[6];
  uint64_t frames_played;
  double fraction;
} MsuPlaybackRecord;
void msu_record_save(MsuPlaybackRecord* out);
bool msu_record_valid(const MsuPlaybackRecord* r);
/* Reopens the record's track at its position; false for an invalid record. */
bool msu_record_load(const MsuPlaybackRecord* r);
/* The current track at a new position (fraction 0). */
bool msu_seek(uint64_t frame);

/* The base path ("" while unknown) and the input frames played. */
const char* msu_base(void);
uint64_t msu_frames_played(void);

#ifdef __cplusplus
}
#endif

#endif
