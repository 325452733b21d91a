// A card-editing service of version 1 whose card views and answers the test
// scripts; it records every request it was sent.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/pages/saves/card_manager_core.h"

// Fills a CardManagerService table with lambdas that answer from this object's own fields. The
// open hook takes no argument, so the constructor registers the object in a static pointer; open
// hands that pointer out as the handle, and card and run cast it back. A test sets the slots up
// with load or empty, lets the launcher call through the table, then reads sent and closes. Keep
// one instance alive at a time: a newer one takes over the pointer, and each destructor clears it.
struct FakeCardManager {
  struct Sent {
    CardManagerRequest request;
    std::string path;
  };
  struct Card {
    CardManagerCard view{};
    std::vector<CardManagerSave> saves;
    bool null_view = false;  // card() answers null for this slot
  };
  Card cards[2];
  std::vector<Sent> sent;
  std::string refusal;  // non-empty: the next run fails with it
  int closes = 0;
  CardManagerService table{};

  static FakeCardManager*& self() {
    static FakeCardManager* s = nullptr;
    return s;
  }
  FakeCardManager() {
    self() = this;
    table.version = 1;
    table.open = [] { return (void*)self(); };
    table.close = [](void*) { ++self()->closes; };
    table.card = [](void* h, int32_t i) -> const CardManagerCard* {
      FakeCardManager* f = static_cast<FakeCardManager*>(h);
      Card& c = f->cards[i];
      if (c.null_view) return nullptr;
      // The view borrows the vector's storage, so pointer and count are refreshed on every call;
      // adding saves later needs another card call.
      c.view.saves = c.saves.data();
      c.view.save_count = c.saves.size();
      return &c.view;
    };
    table.run = [](void* h, const CardManagerRequest* r, char* error, size_t size) -> int32_t {
      FakeCardManager* f = static_cast<FakeCardManager*>(h);
      // The path is copied into a string so a test can read it after the caller's buffer is gone.
      f->sent.push_back({*r, r->path ? r->path : "(null)"});
      if (f->refusal.empty()) return 1;
      std::snprintf(error, size, "%s", f->refusal.c_str());
      // A refusal is spent by one run: the next returns 1 again.
      f->refusal.clear();
      return 0;
    };
  }
  ~FakeCardManager() { self() = nullptr; }

  // A loaded card with n saves named "SAVE<i>".
  void load(int slot, const char* path, int saves, int64_t token) {
    Card& c = cards[slot];
    c.view.path = path;
    c.view.unavailable = "";
    c.view.note = "";
    c.view.present = 1;
    c.view.valid = c.view.structure_valid = c.view.writable = 1;
    c.view.token = token;
    c.saves.assign((size_t)saves, CardManagerSave{});
    for (int i = 0; i < saves; ++i) {
      static const char* names[] = {"SAVE0", "SAVE1", "SAVE2", "SAVE3", "SAVE4", "SAVE5"};
      CardManagerSave& s = c.saves[(size_t)i];
      // Names repeat after six, so save 7 is called "SAVE1" again.
      s.file_name = names[i % 6];
      s.title = s.region = s.game_id = s.raw_title = "";
      s.blocks = 1;
    }
  }
  void empty(int slot) {
    // Replaces the whole card, which also drops its saves and null_view; load keeps null_view as
    // it was.
    cards[slot] = Card{};
    cards[slot].view.path = "";
    cards[slot].view.unavailable = "No card";
    cards[slot].view.note = "";
  }
};
