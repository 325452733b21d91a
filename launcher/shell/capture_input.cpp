/*
 * Remembers which held inputs had their press consumed by a binding capture, and sorts each SDL
 * event by that memory. Routing runs before the captures and drops an entry on its release; the
 * took call adds one after a capture has consumed the press. Keys and mouse buttons are kept from
 * the GUI by swallowing events. Pad events still go on as Next, so their ImGui keys are locked
 * before each GUI frame instead.
 */
#include "launcher/shell/capture_input.h"

#include <SDL3/SDL.h>

#include <cstdint>
#include <set>
#include <utility>

#include "imgui.h"
#include "imgui_internal.h"

namespace {

// A stick back inside this is let go.
constexpr int kStickRest = 8000;

// Sets make a second insert harmless, and erase returns 1 or 0, which routing uses as its answer.
// Pad entries carry the pad's id, so one pad's release leaves another's entry alone.
struct Taken {
  std::set<int> keys;                        // scancodes
  std::set<int> mouse;                       // mouse buttons
  std::set<std::pair<uint32_t, int>> pad;    // (pad, SDL button)
  std::set<std::pair<uint32_t, int>> stick;  // (pad, axis * 2 + positive)
};
Taken g_taken;

// A button without a case gives ImGuiKey_None, which the hiding step skips.
ImGuiKey gui_key_of_button(int b) {
  switch (b) {
    case SDL_GAMEPAD_BUTTON_SOUTH: return ImGuiKey_GamepadFaceDown;
    case SDL_GAMEPAD_BUTTON_EAST: return ImGuiKey_GamepadFaceRight;
    case SDL_GAMEPAD_BUTTON_WEST: return ImGuiKey_GamepadFaceLeft;
    case SDL_GAMEPAD_BUTTON_NORTH: return ImGuiKey_GamepadFaceUp;
    case SDL_GAMEPAD_BUTTON_BACK: return ImGuiKey_GamepadBack;
    case SDL_GAMEPAD_BUTTON_START: return ImGuiKey_GamepadStart;
    case SDL_GAMEPAD_BUTTON_LEFT_STICK: return ImGuiKey_GamepadL3;
    case SDL_GAMEPAD_BUTTON_RIGHT_STICK: return ImGuiKey_GamepadR3;
    case SDL_GAMEPAD_BUTTON_LEFT_SHOULDER: return ImGuiKey_GamepadL1;
    case SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER: return ImGuiKey_GamepadR1;
    case SDL_GAMEPAD_BUTTON_DPAD_UP: return ImGuiKey_GamepadDpadUp;
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN: return ImGuiKey_GamepadDpadDown;
    case SDL_GAMEPAD_BUTTON_DPAD_LEFT: return ImGuiKey_GamepadDpadLeft;
    case SDL_GAMEPAD_BUTTON_DPAD_RIGHT: return ImGuiKey_GamepadDpadRight;
    default: return ImGuiKey_None;
  }
}

// half: axis * 2 + 1 for the positive side.
ImGuiKey gui_key_of_stick(int half) {
  // SDL_GAMEPAD_AXIS_LEFTY is 1, so pushing down is half 3 and pushing up half 2. Triggers move
  // from 0 upwards and have just the positive half.
  switch (half) {
    case SDL_GAMEPAD_AXIS_LEFTX * 2: return ImGuiKey_GamepadLStickLeft;
    case SDL_GAMEPAD_AXIS_LEFTX * 2 + 1: return ImGuiKey_GamepadLStickRight;
    case SDL_GAMEPAD_AXIS_LEFTY * 2: return ImGuiKey_GamepadLStickUp;
    case SDL_GAMEPAD_AXIS_LEFTY * 2 + 1: return ImGuiKey_GamepadLStickDown;
    case SDL_GAMEPAD_AXIS_RIGHTX * 2: return ImGuiKey_GamepadRStickLeft;
    case SDL_GAMEPAD_AXIS_RIGHTX * 2 + 1: return ImGuiKey_GamepadRStickRight;
    case SDL_GAMEPAD_AXIS_RIGHTY * 2: return ImGuiKey_GamepadRStickUp;
    case SDL_GAMEPAD_AXIS_RIGHTY * 2 + 1: return ImGuiKey_GamepadRStickDown;
    case SDL_GAMEPAD_AXIS_LEFT_TRIGGER * 2 + 1: return ImGuiKey_GamepadL2;
    case SDL_GAMEPAD_AXIS_RIGHT_TRIGGER * 2 + 1: return ImGuiKey_GamepadR2;
    default: return ImGuiKey_None;
  }
}

template <class Set>
void forget_pad(Set* s, uint32_t pad) {
  // erase returns the next valid iterator; stepping on from an erased one would be undefined.
  for (auto it = s->begin(); it != s->end();) it = it->first == pad ? s->erase(it) : std::next(it);
}

}  // namespace

