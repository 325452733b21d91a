// The slot record's operations and the tile supply to the PPU.
#include <functional>
#include <string>
#include <vector>

#include "title/title_hooks.h"
#include "tests/title/widescreen/ws_test_util.h"

namespace {

using ws_test::WsFixture;

// What the fake world provider will answer and what it was last asked. The position starts at -1,
// so a provider that was never called cannot pass for one asked about column 0.
struct Provider {
  int answer = 0;
  uint16_t tile = 0;
  int calls = 0;
  int tx = -1, ty = -1;
} prov;

// Writes the tile whatever the answer is, so a case answering 0 also shows that the supply ignores
// the tile that comes with it: 0x0999 is offered there and never drawn.
int provide(void* ctx, int tx, int ty, uint16_t* out) {
  EXPECT_EQ(ctx, &prov);
  prov.calls++;
  prov.tx = tx;
  prov.ty = ty;
  *out = prov.tile;
  return prov.answer;
}

// Replaces the whole record, so the call count and last position start afresh here. Call it after
// the scene has begun, because a begin clears the slot's world provider.
void use_provider(int answer, uint16_t tile, int on_screen) {
  prov = Provider{answer, tile};
  ws_set_world_provider(0, provide, &prov, on_screen);
}

using Counter = uint64_t WsStats::*;

// One row of the supply table: the setup runs on a clean slot, then a single fetch is made at x
// with the given scroll.
struct SupplyCase {
  const char* name;
  std::function<void(WsFixture&)> setup;
  int x;
  int hscroll;
  uint16_t expect;
  // The counters that must rise by exactly one. Counters not named here must stay as they were, so
  // an empty list asserts that nothing is counted.
  std::vector<Counter> grew;
  int provider_calls;
};

// Passed in as the entry the PPU read from VRAM. Getting it back means the supply left the picture
// alone, so no case may use this value for a stored or provided tile.
constexpr uint16_t kFetched = 0x1ABC;
// Scenes begin at world pixel (256, 64): screen x = -8 is world column 31,
// screen x = 252 column 63; the line asked for is the ninth (world row 9).
constexpr int kY = 64 + 8;

void at256(WsFixture& f) { f.serve(0, 256, 64); }

struct WsSupply : WsFixture {};

// The rows fix the order of sources. A provider is asked first: 2 is drawn on and off the screen,
// while 1 and 3 are drawn only for a tile wholly off it. An answer of 0 falls through to the
// stored map, then to the fallback tile, then to the fetched entry. Without the on-screen flag the
// provider is not asked about a tile that touches the screen.
TEST_F(WsSupply, TileSupplyTable) {
  const SupplyCase cases[] = {
      {"wholly on screen", at256, 0, 256, kFetched, {}, 0},
      {"on screen, provider on screen answers 2",
       [](WsFixture& f) { at256(f), use_provider(2, 0x0222, 1); }, 0, 256, 0x0222, {}, 1},
      {"on screen, provider on screen answers 1",
       [](WsFixture& f) { at256(f), use_provider(1, 0x0111, 1); }, 0, 256, kFetched, {}, 1},
      {"left, stored", [](WsFixture& f) { at256(f), ws_world_store(ws_scene_slot(0), 31, 9, 0x31); },
       -8, 256, 0x31, {&WsStats::left_world}, 0},
      {"crossing the left edge, stored",
       [](WsFixture& f) { at256(f), ws_world_store(ws_scene_slot(0), 31, 9, 0x31); }, -4, 256, 0x31,
       {&WsStats::left_world}, 0},
      {"crossing the right edge, stored",
       [](WsFixture& f) { at256(f), ws_world_store(ws_scene_slot(0), 63, 9, 0x63); }, 252, 256, 0x63,
       {&WsStats::right_world}, 0},
      {"right, empty", at256, 256, 256, kFetched,
       {&WsStats::right_world_miss, &WsStats::right_passthrough}, 0},
      {"left, empty, fallback tile", [](WsFixture& f) { at256(f), ws_set_fallback_tile(0, 0x0F0F); }, -8,
       256, 0x0F0F, {&WsStats::left_world_miss, &WsStats::left_fallback}, 0},
      {"provider, crossing the left edge: not asked",
       [](WsFixture& f) { at256(f), use_provider(2, 0x0222, 0); }, -4, 256, kFetched, {}, 0},
      {"provider on screen answers 2 crossing the right edge",
       [](WsFixture& f) { at256(f), use_provider(2, 0x0222, 1); }, 252, 256, 0x0222, {}, 1},
      {"provider answers 3 off the screen", [](WsFixture& f) { at256(f), use_provider(3, 0x0333, 0); }, -8,
       256, 0x0333, {}, 1},
      {"provider on screen answers 3 crossing the edge",
       [](WsFixture& f) { at256(f), use_provider(3, 0x0333, 1); }, -4, 256, kFetched, {}, 1},
      {"provider answers 1 off the screen", [](WsFixture& f) { at256(f), use_provider(1, 0x0111, 0); }, -8,
       256, 0x0111, {&WsStats::left_world}, 1},
      {"provider answers 0, stored",
       [](WsFixture& f) {
         // The provider has to be asked and decline before the stored tile is used, hence one call
         // as well as a left_world count.
         at256(f), use_provider(0, 0x0999, 0);
         ws_world_store(ws_scene_slot(0), 31, 9, 0x31);
       },
       -8, 256, 0x31, {&WsStats::left_world}, 1},
      {"provider answers 0, empty", [](WsFixture& f) { at256(f), use_provider(0, 0x0999, 0); }, -8, 256,
       kFetched, {&WsStats::left_world_miss, &WsStats::left_passthrough}, 1},
      {"left of world column 0", [](WsFixture& f) { f.serve(0, 0, 64); }, -8, 0, kFetched,
       {&WsStats::left_passthrough}, 0},
      {"above world row 0",
       [](WsFixture& f) {
         f.serve(0, 256, -16);
         ws_scene_set_scroll(0, 256, 64);
       },
       -8, 256, kFetched,
       {&WsStats::left_passthrough}, 0},
      {"provider, world x left of 0", [](WsFixture& f) { f.serve(0, 0, 64), use_provider(1, 1, 0); }, -8, 0,
       kFetched, {&WsStats::left_passthrough}, 0},
      {"row-locked: world rows are screen rows",
       [](WsFixture& f) {
         // With the lock on, the row counts from the top of the screen: (72 - 64) / 8 = 1. That is
         // why the tile is stored in row 1 and not in row 9 as in the other cases.
         ws_set_row_locked(0, 1);
         at256(f);
         ws_world_store(ws_scene_slot(0), 31, 1, 0x0131);
       },
       -8, 256, 0x0131, {&WsStats::left_world}, 0},
      {"not active", [](WsFixture&) {}, -8, 256, kFetched, {}, 0},
  };
  for (const SupplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleaning and then updating leaves no scene, provider or observer from the previous row,
    // which the "not active" case depends on.
    ws_test::clean_slots();
    ws_world_update(ppu);
    // Rows that install no provider still compare the call count, so it must not carry over from
    // the row before.
    prov = Provider{};
    c.setup(*this);
    // Taken after the setup, so that whatever the begin, the update or the stores count is left
    // out of the difference.
    const WsStats before = stats();
    EXPECT_EQ(ws_fetch_columns(0, c.x, kY, c.hscroll, 0x0123, kFetched), c.expect);
    const WsStats after = stats();
    // Goes through the counters one by one instead of just those expected, so a fetch that is
    // counted twice under different headings fails too.
    for (Counter m : {&WsStats::left_world, &WsStats::left_world_miss, &WsStats::right_world,
                      &WsStats::right_world_miss, &WsStats::soft_new, &WsStats::soft_replaced,
                      &WsStats::left_periodic, &WsStats::right_periodic, &WsStats::left_fallback,
                      &WsStats::right_fallback, &WsStats::left_passthrough, &WsStats::right_passthrough}) {
      bool grew = false;
      for (Counter g : c.grew) grew |= g == m;
      EXPECT_EQ(after.*m - before.*m, grew ? 1u : 0u);
    }
    EXPECT_EQ(prov.calls, c.provider_calls);
  }
}

// Answers 3 and 1 are both drawn off the screen, but only 1 leaves the tile in the world map, as a
// hard cell (kind 1). The 0xFFFF from query stands for the cell that is still empty.
TEST_F(WsSupply, ProviderTilesAreStoredOnlyWhenTheyAreTheGamesMap) {
  serve(0, 256, 64);
  use_provider(3, 0x0333, 0);
  EXPECT_EQ(ws_fetch_columns(0, -8, kY, 256, 0, kFetched), 0x0333);
  EXPECT_EQ(prov.tx, 31);
  EXPECT_EQ(prov.ty, 9);
  EXPECT_EQ(query(0, 31, 9), 0xFFFF);  // authoritative: drawn, never stored
  use_provider(1, 0x0111, 0);
  EXPECT_EQ(ws_fetch_columns(0, -8, kY, 256, 0, kFetched), 0x0111);
  int kind;
  EXPECT_EQ(query(0, 31, 9, &kind), 0x0111);
  EXPECT_EQ(kind, 1);
}

// The line's scroll is compared with the scene's start, and the difference wraps as a signed 8-bit
// number. At x = -8 a difference of +127 gives pixel 375, column 46, while +128 becomes -128 and
// gives pixel 120, column 15.
TEST_F(WsSupply, ARasterScrollMovesTheProvidersPosition) {
  serve(0, 256, 64);
  use_provider(0, 0, 0);
  const struct {
    int hscroll, tile_x;
  } cases[] = {{256 + 16, 33}, {256 - 16, 29}, {256 + 127, 46}, {256 + 128, 15}};
  for (auto c : cases) {
    ws_fetch_columns(0, -8, kY, c.hscroll, 0, kFetched);
    EXPECT_EQ(prov.tx, c.tile_x) << c.hscroll;
    EXPECT_EQ(prov.ty, 9);
  }
}

// An observed write is stamped with the low byte of the frame number, and the provider's answer 1
// replaces it only once its age exceeds the hold. Stamp 0 means never seen, so a write on frame
// 256 gets no hold at all.
TEST_F(WsSupply, HoldFramesKeepAnObservedTileAgainstTheProvider) {
  const struct {
    int hold;
    uint32_t observed_on, asked_on;
    uint16_t drawn;
  } cases[] = {
      {10, 5, 5, 0x4444},     // just written
      {10, 5, 15, 0x4444},    // age 10: still held
      {10, 5, 16, 0x0111},    // age 11: the provider's
      {10, 250, 260, 0x4444}, // the 8-bit age wraps: 260 - 250 = 10
      {0, 5, 5, 0x0111},      // no hold
      {10, 256, 257, 0x0111}, // written on a frame whose low byte is 0: stamp 0, never
  };
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.hold << " " << c.observed_on << " " << c.asked_on);
    ws_test::clean_slots();
    ws_set_hold_frames(0, c.hold);
    serve(0, 256, 64);
    runtime_frame_number_set((int32_t)c.observed_on);
    // The frame number must be set before this, since the write is stamped with it. The word is
    // column 31, row 9 of a 32-wide map; with the screen starting at world column 32, that column
    // is 63.
    ws_observe_vram(9 * 32 + 31, 0x4444);  // world (63, 9)
    // The screen moves on: column 63 is left of it now.
    ws_scene_begin(0, 512, 64);
    // Makes the second begin the active scene, so that x = -8 is pixel 504, column 63. Without
    // that begin the update would have turned the slot idle.
    ws_world_update(ppu);
    use_provider(1, 0x0111, 0);
    runtime_frame_number_set((int32_t)c.asked_on);
    EXPECT_EQ(ws_fetch_columns(0, -8, kY, 512, 0, kFetched), c.drawn);
    // The provider is asked even when the held tile wins, so the hold is decided after its answer
    // and does not save the call.
    EXPECT_EQ(prov.calls, 1);
  }
}

