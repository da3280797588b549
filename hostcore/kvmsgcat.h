// The host's message catalogue: numbered texts read from the catalogue file
// "kvmsgs.cat" in the suite's directory. A number the catalogue does not hold reads as
// the number itself, so a caller always has something to show.
#pragma once

#include <cstddef>
#include <string>

// Copies the text of a message number into out (at most size - 1 bytes and a NUL).
// Returns 0 when the catalogue holds the number; otherwise 1, with the number as text
// in out.
int getStr(int number, char* out, size_t size);
// The text of a message number, or the number as text when there is none. The text
// stays valid until the next call.
const char* KvGetStr(int number);
// What a failure of the code is told by: the text given when there is one, else the
// catalogue's text of the code, else nothing.
std::string KvErrorText(int code, const std::string& given);
// Reads the catalogue again from the given file (null: the suite's directory) on the
// next look-up.
void KvMsgCatReset(const char* path);
