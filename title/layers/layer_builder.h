/* Builds one captured mode 1 field into separate layer pictures, composes
 * them as the PPU does and keeps them only when the composition equals the
 * PPU's own picture in every pixel. */
#ifndef QUILLON_TITLE_LAYERS_LAYER_BUILDER_H
#define QUILLON_TITLE_LAYERS_LAYER_BUILDER_H

#include "title/capture.h"
#include "title/layers/layer_types.h"
#include "title/layers/motion.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Builds into slot 0 or 1 and sets that slot's result, with the settings
 * record of layers_set_motion_settings. */
void layers_build_field(int slot, const FieldCapture* capture);
/* The same with the glide settings given (copied at the build's start). */
void layers_build_field_with(int slot, const FieldCapture* capture, const LayerMotionSettings* settings);
/* Tracks the capture's sprites, assigns their groups and clears the group
 * pictures in use; called by the build before the sprites are drawn. */
void sprite_groups_assign(const FieldCapture* capture);

/* The settings record layers_build_field builds with (the defaults until
 * set), and the copy the last build took. */
void layers_set_motion_settings(const LayerMotionSettings* settings);
const LayerMotionSettings* layers_build_settings(void);
LayerMotionState* layers_motion_state(void);

LayerSlot* layers_slot(int slot);
const LayerFieldResult* layers_result(int slot);
LayerStats* layers_stats(void);
/* Index 0 the current field's, 1 the previous good field's. */
LayerTrackState* layers_track_state(int which);
uint64_t layers_lut_version_counter(void);
uint64_t layers_content_version_counter(void);
/* The name of refusal reason 0-10. */
const char* layers_reason_name(int reason);
/* The reason 0-10 a field is refused for, or -1 when it is built. */
int layers_classify(const FieldCapture* capture);
/* Fills a LUT for brightness 0-15. */
void layers_lut_fill(uint32_t* lut, int brightness);

/* The glide log's row of one classified field. */
void layers_log_row(uint32_t field, const char* status, double ms);

/* Test seams: all slots, states, counters and the message budget back to
 * start; and the rows layers_log_row recorded. */
void layers_reset_for_test(void);
typedef struct LayerLogRow {
  uint32_t field;
  char status[32];
  double ms;
} LayerLogRow;
int layers_log_count_for_test(void);
/* Closes the glide log and forgets its rows (the next row opens it again). */
void layers_log_close_for_test(void);
const LayerLogRow* layers_log_row_for_test(int index);

#ifdef __cplusplus
}
#endif

#endif