// Entries are only taken away here. A new press passes as Next, since no capture has yet decided
// on it.
CaptureRoute capture_input_route(const SDL_Event* e) {
  if (!e) return CaptureRoute::Next;
  switch (e->type) {
    case SDL_EVENT_KEY_DOWN:
      // A fresh press has repeat unset and goes on even if its scancode is still in the set.
      return e->key.repeat && g_taken.keys.count((int)e->key.scancode) ? CaptureRoute::Swallow : CaptureRoute::Next;
    case SDL_EVENT_KEY_UP:
      return g_taken.keys.erase((int)e->key.scancode) ? CaptureRoute::Swallow : CaptureRoute::Gui;
    case SDL_EVENT_MOUSE_BUTTON_UP:
      return g_taken.mouse.erase(e->button.button) ? CaptureRoute::Swallow : CaptureRoute::Gui;
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
      // The capture still sees it: a wait for release ends on it.
      g_taken.pad.erase({(uint32_t)e->gbutton.which, e->gbutton.button});
      return CaptureRoute::Next;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION:
      // Near the centre neither side is held, so both halves go: 5000 clears them, 20000 leaves
      // them.
      if (e->gaxis.value >= -kStickRest && e->gaxis.value <= kStickRest) {
        g_taken.stick.erase({(uint32_t)e->gaxis.which, e->gaxis.axis * 2});
        g_taken.stick.erase({(uint32_t)e->gaxis.which, e->gaxis.axis * 2 + 1});
      }
      return CaptureRoute::Next;
    case SDL_EVENT_GAMEPAD_REMOVED:
      // A removed pad may send no release, and a leftover entry would go on hiding that ImGui key.
      forget_pad(&g_taken.pad, (uint32_t)e->gdevice.which);
      forget_pad(&g_taken.stick, (uint32_t)e->gdevice.which);
      return CaptureRoute::Next;
    default:
      return CaptureRoute::Next;
  }
}

void capture_input_took(const SDL_Event* e) {
  if (!e) return;
  switch (e->type) {
    case SDL_EVENT_KEY_DOWN:
      g_taken.keys.insert((int)e->key.scancode);
      break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
      g_taken.mouse.insert(e->button.button);
      break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
      g_taken.pad.insert({(uint32_t)e->gbutton.which, e->gbutton.button});
      break;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION:
      // The limit matches the one in routing: 8000 is still at rest, 8001 is taken as the positive
      // half.
      if (e->gaxis.value < -kStickRest || e->gaxis.value > kStickRest)
        g_taken.stick.insert({(uint32_t)e->gaxis.which, e->gaxis.axis * 2 + (e->gaxis.value > 0 ? 1 : 0)});
      break;
    default:
      break;
  }
}

void capture_input_hide_from_gui() {
  if (!ImGui::GetCurrentContext()) return;
  const ImGuiID owner = ImHashStr("launcher capture");
  auto hide = [owner](ImGuiKey k) {
    if (k != ImGuiKey_None) ImGui::SetKeyOwner(k, owner, ImGuiInputFlags_LockUntilRelease);
  };
  // The pad id is dropped because ImGui has one set of gamepad keys, so the same button on another
  // pad is hidden too.
  for (const auto& b : g_taken.pad) hide(gui_key_of_button(b.second));
  for (const auto& s : g_taken.stick) hide(gui_key_of_stick(s.second));
}

// An input still held at this point counts as untaken, so a key's later release goes to the GUI.
void capture_input_reset() { g_taken = Taken{}; }
