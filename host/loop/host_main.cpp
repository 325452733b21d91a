#include "host/loop/host_main.h"

#include <SDL3/SDL.h>
#define SDL_MAIN_HANDLED
#include <SDL3/SDL_main.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "gpu/presenter/presenter.h"
#include "host/base/box_process.h"
#include "host/base/hangup.h"
#include "host/base/helper_program.h"
#include "host/base/host_log.h"
#include "host/base/window_show_watch.h"
#include "host/base/write_failure.h"
#include "host/base/host_paths.h"
#include "host/base/session_log.h"
#include "host/base/terminal.h"
#include "host/base/text_util.h"
#include "host/base/window_system.h"
#include "host/capture/capture.h"
#include "host/capture/capture_output.h"
#include "host/diag/frame_dump.h"
#include "host/config/binding_notes.h"
#include "host/config/host_config.h"
#include "host/loop/commands.h"
#include "host/loop/host_input.h"
#include "host/config/host_options.h"
#include "host/loop/host_state.h"
#include "host/loop/host_switches.h"
#include "host/config/image_file.h"
#include "host/loop/input_script_cmd.h"
#include "host/config/keybinds.h"
#include "host/base/working_folder_return.h"
#include "host/loop/main_loop.h"
#include "host/loop/mods_notice.h"
#include "host/loop/mods_roots.h"
#include "host/loop/video_start.h"
#include "host/video/output_method.h"
#include "host/video/output_sdl_renderer.h"
#include "host/video/screen_cover.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "input/key_names.h"
#include "host/loop/present_timing.h"
#include "host/base/rom_id.h"
#include "host/launcher/bridge.h"
#include "host/ui/hud.h"
#include "host/ui/player_message.h"
#include "launcher/launcher_outcome.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/window.h"
#include "modcore/rebuild/build.h"
#include "runtime/audio/out/audio_out_host.h"
#include "runtime/audio/out/audio_out_sdl.h"
#include "runtime/text/env_value.h"

namespace {

const HostRuntime& g_runtime = *host_runtime();

bool nonempty(const char* s) { return s && s[0]; }

// The presenter learns the picture's multipliers with each buffer (2 while a
// hi-res pair is composed, 2 while interlaced fields are woven), so it fits
// the picture as one field of single width.
// The presenter follows the Graphics settings. They are handed over before
// each of its steps that reads them (init, every buffer and present, each
// re-apply), so a changed setting takes effect at the same step as ever.
void gl_take_settings() {
  gl_set_mode7_enabled(g_host_settings.mode7_enabled);
  gl_set_mode7_scale(g_host_settings.mode7_scale);
  gl_set_shader(g_host_settings.shader);
  gl_set_linear_filtering(g_host_settings.linear_filtering);
  gl_set_display_aspect(g_host_settings.display_aspect);
  gl_set_ignore_aspect_ratio(g_host_settings.ignore_aspect_ratio);
  gl_set_frame_delay_disabled(g_host_settings.disable_frame_delay);
}

bool gl_init_with_settings(SDL_Window* window) {
  gl_take_settings();
  return gl_output_init(window);
}

void gl_present_with_settings() {
  gl_take_settings();
  gl_output_present();
}

const GlCaptureSink kCaptureSink = {capture_frame_wanted, capture_size_get, capture_write_png};

void gl_acquire_with_divisor(int32_t width, int32_t height, uint32_t** pixels, int32_t* pitch) {
  gl_take_settings();
  gl_set_width_divisor(g_picture_geometry.hmul);
  gl_set_height_divisor(g_picture_geometry.vmul);
  gl_output_acquire_buffer(width, height, pixels, pitch);
}

// The settings' VSync wish becomes the presenter's swap interval (none
// while capturing) before it re-applies its settings.
int32_t gl_swap_interval_wish() {
  const int vsync = effective_vsync_mode();
  return g_host.capture_mode ? 0 : vsync == 2 ? -1 : vsync;
}
void gl_apply_settings() {
  gl_set_swap_interval(gl_swap_interval_wish());
  gl_take_settings();
  gl_output_make_current();
}

void use_opengl_presenter() {
  gl_output_install(&g_output_ops);
  g_output_ops.init = gl_init_with_settings;
  g_output_ops.acquire_buffer = gl_acquire_with_divisor;
  g_output_ops.present = gl_present_with_settings;
  g_output_ops.apply_settings = gl_apply_settings;
  gl_set_capture_sink(&kCaptureSink);
  gl_set_screenshot_notice(screenshot_notice);
  capture_read_back_hook_set(gl_request_capture_frame);
  telemetry_gl_source_set(gl_query_info, gl_shader_preset_loaded);
  telemetry_gl_frame_source_set(gl_read_hd_gpu_stats);
  present_hd_inputs_hook_set(gl_set_hd_inputs);
}

void use_sdl_output() {
  sdl_output_install(&g_output_ops);
  capture_read_back_hook_set(nullptr);
  telemetry_gl_source_set(nullptr, nullptr);
  telemetry_gl_frame_source_set(nullptr);
  present_hd_inputs_hook_set(nullptr);
}

// The settings file this run reads, as a path a user can find it by.
void settings_file_path(char* out, size_t size) {
  const char* file = g_host.options.config_path ? g_host.options.config_path : "config.ini";
  if (!absolute_path(file, out, size)) snprintf(out, size, "%s", file);
}

// A capture on the OpenGL output that cannot start it: one line naming the
// setting (and the file it lives in) that captures through the SDL output.
void report_capture_gl_unavailable() {
  char settings_file[2 * HOST_PATH_MAX + 16];
  settings_file_path(settings_file, sizeof settings_file);
  char line[3 * HOST_PATH_MAX + 256];
  capture_gl_unavailable_line(g_host_settings.renderer, settings_file, line, sizeof line);
  terminal_warn(stderr, "%s\n", line);
}

// The terminal hears of it when packages are installed in either root.
void report_mods_unavailable(const GameDescriptor* d, const char* error, const char* root, const char* shipped) {
  mods_unavailable_text(error, d->expected_sha256, d->digest_hint, g_host.mods_unavailable,
                        sizeof g_host.mods_unavailable);
  mods_unavailable_report(g_host.mods_unavailable, shipped[0] && !mods_packages_installed(root) ? shipped : root);
}

// Whether the player chose the image in the launcher (now or, with "Skip
// launcher on boot", before): no terminal shows them what went wrong.
bool g_image_from_launcher = false;

// The way to play without a playback device, one line: the error box's
// second line and the terminal's.
void no_sound_hint(char* out, size_t size) {
  char settings_file[2 * HOST_PATH_MAX + 16];
  settings_file_path(settings_file, sizeof settings_file);
  snprintf(out, size, "To play without sound, set EnableAudio = 0 in config.ini: %s", settings_file);
}

// No sound: the audio driver did not start or there is no playback
// device. Started from a terminal with an image, the printed lines are the
// answer (status 1); after the launcher it is the error box. Either way they
// say how to play without sound. in_log: the first line is already in the
// session log (the audio output printed it there).
int audio_failed(const char* what, bool in_log) {
  char hint[2 * HOST_PATH_MAX + 96];
  no_sound_hint(hint, sizeof hint);
  char text[3 * HOST_PATH_MAX + 512];
  snprintf(text, sizeof text, "%s: %s\n%s", what, SDL_GetError(), hint);
  if (g_image_from_launcher) host_fatal_user(text);
  if (in_log)
    terminal_echo_line("%s: %s", what, SDL_GetError());
  else
    terminal_warn(stdout, "%s: %s\n", what, SDL_GetError());
  fflush(stdout);
  terminal_warn(stderr, "%s\n", hint);
  return 1;
}

SDL_HitTestResult SDLCALL hit_test(SDL_Window* window, const SDL_Point* point, void* data) {
  return (SDL_HitTestResult)window_hit_test(window, point, data);
}

void audio_log(const char* text) { host_log("%s", text); }
// A volume key changed the level: the settings record is what shutdown
// writes back to config.ini.
void audio_settings_changed() {
  g_host_settings.volume = volume_setting();
  g_settings_changed = true;
}

void message_box_sdl(const char* title, const char* message) {
  box_process_show(SDL_MESSAGEBOX_ERROR, title, message, g_host.window);
}

// A path as a line shows it, without "." and ".." steps (opened as given).
struct ShownPath {
  char text[HOST_PATH_MAX];
  explicit ShownPath(const char* path) { normal_path(path, text, sizeof text); }
};

// The fatal "unable to load rom" with the path and the reason on the next
// line. A path that does not lead to a usable image is the user's error.
[[noreturn]] void image_refused(const char* path, const char* reason) {
  char shown[HOST_PATH_MAX];
  normal_path(path, shown, sizeof shown);
  // The ".." steps are folded away for the eye, unless the path as given
  // fails on a step the folded one skips ("gone/../a.sfc" without "gone"):
  // the reason belongs to the path as typed.
  struct stat given, folded;
  if (path && strcmp(shown, path) != 0 && stat(path, &given) != 0 && stat(shown, &folded) == 0)
    snprintf(shown, sizeof shown, "%s", path);
  char text[HOST_PATH_MAX + 320];
  snprintf(text, sizeof text, "unable to load rom\n%s: %s", shown[0] ? shown : "(no path)", reason);
  host_fatal_user(text);
}

void print_usage_default() { print_usage(g_host.argv0 ? g_host.argv0 : "quillon", nullptr); }

// argv[0]-less forms of the steps that read a file beside the executable.
const char* argv0_or_default() { return g_host.argv0 ? g_host.argv0 : "quillon"; }

const char* method_name(int32_t m) {
  return m == HOST_OUTPUT_OPENGL ? "opengl" : m == HOST_OUTPUT_SDL_SOFTWARE ? "sdl-software" : "sdl";
}

bool parse_debug_port(const char* text) {
  char* end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 0);
  return errno == 0 && end != text && *end == 0 && v >= 1 && v <= 65535;
}

