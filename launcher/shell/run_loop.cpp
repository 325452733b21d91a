// The launcher's frame loop: Dear ImGui over SDL3 and OpenGL 3, one GUI
// frame a pass, until an action is set or the window closes and no job runs.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"
#include "input/controller_mappings.h"
#include "input/gamepads.h"
#include "launcher/content/assets/assets.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/frame/cover_gallery.h"
#include "launcher/frame/game_panel_sources.h"
#include "launcher/frame/main_frame.h"
#include "launcher/frame/setup_wizard.h"
#include "launcher/launcher_outcome.h"
#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/players.h"
#include "launcher/netplay/moderation.h"
#include "launcher/pages/dashboard/cover_fetch.h"
#include "launcher/pages/controller/rebind.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/saves/card_manager_core.h"
#include "launcher/script/script.h"
#include "launcher/shell/backend_run.h"
#include "launcher/shell/capture_input.h"
#include "launcher/shell/entry_state.h"
#include "launcher/shell/frame_target.h"
#include "launcher/shell/helper_wait.h"
#include "launcher/shell/gui_backends.h"
#include "launcher/shell/pads_refresh.h"
#include "launcher/shell/pictures.h"
#include "launcher/shell/run_loop.h"
#include "launcher/shell/text_capture.h"
#include "launcher/text/fonts.h"
#include "launcher/ui/entry_points.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/window_metrics.h"

namespace {

// Points at the theme backend_run was given, from GUI set-up until just before its return; null
// otherwise, so current_theme() can give null.
const LauncherTheme* g_current_theme = nullptr;

// The number of passes to draw before the loop closes itself. Unset or not a number gives 0, and
// backend_run takes 0 or less as no limit.
long smoke_limit() {
  const char* smoke = std::getenv("KVT_SMOKE_FRAMES");
  return smoke ? std::strtol(smoke, nullptr, 10) : 0;
}

bool capture_active(const LauncherModel* m) { return m->capture_active || m->capture_shortcut || m->capture_hotkey; }

// Draws one of four things a frame. A running job's dialog takes the place of the launcher frame,
// so the pages' controls cannot be used under it.
void draw_frame(RunLoopState* s, const LauncherTheme* theme) {
  LauncherModel* m = s->model;
  if (s->commit_job.running) {
    const bool closing = s->commit_quit_after_job || s->window->quit_requested;
    // Told on every frame, so a close asked for while the job runs reaches it on the next one.
    mod_job_cancel_for_quit(&s->commit_job, closing);
    draw_job_progress_modal(theme, "Preparing game##launch_commit", "Preparing your game...", &s->commit_job,
                            closing);
  } else if (s->save_job.running) {
    draw_job_progress_modal(theme, "Native save##save_import",
                            s->save_job.kind == 2 ? "Importing your save..." : "Checking your save...",
                            &s->save_job, false);
  } else if (m->job_running) {
    draw_setup_wizard_modal(m, theme);
  } else {
    draw_launcher_frame(m, theme, (float)s->window->logical_width, (float)s->window->logical_height);
  }
}

// Step 18: one script step; while a job runs only window commands run.
void script_step(RunLoopState* s) {
  // A true result from the window-only tick is a request to stop, and each job takes it in its own
  // way: the save job is cancelled, the model's job gets a window quit, and the commit job is
  // followed by a quit.
  LauncherModel* m = s->model;
  if (s->save_job.running) {
    if (launcher_script_tick_window(s->window)) s->save_job.cancel = true;
  } else if (!s->commit_job.running) {
    if (m->job_running) {
      if (launcher_script_tick_window(s->window)) s->window->quit_requested = 1;
    } else {
      launcher_script_tick(s->window, m);
    }
  } else if (launcher_script_tick_window(s->window)) {
    s->commit_quit_after_job = true;
  }
}

// Covers the two jobs held in RunLoopState. The model's own job_running is not counted, so places
// that care about it test it as well.
bool jobs_running(const RunLoopState* s) { return s->commit_job.running || s->save_job.running; }

// Turns the way the loop ended into the final action that backend_run returns. An action already
// set wins over a quit request.
void settle(RunLoopState* s) {
  LauncherModel* m = s->model;
  if (s->window->quit_requested && m->action == LAUNCHER_ACTION_NONE) {
    // In this mode closing the window means launch, not quit, and the mods are committed before
    // the action is set.
    if (m->ingame_mode) {
      launcher_commit_mods_sync(m);
      m->action = LAUNCHER_ACTION_LAUNCH;
    } else {
      m->action = LAUNCHER_ACTION_QUIT;
    }
  }
  // A break can leave the loop with the model's job still running. No action is reported then, and
  // the controllers below are not committed.
  if (m->job_running) m->action = LAUNCHER_ACTION_NONE;
  if (m->action == LAUNCHER_ACTION_LAUNCH) launcher_script_carry_over();
  if (m->action == LAUNCHER_ACTION_LAUNCH || m->action == LAUNCHER_ACTION_RELAUNCH) {
    // Listed afresh, because backend_run closes the pads before it settles.
    GamepadInfo pads[8] = {};
    const int n = refresh_gamepads(pads, 8, 0);
    psx_commit_controllers(m, pads, n);
  }
}

}  // namespace

