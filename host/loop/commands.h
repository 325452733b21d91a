/* The host's numbered commands (1-159): what keys, pad buttons and the input
 * script can ask for, the key routing through the [KeyMap] bindings, the
 * request flags the main loop takes, the cursor over the game window. Main
 * thread only. */
#ifndef QUILLON_HOST_COMMANDS_H
#define QUILLON_HOST_COMMANDS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;

/* What the commands and the script need of the machine. Every member may be
 * null (the step is then skipped). */
typedef struct CommandMachineOps {
  /* A save-state slot command: 25-44 load slot (command - 25), 45-64 save. */
  void (*slot_command)(int command);
  void (*machine_reset)(void);
  void (*timeline_changed)(void);
  /* Work RAM (0x20000 bytes). */
  uint8_t* (*wram)(void);
  /* The runtime's frame counter. */
  uint32_t (*frame_number)(void);
  /* A named one-shot dump into directory; 0 complete, -1 partial. */
  int (*dump)(const char* directory, const char* name, uint32_t frame);
  /* The OpenGL presenter's screenshot (null: not available). */
  void (*screenshot)(void);
  /* The HUD's frame-rate display. */
  void (*fps_display_toggle)(void);
  /* Wall clock in seconds (null: SDL's). */
  double (*now_seconds)(void);
  /* Run-ahead's depth from the RunAhead setting (it uses at most 4), and
   * whether its speculative fields are running now. */
  void (*run_ahead_set)(int frames);
  bool (*speculating)(void);
  /* The depth run-ahead uses now (QUILLON_RUNAHEAD's, say, over the
   * setting's); null: the setting's. */
  int (*run_ahead_frames)(void);
} CommandMachineOps;
void command_machine_ops_set(const CommandMachineOps* ops);
const CommandMachineOps* command_machine_ops(void);

/* Commands 1-24 and 81-152 act on press and release, 69 follows the
 * pressed state, every other command acts on press only. Others than 1-159
 * do nothing. */
void command_dispatch(int command, bool pressed);

/* The [KeyMap] lookup of a key (SDL key code and modifiers) to a command. */
void key_event_command(uint32_t key, uint32_t modifiers, bool pressed);
/* The same for an SDL key event (repeats of a held key are ignored; keys of
 * the title's quick-state actions are left to them). */
void key_event_route(const union SDL_Event* event);

/* The port 1-2 buttons held through key commands 1-24 (port 2 in bits
 * 12-23). */
uint32_t command_key_word(void);

/* Request flags: each take returns the flag and clears it. */
bool command_state_menu_take(void);
bool command_rewind_take(void);
bool command_launcher_take(void);
bool command_game_menu_take(void);

/* At most one screenshot every half second. */
void screenshot_request(void);
/* A screenshot written or not, on the message line as well; one not written
 * while a script runs fails the run (status 3), as a lost capture frame does. */
void screenshot_notice(const char* line, bool written);
bool script_screenshot_lost(void);
/* Queues an SDL quit event. */
void host_exit_request(void);
void widescreen_set(bool on);
/* True when either path is empty, they are the same text, or both files
 * hold the same bytes. */
bool same_game_image(const char* a, const char* b);

/* The cursor: hidden over the game window while no modal screen is open and
 * the window has keyboard focus. Without force SDL is called only when the
 * wanted state changed. */
void update_cursor_visibility(bool force);
void modal_set(bool open);

/* The save-state menu as the requests reach it: open with the frame's
 * ports word as its held state, and the Select+R gesture fed each frame's
 * word (true when it just opened the menu). */
typedef struct StateMenuSeam {
  void (*open)(uint32_t ports);
  bool (*gesture)(uint32_t ports);
} StateMenuSeam;
void state_menu_seam_set(const StateMenuSeam* seam);
/* Once per frame with the frame's ports word; true when the menu opened. */
bool state_menu_request(uint32_t ports);
/* Every frame and modal pump, with the title's pad binding for the menu:
 * a press of the SaveStateMenuPad binding asks for the menu (one already
 * held when polling starts counts only after a release). */
void state_menu_pad_poll(void);

/* The rewind film strip's keys (SDL key codes): Return or Space commits,
 * Escape closes, Right and Left step a snapshot unless player 1 plays on
 * the keyboard with the key bound to one of its SNES buttons. */
void film_strip_key(uint32_t key);

/* Installs the dispatcher for pad buttons and forgets every flag (tests). */
void commands_install(void);
void commands_reset(void);

#ifdef __cplusplus
}
#endif

#endif
