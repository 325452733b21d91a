/* The serializer record every unit's state function takes. One state
 * function serves saving, loading, counting and validating: it calls
 * transfer() for each field in order, and the stream's kind decides what
 * that does. */
#ifndef QUILLON_STATE_STREAM_H
#define QUILLON_STATE_STREAM_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct StateStream StateStream;

typedef void (*StateTransferFn)(StateStream* s, void* data, uint64_t length);
typedef bool (*StatePeekFn)(StateStream* s, uint64_t offset, void* dst, uint64_t length);

typedef enum StateStreamKind {
  STATE_STREAM_FILE = 0,
  STATE_STREAM_MEMORY = 1,
  STATE_STREAM_VALIDATE = 2,
} StateStreamKind;

struct StateStream {
  StateTransferFn transfer;
  StatePeekFn peek;
  StateStreamKind kind;
  uint8_t writing;
  uint8_t failed;
  /* File kind. */
  FILE* file;
  /* Memory and validating kinds: buffer may be null (count only, writing). */
  uint8_t* buffer;
  uint64_t capacity;
  uint64_t position;
  /* When a transfer moves exactly (watch, watch_length), the position before
   * it is stored in *watch_position: how a caller finds a block's offset. */
  const void* watch;
  uint64_t watch_length;
  uint64_t* watch_position;
  /* Validating kind: the machine's S-DSP register block, whose bytes in the
   * buffer are range-checked before a load is allowed to touch it. */
  const void* dsp_block;
};

/* The S-DSP register block's size, for the validating stream's check. */
#define STATE_DSP_BLOCK_SIZE 588

void state_stream_file(StateStream* s, FILE* f, bool writing);
/* buffer may be null with writing = true: the stream then only counts. */
void state_stream_memory(StateStream* s, uint8_t* buffer, uint64_t capacity, bool writing);
/* A reading stream over buffer that only checks bounds and advances. */
void state_stream_validate(StateStream* s, const uint8_t* buffer, uint64_t capacity,
                           const void* dsp_block);

/* A writing memory stream with a buffer and room for `length`: its own
 * bytes at the position, which it passes as a transfer of `data` would
 * (watch included), for the caller to fill in place. Null for any other
 * stream, which the caller gives the bytes by state_transfer. */
uint8_t* state_stream_place(StateStream* s, const void* data, uint64_t length);

void state_stream_fail(StateStream* s);
/* Capacity - position of a memory stream, bytes left in a file being read,
 * or -1 when the stream cannot say. */
int64_t state_stream_remaining(StateStream* s);

/* Conveniences for state functions. */
static inline void state_transfer(StateStream* s, void* data, uint64_t length) {
  s->transfer(s, data, length);
}
/* True when the last transfer really loaded bytes into memory: a reading
 * stream that has not failed and is not only validating. State functions
 * unpack their packed blocks only then. */
static inline bool state_stream_loads(const StateStream* s) {
  return !s->writing && !s->failed && s->kind != STATE_STREAM_VALIDATE;
}
static inline bool state_peek(StateStream* s, uint64_t offset, void* dst, uint64_t length) {
  return s->peek ? s->peek(s, offset, dst, length) : false;
}

#ifdef __cplusplus
}
#endif

#endif
