// The host controller source over the optional HostSystemService.
#include "launcher/ui/host_system_service.h"

#include <cstring>

#include "launcher/model/identity.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/input_ops.h"

namespace {

// Only the pointer is kept, so the service must stay alive until another one or null is set.
const HostSystemService* g_service = nullptr;
// It outlives the call because host_controller_source_label returns a pointer into it; the next
// label call overwrites that text.
HostControllerState g_label_state;  // the copy behind the label text

}  // namespace

extern "C" {

void launcher_set_host_system_service(const HostSystemService* service) { g_service = service; }
const HostSystemService* launcher_host_system_service(void) { return g_service; }

// Both slots are required, since changing the source reads the state first and then writes it
// back.
bool host_service_available(void) {
  return g_service && g_service->get_controller_state && g_service->set_controller_state;
}

HostControllerState* host_controller_state_get(HostControllerState* out) {
  if (!out) return out;
  std::memset(out, 0, sizeof *out);
  if (!g_service || !g_service->get_controller_state) return out;
  g_service->get_controller_state(g_service->user, out);
  // The host fills these texts, so a terminator is forced on each before they are used as strings.
  out->guid[sizeof out->guid - 1] = 0;
  out->path[sizeof out->path - 1] = 0;
  out->name[sizeof out->name - 1] = 0;
  // Reading can also write: kinds 0 and 2 are changed to the keyboard in the service. The caller
  // sees the new kind only if the service accepts it, so out keeps matching what the service
  // holds.
  if (host_service_available() && (out->kind == 0 || out->kind == 2)) {
    HostControllerState copy = *out;
    copy.kind = HOST_CONTROLLER_KEYBOARD;
    if (g_service->set_controller_state(g_service->user, &copy)) *out = copy;
  }
  return out;
}

const char* host_controller_source_label(void) {
  host_controller_state_get(&g_label_state);
  if (g_label_state.kind == HOST_CONTROLLER_SELECTED)
    return g_label_state.name[0] ? g_label_state.name : "Selected controller";
  return g_label_state.kind == HOST_CONTROLLER_NONE ? "None" : "Keyboard";
}

void host_controller_source_set(LauncherModel* model, uint32_t kind) {
  if (!host_service_available()) return;
  HostControllerState state;
  // The current state is read first so that only the kind changes and the guid, path and name are
  // sent back as they were.
  host_controller_state_get(&state);
  state.kind = kind;
  // A refusal leaves the model untouched, which keeps player 0's source in line with the service.
  if (!g_service->set_controller_state(g_service->user, &state)) return;
  const int source = kind == HOST_CONTROLLER_NONE       ? LAUNCHER_SOURCE_NONE
                     : kind == HOST_CONTROLLER_KEYBOARD ? LAUNCHER_SOURCE_KEYBOARD
                                                        : LAUNCHER_SOURCE_GAMEPAD;
  launcher_set_player_source(model, 0, source, 0, nullptr, nullptr);
}

bool host_controller_source_usable(void) {
  HostControllerState state;
  host_controller_state_get(&state);
  if (state.kind == HOST_CONTROLLER_NONE) return false;
  // Only a selected controller has to be found among the connected pads; the keyboard is usable as
  // it is.
  if (state.kind != HOST_CONTROLLER_SELECTED) return true;
  const LauncherConnectedGamepads* pads = launcher_connected_gamepads();
  const LauncherInputOps* ops = launcher_input_ops();
  for (int i = 0; i < pads->count && i < GAMEPAD_SLOTS; ++i) {
    const char* path = ops->gamepad_path(pads->entries[i].id);
    // Path and guid must both match, so a different device on the same path does not count.
    if (path && std::strcmp(path, state.path) == 0 && std::strcmp(pads->entries[i].guid, state.guid) == 0) return true;
  }
  return false;
}

// The service answers a changed entry with an image path; null or an empty path keeps the current
// game image.
void host_system_entry_changed(LauncherModel* model, int index) {
  if (!g_service || !g_service->entry_changed) return;
  const char* path = g_service->entry_changed(g_service->user, index);
  if (path && path[0]) launcher_set_game_image(model, path);
}

}  // extern "C"
