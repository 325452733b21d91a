// The launcher's frame loop: Dear ImGui over SDL3 and OpenGL 3, one GUI
// frame a pass, until an action is set or the window closes and no job runs.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "gpu/image/image_texture.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"
#include "input/controller_mappings.h"
#include "input/gamepads.h"
#include "input/snes_pads.h"
#include "launcher/content/assets.h"
#include "launcher/frame/main_frame.h"
#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/players.h"
#include "launcher/pages/page_draws.h"
#include "launcher/script/script.h"
#include "launcher/shell/backend_run.h"
#include "launcher/shell/entry_state.h"
#include "launcher/shell/gui_backends.h"
#include "launcher/shell/run_loop.h"
#include "launcher/shell/text_capture.h"
#include "launcher/text/emoji.h"
#include "launcher/text/fonts.h"
#include "launcher/ui/entry_points.h"
#include "launcher/ui/window_metrics.h"

namespace {

const LauncherTheme* g_current_theme = nullptr;

enum Picture {
  kBoxArt,
  kPad,
  kPad2,
  kPad3,
  kBrand,
  kWordmark,
  kCartFirst,
  kVerdictFirst = kCartFirst + 5,
  kMemcard = kVerdictFirst + 4,
  kPictureCount
};
UiTexture g_pictures[kPictureCount];

UiTexture load_asset(const char* relative, bool keyed_unless_direct) {
  const std::string path = resolve_asset_path(relative);
  if (!keyed_unless_direct) return load_texture(path.c_str());
  return asset_loads_directly(path.c_str()) ? load_texture(path.c_str()) : load_texture_keyed(path.c_str(), 24);
}

std::string img(const char* name) { return std::string("assets/img/") + name; }

// Start-up step 5: the launcher's pictures against the assets root.
void load_pictures(const LauncherModel* m) {
  g_pictures[kBoxArt] = load_texture(resolve_asset_path("assets/img/boxart.tga").c_str());
  g_pictures[kPad] = load_asset(img("pad.tga").c_str(), true);
  g_pictures[kBrand] = load_asset("assets/img/brand_game.tga", false);
  if (!g_pictures[kBrand].texture) g_pictures[kBrand] = load_asset("assets/img/brand_mark.tga", false);
  if (m->pak_port_count > 0) {
    const char* carts[5] = {"cart_empty.tga", "cart_red.tga", "cart_blue.tga", "cart_yellow.tga", "cart_green.tga"};
    for (int i = 0; i < 5; ++i) g_pictures[kCartFirst + i] = load_asset(img(carts[i]).c_str(), false);
  }
  const char* verdicts[4] = {"verdict_ok.tga", "verdict_warn.tga", "verdict_bad.tga", "verdict_none.tga"};
  for (int i = 0; i < 4; ++i) g_pictures[kVerdictFirst + i] = load_asset(img(verdicts[i]).c_str(), false);
  g_pictures[kMemcard] = load_asset("assets/img/memcard.tga", false);
  const std::string flags = resolve_asset_path("assets/img/flags.png");
  if (!load_flag_atlas(flags.c_str()) && !SDL_GetPathInfo(flags.c_str(), nullptr))
    std::fprintf(stderr, "[qvx] no flag sheet at assets/img/flags.png; flags fall back to the emoji provider\n");
}

void release_pictures() {
  for (UiTexture& t : g_pictures) release_texture(&t);
}

// The platform back end takes the desktop's pointer every frame while the
// window has the keyboard focus, in window units; the GUI lays out in
// logical units, so at a pixel ratio other than 1 the same position is
// given again, divided.
void logical_pointer(const LauncherWindow* w) {
  const float r = w->pixel_ratio;
  if (r == 1.0f || r <= 0.0f || SDL_GetKeyboardFocus() != w->window) return;
  if (SDL_GetGlobalMouseState(nullptr, nullptr) != 0) return;  // a held button: the events carry it
  float gx = 0, gy = 0;
  int wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(w->window, &wx, &wy);
  ImGui::GetIO().AddMousePosEvent((gx - wx) / r, (gy - wy) / r);
}

long smoke_limit() {
  const char* smoke = std::getenv("KVT_SMOKE_FRAMES");
  return smoke ? std::strtol(smoke, nullptr, 10) : 0;
}

bool capture_active(const LauncherModel* m) { return m->capture_active || m->capture_shortcut || m->capture_hotkey; }

// Step 7: the pads, their players, and the host's hook.
void refresh_pads(RunLoopState* s) {
  GamepadInfo pads[8] = {};
  const int n = refresh_gamepads(pads, 8, 0);
  LauncherModel* m = s->model;
  if (m->system && m->system->id && std::strcmp(m->system->id, "wii") == 0) launcher_match_gamepads(m, pads, n);
  psx_assign_gamepads(m, pads, n);
  snes_assign_gamepads(m, pads, n);
}

void draw_frame(RunLoopState* s, const LauncherTheme* theme) {
  LauncherModel* m = s->model;
  if (s->commit_job.running) {
    if ((s->commit_job.cancel || s->window->quit_requested) && s->commit_job.cancellable) s->commit_job.cancel = true;
    float progress;
    {
      std::lock_guard<std::mutex> lock(s->commit_job.mutex);
      progress = s->commit_job.progress;
    }
    draw_job_progress_modal("Preparing game##launch_commit", "Preparing your game...", progress,
                            s->commit_job.cancel);
  } else if (s->save_job.running) {
    float progress;
    {
      std::lock_guard<std::mutex> lock(s->save_job.mutex);
      progress = s->save_job.progress;
    }
    draw_job_progress_modal("Native save##save_import",
                            s->save_job.kind == 2 ? "Importing your save..." : "Checking your save...", progress,
                            false);
  } else if (m->job_running) {
    draw_setup_wizard_modal(m, theme);
  } else {
    draw_launcher_frame(m, theme, (float)s->window->logical_width, (float)s->window->logical_height);
  }
}

// Step 18: one script step; while a job runs only window commands run.
void script_step(RunLoopState* s) {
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
    s->commit_job.cancel = true;
  }
}

