// The key bindings of an editor's windows, read from a key file of the suite
// directory ($KVHOME/keys/<name>.keys): each line a key with its modifiers and the
// registry name of the command it runs ("Ctrl+s WP_SAVE$"; '#' starts a
// comment). A key that no line binds types its character when it is a plain
// printable key, else rings the bell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KvXEvent;

struct KvKeyBinding {
  uint32_t keyval;     // the toolkit's key value, letters in lower case
  uint32_t modifiers;  // Shift 1, Control 4, Alt 8
  std::string command;
};
struct KvKeyTable {
  std::vector<KvKeyBinding> keys;
};

// The table of a key file (read once per name, kept for the process); an empty
// table when the file is missing. Lines that name no known key are skipped.
const KvKeyTable* KvKeyFileTable(const char* name);
// Parses a key file's text into the table.
void KvParseKeyFile(const std::string& text, KvKeyTable* table);

// Looks a key press up: 1 with *isText and *text set (the character in the
// module's 8-bit form) for typed text, 1 with *command for a bound command, 0 when
// nothing is to be done (*ring when the bell should ring).
int ProcessKeyEvent(const KvKeyTable* table, const KvXEvent* event, int* isText, std::string* text,
                    std::string* command, int* ring);