HostLauncherRun g_launcher_run = run_launcher_standalone;

// A launcher asked for that could not open for want of OpenGL 3.3 is named
// with what starts instead: one line, and a box for a player at no terminal
// (started from a desktop icon), who would otherwise see a game or a file
// chooser and no launcher without a word.
// False when a stop signal closed the box: nothing starts after it.
bool launcher_refusal_tell(const char* image) {
  const char* offered = launcher_window_gl_refusal();
  if (!offered[0]) return true;
  const char* cause = "The launcher needs OpenGL 3.3, and this display offers ";
  const char* with = "the game starts without the launcher, with";
  const char* chooser = "a file chooser asks for the game image instead";
  const ShownPath shown(image ? image : "");
  if (image)
    terminal_warn(stderr, "[launcher] %s%s: %s %s\n", cause, offered, with, shown.text);
  else
    terminal_warn(stderr, "[launcher] %s%s: %s\n", cause, offered, chooser);
  fflush(stderr);
  if (terminal_echo_available() || isatty(STDERR_FILENO)) return true;
  // The box does not wrap its lines: the cause, what starts and the path on
  // lines of their own.
  char box[HOST_PATH_MAX + 512];
  if (image)
    snprintf(box, sizeof box, "%s%s.\nThe game starts without the launcher, with\n%s", cause, offered, shown.text);
  else
    snprintf(box, sizeof box, "%s%s.\nA file chooser asks for the game image instead.", cause, offered);
  return host_notice_box(box) == 0;
}

// Launcher decision, steps 5-9: build the launcher's input, run it, apply
// what it edited. -1 goes on to start-up's next step (with *resolved set
// when the launcher chose the image), else the exit status.
int launcher_decision(const GameDescriptor* d, const char* cli_image, const char* default_image, bool* resolved) {
  static LauncherSettings settings;
  static LauncherHostConfig config;
  launcher_build_host_config(&settings, &config, g_host.config_path, 0);
  char remembered[HOST_PATH_MAX] = "";
  const char* initial = nonempty(cli_image) ? cli_image : nonempty(default_image) ? default_image : nullptr;
  // A remembered image is shown to the player as a named one is, readable
  // or not: one that is gone then says so, with its path and the reason.
  if (!initial && rom_cfg_read(remembered, sizeof remembered) && remembered[0]) initial = remembered;
  // A crash before the launcher's first frame names the save it would show.
  (void)launcher_shown_save_path_hook(nullptr, initial);
  char result[HOST_PATH_MAX] = "";
  char assets_base[HOST_PATH_MAX];
  launcher_assets_base(assets_base, sizeof assets_base);
  // The working folder's path is noted while it can be seen.
  char folder[HOST_PATH_MAX];
  working_folder_return(folder, sizeof folder);
  const int action = g_launcher_run(host_identity()->launcher_title, &settings, &config, assets_base, initial,
                                    result, sizeof result);
  if (d->after_launcher) d->after_launcher(&settings);
  host_log("launcher: action=%d rom=%s", action, result[0] ? result : "(none)");
  if (action == LAUNCHER_ENTRY_NO_LAUNCHER) {
    if (launcher_refusal_tell(initial)) return -1;
    host_log("exit: stopped while the launcher's notice was shown; the game did not start");
    return 0;
  }
  launcher_apply_settings(&settings, g_host.config_path);
  // The Mods view's choices are kept as its settings are; Play's commit
  // writes them on the way into the game.
  if (action != LAUNCHER_ENTRY_LAUNCH && g_host.mods_available && g_runtime.mods_save_choices &&
      !g_runtime.mods_save_choices())
    write_failure_tell("mods: the Mods view's choices are not kept: %s",
                       g_runtime.mods_last_error ? g_runtime.mods_last_error() : "");
  if (action == LAUNCHER_ENTRY_QUIT) {
    host_log("exit: player quit from the launcher");
    return 0;
  }
  if (action == LAUNCHER_ENTRY_RELAUNCH) {
    // Into the executable the build made; a failed start ends with 1. Its
    // rom.cfg is not handed a path that the one line cannot hold whole.
    if (result[0]) rom_cfg_write(result);
    fflush(stdout);
    fflush(stderr);
    modcore::relaunch_into_launcher(rom_cfg_holds(result) ? result : "");
  }
  if (action != LAUNCHER_ENTRY_LAUNCH) return -1;
  if (!result[0]) {
    fprintf(stderr, "launcher: LAUNCH returned without a ROM path; refusing to fall back to a file picker\n");
    return 1;
  }
  // PLAY reads and writes the working folder as it is now: a stick put
  // back at its place is entered again, and one still gone is named (the
  // launcher asked before playing without its saves).
  if (const int unseen = working_folder_return(folder, sizeof folder))
    write_failure_tell("The working folder '%s' cannot be looked at (%s): the game starts with fresh SRAM, and its "
                       "battery save is kept in the data folder",
                       folder, strerror(unseen));
  rom_cfg_write(result);
  snprintf(g_host.rom_path, sizeof g_host.rom_path, "%s", result);
  *resolved = true;
  return -1;
}

