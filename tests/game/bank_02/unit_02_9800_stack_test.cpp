// The entries of the unit $02:9800 (and the handler entries of $02:9000
// that go on in it) called with the entry S on both sides of $6004, on the
// bridge tests' machine, whose HiROM save RAM backs the stack at $6000 of
// bank $00: at $6004 the interpreter runs the whole routine, at $6005 the
// native code runs and its callees hand over at their own entries. Native
// runs are compared with interpreted ones at every boundary.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/bank_02/unit_02_9800_scenarios.h"

namespace {

using namespace unit02_9800;

TEST(Unit02_9800Stack, TheEntriesAgreeOnBothSidesOfTheGuard) {
  std::vector<Scenario> t;
  for (uint32_t e : kEntries)
    for (uint16_t s : {0x6006, 0x6007}) t.push_back(stack_case(e, s));
  for (const FormulaEntry& e : kFormulaEntries)
    for (uint16_t s : {0x6006, 0x6007}) t.push_back(formula_stack_case(e, s));
  check_all(GAME_LISTING_IMAGE, t, 50);
}

}  // namespace
