// The cover gallery: rebuilt (decoded and uploaded) only in the frame in
// which the disc serial changes, within a pixel budget that bounds what it
// keeps; between changes its textures and selection stay.
#include "launcher/frame/cover_gallery.h"

#include <algorithm>
#include <filesystem>

#include "imgui.h"
#include "launcher/content/assets/asset_paths.h"
#include "launcher/content/covers/cover_gallery.h"
#include "launcher/shell/pictures.h"
#include "launcher/ui/widgets.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPopup = "Cover gallery";

// Loading and releasing go through this pair so that both can be replaced together by
// cover_textures_set_ops.
CoverTextureOps g_ops{load_texture, release_texture};

// The selection indexes the pictures, not the files. The files list holds every image the scan
// found, the pictures only those that decoded and fitted the budget, so the same index can mean
// different images in the two.
struct Gallery {
  std::string serial;
  std::vector<std::string> files;
  std::vector<UiTexture> pictures;
  unsigned selected = 0;
  bool enlarged = false;
};

Gallery& gallery() {
  static Gallery g;
  return g;
}

bool usable(const UiTexture& t) { return t.texture != 0 && t.width > 0 && t.height > 0; }

// Leaves the serial alone: rebuild sets the new one itself, and cover_gallery_release clears it.
void release_all(Gallery& g) {
  for (UiTexture& t : g.pictures) cover_texture_release(&t);
  g.pictures.clear();
  g.files.clear();
  g.selected = 0;
  g.enlarged = false;
}

void rebuild(Gallery& g, const LauncherModel* m, const char* serial) {
  release_all(g);
  // Stored before the scan, so a disc with no images, or none that load, is not scanned again in
  // every frame.
  g.serial = serial;
  const std::string folder = cover_gallery_folder(m);
  for (const fs::path& file : scan_cover_images(folder.c_str(), serial)) g.files.push_back(file.string());
  uint64_t kept = 0;
  for (const std::string& file : g.files) {
    UiTexture t = cover_texture_load(file.c_str());
    if (!usable(t)) {
      // A load can return a texture without a valid size, so even an unusable result goes through
      // the release.
      cover_texture_release(&t);
      continue;
    }
    const uint64_t pixels = (uint64_t)t.width * (uint64_t)t.height;
    // A picture that does not fit is skipped, not the end of the loop, so a smaller one later can
    // still be kept. With a budget of 10 and sizes 6, 5 and 4, the first and last stay. The size
    // is known only after loading, so one picture beyond the budget exists briefly.
    if (kept + pixels > kCoverGalleryPixelBudget) {
      cover_texture_release(&t);
      continue;
    }
    kept += pixels;
    g.pictures.push_back(t);
  }
}

ImTextureRef ref(const UiTexture& t) { return ImTextureRef((ImTextureID)(intptr_t)t.texture); }

// The picture scaled into the box, centred; its drawn rectangle.
void draw_fitted(const UiTexture& t, ImVec2 origin, float box_w, float box_h, ImVec2* min, ImVec2* max) {
  // The smaller ratio keeps the whole picture inside the box. A 400 by 400 picture in a box 200
  // wide and 300 high scales by 0.5 and starts 50 below the top. The picture must be usable, as
  // its sides are divisors.
  const float s = std::min(box_h / (float)t.height, box_w / (float)t.width);
  const float w = (float)t.width * s, h = (float)t.height * s;
  *min = ImVec2(origin.x + (box_w - w) / 2.0f, origin.y + (box_h - h) / 2.0f);
  *max = ImVec2(min->x + w, min->y + h);
  // The rectangle is already set here, so the caller can see from it that nothing was drawn.
  if (w <= 0.0f || h <= 0.0f) return;
  ImGui::GetWindowDrawList()->AddImage(ref(t), *min, *max, ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE);
}

void strip(Gallery& g, const UiTexture& shown, unsigned n, float height, float width) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float frame = ImGui::GetFrameHeight();
  // The arrows' margin is taken from both sides, so the picture stays centred; a single picture
  // gets the full width.
  const float a = n > 1 ? frame + 4.0f : 0.0f;
  const float area = std::max(1.0f, width - 2.0f * a);
  ImVec2 min, max;
  draw_fitted(shown, ImVec2(p.x + a, p.y), area, height, &min, &max);
  // InvisibleButton asserts on a size of zero, so an empty rectangle gets no click area.
  if (max.x > min.x && max.y > min.y) {
    ImGui::SetCursorScreenPos(min);
    if (ImGui::InvisibleButton("##enlarge_cover", ImVec2(max.x - min.x, max.y - min.y))) {
      g.enlarged = true;
      ImGui::OpenPopup(kPopup);
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Click to enlarge");
  }
  if (n > 1) {
    ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + height / 2.0f));
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: with 3
    // pictures, 0 goes to 2.
    if (ImGui::ArrowButton("##cover_previous", ImGuiDir_Left)) g.selected = (g.selected + n - 1) % n;
    ImGui::SetCursorScreenPos(ImVec2(p.x + width - frame, p.y + height / 2.0f));
    if (ImGui::ArrowButton("##cover_next", ImGuiDir_Right)) g.selected = (g.selected + 1) % n;
  }
  // The arrows moved the cursor to half height, so it is put back below the picture. The counter,
  // or the empty Dummy, then submits an item there to extend the layout.
  ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + height + ImGui::GetStyle().ItemSpacing.y));
  if (n > 1)
    ImGui::TextDisabled("%u / %u", g.selected + 1, n);
  else
    ImGui::Dummy(ImVec2(width, 0.0f));
}