// Step 20: the title's expected file beside the executable, then in the
// working directory.
bool find_default_image(const char* name, char* out, size_t size) {
  char path[HOST_PATH_MAX];
  if (path_in_exe_dir(name, path, sizeof path)) {
    if (FILE* f = fopen(path, "rb")) {
      fclose(f);
      snprintf(out, size, "%s", path);
      return true;
    }
  }
  if (FILE* f = fopen(name, "rb")) {
    fclose(f);
    snprintf(out, size, "%s", name);
    return true;
  }
  return false;
}

// Step 10: the application save folder.
void save_folder_step(const GameDescriptor* d) {
  char folder[512] = "saves";
  if (nonempty(d->save_folder)) {
    if (strlen(d->save_folder) <= 511) snprintf(folder, sizeof folder, "%s", d->save_folder);
  } else if (nonempty(d->battery_save_file)) {
    const char* f = d->battery_save_file;
    const char* cut = nullptr;
    for (const char* p = f; *p; ++p)
      if (*p == '/' || *p == '\\') cut = p;
    if (cut && cut > f && (size_t)(cut - f) <= 511) snprintf(folder, sizeof folder, "%.*s", (int)(cut - f), f);
  }
  if (g_runtime.save_folder_set && !g_runtime.save_folder_set(folder))
    host_fatal("Invalid application save folder");
}

const char* load_state_reason() {
  const char* why = g_runtime.load_state_error ? g_runtime.load_state_error() : nullptr;
  return why && *why ? why : "no reason given";
}

int shutdown_sequence(const GameDescriptor* d) {
  // 1-2: the worker's own shutdown joins, stops and reports it; the end
  // time.
  if (g_host.worker_shutdown) g_host.worker_shutdown();
  g_host.end_time = host_now_seconds();
  g_host.end_cpu_time = host_thread_cpu_seconds();
  if (g_host.state_trace) {
    fclose(g_host.state_trace);
    g_host.state_trace = nullptr;
  }
  // 4-5: capture, the totals.
  capture_finish();
  host_log("exit: %s after %u frames", g_host.exit_reason ? g_host.exit_reason : "loop ended",
           g_host.frame_counter);
  const double seconds = g_host.end_time - g_host.start_time;
  const double cpu = g_host.end_cpu_time >= 0 && g_host.start_cpu_time >= 0
                         ? g_host.end_cpu_time - g_host.start_cpu_time
                         : -1.0;
  host_log("video totals: simulations=%u presentations=%llu seconds=%.3f", g_host.frame_counter,
           (unsigned long long)host_presentations(), seconds);
  host_log("frame service: implementation=%s seconds=%.9f fps=%.3f cpu_seconds=%.9f",
           g_runtime.renderer_name ? g_runtime.renderer_name() : "span-ppu", seconds,
           seconds > 0 ? g_host.frame_counter / seconds : 0.0, cpu);
  // 6: autosave into the first slot.
  if (g_host_settings.autosave && g_runtime.slot_command) g_runtime.slot_command(45);
  // 7: settings changed during the run.
  if (g_settings_changed) host_config_save(g_host.config_path);
  // 8: the battery save (the only place it is written).
  if (d->before_battery_save) d->before_battery_save();
  bool battery_saved = true;
  if (!(d->save_battery && d->save_battery() == 0) && g_runtime.battery_save) battery_saved = g_runtime.battery_save();
  // The save itself has said why, and whether an earlier one is kept.
  if (!battery_saved) host_log("battery save FAILED");
  else crash_note_battery_written();
  // 9: the frame-output counters of the present step. No enhanced or
  // external composition path exists in this build: a field is composed by
  // the title's hook, from the PPU picture, or from its two pictures when it
  // has hi-res lines.
  const uint64_t hires = present_hires_compositions(), game = present_game_compositions(),
                 presented = host_presentations();
  const uint64_t others = hires + game;
  fprintf(stderr,
          "{\"quillon_frame_outputs\":{\"enhanced_fields_produced\":0,\"enhanced_compositions\":0,"
          "\"game_compositions\":%llu,\"ppu_compositions\":%llu,\"external_compositions\":0,"
          "\"hires_compositions\":%llu}}\n",
          (unsigned long long)game, (unsigned long long)(presented > others ? presented - others : 0),
          (unsigned long long)hires);
  // 10-11: release in order.
  if (g_runtime.coverage_bundle_end) g_runtime.coverage_bundle_end(g_host.frame_counter);
  if (g_runtime.time_travel_stop) g_runtime.time_travel_stop();
  present_shutdown();
  // The sound stops at once; the window goes before the device's close,
  // which SDL holds for two of the device's buffers (a second with a large
  // one) whatever is queued.
  if (g_host.audio_device) audio_device_pause(true);
  if (g_output_ops.destroy) g_output_ops.destroy();
  if (g_runtime.hd_capture_free) g_runtime.hd_capture_free();
  if (g_host.window) {
    SDL_ShowCursor();
    SDL_DestroyWindow(g_host.window);
    g_host.window = nullptr;
  }
  if (g_host.audio_device) {
    audio_device_close();
    g_host.audio_device = 0;
    g_host.audio_stream = nullptr;
  }
  free(g_host.audio_block);
  g_host.audio_block = nullptr;
  SDL_Quit();
  host_platform_shutdown_hook();
  known_images_free(g_host.known_images, g_host.known_image_count);
  g_host.known_images = nullptr;
  g_host.known_image_count = 0;
  // 12: the in-game launcher's restart.
  if (g_host.restart) {
    const char* args[8];
    int n = 0;
    args[n++] = g_host.restart_into_launcher ? "--launcher" : "--no-launcher";
    if (g_host.options.config_path) {
      args[n++] = "--config";
      args[n++] = g_host.options.config_path;
    }
    if (g_host.restart_resume) {
      args[n++] = "--resume-state";
      args[n++] = g_host.restart_resume_path;
    }
    args[n++] = "--rom";
    args[n++] = g_host.restart_rom;
    if (!host_relaunch(n, args)) {
      host_log("in-game launcher: restart FAILED; start the game again");
      return 1;
    }
    host_log("in-game launcher: restarted");
  }
  // 13. A lost battery save is a failed run, whatever else went well.
  if (g_host.script_failed || script_screenshot_lost() || capture_failed()) return 3;
  if (g_host.selftest_failed) return 4;
  if (!battery_saved) return 1;
  return 0;
}

}  // namespace

extern "C" {

void host_launcher_run_set(HostLauncherRun run) { g_launcher_run = run ? run : run_launcher_standalone; }
void host_use_opengl_output(void) { use_opengl_presenter(); }


void host_platform_shutdown_hook(void) {}
void host_platform_present_hook(void) {}
void host_platform_command_hook(int which, int command) {
  (void)which;
  (void)command;
}
bool host_external_picture(const uint32_t** pixels, int32_t* width, int32_t* height) {
  (void)pixels;
  (void)width;
  (void)height;
  return false;
}

int host_use_opengl_for_session(void) {
  // The answers are title/screen.h's SCREEN_GL_*; the host does not include
  // the title.
  const HostSettings& s = g_host_settings;
  if (s.output_method == HOST_OUTPUT_SDL_SOFTWARE) return -1;
  const bool over_sdl = s.output_method != HOST_OUTPUT_OPENGL && !s.mode7_enabled;
  config_session_output_set(HOST_OUTPUT_OPENGL, "opengl");
  return over_sdl ? 1 : 0;
}
const char* host_renderer_setting(void) { return g_host_settings.renderer; }

int quillon_desktop_entry(const GameDescriptor* descriptor, int argc, char** argv) {
  // Only a title with a replay descriptor hands its command line to the
  // replay module; otherwise the status passes unchanged.
  const bool replay = descriptor && descriptor->replay_descriptor && g_runtime.replay_set_descriptor &&
                      g_runtime.replay_parse_args && g_runtime.replay_exit_code;
  usage_lists_replay(replay);
  if (!replay) return quillon_desktop_main(descriptor, argc, argv);
  g_runtime.replay_set_descriptor(descriptor->replay_descriptor);
  terminal_echo_begin();
  const bool parsed = g_runtime.replay_parse_args(&argc, argv);
  terminal_echo_end();
  if (!parsed) {
    fflush(stderr);
    return 2;
  }
  return g_runtime.replay_exit_code(quillon_desktop_main(descriptor, argc, argv));
}

}  // extern "C"

