// The launcher frame's target (see frame_target.h).
#include "launcher/shell/frame_target.h"

#include <epoxy/gl.h>

namespace {

// The colour texture and framebuffer at this size; false when the driver
// cannot make them complete (the window's buffer is used then).
bool size_own(LauncherFrameTarget* t, int32_t width, int32_t height) {
  // The names are generated once and survive size changes. The stored size is still zero at that
  // point, so the block below gives the new texture its storage.
  if (!t->framebuffer) {
    GLuint fb = 0, tex = 0;
    glGenFramebuffers(1, &fb);
    glGenTextures(1, &tex);
    t->framebuffer = fb;
    t->colour = tex;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
  // Storage is replaced only when the size changes; at a steady size a frame costs just the bind
  // and the status check.
  if (t->width != width || t->height != height) {
    glBindTexture(GL_TEXTURE_2D, t->colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->colour, 0);
    t->width = width;
    t->height = height;
  }
  // On success the framebuffer stays bound, so what is drawn next lands in it.
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

void launcher_frame_target_begin(LauncherFrameTarget* t, int32_t width, int32_t height) {
  if (!t) return;
  if (!t->decided) {
    t->decided = 1;
    t->own = 1;
  }
  // A size of zero, as a minimised window may report, changes neither the binding nor the
  // decision.
  if (!t->own || width <= 0 || height <= 0) return;
  if (size_own(t, width, height)) return;
  // Release clears the whole struct, the decision included. Both fields are set again so that
  // later frames go straight to the window's buffer instead of retrying.
  launcher_frame_target_release(t);
  t->decided = 1;
  t->own = 0;
}

void launcher_frame_target_end(LauncherFrameTarget* t) {
  if (!t || !t->own || !t->framebuffer) return;
  // Copies one to one, then leaves the window's buffer bound for both reading and drawing.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t->framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, t->width, t->height, 0, 0, t->width, t->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void launcher_frame_target_show_kept(LauncherFrameTarget* t, int32_t window_width, int32_t window_height) {
  if (!t || !t->own || !t->framebuffer || t->width <= 0 || t->height <= 0) return;
  if (window_width <= 0 || window_height <= 0) return;
  if (window_width == t->width && window_height == t->height) {
    launcher_frame_target_end(t);
    return;
  }
  // The largest size of the frame's shape that fits the window.
  int32_t w = window_width, h = (int32_t)((int64_t)window_width * t->height / t->width);
  // An 800x600 frame in a 1000x600 window first gets h = 750, which is too tall, so h becomes 600
  // and w 800, with bars of 100 on the left and right. The products are 64-bit so that large sizes
  // do not overflow.
  if (h > window_height) {
    h = window_height;
    w = (int32_t)((int64_t)window_height * t->width / t->height);
  }
  const int32_t x = (window_width - w) / 2, y = (window_height - h) / 2;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window_width, window_height);
  // A scissor left on by earlier drawing would clip both the clear and the blit.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t->framebuffer);
  // The sizes differ here, so the picture is scaled with linear filtering, unlike the exact copy
  // above.
  glBlitFramebuffer(0, 0, t->width, t->height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Needs the GL context that made the objects to be current. The cleared struct makes a second call
// delete nothing and lets the next begin decide afresh.
void launcher_frame_target_release(LauncherFrameTarget* t) {
  if (!t) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (t->framebuffer) {
    GLuint fb = t->framebuffer, tex = t->colour;
    glDeleteFramebuffers(1, &fb);
    glDeleteTextures(1, &tex);
  }
  *t = LauncherFrameTarget{};
}
