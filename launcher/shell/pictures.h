/* The launcher's pictures, loaded once a run against the assets root and
 * released at its end; pages draw without a picture that did not load. */
#ifndef QUILLON_LAUNCHER_SHELL_PICTURES_H
#define QUILLON_LAUNCHER_SHELL_PICTURES_H

#include "gpu/image/image_texture.h"
#include "launcher/record/launcher_model.h"

enum LauncherPicture {
  kPictureBoxArt,
  kPicturePad,
  kPicturePadAnalog,
  kPicturePadDigital,
  kPictureBrand,
  kPictureWordmark,
  kPictureCartFirst, /* empty, red, blue, yellow, green */
  kPictureVerdictFirst = kPictureCartFirst + 5, /* ok, warn, bad, none */
  kPictureMemcard = kPictureVerdictFirst + 4,
  kPictureTabNote, /* the host's player-tab note's picture */
  kPictureCount
};

/* Start-up step 5, with the flag sheet (its one line when it is missing). */
void launcher_load_pictures(const LauncherModel* model);
void launcher_release_pictures();
/* The picture's texture (texture 0 when it did not load). */
const UiTexture* launcher_picture(LauncherPicture which);
/* Puts a texture in the picture's place; the caller released the old one
 * (the game folder's cover replacing the box art). */
void launcher_set_picture(LauncherPicture which, UiTexture texture);

#endif
