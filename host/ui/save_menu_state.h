/* The menu's state, shared by the menu and the thumbnail files. */
#ifndef QUILLON_HOST_SAVE_MENU_STATE_H
#define QUILLON_HOST_SAVE_MENU_STATE_H

#include "host/ui/save_menu.h"

struct StateMenuData {
  bool open;
  bool host_controls; /* a netplay session runs: its host drives the menu */
  int selected;
  int slot_count;
  char status[256]; /* wrapped over as many lines as it takes */
  uint32_t last_ports;
  uint32_t held;
  int nav_dir;
  uint64_t nav_next;
  bool redraw;
  bool thumbs_loaded;
  bool thumb_present[STATE_MENU_SLOTS];
  uint32_t thumbs[STATE_MENU_SLOTS][THUMB_WIDTH * THUMB_HEIGHT];
  uint32_t current[THUMB_WIDTH * THUMB_HEIGHT];
  bool current_captured;
  ThumbnailSourceFn source;
  uint32_t canvas[STATE_MENU_WIDTH * STATE_MENU_HEIGHT];
};
extern StateMenuData g_state_menu;

/* The slot's state file path; empty when it cannot be formed. */
void state_menu_slot_path(int slot, char* buffer, size_t size);
/* "slot N" counted from 1 as the menu shows it, or "quick slot": how every
 * line names a slot. */
void state_menu_slot_name(int slot, char* buffer, size_t size);

/* While the slot's state is written its old thumbnail waits beside it as
 * "<thumbnail>.old". True when a picture was moved there. */
bool thumbnail_set_aside(int slot);
/* The state was not written: the old picture goes back to its name. */
void thumbnail_put_back(int slot);
/* The new state is whole: the old picture goes (none there is no fault). */
void thumbnail_drop_aside(int slot);

#endif
