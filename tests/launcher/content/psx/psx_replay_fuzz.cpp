// libFuzzer target: the input is a whole replay file. The summary of an
// accepted file points inside it and its label is a clean text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/content/psx/psx_replay.h"
#include "tests/launcher/content/psx/psx_fixtures.h"

namespace {

// Writes replay0 to replay2, all well-formed, so that fuzzing starts beyond the header checks.
// Without the environment variable nothing is written.
void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  using psx_fixture::Replay;
  const Replay seeds[] = {
      Replay().start(),
      Replay().start(false).chunk(0x80000305u, std::string("Boss rush")).thumbnail(4, 4),
      Replay().start().chunk(0x80000308u, std::string("v1\ncodegen=1a2b\n")).chunk(0x80000101u, "x"),
  };
  int n = 0;
  for (const Replay& r : seeds) psx_fixture::write(std::string(dir) + "/replay" + std::to_string(n++), r.bytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initialiser runs once, so the seeds are written on the first input only.
  static const bool seeded = (write_seeds(), true);
  (void)seeded;
  ReplayFileSummary s;
  // The size is passed twice because the buffer holds the whole file. The summary of a refused
  // input is not examined.
  if (!psx_replay_check_bytes(data, size, size, &s)) return 0;
  if (s.frame_count < 1 || s.power_on > 1) std::abort();
  if (std::strlen(s.label) > PSX_REPLAY_LABEL) std::abort();
  // The cast lets bytes from 0x80 up pass; as negative chars they would count as control
  // characters.
  for (const char* p = s.label; *p; ++p)
    if ((unsigned char)*p <= 0x1F || *p == 0x7F) std::abort();
  if (s.thumbnail_offset) {
    // An offset of 0 means no thumbnail. The sum is done in 64 bits so that large dimensions
    // cannot wrap round to a small end.
    const uint64_t end = (uint64_t)s.thumbnail_offset + (uint64_t)s.thumbnail_width * s.thumbnail_height * 4;
    if (s.thumbnail_width < 1 || s.thumbnail_width > 256 || s.thumbnail_height < 1 || end > size) std::abort();
  }
  return 0;
}
