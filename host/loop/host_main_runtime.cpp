#include "host/loop/host_main_runtime.h"
#include "replay/replay_session.h"

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <string>

#include "gpu/presenter/presenter.h"
#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/base/host_paths.h"
#include "host/base/terminal.h"
#include "host/capture/capture.h"
#include "host/loop/commands.h"
#include "host/diag/crash_source_exec.h"
#include "host/loop/guest_worker.h"
#include "host/config/host_config.h"
#include "host/loop/host_input.h"
#include "host/loop/host_main.h"
#include "host/loop/host_state.h"
#include "host/loop/ingame_launcher.h"
#include "host/ui/hud.h"
#include "host/config/image_file.h"
#include "host/loop/input_script_cmd.h"
#include "host/loop/main_loop.h"
#include "host/ui/modal.h"
#include "host/ui/player_message.h"
#include "host/video/player_view.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "host/video/present_state.h"
#include "host/loop/rewind_request.h"
#include "host/ui/save_menu.h"
#include "host/ui/save_menu_host.h"
#include "host/ui/selftest.h"
#include "host/diag/state_dump.h"
#include "host/loop/time_travel_host.h"
#include "mods/mod_runtime.h"
#include "replay/runahead.h"
#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/out/audio_out_host.h"
#include "runtime/audio/out/msu.h"
#include "runtime/console/apu_sync.h"
#include "runtime/console/cart.h"
#include "runtime/console/input.h"
#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/mmio.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/battery_rescue.h"
#include "runtime/console/savestate/save_owner.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/services/services.h"
#include "runtime/console/snes.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/coverage/coverage.h"
#include "runtime/exec/contract/game_ops.h"
#include "runtime/exec/init.h"
#include "runtime/file/user_folder.h"

