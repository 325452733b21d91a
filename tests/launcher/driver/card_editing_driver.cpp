// The launcher driver's in-process card-editing service and its drag.
#include "tests/launcher/driver/card_editing_driver.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/pages/saves/card_manager.h"
#include "launcher/pages/page_draws.h"
#include "launcher/shell/window.h"
#include "launcher/pages/saves/saves_page.h"
#include "launcher/ui/entry_points.h"
#include "tests/launcher/driver/test_panels.h"

namespace {

// view points into path and saves, so refresh() has to run after either changes and before the
// manager reads the card again.
struct Card {
  CardManagerCard view{};
  std::vector<CardManagerSave> saves;
  std::string path;
};

// The options, the frame hook, the service functions and the final report share this one record,
// which lives until the program ends.
struct Service {
  bool wanted = false;
  int drag_frame = -1;
  int frame = 0;
  Card cards[2];
  std::vector<std::string> log;
  CardManagerService table{};
  std::string status;  // the manager's, kept after each frame (the loop's end resets it)
  LauncherFrameHook previous = nullptr;
  void* previous_user = nullptr;
};

Service& service() {
  static Service s;
  return s;
}

// Writes 256 pixels of four bytes, 1,024 bytes in all, into one frame of the icon.
void fill_icon(CardManagerSave& s, int frame, ImU32 colour) {
  for (int i = 0; i < 256; ++i) std::memcpy(s.icon_frames[frame] + 4 * i, &colour, 4);
}

// The save keeps the pointers it is given. The callers pass string literals, which last for the
// whole run.
CardManagerSave save_named(const char* name, const char* title) {
  CardManagerSave s{};
  s.file_name = name;
  s.title = title;
  s.region = "NTSC-U";
  s.game_id = "SLUS-00001";
  s.raw_title = title;
  s.size = 8192;
  s.blocks = 1;
  return s;
}

// Counts one block for each save out of 15: two saves leave 13 free and give the mask (1 << 2) - 1
// = 3. The pointer to the saves is taken anew because push_back may move them.
void refresh(Card& c) {
  c.view.path = c.path.c_str();
  c.view.saves = c.saves.data();
  c.view.save_count = c.saves.size();
  c.view.free_blocks = 15 - (int32_t)c.saves.size();
  c.view.used_mask = (1u << c.saves.size()) - 1u;
}

void build() {
  Service& s = service();
  for (int i = 0; i < 2; ++i) {
    Card& c = s.cards[i];
    c.path = i == 0 ? "/cards/one.mcd" : "/cards/two.mcd";
    c.view.unavailable = "";
    c.view.note = "";
    c.view.present = c.view.valid = c.view.structure_valid = c.view.writable = 1;
    c.view.token = 1;
  }
  CardManagerSave alpha = save_named("ALPHA", "Alpha Save");
  // Two frames in plain red and green, so a change of frame is visible as a change of colour.
  alpha.icon_frame_count = 2;
  fill_icon(alpha, 0, IM_COL32(255, 0, 0, 255));
  fill_icon(alpha, 1, IM_COL32(0, 255, 0, 255));
  s.cards[0].saves = {alpha, save_named("BETA", "Beta Save")};
  // Comes after the saves are in place, since assigning them could move the storage that view
  // points to.
  for (Card& c : s.cards) refresh(c);
  s.table.version = 1;
  s.table.open = [] { return (void*)&service(); };
  s.table.close = [](void*) {};
  // An index other than 1 gives the first card, so the answer is never null.
  s.table.card = [](void*, int32_t i) -> const CardManagerCard* { return &service().cards[i == 1 ? 1 : 0].view; };
  // Logs each request before acting on it. Copy and save change the cards in memory; other
  // operations, and a copy whose index is past the end, are logged and answered with 1 but change
  // nothing.
  s.table.run = [](void*, const CardManagerRequest* r, char*, size_t) -> int32_t {
    Service& sv = service();
    const std::string path = r->path ? r->path : "";
    sv.log.push_back(std::to_string(r->operation) + " " + std::to_string(r->slot) + " " + std::to_string(r->target_slot) +
                     " " + path);
    Card& from = sv.cards[r->slot == 1 ? 1 : 0];
    if (r->operation == CARD_OP_COPY && r->save_index < from.saves.size()) {
      Card& to = sv.cards[r->target_slot == 1 ? 1 : 0];
      to.saves.push_back(from.saves[r->save_index]);
      to.view.unsaved = 1;
      ++to.view.token;
      refresh(to);
      refresh(from);
    } else if (r->operation == CARD_OP_SAVE) {
      from.view.unsaved = 0;
    }
    return 1;
  };
  s.table.backup_folder = [](void*, int32_t which) -> const char* { return which == 0 ? "/backups/a" : nullptr; };
}

// The n-th active window whose own name (its last part) starts with part.
ImGuiWindow* nth_window(const char* part, int n) {
  if (!ImGui::GetCurrentContext()) return nullptr;
  for (ImGuiWindow* w : GImGui->Windows) {
    // Dear ImGui names a child window after its parent, a slash, its own name and an id. Hence the
    // cut at the last slash and the comparison of the beginning only.
    const char* own = std::strrchr(w->Name, '/');
    own = own ? own + 1 : w->Name;
    // n goes down only for windows that match, because && stops before it otherwise: n = 1 returns
    // the second match.
    if (w->Active && std::strncmp(own, part, std::strlen(part)) == 0 && n-- == 0) return w;
  }
  return nullptr;
}

// The pointer moves too, as the script's clicks move it: the GUI's SDL
// layer reads the pointer's place while no button is held.
void push_mouse(LauncherWindow* window, Uint32 type, ImVec2 at) {
  SDL_WarpMouseInWindow(window->window, at.x, at.y);
  SDL_Event e{};
  e.type = type;
  const SDL_WindowID id = SDL_GetWindowID(window->window);
  if (type == SDL_EVENT_MOUSE_MOTION) {
    e.motion.windowID = id;
    e.motion.x = at.x;
    e.motion.y = at.y;
    // A motion event reports the button as held only once Dear ImGui has seen the press, so the
    // moves after step 1 count as a drag.
    if (ImGui::IsMouseDown(0)) e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.clicks = 1;
    e.button.x = at.x;
    e.button.y = at.y;
  }
  SDL_PushEvent(&e);
}

// One step of the drag per frame, from the first save row of card 1's
// table to the middle of card 2's pane.
void drag_step(LauncherWindow* window) {
  Service& s = service();
  // A drag_frame of -1 means that no drag was asked for.
  if (s.drag_frame < 0 || s.frame < s.drag_frame) return;
  const int step = s.frame - s.drag_frame;
  if (step > 7) return;
  ImGuiWindow* table = nth_window("saves", 0);
  ImGuiWindow* target = nth_window("card_body_", 1);
  // hook() counts on regardless, so a step without its windows is lost and not repeated. The drag
  // has to start at a frame where both are already drawn.
  if (!table || !target) return;
  const ImVec2 from(table->InnerRect.GetCenter().x, table->InnerRect.Min.y + ImGui::GetFrameHeight() + 10);
  const ImVec2 to = target->Rect().GetCenter();
  if (step == 0) push_mouse(window, SDL_EVENT_MOUSE_MOTION, from);
  if (step == 1) push_mouse(window, SDL_EVENT_MOUSE_BUTTON_DOWN, from);
  if (step >= 2 && step <= 6) {
    // Steps 2 to 6 give 0.2 to 1.0 of the way: from x = 100 to x = 300, step 2 is at 140 and step
    // 6 at 300.
    const float k = (float)(step - 1) / 5;
    push_mouse(window, SDL_EVENT_MOUSE_MOTION, ImVec2(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k));
  }
  if (step == 7) push_mouse(window, SDL_EVENT_MOUSE_BUTTON_UP, to);
}

// Passes the call on to the hook that was there before. Stage 0 then installs the service, makes
// the drag step and counts the frame; other stages only keep the status text for the report.
void hook(void* user, LauncherModel* model, LauncherWindow* window, int stage) {
  Service& s = service();
  if (s.previous) s.previous(s.previous_user, model, window, stage);
  (void)user;
  if (stage != 0) {
    s.status = card_manager_ui::status();
    return;
  }
  model->card_edit_service = &s.table;
  drag_step(window);
  ++s.frame;
}

// The saves page as the body (the PlayStation profile lists no dashboard
// pages).
void saves_page_panel(LauncherModel* m, const LauncherTheme* t) { draw_save_page(m, t); }

}  // namespace

