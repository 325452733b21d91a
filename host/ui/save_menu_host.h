/* The save-state menu and the HUD wired into the window host: the modal
 * screen's ops, the menu's picture and the overlay drawing. */
#ifndef QUILLON_HOST_SAVE_MENU_HOST_H
#define QUILLON_HOST_SAVE_MENU_HOST_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Asks the main loop to open the menu at its next pass (the commands). */
void save_menu_host_request(void);
/* Installs the menu's ops, its modal picture source and the HUD's overlay
 * drawing. */
void save_menu_host_install(void);
/* Once per frame: the first call makes the start-up decisions that need the
 * configuration (the FPS display, the thumbnails' picture source); then the
 * frame-rate tick. */
void hud_frame_tick(void);

#ifdef __cplusplus
}
#endif

#endif
