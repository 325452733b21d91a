// The memory-card manager's state, the adapter over the host's card
// service, and the completions of the manager's file choices.
#include "launcher/pages/saves/card_manager_core.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "launcher/content/pickers/file_picker.h"
#include "launcher/pages/page_draws.h"

namespace card_manager_ui {

// Holds the manager's single State record and mirrors the host's card service into its two drafts.
// A request checks the selection, may wait for a file choice, then calls card_service_run, which
// sends it and refreshes both drafts on success. Failures travel as exceptions to reporting() or a
// local catch and end as status text. A request that would replace or drop unsaved changes is
// parked in State::pending, and run_pending moves it on after each answer.
State& state() {
  static State s;
  return s;
}

}  // namespace card_manager_ui

using card_manager_ui::CardDraft;
using card_manager_ui::CardSaveDraft;
using card_manager_ui::state;

namespace {

// A std::string must not be built from a null pointer, so null becomes empty text.
const char* text_of(const char* t) { return t ? t : ""; }

CardDraft& draft(int32_t slot) { return state().cards[slot == 1 ? 1 : 0]; }

// A card has 15 blocks; a service claiming more cannot make the launcher
// allocate for them.
constexpr uint32_t kCardBlocks = 15;

// Copies all texts and icon bytes, so the draft holds no pointer into the service's records after
// the call.
void refresh_draft(CardDraft& d, const CardManagerCard& c) {
  d.path = text_of(c.path);
  d.read_only = !c.writable;
  d.unavailable = text_of(c.unavailable);
  d.present = c.present != 0;
  d.unsaved = c.unsaved != 0;
  d.writable = c.writable != 0;
  d.token = c.token;
  d.notes.clear();
  if (c.note && c.note[0]) d.notes.emplace_back(c.note);
  d.more_notes.clear();
  // Bit 0 stands for block 1: a mask of 5 marks entries 0 and 2, which are blocks 1 and 3.
  for (uint32_t b = 0; b < kCardBlocks; ++b) d.block_used[b] = (c.used_mask >> b) & 1u;
  d.free_blocks = c.free_blocks;
  d.valid = c.valid != 0;
  d.structure_valid = c.structure_valid != 0;
  d.saves.clear();
  // A null list counts as empty, whatever count comes with it.
  const uint64_t count = c.saves ? c.save_count : 0;
  for (uint64_t i = 0; i < count; ++i) {
    const CardManagerSave& s = c.saves[i];
    CardSaveDraft out;
    out.file_name = text_of(s.file_name);
    out.title = text_of(s.title);
    out.region = text_of(s.region);
    out.game_id = text_of(s.game_id);
    out.raw_title = text_of(s.raw_title);
    out.size = s.size;
    // The vector's length alone carries the block count; a claim of 20 gives 15.
    out.blocks.assign(s.blocks < kCardBlocks ? s.blocks : kCardBlocks, 0u);
    // The record holds three frames; a larger count keeps those three.
    const uint32_t frames = s.icon_frame_count < CARD_MANAGER_ICON_FRAMES ? s.icon_frame_count
                                                                          : CARD_MANAGER_ICON_FRAMES;
    for (uint32_t f = 0; f < frames; ++f) {
      std::array<uint8_t, CARD_MANAGER_ICON_BYTES> frame;
      std::memcpy(frame.data(), s.icon_frames[f], frame.size());
      out.icon_frames.push_back(frame);
    }
    d.saves.push_back(std::move(out));
  }
  // The selection survives a refresh by position, not by identity. With entry 2 selected and only
  // two saves left, it falls back to -1.
  if (d.selected >= 0 && (uint64_t)d.selected >= d.saves.size()) d.selected = -1;
}

// Runs fn; a thrown reason becomes the status text.
template <typename Fn>
void reporting(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    state().status = e.what();
  }
}

// Needs a as 0 or 1, since 1 - a names the other card. The token t dates from the user's request,
// not from this call.
void copy_now(int32_t a, int32_t s, int64_t t) {
  reporting([&] {
    card_service_run(CARD_OP_COPY, a, (uint64_t)s, 1 - a, "", false, t);
    state().status = "Save copied to the other card draft. Use Save Card to write it.";
  });
}

}  // namespace

