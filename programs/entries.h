// SPDX-License-Identifier: MIT
// The entries of the programs, each a module of the one executable. DOS calls an entry
// with the DOS command line split into words (argv[0] is the program's DOS path).
#pragma once

int boot_main(int argc, char** argv);              // the start-up dialogue
int sgz35_main(int argc, char** argv);             // the chain program
int sgz34_main(int argc, char** argv);             // the magazine reader
int sgz39_main(int argc, char** argv);             // the picture menu
int kepek_main(int argc, char** argv);             // the picture menu, built again
int pixo_main(int argc, char** argv);              // the GIF viewer
int animplay_main(int argc, char** argv);          // the animation player
int sgz33_main(int argc, char** argv);             // the music player
int demo_main(int argc, char** argv);              // the platform's demonstration
int frontend_picture_main(int argc, char** argv);  // a still picture for watching the front ends