// A column provider makes the slot a source without any scene begin. It lasts until the next world
// update, so a user has to set it again for each frame.
TEST_F(WsSupply, ColumnProviderServesOffTheScreenUntilTheNextUpdate) {
  ppu->r.bgmode = 0x01;
  struct Ctx {
    int calls = 0;
  } ctx;
  // Has no captures, so it converts to a plain function pointer; the call count travels through
  // the context. Adding both arguments shows that each one arrives: 0x10 + 0x20 = 0x30.
  auto column = [](void* p, uint16_t map_index, uint16_t fetched) -> uint16_t {
    static_cast<Ctx*>(p)->calls++;
    return (uint16_t)(map_index + fetched);
  };
  // The tile size is taken from the PPU's mode register during this call, so bgmode has to be set
  // first.
  ws_set_column_provider(0, ppu, column, &ctx);
  EXPECT_EQ(ws_scene_has_source(0), 1);
  EXPECT_EQ(ws_scene_slot(0)->tile_shift, 3);
  EXPECT_EQ(ws_fetch_columns(0, 0, 0, 0, 0x10, 0x20), 0x20);
  EXPECT_EQ(ws_fetch_columns(0, -4, 0, 0, 0x10, 0x20), 0x20);  // touching
  EXPECT_EQ(ws_fetch_columns(0, -8, 0, 0, 0x10, 0x20), 0x30);
  EXPECT_EQ(ws_fetch_columns(0, 256, 0, 0, 0x10, 0x20), 0x30);
  // Just the two tiles wholly off the screen reached the provider; the one at 0 and the one
  // touching the edge at -4 did not.
  EXPECT_EQ(ctx.calls, 2);
  ws_world_update(ppu);
  EXPECT_EQ(ws_scene_slot(0)->column_provider, nullptr);
  EXPECT_EQ(ws_scene_has_source(0), 0);
  EXPECT_EQ(ws_fetch_columns(0, -8, 0, 0, 0x10, 0x20), 0x20);
  EXPECT_EQ(ctx.calls, 2);
  // BG2 with 16 x 16 tiles.
  ppu->r.bgmode = 0x20;
  // Bit 5 of the mode register makes BG2's tiles 16 pixels wide, which moves the limit: a tile at
  // -12 still reaches pixel 3, while one at -16 ends just before the screen.
  ws_set_column_provider(1, ppu, column, &ctx);
  EXPECT_EQ(ws_scene_slot(1)->tile_shift, 4);
  EXPECT_EQ(ws_fetch_columns(1, -12, 0, 0, 0x10, 0x20), 0x20);  // a 16-pixel tile touching
  EXPECT_EQ(ws_fetch_columns(1, -16, 0, 0, 0x10, 0x20), 0x30);
  ws_set_column_provider(1, nullptr, column, &ctx);  // no PPU: ended only
  EXPECT_EQ(ws_scene_has_source(1), 0);
}