void card_service_run(int32_t operation, int32_t slot, uint64_t save_index, int32_t target_slot,
                      const std::string& path, bool confirmed, int64_t token) {
  card_manager_ui::State& st = state();
  if (!st.handle || !st.service) throw std::runtime_error("No card service");
  const std::string path_text = path;
  char error[1024] = {};
  CardManagerRequest r{};
  r.operation = operation;
  r.slot = slot;
  r.target_slot = target_slot;
  r.confirmed = confirmed ? 1u : 0u;
  r.save_index = save_index;
  // Callers that waited for an answer pass the token they captured; -1 takes the draft's token as
  // it stands now.
  r.token = token == -1 ? draft(slot).token : token;
  r.path = path_text.c_str();
  // A table without run counts as a failure too, with an empty reason because the buffer starts
  // zeroed.
  if (!st.service->run || st.service->run(st.handle, &r, error, sizeof error) == 0) {
    // Ends the text even if the service filled all 1024 bytes, leaving at most 1023 characters.
    error[sizeof error - 1] = 0;
    throw std::runtime_error(error);
  }
  if (!st.handle || !st.service->card) return;
  // Both cards are read again because a copy changes the card that is not in slot. A null record
  // leaves that draft as it was.
  for (int32_t i = 0; i < 2; ++i) {
    const CardManagerCard* c = st.service->card(st.handle, i);
    if (c) refresh_draft(st.cards[i], *c);
  }
}

