/* A mod option that is an input binding: up to three inputs (a key, a
 * mouse button or a wheel step) kept by the provider as one text such as
 * "key:4,mouse:1". The editor arms the launcher-wide capture; the run
 * loop's binding-text capture (launcher/shell/text_capture.h) catches the
 * input into the same record, and the editor takes it at its next draw. */
#ifndef QUILLON_LAUNCHER_PAGES_MOD_BINDING_EDITOR_H
#define QUILLON_LAUNCHER_PAGES_MOD_BINDING_EDITOR_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "imgui.h"
#include "launcher/shell/text_capture.h"
#include "mods/contract/mod_provider.h"

/* The one capture: which editor and slot wait, when the editor was last
 * drawn; the wheel flag and the token are the run loop's record. */
struct ModBindingCapture {
  ImGuiID armed_id;
  int32_t slot;
  int32_t frame;
  LauncherTextCapture* input;
};
ModBindingCapture* mod_binding_capture();
void mod_binding_capture_clear();

/* A token's button text: "Add..." for an empty slot, SDL's key name, the
 * mouse and wheel names, else the token itself. */
std::string mod_binding_token_text(const std::string& token);

/* Draws the label, three slot buttons and "Reset" under the caller's id
 * scope; true when out holds a new binding text (the default after
 * "Reset"), which the caller hands to the provider. */
bool qvx_mod_binding_editor(const RecompLauncherCModOption* option, char* out, size_t capacity);

#endif
