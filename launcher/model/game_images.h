/* The hand-over of a newly set primary image to the host's image provider. */
#ifndef QUILLON_LAUNCHER_MODEL_GAME_IMAGES_H
#define QUILLON_LAUNCHER_MODEL_GAME_IMAGES_H

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Gives the model's image path to the provider's first primary entry unless
 * that entry already holds it in good standing. */
void launcher_offer_image_to_provider(LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif
