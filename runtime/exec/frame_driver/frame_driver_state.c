/* The frame driver's save-state slots: the "BFS1" record with the resume
 * address, followed by the runtime record block and the register journal. */
#include <string.h>

#include "runtime/exec/console_link.h"
#include "runtime/exec/frame_driver/frame_driver.h"

static uint32_t get32(const uint8_t* b) {
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

static void parse(const uint8_t* b, BeamFrameState* r) {
  r->magic = get32(b);
  r->size = get32(b + 4);
  r->resume = get32(b + 8);
  r->waiting = get32(b + 12);
}

bool frame_driver_record_valid(const BeamFrameState* r) {
  if (!r || r->magic != BEAM_FRAME_STATE_MAGIC || r->size != BEAM_FRAME_STATE_SIZE) return false;
  if (r->waiting > 1 || r->resume > 0xFFFFFFu) return false;
  const uint32_t a = r->resume;
  const uint8_t bank = (uint8_t)(a >> 16);
  const uint16_t offset = (uint16_t)a;
  if (a == 0 || bank == 0x7E || bank == 0x7F) return true;
  if (!(bank & 0x40)) {
    /* Code never runs from the I/O window; low RAM is fine. */
    if (offset >= 0x2000 && offset <= 0x5FFF) return false;
    if (offset <= 0x1FFF) return true;
  }
  /* Nothing resumes inside the vectors of bank $00 or $80. */
  const uint32_t low23 = a & 0x7FFFFFu;
  return !(low23 >= 0xFFE0 && low23 <= 0xFFFF);
}

const char* frame_driver_state_tag(void) { return "beam-frame-state-v1"; }

bool frame_driver_state_validate(const uint8_t* data, uint64_t size, uint32_t version) {
  (void)version; /* the core state's own version is the one that counts */
  if (!data || size < 8) return false;
  uint32_t core_version = 0;
  const uint64_t core = savestate_core_size(&core_version);
  if (!core) return false;
  /* The data is the whole body: its 8-byte header, then the core state. */
  const uint64_t K = core + 8;
  const uint64_t R = rbrs_block_size();
  const uint64_t J = journal_state_size();
  if (K > UINT64_MAX - R - J - BEAM_FRAME_STATE_SIZE) return false;
  const uint64_t total = K + R + J + BEAM_FRAME_STATE_SIZE;
  if (get32(data + 4) != core_version || size != total) return false;
  BeamFrameState record;
  parse(data + K, &record);
  if (!frame_driver_record_valid(&record)) return false;
  if (!rbrs_block_validate(data + K + BEAM_FRAME_STATE_SIZE, R)) return false;
  return journal_validate(data + K + BEAM_FRAME_STATE_SIZE + R, J);
}

void frame_driver_state_write(StateStream* s) {
  BeamFrameState r;
  uint8_t waiting = 0;
  r.magic = BEAM_FRAME_STATE_MAGIC;
  r.size = BEAM_FRAME_STATE_SIZE;
  frame_driver_state_get(&r.resume, &waiting);
  r.waiting = waiting;
  state_transfer(s, &r, sizeof r);
  rbrs_block_write(s);
  if (!journal_save(s)) state_stream_fail(s);
}

void frame_driver_state_read(StateStream* s, uint32_t version) {
  (void)version;
  uint8_t bytes[BEAM_FRAME_STATE_SIZE];
  memset(bytes, 0, sizeof bytes);
  state_transfer(s, bytes, sizeof bytes);
  if (s->failed) return;
  BeamFrameState r;
  parse(bytes, &r);
  if (!frame_driver_record_valid(&r)) {
    state_stream_fail(s);
    return;
  }
  rbrs_block_read(s);
  if (s->failed) return;
  if (!journal_load(s)) {
    state_stream_fail(s);
    return;
  }
  frame_driver_state_set(r.resume, r.waiting != 0);
}

void frame_driver_state_loaded(uint32_t version) {
  (void)version;
  rbrs_block_commit();
}
