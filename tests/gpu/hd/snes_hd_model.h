// A CPU model of the HD renderer's picture program and coordinate program,
// in doubles and 64-bit integers, to check the GPU's read-back pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/console/ppu/line_capture.h"

struct HdModelInput {
  const LineHistory* history;
  uint32_t scale;           // R
  uint32_t width, height;   // the output
  const uint32_t* native;   // or null: the lines' colours
  uint32_t native_stride;
  const uint32_t* overlay;  // or null: the lines' overlays
  uint32_t overlay_stride;
  bool affine_program;      // the renderer has one (doubles)
  uint32_t sampling = 1;    // S: scale and output are then S times the resolved ones
  bool single_precision = false;  // the affine program works in floats
  // Single precision: set to 1 where a float coordinate lies within 2^-8
  // texel of a texel edge (the GPU's float maths may round across it).
  std::vector<uint8_t>* near_edge = nullptr;
  // Doubles: keep the coordinate plane's result on uncertain axes too (a
  // picture program without the fallback), to show where it matters.
  bool without_fallback = false;
};

// The output picture, rows from line 0 down, 0x00RRGGBB.
std::vector<uint32_t> hd_model_picture(const HdModelInput& in);

// The resolve of an (S x w) x (S x h) picture: per channel the rounded mean
// of each S x S block.
std::vector<uint32_t> hd_model_resolve(const std::vector<uint32_t>& picture, uint32_t w, uint32_t h, uint32_t S);

// One row of the coordinate plane: (width + 1) x (floor u, floor v,
// fraction u, fraction v).
std::vector<int32_t> hd_model_coordinate_row(const LineHistory* history, uint32_t scale, uint32_t height,
                                             uint32_t row, uint32_t sampling = 1);