// A tilemap row of the 64-column map whose 32 columns from the left edge
// repeat with a period.
void write_row(Ppu* ppu, int row, int left, int period, bool break_it) {
  for (int k = 0; k < 64; k++) {
    // Distance from the left edge, wrapping at 64 columns, so the column just left of the edge has
    // j = 63. Periods that divide 64 therefore continue unbroken across the wrap.
    int j = (k - left) & 63;
    uint16_t v = (uint16_t)(0x100 + (period ? j % period : j));
    // One odd entry within the 32 columns examined is enough to spoil the period. A period of 0
    // would instead make each entry of the row distinct.
    if (break_it && j == 20) v = 0x3FF;
    // The right half of a 64-column map is a second 32 x 32 block, 0x400 words after the first, so
    // columns 32 and up do not follow on in the same row of words.
    unsigned at = 32u * row + (k & 31) + (k > 31 ? 0x400u : 0);
    ppu->vram[at] = v;
  }
}

// Columns outside the 32 that start at the left edge are answered from the column of equal phase
// inside them. The period found is cached per tilemap row together with the left column it was
// found for.
TEST_F(WsSupply, PeriodicFallbackAnswersAtTheSamePhase) {
  ppu->r.bgsc[0] = 0x01;  // wide map at word 0
  write_row(ppu, 3, 10, 8, false);
  write_row(ppu, 4, 10, 4, false);
  write_row(ppu, 5, 10, 16, true);
  ws_set_fallback_tile(0, 0x0777);
  const WsStats st0 = stats();
  ws_scene_begin_periodic(0);
  ws_world_update(ppu);
  EXPECT_EQ(ws_scene_has_source(0), 1);
  const int hscroll = 10 * 8;  // left edge at column 10
  // Must use the same layout as write_row, because the supply works out the row and column from
  // this word address alone.
  auto entry_at = [](int row, int k) { return (uint16_t)(32 * row + (k & 31) + (k > 31 ? 0x400 : 0)); };
  // Column 42 + 3 = 45 lies outside the 32 from column 10: phase (45 - 10) % 8 = 3.
  EXPECT_EQ(ws_fetch_columns(0, 256, 0, hscroll, entry_at(3, 45), 0), 0x100 + 3);
  EXPECT_EQ(ws_scene_slot(0)->period_cache[3].period, 8);
  // Column 9 is one left of the edge at 10, so its distance wraps to 63 and its phase is 63 % 4 =
  // 3.
  EXPECT_EQ(ws_fetch_columns(0, -8, 0, hscroll, entry_at(4, 9), 0), 0x100 + (63 % 4));
  EXPECT_EQ(ws_scene_slot(0)->period_cache[4].period, 4);
  // A column within the 32 keeps the fetched entry.
  EXPECT_EQ(ws_fetch_columns(0, 256, 0, hscroll, entry_at(3, 41), 0x0055), 0x0055);
  // No period of 4, 8 or 16: the fallback tile.
  EXPECT_EQ(ws_fetch_columns(0, 256, 0, hscroll, entry_at(5, 45), 0), 0x0777);
  // A cached period of 0 records that the row was examined and has none. The row was written with
  // period 16, but column 20 from the edge should repeat column 4 and holds 0x3FF.
  EXPECT_EQ(ws_scene_slot(0)->period_cache[5].period, 0);
  // Read before the fetches below, which take the fallback path again and would raise its count.
  const WsStats st = stats();
  EXPECT_EQ(st.right_periodic - st0.right_periodic, 1u);
  EXPECT_EQ(st.left_periodic - st0.left_periodic, 1u);
  EXPECT_EQ(st.right_fallback - st0.right_fallback, 1u);
  // Outside the map: straight to the fallback.
  EXPECT_EQ(ws_fetch_columns(0, 256, 0, hscroll, 0x0800, 0), 0x0777);
  // 0x10000 lies just past the 16-bit entries and turns the fallback off, leaving the fetched
  // entry as the last resort.
  ws_set_fallback_tile(0, 0x10000);
  EXPECT_EQ(ws_fetch_columns(0, 256, 0, hscroll, entry_at(5, 45), 0x0042), 0x0042);
  // The next update clears the cache; a new left column recomputes it.
  ws_scene_begin_periodic(0);
  ws_world_update(ppu);
  EXPECT_EQ(ws_scene_slot(0)->period_cache[3].valid, 0);
  // From the new edge, column 45 has phase (45 - 11) % 8 = 2, which is column 13. That holds 0x100
  // + (13 - 10) = 0x103, the same tile as before.
  EXPECT_EQ(ws_fetch_columns(0, 256, 0, 11 * 8, entry_at(3, 45), 0), 0x100 + ((45 - 10) % 8));
  EXPECT_EQ(ws_scene_slot(0)->period_cache[3].left_column, 11);
}

