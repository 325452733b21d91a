/* Replay recording and playback: a title that gives a ReplayDescriptor has
 * its play sessions recorded (each frame's input word and memory hashes in
 * 600-frame segments, with a machine checkpoint at each segment start and
 * after every discontinuity), and a recorded segment can be played back and
 * checked frame by frame. Without a descriptor everything stays dormant.
 * Emulation thread only; the files are written by the replay writer's
 * background thread. */
#ifndef QUILLON_REPLAY_REPLAY_SESSION_H
#define QUILLON_REPLAY_REPLAY_SESSION_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "runtime/console/console_services.h" /* replay_note_state_load */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ReplayHashPart {
  const void* data;
  size_t size;
} ReplayHashPart;

/* Supplied by the title; every field may be empty. */
typedef struct ReplayDescriptor {
  const char* system;      /* "snes" when empty */
  const char* env_prefix;  /* "QUILLON" when empty */
  const char* format_name;
  uint32_t format_version;
  const char* build_id;     /* "dev" when empty */
  const char* temp_folder;  /* "Quillon" when empty */
  const char* header_extra; /* whole lines */
  uint64_t max_checkpoint_bytes; /* 0: 8 MiB */
  bool (*default_recording)(void);
  const char* feature_id;
  const char* (*suspend_reason)(void);
  bool (*encode_settings)(char* buffer, size_t size);
  const char* (*check_settings)(const char* text);
  void (*frame_hash_parts)(ReplayHashPart parts[4]);
  char execution_kind;
  bool (*write_execution)(char* buffer, size_t size);
  const char* (*check_execution)(const char* text);
  char render_kind;
  bool (*write_render)(char* buffer, size_t size);
  const char* (*check_render)(const char* text);
  const char* (*compare_render)(void);
} ReplayDescriptor;

void replay_set_descriptor(const ReplayDescriptor* descriptor);
const ReplayDescriptor* replay_descriptor(void);
/* replay_note_state_load: runtime/console/console_services.h. */
void replay_set_config_path(const char* path);
int replay_recording_enabled(void);
bool replay_should_record(void);
int replay_is_playback(void);
int replay_playback_passed(void);
int replay_failed(void);
const char* replay_segment_path(void);
/* Before each frame: 1 when the frame may run (the input word may be
 * replaced in playback), 0 when playback has ended. */
int replay_begin(uint32_t* input);
void replay_end(void);
void replay_render_hook(void);
void replay_stop(void);
/* 1 to continue, 0 to end the program with status 2. */
int replay_parse_args(int* argc, char** argv);
int replay_open_playback(const char* path);
int replay_exit_code(int status);
/* The history budget in bytes (QUILLON_REPLAY_HISTORY_MIB, 2..256 MiB). */
uint64_t replay_history_bytes(void);

/* The CSV trace writer with the recorder's options. */
typedef struct TraceWriterHandle TraceWriterHandle;
int diag_trace_open(const char* path, const char* header, uint64_t max_bytes, uint32_t files_kept);
int diag_trace_write(const char* row);
const char* diag_trace_error(void);
void diag_trace_close(void);

/* Tests: everything back to the start of a run. */
void replay_reset_for_test(void);
/* Tests: segments numbered up to the counter (one checkpoint byte each)
 * under a session base, the oldest dropped beyond the cap. */
uint32_t replay_oldest_segment(void);
uint64_t replay_kept_checkpoint_bytes(void);
void replay_drop_test_segments(const char* base, uint32_t segment_counter);

#ifdef __cplusplus
}
#endif

#endif
