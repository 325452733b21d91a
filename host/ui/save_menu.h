/* The save-state menu (a 512 x 448 canvas listing the twelve slots and the
 * quick slot with thumbnails) and the thumbnails saved beside each state. */
#ifndef QUILLON_HOST_SAVE_MENU_H
#define QUILLON_HOST_SAVE_MENU_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define STATE_MENU_WIDTH 512
#define STATE_MENU_HEIGHT 448
#define THUMB_WIDTH 128
#define THUMB_HEIGHT 112
#define STATE_MENU_SLOTS 13 /* twelve slots and the quick slot */
#define STATE_MENU_QUICK 12
#define STATE_MENU_PATH_SIZE 512

/* True when it opened. */
bool state_menu_open(uint32_t ports);
/* Opens on a fresh Select + R. */
bool state_menu_gesture(uint32_t ports);
void state_menu_close(void);
void state_menu_close_if_open(void);
bool state_menu_is_open(void);
/* The word without the buttons held when the menu closed, until released. */
uint32_t state_menu_held_filter(uint32_t ports);
/* Per pump: the ports word of players 1 and 2 and the millisecond clock. */
void state_menu_pump(uint32_t ports, uint64_t ms);
/* A key down (SDL key code; repeats ignored). */
void state_menu_key(uint32_t key, bool repeat);
/* The menu's picture (redrawn when needed), or null while closed. */
const uint32_t* state_menu_canvas(int32_t* width, int32_t* height);

void state_menu_select(int slot); /* 0-11 */
int state_menu_selected(void);
void state_menu_status_set(const char* text);
const char* state_menu_status(void);
/* Canvas pixels a letter's pixel of the status line takes (1..4; 1 at the
 * start): where the window shows the canvas smaller than its size, the
 * line the player must read stays legible. */
void state_menu_status_scale_set(int32_t scale);

/* Where thumbnails come from at save time (picture_snapshot's form). */
typedef bool (*ThumbnailSourceFn)(uint32_t* destination, size_t capacity, int32_t* width, int32_t* height);
void thumbnail_source_set(ThumbnailSourceFn fn);

/* Downsamples a 0x00RRGGBB/ARGB picture to 128 x 112 (alpha forced). */
void thumbnail_capture(const uint32_t* picture, int32_t width, int32_t height);
/* After each field: captures unless the menu is open. */
void field_thumbnail(const uint32_t* picture, int32_t width, int32_t height);
const uint32_t* thumbnail_current(bool* captured);

/* Saves the state and its thumbnail. */
bool slot_save(int slot);
/* slot_save for slots 0-11 only. */
bool slot_save_numbered(int slot);
/* Loads the slot's state (the Load commands). A slot without a state file,
 * or with one the console refuses, loads nothing and says so (with the
 * reason) on stdout, in the host log and in a toast. */
bool slot_load(int slot);
/* The state file path followed by ".thumb". */
bool thumbnail_path(int slot, char* buffer, size_t size);
bool thumbnail_write(int slot);
bool thumbnail_read(int slot);
void thumbnails_load_all(void);
/* The slot's thumbnail when one was read. */
const uint32_t* slot_thumbnail(int slot);
/* The state file exists and is not empty, or something that is no regular
 * file (a FIFO, a folder) stands in its place, or its place cannot be
 * looked at for another reason than that nothing is there. */
bool slot_file_present(int slot);
/* Why what stands in the slot's place cannot be a state ("not a regular
 * file", "a directory", the system's reason when its place cannot be
 * looked at), else null (a regular file, or nothing there). */
const char* slot_file_unusable(int slot);

/* The save folders, the slot paths and the state files (the console's
 * save_folders_create, save_slot_path, savestate_save_file,
 * savestate_load_file and savestate_load_file_error in the program). A
 * missing member fails; without load_error a refusal gives no reason. */
typedef struct SaveMenuFileOps {
  void (*folders_create)(void);
  void (*slot_path)(int slot, char* buffer, size_t size);
  bool (*save)(const char* path);
  bool (*load)(const char* path);
  const char* (*load_error)(void);
  /* True when a state may not be written at path, the refusal said. */
  bool (*write_refused)(const char* path);
} SaveMenuFileOps;
void state_menu_file_ops_set(const SaveMenuFileOps* ops);

/* Forgets everything (tests). */
void state_menu_reset(void);

#ifdef __cplusplus
}
#endif

#endif