LAUNCHER_TEST_PANEL("saves_page", saves_page_panel);

// Returns true when the argument was used. For --card-drag the index also moves on to the number,
// and without a number after it the option is not taken. The drag alone does not turn the service
// on.
bool card_editing_driver_option(int argc, char** argv, int* i) {
  if (std::strcmp(argv[*i], "--card-editing") == 0) {
    service().wanted = true;
    return true;
  }
  if (*i + 1 < argc && std::strcmp(argv[*i], "--card-drag") == 0) {
    service().drag_frame = std::atoi(argv[++*i]);
    return true;
  }
  return false;
}

// Has to run after the options are read, since it does nothing unless --card-editing was seen.
void card_editing_driver_setup() {
  Service& s = service();
  if (!s.wanted) return;
  build();
  // The earlier hook is saved before it is replaced, so that hook() can still call it.
  s.previous = launcher_frame_hook(&s.previous_user);
  launcher_set_frame_hook(hook, nullptr);
}

// Prints the requests in the order they came, then the last status kept, then the file names left
// on each card, so a copy shows up as a name added to the target's line.
void card_editing_driver_report() {
  Service& s = service();
  if (!s.wanted) return;
  for (const std::string& l : s.log) std::printf("card-request %s\n", l.c_str());
  std::printf("card-status %s\n", s.status.c_str());
  for (int i = 0; i < 2; ++i) {
    std::printf("card-saves %d", i);
    for (const CardManagerSave& v : s.cards[i].saves) std::printf(" %s", v.file_name);
    std::printf("\n");
  }
}
