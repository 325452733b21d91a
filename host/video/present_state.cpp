/*
 * Defines the shared presentation state, starting at 256x224 with both multipliers 1.
 */
#include "host/video/output_method.h"
#include "host/video/present_state.h"

PictureGeometry g_picture_geometry = {256, 224, 1, 1};
uint32_t g_host_field_counter = 0;
OutputMethodOps g_output_ops = {};
