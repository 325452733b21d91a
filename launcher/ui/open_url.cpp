#include "launcher/ui/open_url.h"

#include <SDL3/SDL_misc.h>
#include <SDL3/SDL_error.h>

#include <cstring>

namespace {

LauncherOpenUrlHook g_hook = nullptr;
void* g_hook_user = nullptr;

constexpr size_t kMaxLink = 2048;

// The scheme's length when the address starts with it, ASCII case ignored.
size_t scheme_length(const char* a, const char* scheme) {
  size_t i = 0;
  for (; scheme[i]; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != scheme[i]) return 0;
  }
  return i;
}

}  // namespace

std::string launcher_open_url(const char* text) {
  if (!text || !*text) return "There is no address to open.";
  if (g_hook) {
    g_hook(text, g_hook_user);
    return std::string();
  }
  if (SDL_OpenURL(text)) return std::string();
  const char* why = SDL_GetError();
  return std::string("The address could not be opened: ") + (why && *why ? why : "no opener");
}

bool launcher_link_allowed(const char* address) {
  if (!address) return false;
  const size_t n = std::strlen(address);
  if (n > kMaxLink) return false;
  size_t at = scheme_length(address, "https://");
  if (!at) at = scheme_length(address, "http://");
  if (!at) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = (unsigned char)address[i];
    if (c < 0x20 || c == 0x7F || c == ' ' || c == '\\') return false;
  }
  const char c = address[at];
  return c != 0 && c != '/' && c != '?' && c != '#';
}

std::string launcher_open_link(const char* address) {
  if (!launcher_link_allowed(address)) return "Only web addresses (http or https) can be opened.";
  return launcher_open_url(address);
}

bool launcher_open_in_shell(ImGuiContext*, const char* address) { return launcher_open_link(address).empty(); }

void launcher_set_open_url_hook(LauncherOpenUrlHook hook, void* user) {
  g_hook = hook;
  g_hook_user = user;
}