// The popup is opened in strip, which runs earlier in the same frame and window, so both calls
// resolve to the same popup ID. The title bar's close button clears the enlarged flag through the
// pointer given to BeginPopupModal.
void enlarged_view(Gallery& g, const UiTexture& shown) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowSize(ImVec2(0.8f * display.x, 0.85f * display.y), ImGuiCond_Appearing);
  if (!ImGui::BeginPopupModal(kPopup, &g.enlarged, ImGuiWindowFlags_NoSavedSettings)) return;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  if (usable(shown)) {
    // Two rows are held back below the picture for the Close button. The scale is not capped at 1,
    // so small covers grow: 100 by 200 in a space of 800 by 600 becomes 300 by 600.
    const float room = std::max(1.0f, avail.y - 2.0f * ImGui::GetFrameHeightWithSpacing());
    const float s = std::min(avail.x / (float)shown.width, room / (float)shown.height);
    const ImVec2 size((float)shown.width * s, (float)shown.height * s);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (avail.x - size.x) / 2.0f));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddImage(ref(shown), at, ImVec2(at.x + size.x, at.y + size.y), ImVec2(0, 0),
                                         ImVec2(1, 1), IM_COL32_WHITE);
    // The draw list does not advance the layout; this item takes up the picture's space so that
    // Close lands below it.
    ImGui::InvisibleButton("##large_cover", ImVec2(std::max(1.0f, size.x), std::max(1.0f, size.y)));
  }
  if (qvx_cancel_button("Close")) {
    g.enlarged = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

}  // namespace

// Null restores the standard pair. Textures already held are released through whichever pair is
// set at that time, so change it while the gallery is empty.
void cover_textures_set_ops(const CoverTextureOps* ops) {
  g_ops = ops ? *ops : CoverTextureOps{load_texture, release_texture};
}

UiTexture cover_texture_load(const char* path) { return g_ops.load ? g_ops.load(path) : UiTexture{}; }

// The struct is reset afterwards, so a second call on it releases nothing; other copies of the
// struct still hold the old handle.
void cover_texture_release(UiTexture* t) {
  if (!t) return;
  if (t->texture != 0 && g_ops.release) g_ops.release(t);
  *t = UiTexture{};
}

std::string cover_gallery_folder(const LauncherModel* m) {
  if (m && m->cover_picture_path && m->cover_picture_path[0]) return m->cover_picture_path;
  fs::path assets = fs::path(resolve_asset_path("")).lexically_normal();
  // A path ending in a slash has an empty filename, and parent_path then drops just that slash:
  // "/q/assets/" becomes "/q/assets".
  if (!assets.empty() && assets.filename().empty()) assets = assets.parent_path();
  assets /= "artwork";
  return assets.string();
}

void draw_cover_gallery(LauncherModel* m, const LauncherTheme*, float height, float width) {
  if (!m) return;
  Gallery& g = gallery();
  const char* serial = m->disc_identity.serial;
  // Only a different serial triggers the rebuild; a changed folder alone does not. The stored
  // serial starts empty, so nothing is scanned while the disc has none.
  if (g.serial != serial) rebuild(g, m, serial);
  const UiTexture* boxart = launcher_picture(kPictureBoxArt);
  const bool has_boxart = boxart && usable(*boxart);
  const unsigned n = (unsigned)g.pictures.size();
  if (n == 0 && !has_boxart) {
    qvx_draw_cover(UiTexture{}, height, width);
    ImGui::TextDisabled("%s", "No readable cover images in this folder.");
    return;
  }
  if (g.selected >= std::max(1u, n)) g.selected = 0;
  // Covers from the folder take precedence over the box art, which stands in only when none was
  // kept. It is then passed as a single picture, without arrows or counter.
  const UiTexture shown = n > 0 ? g.pictures[g.selected] : *boxart;
  strip(g, shown, n > 0 ? n : 1, height, width);
  if (g.enlarged) enlarged_view(g, shown);
}

CoverGalleryView cover_gallery_view() {
  const Gallery& g = gallery();
  return {g.serial, g.files, g.pictures, g.selected, g.enlarged};
}

// Counts the pictures kept after decoding and the budget, not the files found.
size_t cover_gallery_loaded_count() { return gallery().pictures.size(); }

// Gallery has no destructor that frees textures, so this call has to do it. Clearing the serial as
// well makes the next draw with a non-empty serial load the covers again.
void cover_gallery_release() {
  Gallery& g = gallery();
  release_all(g);
  g.serial.clear();
}
