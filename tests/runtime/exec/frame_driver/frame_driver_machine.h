// The machine the frame driver tests run: SnesInit over a test image with
// the test GameOps attached, fields run by run_frame and a 256 x 224 picture
// drawn by the render slot.
#ifndef QUILLON_TESTS_FRAME_DRIVER_MACHINE_H
#define QUILLON_TESTS_FRAME_DRIVER_MACHINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/exec/contract/game_ops.h"

struct Cart;

namespace fd {

constexpr int kWidth = 256;
constexpr int kHeight = 224;

// The bytes of an assembled test image (FD_IMAGE_DIR/<name>.sfc), or of
// the image file at `path`.
std::vector<uint8_t> image(const std::string& name);
std::vector<uint8_t> image_file(const std::string& path);

// Attaches `ops` (the test GameOps when null), starts the machine over `rom`
// with SnesInit and points the PPU's output at picture().
bool start(const std::vector<uint8_t>& rom, const GameOps* ops = nullptr);
// Frees the machine and clears what start set.
void stop();

// One field (run_frame) with pad 1 = `pad` (12 bits, B first).
void field(uint16_t pad = 0);
// Draws the completed field into picture() through the render slot.
void render();
const std::vector<uint32_t>& picture();
uint32_t pixel(int x, int row);
uint32_t picture_crc();

// 16-bit little-endian work RAM word.
uint16_t wram16(uint32_t offset);
// Runs `count` fields and gives the CRC-32 of work RAM after each, the
// timeline a snapshot must replay.
std::vector<uint32_t> wram_crcs_over_fields(int count);

// The running machine's cartridge (null before start), and its battery RAM
// (empty when the board has none).
::Cart* cart();
std::vector<uint8_t> sram();

// The RGB word the PPU shows for a BGR555 colour at full brightness.
uint32_t rgb_of(uint16_t bgr555);

// Environment switches the driver and the machine read once.
void set_env(const char* name, const char* value);

}  // namespace fd

#endif
