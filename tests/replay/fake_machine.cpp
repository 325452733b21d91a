#include "fake_machine.h"

#include <string.h>

namespace {

FakeMachine g;

int run_frame(uint32_t) {
  g.fields.push_back({g.drawing, g.hidden, g.speculating});
  g.position++;
  g.frame++;
  g.audio_written += 10;
  return 0;
}

// A state: the position, then filler up to the state size.
uint64_t write_state(uint8_t* buffer, uint64_t capacity) {
  if (!buffer || capacity < g.state_size || g.state_size < sizeof g.position) return 0;
  memset(buffer, 0xA5, g.state_size);
  memcpy(buffer, &g.position, sizeof g.position);
  return g.state_size;
}

uint64_t serialize(uint8_t* buffer, uint64_t capacity) {
  g.serialize_capacities.push_back(capacity);
  return write_state(buffer, capacity);
}
bool restore(const uint8_t* buffer, uint64_t length) {
  if (g.restore_fails || length < sizeof g.position) return false;
  memcpy(&g.position, buffer, sizeof g.position);
  g.restored.push_back(g.position);
  return true;
}
uint64_t size_bound() { return g.bound; }
uint64_t snapshot(uint8_t* buffer, uint64_t capacity) { return g.snapshot_fails ? 0 : write_state(buffer, capacity); }
bool snapshot_restore(const uint8_t* buffer, uint64_t length) {
  if (g.snapshot_restore_fails || length < sizeof g.position) return false;
  memcpy(&g.position, buffer, sizeof g.position);
  return true;
}
uint32_t ring_mark() { return g.audio_written; }
void ring_truncate(uint32_t count) {
  g.truncated_to = count;
  g.audio_written = count;
}
void speculation(bool on) { g.speculating = on; }
int set_draw(int flag) {
  const int was = g.drawing;
  g.drawing = flag;
  return was;
}
int draw() { return g.drawing; }
int32_t frame_counter() { return g.frame; }
void frame_counter_set(int32_t f) { g.frame = f; }
uint8_t* hidden() { return g.exists ? &g.hidden : nullptr; }
const GameOps* game_ops() { return g.attached ? &g.ops : nullptr; }

const TimeTravelMachine kFake = {run_frame, serialize,  restore, size_bound,    snapshot,          snapshot_restore,
                                 ring_mark, ring_truncate, speculation, set_draw, draw, frame_counter,
                                 frame_counter_set, hidden, game_ops};

}  // namespace

FakeMachine& fake_machine_install() {
  g = FakeMachine{};
  time_travel_machine_set(&kFake);
  return g;
}
FakeMachine& fake_machine() { return g; }
