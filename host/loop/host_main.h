/* The desktop host's entry: start-up, the hand-over to the main loop and
 * shutdown, the content-preparation window, the relaunch of the executable
 * and the platform's empty hooks. */
#ifndef QUILLON_HOST_HOST_MAIN_H
#define QUILLON_HOST_HOST_MAIN_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "host/base/game_descriptor.h"
#include "host/capture/capture_loop.h"
#include "host/video/present.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What the bindings the game plays with give the player to act on (the
 * refusals and clashes their readings said on the terminal) reaches the
 * window too: one message, each line on a row of its own, on for longer the
 * more lines it holds; below what the message line shows when below (the
 * start), else in its place (the in-game launcher's close, which read them
 * again, over what the start may still show of them; lines no reading gives
 * any more leave the window). */
void binding_lines_tell(bool below);

/* What start-up needs of the machine and its services. The real runtime fills
 * it (host_runtime_use_machine, host/loop/host_main_runtime.h); tests fill it with
 * fakes. Every slot may be null: a null init fails like a refused image, the
 * other nulls skip their step. */
typedef struct HostRuntime {
  void (*attach_ops)(const struct GameOps* ops);
  /* SnesInit over the image; false when it returned no machine, and then
   * load_error says why (empty when it cannot). */
  bool (*init)(const uint8_t* image, uint64_t size);
  const char* (*load_error)(void);
  /* The fatal error's message box; null: SDL's. */
  void (*message_box)(const char* title, const char* message);
  void (*msu_set_path)(const char* image_path);
  /* PPU renderer flags: bit 0 NewRenderer, bit 3 NoSpriteLimits. */
  void (*renderer_flags)(uint32_t flags);
  /* "span-ppu" or "reference" for the exit totals. */
  const char* (*renderer_name)(void);
  bool (*save_folder_set)(const char* folder);
  void (*battery_load)(void);
  bool (*battery_save)(void);
  /* False when the cartridge's battery save has nothing on disk yet. */
  bool (*battery_on_disk)(void);
  /* A save-state slot command: 25-44 load slot (command - 25), 45-64 save
   * slot (command - 45). */
  void (*slot_command)(int command);
  bool (*load_state)(const char* path);
  /* Why the last load_state failed; may be null. */
  const char* (*load_state_error)(void);
  /* A line on the picture's message line for ms milliseconds. */
  void (*message_line)(const char* text, int32_t ms);
  /* Frame-paced APU crediting on/off. */
  void (*frame_paced_crediting)(bool on);
  /* Installs (or with null removes) the machine's per-frame work-RAM hook. */
  void (*frame_dump_hook_set)(void (*hook)(uint32_t frame, const uint8_t* wram));
  /* Output rate of the audio path, and the capture's mute-free reset. */
  void (*audio_output_rate)(double hz);
  /* The machine as the loops reach it, and the picture source of the
   * present step. */
  const HostLoopMachine* machine;
  const PresentSource* present_source;
  /* The coprocessor the loaded image needs and this build lacks, or null. */
  const char* (*missing_coprocessor)(void);
  /* Coverage capture: its settings (expose, config and launch values, -1
   * unset), and the normal-play bundle named after the game's id and save
   * prefix, opened after SnesInit (true when opened) and closed at shutdown
   * with the frame count. */
  void (*coverage_configure)(int expose, int config_value, int launch_value);
  bool (*coverage_bundle_begin)(const struct GameOps* game_info);
  void (*coverage_bundle_end)(uint32_t frames);
  /* Run-ahead and rewind: set up after the machine exists, released at
   * shutdown. */
  void (*time_travel_start)(const GameDescriptor* descriptor);
  void (*time_travel_stop)(void);
  /* Frees the HD line capture (shutdown, after the output method). */
  void (*hd_capture_free)(void);
  /* The mod runtime: the known images, its start (the user's root, the
   * shipped root or "", game id, expected SHA-256; 1 on success) with its last error, the features listed to the
   * launcher (count, and whether one has this id), and plugin activation
   * after SnesInit. */
  void (*mods_set_known_roms)(const KnownRomEntry* table, int32_t count);
  int32_t (*mods_initialize)(const char* root, const char* shipped_root, const char* game_id, const char* rom_sha256);
  const char* (*mods_last_error)(void);
  int32_t (*mods_feature_count)(void);
  bool (*mods_has_feature)(const char* feature_id);
  void (*mods_activate)(void);
  /* Commit before Play for the resolved image; 0 rejects the plan. A kept
   * feature the plan cannot use is left out of the run, and mods_left_out
   * names each, one a line. */
  int32_t (*mods_commit)(const char* image_path);
  const char* (*mods_left_out)(void);
  /* Keeps the Mods view's choices in the state file when the launcher
   * closes without Play; 0 (the last error says why) when they cannot be. */
  int32_t (*mods_save_choices)(void);
  /* The runtime's provider table for the launcher, once it is initialised. */
  const struct RecompLauncherCModProvider* (*mods_launcher_provider)(void);
  /* Replay recording and playback, used only for a title with a replay
   * descriptor: install it, take the command line (0: end with status 2),
   * map the exit status, and the per-frame hooks. */
  void (*replay_set_descriptor)(const struct ReplayDescriptor* descriptor);
  int (*replay_parse_args)(int* argc, char** argv);
  int (*replay_exit_code)(int status);
  int (*replay_begin)(uint32_t* input);
  void (*replay_end)(void);
  void (*replay_render_hook)(void);
  /* The whole machine state into a file (the in-game launcher's restart
   * resumes from it); false when it could not be written. */
  bool (*save_state)(const char* path);
} HostRuntime;

