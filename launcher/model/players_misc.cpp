// The small operations beside the player pages: "Skip launcher on boot",
// two labels, the shortcut and camera key names, the netplay start
// refusal texts, attaching a peripheral and importing a DLC pack.
#include <cstdio>
#include <cstring>

#include "launcher/model/job.h"
#include "launcher/model/peripherals.h"
#include "launcher/model/players.h"

namespace {

// Holds small launcher state changes and text lookups behind null and range checks. Skipping the
// launcher takes two steps to switch on, a pending flag and then a confirm, but one step to switch
// off. Attaching a peripheral goes through a host callback and keeps the config only on success. A
// DLC import hands its work to the shared job and reads the running flag afterwards to learn
// whether it began.
constexpr const char* kHostShortcuts[LAUNCHER_HOTKEYS] = {
    "Fullscreen",    "Reset",          "Pause",           "Pause (dimmed)",    "Fast-forward",
    "Window bigger", "Window smaller", "Volume up",       "Volume down",       "FPS readout",
    "Toggle renderer", "Solar level up", "Solar level down", "Resume live solar", "Rewind",
    "Save states menu", "Open launcher", "Fast-forward toggle", "Quick save", "Quick load",
    "Screenshot"};

// The position of a name is its key number, so moving an entry renames other keys, and a list one
// entry short would leave a null pointer at the end.
constexpr const char* kCameraKeys[LAUNCHER_CAMERA_KEYS] = {
    "Look up", "Look down", "Look left",       "Look right",      "Roll left",  "Roll right",
    "Zoom in", "Zoom out",  "Sprites smaller", "Sprites larger", "Reset view", "Toggle Voxel 3D"};

struct Refusal {
  const char* code;
  const char* text;
};
constexpr Refusal kRefusals[] = {
    {"ice_not_connected",
     "Couldn't start: not every player has a connection to the host yet. Wait for each seat to show connected, "
     "remove anyone stuck, and press Play again. Spectators can't join a match carried by the host."},
    {"host_relay_unproven",
     "Couldn't start through the host: a guest hasn't proven it can reach you. Wait for every seat to show "
     "connected, then press Play again."},
    {"host_relay_spectators",
     "A match carried by the host can't include spectators. Remove them and press Play again."},
};
constexpr const char* kRelayNoGuest =
    "Couldn't start through the host. A guest has no connection to you yet. Wait for each seat to show connected "
    "and remove any spectators.";
constexpr const char* kRelayUnreachable =
    "Couldn't start through the host. A guest can't reach your port, or no public endpoint was found. Check port "
    "forwarding/UPnP and remove any spectators.";

// N comes from the array itself, so the size can't disagree with the buffer. A plain pointer won't
// bind to this parameter.
template <size_t N>
void set_text(char (&out)[N], const char* text) {
  launcher_copy_text(out, N, text);
}

}  // namespace

extern "C" {

void launcher_toggle_skip_launcher(LauncherModel* m) {
  if (!m) return;
  if (m->settings.skip_launcher)
    m->settings.skip_launcher = 0;
  else
    m->skip_launcher_confirm_pending = 1;
}

void launcher_confirm_skip_launcher(LauncherModel* m) {
  if (!m) return;
  m->settings.skip_launcher = 1;
  m->skip_launcher_confirm_pending = 0;
}

void launcher_cancel_skip_launcher(LauncherModel* m) {
  if (m) m->skip_launcher_confirm_pending = 0;
}

// The text sits in a static buffer that the next call overwrites. A null model and scales below 1
// read as "1x".
const char* launcher_window_scale_label(const LauncherModel* m) {
  static char text[16];
  const int scale = m && m->settings.window_scale > 1 ? m->settings.window_scale : 1;
  std::snprintf(text, sizeof text, "%dx", scale);
  return text;
}

const char* launcher_sample_rate_label(const LauncherModel* m) {
  static char text[16];
  std::snprintf(text, sizeof text, "%d Hz", m ? m->settings.sample_rate : 0);
  return text;
}

const char* host_shortcut_name(int i) { return i >= 0 && i < LAUNCHER_HOTKEYS ? kHostShortcuts[i] : "?"; }

const char* camera_key_name(int i) { return i >= 0 && i < LAUNCHER_CAMERA_KEYS ? kCameraKeys[i] : "?"; }

// Null means there is no text for the code, whether it is empty or unknown. The flag matters for
// "relay_unavailable" alone.
const char* netplay_start_refusal_text(const char* code, bool no_guest_connection) {
  if (!code || !code[0]) return nullptr;
  for (const Refusal& r : kRefusals)
    if (std::strcmp(code, r.code) == 0) return r.text;
  if (std::strcmp(code, "relay_unavailable") == 0) return no_guest_connection ? kRelayNoGuest : kRelayUnreachable;
  return nullptr;
}

bool launcher_attach_peripheral(LauncherModel* m, int row, const RecompLauncherCPeripheralConfig* config) {
  if (!m || !m->peripherals || !m->peripheral_attach_hook || !config) return false;
  if (row < 0 || row >= m->peripheral_count) return false;
  // The rows are the host's; the launcher writes their message and config.
  LauncherPeripheralRow& r = const_cast<LauncherPeripheralRow*>(static_cast<const LauncherPeripheralRow*>(m->peripherals))[row];
  // The path must end inside its array before it can be read as text; memchr looks no further than
  // the array.
  const bool terminated = std::memchr(config->image_path, 0, sizeof config->image_path) != nullptr;
  const bool device_ok = r.devices && config->device >= 0 && config->device < r.device_count;
  // device_ok is tested first because devices[config->device] may only be read with an index in
  // range.
  if (!device_ok || !terminated || (r.devices[config->device].needs_image && !config->image_path[0])) {
    set_text(r.message, "Select a valid device and image first.");
    return false;
  }
  // Emptied before the call, so that an empty message after a failure means the hook gave no
  // reason.
  r.message[0] = 0;
  auto attach = reinterpret_cast<LauncherPeripheralAttachFn>(m->peripheral_attach_hook);
  if (attach(m->peripheral_user, row, config, r.message, sizeof r.message)) {
    // The config is copied only once the hook has accepted it; a failed attempt leaves the row's
    // earlier config and attached flag as they were.
    r.config = *config;
    r.attached = 1;
    return true;
  }
  // The hook may have filled the whole array, so the last byte is set to 0 before the text is
  // read.
  r.message[sizeof r.message - 1] = 0;
  if (!r.message[0]) set_text(r.message, "The device could not be attached.");
  return false;
}

void launcher_import_dlc(LauncherModel* m, const char* path) {
  if (!m || !m->dlc_import_hook || m->job_running || !path || !path[0]) return;
  // A length equal to the array size is refused too, since the terminator needs a byte.
  if (std::strlen(path) >= sizeof m->dlc_path) {
    set_text(m->dlc_message, "DLC path is too long.");
    m->dlc_failed = 1;
    return;
  }
  m->dlc_busy = 1;
  m->dlc_failed = 0;
  m->job_busy_phase = 0;
  // Cleared before the start, so that text found here when the job isn't running belongs to this
  // attempt.
  m->media_error[0] = 0;
  launcher_start_job(m, LAUNCHER_JOB_DLC_IMPORT, path, "Importing DLC", "Checking and installing the DLC pack...");
  if (m->job_running) return;
  // No thread (its error is in the media line), or the process-wide job slot
  // is still held by another model.
  m->dlc_busy = 0;
  if (m->media_error[0]) {
    m->dlc_failed = 1;
    set_text(m->dlc_message, m->media_error);
  }
}

}  // extern "C"
