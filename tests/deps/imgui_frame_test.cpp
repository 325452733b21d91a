/*
 * Draws one Dear ImGui frame through a real SDL3 window and OpenGL context, then checks it by
 * reading pixels back. Half the window gets a red foreground rectangle and the rest keeps the blue
 * clear colour, so one sample from each side shows whether the draw data reached the framebuffer.
 * A failed ASSERT leaves the test at once, skipping the teardown at its end.
 */
#include <SDL3/SDL.h>
#include <SDL3/SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Rgba {
  uint8_t r, g, b, a;
};

Rgba read_pixel(int x, int y_from_top) {
  Rgba p{};
  // OpenGL counts rows from the bottom, so y_from_top 110 reads row 120 - 1 - 110 = 9.
  glReadPixels(x, kHeight - 1 - y_from_top, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
  return p;
}

TEST(ImguiFrame, RendersOneFrameThroughSdl3AndOpenGl3) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("imgui frame", kWidth, kHeight, SDL_WINDOW_OPENGL);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  ASSERT_NE(gl, nullptr) << SDL_GetError();
  ASSERT_TRUE(SDL_GL_MakeCurrent(window, gl)) << SDL_GetError();
  int major = 0, minor = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
  // Folds the version into one number, 3.3 giving 33 and 4.1 giving 41, so newer contexts pass
  // too.
  EXPECT_GE(major * 10 + minor, 33);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Keeps ImGui from loading or saving window settings on disk, which could carry state between
  // runs.
  io.IniFilename = nullptr;
  ASSERT_TRUE(ImGui_ImplSDL3_InitForOpenGL(window, gl));
  ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
  ImGui_ImplOpenGL3_NewFrame();
  // The platform backend supplies display size and delta time, so it must run before
  // ImGui::NewFrame.
  ImGui_ImplSDL3_NewFrame();
  ImGui::NewFrame();
  // Text makes the atlas rasterise glyphs; the rectangle is what we read back.
  ImGui::Begin("probe");
  ImGui::TextUnformatted("Vornhollow");
  ImGui::End();
  ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(kWidth / 2.0f, kHeight),
                                                IM_COL32(255, 0, 0, 255));
  ImGui::Render();
  // The atlas was built during the frame, with the FreeType rasteriser.
  ASSERT_NE(io.Fonts->FontLoaderName, nullptr);
  EXPECT_STREQ(io.Fonts->FontLoaderName, "FreeType");

  int fb_w = 0, fb_h = 0;
  SDL_GetWindowSizeInPixels(window, &fb_w, &fb_h);
  // read_pixel flips rows with kHeight, so a framebuffer scaled for a high-density display would
  // put the samples in the wrong place.
  ASSERT_EQ(fb_w, kWidth);
  ASSERT_EQ(fb_h, kHeight);
  glViewport(0, 0, fb_w, fb_h);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glFinish();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  Rgba drawn = read_pixel(kWidth / 4, kHeight - 10);     // under the rectangle
  Rgba cleared = read_pixel(kWidth - 5, kHeight - 5);    // only the clear colour
  EXPECT_EQ(drawn.r, 255);
  EXPECT_EQ(drawn.g, 0);
  EXPECT_EQ(drawn.b, 0);
  EXPECT_EQ(cleared.r, 0);
  EXPECT_EQ(cleared.g, 0);
  EXPECT_EQ(cleared.b, 255);
  // Swapping leaves the back buffer undefined, so it comes after the reads.
  SDL_GL_SwapWindow(window);

  // The renderer backend deletes its GL objects here, which needs the context still current.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DestroyContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
