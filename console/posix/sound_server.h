// Tones through the desktop's sound server.
#pragma once

// Whether a sound server is named or the user's own socket is there; it is
// not yet asked anything. The library is loaded at run time, so the program
// does not depend on it.
bool find_sound_server();

// Plays a sine tone and returns once it has been heard, or after its length
// and a short grace at most; false when the server could not take it in
// time. A server that did not answer in time is not asked again.
bool play_on_sound_server(int frequency, int milliseconds);
