/* The window host's main loop: events, pacing, guest fields, presentation,
 * until the user quits, a script or the stop frame ends the run, or a modal
 * screen asks for an exit. */
#ifndef QUILLON_HOST_MAIN_LOOP_H
#define QUILLON_HOST_MAIN_LOOP_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the loop on the main thread after start-up. Leaves the exit reason in
 * g_host.exit_reason, the fields simulated in g_host.frame_counter and the
 * end times in g_host.end_time/end_cpu_time. Returns 0 (the exit status is
 * shutdown's to decide). */
int host_main_loop(void);

/* Makes the next active pass restart the pacer's deadlines (after a reset,
 * a state load, closing a modal screen). */
void host_resync_request(void);

/* Takes the machine epoch afresh, so a load the film strip made itself does
 * not count as a timeline change that empties the rewind ring. */
void host_epoch_remember(void);

/* Stops the loop with this exit reason (modal screens, commands). */
void host_main_loop_stop(const char* reason);
bool host_main_loop_running(void);

/* Pause and turbo (driven by the commands). */
void host_pause_set(bool paused);
bool host_paused(void);
/* A minimised or hidden window: nothing drawn into it is seen. */
bool host_window_unseen(void);
void host_turbo_set(bool on);
bool host_turbo(void);

/* The machine's render-skip byte: the core draws no picture for a field
 * while it is set. */
bool host_render_skip(void);

/* Runs after a reset or a state load: the title's hook, the blender reset,
 * the pacer restart. */
void timeline_changed(void);

/* What the loop needs of the parts built elsewhere (key and command
 * routing, self-tests, scripts, run-ahead, rewind). Every member may be
 * null. */
union SDL_Event;
struct HostCpuRegs;
typedef struct HostLoopOps {
  /* Player views and command routing see each event first; true consumes. */
  bool (*route_event)(const union SDL_Event* event);
  /* The key binding lookup for a key down or up. */
  void (*key_binding)(const union SDL_Event* event);
  /* A command by action number (67 is Pause). */
  void (*command)(int action);
  /* The virtual-pad self-test step for this frame. */
  void (*selftest_step)(uint32_t frame);
  /* The overlay self-tests that run at fixed frames. */
  void (*selftest_load)(uint32_t frame);
  void (*selftest_browser)(uint32_t frame);
  /* The input script: word for a frame, and 0 running / 1 quit / 2 timed
   * out. */
  uint32_t (*script_word)(uint32_t frame);
  int (*script_state)(void);
  void (*script_pokes)(void);
  /* At the stop frame: the script's commands due then that need no field. */
  void (*script_at_stop)(void);
  /* The HUD's frame-rate meter and turbo display. */
  void (*frame_rate_tick)(void);
  void (*hud_turbo)(bool on);
  /* Run-ahead: active, and running this frame (true when it did). */
  bool (*run_ahead_active)(void);
  bool (*run_ahead_frame)(uint32_t input);
  /* Thumbnail capture and rewind after each field. */
  void (*after_field_capture)(void);
  /* The APU frame stretch of the last field (1.0 when absent). */
  double (*frame_stretch)(void);
  /* Registers and work RAM for the state trace. */
  void (*cpu_regs)(struct HostCpuRegs* out);
  const uint8_t* (*wram)(void);
  /* Asked for by a command since the last call. */
  bool (*game_menu_command)(void);
  /* The machine's render-skip byte (turbo draws every 16th field). */
  void (*render_skip_set)(bool skip);
  /* The mod runtime's input transforms, used while mods are available. */
  uint16_t (*mods_transform_input)(uint16_t buttons, const struct SnesModInputContext* context);
  /* The in-game launcher when the command asked for it; true when it ran. */
  bool (*ingame_launcher)(void);
  /* A line for the message box over the picture. */
  void (*notice)(const char* text);
  /* Whether the overlays drawn over the picture changed since the last
   * call (a paused game draws only then, or when events came). */
  bool (*overlays_changed)(void);
} HostLoopOps;
void host_loop_ops_set(const HostLoopOps* ops);

/* The replay hooks of a title with a replay descriptor: before each frame
 * (0 ends the loop; playback may replace the input word), after the fields
 * and after the frame's rendering. */
typedef struct HostLoopReplay {
  int (*begin)(uint32_t* input);
  void (*end)(void);
  void (*render)(void);
} HostLoopReplay;
void host_loop_replay_set(const HostLoopReplay* replay);

/* Test seams: a hook run at the start of every pass, and a pass limit
 * (0: none). */
void host_main_loop_pass_hook_set(void (*hook)(uint32_t pass));
void host_main_loop_max_passes_set(uint32_t passes);

/* Whether a queued event may stay queued while the guest worker runs a
 * field (it touches nothing the field uses). */
bool host_event_can_wait(const union SDL_Event* event);

/* The pacer of the loop (read-only outside it). */
struct FramePacer;
const struct FramePacer* host_frame_pacer(void);
uint64_t host_presentations(void);

/* The blend factor of the present step: 1 the newest field as it is, -1 the
 * field the guest worker just produced, in between how far an in-between
 * picture lies between the last two fields. */
extern double g_blend_factor;

#ifdef __cplusplus
}
#endif

#endif
