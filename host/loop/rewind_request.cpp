/*
 * Puts the film strip's request poll and key handler into the RewindOps table by copying it,
 * changing two members and setting it back.
 */
#include "host/loop/rewind_request.h"

#include <SDL3/SDL.h>

#include "host/loop/commands.h"
#include "host/loop/host_input.h"
#include "host/loop/host_state.h"
#include "host/ui/modal.h"

extern "C" bool rewind_request_poll(void) {
  // Held in locals because || on the calls themselves would skip gesture_fired whenever the
  // command was set.
  const bool command = command_rewind_take();
  const bool gesture = gesture_fired(&g_host.rewind_gesture);
  return command || gesture;
}

extern "C" void rewind_film_strip_event(const SDL_Event* e) {
  if (e && e->type == SDL_EVENT_KEY_DOWN) film_strip_key(e->key.key);
}

extern "C" void rewind_request_install(void) {
  RewindOps ops = *rewind_ops();
  ops.requested = rewind_request_poll;
  ops.key = rewind_film_strip_event;
  rewind_ops_set(&ops);
}
