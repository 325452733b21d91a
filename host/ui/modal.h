/* Modal screens: the save-state browser, the rewind film strip and the
 * title's game menu freeze the guest and run their own event loop until
 * they close. The screens themselves live elsewhere; they plug in here. */
#ifndef QUILLON_HOST_MODAL_H
#define QUILLON_HOST_MODAL_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;

typedef struct SaveMenuOps {
  /* Asked for by the command or the pad shortcut since the last call. */
  bool (*requested)(void);
  bool (*is_open)(void);
  void (*open)(void);
  void (*close)(void);
  void (*key)(const union SDL_Event* event);
  /* The pad word with SDL ticks (the menu's pad handling; it may open the
   * menu on its gesture). */
  void (*pad)(uint32_t pad_word, uint64_t ticks);
  /* Polls player 1's pad for the menu's shortcut; true when it asked for the
   * menu. */
  bool (*pad_shortcut)(void);
  /* The menu's gesture input (the Select + R combination opens it). */
  void (*gesture)(uint32_t pad_word);
} SaveMenuOps;

typedef struct RewindOps {
  bool (*requested)(void);
  bool (*active)(void);
  /* Enters rewind mode; false without two snapshots. */
  bool (*enter)(void);
  /* -1 one snapshot older, +1 one newer. */
  void (*step)(int direction);
  void (*commit)(void);
  void (*cancel)(void);
  void (*key)(const union SDL_Event* event);
  void (*selftest_step)(uint32_t pumps);
} RewindOps;

typedef struct ModalHostOps {
  /* Key ups go to the key binding lookup. */
  void (*key_binding)(const union SDL_Event* event);
  /* The combined pad word of ports 1 and 2. */
  uint32_t (*pad_word)(void);
  /* Runs after a state load or reset. */
  void (*timeline_changed)(void);
  void (*selftest_step)(void);
  /* The 8 ms sleep between pumps and SDL's ticks (tests replace them). */
  void (*sleep_ms)(uint32_t ms);
  uint64_t (*ticks_ms)(void);
  /* The machine epoch, remembered when the film strip closes. */
  void (*epoch_remember)(void);
} ModalHostOps;

void save_menu_ops_set(const SaveMenuOps* ops);
void rewind_ops_set(const RewindOps* ops);
void modal_host_ops_set(const ModalHostOps* ops);
const SaveMenuOps* save_menu_ops(void);
const RewindOps* rewind_ops(void);

bool save_menu_is_open(void);
bool rewind_is_active(void);

/* The program runs while this is true (the main loop's running flag). */
void modal_running_set(bool* running);

/* Each returns the pumps it ran. */
uint32_t save_state_browser_modal(void);
uint32_t filmstrip_modal(void);
uint32_t game_menu_modal(void);

/* The overlay self-tests (QUILLON_OVERLAY_SELFTEST_LOADAT and
 * QUILLON_OVERLAY_SELFTEST with their SAVEONLY/SAVELOAD variants), run by
 * the main loop at their frames. */
void overlay_selftest_load_step(uint32_t frame);
void overlay_selftest_browser_step(uint32_t frame);
/* Forgets the variables read (tests). */
void overlay_selftests_reset(void);

/* Held-direction repeat of the film strip: returns how many steps a pump at
 * now_ms takes for a direction held since held_since_ms (first press
 * counts at once; then after 350 ms; then every 90 ms). */
typedef struct HoldRepeat {
  int direction; /* 0 none */
  uint64_t since_ms;
  uint64_t next_ms;
} HoldRepeat;
int hold_repeat_step(HoldRepeat* r, int held_direction, uint64_t now_ms);

#ifdef __cplusplus
}
#endif

#endif
