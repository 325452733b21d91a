// A CPU model of the HD renderer's picture program and coordinate program,
// in doubles and 64-bit integers, to check the GPU's read-back pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/console/line_capture.h"

struct HdModelInput {
  const LineHistory* history;
  uint32_t scale;           // R
  uint32_t width, height;   // the output
  const uint32_t* native;   // or null: the lines' colours
  uint32_t native_stride;
  const uint32_t* overlay;  // or null: the lines' overlays
  uint32_t overlay_stride;
  bool affine_program;      // the renderer has one (doubles)
};

// The output picture, rows from line 0 down, 0x00RRGGBB.
std::vector<uint32_t> hd_model_picture(const HdModelInput& in);

// One row of the coordinate plane: (width + 1) x (floor u, floor v,
// fraction u, fraction v).
std::vector<int32_t> hd_model_coordinate_row(const LineHistory* history, uint32_t scale, uint32_t height,
                                             uint32_t row);
