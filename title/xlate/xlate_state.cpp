#include "title/xlate/xlate_state.h"

#include "title/title_hooks.h"

namespace {

/* A plain object rather than a function-local static, so that the VRAM-write
 * hook reaches its flags with no guard test. At exit the layer goes inactive
 * and unhooks itself before its containers are destroyed. */
struct Holder {
  XlateState state;
  ~Holder() {
    state.active = 0;
    xlate_sync_hook();
  }
};

Holder g_xlate;

}  // namespace

XlateState& xlate_state() { return g_xlate.state; }

void xlate_sync_hook() {
  void (*want)(uint16_t) = g_xlate.state.active ? xlate_note_vram_write : nullptr;
  if (title_hooks()->xlate_note_vram_write != want) title_hooks_set_xlate_vram(want);
}

extern "C" void xlate_note_vram_write(uint16_t) {
  if (g_xlate.state.active) g_xlate.state.vram_dirty = 1;
}

extern "C" void xlate_reset(void) {
  g_xlate.state = XlateState{};
  xlate_sync_hook();
}
