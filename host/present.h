/* Presentation: composing the field's picture into the output method's
 * buffer, blending, keeping the last picture, the frame dump, presenting. */
#ifndef QUILLON_HOST_PRESENT_H
#define QUILLON_HOST_PRESENT_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The title's compose hook: draws the picture itself when it answers true. */
struct ComposeRequest {
  uint32_t* destination;
  int32_t pitch; /* bytes */
  const uint32_t* picture;
  int32_t width, height;
  float alpha;
};

/* The title's hi-res hook gets both pictures of a hi-res field. */
struct ComposeHiresRequest {
  uint32_t* destination;
  int32_t pitch;
  const uint32_t* main_picture;
  const uint32_t* second_picture;
  const uint8_t* line_hires; /* 240 flags, indexed by line */
  int32_t main_pitch, second_pitch;
  int32_t base_width, height;
  float alpha;
};

/* A field drawn in hi-res: both pictures and the per-line flags. */
typedef struct HiresField {
  const uint32_t* main_picture;
  const uint32_t* second_picture;
  const uint8_t* line_hires; /* 240 flags */
  int32_t main_pitch, second_pitch; /* bytes */
  int32_t live_width;               /* columns drawn, base width plus margins */
} HiresField;

/* Where the field's picture comes from. The machine's frame module fills it;
 * every slot may be null. */
typedef struct PresentSource {
  /* The PPU picture (0x00RRGGBB words). */
  const uint32_t* (*picture)(int32_t* pitch);
  /* Copies the PPU picture into the destination (copy-and-dump). */
  void (*copy_picture)(uint32_t* destination, int32_t pitch, int32_t width, int32_t height);
  /* True when at least one line of the field was drawn in hi-res. */
  bool (*hires_field)(HiresField* out);
  /* Frames the runtime has run. */
  uint32_t (*frame_counter)(void);
  /* The machine's PPU, for the PPU frame dump. */
  const struct Ppu* (*ppu)(void);
} PresentSource;

void present_source_set(const PresentSource* source);

#define PRESENT_STAGING_LIMIT 3932160u /* bytes: 2,048 x 480 pixels */

bool frame_blend_active(void);
/* Creates or resets the blender after the FrameBlend setting changed. */
void frame_blend_apply(void);
bool hires_wanted(void);
bool hires_pair_compose(uint32_t* destination, int32_t pitch);
void compose_picture_into(uint32_t* destination, int32_t pitch);
void present_picture(void);

/* Compose-only mode: the picture is composed into a private buffer for a
 * later presentation. */
void present_compose_only_set(bool on);
const uint32_t* present_compose_only_picture(int32_t* width, int32_t* height);
/* The last composed picture (after blending, before overlays). */
const uint32_t* present_last_picture(int32_t* width, int32_t* height);
void present_alpha_set(float alpha);
/* Frees the buffers and the blender. */
void present_shutdown(void);

#ifdef __cplusplus
}
#endif

#endif