namespace card_manager_ui {

void reset() {
  State& st = state();
  // Must come before the record is overwritten, which would lose the handle and the table needed
  // to close it.
  if (st.handle && st.service && st.service->close) st.service->close(st.handle);
  take_card_file_selection();  // a pending choice belongs to the closed service
  st = State{};
}

void run_pending() {
  State& st = state();
  auto& p = st.pending;
  switch (p.kind) {
    case PENDING_CLOSE:
    case PENDING_CLOSE_QUIT:
      // One card is asked about at a time: kind stays set and slot names the card for the prompt.
      // The next call finds card 0 clean and goes on to card 1, then closes.
      if (st.cards[0].unsaved) {
        p.slot = 0;
      } else if (st.cards[1].unsaved) {
        p.slot = 1;
      } else {
        // Reads kind before it is cleared below; only a quit sets the flag that close_confirmed
        // reports.
        st.closed_for_quit = p.kind == PENDING_CLOSE_QUIT;
        st.open = false;
        st.details_open = false;
        p.kind = PENDING_NONE;
        p.continuation = nullptr;
      }
      return;
    case PENDING_OPEN:
    case PENDING_RELOAD: {
      std::function<void()> then = p.continuation;
      const int32_t slot = p.slot;
      const std::filesystem::path path = p.path;
      try {
        card_service_run(CARD_OP_OPEN, slot, 0, 0, path.string(), false);
      } catch (const std::exception& e) {
        st.status = e.what();
        CardDraft& d = draft(slot);
        if (!d.present) {
          d.unavailable = e.what();
          d.path = path;
        }
        // Leaves kind set and does not run the continuation, so a copy waiting for this card is
        // not made. run_pending_now clears such a leftover.
        return;
      }
      draft(slot).selected = -1;
      // The request is cleared before the continuation runs from its local copy; clearing
      // afterwards could erase a new request that it raised.
      p.kind = PENDING_NONE;
      p.continuation = nullptr;
      if (then) then();
      return;
    }
    default:
      return;
  }
}

bool save_card(int32_t slot, const std::filesystem::path& path) {
  try {
    // An empty path picks the save in place. The call is always sent as confirmed, so the user
    // must have been asked before.
    card_service_run(path.empty() ? CARD_OP_SAVE : CARD_OP_SAVE_AS, slot, 0, 0, path.string(), true);
  } catch (const std::exception& e) {
    state().status = e.what();
    return false;
  }
  state().status = "Memory Card " + std::to_string(slot + 1) + " saved. Backups verified.";
  return true;
}

void copy_selected(LauncherModel*, int32_t a) {
  a = a == 1 ? 1 : 0;
  const CardDraft& d = draft(a);
  if (d.selected < 0 || (size_t)d.selected >= d.saves.size()) return;
  // Index and token are copied by value because the draft may change while the user picks a card
  // for the other slot.
  const int32_t s = d.selected;
  const int64_t t = d.token;
  if (draft(1 - a).present) {
    copy_now(a, s, t);
    return;
  }
  request_open(1 - a, [a, s, t] { copy_now(a, s, t); });
}

void request_delete(int32_t slot) {
  const CardDraft& d = draft(slot);
  if (d.selected < 0 || (size_t)d.selected >= d.saves.size()) return;
  auto& c = state().delete_confirm;
  c.requested = true;
  // Makes the next frame open the popup for this request, even if an earlier one left the flag
  // set.
  c.popup_opened = false;
  c.slot = slot == 1 ? 1 : 0;
  c.save_index = d.selected;
  c.token = d.token;
  c.file_name = d.saves[(size_t)d.selected].file_name;
  c.title = d.saves[(size_t)d.selected].title;
}

void request_open(int32_t slot, std::function<void()> continuation) {
  slot = slot == 1 ? 1 : 0;
  reporting([&] {
    begin_card_file_selection(0, draft(slot).path,
                              [slot, then = std::move(continuation)](const std::filesystem::path& chosen) {
                                auto& p = state().pending;
                                p.kind = PENDING_OPEN;
                                p.slot = slot;
                                p.path = chosen;
                                p.continuation = then;
                                p.prompt_opened = false;
                                // A clean draft is replaced at once. An unsaved one keeps the
                                // request parked, and unsaved_prompt takes it up from kind.
                                if (!draft(slot).unsaved) run_pending();
                              });
  });
}

void request_export(int32_t slot) {
  slot = slot == 1 ? 1 : 0;
  const CardDraft& d = draft(slot);
  if (d.selected < 0 || (size_t)d.selected >= d.saves.size()) return;
  const int32_t index = d.selected;
  const int64_t token = d.token;
  // Suggests the card's own folder and the save's name: a save named A on cards/one.mcr starts at
  // cards/A.mcs.
  const std::filesystem::path start = d.path.parent_path() / (d.saves[(size_t)index].file_name + ".mcs");
  reporting([&] {
    begin_card_file_selection(3, start, [slot, index, token](const std::filesystem::path& chosen) {
      // The outer reporting covers only the start of the choice; the completion runs on its own
      // later and needs its own catch.
      reporting([&] {
        card_service_run(CARD_OP_EXPORT, slot, (uint64_t)index, 0, chosen.string(), false, token);
        state().status = "MCS exported. No card changed and no backup created.";
      });
    });
  });
}

void request_import(int32_t slot) {
  slot = slot == 1 ? 1 : 0;
  reporting([&] {
    begin_card_file_selection(2, draft(slot).path.parent_path(), [slot](const std::filesystem::path& chosen) {
      reporting([&] {
        // No token is captured, so the import applies to the draft as it is when the file has been
        // chosen.
        card_service_run(CARD_OP_IMPORT, slot, 0, 0, chosen.string(), false);
        state().status = "Save imported into the draft. Use Save Card to write changes.";
      });
    });
  });
}

void request_save_as_and_continue(int32_t slot) {
  slot = slot == 1 ? 1 : 0;
  reporting([&] {
    begin_card_file_selection(1, draft(slot).path, [slot](const std::filesystem::path& chosen) {
      // A failed save leaves the pending request and its prompt standing, so the changes are not
      // dropped.
      if (save_card(slot, chosen)) run_pending();
    });
  });
}

// Any value other than 1 sets the primary folder. The returned function catches the service's
// exceptions itself.
std::function<void(const std::filesystem::path&)> backup_folder_completion(int32_t which) {
  return [which](const std::filesystem::path& chosen) {
    reporting([&] {
      card_service_run(which == 1 ? CARD_OP_SECONDARY_BACKUP : CARD_OP_PRIMARY_BACKUP, 0, 0, 0, chosen.string(),
                       false);
    });
  };
}

bool has_pending_work() { return state().cards[0].unsaved || state().cards[1].unsaved; }

// Replaces whatever was pending, including an open with its continuation, then takes the first
// step at once.
void run_pending_close(uint32_t kind) {
  auto& p = state().pending;
  p.kind = kind;
  p.slot = 0;
  p.path.clear();
  p.continuation = nullptr;
  p.prompt_opened = false;
  run_pending();
}

// Returns without waiting: with unsaved drafts the quit goes on through the prompt, and
// close_confirmed turns true only once both are clean.
void run_pending(LauncherModel*) { run_pending_close(PENDING_CLOSE_QUIT); }

void set_status(const std::string& text) { state().status = text; }
const std::string& status() { return state().status; }

// A waiting card file choice is answered by the run loop
// (serve_card_file_selection), before it asks this.
bool close_confirmed() { return state().closed_for_quit; }

}  // namespace card_manager_ui
