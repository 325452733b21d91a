// A headless frame for the netplay dialogs: a zeroed model whose host
// configuration carries the fake netplay service (or none), the theme,
// the items of the last frame by label with their disabled state, the
// texts the frame rendered, and UDP port probes bound on 127.0.0.1 only.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/record/launcher_model.h"
#include "launcher/netplay/lan_endpoints.h"
#include "launcher/record/theme_palette.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/fakes/fake_netplay.h"
#include "tests/launcher/netplay/held_port.h"
#include "tests/launcher/ui/kit_fixture.h"

// Binds the asked port on loopback only.
inline int loopback_probe(uint32_t, uint16_t port, int reuse) {
  return udp_probe_bind_system(INADDR_LOOPBACK, port, reuse);
}

struct SeenItem {
  ImRect rect;
  bool disabled = false;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_.reset(static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel))));
    m = model_.get();
    theme = default_palette();
    fake.script_dialogs();
    // The dialogs write the network settings file under the working folder.
    char dir[] = "/tmp/netplay_dialogs_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder_ = dir;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    udp_probe_bind_set(loopback_probe);
    QuillonImguiTestHooks h{};
    h.user = this;
    h.item_add = [](void* user, ImGuiContext*, unsigned int id, const ImRect& bb, const ImGuiLastItemData* d) {
      auto* self = static_cast<DialogTest*>(user);
      self->rects_[id] = {bb, d && (d->ItemFlags & ImGuiItemFlags_Disabled) != 0};
    };
    h.item_info = [](void* user, ImGuiContext*, unsigned int id, const char* label, int) {
      if (label) static_cast<DialogTest*>(user)->labels_[label].push_back(id);
    };
    quillon_imgui_set_test_hooks(&h);
    ImGui::GetCurrentContext()->TestEngineHookItems = true;
    ImGui::GetStyle().Colors[ImGuiCol_Text] = ImVec4(0.5f, 0.5f, 0.5f, 1.0f);  // apart from every theme colour
  }
  void TearDown() override {
    quillon_imgui_set_test_hooks(nullptr);
    udp_probe_bind_set(nullptr);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
    EXPECT_TRUE(frame_.no_recovered_errors());
  }

  // The host configuration hands the fake service over (netplay enabled).
  void offer_service() {
    m->netplay_offered = 1;
    m->netplay_service = fake.table();
  }

  // One frame of the dialog(s); the service table is rebuilt from the
  // fake's slots first, so a test may drop slots between frames.
  void draw(const std::function<void()>& body) {
    body_ = body;
    rects_.clear();
    labels_.clear();
    if (m->netplay_service) m->netplay_service = fake.table();
    frame_.frame([&] { run_body(); });
  }
  void frames(const std::function<void()>& body, int n = 3) {
    for (int i = 0; i < n; ++i) draw(body);
  }

  bool seen(const std::string& label) const { return rects_.count(id_of(label)) != 0; }
  bool disabled(const std::string& label) const {
    EXPECT_TRUE(seen(label)) << label;
    return seen(label) && rects_.at(id_of(label)).disabled;
  }
  // Widgets that report no label (combos) are found by their id in the
  // scope window, named here.
  std::string scope;
  bool shows(const std::string& text) const { return text_.find(text) != std::string::npos; }
  const std::string& text() const { return text_; }

  // Presses and releases a mouse button on the item's centre, one frame each.
  void click(const std::string& label, int button = 0) {
    draw(body_);  // an auto-sized window settles its layout first
    ASSERT_TRUE(seen(label)) << label << " in: " << text_;
    const ImRect r = rects_.at(id_of(label)).rect;
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(r.GetCenter().x, r.GetCenter().y);
    draw(body_);
    io.AddMouseButtonEvent(button, true);
    draw(body_);
    io.AddMouseButtonEvent(button, false);
    draw(body_);
  }
  // Moves the mouse onto the item and draws a few frames.
  void hover(const std::string& label) {
    ASSERT_TRUE(seen(label)) << label;
    const ImVec2 at = rects_.at(id_of(label)).rect.GetCenter();
    ImGui::GetIO().AddMousePosEvent(at.x, at.y);
    frames(body_, 2);
  }
  // Clicks the field and types the text, then a frame more.
  void type(const std::string& label, const std::string& chars) {
    click(label);
    for (char c : chars) ImGui::GetIO().AddInputCharacter((unsigned)c);
    draw(body_);
  }
  void press_enter(const std::string& field) {
    click(field);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
    draw(body_);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
    draw(body_);
  }
  // The draw list of an open window, by name.
  const ImDrawList* window_list(const char* name) const {
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active ? w->DrawList : nullptr;
  }

  LauncherModel* m = nullptr;
  LauncherTheme theme{};
  FakeNetplay fake;

 private:
  // The last item of that label (a window's title comes before its
  // buttons); "label#n" picks the n-th.
  unsigned int id_of(const std::string& wanted) const {
    std::string label = wanted;
    int nth = -1;
    const size_t hash = wanted.rfind('#');
    if (hash != std::string::npos && hash > 0 && wanted[hash - 1] != '#' && hash + 1 < wanted.size()) {
      label = wanted.substr(0, hash);
      nth = std::atoi(wanted.c_str() + hash + 1);
    }
    auto l = labels_.find(label);
    if (l != labels_.end() && !l->second.empty())
      return nth < 0 ? l->second.back() : nth < (int)l->second.size() ? l->second[nth] : 0;
    ImGuiWindow* w = scope.empty() ? nullptr : ImGui::FindWindowByName(scope.c_str());
    return w ? ImHashStr(label.c_str(), 0, w->ID) : 0;
  }
  void run_body() {
    ImGui::LogToBuffer();
    body_();
    text_ = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
  }
  struct FreeModel {
    void operator()(LauncherModel* p) const { std::free(p); }
  };
  std::unique_ptr<LauncherModel, FreeModel> model_;
  KitFrame frame_;
  std::function<void()> body_;
  std::map<unsigned int, SeenItem> rects_;
  std::map<std::string, std::vector<unsigned int>> labels_;  // ids per label, in drawing order
  std::string text_;
  std::string folder_;
  std::filesystem::path previous_;
};
