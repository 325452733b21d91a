// Item rectangles by label, through the GUI library's item hooks: a test
// (or the launcher driver) installs the recorder, and each frame's items
// are kept by id with the label their widget gave.
#pragma once

#include <cstring>
#include <map>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

class ItemRects {
 public:
  ItemRects() {
    QuillonImguiTestHooks h{};
    h.user = this;
    h.item_add = [](void* user, ImGuiContext*, unsigned int id, const ImRect& bb, const ImGuiLastItemData*) {
      static_cast<ItemRects*>(user)->rects_[id] = bb;
    };
    h.item_info = [](void* user, ImGuiContext*, unsigned int id, const char* label, int) {
      if (!label) return;
      auto& labels = static_cast<ItemRects*>(user)->labels_;
      labels[label] = id;
      // A button whose id is not its label is also found by the text shown.
      const char* own_id = std::strstr(label, "###");
      if (own_id && own_id != label) labels[std::string(label, own_id)] = id;
    };
    quillon_imgui_set_test_hooks(&h);
  }
  ~ItemRects() { quillon_imgui_set_test_hooks(nullptr); }
  ItemRects(const ItemRects&) = delete;
  ItemRects& operator=(const ItemRects&) = delete;

  // The current context reports its items from now on.
  static void listen() { ImGui::GetCurrentContext()->TestEngineHookItems = true; }

  // The last rectangle reported for the label; false when none was.
  bool find(const std::string& label, ImRect* out) const {
    auto l = labels_.find(label);
    if (l == labels_.end()) return false;
    auto r = rects_.find(l->second);
    if (r == rects_.end()) return false;
    *out = r->second;
    return true;
  }
  // The last rectangle reported for the id (items whose widget gives no
  // label, such as a combo box).
  bool find_id(unsigned int id, ImRect* out) const {
    auto r = rects_.find(id);
    if (r == rects_.end()) return false;
    *out = r->second;
    return true;
  }
  const std::map<std::string, unsigned int>& labels() const { return labels_; }

 private:
  std::map<unsigned int, ImRect> rects_;
  std::map<std::string, unsigned int> labels_;
};