// Start-up, step by step: each answers -1 to go on, else the exit status.
namespace {

// The descriptor checked and installed.
int install_descriptor(const GameDescriptor* d, int argc, char** argv) {
  if (host_descriptor_check(d) != 0) return 2;

  // What the descriptor gives the host is derived once; a replay
  // descriptor adds the per-frame replay hooks.
  host_descriptor_install(d);
  if (d->replay_descriptor && g_runtime.replay_begin) {
    const HostLoopReplay hooks = {g_runtime.replay_begin, g_runtime.replay_end, g_runtime.replay_render_hook};
    host_loop_replay_set(&hooks);
  } else {
    host_loop_replay_set(nullptr);
  }
  set_game_action_count(d->game_action_count);
  const HostIdentity* id = host_identity();
  host_window_title_set(id->window_title);
  host_message_box_set(g_runtime.message_box ? g_runtime.message_box : message_box_sdl);
  g_host.exit_reason = "loop ended";

  g_host.argv0 = argc > 0 && argv ? argv[0] : nullptr;
  return -1;
}

// The run begins once its command line is taken: the session log, buffered
// output, the identity line and the crash report. The usage and a refused
// command line are answers, not runs, and write no file anywhere.
void begin_run(const GameDescriptor* d) {
  session_log_open("quillon", d->env_prefix);
  // A bad switch or number in the environment is said at the terminal too.
  env_value_warnings_to([](const char* line) { terminal_warn(stderr, "%s", line); });
  static char out_buf[4096], err_buf[4096];
  setvbuf(stdout, out_buf, _IOFBF, sizeof out_buf);
  setvbuf(stderr, err_buf, _IOFBF, sizeof err_buf);
  host_report_identity(d->display_name, host_identity()->version);  // logs "host_report: ..."
  host_install_crash_handlers();
  stop_signals_end_like_terminate();
}

int read_command_line(int* argc, char*** argv) {
  // No session log is open yet: refusals and warnings go to the user's own
  // stderr, the usage that --help asks for to stdout.
  {
    int status = host_command_line_step(argc, argv, &g_host.options);
    if (status >= 0) {
      fflush(stdout);
      fflush(stderr);
      return status;
    }
  }
  return -1;
}

// The input script is read with the command line: one it refuses ends the
// start as a refused command line does, before a window opens or any file
// (the session log, a save) is written.
int load_script(void) {
  // --input-script's frame-indexed presses, in a window as in a capture.
  if (const char* pads = g_host.options.input_script_path; pads && !input_script_load(pads)) {
    host_log("exit: input script refused (%s); the game did not start", pads);
    fflush(stdout);
    fflush(stderr);
    return 3;
  }
  const char* path = g_host.options.script_path;
  if (!path) return -1;
  script_load(path);
  if (!script_failed()) return -1;
  host_log("exit: script refused (%s); the game did not start", path);
  fflush(stdout);
  fflush(stderr);
  return 3;
}

// A capture asked for on the command line starts before anything else.
int start_capture(void) {
  const HostOptions& opt = g_host.options;
  {
    CaptureOptions co;
    capture_options_from_host(&opt, &co);
    co.script_path = nullptr;  // read with the command line
    terminal_echo_begin();
    g_host.capture_mode = capture_start(&co);
    terminal_echo_end();
    if (capture_failed()) {
      capture_finish();
      fflush(stderr);
      return 3;
    }
  }
  return -1;
}

// The settings folder, the title's switches, config.ini and the save folder,
// the audio path's hooks, migrations, gestures and coverage.
void load_settings(const GameDescriptor* d) {
  const HostOptions& opt = g_host.options;
  host_prepare_settings_dir(opt.config_path, g_host.argv0);

  enable_save_menu_pad(d->save_menu_pad != 0);
  use_function_key_layout(d->function_key_layout != 0);
  enable_launcher_shortcut(d->ingame_launcher != 0);
  enable_game_menu_shortcut(d->game_menu != nullptr);
  set_player_count(d->player_count);
  set_default_config_text(d->default_config_text);

  g_host.config_path = opt.config_path ? opt.config_path : "config.ini";
  config_ini_path_set(opt.config_path);
  // [KeyMap] takes SDL's names with the video driver's keymap, as
  // keybinds.ini does: a hotkey the launcher wrote by its label on the
  // user's layout ("Ö") is the same key on every start.
  input_use_sdl_key_names();
  // Reading the settings prints nothing but their problems.
  terminal_echo_begin();
  config_load(g_host.config_path);
  terminal_echo_end();
  if (d->has_rewind) g_host_settings.rewind_present = true;

  terminal_echo_begin();
  save_folder_step(d);
  terminal_echo_end();

  if (d->on_start) d->on_start();
  if (d->field_rate_override) {
    const double r = d->field_rate_override();
    if (r > 0) host_field_rate_set(r);
  }

  // The audio path logs through the host log and marks a volume change
  // as a setting to keep.
  {
    AudioHostOps ops = *audio_host_ops();
    ops.log = audio_log;
    ops.settings_changed = audio_settings_changed;
    audio_host_set_ops(&ops);
  }
  volume_set_setting(g_host_settings.volume);
  if (host_switches()->keymap_dump) config_keymap_dump();

  if (config_volume_keys_migrated()) {
    host_log("config: VolumeUp/VolumeDown moved from Shift+= / Shift+- to Keypad + / Keypad - "
             "(rewriting config.ini)");
    host_config_save(g_host.config_path);
  }
  if (config_deadzone_migrated()) {
    host_log("config: GamepadDeadzone moved from the former default 10000 (30%%) to %d (10%%) "
             "(rewriting config.ini)",
             3277);
    host_config_save(g_host.config_path);
  }

  host_log("config parsed: output=%d new_renderer=%d scale=%d fullscreen=%d audio=%d freq=%d samples=%d",
           g_host_settings.output_method, g_host_settings.new_renderer ? 1 : 0, g_host_settings.window_scale,
           g_host_settings.fullscreen, g_host_settings.enable_audio ? 1 : 0, g_host_settings.audio_freq,
           g_host_settings.audio_samples);
  {
    static PadGesture launcher_gesture;
    g_host.rewind_gesture.held = false;
    terminal_echo_begin();
    load_pad_gesture(&g_host.rewind_gesture.gesture, g_host_settings.rewind_gesture, "Select+R3", "rewind",
                     "RewindGesture");
    if (d->ingame_launcher)
      load_pad_gesture(&launcher_gesture, g_host_settings.launcher_gesture, "Select+L3", "launcher",
                       "LauncherGesture");
    terminal_echo_end();
  }

  // Coverage capture: the command line's expose flag wins over the
  // config's, and its capture value over CoverageCapture.
  if (opt.expose_coverage_mod) g_host_settings.expose_coverage_mod = true;
  if (g_runtime.coverage_configure)
    g_runtime.coverage_configure(g_host_settings.expose_coverage_mod ? 1 : 0, g_host_settings.coverage_capture,
                                 opt.coverage_capture);
}

// The known images and the mod runtime, with the features the title needs.
void start_mods(const GameDescriptor* d) {
  const HostOptions& opt = g_host.options;
  g_host.known_images = known_images_build(d, &g_host.known_image_count);
  if (g_runtime.mods_set_known_roms) g_runtime.mods_set_known_roms(g_host.known_images, g_host.known_image_count);

  g_host.mods_available = false;
  const char* mods_error = "the mod runtime is not part of this build";
  if (nonempty(d->game_id)) {
    char root[1024] = "", shipped[1024] = "";
    const bool have_root = mods_roots(opt.config_path != nullptr, root, sizeof root, shipped, sizeof shipped);
    if (have_root && g_runtime.mods_initialize) {
      if (g_runtime.mods_initialize(root, shipped, d->game_id, d->expected_sha256 ? d->expected_sha256 : "")) {
        g_host.mods_available = true;
        snprintf(g_host.mod_state_path, sizeof g_host.mod_state_path, "%s/state.toml", root);
        if (g_runtime.mods_launcher_provider) mods_set_aside_report(g_runtime.mods_launcher_provider());
      } else {
        mods_error = g_runtime.mods_last_error ? g_runtime.mods_last_error() : "";
        report_mods_unavailable(d, mods_error, root, shipped);
      }
    } else if (have_root) {
      report_mods_unavailable(d, mods_error, root, shipped);
    }
  }

  if (d->required_features) {
    if (!g_host.mods_available) {
      char text[512];
      snprintf(text, sizeof text, "Unable to start Mods: %s",
               g_runtime.mods_last_error ? g_runtime.mods_last_error() : mods_error);
      host_fatal(text);
    }
    bool all = d->required_features[0] == nullptr ||
               (g_runtime.mods_feature_count && g_runtime.mods_feature_count() >= 1 && g_runtime.mods_has_feature);
    for (const char* const* id = d->required_features; all && *id; id++) all = g_runtime.mods_has_feature(*id);
    if (!all)
      host_fatal(
          "Required mod files are missing. Extract the complete download into a new folder and try again. Keep your "
          "existing saves and settings.");
  }
}

// The game image: the command line's, the launcher's or the picker's.
// SDL's handlers make a stop signal a quit event (SIGHUP and the others
// pass through SIGTERM's).
bool stop_asked() {
  SDL_PumpEvents();
  return SDL_HasEvent(SDL_EVENT_QUIT);
}

int resolve_image(const GameDescriptor* d) {
  const HostOptions& opt = g_host.options;
  if (d->before_image_resolve) d->before_image_resolve();
  g_host.expected_parsed =
      parse_expected_digests(d->expected_sha256, d->expected_crc32, g_host.expected_sha256, &g_host.expected_crc32);

  const char* cli_image = nonempty(opt.image_path) ? opt.image_path : nullptr;
  static char default_image[HOST_PATH_MAX];
  default_image[0] = 0;
  if (!cli_image && nonempty(d->expected_file_name))
    find_default_image(d->expected_file_name, default_image, sizeof default_image);

  // Launcher decision.
  bool resolved = false;
  {
    const bool never = options_without_launcher(&opt) != nullptr;
    const char* hidden = window_system_hidden_driver(window_system_driver_env());
    const bool skip = never || (hidden && strcmp(hidden, "dummy") == 0) || opt.no_launcher || g_host.capture_mode ||
                      host_switches()->no_launcher || (!opt.launcher && cli_image);
    if (!skip && !opt.launcher && !cli_image && g_host_settings.skip_launcher) {
      char cached[HOST_PATH_MAX];
      if (rom_cfg_read(cached, sizeof cached) && cached[0]) {
        if (FILE* f = fopen(cached, "rb")) {
          fclose(f);
          snprintf(g_host.rom_path, sizeof g_host.rom_path, "%s", cached);
          host_log("launcher skipped (SkipLauncher=1, cached rom)");
          resolved = g_image_from_launcher = true;
        }
      }
    }
    if (!skip && !resolved) {
      // Steps 5-9.
      host_log("launcher: opening GUI");
      const int status = launcher_decision(d, cli_image, default_image, &resolved);
      g_image_from_launcher = true;
      if (status >= 0) {
        fflush(stdout);
        fflush(stderr);
        return status;
      }
    }
  }

  if (!resolved) {
    const char* image = cli_image ? cli_image : default_image[0] ? default_image : "";
    char* args[2] = {(char*)argv0_or_default(), (char*)image};
    RomCheck check = {};
    check.expected_sha256 = g_host.expected_parsed ? d->expected_sha256 : nullptr;
    check.known = g_host.known_images;
    check.known_count = g_host.known_image_count;
    check.game_name = d->display_name;
    check.note = nonempty(d->image_hint) ? d->image_hint : HOST_DEFAULT_IMAGE_HINT;
    // rom.cfg is written once the image has loaded (step 35).
    terminal_echo_begin();
    if (!g_host.capture_mode) set_helper_wait_service(stop_asked);
    const bool chosen = rom_choose_for_load(image[0] ? 2 : 1, args, g_host.rom_path, sizeof g_host.rom_path, &check);
    set_helper_wait_service(nullptr);
    // A stop signal while the chooser was open ends the start as it asked:
    // nothing loaded or remembered, and no usage, which nobody asked for.
    if (!chosen && !g_host.capture_mode && stop_asked()) {
      terminal_echo_end();
      host_log("exit: stop requested while the file chooser was open");
      fflush(stdout);
      fflush(stderr);
      return 0;
    }
    if (!chosen) {
      print_usage_default();
      fprintf(stderr, "\nYou must legally own a copy of %s.\n", d->display_name);
    }
    terminal_echo_end();
    if (!chosen) {
      fflush(stdout);
      fflush(stderr);
      return 1;
    }
  }
  return -1;
}

// Kept features the start leaves out: each line on the terminal and the
// message line, and in a box for a player at no terminal. False when a stop
// signal closed the box.
bool mods_left_out_tell(const char* lines) {
  std::string all = lines;
  if (!all.empty() && all.back() == '\n') all.pop_back();
  size_t start = 0;
  while (start <= all.size()) {
    const size_t end = std::min(all.find('\n', start), all.size());
    terminal_warn(stderr, "mods: %s\n", all.substr(start, end - start).c_str());
    start = end + 1;
  }
  fflush(stderr);
  // The box first: the message line's time starts when the game can show
  // it, not while the player reads the box.
  if (!g_host.capture_mode && !terminal_echo_available() && !isatty(STDERR_FILENO) && host_notice_box(all.c_str()) != 0)
    return false;
  char message[512];
  mods_left_out_message(lines, message, sizeof message);
  if (g_runtime.message_line) g_runtime.message_line(message, 10000);
  return true;
}

int commit_mods(void) {
  // The commit hands the MSU-1 pack over through the environment, so it
  // runs here, before SDL video and any thread of the game start.
  host_log("rom resolved: %s", ShownPath(g_host.rom_path).text);
  if (g_host.mods_available && g_runtime.mods_commit && !g_runtime.mods_commit(g_host.rom_path)) {
    terminal_warn(stderr, "mods: plan rejected: %s\n", g_runtime.mods_last_error ? g_runtime.mods_last_error() : "");
    fflush(stdout);
    fflush(stderr);
    return 1;
  }
  if (const char* left_out = g_host.mods_available && g_runtime.mods_left_out ? g_runtime.mods_left_out() : "";
      left_out[0] && !mods_left_out_tell(left_out)) {
    host_log("exit: stopped while the mods notice was shown; the game did not start");
    return 0;
  }

  if (const char* port = host_switches()->debug_port; port[0] && !parse_debug_port(port))
    terminal_warn(stderr, "[main] Ignoring invalid QUILLON_DEBUG_PORT='%s'\n", port);
  return -1;
}

// The window flags and audio settings settled, then SDL started.
// Pads on their own, right after the video and before the launcher: an
// unavailable gamepad driver is said once and the keyboard plays; the pads
// stay open from here into the game, so the pad chosen in the launcher keeps
// its SDL instance and is the one that plays.
void start_pads() {
  SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
  if (!SDL_InitSubSystem(SDL_INIT_GAMEPAD))
    terminal_warn(stderr, "Gamepads unavailable (%s); the keyboard still plays\n", SDL_GetError());
}

int start_sdl(bool* gl_fallback_allowed) {
  const HostOptions& opt = g_host.options;
  g_host.paused = opt.paused != 0;
  for (PadSlot& slot : g_pad_slots) slot.instance_id = -1;
  if (g_runtime.renderer_flags)
    g_runtime.renderer_flags((g_host_settings.new_renderer ? 1u : 0u) | (g_host_settings.no_sprite_limits ? 8u : 0u));

  *gl_fallback_allowed = false;
  g_host.window_flags = HOST_WINDOW_RESIZABLE;
  if (g_host.capture_mode) {
    g_host_settings.fullscreen = 0;
    g_host.window_flags = HOST_WINDOW_HIDDEN;
  } else {
    if (g_host_settings.fullscreen == 1 || g_host_settings.fullscreen == 2) g_host.window_flags ^= HOST_WINDOW_FULLSCREEN;
    if (host_switches()->window_hidden) {
      g_host_settings.fullscreen = 0;
      g_host.window_flags = (g_host.window_flags & ~HOST_WINDOW_FULLSCREEN) | HOST_WINDOW_HIDDEN;
    }
    *gl_fallback_allowed = true;
  }

  g_host_settings.window_scale = settings_window_scale(&g_host_settings);
  g_host_settings.audio_freq = settings_audio_freq(&g_host_settings);
  g_host_settings.audio_channels = settings_audio_channels(&g_host_settings);
  g_host_settings.audio_samples = settings_audio_samples(&g_host_settings);

  // Capture settles its output method and video driver first: SDL reads
  // its own copy of the environment, so the driver also goes in as a hint.
  if (g_host.capture_mode) {
    renderer_start(renderer_requested_index());
    if (const char* driver = capture_video_driver(g_host_settings.output_method == HOST_OUTPUT_OPENGL))
      SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, driver,
                              strcmp(driver, "dummy") == 0 ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL);
    if (g_host_settings.output_method != HOST_OUTPUT_OPENGL) g_host_settings.output_method = HOST_OUTPUT_SDL_SOFTWARE;
  }
  SDL_SetMainReady();
  // Video first and alone: an audio driver that cannot start must not stop
  // a game that asked for no sound, nor a missing gamepad driver one that
  // plays from the keyboard.
  if (!host_video_start()) return 1;
  if (!g_host.capture_mode && g_host_settings.enable_audio && !SDL_InitSubSystem(SDL_INIT_AUDIO))
    return audio_failed("Failed to start audio", false);
  {
    const char* v = SDL_GetCurrentVideoDriver();
    const char* a = SDL_GetCurrentAudioDriver();
    host_log("SDL init ok: video=%s audio=%s", v ? v : "(none)", a ? a : "(none)");
    post_mortem_set_sdl(SDL_VERSION, (uint32_t)SDL_GetVersion(), v, a);
  }
  return -1;
}

