/* The title's table of game operations: how the runtime, the save-state code
 * and the host reach title-specific behaviour. Every slot is optional; a null
 * function (or text) means the title does not provide it. */
#ifndef QUILLON_EXEC_GAME_OPS_H
#define QUILLON_EXEC_GAME_OPS_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SubmittedPicture SubmittedPicture;

typedef struct GameOps {
  const char* id; /* game id: names coverage captures and per-game files */
  void (*after_load)(void);
  void (*run_one_frame)(void);
  void (*render_frame)(void);
  void (*submit_picture)(SubmittedPicture* picture);
  const char* save_prefix; /* first part of save-slot file names */
  void (*state_write_extra)(StateStream* stream);
  void (*state_read_extra)(StateStream* stream, uint32_t version);
  void (*state_loaded)(uint32_t version);
  void (*on_attach)(void);
  void (*after_reset)(void);
  uint32_t coverage_default;
  uint32_t min_state_version; /* above the current version: every state is refused */
  uint64_t (*extra_size)(void);
  uint64_t (*extra_write)(uint8_t* buffer, uint64_t capacity); /* 0 fails the snapshot */
  bool (*extra_read)(const uint8_t* data, uint64_t length);
  const char* (*state_tag)(void); /* non-null: states go in the guarded container */
  bool (*state_validate)(const uint8_t* data, uint64_t size, uint32_t version);
  bool (*state_gate)(const void* buffer_or_path, uint64_t size);
  bool (*input_filter)(uint32_t* input); /* run_frame's input word; false skips the frame */
  void (*end_of_frame)(void);
} GameOps;

/* The attached table (null until the title attaches one with
 * runtime_attach_ops, runtime/exec/init.h). */
extern const GameOps* g_game_ops;

#ifdef __cplusplus
}
#endif

#endif
