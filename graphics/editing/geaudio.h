// Playing the sound of an inset or a slide build.
#pragma once

#include <string>

// Whether a document's sound file name may be played: not empty, no double quote,
// backslash or control character.
bool geAudioNamePlayable(const char* file);
// The "ge_play_audio$" argument text: the name in double quotes, a blank, the volume
// and a blank.
std::string geAudioArguments(const char* file, int volume);
// Starts the sound: through the "ge_play_audio$" macro as a new task when one is
// installed, else an installed player with the file as one argument (not waited
// for). 0 when started; otherwise non-zero and, when asked, what is missing.
int insetPlayAudio(int task, const char* file, int volume, std::string* message = nullptr);