// Key bindings, the window size and the output method.
void plan_window(void) {
  const HostIdentity* id = host_identity();
  // SDL's names with the video driver's keymap: keybinds.ini may name a key
  // by its label on the user's layout.
  input_use_sdl_key_names();
  // Its refusals and clashes reach the terminal as config.ini's do.
  terminal_echo_begin();
  keybinds_load_file("keybinds.ini");
  terminal_echo_end();
  // A capture starts its video after the settings: their hotkeys are
  // named again with the keymap it has now.
  if (g_host.capture_mode) reload_keymap_section(g_host.config_path);

  if (g_host_settings.window_width && g_host_settings.window_height) {
    g_host.window_width = g_host_settings.window_width;
    g_host.window_height = g_host_settings.window_height;
  } else {
    const int32_t uw = host_window_unit_width(id->picture_width), uh = host_window_unit_height();
    const int32_t scale =
        g_host.capture_mode ? g_host_settings.window_scale : window_scale_opening(g_host_settings.window_scale, uw, uh);
    g_host.window_width = scale * uw;
    g_host.window_height = scale * uh;
  }
  if (g_host.capture_mode) capture_size_get(&g_host.window_width, &g_host.window_height);

  if (!g_host.capture_mode) renderer_start(renderer_requested_index());
  g_host.output_method = g_host_settings.output_method;
  if (g_host.output_method == HOST_OUTPUT_OPENGL) {
    // The presenter's install sets the core-profile 3.3 attributes.
    g_host.window_flags |= HOST_WINDOW_OPENGL;
    gl_set_swap_interval(gl_swap_interval_wish());
    use_opengl_presenter();
  } else {
    use_sdl_output();
  }
}

