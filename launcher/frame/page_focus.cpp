#include "launcher/frame/page_focus.h"

#include "imgui_internal.h"

namespace {

int g_last_view = -1;
int g_last_frame = -1;
// Frames left to ask for the focus: a page's regions hold no controls in
// the frame they first appear, so the request is made again the next one.
int g_pending = 0;
// Frames left in which PLAY takes the focus at a run's start: the window's
// own first focus lands a frame late and would only draw the ring.
int g_start = 0;

// A tabbing request from the API that lands on the first navigable item
// drawn after it (disabled ones are passed over) and shows the ring. It
// focuses only: a text field does not start editing.
void focus_next_item() {
  ImGuiContext& g = *GImGui;
  // The old focus is let go first: met later in the frame (PLAY in the
  // footer) it would take its window back and drop the request.
  g.NavId = 0;
  ImGui::SetNavWindow(ImGui::GetCurrentWindow());
  ImGui::NavMoveRequestSubmit(ImGuiDir_None, ImGuiDir_Down, ImGuiNavMoveFlags_IsTabbing | ImGuiNavMoveFlags_FocusApi,
                              ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
  g.NavTabbingDir = 1;
  g.NavTabbingCounter = 1;
}

}  // namespace

void page_focus_tab_moves_only() {
  ImGuiContext& g = *GImGui;
  if ((g.NavMoveFlags & ImGuiNavMoveFlags_IsTabbing) && !(g.NavMoveFlags & ImGuiNavMoveFlags_FocusApi))
    g.NavMoveFlags &= ~ImGuiNavMoveFlags_Activate;
}

void page_focus_begin(int view) {
  // A run's first frame (a new GUI context, or frames not drawn between)
  // keeps the library's own default focus (PLAY).
  const int frame = ImGui::GetFrameCount();
  const bool changed = g_last_frame + 1 == frame && g_last_view != view;
  if (g_last_frame + 1 != frame) g_start = 3;
  else if (g_start > 0) --g_start;
  g_last_view = view;
  g_last_frame = frame;
  if (changed) g_pending = 2;
  if (g_pending == 0) return;
  --g_pending;
  if (!ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) focus_next_item();
}

bool page_focus_run_start() {
  return g_start > 0 && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}
