// SPDX-License-Identifier: MIT
// The scenes of the picture supplement, each drawn as its title and the guide article describe it,
// in the size and number of colours of its file. The 16-colour scenes use the EGA's default colours;
// the others bring their own colour table. Titles are written in afterwards.
#pragma once

#include "disk/pictures/drawing.h"

namespace pictures {

// 256-colour scenes: eight runs of 32 shades; the last run is black to white (224 and 255).
constexpr uint8_t kBlack256 = 224, kWhite256 = 255;

Picture amiga_poster();      // 640x480: the home computer under a glittering purple sky
Picture amiga_at_night();    // 800x600: the same machine on a desk at night, the menu on its monitor
Canvas vienna_party();       // 640x350, 16 colours: cables, monitors, pizza
Canvas bodega_bay();         // 640x480, 16 colours: a bay at sunset with boats
Canvas bushbuck_game();      // 1024x768, 16 colours: a savanna game's title screen with antelopes
Picture steam_locomotive();  // 640x480: a steam locomotive on its track
Picture feast();  // 320x200, 64 colours (black first, white last): a laid table, someone full beneath
Canvas poppy_vs_wolves();  // 640x480, 2 colours: the poppy of one crew against the wolf of the other
Canvas boy_in_helmet();    // 640x800, 16 colours: a boy with a helmet in a land of cubes
Picture cube_land();       // 320x200: the land of cubes seen from inside
Canvas cube_land_visor();  // 128x96 in cube_land's colours: the view through the helmet

}  // namespace pictures
