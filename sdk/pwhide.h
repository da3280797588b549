// Password hiding: a short password is scattered over a 200-character text of
// random filler and read back from it. The hidden form is a plain text that can be
// stored wherever a string setting can; it is a keyless scramble, not encryption.
// Nothing here prints or logs a password or its hidden form.
#pragma once

#include <cstddef>

// Characters of the hidden form, without its terminator.
constexpr size_t KV_HIDDEN_PASSWORD_LENGTH = 200;
// Longest password that is hidden; longer ones are cut to it.
constexpr size_t KV_MAX_PASSWORD_LENGTH = 25;

// Seeds the C library generator with the current second and fills 200 characters
// of filler: a lowercase letter first, then characters "0" to "z". No terminator.
void GenerateRandomBuffer(char* buffer);

// Writes the hidden form of the password's first 25 characters into out, which
// holds KV_HIDDEN_PASSWORD_LENGTH + 1 bytes.
void EncryptPassword(const char* password, char* out);

// Writes the password back into out (KV_MAX_PASSWORD_LENGTH + 1 bytes) as a
// terminated text. A null, empty, short or malformed hidden text gives the empty text.
void GetClearPassword(const char* hidden, char* out);