const LauncherTheme* current_theme() { return g_current_theme; }

// Runs on the calling thread until the launcher is done, then returns the model's final action; a
// null argument gives 2 before anything is set up. Each pass takes finished jobs, handles events,
// builds the GUI frame, starts armed jobs, renders, runs a script step and swaps, in that order.
int backend_run(LauncherWindow* window, LauncherModel* model, const LauncherTheme* theme) {
  if (!window || !model || !theme) return 2;
  RunLoopState s;
  s.window = window;
  s.model = model;
  // These addresses lie inside the local s, so the matching call with nulls has to run before this
  // function returns.
  launcher_publish_jobs(&s.commit_job, &s.save_job);
  launcher_boot_mark("qvx:backend_run:begin");

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  launcher_text_capture_reset();
  capture_input_reset();
  ImGuiIO& io = ImGui::GetIO();
  // Without a file name Dear ImGui neither reads nor writes its own settings file.
  io.IniFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // Pad navigation starts off; every pass decides it again once a pad has been seen.
  io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
  // Escape answers a dialog or goes back a page; it never drops the focus.
  io.ConfigNavEscapeClearFocusItem = false;
  const char* nav = std::getenv("KVT_NAV_ALWAYS");
  if (nav && nav[0] == '1') io.ConfigNavCursorVisibleAlways = true;

  g_current_theme = theme;
  launcher_gui_backends_init(window);
  launcher_boot_mark("qvx:imgui_gl_ready");

  launcher_load_pictures(model);
  // PlayStation titles show the game folder's cover in the box art's place.
  if (launcher_system_is_psx(model)) refresh_cover_texture(model);
  launcher_boot_mark("qvx:textures_loaded");
  std::string font_paths[4] = {resolve_asset_path("assets/fonts/LatoLatin-Regular.ttf"),
                               resolve_asset_path("assets/fonts/NotoSansJP-Subset.ttf"),
                               resolve_asset_path("assets/fonts/NotoSansSymbols2-Regular.ttf"),
                               resolve_asset_path("assets/fonts/OpenMoji-black-glyf.ttf")};
  // Only borrows the text of font_paths, which must outlive the loop, since the fonts are built
  // again whenever the display scale changes.
  const char* fonts[4] = {font_paths[0].c_str(), font_paths[1].c_str(), font_paths[2].c_str(),
                          font_paths[3].c_str()};

  launcher_script_begin();
  launcher_script_set_netplay_handler(netplay_script_command);
  launcher_script_set_play_gate(launcher_try_play);
  moderation_load(launcher_assets_root().c_str());

  const long limit = smoke_limit();
  long frames = 0;
  float font_scale = 0.0f;
  bool fonts_built = false, swapped = false;
  LauncherFrameTarget frame_target = {};
  launcher_helper_wait_begin(window, &frame_target);

  // While a job runs, neither a quit request nor a set action ends the loop: passes go on so that
  // its progress is drawn and its result taken.
  while ((model->action == LAUNCHER_ACTION_NONE && !window->quit_requested) || jobs_running(&s) || model->job_running) {
    launcher_poll_job(model);
    if (run_loop_take_save_job(&s)) break;
    if (run_loop_take_commit_job(&s)) break;
    // With a limit of 3, the fourth pass counts 4 and leaves before it draws. If a job is running
    // it is asked to stop instead, and the loop goes on until it has ended.
    if (limit > 0 && ++frames > limit) {
      if (s.commit_job.running) {
        s.commit_quit_after_job = true;
      } else if (s.save_job.running) {
        s.save_job.cancel = true;
      } else if (model->job_running) {
        window->quit_requested = 1;
      } else {
        window->quit_requested = 1;
        break;
      }
    }

    SDL_Event e;
    // Waits at most 16 ms for a first event, then empties the queue without waiting. An idle
    // launcher thus keeps drawing, about sixty passes a second, without spinning.
    bool have = SDL_WaitEventTimeout(&e, 16);
    while (have) {
      run_loop_event(&s, &e);
      have = SDL_PollEvent(&e);
    }

    // A close is withdrawn while the card manager has work pending, and that work is run. The
    // close is asked for again after the swap, once close_confirmed() agrees.
    if (!jobs_running(&s) && window->quit_requested && card_manager_ui::has_pending_work()) {
      window->quit_requested = 0;
      card_manager_ui::run_pending(model);
    }

    launcher_window_update_metrics(window);
    // Built on the first pass, on a change of scale, or when the fonts report themselves stale.
    // This stays ahead of ImGui::NewFrame so that fonts are not replaced in the middle of a GUI
    // frame.
    if (!fonts_built || window->display_scale != font_scale || launcher_fonts_stale()) {
      apply_theme_fonts_and_style(theme, fonts, window->display_scale);
      font_scale = window->display_scale;
      if (!fonts_built) launcher_boot_mark("qvx:fonts_built");
      fonts_built = true;
    }

    void* hook_user = nullptr;
    // Fetched anew each pass and called twice: with 0 before the GUI frame is built, and with 1
    // once it is rendered but not yet swapped.
    LauncherFrameHook hook = launcher_frame_hook(&hook_user);
    if (!jobs_running(&s)) {
      launcher_refresh_pads(s.model);  // step 7
      launcher_rebind_tick(model, SDL_GetTicksNS());
      if (hook && !model->setup_wizard_open) hook(hook_user, model, window, 0);
    }

    ImGui_ImplOpenGL3_NewFrame();
    // Off during a capture too, or the pad button being captured would also move the focus.
    const bool pad_nav = s.gamepad_seen && !jobs_running(&s) && !capture_active(model);
    if (pad_nav)
      io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    else
      io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;

    // The request does not advance while a save job runs, so a pending launch waits for the save
    // to finish.
    if (!s.save_job.running && launcher_advance_launch_request(model))
      launcher_set_launch_ready(model, launcher_start_play(model));

    // The SDL3 back end fills in the GUI's display size and pad input here. The two launcher calls
    // come after that, and before ImGui::NewFrame takes the values up.
    ImGui_ImplSDL3_NewFrame();
    qvx_sync_window_metrics(window);
    capture_input_hide_from_gui();
    ImGui::NewFrame();

    draw_frame(&s, theme);
    if (!jobs_running(&s)) card_manager_ui::draw(model);
    ImGui::Render();

    // Gathered once the frame is built, so the popup and active widget answers are this frame's,
    // not the last one's.
    ModJobFrame idle;
    idle.save_job_running = s.save_job.running;
    idle.save_request_pending = model->save_import_pending != 0 || model->save_import_state == 2;
    idle.window_closing = window->quit_requested;
    idle.widget_active = ImGui::IsAnyItemActive();
    idle.popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    if (mod_job_may_prepare_ahead(&s.commit_job, model, idle)) mod_job_prepare_ahead(&s.commit_job, model);
    mod_job_start_if_armed(&s.commit_job, window->quit_requested, &s.commit_quit_after_job);

    // Stays bound through the render, the second hook call and the script step, so a shot taken
    // there reads the finished picture before the swap.
    launcher_frame_target_begin(&frame_target, window->pixel_width, window->pixel_height);
    glViewport(0, 0, window->pixel_width, window->pixel_height);
    glClearColor(theme->background.r, theme->background.g, theme->background.b, theme->background.a);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    if (hook && !s.save_job.running) hook(hook_user, model, window, 1);
    script_step(&s);

    // Step 19: the save request word (from the save-import review) arms the
    // save job, whose thread starts here.
    if (!jobs_running(&s)) run_loop_take_save_request(&s);
    // Cancel is set before start(), so a save armed while the launcher is closing has it from its
    // thread's first moment.
    if (s.save_job.start_pending) {
      if (window->quit_requested || model->action == LAUNCHER_ACTION_QUIT) s.save_job.cancel = true;
      s.save_job.start();
    }
    if (!jobs_running(&s)) launcher_start_pending_resource_import(model);

    launcher_frame_target_end(&frame_target);
    launcher_window_swap(window);
    // The desktop platform has no card file service: a pending card file
    // selection is answered with its error text in the manager's status.
    if (!jobs_running(&s)) serve_card_file_selection(nullptr, card_manager_ui::set_status);
    if (!jobs_running(&s) && card_manager_ui::close_confirmed()) window->quit_requested = 1;
    if (!swapped) launcher_boot_mark("qvx:first_swap");
    swapped = true;
  }

  // Has to come before the frame target is released, as a helper wait would still draw the kept
  // frame from it.
  launcher_helper_wait_end();
  launcher_boot_mark("qvx:action_requested");
  card_manager_ui::reset();
  gamepads_close_all();
  launcher_boot_mark("qvx:input_closed");
  cover_gallery_release();
  game_panel_sources_release();
  // Textures and the framebuffer are released first, then the back ends, which need the GUI
  // context, and that context last.
  launcher_release_pictures();
  launcher_frame_target_release(&frame_target);
  launcher_gui_backends_shutdown();
  ImGui::DestroyContext();
  launcher_boot_mark("qvx:backend_closed");
  settle(&s);

  launcher_publish_jobs(nullptr, nullptr);
  // The job lives in the local s, so its thread must be joined before the return. Asking it to
  // cancel first spares the join from waiting out the whole job.
  if (s.save_job.running || s.save_job.thread.joinable()) s.save_job.cancel = true;
  s.save_job.join();
  mod_job_shutdown(&s.commit_job);
  g_current_theme = nullptr;
  return model->action;
}
