// libFuzzer target: arbitrary bytes as the game image, up to 4 MiB with or
// without a 512-byte copier header, through the host's road: the image
// check (rom_identify_file, the validator the host's chooser runs, with its
// header description), the whole file read, SnesInit (header scoring,
// board rules, the power-of-two ROM with its mirrors, SRAM) under the
// frame-driver GameOps that host-test runs, and one field with its render.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds: the
// project's LoROM test images, one with a copier header, and HiROM, 4 MiB
// and coprocessor-board images built here around a spin loop.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/base/rom_id.h"
#include "runtime/exec/init.h"
#include "tests/fuzz_files.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

using namespace fuzz_files;

// A header at `at` (0x7FC0 LoROM, 0xFFC0 HiROM) whose reset vector leads to
// SEI; CLC; XCE; BRA -2 in the same bank.
std::string spin_image(size_t size, size_t at, uint8_t map, uint8_t chips = 0x02, uint8_t maker = 0x01) {
  std::string rom(size, '\0');
  const size_t code = at - 0x40;
  const uint8_t spin[] = {0x78, 0x18, 0xFB, 0x80, 0xFE};
  std::memcpy(&rom[code], spin, sizeof spin);
  const char title[] = "FUZZ CARTRIDGE       ";
  std::memcpy(&rom[at], title, 21);
  rom[at + 0x15] = (char)map;
  rom[at + 0x16] = (char)chips;
  rom[at + 0x1A] = (char)maker;
  rom[at - 1] = 0x10;  // the Cx4's sub-type, read for custom chips
  rom[at + 0x17] = 0x0C;
  rom[at + 0x18] = 0x03;
  rom[at + 0x19] = 0x01;
  rom[at + 0x1C] = rom[at + 0x1D] = 0x00;
  rom[at + 0x1E] = rom[at + 0x1F] = (char)0xFF;
  const uint16_t vector = (uint16_t)(0x8000 | (code & 0x7FFF));
  rom[at + 0x3C] = (char)(vector & 0xFF);
  rom[at + 0x3D] = (char)(vector >> 8);
  return rom;
}

std::string bytes_of(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

void seeds() {
  if (!std::getenv("QUILLON_FUZZ_SEED_DIR")) return;
  std::vector<std::string> s;
  for (const char* name : {"fd_bars", "fd_joypad"}) {
    const std::string image = bytes_of(fd::image(name));
    if (image.empty()) std::abort();
    s.push_back(image);
  }
  s.push_back(std::string(512, '\0') + s[0]);
  s.push_back(spin_image(65536, 0xFFC0, 0x21));
  s.push_back(spin_image(4u << 20, 0x7FC0, 0x20));
  // The boards with a coprocessor: SuperFX, SA-1, Cx4, DSP-1 and S-DD1.
  s.push_back(spin_image(131072, 0x7FC0, 0x20, 0x15));
  s.push_back(spin_image(131072, 0x7FC0, 0x23, 0x35));
  s.push_back(spin_image(131072, 0x7FC0, 0x20, 0xF3, 0x33));
  s.push_back(spin_image(131072, 0x7FC0, 0x20, 0x03));
  s.push_back(spin_image(131072, 0xFFC0, 0x22, 0x43, 0x33));
  write_seeds(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string path;
  static const KnownRomEntry known[] = {
      {"Vornhollow (USA)", "0000000000000000000000000000000000000000000000000000000000000000", "", "", ""}};
  if (path.empty()) {
    path = scratch_dir("cart_image_fuzz") + "/image.sfc";
    seeds();
  }
  write_file(path, std::string_view(reinterpret_cast<const char*>(data), size));
  RomIdentity id;
  char message[2048];
  const int32_t verdict =
      rom_identify_file(path.c_str(), known, 1, known[0].sha256, "Vornhollow", nullptr, &id, message, sizeof message);
  if (verdict < ROM_VERIFIED || verdict > ROM_UNREADABLE || !std::memchr(message, 0, sizeof message)) std::abort();
  // The host loads the whole file as it is; the machine finds the header.
  // The replay layer keeps a pointer to the loaded image, which the host
  // keeps for the run: the bytes stay until the next image replaces them.
  static std::vector<uint8_t> image;
  fd::stop();
  const std::string bytes = read_file(path);
  image.assign(bytes.begin(), bytes.end());
  if (fd::start(image)) {
    fd::field();
    fd::render();
  }
  return 0;
}
