// The OpenGL-for-this-session switch never reaches config.ini: a rewrite for
// another setting keeps the file's Renderer and OutputMethod lines as they
// are (OutputMethod = SDL stays SDL also while Mode7Enabled makes "auto"
// OpenGL for the run).
#include <gtest/gtest.h>

#include <string>

#include "host/config/host_config.h"
#include "tests/host/host_test_util.h"

namespace {

class SessionOutput : public HostTempDir {
 protected:
  void TearDown() override {
    config_session_output_clear();
    HostTempDir::TearDown();
  }
};

std::string value_of(const std::string& text, const std::string& key) {
  const size_t at = text.find("\n" + key + " = ");
  if (at == std::string::npos) return "(missing)";
  const size_t start = at + key.size() + 4;
  return text.substr(start, text.find('\n', start) - start);
}

TEST_F(SessionOutput, RewriteKeepsTheFileRenderer) {
  struct Case {
    const char* output;
    const char* renderer;
    const char* mode7;
    const char* written;
  };
  for (const Case& c : {Case{"SDL", "auto", "0", "SDL"}, Case{"SDL", "auto", "1", "SDL"},
                        Case{"SDL-Software", "software", "1", "SDL-Software"}, Case{"OpenGL", "", "0", "OpenGL"}}) {
    SCOPED_TRACE(std::string(c.output) + " " + c.renderer + " " + c.mode7);
    const std::string file = path("config.ini");
    write(file, std::string("[Graphics]\nOutputMethod = ") + c.output + "\nRenderer = " + c.renderer +
                    "\nMode7Enabled = " + c.mode7 + "\nFullscreen = 0\n");
    config_session_output_clear();
    config_load(file.c_str());
    config_session_output_set(2, "opengl");
    EXPECT_EQ(g_host_settings.output_method, 2);
    EXPECT_STREQ(g_host_settings.renderer, "opengl");
    g_host_settings.fullscreen = 1;  // the toggle that makes the host rewrite the file
    host_config_save(file.c_str());
    const std::string text = read(file);
    EXPECT_EQ(value_of(text, "OutputMethod"), c.written) << text;
    // The renderer did not change: its line stays as the file has it.
    EXPECT_EQ(value_of(text, "Renderer"), c.renderer) << text;
    EXPECT_EQ(value_of(text, "Fullscreen"), "1") << text;
    // The running session keeps OpenGL.
    EXPECT_EQ(g_host_settings.output_method, 2);
  }
  // When the presenter could not start, the method that ran is written.
  const std::string file = path("config.ini");
  write(file, "[Graphics]\nOutputMethod = OpenGL\nRenderer = auto\n");
  config_session_output_clear();
  config_load(file.c_str());
  config_session_output_set(2, "opengl");
  g_host_settings.output_method = 0;  // the fallback to the SDL renderer
  g_host_settings.fullscreen = 1;
  host_config_save(file.c_str());
  EXPECT_EQ(value_of(read(file), "OutputMethod"), "SDL") << read(file);
}

}  // namespace
