// The numbered messages of the spreadsheet import and export programs: the binary
// message file named by "-X" (read whole on first use), looked up by code, and the
// builder of that file from a table of texts, which the build runs over the
// programs' one text source.
//
// Layout (16-bit values big-endian, blocks of 512 bytes): block 0 holds its number 0,
// the entries of messages 0 to 224 in slots 1 to 225, and in slots 226 to 255 the
// positions (in blocks) of the message blocks 0 to 29, -1 when absent; block 0 is its
// own message block. A message block holds its number and 255 entries; entry e > 0
// puts the text record in data block (4e) / 512 at byte 2 + (4e) % 512: a length byte
// counting itself, then the text.
#pragma once

#include <map>
#include <string>

// The message file's name (-X).
extern std::string KvStrflName;
// Set by a program that must go on without its message file: a missing file then
// gives one notice on standard error, and every text reads "...code %d...".
extern bool KvStrflOptional;

constexpr int STRFL_MISSING = 9217;

// The text of the message into out (at most size - 1 bytes and a NUL); 0, or 9217
// with "...code %d..." when the message is missing. The first call reads the file;
// without a name or a readable file it prints why and exits with status 1.
int getStr(int code, char* out, int size);
// The text in a static buffer, overwritten by the next call.
const char* QuickGetStr(int code);
// The text in another static buffer, or "***" when the message is missing.
namespace strfl {
const char* KvGetStr(int code);
}
int getStrOpen();
void getStrClose();
void getStrCache();
int KelrtGetStrfl();
// Forgets the loaded file, so that the next lookup reads KvStrflName again.
void getStrReset();

// The message file for the texts by code; an error text when a code cannot be
// placed (block beyond 29, index beyond its block, a text over 254 bytes).
std::string MakeStrfl(const std::map<int, std::string>& messages, std::string* error);
