// The Memory Card Manager's window: opening, the two panes, the status
// line and the dialogs.
#include "launcher/pages/saves/card_manager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/saves/card_pane.h"
#include "launcher/ui/text_helpers.h"
#include "launcher/ui/widgets.h"

namespace card_manager_ui {

// Draws the manager as one modal per frame from the shared State record: draw() opens the popup,
// lays out the backup folders, both panes and the status line, then runs the dialogs inside it. A
// dialog is armed by flags in State; its next frame opens the popup and an answer clears the
// flags, so requests may come from code that draws nothing. Card changes go through
// card_service_run, which refreshes both drafts on success, and a thrown reason becomes status
// text. open_manager has to succeed first, since draw() returns at once while State::open is
// false.
const char* const kManagerTitle = "Memory Card Manager";

namespace {

const char kDetailsTitle[] = "Save details";
const char kSaveTitle[] = "Save Card confirmation";
const char kDeleteTitle[] = "Delete save from draft";
const char kPromptTitle[] = "Unsaved card changes";

// A slot other than 1 maps to card 0, so the index stays inside the two-element array.
CardDraft& draft(int32_t slot) { return state().cards[slot == 1 ? 1 : 0]; }

// The selection is a position in saves, or -1 for none. With 3 saves, 0 to 2 pass and 3 fails.
bool valid_selection(const CardDraft& d) { return d.selected >= 0 && (size_t)d.selected < d.saves.size(); }

ImVec2 display() { return ImGui::GetIO().DisplaySize; }

// Catches its own failure, so a bad first card does not keep open_manager from trying the second.
void open_slot(int32_t slot, const std::string& path) {
  try {
    card_service_run(CARD_OP_OPEN, slot, 0, 0, path, false);
  } catch (const std::exception& e) {
    state().status = e.what();
    CardDraft& d = draft(slot);
    // A throw skips the refresh in card_service_run, so the pane's path and reason are set by
    // hand. A card that is still present keeps its own.
    if (!d.present) {
      d.unavailable = e.what();
      d.path = path;
    }
  }
  draft(slot).selected = -1;
}

void backup_locations(LauncherModel* m) {
  if (!ImGui::CollapsingHeader("Backup locations (required before Save)")) return;
  ImGui::TextWrapped(
      "Choose two folders on distinct local NTFS volumes. Opening cards creates no backups. Existing backup versions "
      "are verified and reused.");
  const State& st = state();
  for (int32_t i = 0; i < 2; ++i) {
    // Both rows use the same button label; the pushed index gives each button its own ImGui ID.
    ImGui::PushID(i);
    const char* folder = st.service && st.service->backup_folder && st.handle ? st.service->backup_folder(st.handle, i)
                                                                              : nullptr;
    ImGui::TextWrapped("%s: %s", i == 0 ? "Primary" : "Secondary", folder && folder[0] ? folder : "Not configured");
    if (ImGui::Button("Choose backup folder"))
      request_folder_picker(m, "Memory card backup folder", [i](const char* chosen) {
        // A null choice changes nothing, and it must be caught here because the completion takes a
        // path, which cannot be built from a null pointer.
        if (chosen) backup_folder_completion(i)(chosen);
      });
    ImGui::PopID();
  }
}

void panes(LauncherModel* m) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float u = ImGui::GetFontSize() / 16;
  // Leaves room below the canvas for the one status line drawn after it.
  const float h = std::max(ImGui::GetContentRegionAvail().y - ImGui::GetTextLineHeightWithSpacing() - style.ItemSpacing.y,
                           70.0f);
  if (ImGui::BeginChild("cards_canvas", ImVec2(0, h), ImGuiChildFlags_NavFlattened, ImGuiWindowFlags_HorizontalScrollbar)) {
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // Keeps both panes usable in a narrow window by scrolling sideways. With a 16-pixel font and a
    // spacing of 8 the canvas is at least 568 wide, so each pane gets (568 - 8) / 2 = 280; at 24
    // pixels u is 1.5 and the 560 becomes 840.
    const float canvas = std::max(560 * u + style.ItemSpacing.x, avail.x);
    const float scrollbar = canvas > avail.x ? style.ScrollbarSize : 0;
    const ImVec2 pane((canvas - style.ItemSpacing.x) / 2, std::max(avail.y - scrollbar, 60.0f));
    draw_card_pane(m, 0, pane);
    ImGui::SameLine(0, style.ItemSpacing.x);
    draw_card_pane(m, 1, pane);
  }
  // ImGui wants EndChild whatever BeginChild returned, unlike EndPopup, which belongs only to a
  // popup that began.
  ImGui::EndChild();
}

void status_line() {
  const std::string& text = state().status;
  if (text.empty()) return;
  ImGui::TextUnformatted(qvx_ellipsize_right(text.c_str(), ImGui::GetContentRegionAvail().x).c_str());
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text.c_str());
}

