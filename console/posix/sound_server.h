// Tones through the desktop's sound server.
#pragma once

// Connects to the sound server, if there is one to be reached; false when
// there is not. The library is loaded at run time, so the program does not
// depend on it.
bool connect_sound_server();

// Plays a sine tone and returns once it has been heard; false when the
// server could not take it.
bool play_on_sound_server(int frequency, int milliseconds);