// A begin arms the slot, the next update makes it active, and an update that finds it unarmed
// makes it idle. A scene therefore stays alive only by beginning again before each update.
TEST_F(WsSupply, SlotStatesFollowBeginsAndUpdates) {
  EXPECT_EQ(ws_scene_has_source(0), 0);
  ws_scene_begin(0, 256, 64);
  EXPECT_EQ(ws_scene_slot(0)->armed, 1);
  EXPECT_EQ(ws_scene_has_source(0), 0);  // armed, not yet active
  // The observer is installed by the begin itself, before the slot is active.
  EXPECT_NE(title_hooks()->ws_observe_vram, nullptr);
  ws_world_update(ppu);
  EXPECT_EQ(ws_scene_slot(0)->armed, 0);
  EXPECT_EQ(ws_scene_has_source(0), 1);
  EXPECT_EQ(title_hooks()->ws_scene_has_source, ws_scene_has_source);
  EXPECT_EQ(title_hooks()->ws_fetch_columns, ws_fetch_columns);
  EXPECT_EQ(title_hooks()->ws_scene_origin_x, ws_scene_origin_x);
  // An update that finds it unarmed: idle, the PPU draws from VRAM, and
  // the observer is gone so VRAM DMA keeps its bulk path.
  ws_world_update(ppu);
  EXPECT_EQ(ws_scene_has_source(0), 0);
  EXPECT_EQ(ws_fetch_columns(0, -8, kY, 256, 0, kFetched), kFetched);
  EXPECT_EQ(title_hooks()->ws_observe_vram, nullptr);
  EXPECT_EQ(title_hooks()->ws_fetch_columns, ws_fetch_columns);
  // The end of a scene.
  serve(1, 0, 0);
  ws_set_world_provider(1, provide, &prov, 1);
  // Ending takes effect at once, without waiting for an update, and drops the world provider along
  // with its on-screen flag. The observer goes as well because slot 0 is already idle here.
  ws_scene_end(1);
  const WsSceneSlot* s = ws_scene_slot(1);
  EXPECT_EQ(s->active, 0);
  EXPECT_EQ(s->world_provider, nullptr);
  EXPECT_EQ(s->provider_on_screen, 0);
  EXPECT_EQ(title_hooks()->ws_observe_vram, nullptr);
  // Slots other than 0 and 1.
  ws_scene_begin(2, 0, 0);
  EXPECT_EQ(ws_scene_has_source(2), 0);
  EXPECT_EQ(ws_fetch_columns(3, -8, 0, 0, 0, kFetched), kFetched);
  EXPECT_EQ(ws_scene_origin_x(-1), 0);
  WsStats st{};
  // A value other than zero, to show that an invalid slot gets a cleared record and not one left
  // untouched.
  st.soft_new = 7;
  ws_stats_get(2, &st);
  EXPECT_EQ(st.soft_new, 0u);
}

