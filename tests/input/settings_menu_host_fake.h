/*
 * Stands in for the program that owns the settings, so menu tests can set values beforehand and
 * inspect the effects afterwards. The menu gets the host's address as user data, and each callback
 * turns it back into the object through of(). Failure switches make reads, writes or activations
 * report false, while recorded calls and counts show what the menu asked for. The host must stay
 * at one address while a menu uses it.
 */
#pragma once
// A host for the settings menu tests: values by item id, callbacks that can
// be told to fail, and a record of what the menu called.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "input/menu/settings_menu.h"

struct FakeMenuHost {
  std::map<std::string, int32_t> values;
  std::map<std::string, std::string> texts;
  std::vector<std::string> disabled;
  bool fail_get = false, fail_set = false, fail_activate = false;
  std::vector<std::string> activated;
  std::vector<int> open_changes;
  int changed = 0;

  static FakeMenuHost& of(void* user) { return *static_cast<FakeMenuHost*>(user); }

  static RuntimeMenuCallbacks callbacks() {
    RuntimeMenuCallbacks cb;
    // An id without an entry in values fails just as fail_get does, so a test makes an item
    // unreadable by leaving it out.
    cb.get_value = [](void* u, const RuntimeMenuItem* item, int32_t* out) {
      FakeMenuHost& h = of(u);
      auto it = h.values.find(item->id);
      if (h.fail_get || it == h.values.end()) return false;
      *out = it->second;
      return true;
    };
    cb.set_value = [](void* u, const RuntimeMenuItem* item, int32_t v) {
      FakeMenuHost& h = of(u);
      if (h.fail_set) return false;
      h.values[item->id] = v;
      return true;
    };
    // Records the call before reporting the result, so failed activations are listed too.
    cb.activate = [](void* u, const RuntimeMenuItem* item) {
      FakeMenuHost& h = of(u);
      h.activated.push_back(item->id);
      return !h.fail_activate;
    };
    cb.is_enabled = [](void* u, const RuntimeMenuItem* item) {
      for (const std::string& id : of(u).disabled) {
        if (id == item->id) return false;
      }
      return true;
    };
    cb.on_changed = [](void* u) { ++of(u).changed; };
    cb.on_open_changed = [](void* u, int open) { of(u).open_changes.push_back(open); };
    cb.get_text = [](void* u, const RuntimeMenuItem* item, char* buffer, size_t size) {
      auto it = of(u).texts.find(item->id);
      if (it == of(u).texts.end()) return false;
      std::snprintf(buffer, size, "%s", it->second.c_str());
      return true;
    };
    cb.set_text = [](void* u, const RuntimeMenuItem* item, const char* text, int) {
      if (of(u).fail_set) return false;
      of(u).texts[item->id] = text;
      return true;
    };
    return cb;
  }

  // The description points into the vector and at this host, so both must outlive its use, and the
  // vector must not be resized.
  RuntimeMenuDesc desc(const std::vector<RuntimeMenuItem>& items, uint64_t flags = 0) {
    RuntimeMenuDesc d;
    d.items = items.data();
    d.item_count = items.size();
    d.user_data = this;
    d.cb = callbacks();
    d.flags = flags;
    return d;
  }

  RuntimeMenuConfig config(uint64_t item_flags, uint64_t menu_flags = 0) {
    RuntimeMenuConfig c;
    c.user_data = this;
    c.cb = callbacks();
    c.item_flags = item_flags;
    c.menu_flags = menu_flags;
    return c;
  }
};

// The id doubles as the label. The defaults suit a toggle: range 0 to 1 in steps of 1.
inline RuntimeMenuItem menu_item(const char* id, const char* page, int32_t kind, int32_t min = 0, int32_t max = 1,
                                 int32_t step = 1) {
  RuntimeMenuItem item;
  item.id = id;
  item.page = page;
  item.label = id;
  item.kind = kind;
  item.min = min;
  item.max = max;
  item.step = step;
  return item;
}
