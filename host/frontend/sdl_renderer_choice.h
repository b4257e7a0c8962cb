// SPDX-License-Identifier: MIT
// Whether the window's OpenGL would be drawn by the CPU, asked before any OpenGL is started where
// the display can tell, and after where it cannot.
#pragma once

#include <SDL2/SDL.h>

namespace pc {

// The display offers no way to a graphics card (an X server without DRI2, DRI3 or NVIDIA's GLX:
// Xvfb, most remote desktops), or Mesa is told to draw in software: an OpenGL renderer would be
// llvmpipe, whose start costs threads and tens of megabytes for nothing. False where this cannot
// be known beforehand (Wayland and others): renderer_is_software tells once a renderer exists.
bool opengl_would_be_software(SDL_Window* window);

// Whether the renderer draws without a graphics card: SDL's own, or OpenGL in software (Mesa's
// llvmpipe, softpipe, swrast), where every present costs milliseconds of CPU.
bool renderer_is_software(SDL_Renderer* renderer);

}  // namespace pc