bool jobs_running(const RunLoopState* s) { return s->commit_job.running || s->save_job.running; }

void settle(RunLoopState* s) {
  LauncherModel* m = s->model;
  if (s->window->quit_requested && m->action == 0) {
    if (m->ingame_mode) {
      launcher_commit_mods_sync(m);
      m->action = 1;
    } else {
      m->action = 2;
    }
  }
  if (m->job_running) m->action = 0;
  if (m->action == 1) launcher_script_carry_over();
  if (m->action == 1 || m->action == 3) {
    GamepadInfo pads[8] = {};
    const int n = refresh_gamepads(pads, 8, 0);
    psx_commit_controllers(m, pads, n);
  }
}

}  // namespace

const LauncherTheme* current_theme() { return g_current_theme; }

int backend_run(LauncherWindow* window, LauncherModel* model, const LauncherTheme* theme) {
  if (!window || !model || !theme) return 2;
  RunLoopState s;
  s.window = window;
  s.model = model;
  launcher_publish_jobs(&s.commit_job, &s.save_job);
  launcher_boot_mark("qvx:backend_run:begin");

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  launcher_text_capture_reset();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
  const char* nav = std::getenv("KVT_NAV_ALWAYS");
  if (nav && nav[0] == '1') io.ConfigNavCursorVisibleAlways = true;

  g_current_theme = theme;
  launcher_gui_backends_init(window);
  launcher_boot_mark("qvx:imgui_gl_ready");

  load_pictures(model);
  launcher_boot_mark("qvx:textures_loaded");
  std::string font_paths[4] = {resolve_asset_path("assets/fonts/LatoLatin-Regular.ttf"),
                               resolve_asset_path("assets/fonts/NotoSansJP-Subset.ttf"),
                               resolve_asset_path("assets/fonts/NotoSansSymbols2-Regular.ttf"),
                               resolve_asset_path("assets/fonts/OpenMoji-black-glyf.ttf")};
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

  while ((model->action == 0 && !window->quit_requested) || jobs_running(&s) || model->job_running) {
    launcher_poll_job(model);
    if (run_loop_take_save_job(&s)) break;
    if (run_loop_take_commit_job(&s)) break;
    if (limit > 0 && ++frames > limit) {
      if (s.commit_job.running) {
        s.commit_job.cancel = true;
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
    bool have = SDL_WaitEventTimeout(&e, 16);
    while (have) {
      run_loop_event(&s, &e);
      have = SDL_PollEvent(&e);
    }

    if (!jobs_running(&s) && window->quit_requested && card_manager_ui::has_pending_work()) {
      window->quit_requested = 0;
      card_manager_ui::run_pending(model);
    }

    launcher_window_update_metrics(window);
    if (!fonts_built || window->display_scale != font_scale || launcher_fonts_stale()) {
      apply_theme_fonts_and_style(theme, fonts, window->display_scale);
      font_scale = window->display_scale;
      if (!fonts_built) launcher_boot_mark("qvx:fonts_built");
      fonts_built = true;
    }

    void* hook_user = nullptr;
    LauncherFrameHook hook = launcher_frame_hook(&hook_user);
    if (!jobs_running(&s)) {
      refresh_pads(&s);
      if (hook && !model->setup_wizard_open) hook(hook_user, model, window, 0);
    }

    ImGui_ImplOpenGL3_NewFrame();
    const bool pad_nav = s.gamepad_seen && !jobs_running(&s) && !capture_active(model);
    if (pad_nav)
      io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    else
      io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;

    if (!s.save_job.running && launcher_advance_launch_request(model))
      launcher_set_launch_ready(model, launcher_start_play(model));

    ImGui_ImplSDL3_NewFrame();
    logical_pointer(window);
    qvx_sync_window_metrics(window);
    ImGui::NewFrame();

    draw_frame(&s, theme);
    if (!jobs_running(&s)) card_manager_ui::draw(model);
    ImGui::Render();

    if (!jobs_running(&s) && model->action == 0) {
      if (window->quit_requested && s.commit_job.start_pending) {
        s.commit_job.cancel = true;
      } else if (launcher_game_path(model)[0] && !model->job_running &&
                 model->current_view != LAUNCHER_VIEW_NETPLAY && model->current_view != LAUNCHER_VIEW_LOBBY &&
                 model->current_view != LAUNCHER_VIEW_NETPLAY_MODE && model->current_view != LAUNCHER_VIEW_SIGN_IN &&
                 !ImGui::IsAnyItemActive() && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
        const int r = s.commit_job.prepare_if_changed(model->mod_provider, model->ingame_mode, launcher_game_path(model));
        if (r == 3) {
          launcher_copy_text(model->status_line, sizeof model->status_line, s.commit_job.error.c_str());
          launcher_set_view(model, LAUNCHER_VIEW_MODS);
        } else if (r == 1) {
          model->status_line[0] = 0;
        }
      }
    }
    if (s.commit_job.start_pending) {
      if (window->quit_requested) s.commit_job.cancel = true;
      s.commit_job.start();
    }

    glViewport(0, 0, window->pixel_width, window->pixel_height);
    glClearColor(theme->background.r, theme->background.g, theme->background.b, theme->background.a);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    if (hook && !s.save_job.running) hook(hook_user, model, window, 1);
    script_step(&s);

    // Step 19: the save request word comes with the save-import review; a
    // page that armed the save job gets its thread started here.
    if (s.save_job.start_pending) {
      if (window->quit_requested || model->action == 2) s.save_job.cancel = true;
      s.save_job.start();
    }
    if (!jobs_running(&s)) launcher_start_pending_resource_import(model);

    launcher_window_swap(window);
    if (!jobs_running(&s) && card_manager_ui::close_confirmed()) window->quit_requested = 1;
    if (!swapped) launcher_boot_mark("qvx:first_swap");
    swapped = true;
  }

  launcher_boot_mark("qvx:action_requested");
  card_manager_ui::reset();
  gamepads_close_all();
  launcher_boot_mark("qvx:input_closed");
  release_pictures();
  launcher_gui_backends_shutdown();
  ImGui::DestroyContext();
  launcher_boot_mark("qvx:backend_closed");
  settle(&s);

  launcher_publish_jobs(nullptr, nullptr);
  if (s.save_job.running || s.save_job.thread.joinable()) s.save_job.cancel = true;
  s.save_job.join();
  if (s.commit_job.cancellable) s.commit_job.cancel = true;
  s.commit_job.join();
  g_current_theme = nullptr;
  return model->action;
}
