// SPDX-License-Identifier: MIT
#include "host/frontend/sdl_renderer_choice.h"

#include <SDL2/SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace pc {
namespace {

// SDL opens libX11 itself, at run time; the window module does the same rather than link it.
bool x_server_has_extension(Display* display, void* x11, const char* name) {
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
  int opcode = 0, event = 0, error = 0;
  return query != nullptr && query(display, name, &opcode, &event, &error) != 0;
}

// Direct rendering needs one of these; without them Mesa's GLX draws on the CPU (or the X server
// does it indirectly, in software too).
bool x_server_offers_a_graphics_card(Display* display) {
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (x11 == nullptr) return true;  // cannot tell: let the renderer say
  const bool offers = x_server_has_extension(display, x11, "DRI3") ||
                      x_server_has_extension(display, x11, "DRI2") ||
                      x_server_has_extension(display, x11, "NV-GLX");
  SDL_UnloadObject(x11);
  return offers;
}

bool mesa_told_to_draw_in_software() {
  const char* always = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  return always != nullptr && *always != '\0' && std::strcmp(always, "0") != 0 &&
         std::strcmp(always, "false") != 0;
}

}  // namespace

bool opengl_would_be_software(SDL_Window* window) {
  if (mesa_told_to_draw_in_software()) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return false;
  if (info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) return false;
  return !x_server_offers_a_graphics_card(info.info.x11.display);
}

bool renderer_is_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (name == nullptr) return false;
  const std::string gl = name;
  return gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
         gl.find("Software Rasterizer") != std::string::npos || gl.find("swrast") != std::string::npos;
}

}  // namespace pc