// Direction is the sign of the change between successive start positions: 100 to 90 gives -1, an
// equal start keeps the last direction, and 90 to 95 gives 1. The first begin has nothing to
// compare with and leaves 0.
TEST_F(WsSupply, BeginsTrackTheDirectionOfTheStart) {
  WsSceneSlot* s = ws_scene_slot(0);
  ws_scene_begin(0, 100, 7);
  EXPECT_EQ(s->direction, 0);
  EXPECT_EQ(s->frame_hscroll, 100);
  EXPECT_EQ(ws_scene_start_y(0), 7);
  ws_scene_begin(0, 90, 7);
  EXPECT_EQ(s->direction, -1);
  ws_scene_begin(0, 90, 7);
  EXPECT_EQ(s->direction, -1);
  ws_scene_begin(0, 95, 7);
  EXPECT_EQ(s->direction, 1);
  // Moves the current scroll and the base line but not the world start, so origin y stays 7. Once
  // the rows are locked, origin y follows the base, 40.
  ws_scene_set_scroll(0, 300, 40);
  EXPECT_EQ(ws_scene_hscroll(0), 300);
  EXPECT_EQ(ws_scene_base_y(0), 40);
  EXPECT_EQ(ws_scene_origin_y(0), 7);
  ws_set_row_locked(0, 1);
  EXPECT_EQ(ws_scene_origin_y(0), 40);
  // A begin clears the world provider.
  use_provider(1, 1, 1);
  ws_scene_begin(0, 95, 7);
  EXPECT_EQ(s->world_provider, nullptr);
  EXPECT_EQ(s->provider_on_screen, 0);
  // Without a function the flag is dropped, so the on-screen path cannot be left switched on with
  // nothing to call.
  ws_set_world_provider(0, nullptr, nullptr, 1);
  EXPECT_EQ(s->provider_on_screen, 0);
  ws_set_world_provider(0, provide, &prov, 2);  // bit 0 only
  EXPECT_EQ(s->provider_on_screen, 0);
}