/* The table lives with the host's state (host/loop/host_runtime.cpp), so the
 * launcher bridge below the entry reaches it too. */
void host_runtime_set(const HostRuntime* runtime);
const HostRuntime* host_runtime(void);

int quillon_desktop_entry(const GameDescriptor* descriptor, int argc, char** argv);
int quillon_desktop_main(const GameDescriptor* descriptor, int argc, char** argv);

/* The content-preparation window: runs job(image_path) on its own thread and
 * shows a small window while it works. 0 when the user closed the window
 * (the run then ends), 1 otherwise. */
int run_content_preparation(const char* title, const char* image_path, int (*job)(const char*),
                            bool start_hidden);
/* Makes the running job's window appear; fits the started callback of the
 * mod runtime's tool runner, so a job started hidden shows its window once
 * its tool reports "[snes-content] work-started". */
void content_preparation_show_window(void);

/* The launcher run of start-up's launcher decision: (launcher title,
 * settings, host configuration, base directory, initial image or null,
 * result path buffer, its size) -> 0 launch (the result path filled), 1
 * quit, 2 no result, 3 relaunch. The launcher's own window runs by default
 * (run_launcher_standalone); null restores it. */
struct LauncherSettings;
struct LauncherHostConfig;
typedef int (*HostLauncherRun)(const char* title, struct LauncherSettings* settings,
                               struct LauncherHostConfig* config, const char* base_dir, const char* initial_image,
                               char* result_path, size_t result_size);
void host_launcher_run_set(HostLauncherRun run);

/* Installs the host's OpenGL output in g_output_ops: the presenter, with
 * the settings' VSync wish as its swap interval. */
void host_use_opengl_output(void);

/* Starts this executable again with the given arguments (at most 32) without
 * waiting; 1 when the new process started. */
int host_relaunch(int argc, const char* const* argv);

/* The platform's hooks; all empty on this platform. */
void host_platform_shutdown_hook(void);
void host_platform_present_hook(void);
void host_platform_command_hook(int which, int command);
/* The external picture source: never offers a picture here. */
bool host_external_picture(const uint32_t** pixels, int32_t* width, int32_t* height);

/* The OpenGL-for-this-session switch the title's screen set-up asks for: the
 * OpenGL presenter and the "opengl" renderer for this run only, never
 * written to config.ini. Refused over OutputMethod = SDL-Software, which
 * the user chose; taken over OutputMethod = SDL with Mode7Enabled off (the
 * answer says so: SCREEN_GL_* of title/screen.h). */
int host_use_opengl_for_session(void);
const char* host_renderer_setting(void);

#ifdef __cplusplus
}
#endif

#endif
