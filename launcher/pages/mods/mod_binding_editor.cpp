/*
 * Splits a mod option's binding text into three slots, draws a button for each and writes the
 * edited text back for the caller. A click arms the launcher's text capture and notes the editor's
 * id and slot in g_capture. The caught token lands in the capture's record, and a later draw of
 * the same editor moves it into the slot. All editors share this one capture, so each draw first
 * ends a stale one and then compares the armed id with its own. The waiting editor must be drawn
 * on every frame.
 */
#include "launcher/pages/mods/mod_binding_editor.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mods/option_overrides.h"

namespace {

ModBindingCapture g_capture{0, 0, 0, nullptr};

// The length is bounded by the array size, so a field filled to its last byte needs no terminator.
std::string field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }

bool empty_slot(const std::string& t) { return t.empty() || t == "none"; }

// Gives exactly three tokens, with "none" for a missing or empty one: "key:4,,mouse:1" becomes
// key:4, none, mouse:1. Text after a third comma is dropped.
std::vector<std::string> split3(const std::string& value) {
  std::vector<std::string> t;
  size_t start = 0;
  while (t.size() < 3) {
    const size_t comma = value.find(',', start);
    t.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  while (t.size() < 3) t.push_back("none");
  for (std::string& s : t)
    if (s.empty()) s = "none";
  return t;
}

// Trailing empty slots are dropped; one between two used slots stays.
std::string join(const std::vector<std::string>& t) {
  // Expects the three tokens of split3. A used second slot keeps an empty first one, as in
  // "none,key:4"; three empty slots give "none".
  if (!empty_slot(t[2])) return t[0] + "," + t[1] + "," + t[2];
  if (!empty_slot(t[1])) return t[0] + "," + t[1];
  return t[0];
}

}  // namespace

ModBindingCapture* mod_binding_capture() {
  // The input pointer starts as null and is filled in here, so reach the capture through this
  // function.
  g_capture.input = launcher_text_capture();
  return &g_capture;
}

void mod_binding_capture_clear() {
  g_capture.armed_id = 0;
  g_capture.slot = 0;
  g_capture.frame = 0;
  launcher_text_capture_reset();
}

std::string mod_binding_token_text(const std::string& token) {
  if (empty_slot(token)) return "Add...";
  if (token.rfind("key:", 0) == 0) {
    char* end = nullptr;
    const long code = std::strtol(token.c_str() + 4, &end, 10);
    // The rest of the token must be one whole number within SDL's scancode range; "key:4x" or
    // "key:600" is shown as it stands.
    if (end && *end == 0 && end != token.c_str() + 4 && code >= 1 && code <= 511) {
      const char* name = SDL_GetScancodeName((SDL_Scancode)code);
      if (name && name[0]) return name;
    }
    return token;
  }
  static const char* const kMouse[] = {"Left mouse", "Middle mouse", "Right mouse", "Mouse X1", "Mouse X2"};
  // Seven characters are "mouse:" and one digit, so "mouse:2" picks index 1, "Middle mouse".
  if (token.size() == 7 && token.rfind("mouse:", 0) == 0 && token[6] >= '1' && token[6] <= '5')
    return kMouse[token[6] - '1'];
  if (token == "wheel:up") return "Wheel up";
  if (token == "wheel:down") return "Wheel down";
  return token;
}

bool qvx_mod_binding_editor(const RecompLauncherCModOption* o, char* out, size_t capacity) {
  if (!o || !out || capacity == 0) return false;
  ModBindingCapture* c = mod_binding_capture();
  const int frame = ImGui::GetFrameCount();
  // A capture whose editor is gone (another page) or whose window lost the
  // keyboard, or that the run loop cancelled (Escape), ends here.
  if (c->armed_id && (frame - c->frame > 1 || ImGui::GetIO().AppFocusLost || c->input->cancelled ||
                      (!c->input->armed && !c->input->text[0])))
    mod_binding_capture_clear();

  const ImGuiID id = ImGui::GetID("##binding");
  std::vector<std::string> tokens = split3(field(o->value, sizeof o->value));
  bool changed = false;
  if (c->armed_id == id) {
    // Marks the capture as alive. Armed in frame 100 and drawn in 101, the gap is 1 and it goes
    // on; a gap of 2 ends it.
    c->frame = frame;
    if (c->input->text[0]) {
      // The token is copied before the clear, which resets the capture and its slot.
      tokens[(size_t)c->slot] = c->input->text;
      mod_binding_capture_clear();
      changed = true;
    }
  }

  const float left = ImGui::GetCursorPosX();
  ImGui::TextUnformatted(text_or_empty(o->label));
  ImGui::SameLine(left + 260.0f);
  for (int slot = 0; slot < 3; ++slot) {
    ImGui::PushID(slot);
    if (slot > 0) ImGui::SameLine();
    const bool armed = c->armed_id == id && c->slot == slot;
    const std::string text = armed ? "Press..." : mod_binding_token_text(tokens[(size_t)slot]);
    if (ImGui::Button(text.c_str(), ImVec2(120.0f, 0.0f))) {
      launcher_text_capture_arm(o->wheel_allowed != 0);
      c->armed_id = id;
      c->slot = slot;
      c->frame = frame;
    }
    if (ImGui::IsItemHovered()) {
      ImGui::SetTooltip("%s\nClick to rebind; right-click to clear. Escape cancels.%s", text.c_str(),
                        o->wheel_allowed ? " Wheel input is allowed." : "");
      if (!armed && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        tokens[(size_t)slot] = "none";
        changed = true;
      }
    }
    ImGui::PopID();
  }
  ImGui::SameLine();
  if (ImGui::Button("Reset")) {
    mod_binding_capture_clear();
    // Returns at once, so the default wins over a token or a right-click taken in the same draw.
    std::snprintf(out, capacity, "%s", field(o->default_value, sizeof o->default_value).c_str());
    return true;
  }
  if (changed) std::snprintf(out, capacity, "%s", join(tokens).c_str());
  return changed;
}
