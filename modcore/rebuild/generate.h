// The first step of the local rebuild: the toolkit's generator run on the
// user's game image, its JSON progress lines turned into progress reports,
// every other output line logged, its exit status mapped to a result.
#pragma once

#include <cstddef>

#include "modcore/rebuild/rebuild_state.h"

namespace modcore {

// Exit status of the generator when the image failed verification.
constexpr int kGeneratorWrongDump = 3;

// One event line of the generator, read by plain text search (not a JSON
// parser): string fields as `json_string_field` finds them, "pct" as the
// number after its key, the colon and any blanks.
struct GeneratorEvent {
  char event[64];
  char message[4096];
  char phase[64];
  float pct;  // -1 when the key is absent or no number follows
};
void parse_generator_event(const char* line, GeneratorEvent* out);

// The launcher's generate hook. On success the output holds the image's
// path.
bool run_source_generator(const char* rom_path, char* output, size_t output_capacity, char* error,
                          size_t error_capacity, RebuildProgressFn progress, void* progress_user);

}  // namespace modcore