void details() {
  State& st = state();
  // details_open is the master and the ImGui popup follows it, so the flag must be cleared on each
  // way out or the window opens again next frame.
  if (st.details_open && !ImGui::IsPopupOpen(kDetailsTitle)) ImGui::OpenPopup(kDetailsTitle);
  ImGui::SetNextWindowSize(ImVec2(std::min(display().x - 40, 700.0f), std::min(display().y - 40, 570.0f)),
                           ImGuiCond_Appearing);
  bool open = true;
  if (!ImGui::BeginPopupModal(kDetailsTitle, &open, 0)) {
    // The title bar's close box makes BeginPopupModal return false with open cleared, so that case
    // is handled on this early path.
    if (!open) st.details_open = false;
    return;
  }
  const CardDraft& d = draft(st.details_slot);
  if (valid_selection(d)) {
    const CardSaveDraft& s = d.saves[(size_t)d.selected];
    ImGui::TextWrapped("%s", s.title.c_str());
    ImGui::Separator();
    ImGui::Text("Memory Card: %d", st.details_slot + 1);
    ImGui::TextWrapped("Path: %s", d.path.string().c_str());
    ImGui::Text("PS1 file: %s", s.file_name.c_str());
    ImGui::Text("Game ID: %s", s.game_id.c_str());
    ImGui::Text("Region: %s", s.region.c_str());
    ImGui::Text("Size: %zu bytes | %zu blocks | %zu icon frames", (size_t)s.size, s.blocks.size(), s.icon_frames.size());
    ImGui::Text("Structure: %s", d.structure_valid ? "Valid chain and directory" : "Card has errors / unsupported features");
    ImGui::TextDisabled("PS1 cards do not store per-save modification dates.");
    if (ImGui::CollapsingHeader("Raw Shift-JIS title (unchanged)")) ImGui::TextWrapped("%s", s.raw_title.c_str());
  }
  if (qvx_cancel_button("Close")) st.details_open = false;
  // Tested apart from the button because run_pending also clears details_open when the manager
  // closes.
  if (!st.details_open) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

// OpenPopup must run at the same ID stack level as BeginPopupModal, so request_save only sets
// flags and the popup is opened here, once per request.
void save_confirmation() {
  auto& c = state().save_confirm;
  if (c.requested && !c.popup_opened) {
    ImGui::OpenPopup(kSaveTitle);
    c.popup_opened = true;
  }
  const float width = std::min(display().x - 32, 600.0f);
  if (!ImGui::BeginPopupModal(kSaveTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::Text("Save Memory Card %d?", c.slot + 1);
  const CardDraft& d = draft(c.slot);
  // An empty target means saving in place, so the card's own path is shown instead.
  ImGui::TextWrapped("%s", (c.target.empty() ? d.path : c.target).string().c_str());
  ImGui::TextWrapped(
      "Write this complete card draft after validation and verified backups? Existing Save As targets are never "
      "overwritten.");
  ImGui::PopTextWrapPos();
  if (qvx_cancel_button("Cancel")) c.requested = false;
  ImGui::SameLine();
  if (ImGui::Button("Save")) {
    // A draft that changed since the question is never written unseen.
    if (d.token == c.token)
      save_card(c.slot, c.target);
    else
      state().status = "Draft changed after confirmation was opened; review and save again.";
    // Cleared whether or not the save worked; a failure is told in the status line and the
    // question has to be raised anew.
    c.requested = false;
  }
  if (!c.requested) {
    c.popup_opened = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void delete_confirmation() {
  auto& c = state().delete_confirm;
  if (c.requested && !c.popup_opened) {
    ImGui::OpenPopup(kDeleteTitle);
    c.popup_opened = true;
  }
  if (!ImGui::BeginPopupModal(kDeleteTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::min(display().x - 32, 600.0f));
  ImGui::Text("Delete from Memory Card %d draft?", c.slot + 1);
  // Title and file name are copies taken when the request was armed, so the question keeps naming
  // that save even if the draft is refreshed meanwhile.
  ImGui::TextWrapped("%s", c.title.c_str());
  ImGui::TextWrapped("%s", c.file_name.c_str());
  ImGui::TextWrapped("The disk file stays unchanged until Save Card.");
  ImGui::PopTextWrapPos();
  if (qvx_cancel_button("Cancel")) c.requested = false;
  ImGui::SameLine();
  if (ImGui::Button("Delete")) {
    if (draft(c.slot).token == c.token) {
      try {
        // Passes the token of the question rather than the default -1, so the service is told
        // which draft state the save index belongs to.
        card_service_run(CARD_OP_DELETE, c.slot, (uint64_t)c.save_index, 0, "", false, c.token);
        state().status = "Save removed from the draft. Use Save Card to write changes.";
      } catch (const std::exception& e) {
        state().status = e.what();
      }
    } else {
      state().status = "Save selection changed; select it again";
    }
    c.requested = false;
  }
  if (!c.requested) {
    c.popup_opened = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void unsaved_prompt() {
  auto& p = state().pending;
  if (p.kind != PENDING_NONE && !p.prompt_opened) {
    ImGui::OpenPopup(kPromptTitle);
    p.prompt_opened = true;
  }
  if (!ImGui::BeginPopupModal(kPromptTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  // The request can be finished elsewhere while the prompt is up, for example by the completion of
  // Save As and Continue; the popup is then closed without an answer.
  if (p.kind == PENDING_NONE) {
    p.prompt_opened = false;
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  const int32_t s = p.slot;
  const CardDraft& d = draft(s);
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::min(display().x - 32, 650.0f));
  ImGui::Text("Memory Card %d has unsaved changes.", s + 1);
  ImGui::TextWrapped("%s", d.path.string().c_str());
  ImGui::TextWrapped("Save the draft before closing or opening another card?");
  ImGui::PopTextWrapPos();
  if (qvx_cancel_button("Keep Editing")) {
    // Drops the whole request, so a close, quit or open must be asked for again.
    p.kind = PENDING_NONE;
    p.continuation = nullptr;
    p.prompt_opened = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (ImGui::Button("Discard Changes")) {
    try {
      card_service_run(CARD_OP_DISCARD, s, 0, 0, "", false);
      draft(s).selected = -1;
      // Reached only if the discard did not throw. When closing with both cards unsaved,
      // discarding card 0 lets run_pending set the slot to 1; prompt_opened stays true, so the
      // same popup asks about Memory Card 2 on the next frame.
      run_pending_now();
    } catch (const std::exception& e) {
      state().status = e.what();
    }
  }
  ImGui::SameLine();
  // Saving in place needs a loaded, well-formed and writable card. Save As lies outside the
  // disabled range, so a read-only card still has a way to keep its changes.
  ImGui::BeginDisabled(!(d.present && d.structure_valid && d.writable));
  // The pending request goes on only after a successful save; otherwise the prompt stays open with
  // the reason in the status text.
  if (ImGui::Button("Save and Continue") && save_card(s, {})) run_pending_now();
  ImGui::EndDisabled();
  if (ImGui::Button("Save As and Continue")) request_save_as_and_continue(s);
  ImGui::EndPopup();
}

}  // namespace

void open_manager(LauncherModel* m) {
  State& st = state();
  const CardManagerService* service = m ? m->card_edit_service : nullptr;
  // A second opening is refused because reset() would close the live service and drop its drafts.
  // A null model has already made service null, so ingame_mode is not read through it.
  if (st.open || !service || service->version != 1 || m->ingame_mode) return;
  reset();  // also clears the status, the details and the quit-after-close flag
  st.service = service;
  st.handle = service->open ? service->open() : nullptr;
  if (!st.handle) {
    st.service = nullptr;
    st.status = "Cannot create card service";
    return;
  }
  // Needs service and handle in place, as card_service_run throws without them. A slot that fails
  // to open does not stop the window from opening.
  for (int32_t slot = 0; slot < 2; ++slot) open_slot(slot, m->settings.memory_card_path[slot]);
  st.open = true;
}

void request_save(int32_t slot, bool save_as) {
  slot = slot == 1 ? 1 : 0;
  // Runs at once for a plain save but after the file choice for Save As, so the slot is captured
  // by value and the token is the draft's state at arming, not at the click.
  auto arm = [slot](const std::filesystem::path& target) {
    auto& c = state().save_confirm;
    c.requested = true;
    c.popup_opened = false;
    c.slot = slot;
    c.token = draft(slot).token;
    c.target = target;
  };
  if (!save_as) {
    arm({});
    return;
  }
  try {
    begin_card_file_selection(1, draft(slot).path, arm);
  } catch (const std::exception& e) {
    state().status = e.what();
  }
}

// Close and quit requests are left pending here: for them it means that an unsaved card still has
// to be asked about.
void run_pending_now() {
  run_pending();
  auto& p = state().pending;
  // An open or reload still pending after its run has failed: the reason
  // is shown already; asking about a clean draft would only repeat it.
  if (p.kind == PENDING_OPEN || p.kind == PENDING_RELOAD) {
    p.kind = PENDING_NONE;
    p.continuation = nullptr;
  }
}

void dialogs(LauncherModel*) {
  details();
  save_confirmation();
  delete_confirmation();
  unsaved_prompt();
}

void draw(LauncherModel* m) {
  State& st = state();
  if (!st.open) return;
  // The open request of a file choice runs in the core; one that failed
  // for a clean draft is dropped here, before a prompt would ask.
  auto& p = st.pending;
  if ((p.kind == PENDING_OPEN || p.kind == PENDING_RELOAD) && !p.prompt_opened && !draft(p.slot).unsaved) {
    p.kind = PENDING_NONE;
    p.continuation = nullptr;
  }
  if (!ImGui::IsPopupOpen(kManagerTitle)) ImGui::OpenPopup(kManagerTitle);
  const float u = ImGui::GetFontSize() / 16;
  const ImVec2 usable(std::max(display().x - 24, 1.0f), std::max(display().y - 24, 1.0f));
  // The minimum is capped by the usable area so that it cannot exceed the maximum. On a 640 by 480
  // display with a 16-pixel font, usable is 616 by 456 and the minimum becomes 616 by 330.
  ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(usable.x, 620 * u), std::min(usable.y, 330 * u)), usable);
  ImGui::SetNextWindowSize(ImVec2(std::min(usable.x, 1280 * u), std::min(usable.y, 840 * u)), ImGuiCond_Appearing);
  bool keep = true;
  if (!ImGui::BeginPopupModal(kManagerTitle, &keep, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings)) {
    // With unsaved drafts State::open stays true, so the next frame opens the manager again and
    // the prompt appears inside it.
    if (!keep) run_pending_close(PENDING_CLOSE);
    return;
  }
  ImGui::TextWrapped("Drag or copy saves between card drafts. Disk files change only when you choose Save Card.");
  backup_locations(m);
  panes(m);
  status_line();
  dialogs(m);
  // A pane or dialog may have closed the manager during this frame; the popup must follow before
  // EndPopup.
  if (!st.open) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace card_manager_ui