// The image read, prepared and loaded into the machine.
int load_image(const GameDescriptor* d) {
  // An image the cartridge loader would refuse (empty, too small) is
  // refused here; like a path that cannot be read it is the user's error,
  // which names the path and the reason and leaves no crash report.
  {
    char reason[256];
    if (!host_image_read(g_host.rom_path, &g_host.rom_bytes, &g_host.rom_size, reason, sizeof reason))
      image_refused(g_host.rom_path, reason);
    host_log("rom loaded: %llu bytes", (unsigned long long)g_host.rom_size);
  }

  if (d->prepare_content) {
    if (run_content_preparation(d->prepare_content_title, g_host.rom_path, d->prepare_content,
                                d->prepare_content_start_hidden != 0) == 0) {
      free(g_host.rom_bytes);
      g_host.rom_bytes = nullptr;
      return 0;
    }
  }

  if (d->on_image_loaded) d->on_image_loaded(g_host.rom_bytes, (uint32_t)g_host.rom_size);
  if (d->transform_image) {
    uint8_t* bytes = g_host.rom_bytes;
    uint64_t size = g_host.rom_size;
    const int ok = d->transform_image(&bytes, &size, g_host.rom_path, (uint32_t)g_host.rom_size);
    if (!ok || !bytes || size < 1 || size > 2147483647ull) {
      free(bytes);
      g_host.rom_bytes = nullptr;
      host_fatal("Unable to prepare the selected cartridge content");
    }
    g_host.rom_bytes = bytes;
    g_host.rom_size = size;
  }

  {
    const GameOps* ops = d->game_ops_getter ? d->game_ops_getter() : d->game_info;
    if (g_runtime.attach_ops) g_runtime.attach_ops(ops);
    if (g_runtime.msu_set_path) g_runtime.msu_set_path(g_host.rom_path);
    const bool ok = g_runtime.init && g_runtime.init(g_host.rom_bytes, g_host.rom_size);
    host_log("SnesInit: %s", ok ? "ok" : "FAILED");
    if (!ok) {
      const char* why = g_runtime.load_error ? g_runtime.load_error() : nullptr;
      image_refused(g_host.rom_path, nonempty(why) ? why : "the cartridge loader refused it");
    }
    // Only an image that loaded is remembered for the next start.
    rom_cfg_write(g_host.rom_path);
    // The load has said which chip is missing; a capture of such an image
    // would only record garbage.
    const char* missing = g_runtime.missing_coprocessor ? g_runtime.missing_coprocessor() : nullptr;
    if (missing)
      terminal_echo_line("Warning! This image needs the %s coprocessor, which this build lacks; it cannot run.",
                         missing);
    if (missing && g_host.capture_mode) {
      host_log("capture: the image needs the %s coprocessor, which this build lacks", missing);
      capture_finish();
      fflush(stdout);
      fflush(stderr);
      return 1;
    }
  }
  g_host.machine = g_runtime.machine;
  if (g_runtime.present_source) present_source_set(g_runtime.present_source);

  if (g_host.mods_available && g_runtime.mods_activate) g_runtime.mods_activate();
  if (d->coverage_bundle_wanted && d->coverage_bundle_wanted()) {
    const bool opened = g_runtime.coverage_bundle_begin && g_runtime.coverage_bundle_begin(d->game_info);
    if (!opened) host_fatal("Unable to create the coverage capture folder");
  }
  if (d->after_init) d->after_init();
  frame_blend_apply();
  if (g_runtime.time_travel_start) g_runtime.time_travel_start(d);
  return -1;
}

