/* The cover area of disc titles: the pictures found for the current disc
 * serial, one at a time with arrows and a counter, and an enlarged view in
 * the modal "Cover gallery". The textures are held until the serial
 * changes. Also the texture seam the game panel's pictures load through. */
#ifndef QUILLON_LAUNCHER_FRAME_COVER_GALLERY_H
#define QUILLON_LAUNCHER_FRAME_COVER_GALLERY_H

#include <stdint.h>

#include <string>
#include <vector>

#include "gpu/image/image_texture.h"
#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* The pictures the gallery keeps for one serial, in pixels. */
constexpr uint64_t kCoverGalleryPixelBudget = 33554432ull;

/* How the game panel's pictures become textures: load_texture and
 * release_texture unless tests set others (null restores them). */
struct CoverTextureOps {
  UiTexture (*load)(const char* path);
  void (*release)(UiTexture* texture);
};
void cover_textures_set_ops(const CoverTextureOps* ops);
UiTexture cover_texture_load(const char* path);
void cover_texture_release(UiTexture* texture);

/* height: the largest picture height; width: the panel width. */
void draw_cover_gallery(LauncherModel* model, const LauncherTheme* theme, float height, float width);

/* What the gallery holds now. */
struct CoverGalleryView {
  std::string serial;
  std::vector<std::string> files;
  std::vector<UiTexture> pictures;
  unsigned selected;
  bool enlarged;
};
CoverGalleryView cover_gallery_view();
/* Pictures loaded for the current serial. */
size_t cover_gallery_loaded_count();
/* The artwork folder the gallery scans for the model. */
std::string cover_gallery_folder(const LauncherModel* model);
/* Releases every texture and forgets the serial (the run loop's end). */
void cover_gallery_release();

#endif
