// The front end's music: cue names of the menu songs and the music bank.
#pragma once

inline constexpr const char* gsMenuSongCues[3] = {"snd_sng_menu", "snd_sng_worldmap",
                                                  "snd_sng_title"};
