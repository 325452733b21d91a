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
  /* -1 for a progressive field; else which line set of the 448-line
   * interlaced picture the field drew: 1 the even rows, 0 the odd rows. */
  int (*interlace_field)(void);
  /* The host's line capture: the field's completed history, or null. */
  const struct LineHistory* (*line_history)(void);
  /* The same history handed over (the caller frees it with history_free);
   * the capture keeps none until its next field. Null: not offered. */
  struct LineHistory* (*take_line_history)(void);
} PresentSource;

void present_source_set(const PresentSource* source);

#define PRESENT_STAGING_LIMIT 3932160u /* bytes: 2,048 x 480 pixels */

bool frame_blend_active(void);
/* Creates or resets the blender after the FrameBlend setting changed. */
void frame_blend_apply(void);
bool hires_wanted(void);
/* The field woven with the previous one into a 448-line interlaced picture:
 * its field's line set, or -1 for a progressive field. */
int interlace_wanted(void);
/* Hi-res pairs composed so far. */
uint64_t present_hires_compositions(void);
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
/* Fields composed by the title's compose hook (it answered true). */
uint64_t present_game_compositions(void);

/* Frees the buffers and the blender. */
void present_shutdown(void);

/* The title's in-between hook: draws the picture between the last two
 * fields for the presentation alpha. */
struct InBetweenRequest {
  uint32_t* destination;
  int32_t pitch;
  int32_t width, height;
  float alpha;
  const uint32_t* source; /* the last picture, rows of width x 4 bytes */
};

/* The current picture at single width (save-state thumbnails): a hi-res
 * pair averaged per channel, else the title's compose hook at alpha 1, else
 * the PPU picture. False when capacity (pixels) is too small. */
bool picture_snapshot(uint32_t* destination, size_t capacity, int32_t* width, int32_t* height);

/* The in-between picture of decoupled presentation: the last picture again
 * (or the title's in-between drawing), presented. */
void present_between(void);

/* Overlays (the HUD's toast/FPS box and volume bar) drawn onto a picture;
 * divisor 2 for a picture at twice the HUD's size. The HUD installs the
 * drawing; without it nothing is drawn. */
typedef void (*OverlaysDrawFn)(uint32_t* picture, int32_t pitch, int32_t width, int32_t height,
                               int32_t hmul, int32_t divisor);
void overlays_hook_set(OverlaysDrawFn fn);
/* The same overlays composited into the HD overlay layer (premultiplied,
 * 0 = nothing) while it is valid. */
void overlays_layer_hook_set(OverlaysDrawFn fn);
/* The overlays over a modal menu (the save-state menu, the title's menu),
 * placed clear of its title; without it the ordinary drawing is used. */
void overlays_menu_hook_set(OverlaysDrawFn fn);

/* The HD renderer's inputs for the picture about to be presented: the line
 * history (or null), the overlay layer and its stride in bytes. Installed
 * with the OpenGL output (gl_set_hd_inputs); null for the others. */
typedef void (*PresentHdInputsFn)(struct LineHistory* history, uint32_t* layer, uint64_t stride);
void present_hd_inputs_hook_set(PresentHdInputsFn fn);
/* Told each history handed over with the HD layer and the host field
 * counter of its picture (test programs). */
typedef void (*PresentHdHistoryFn)(const struct LineHistory* history, uint32_t field);
void present_hd_history_hook_set(PresentHdHistoryFn fn);
void overlays_draw(uint32_t* picture, int32_t pitch, int32_t width, int32_t height, int32_t divisor);

/* Stage marks of a presentation: PRESENT_MARK_BEGIN, then the index of
 * the stage that just ended (2 surface-acquire, 3 compose, 4
 * upload-present). Presentation timing installs it. */
#define PRESENT_MARK_BEGIN (-1)
void present_timing_hook_set(void (*hook)(int mark));

/* Headless capture is running: no overlays on its pictures. */
void present_headless_set(bool on);

/* Binary PPM; announce logs the write with the counter. */
bool ppm_write(const char* path, const uint32_t* pixels, int32_t pitch, int32_t width,
               int32_t height, uint32_t counter, bool announce);
/* Forgets the once-per-run screenshot and present-log settings (tests). */
void present_dumps_reset(void);

/* Over-operator blit of an ARGB picture scaled (nearest) into a rectangle
 * of the destination; the menus' alpha blit. */
void alpha_blit_scaled(uint32_t* dst, int32_t dst_pitch, int32_t dst_w, int32_t dst_h,
                       const uint32_t* src, int32_t src_pitch, int32_t src_w, int32_t src_h,
                       int32_t x, int32_t y, int32_t w, int32_t h);

/* A modal screen's picture over the last picture. */
enum { MODAL_OVERLAY_MENU = 0, MODAL_OVERLAY_FILMSTRIP = 1 };
typedef struct ModalOverlay {
  const uint32_t* pixels; /* null: none */
  int32_t width, height;
  int32_t kind;
} ModalOverlay;
/* Where the save-state menu's and the film strip's pictures come from (the
 * game menu's is the title's). */
typedef struct ModalOverlaySources {
  bool (*save_menu)(ModalOverlay* out);
  bool (*filmstrip)(ModalOverlay* out);
} ModalOverlaySources;
void modal_overlay_sources_set(const ModalOverlaySources* sources);
const ModalOverlaySources* modal_overlay_sources(void);
void modal_overlay_present(void);

#ifdef __cplusplus
}
#endif

#endif
