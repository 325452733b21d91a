/* The host bridge: the desktop host fills the launcher's two records from
 * its settings, the title's descriptor and its own state, and takes the
 * edited settings back into its settings and config.ini. After an in-game
 * launcher only what changed is applied again. */
#ifndef QUILLON_LAUNCHER_HOST_BRIDGE_H
#define QUILLON_LAUNCHER_HOST_BRIDGE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "host/config/host_config.h"
#include "host/launcher/builtin_catalog.h"
#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills both records (zero-filled first). config_path may be empty. The
 * texts, lists and the known-dump array stay valid until the next build. */
void launcher_build_host_config(LauncherSettings* settings, LauncherHostConfig* config, const char* config_path,
                                int ingame);
/* The host takes the edited settings over, writes config.ini and re-reads
 * its key and gamepad maps. */
void launcher_apply_settings(const LauncherSettings* settings, const char* config_path);
/* After an in-game launcher: re-applies what differs from the host
 * settings taken before it opened. */
void launcher_apply_ingame_changes(const HostSettings* snapshot);

/* The console's name, id field, media word and words from a platform id
 * (matched ignoring case; this title passes "snes"); "ROM" only for an
 * unknown id. */
void launcher_platform_fill(LauncherHostConfig* config, const char* platform_id);
/* Both non-null and equal ignoring ASCII case. */
bool ascii_iequal(const char* a, const char* b);
/* Both non-null, a non-empty, equal with only A-F folded to lower case. */
bool hex_digest_iequal(const char* a, const char* b);
/* The host's header summary of an unrecognised image; user is not used. */
bool launcher_rom_summary_hook(void* user, const uint8_t* data, size_t size, char* buffer, size_t capacity);
/* The SRAM bytes the console core gives the image at image_path; 0 when it
 * cannot be read or its cartridge keeps none. user is not used. */
uint64_t launcher_native_save_size_hook(void* user, const char* image_path);
/* Non-zero while another process holds the folder of save_path. */
int32_t launcher_native_save_busy_hook(void* user, const char* save_path);
/* The battery save of the image at image_path: in the folder a start of it
 * goes to by the save folder's record; the descriptor's file when the image
 * cannot be read. user is not used. */
const char* launcher_native_save_path_hook(void* user, const char* image_path);
/* The Save row's hook as the built config holds it (this one or the
 * executable's own), noting for a crash whether the save it gives is on
 * disk. */
const char* launcher_shown_save_path_hook(void* user, const char* image_path);
/* Before an import writes target, the battery save of the image at
 * image_path: that folder's record names the image (made now when there is
 * none). 0 with why when it does not, and the save must not be written. */
int32_t launcher_native_save_import_hook(void* user, const char* image_path, const char* target, char* why,
                                         size_t why_size);
/* The game reader's size rule (host_image_size_fits); user is not used. */
int32_t launcher_image_size_hook(void* user, uint64_t size, char* reason, size_t reason_size);

/* What the bridge does to the host beyond reading and writing its settings
 * records. The program uses the host's own calls; tests record them. */
typedef struct LauncherBridgeOps {
  void* (*alloc_zeroed)(size_t count, size_t size); /* the known-dump array */
  /* The title's widescreen interface; this program's titles offer none. */
  const WidescreenInterface* (*widescreen_interface)(void);
  void (*install_codegen_hooks)(LauncherHostConfig* config, const char* title);
  void (*config_save)(const char* path);
  void (*reload_keymap)(const char* path);
  void (*reload_gamepad_map)(const char* path);
  /* A player's requested gamepad: SDL instance id, -1 none. */
  void (*request_pad)(int player, int32_t instance_id);
  void (*window_fullscreen)(bool on);
  void (*cursor_update)(bool force);
  void (*window_rescale)(int32_t delta);
  void (*frame_blend_apply)(void);
  void (*runahead_set_frames)(int frames);
  void (*rewind_configure)(bool enabled, int32_t depth, int32_t interval);
  void (*rewind_shutdown)(void);
  void (*rewind_init)(void);
  void (*keybinds_load)(const char* path);
  bool (*gamepad_slot_busy)(int player);
  void (*gamepads_reopen)(void);
} LauncherBridgeOps;

/* Null restores the host's own calls; the getter gives the ops in use. */
void launcher_bridge_ops_set(const LauncherBridgeOps* ops);
const LauncherBridgeOps* launcher_bridge_ops(void);

#ifdef __cplusplus
}
#endif

#endif
