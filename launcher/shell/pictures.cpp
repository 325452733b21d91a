// The launcher's pictures: relative paths against the assets root; a PNG or
// a 32-bit TGA as it is, any other picture with its background keyed out.
#include "launcher/shell/pictures.h"

#include <cstdio>
#include <string>

#include "launcher/content/assets/assets.h"
#include "launcher/model/cards_paks.h"
#include "launcher/text/emoji.h"

namespace {

// Indexed by LauncherPicture. The cart and verdict values name the first of a run, so
// kPictureCartFirst + 2 is the blue cart; the file name arrays below must keep the order the enum
// gives.
UiTexture g_pictures[kPictureCount];

std::string img(const char* name) { return std::string("assets/img/") + name; }

// A controller picture: nothing for an empty name.
UiTexture load_keyed_unless_direct(const char* name) {
  // The system descriptor may leave a picture out. The null must stop here, since img() appends
  // the name to a std::string.
  if (!name || !*name) return UiTexture{};
  const std::string path = resolve_asset_path(img(name).c_str());
  return asset_loads_directly(path.c_str()) ? load_texture(path.c_str()) : load_texture_keyed(path.c_str(), 24);
}

UiTexture load_direct(const char* name) {
  if (!name || !*name) return UiTexture{};
  return load_texture(resolve_asset_path(img(name).c_str()).c_str());
}

}  // namespace

// Each slot is overwritten without releasing what it held, so launcher_release_pictures comes
// before a second load. With no system, the analog, digital and wordmark slots are not touched.
void launcher_load_pictures(const LauncherModel* m) {
  const SystemDescriptor* d = m ? m->system : nullptr;
  g_pictures[kPictureBoxArt] = load_direct("boxart.tga");
  g_pictures[kPicturePad] = load_keyed_unless_direct(d && d->pad_picture ? d->pad_picture : "pad.tga");
  if (d) {
    g_pictures[kPicturePadAnalog] = load_keyed_unless_direct(d->pad_picture_analog);
    g_pictures[kPicturePadDigital] = load_keyed_unless_direct(d->pad_picture_digital);
  }
  g_pictures[kPictureBrand] = load_direct("brand_game.tga");
  // The game's own brand comes first; only when it gave no texture is the system's tried, or
  // brand_mark.tga when the system names none.
  if (!g_pictures[kPictureBrand].texture)
    g_pictures[kPictureBrand] = load_direct(d && d->brand_picture ? d->brand_picture : "brand_mark.tga");
  if (d) g_pictures[kPictureWordmark] = load_direct(d->wordmark_picture);
  if (m && m->pak_port_count > 0) {
    const char* carts[5] = {"cart_empty.tga", "cart_red.tga", "cart_blue.tga", "cart_yellow.tga", "cart_green.tga"};
    for (int i = 0; i < 5; ++i) g_pictures[kPictureCartFirst + i] = load_direct(carts[i]);
  }
  const char* verdicts[4] = {"verdict_ok.tga", "verdict_warn.tga", "verdict_bad.tga", "verdict_none.tga"};
  for (int i = 0; i < 4; ++i) g_pictures[kPictureVerdictFirst + i] = load_direct(verdicts[i]);
  g_pictures[kPictureMemcard] = load_direct("memcard.tga");
  const char* note_picture = m && m->player_tab_note ? m->player_tab_note->picture_path : nullptr;
  // The note's path is resolved as it stands, not under assets/img/ like the names above.
  if (note_picture && note_picture[0]) g_pictures[kPictureTabNote] = load_texture(resolve_asset_path(note_picture).c_str());
  const std::string flags = resolve_asset_path("assets/img/flags.png");
  // A sheet that is there but refused leaves the flags to the provider too.
  if (!load_flag_atlas(flags.c_str()))
    std::fprintf(stderr, "[qvx] no flag sheet at assets/img/flags.png; flags fall back to the emoji provider\n");
}

void launcher_release_pictures() {
  for (UiTexture& t : g_pictures) release_texture(&t);
}

// An index out of range gives a shared empty texture, so the result is never null and callers test
// only its texture.
const UiTexture* launcher_picture(LauncherPicture which) {
  static const UiTexture none{};
  return which >= 0 && which < kPictureCount ? &g_pictures[which] : &none;
}

void launcher_set_picture(LauncherPicture which, UiTexture texture) {
  if (which >= 0 && which < kPictureCount) g_pictures[which] = texture;
}
