// libFuzzer target: the input is a picked game image, identified against
// expectations and known dumps it cannot match; every text stays terminated
// within its buffer and the verdict within 1..6.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/model/identity.h"

namespace {

void write_seed(const char* dir, const char* name, const void* data, size_t size) {
  if (FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// Nothing is written unless QUILLON_FUZZ_SEED_DIR is set, so a run without it starts from whatever
// corpus it is given.
void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  write_seed(dir, "zip", "PK\x03\x04rest", 8);
  // The literal is split because a hex escape takes in every hex digit after it, so a joined \x1a
  // would run on into 0123. Four bytes plus sixteen make the 20 passed as the size.
  write_seed(dir, "nes", "NES\x1a" "0123456789abcdef", 20);
  static uint8_t headered[1536];
  write_seed(dir, "headered", headered, sizeof headered);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser writes the seeds once, on the first input, and not again for later
  // ones.
  static bool seeded = (write_seeds(), true);
  (void)seeded;
  // One zeroed model serves every input, so what one identification leaves in it is still there
  // when the next begins.
  static LauncherModel* m = (LauncherModel*)std::calloc(1, sizeof(LauncherModel));
  static const uint8_t digest[32] = {1};
  static const LauncherKnownDump dumps[] = {{"Other", "00", nullptr, "DEADBEEF", 0, {}, "A note."},
                                            {nullptr, nullptr, "ff", nullptr, 1, {}, nullptr}};
  m->title = "Fuzz";
  m->has_expected_crc32 = 1;
  m->expected_crc32 = 0x12345678;
  m->expected_sha256 = digest;
  m->expected_sha256_count = 1;
  m->known_dumps = dumps;
  m->known_dump_count = 2;
  m->identity_note = "Note.";
  m->game_image_chosen = 1;
  launcher_identify_image(m, size ? data : nullptr, size);
  // Zero aborts too: after an identification the verdict must have been decided.
  if (m->game_image_verdict < 1 || m->game_image_verdict > 6) std::abort();
  if (std::strlen(m->verdict_message) >= sizeof m->verdict_message) std::abort();
  char details[4096];
  if (launcher_format_media_details(m, details, sizeof details) >= sizeof details) std::abort();
  return 0;
}