// Hold frames are kept within 0 to 250, and the reveal window within 0 to 32. Right keep is cut to
// 32 as well, while capture columns are stored as given.
TEST_F(WsSupply, SettingsAreClampedWhereARangeIsNamed) {
  WsSceneSlot* s = ws_scene_slot(1);
  const struct {
    void (*set)(int, int32_t);
    int32_t WsSceneSlot::*field;
    int32_t in, stored;
  } cases[] = {
      {ws_set_hold_frames, &WsSceneSlot::hold_frames, 300, 250},
      {ws_set_hold_frames, &WsSceneSlot::hold_frames, -1, 0},
      {ws_set_hold_frames, &WsSceneSlot::hold_frames, 17, 17},
      {ws_set_reveal_window, &WsSceneSlot::reveal_window, -5, 0},
      {ws_set_reveal_window, &WsSceneSlot::reveal_window, 33, 32},
      {ws_set_right_keep, &WsSceneSlot::right_keep, 99, 32},
      {ws_set_capture_columns, &WsSceneSlot::capture_columns, 99, 99},
  };
  for (auto c : cases) {
    c.set(1, c.in);
    EXPECT_EQ(s->*c.field, c.stored) << c.in;
  }
  // The field holds the tile plus one, so 0 can mean no fallback while tile 0 remains usable.
  // 0xFFFF is stored as 0x10000, and the out-of-range 0x10000 as 0.
  ws_set_fallback_tile(1, 0xFFFF);
  EXPECT_EQ(s->fallback_tile, 0x10000);
  ws_set_fallback_tile(1, 0x10000);
  EXPECT_EQ(s->fallback_tile, 0);
  ws_set_hold_frames(5, 10);  // ignored
}

