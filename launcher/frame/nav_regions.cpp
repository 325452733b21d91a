#include "launcher/frame/nav_regions.h"

#include <initializer_list>

#include "imgui_internal.h"

namespace {

struct Regions {
  ImGuiID window[3] = {0, 0, 0};
  bool body_above = false, body_below = false;  // the body can scroll that way
  bool pushed = false;
  // A move out of the body held back while the body could still scroll
  // that way; when it found nothing in the body either, it is made again
  // the next frame with the way out open.
  ImGuiDir held_dir = ImGuiDir_None;
  ImGuiID held_from = 0;
  bool retry = false;
};
Regions g_regions;

int index(FrameRegion r) { return (int)r; }

// The region the focus is in, from the windows the regions were drawn in.
int focus_region() {
  const ImGuiContext& g = *GImGui;
  if (!g.NavWindow) return -1;
  for (int r : {index(FrameRegion::Body), index(FrameRegion::Footer), index(FrameRegion::Header)}) {
    ImGuiWindow* w = ImGui::FindWindowByID(g_regions.window[r]);
    if (w && (g.NavWindow == w || (r != index(FrameRegion::Header) && ImGui::IsWindowChildOf(g.NavWindow, w, false))))
      return r;
  }
  return -1;
}

bool arrow_move() {
  const ImGuiContext& g = *GImGui;
  return g.NavMoveScoringItems && g.NavMoveDir != ImGuiDir_None &&
         !(g.NavMoveFlags & (ImGuiNavMoveFlags_IsTabbing | ImGuiNavMoveFlags_FocusApi));
}

// Whether this frame's arrow move may land in the region.
bool reachable(FrameRegion to) {
  const ImGuiContext& g = *GImGui;
  if (!arrow_move()) return true;
  const int from = focus_region();
  if (from < 0 || from == index(to)) return true;
  const ImGuiDir d = g.NavMoveDir;
  if (d == ImGuiDir_Left || d == ImGuiDir_Right) return false;
  if (from != index(FrameRegion::Body))
    return to != FrameRegion::Body || d == (from == index(FrameRegion::Header) ? ImGuiDir_Down : ImGuiDir_Up);
  const ImGuiDir out = to == FrameRegion::Footer ? ImGuiDir_Down : ImGuiDir_Up;
  if (d != out) return false;
  const bool more = to == FrameRegion::Footer ? g_regions.body_below : g_regions.body_above;
  if (!more || g_regions.retry) return true;
  g_regions.held_dir = d;
  g_regions.held_from = g.NavId;
  return false;
}

// The move held back last frame, again, when it left the focus where it was.
void retry_held_move() {
  ImGuiContext& g = *GImGui;
  const ImGuiDir d = g_regions.held_dir;
  g_regions.held_dir = ImGuiDir_None;
  g_regions.retry = false;
  if (d == ImGuiDir_None || g.NavMoveSubmitted || !g.NavWindow || g.NavId != g_regions.held_from) return;
  ImGui::NavMoveRequestSubmit(d, d, ImGuiNavMoveFlags_None, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
  g_regions.retry = true;
}

}  // namespace

void nav_region_begin(FrameRegion region) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (region == FrameRegion::Header) retry_held_move();
  g_regions.window[index(region)] = w->ID;
  if (region == FrameRegion::Body) {
    g_regions.body_above = w->Scroll.y > 0.5f;
    g_regions.body_below = w->Scroll.y < w->ScrollMax.y - 0.5f;
  }
  g_regions.pushed = !reachable(region);
  if (g_regions.pushed) ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
}

void nav_region_end() {
  if (g_regions.pushed) ImGui::PopItemFlag();
  g_regions.pushed = false;
}
