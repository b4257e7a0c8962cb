// SPDX-License-Identifier: MIT
// The peer of the window's start-to-quit: a minimal SDL2 program that does what the window does
// from its start to its first shown picture and its end, and nothing more. It opens a 960x720
// window, draws a 320x200 picture scaled three times across and 3.6 times down into the window's
// own surface, shows it, takes the events that came and quits.
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

int main() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return 1;
  std::vector<uint32_t> picture(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      picture[static_cast<size_t>(y * 320 + x)] = static_cast<uint32_t>((x ^ y) * 0x010101);
  }
  SDL_LockSurface(surface);
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    const int source_y = y * 200 / surface->h;
    for (int x = 0; x < surface->w; ++x)
      row[x] = picture[static_cast<size_t>(source_y * 320 + x * 320 / surface->w)];
  }
  SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