// An offer makes a soft cell (kind 2) that later offers may replace; a store makes a hard one
// (kind 1) that they may not.
TEST_F(WsSupply, SoftOffers) {
  serve(0, 256, 64);
  WsStats st0 = stats();
  int kind;
  ws_world_offer(0, 10, 3, 0x0A);  // new
  EXPECT_EQ(query(0, 10, 3, &kind), 0x0A);
  EXPECT_EQ(kind, 2);
  ws_world_offer(0, 10, 3, 0x0A);  // same entry
  ws_world_offer(0, 10, 3, 0x0B);  // replaced
  EXPECT_EQ(query(0, 10, 3), 0x0B);
  ws_world_store(ws_scene_slot(0), 11, 3, 0x0C);
  ws_world_offer(0, 11, 3, 0x0D);  // refused by a hard cell
  EXPECT_EQ(query(0, 11, 3, &kind), 0x0C);
  EXPECT_EQ(kind, 1);
  ws_world_offer(0, 4096, 3, 0x0E);  // out of range
  WsStats st = stats();
  // Five offers give one new and one replaced cell. The repeated entry, the hard cell and the
  // column past 4095 count as neither.
  EXPECT_EQ(st.soft_new - st0.soft_new, 1u);
  EXPECT_EQ(st.soft_replaced - st0.soft_replaced, 1u);
  // Forgetting clears the known bit only.
  ws_scene_forget(0, 10, 3);
  EXPECT_EQ(ws_world_query(0, 10, 3, nullptr), 0);
  // The soft mark outlives the known bit, so it says nothing about a cell until the known bit has
  // been checked.
  EXPECT_EQ(ws_world_is_soft(ws_scene_slot(0), 10, 3), 1);
  uint16_t out;
  // Lookup reports failure without a place for the tile, even for a stored cell, whereas
  // ws_world_query accepts a null pointer and still answers.
  EXPECT_EQ(ws_scene_lookup(0, 11, 3, nullptr), 0);
  EXPECT_EQ(ws_scene_lookup(0, 11, 3, &out), 1);
  // Offers and provider stores need normal mode and a scene.
  ws_world_update(ppu);  // idle
  ws_world_offer(0, 12, 3, 1);
  ws_provider_store(0, 12, 3, 1);
  EXPECT_EQ(ws_world_query(0, 12, 3, nullptr), 0);
  // Now there is an active scene, so it is the row lock alone that refuses the offer.
  ws_set_row_locked(0, 1);
  serve(0, 256, 64);
  ws_world_offer(0, 12, 3, 1);
  EXPECT_EQ(ws_world_query(0, 12, 3, nullptr), 0);
}

// The margin is what lies left of the start, 256 / 8 = 32 columns, in the first 29 rows. Within it
// an offer fills empty cells only, while a store overwrites.
TEST_F(WsSupply, MarginStoresLeftOfTheScreenInRowLockedMode) {
  ws_margin_store(0, 5, 3, 1);  // no scene yet
  ws_set_row_locked(0, 1);
  serve(0, 256, 64);  // margin: columns below 32, rows below 29
  ws_margin_offer(0, 31, 28, 0x11);
  ws_margin_offer(0, 31, 28, 0x12);  // only into an empty cell
  EXPECT_EQ(query(0, 31, 28), 0x11);
  ws_margin_store(0, 31, 28, 0x13);
  EXPECT_EQ(query(0, 31, 28), 0x13);
  ws_margin_store(0, 32, 0, 0x14);
  ws_margin_store(0, 0, 29, 0x15);
  // Checks just that 0x14 did not get in. This column is on the screen, so the cell may already
  // hold an entry of its own.
  EXPECT_NE(query(0, 32, 0), 0x14);
  EXPECT_EQ(ws_world_query(0, 0, 29, nullptr), 0);
  // Column 30 is still inside the margin, so the refusal below comes from the lock being off.
  ws_set_row_locked(0, 0);
  ws_margin_store(0, 30, 0, 0x16);
  EXPECT_EQ(ws_world_query(0, 30, 0, nullptr), 0);
}

