// The units $01:9800-$9FFF and (so far) $01:A000-$A7FF as generated: the
// 19 dispatch rows of $9800 (four of them without a variant), the names its
// 15 functions register and its 15 void aliases, and the block-move entry
// $A00F with its one M0X0 function and alias.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("0" M0X0, "2" M1X0); an
// empty string: a row run by the interpreter.
const EntryTable kTable = {
    {0x019829, "2"}, {0x019871, ""},  {0x0198B3, "2"}, {0x0198C0, "2"}, {0x0198E2, "2"},
    {0x019904, "2"}, {0x019926, "2"}, {0x01996C, "2"}, {0x01997C, "2"}, {0x01998C, ""},
    {0x019A7D, "2"}, {0x019C97, "2"}, {0x019CF3, ""},  {0x019D60, ""},  {0x019E94, "2"},
    {0x019EDD, "2"}, {0x019F27, "0"}, {0x019F63, "2"}, {0x019FAF, "2"},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x019829, bank_01_9829}, {0x0198B3, bank_01_98B3}, {0x0198C0, bank_01_98C0}, {0x0198E2, bank_01_98E2},
    {0x019904, bank_01_9904}, {0x019926, bank_01_9926}, {0x01996C, bank_01_996C}, {0x01997C, bank_01_997C},
    {0x019A7D, bank_01_9A7D}, {0x019C97, bank_01_9C97}, {0x019E94, bank_01_9E94}, {0x019EDD, bank_01_9EDD},
    {0x019F27, bank_01_9F27}, {0x019F63, bank_01_9F63}, {0x019FAF, bank_01_9FAF}, {0x01A00F, bank_01_A00F},
};

class Unit01_9800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_9800Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x019800, 0x019FFF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(functions.size(), 15u);
  expect_same_rows(bank_01_9800_rows, bank_01_9800_row_count, rows);
  size_t with = 0;
  for (const auto& [entry, states] : kTable) with += !states.empty();
  EXPECT_EQ(with + 1, kAliases.size());
  // The block move's row in the next unit: M0X0 only.
  const DispatchEntry* r = dispatch_row(0x01A00F);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->flags, 0);
  EXPECT_NE(r->variants[0], nullptr);
  for (int v = 1; v < 4; v++) EXPECT_EQ(r->variants[v], nullptr);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due; the block move $A00F of the next unit among them.
EntryTable with_block_move() {
  EntryTable all = kTable;
  all[0x01A00F] = "0";
  return all;
}

TEST_F(Unit01_9800Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(with_block_move()); }

// The aliases choose by M * 2 + X: a state with a function runs it, the
// others run the entry in the interpreter at its fixed address.
TEST_F(Unit01_9800Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(kAliases, with_block_move(), [](uint32_t) { return true; }, [] {
    g_cpu.pb = 0x00;  // the interpreter's entry is in bank $01 whatever PB holds
    g_cpu.db = 0x7E;
    rom(0x00F420) = 0xFF;  // an empty frame
    g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
  });
}

// The rows without a function have no alias and run in the interpreter.
TEST_F(Unit01_9800Structure, RowsWithoutAFunctionRunInTheInterpreter) {
  for (const auto& [entry, states] : kTable) {
    if (!states.empty()) continue;
    EXPECT_EQ(kAliases.count(entry), 0u);
    EXPECT_FALSE(dispatch_has_native(&g_cpu, entry)) << std::hex << entry;
  }
}

}  // namespace
