/* The dashboard's controller page ("controller"): one player at a time,
 * chosen by the player tabs: the pad picture, pad type, input source,
 * "Configure" and the connection status (or the host's fixed-device
 * panel), the controller accessory, and the host's peripherals below. */
#ifndef QUILLON_LAUNCHER_PAGES_CONTROLLER_PAGE_H
#define QUILLON_LAUNCHER_PAGES_CONTROLLER_PAGE_H

#include "launcher/record/launcher_model.h"

/* The status beside "Configure": "keyboard", "connected" (a gamepad is
 * plugged in for the player), "no gamepad", "not assigned" or (with the
 * profile rule, Saturn, Wii and GameCube only) "disconnected". */
struct ControllerStatus {
  const char* text;
  bool on;
};
ControllerStatus controller_page_status(const LauncherModel* model, int player, bool profile_rule);

#endif