// A tilemap word fits many world cells, and the one chosen is the first at or after the screen's
// start. With the start at column 32 and row 8, map column 5 becomes 37 and row 3 becomes 35. With
// 16-pixel tiles the start is column 32, row 4, so map cell (1, 2) becomes (33, 34).
TEST_F(WsSupply, ObservedVramWritesLandInTheWorldMap) {
  const struct {
    const char* name;
    uint8_t bgsc;
    // first_x is the start of an earlier begin and gives the slot its direction. In a wide map,
    // column 5 of the other half could be world column 5 or 69: moving left picks 5, moving right
    // or not at all picks 69.
    int32_t first_x, start_x, start_y;
    uint16_t word;
    int32_t x, y;  // -1: nothing stored
  } cases[] = {
      {"narrow", 0x00, 256, 256, 64, 9 * 32 + 5, 37, 9},
      {"narrow, the row wraps below the top", 0x00, 256, 256, 64, 3 * 32 + 5, 37, 35},
      {"narrow, past the 32 x 32 map", 0x00, 256, 256, 64, 0x400, -1, -1},
      {"narrow, 16 x 16 tiles", 0x00, 512, 512, 64, 2 * 32 + 1, 33, 34},
      {"wide, the screen's half", 0x01, 256, 256, 64, 0x400 + 9 * 32 + 5, 37, 9},
      {"wide, other half, no direction", 0x01, 256, 256, 64, 9 * 32 + 5, 69, 9},
      {"wide, other half, moving left", 0x01, 300, 256, 64, 9 * 32 + 5, 5, 9},
      {"wide, other half, moving right", 0x01, 200, 256, 64, 9 * 32 + 5, 69, 9},
      {"wide, past the 64 x 32 map", 0x01, 256, 256, 64, 0x800, -1, -1},
      {"map base $1000", 0x10, 256, 256, 64, 0x1000 + 9 * 32 + 5, 37, 9},
      {"below the map base", 0x10, 256, 256, 64, 0x0FFF, -1, -1},
      {"left of world column 0", 0x00, -256, -256, 64, 9 * 32 + 5, -1, -1},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    ws_test::clean_slots();
    ppu->r.bgsc[0] = c.bgsc;
    // The tile size hangs on the case's name, so renaming that case would silently turn it into an
    // 8 x 8 one.
    ppu->r.bgmode = std::string(c.name).find("16 x 16") != std::string::npos ? 0x10 : 0;
    ws_scene_begin(0, c.first_x, c.start_y);
    ws_scene_begin(0, c.start_x, c.start_y);
    ws_world_update(ppu);
    // Has to come after the update, whose captured tiles would otherwise be counted below along
    // with the observed one.
    ws_world_clear(ws_scene_slot(0));  // forget the capture
    ws_observe_vram(c.word, 0x5A5A);
    // Counting the known cells of an area that holds all the expected positions shows that the
    // write landed once and nowhere else in it.
    int filled = 0;
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 128; x++) filled += ws_world_query(0, x, y, nullptr) != 0;
    if (c.x < 0) {
      EXPECT_EQ(filled, 0);
    } else {
      EXPECT_EQ(filled, 1);
      EXPECT_EQ(query(0, c.x, c.y), 0x5A5A);
    }
  }
  // An idle slot observes nothing.
  ws_test::clean_slots();
  ws_world_update(ppu);
  // Called directly and not through the hook table, so the idle slot itself has to ignore the
  // write.
  ws_observe_vram(0, 1);
  EXPECT_EQ(ws_world_query(0, 0, 0, nullptr), 0);
}

TEST_F(WsSupply, ResetAllClearsMemoryAndStateButKeepsSettings) {
  ws_set_hold_frames(0, 9);
  serve(0, 256, 64);
  ws_world_store(ws_scene_slot(0), 1, 1, 0x77);
  // Set by hand so that the check after the reset sees it change.
  ws_scene_slot(0)->prev_valid = 1;
  ws_reset_all();
  const WsSceneSlot* s = ws_scene_slot(0);
  EXPECT_EQ(ws_world_query(0, 1, 1, nullptr), 0);
  // Tiles are laid out row by row, 4096 to a row. The reset clears what is known about a cell and
  // leaves its entry, so tile memory must not be read without asking whether the cell is known.
  EXPECT_EQ(s->world_tiles[1 * 4096 + 1], 0x77);  // the tiles themselves stay
  EXPECT_EQ(s->active, 0);
  EXPECT_EQ(s->has_start, 0);
  EXPECT_EQ(s->prev_valid, 0);
  EXPECT_EQ(s->hold_frames, 9);
  // The reset leaves the old origin in place; has_start is what tells that there is no start any
  // more.
  EXPECT_EQ(s->origin_x, 256);
  EXPECT_EQ(title_hooks()->ws_observe_vram, nullptr);
}

}  // namespace
