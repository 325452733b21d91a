// The HD renderer on a 3.3 core context (ctest runs this with Mesa's
// MESA_GL_VERSION_OVERRIDE=3.3): no doubles, so the affine program works in
// floats beside the CPU coordinate plane.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "gpu/hd/snes_hd_internal.h"
#include "tests/gpu/gl_fixture.h"

namespace {

TEST(SnesHdGl33, TheSinglePrecisionPathIsChosen) {
  ASSERT_TRUE(gl_test_video_init());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* window = gl_test_window(16, 16);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  ASSERT_NE(context, nullptr) << SDL_GetError();
  ASSERT_EQ(epoxy_gl_version(), 33);
  testing::internal::CaptureStderr();
  SnesHdGpu* hd = snes_hd_create();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(hd, nullptr) << err;
  EXPECT_NE(err.find(", affine single + CPU plane\n"), std::string::npos) << err;
  EXPECT_TRUE(snes_hd_has_affine(hd));
  EXPECT_FALSE(snes_hd_uses_fp64(hd));
  snes_hd_destroy(hd);
  SDL_GL_DestroyContext(context);
  SDL_DestroyWindow(window);
}

}  // namespace
