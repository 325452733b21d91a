// A second transcription of the DSP-1's command formulas, written apart
// from the product from the command descriptions: no firmware image exists,
// so agreement between the two is the check against transcription errors.
// It keeps its own state and works in plain ints, narrowing to 16 bits
// where the chip's words do.
#ifndef QUILLON_TESTS_COPROC_DSP1_REFERENCE_H
#define QUILLON_TESTS_COPROC_DSP1_REFERENCE_H

#include <array>
#include <cstdint>
#include <vector>

namespace dsp1ref {

struct Projection {
  std::array<int, 18> p{};
  bool valid = false;
};

int sin_(int x);
int cos_(int x);
// Fails (false) as the chip's command would; out gets the result words.
bool run(Projection* proj, int command, const std::vector<int>& in, std::vector<int>& out);

}  // namespace dsp1ref

#endif
