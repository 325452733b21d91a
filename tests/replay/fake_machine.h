// A fake machine behind the time-travel table: a field counter that is the
// whole "state", the runtime's frame counter, the hidden-frame flag, the
// drawing and speculation switches and the audio ring's write counter,
// with every field and every state call recorded.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "replay/time_travel_machine.h"

struct FakeField {
  int drawing;
  uint8_t hidden;
  bool speculating;
};

struct FakeMachine {
  int32_t position = 0;  // fields run: what a state holds
  int32_t frame = 0;     // the runtime's frame counter
  uint8_t hidden = 0;
  bool exists = true;
  int drawing = 1;
  bool speculating = false;
  uint32_t audio_written = 0;
  uint32_t truncated_to = 0xFFFFFFFFu;
  uint64_t state_size = 1000;  // bytes a state or snapshot takes
  uint64_t bound = 2000;       // savestate_size_bound
  bool snapshot_fails = false, snapshot_restore_fails = false, restore_fails = false;
  GameOps ops = {};
  bool attached = false;
  std::vector<FakeField> fields;
  std::vector<uint64_t> serialize_capacities;
  std::vector<int32_t> restored;  // positions loaded by savestate_restore
};

// Resets the fake and installs it as the time-travel machine.
FakeMachine& fake_machine_install();
FakeMachine& fake_machine();