// Fullscreen at the start takes the path Alt+Return takes once the window
// exists: without a window manager the host covers the screen itself.
SDL_WindowFlags window_flags_at_creation() { return (SDL_WindowFlags)(g_host.window_flags & ~HOST_WINDOW_FULLSCREEN); }

// The window and its renderer (native SDL when desktop GL fails).
int make_window(const GameDescriptor* d, bool gl_fallback_allowed, const HostIdentity* id) {
  SDL_Window* window = SDL_CreateWindow(id->window_title, g_host.window_width, g_host.window_height,
                                        window_flags_at_creation());
  if (!window && gl_fallback_allowed && g_host.output_method == HOST_OUTPUT_OPENGL) {
    g_host.window_flags &= ~HOST_WINDOW_OPENGL;
    g_host.output_method = HOST_OUTPUT_SDL;
    g_host_settings.output_method = HOST_OUTPUT_SDL;
    use_sdl_output();
    window = SDL_CreateWindow(id->window_title, g_host.window_width, g_host.window_height,
                              window_flags_at_creation());
  }
  if (!window) {
    host_log("SDL_CreateWindow FAILED: %s", SDL_GetError());
    terminal_warn(stdout, "Failed to create window: %s\n", SDL_GetError());
    if (g_host.capture_mode && g_host.output_method == HOST_OUTPUT_OPENGL) report_capture_gl_unavailable();
    fflush(stdout);
    return 1;
  }

  g_host.window = window;
  if (d->on_window_created) d->on_window_created(window);
  SDL_SetWindowHitTest(window, hit_test, nullptr);
  host_log("window created: %dx%d flags=0x%x", g_host.window_width, g_host.window_height, g_host.window_flags);
  if (!g_output_ops.init(window)) {
    if (g_host.capture_mode || g_host.output_method != HOST_OUTPUT_OPENGL) {
      host_log("renderer init FAILED (output_method=%d)", g_host.output_method);
      terminal_echo_line("renderer init FAILED (output_method=%d)", g_host.output_method);
      if (g_host.capture_mode && g_host.output_method == HOST_OUTPUT_OPENGL) report_capture_gl_unavailable();
      fflush(stdout);
      fflush(stderr);
      return 1;
    }
    host_log("desktop GL unavailable; native SDL presentation");
    SDL_DestroyWindow(window);
    g_host.window = nullptr;
    g_host.window_flags &= ~HOST_WINDOW_OPENGL;
    window = SDL_CreateWindow(id->window_title, g_host.window_width, g_host.window_height,
                              window_flags_at_creation());
    g_host.output_method = HOST_OUTPUT_SDL;
    g_host_settings.output_method = HOST_OUTPUT_SDL;
    use_sdl_output();
    if (!window || !g_output_ops.init(window)) {
      host_log("renderer init FAILED (output_method=%d)", g_host.output_method);
      terminal_echo_line("renderer init FAILED (output_method=%d)", g_host.output_method);
      fflush(stdout);
      fflush(stderr);
      return 1;
    }
    g_host.window = window;
    SDL_SetWindowHitTest(window, hit_test, nullptr);
  }
  host_log("renderer initialized: %s", method_name(g_host.output_method));
  if (g_host.window_flags & HOST_WINDOW_FULLSCREEN) window_cover_set(window, true);
  return -1;
}

int open_window(const GameDescriptor* d, bool gl_fallback_allowed) {
  const HostIdentity* id = host_identity();
  // Up to the renderer's start, before any box that waits on the user.
  window_show_watch_begin(SDL_GetCurrentVideoDriver(), "");
  const int status = make_window(d, gl_fallback_allowed, id);
  window_show_watch_end();
  if (status >= 0) return status;
  // After PLAY no terminal shows a render driver's fallback: the box does.
  if (g_image_from_launcher && g_host.output_method != HOST_OUTPUT_OPENGL && sdl_output_fallback_line()[0] &&
      host_notice_box(sdl_output_fallback_line()) != 0) {
    host_log("exit: stopped while the renderer's notice was shown; the game did not start");
    return 0;
  }
  return -1;
}

int open_audio(void) {
  // The global lock is a process-wide recursive mutex that exists from
  // the start; no SPC player factory is offered by this build's titles.

  // Audio.
  if (g_host.capture_mode) {
    g_host.audio_mode = HOST_AUDIO_RUNNING;
    g_host.audio_rate = CAPTURE_SAMPLE_RATE;
    if (g_runtime.audio_output_rate) g_runtime.audio_output_rate(CAPTURE_SAMPLE_RATE);
    host_log("capture mode: audio mixed per frame at %d Hz", CAPTURE_SAMPLE_RATE);
  } else if (!g_host_settings.enable_audio) {
    host_log("audio disabled in config");
  } else {
    int count = 0;
    SDL_AudioDeviceID* devices = SDL_GetAudioPlaybackDevices(&count);
    host_log("audio outputs: %d device(s)", count);
    for (int i = 0; i < count && i < 8; ++i) {
      const char* name = SDL_GetAudioDeviceName(devices[i]);
      host_log("audio output[%d]: %s", i, name ? name : "(unnamed)");
    }
    SDL_free(devices);
    // Opens the stream (or ends the run with status 1), installs the
    // back-pressure hook, sets the output rate and the block buffer.
    // The device stays paused until the main loop's first pass resumes it.
    g_host.audio_rate = audio_device_open_paused(g_host_settings.audio_freq, g_host_settings.audio_samples);
    if (g_host.audio_rate <= 0) return audio_failed("Failed to open audio device", true);
    g_host.audio_stream = audio_device_stream();
    g_host.audio_device = 1;
    g_host.audio_mode = HOST_AUDIO_RUNNING;
    g_host.audio_channels = 2;
    g_host.frames_per_block = audio_frames_per_block();
    if (g_runtime.audio_output_rate) g_runtime.audio_output_rate(g_host.audio_rate);
  }
  return -1;
}

