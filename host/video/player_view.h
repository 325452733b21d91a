/* Player views: up to seven extra windows a title fills through its
 * player_view hook, driven after every presentation. Main thread only; the
 * OpenGL window and context current before a call are current after it. */
#ifndef QUILLON_HOST_PLAYER_VIEW_H
#define QUILLON_HOST_PLAYER_VIEW_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

#define PLAYER_VIEWS 7

typedef struct PlayerView {
  struct SDL_Window* window;
  struct SDL_Renderer* renderer;
  struct SDL_Texture* texture;
  int32_t texture_width, texture_height;
  uint8_t closed_by_user;
} PlayerView;

extern PlayerView g_player_views[PLAYER_VIEWS];

/* One ask of the title's hook: the host fills the inputs and clears the
 * rest; the hook sets wanted to show view `index` and fills the window and,
 * when output_width/height are positive (the view's output size), the
 * picture and the rectangles. */
typedef struct PlayerViewRequest {
  const uint32_t* game_picture;
  int32_t game_width, game_height;
  int32_t index;
  int32_t output_width, output_height;
  int32_t wanted;
  const char* title; /* null: "Player view" */
  int32_t window_width, window_height; /* below 1: 768 x 288 */
  const uint32_t* pixels;
  uint64_t pitch;
  int32_t width, height;
  float src_x, src_y, src_w, src_h;
  float dst_x, dst_y, dst_w, dst_h;
} PlayerViewRequest;

typedef void (*PlayerViewHook)(PlayerViewRequest* request);

/* False when a picture does not validate or a window, renderer or texture
 * cannot be made (the caller stops the host). */
bool player_views_present(struct SDL_Window* game_window, const uint32_t* picture, int32_t width, int32_t height,
                          PlayerViewHook hook);
/* A close request for a view window releases it for the rest of the run;
 * true when the event was one. */
bool player_view_close_event(const union SDL_Event* event);
void player_view_release(PlayerView* view);
/* Releases every view and forgets the closed flags (shutdown, tests). */
void player_views_destroy(void);

#ifdef __cplusplus
}
#endif

#endif
