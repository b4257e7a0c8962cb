# SPDX-License-Identifier: MIT
# The issue's programs, one line each: adding a program is a line here and its folder. From this
# list the build makes, at configure time (programs/program_list.cmake), the entries' header
# (programs/entries.h), pc's table of modules, the links in bin/ named after the modules, and the
# disk's program files. NAME is the module's name (`pc NAME`); its entry is NAME_main, in LIBRARY,
# which its FOLDER under programs/ makes (a folder may make several); ABOUT says what it is; DISK
# names the program files on the disk that start it, any number (none: started by its name only).
bh_program(boot             FOLDER startup      LIBRARY boot_program     ABOUT "the start-up dialogue"                        DISK boot.exe)
bh_program(sgz35            FOLDER startup      LIBRARY sgz35_program    ABOUT "the chain program"                            DISK sgz35.exe)
bh_program(sgz34            FOLDER reader       LIBRARY sgz34_program    ABOUT "the magazine reader"                          DISK sgz34.exe)
bh_program(sgz39            FOLDER picmenu      LIBRARY sgz39_program    ABOUT "the picture menu"                             DISK sgz39.exe)
bh_program(kepek            FOLDER picmenu      LIBRARY kepek_program    ABOUT "the picture menu, built again"                DISK kepek.exe)
bh_program(pixo             FOLDER gifview      LIBRARY pixo_program     ABOUT "the GIF viewer"                               DISK sgz31.exe pixo.exe)
bh_program(animplay         FOLDER animplay     LIBRARY animplay_program ABOUT "the animation player"                         DISK SGZ32.exe animplay.exe)
bh_program(sgz33            FOLDER music_player LIBRARY sgz33_program    ABOUT "the music player"                             DISK sgz33.com)
bh_program(demo             FOLDER demo         LIBRARY demo_program     ABOUT "the platform's demonstration")
bh_program(frontend_picture FOLDER demo         LIBRARY demo_program     ABOUT "a still picture for watching the front ends")