// A state the command line named that cannot be loaded is an error of the
// start: said at the terminal and in the log, and on the message line.
void start_state_refused(const char* what, const char* path, const char* then) {
  const char* why = load_state_reason();
  terminal_warn(stderr, "%s: %s (%s); %s\n", what, path, why, then);
  char toast[512];
  snprintf(toast, sizeof toast, "State not loaded: %.400s: %s", path, why);
  if (g_runtime.message_line) g_runtime.message_line(toast, 6000);
}

// The picture size, battery save, pads, autosave and the states to load.
int restore_saves(const GameDescriptor* d) {
  const HostOptions& opt = g_host.options;
  const HostIdentity* id = host_identity();
  g_picture_geometry.width = id->picture_width;
  g_picture_geometry.height = id->picture_height;
  g_picture_geometry.hmul = 1;
  g_picture_geometry.vmul = 1;
  make_dir("saves");
  if (!(d->load_battery && d->load_battery() == 0) && g_runtime.battery_load) g_runtime.battery_load();
  if (g_runtime.battery_on_disk) crash_note_battery_on_disk(g_runtime.battery_on_disk());
  // The virtual-pad self-test attaches its pad at the main loop's first step
  // and reassigns the pads then.
  gamepads_open_all();
  if (g_host_settings.autosave && g_runtime.slot_command) g_runtime.slot_command(25);

  // Either state the command line names: in a headless capture one that
  // cannot be loaded stops the run, which would capture the wrong game.
  const char* start_state = opt.resume_state_path ? opt.resume_state_path : opt.load_state_path;
  if (start_state) {
    const bool resume = opt.resume_state_path != nullptr;
    const bool ok = g_runtime.load_state && g_runtime.load_state(start_state);
    if (ok) timeline_changed();
    const ShownPath shown(start_state);
    if (ok) host_log("%s state loaded: %s", resume ? "resume" : "load", shown.text);
    else
      start_state_refused(resume ? "resume state FAILED to load (kept)" : "load state FAILED to load", shown.text,
                          g_host.capture_mode ? "the capture stops" : "the game starts from power-on");
    // The in-game launcher's restart state is used once.
    if (ok && resume) remove(start_state);
    if (!ok && g_host.capture_mode) {
      capture_finish();
      fflush(stdout);
      fflush(stderr);
      return 3;
    }
  }
  return -1;
}

// Scripts, frame dumps and the run's counters and traces.
int prepare_run(void) {
  const HostOptions& opt = g_host.options;
  const HostSwitches* sw = host_switches();
  if (sw->lua_port) {
    terminal_warn(stderr, "[lua] This build does not include local scripting control\n");
    fflush(stderr);
    return 1;
  }

  // The input script was parsed before the run began; the frame dump hooks
  // into the machine's per-frame work-RAM hook.
  if (opt.script_path) {
    // The pads the script presses count as connected.
    if (script_ports() & 1u) port1_presence_set(true);
    if (script_ports() & 2u) port2_presence_set(true);
  }
  if (opt.framedump_dir) {
    terminal_echo_begin();
    const bool dumping = framedump_start(opt.framedump_dir);
    terminal_echo_end();
    if (!dumping) {
      fflush(stdout);
      fflush(stderr);
      return 1;
    }
    if (g_runtime.frame_dump_hook_set) g_runtime.frame_dump_hook_set(framedump_wram);
  }
  if (g_runtime.frame_paced_crediting) g_runtime.frame_paced_crediting(true);

  g_host.frame_counter = 0;
  g_host.stop_frame = sw->run_frames;
  if (opt.exit_at_frame > 0) g_host.stop_frame = (uint32_t)opt.exit_at_frame;
  if (sw->state_trace[0]) g_host.state_trace = fopen(sw->state_trace, "w");
  g_host.state_trace_start_frame = sw->state_trace_start_frame;
  if (sw->host_profile >= 0) g_host.profiling = sw->host_profile != 0;
  if (sw->frame_timing) g_host.profiling = true;
  g_host.profile_start_frame = sw->profile_start_frame;
  if (g_host.profile_start_frame == 0) g_host.profile_start_frame = 1;
  g_host.start_time = host_now_seconds();
  g_host.start_cpu_time = host_thread_cpu_seconds();
  return -1;
}

}  // namespace

namespace {

// The message line's text as binding_lines_tell left it.
std::string g_binding_lines_told;

}  // namespace

extern "C" void binding_lines_tell(bool below) {
  const size_t n = binding_notes_count();
  if (n == 0) {
    // Lines a reading since has mended leave the window, whichever page of
    // them it shows now.
    const std::string now = toast_visible() ? hud_toast_text() : "";
    if (!now.empty() && g_binding_lines_told.ends_with(now)) toast_hide();
    g_binding_lines_told.clear();
    return;
  }
  std::string all;
  for (size_t i = 0; i < n; ++i) all += (i ? "\n" : "") + std::string(binding_notes_line(i));
  const int32_t ms = (int32_t)std::min<size_t>(8000 + 4000 * (n - 1), 20000);
  if (below) player_message_more(all.c_str(), ms);
  else player_message_show(all.c_str(), ms);
  g_binding_lines_told = hud_toast_text();
}

extern "C" {

int quillon_desktop_main(const GameDescriptor* d, int argc, char** argv) {
  int status;
  if ((status = install_descriptor(d, argc, argv)) >= 0) return status;
  host_switches_read();
  if ((status = read_command_line(&argc, &argv)) >= 0) return status;
  if ((status = load_script()) >= 0) return status;
  begin_run(d);
  if ((status = start_capture()) >= 0) return status;
  // A window's video first: without a display one line says why before
  // anything else is tried, and the launcher's window is opened and closed
  // while the host holds the display (host/loop/video_start.cpp).
  if (!g_host.capture_mode) {
    SDL_SetMainReady();
    if (!host_video_start()) {
      // The run report still goes where the run's files would, never the
      // folder the program happened to start in.
      host_settle_working_folder(g_host.options.config_path);
      fflush(stdout);
      return 1;
    }
    start_pads();
  }
  load_settings(d);
  start_mods(d);
  if ((status = resolve_image(d)) >= 0) return status;
  if ((status = commit_mods()) >= 0) return status;
  bool gl_fallback_allowed = false;
  if ((status = start_sdl(&gl_fallback_allowed)) >= 0) return status;
  plan_window();
  if ((status = load_image(d)) >= 0) return status;
  if ((status = open_window(d, gl_fallback_allowed)) >= 0) return status;
  if ((status = open_audio()) >= 0) return status;
  if ((status = restore_saves(d)) >= 0) return status;
  if ((status = prepare_run()) >= 0) return status;
  binding_lines_tell(true);
  // The pacer, rewind and the HUD belong to the main loop.
  host_log("entering main loop");
  fflush(stdout);
  fflush(stderr);
  host_main_loop();
  // A screenshot asked for in the loop's last pass (a script's screenshot
  // right before its quit) is written from the last picture before the exit.
  if (g_host.output_method == HOST_OUTPUT_OPENGL && gl_screenshot_pending()) present_picture();

  status = shutdown_sequence(d);
  free(g_host.rom_bytes);
  g_host.rom_bytes = nullptr;
  fflush(stdout);
  fflush(stderr);
  return status;
}

}  // extern "C"
