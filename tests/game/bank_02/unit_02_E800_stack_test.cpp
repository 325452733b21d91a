// The functions of $02:E8CD-$EB14 called with the entry S on both sides of
// $6004, on the bridge tests' machine, whose HiROM save RAM backs the stack
// at $6000 of bank $00: at $6004 the interpreter runs the whole routine, at
// $6005 the native code runs. Native runs are compared with interpreted ones
// at every boundary.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/bank_02/unit_02_E800_scenarios.h"

namespace {

using namespace unit02_E800;

TEST(Unit02_E800Stack, TheFunctionsAgreeOnBothSidesOfTheGuard) {
  std::vector<Scenario> t;
  for (const Function& f : kFunctions)
    for (uint16_t entry_s : {0x6004, 0x6005}) t.push_back(stack_case(f, entry_s));
  check_all(GAME_LISTING_IMAGE, t, 12);  // the first push after $6005 hands over
}

}  // namespace
