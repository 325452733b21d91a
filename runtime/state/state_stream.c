/*
 * Implements the serializer's three stream kinds by installing a transfer and a peek function in
 * the record. State functions then hand over their fields in order: memory and validating streams
 * advance a position along a buffer, while a file stream relies on the FILE's own offset. Failure
 * is sticky: once failed is set, later transfers do nothing, so a caller can check it once at the
 * end.
 */
#include "runtime/state/state_stream.h"

#include <string.h>

static void file_transfer(StateStream* s, void* data, uint64_t length) {
  if (s->failed || length == 0) return;
  size_t moved = s->writing ? fwrite(data, 1, length, s->file) : fread(data, 1, length, s->file);
  if (moved != length) s->failed = 1;
}

static bool file_peek(StateStream* s, uint64_t offset, void* dst, uint64_t length) {
  (void)s; (void)offset; (void)dst; (void)length;
  return false; /* only memory kinds can look ahead */
}

/* The sum is tested for wrap-around before it is compared with capacity, since a huge length could
   otherwise wrap to a small end position and pass. A writing stream without a buffer has no upper
   limit, as it only counts. */
static bool memory_bounds(StateStream* s, uint64_t length) {
  if (s->failed) return false;
  if (s->position + length < s->position) { s->failed = 1; return false; }
  if (s->buffer) {
    if (s->position + length > s->capacity) { s->failed = 1; return false; }
  } else if (!s->writing) {
    s->failed = 1; /* nothing to read from */
    return false;
  }
  return true;
}

/* Must run before the position advances, so that the stored offset is the block's start. Length is
   matched too, because a struct and its first member share an address. */
static void note_watch(StateStream* s, const void* data, uint64_t length) {
  if (s->watch && data == s->watch && length == s->watch_length && s->watch_position)
    *s->watch_position = s->position;
}

static void memory_transfer(StateStream* s, void* data, uint64_t length) {
  if (!memory_bounds(s, length)) return;
  note_watch(s, data, length);
  if (s->buffer && length) {
    if (s->writing) memcpy(s->buffer + s->position, data, length);
    else memcpy(data, s->buffer + s->position, length);
  }
  s->position += length;
}

static bool memory_peek(StateStream* s, uint64_t offset, void* dst, uint64_t length) {
  if (s->writing || s->failed || !s->buffer) return false;
  uint64_t at = s->position + offset;
  if (at < s->position || at + length < at || at + length > s->capacity) return false;
  memcpy(dst, s->buffer + at, length);
  return true;
}

/* A loaded S-DSP block must not hold values that index past its tables. */
static bool dsp_block_sane(const uint8_t* b) {
  if (b[128] >= 32) return false;
  if (b[230] > 7) return false;
  /* The highest index read is 255 + 44 * 7 = 563, inside the 588 bytes that validate_transfer has
     already bounds-checked. */
  for (int v = 0; v < 8; ++v) {
    uint8_t x = b[255 + 44 * v];
    if (x != 0 && x != 4 && x != 8) return false;
  }
  return true;
}

/* Compares data's address but never writes through it, so the fields being checked keep their
   contents. */
static void validate_transfer(StateStream* s, void* data, uint64_t length) {
  if (!memory_bounds(s, length)) return;
  note_watch(s, data, length);
  if (s->dsp_block && data == s->dsp_block && length == STATE_DSP_BLOCK_SIZE &&
      !dsp_block_sane(s->buffer + s->position)) {
    s->failed = 1;
    return;
  }
  s->position += length;
}

void state_stream_file(StateStream* s, FILE* f, bool writing) {
  memset(s, 0, sizeof *s);
  s->kind = STATE_STREAM_FILE;
  s->transfer = file_transfer;
  s->peek = file_peek;
  s->file = f;
  s->writing = writing;
  s->failed = f == NULL;
}

void state_stream_memory(StateStream* s, uint8_t* buffer, uint64_t capacity, bool writing) {
  memset(s, 0, sizeof *s);
  s->kind = STATE_STREAM_MEMORY;
  s->transfer = memory_transfer;
  s->peek = memory_peek;
  s->buffer = buffer;
  s->capacity = capacity;
  s->writing = writing;
}

void state_stream_validate(StateStream* s, const uint8_t* buffer, uint64_t capacity,
                           const void* dsp_block) {
  state_stream_memory(s, (uint8_t*)buffer, capacity, false);
  s->kind = STATE_STREAM_VALIDATE;
  s->transfer = validate_transfer;
  s->dsp_block = dsp_block;
}

uint8_t* state_stream_place(StateStream* s, const void* data, uint64_t length) {
  if (s->transfer != memory_transfer || !s->writing || !s->buffer || s->failed) return NULL;
  /* Lack of room answers null without setting failed; the caller's fallback transfer then meets
     the same bounds and fails there. */
  if (s->position + length < s->position || s->position + length > s->capacity) return NULL;
  note_watch(s, data, length);
  uint8_t* at = s->buffer + s->position;
  s->position += length;
  return at;
}

void state_stream_fail(StateStream* s) { s->failed = 1; }

int64_t state_stream_remaining(StateStream* s) {
  if (s->kind == STATE_STREAM_FILE) {
    if (s->writing || !s->file) return -1;
    long here = ftell(s->file);
    if (here < 0 || fseek(s->file, 0, SEEK_END) != 0) return -1;
    long end = ftell(s->file);
    /* Measuring left the file at its end, so the next read needs the old offset back. */
    fseek(s->file, here, SEEK_SET);
    return end < here ? 0 : (int64_t)(end - here);
  }
  if (!s->buffer) return -1;
  return s->position > s->capacity ? 0 : (int64_t)(s->capacity - s->position);
}