namespace {

// Runs inside the crash handler: the line is formatted without stdio.
void execution_share(PmOut* out) {
  static char line[512];
  if (exec_execution_share_format(line, sizeof line) > 0) pm_puts(out, line);
}

// The PPU draws into this picture: 256 columns, row = line - 1 for lines
// 1-240; the host shows the first 224 rows.
uint32_t g_picture_buf[256 * 240];
// The title's PPU field dumps copy all 240 rows at this pitch.
static_assert(sizeof g_picture_buf == 1024 * 240, "the picture keeps 240 rows of 1,024 bytes");
// The second picture of hi-res lines: the even (sub-screen) column of each
// pair, the main picture holding the odd one.
uint32_t g_hires_buf[256 * 240];
uint32_t g_render_flags = 0;

// The HD renderer's line capture: one, kept attached to the PPU with the
// picture height while Mode7Enabled is on, the picture goes through OpenGL
// and the title gives no line history of its own; detached otherwise.
LineCapture* g_line_capture = nullptr;

int32_t capture_lines() {
  if (g_picture_geometry.height >= 1 && g_picture_geometry.height <= 240) return g_picture_geometry.height;
  const GameDescriptor* d = host_descriptor();
  return d && d->picture_height >= 1 && d->picture_height <= 240 ? d->picture_height : 224;
}

void line_capture_update(Ppu* ppu) {
  const GameDescriptor* d = host_descriptor();
  const bool wanted =
      g_host_settings.mode7_enabled && g_host.output_method == HOST_OUTPUT_OPENGL && !(d && d->hd_line_history);
  if (!wanted) {
    if (g_line_capture) line_capture_attach(g_line_capture, nullptr, 0);
    return;
  }
  if (!g_line_capture && !(g_line_capture = line_capture_create())) return;
  line_capture_set_scale(g_line_capture, (uint32_t)g_host_settings.mode7_supersample);
  line_capture_attach(g_line_capture, ppu, (uint32_t)capture_lines());
}

// The PPU's outputs, handed over before every field is drawn: its picture,
// then the hi-res picture (which also clears the field's hi-res flags). A
// title that composes the picture itself without a hi-res hook gets none.
void picture_outputs_set(Ppu* ppu) {
  ppu_set_output(ppu, g_picture_buf, 256 * 4, g_render_flags);
  const GameDescriptor* d = host_descriptor();
  const bool second = !(d && d->compose_picture && !d->compose_hires);
  ppu_set_hires_output(ppu, second ? g_hires_buf : nullptr, 256 * 4);
  line_capture_update(ppu);
}

// Players 3-8: the main thread sets their words while a guest worker may be
// running a field, so the words wait here and the thread that runs the next
// field hands them to the console (bit 16 marks a new word). The port count
// is read back the same way.
constexpr uint32_t kSeatNew = 0x10000;
std::atomic<uint32_t> g_seat_words[8];
std::atomic<int> g_seat_ports{2};

void attach(const GameOps* ops) { runtime_attach_ops(ops); }

bool init(const uint8_t* image, uint64_t size) {
  if (size > 0xFFFFFFFFull) return false;
  Snes* s = SnesInit(image, (uint32_t)size);
  if (!s) return false;
  if (s->ppu) picture_outputs_set(s->ppu);
  g_seat_ports.store(input_pad_count(), std::memory_order_relaxed);
  // Drawing is per thread: start-up's thread draws the pictures (every
  // field's thread sets it for itself, see machine_run_frame).
  ppu_set_draw_enabled(1);
  return true;
}

const char* missing_coprocessor() { return g_snes ? cart_missing_coprocessor(g_snes->cart) : nullptr; }
const char* load_error() { return snes_load_error(); }
// Start-up refuses a shorter image itself, before SnesInit.
static_assert(HOST_IMAGE_MIN_BYTES == SNES_IMAGE_MIN_BYTES, "the host and the loader agree on the smallest image");

void renderer_flags(uint32_t flags) {
  g_render_flags = flags;
  if (g_snes && g_snes->ppu) picture_outputs_set(g_snes->ppu);
}

const char* renderer_name() { return ppu_span_renderer_active() ? "span-ppu" : "reference"; }

// Start-up's and the exit's slots (the autosave): a save writes its
// thumbnail beside the state, as every other save does.
void slot_command(int command) {
  if (command >= 45 && command <= 64) {
    slot_save(command - 45);
  } else if (command >= 25 && command <= 44) {
    // An empty slot loads nothing and says so.
    if (slot_load(command - 25)) timeline_changed();
  }
}

void frame_paced(bool on) { apu_frame_paced_enable(on); }

void dump_hook(void (*hook)(uint32_t, const uint8_t*)) { run_frame_set_dump_hook(hook); }

void output_rate(double hz) { audio_set_output_rate(hz); }

// The battery save's notices (a save of the wrong size kept aside) reach the
// player's terminal too, also when the session log took stdout.
void saves_notice(const char* line) { terminal_warn(stdout, "%s\n", line); }
// What is not saved (with its reason, or another copy holds the saves) is
// said in the window too.
void saves_message(const char* line) { player_message_show(line, 8000); }

// The render-skip byte: hidden turbo fields draw no picture. Drawing is
// switched per thread, so the thread that runs a field applies it.
std::atomic<bool> g_render_skip{false};

void render_skip_set(bool skip) {
  g_render_skip.store(skip, std::memory_order_relaxed);
  ppu_set_draw_enabled(!skip);
}

void seats_apply() {
  for (int seat = 0; seat < 8; seat++) {
    const uint32_t w = g_seat_words[seat].exchange(0, std::memory_order_acq_rel);
    if (w & kSeatNew) input_set_pad(seat, (uint16_t)w);
  }
}

// A field without the drawing switch: run-ahead sets drawing per frame.
void machine_run_frame_only(uint32_t input) {
  seats_apply();
  run_frame(input);
  g_seat_ports.store(input_pad_count(), std::memory_order_relaxed);
}

void machine_run_frame(uint32_t input) {
  ppu_set_draw_enabled(!g_render_skip.load(std::memory_order_relaxed));
  machine_run_frame_only(input);
}

size_t machine_audio_pull(int16_t* stereo, size_t frames, int32_t) {
  // The output rate was set at start-up; the pull resamples to it and always
  // delivers the frames asked for.
  audio_output_pull(stereo, (int)frames, 2);
  return frames;
}

void machine_render(uint32_t) {
  if (g_snes && g_snes->ppu) picture_outputs_set(g_snes->ppu);
  if (g_game_ops && g_game_ops->render_frame) g_game_ops->render_frame();
}

uint32_t machine_epoch32() { return (uint32_t)machine_epoch(); }

const uint32_t* source_picture(int32_t* pitch) {
  *pitch = 256 * 4;
  return g_picture_buf;
}

// The PPU's own picture goes through the runtime's copy-and-dump, which
// writes the BMP dumps of QUILLON_FRAME_BMP*; other sizes are copied as the
// rows stand.
void source_copy_picture(uint32_t* destination, int32_t pitch, int32_t width, int32_t height) {
  if (width == 256 && height > 0 && height <= 240) {
    frame_copy_and_dump(destination, pitch, g_picture_buf, width, height);
    return;
  }
  for (int32_t y = 0; y < height && y < 240; y++)
    memcpy((uint8_t*)destination + (size_t)y * (size_t)pitch, g_picture_buf + (size_t)y * 256,
           (size_t)(width < 256 ? width : 256) * 4);
}

bool bundle_begin(const GameOps* info) {
  return info && coverage_bundle_begin(info->id ? info->id : "", info->save_prefix ? info->save_prefix : "") != 0;
}

uint32_t source_frame_counter() { return (uint32_t)runtime_frame_number(); }

const Ppu* source_ppu() { return g_snes ? g_snes->ppu : nullptr; }

bool source_hires_field(HiresField* out) {
  const Ppu* ppu = source_ppu();
  if (!ppu || !ppu_hires_lines_present(ppu)) return false;
  *out = HiresField{g_picture_buf, g_hires_buf, ppu->hires_flags, 256 * 4, 256 * 4, 256};
  return true;
}

int source_interlace_field() { return ppu_interlace_field(source_ppu()); }

// An epoch change (the loop clears the audio stream itself) drops the HD
// line capture's histories and starts a fresh rewind ring.
void machine_epoch_changed() {
  line_capture_clear(g_line_capture);
  time_travel_host_epoch_changed();
}

void line_capture_release() {
  line_capture_free(g_line_capture);
  g_line_capture = nullptr;
}

const HostLoopMachine kMachine = {machine_run_frame, machine_audio_pull, machine_render, machine_epoch32,
                                  machine_epoch_changed};
const LineHistory* source_line_history() { return g_line_capture ? line_capture_completed(g_line_capture) : nullptr; }
LineHistory* source_take_line_history() { return line_capture_take_completed(g_line_capture); }
const PresentSource kSource = {source_picture,       source_copy_picture, source_hires_field,
                               source_frame_counter, source_ppu,          source_interlace_field,
                               source_line_history,  source_take_line_history};

void seat_set(int seat, uint16_t word) {
  if (seat >= 0 && seat < 8) g_seat_words[seat].store(kSeatNew | word, std::memory_order_release);
}
int seat_ports() { return g_seat_ports.load(std::memory_order_relaxed); }
uint32_t seat_script(int seat, uint32_t frame) {
  return input_script_buttons(seat, (int64_t)frame);
}
const PadSeatSink kSeats = {seat_set, seat_ports, seat_script};

double frame_stretch() { return apu_frame_stretch(); }

// The features of the mod provider, as the launcher sees them: its count,
// and whether one of its feature records carries this id.
int32_t mods_listed_feature_count() {
  const RecompLauncherCModProvider* p = snes_mod_runtime_provider();
  return p && p->feature_count ? p->feature_count(p->context) : 0;
}
bool mods_listed_feature(const char* feature_id) {
  const RecompLauncherCModProvider* p = snes_mod_runtime_provider();
  if (!p || !p->feature_count || !p->feature_get || !feature_id) return false;
  const int32_t n = p->feature_count(p->context);
  for (int32_t i = 0; i < n; i++) {
    RecompLauncherCModFeature f;
    memset(&f, 0, sizeof f);
    if (p->feature_get(p->context, i, &f) && strncmp(f.feature_id, feature_id, sizeof f.feature_id) == 0)
      return true;
  }
  return false;
}

HostLoopOps g_loop_ops = {};

// The worker's job statistics: interpreted steps (replays included) and the
// replayed ones.
void bridge_counters(uint64_t* interpreted, uint64_t* replayed) {
  *interpreted = g_bridge_counters.steps;
  *replayed = g_bridge_counters.replayed_steps;
}
const GuestWorkerOps kWorker = {nullptr, bridge_counters};

// The commands and the input script over the machine.
void command_reset() { machine_reset(MACHINE_RESET_KEEP_SRAM); }
// The commands mark the timeline changed themselves after a load.
// A save command writes the slot's thumbnail beside the state, as the menu
// does.
// A state saved or loaded is said in the window, as its refusal is.
void slot_done(int slot, const char* quick, const char* numbered) {
  char line[48];
  if (slot == STATE_MENU_QUICK) snprintf(line, sizeof line, "%s", quick);
  else snprintf(line, sizeof line, numbered, slot + 1);
  player_message_show(line, 2000);
}
void command_slot(int command) {
  if (command >= 45 && command <= 64) {
    if (slot_save(command - 45)) slot_done(command - 45, "Quick state saved", "Slot %d saved");
  } else if (command >= 25 && command <= 44) {
    if (slot_load(command - 25)) slot_done(command - 25, "Quick state loaded", "Slot %d loaded");
  }
}
uint8_t* command_wram() { return g_snes ? g_snes->wram : nullptr; }
uint32_t command_frame() { return (uint32_t)runtime_frame_number(); }
int command_dump(const char* directory, const char* name, uint32_t frame) {
  return state_dump(directory, name, g_picture_buf, 256 * 4, 0, 224, frame);
}
bool command_speculating() { return speculation_active(); }
const CommandMachineOps kCommandMachine = {command_slot,       command_reset,       timeline_changed,
                                           command_wram,       command_frame,       command_dump,
                                           gl_request_screenshot, fps_display_toggle,  nullptr,
                                           time_travel_host_run_ahead_set, command_speculating,
                                           runahead_frames};

void loop_key_binding(const SDL_Event* event) { key_event_route(event); }
void loop_command(int action) { command_dispatch(action, true); }
bool loop_route_event(const SDL_Event*) {
  update_cursor_visibility(false);
  return false;
}
// The key commands of ports 1-2 join the frame's word beside the script's
// presses.
uint32_t loop_script_word(uint32_t) { return script_step() | command_key_word(); }
int loop_script_state() {
  if (!script_quit_requested()) return 0;
  if (script_failed()) g_host.script_failed = true;
  return script_failed() ? 2 : 1;
}
bool loop_game_menu() { return command_game_menu_take(); }
// Key ups during a modal screen still release held commands.
const ModalHostOps kModalHost = {key_event_route, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// The overlays: the HUD's frame-rate meter and turbo display, the field's
// picture for the save-state thumbnails, and the save-state menu.
void field_capture() { field_thumbnail(g_picture_buf, 256, 224); }
void loop_notice(const char* text) { toast_show(text, 8000); }
// What the boxes over the picture show, compared with the last call.
bool overlays_changed() {
  static std::string last;
  const char* fps = hud_fps_text();
  std::string now = fps ? fps : "";
  now += '\n';
  if (toast_visible()) now += hud_toast_text();
  now += '\n';
  if (volume_bar_visible()) now += std::to_string(volume_setting());
  if (now == last) return false;
  last = std::move(now);
  return true;
}
void use_overlays() {
  static const SaveMenuFileOps files = {save_folders_create, save_slot_path, savestate_save_file, savestate_load_file,
                                        savestate_load_file_error, save_folder_write_refused};
  state_menu_file_ops_set(&files);
  g_loop_ops.frame_rate_tick = hud_frame_tick;
  g_loop_ops.hud_turbo = turbo_indicator_set;
  g_loop_ops.after_field_capture = field_capture;
  g_loop_ops.notice = loop_notice;
  g_loop_ops.overlays_changed = overlays_changed;
  save_menu_host_install();
  // A volume change shows the volume bar.
  AudioHostOps audio = *audio_host_ops();
  audio.hud_show_volume = hud_show_volume;
  audio_host_set_ops(&audio);
}

// The virtual-pad self-test: its frame step in the loop, its pump steps in
// the save-state browser and the film strip, port 1's latched buttons; and
// the player views' close requests.
uint16_t latched_port1() { return g_snes ? g_snes->latchedButtons[0] : 0; }
void use_pad_selftest() {
  static ModalHostOps modal;
  modal = kModalHost;
  modal.selftest_step = selftest_pad_browser_step;
  modal_host_ops_set(&modal);
  g_loop_ops.selftest_step = selftest_pad_loop_step;
  selftest_pad_latched_source_set(latched_port1);
  RewindOps rewind = *rewind_ops();
  if (!rewind.selftest_step) {
    rewind.selftest_step = selftest_pad_rewind_step;
    rewind_ops_set(&rewind);
  }
  // A player view's close request is the view's, before command routing.
  g_loop_ops.route_event = [](const SDL_Event* event) { return player_view_close_event(event) || loop_route_event(event); };
}

}  // namespace

extern "C" const HostLoopOps* host_runtime_loop_ops(void) { return &g_loop_ops; }
extern "C" LineCapture* host_runtime_line_capture(void) { return g_line_capture; }
extern "C" const PadSeatSink* host_runtime_seat_sink(void) { return &kSeats; }
extern "C" const GuestWorkerOps* host_runtime_worker_ops(void) { return &kWorker; }

extern "C" void host_runtime_use_machine(void) {
  HostRuntime rt{};
  rt.attach_ops = attach;
  rt.init = init;
  rt.msu_set_path = msu_set_rom_path;
  rt.renderer_flags = renderer_flags;
  rt.renderer_name = renderer_name;
  rt.save_folder_set = save_folder_set_application;
  rt.battery_load = battery_load;
  saves_notice_set(saves_notice);
  saves_message_set(saves_message);
  // A battery save its own folder cannot take (a pulled stick) is kept in
  // the per-user data folder.
  char data[HOST_PATH_MAX], rescue[HOST_PATH_MAX];
  if (user_data_dir(data, sizeof data) && path_join(data, "unwritten-saves", rescue, sizeof rescue))
    battery_rescue_set_folder(rescue);
  rt.battery_save = battery_save;
  rt.battery_on_disk = battery_save_on_disk;
  rt.slot_command = slot_command;
  rt.load_state = savestate_load_file;
  rt.load_state_error = savestate_load_file_error;
  rt.message_line = toast_show;
  rt.frame_paced_crediting = frame_paced;
  rt.frame_dump_hook_set = dump_hook;
  rt.audio_output_rate = output_rate;
  rt.machine = &kMachine;
  rt.present_source = &kSource;
  rt.missing_coprocessor = missing_coprocessor;
  rt.load_error = load_error;
  rt.coverage_configure = coverage_configure;
  rt.mods_activate = snes_mod_runtime_activate_plugins_c;
  rt.mods_set_known_roms = snes_mod_runtime_set_known_roms;
  rt.mods_initialize = snes_mod_runtime_initialize_shipped_c;
  rt.mods_commit = snes_mod_runtime_commit_start_c;
  rt.mods_left_out = snes_mod_runtime_left_out_c;
  rt.mods_save_choices = snes_mod_runtime_save_preferences_c;
  rt.mods_launcher_provider = snes_mod_runtime_provider;
  rt.replay_set_descriptor = replay_set_descriptor;
  rt.replay_parse_args = replay_parse_args;
  rt.replay_exit_code = replay_exit_code;
  rt.replay_begin = replay_begin;
  rt.replay_end = replay_end;
  rt.replay_render_hook = replay_render_hook;
  rt.mods_last_error = snes_mod_runtime_last_error;
  rt.mods_feature_count = mods_listed_feature_count;
  rt.mods_has_feature = mods_listed_feature;
  rt.coverage_bundle_begin = bundle_begin;
  rt.coverage_bundle_end = coverage_bundle_end;
  rt.time_travel_start = time_travel_host_start;
  rt.time_travel_stop = time_travel_host_stop;
  rt.hd_capture_free = line_capture_release;
  rt.save_state = savestate_save_file_quiet;
  host_runtime_set(&rt);

  HostCrashSource crash;
  host_crash_source_exec(&crash);
  crash.execution_share = execution_share;
  host_crash_source_set(&crash);

  // The state trace reads the same registers and work RAM as the crash
  // report.
  g_loop_ops = HostLoopOps{};
  g_loop_ops.cpu_regs = crash.cpu_regs;
  g_loop_ops.wram = crash.wram;
  g_loop_ops.mods_transform_input = snes_mod_runtime_transform_input_c;
  g_loop_ops.frame_stretch = frame_stretch;
  g_loop_ops.render_skip_set = render_skip_set;
  g_loop_ops.key_binding = loop_key_binding;
  g_loop_ops.command = loop_command;
  g_loop_ops.route_event = loop_route_event;
  g_loop_ops.script_word = loop_script_word;
  g_loop_ops.script_state = loop_script_state;
  g_loop_ops.script_at_stop = script_stop_step;
  g_loop_ops.script_pokes = script_pokes_apply;
  g_loop_ops.game_menu_command = loop_game_menu;
  g_loop_ops.ingame_launcher = ingame_launcher_step;
  command_machine_ops_set(&kCommandMachine);
  commands_install();
  rewind_request_install();
  modal_host_ops_set(&kModalHost);
  use_overlays();
  use_pad_selftest();
  // Run-ahead's fields are the host's own (players 3-8 and the port count).
  time_travel_host_install(&g_loop_ops, machine_run_frame_only, g_picture_buf, 256, 224);
  host_loop_ops_set(&g_loop_ops);
  pad_seat_sink_set(&kSeats);
  guest_worker_ops_set(&kWorker);
}
