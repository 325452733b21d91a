#include "host/loop/audio_loss.h"

#include <SDL3/SDL.h>
#include <string.h>

#include "host/loop/host_state.h"

namespace {

bool g_pending = false;

// Whether a playback device other than the removed one still carries the
// stream's logical device: SDL moves a stream opened on the default device
// to the new default, and then names it after that device. SDL keeps no
// public link from a logical device to its physical one; its name is it.
bool still_carried(SDL_AudioDeviceID logical, SDL_AudioDeviceID removed) {
  const char* name = SDL_GetAudioDeviceName(logical);
  if (!name) return false;
  int count = 0;
  SDL_AudioDeviceID* devices = SDL_GetAudioPlaybackDevices(&count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    const char* other = devices[i] != removed ? SDL_GetAudioDeviceName(devices[i]) : nullptr;
    found = other && strcmp(other, name) == 0;
  }
  SDL_free(devices);
  return found;
}

}  // namespace

extern "C" bool audio_loss_event(const SDL_Event* e) {
  if (!e || e->type != SDL_EVENT_AUDIO_DEVICE_REMOVED || e->adevice.recording || !g_host.audio_stream) return false;
  const SDL_AudioDeviceID logical = SDL_GetAudioStreamDevice(g_host.audio_stream);
  if (!logical) return false;
  if (e->adevice.which != logical && still_carried(logical, e->adevice.which)) return false;
  g_pending = true;
  return true;
}

extern "C" const char* audio_loss_take(void) {
  if (!g_pending) return nullptr;
  g_pending = false;
  // Short enough for the message box over the default window.
  return "Sound stopped: the sound device is gone. The game plays on without sound";
}

extern "C" void audio_loss_reset(void) { g_pending = false; }
