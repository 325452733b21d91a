// The "custom_content" panel: the custom content page and its naming dialog
// over a recording content provider with one file type, one installed pack
// and a review asking a choice, a path and a text. The provider asks its
// questions as soon as an import has started; the panel polls the import
// first, as the launcher frame does.
#include <string>

#include "launcher/content/review/content_review.h"
#include "launcher/model/save_import.h"
#include "tests/launcher/driver/test_panels.h"
#include "tests/launcher/fakes/fake_content.h"

namespace {

FakeContent& content() {
  static FakeContent c = [] {
    FakeContent f;
    RecompLauncherCCustomContentType pack = FakeContent::type("pack", false, "*.zip");
    std::snprintf(pack.description, sizeof pack.description, "A zip of music");
    f.types = {pack};
    // No id: the pack has no folder button of its own, so the driver's
    // item list names the page's "Open folder".
    f.installed = {FakeContent::item("", "First pack")};
    f.choices = {FakeContent::choice("full", "Full"), FakeContent::choice("lite", "Lite")};
    auto choice = FakeContent::field("mode", 1, 2);
    std::snprintf(choice.label, sizeof choice.label, "Mode");
    auto path = FakeContent::field("file", 2);
    std::snprintf(path.label, sizeof path.label, "Archive");
    auto text = FakeContent::field("name");
    std::snprintf(text.label, sizeof text.label, "Name");
    f.review = {choice, path, text};
    return f;
  }();
  return c;
}

void custom_content_panel(LauncherModel* m, const LauncherTheme* theme) {
  FakeContent& c = content();
  if (!m->content_provider) {
    c.table.user = &c;  // the copy made above points at the lambda's record
    m->content_provider = &c.table;
  }
  for (const std::string& call : c.calls)
    if (call.rfind("start ", 0) == 0 && c.status.state == 0) c.status.state = 4;
  launcher_poll_content_import(m);
  draw_content_review(m, theme);
  draw_content_name_dialog(m, theme);
}

}  // namespace

LAUNCHER_TEST_PANEL("custom_content", custom_content_panel);
