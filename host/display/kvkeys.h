// The key bindings of an editor's windows, read from a key file of the suite
// directory ($KVHOME/keys/<name>.keys): each line a key with its modifiers and the
// registry name of the command it runs ("Ctrl+s WP_SAVE$"; '#' starts a
// comment). A key that no line binds types its character when it is a plain
// printable key, else rings the bell.
//
// The same file lists the window's menus: a line "menu <label>" starts a menu of the
// bar, and the lines after it are its items until the next menu: "item <label>
// <command>", "check <label> <command>" (shown with a check mark), "radio <label>
// <command>" (shown with a radio mark) and "separator". A label with spaces is
// written in double quotes; "_" before a letter makes it the mnemonic.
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
// One item of a menu: its kind, its label and the registry name it runs.
enum KvMenuItemKind : int { KV_MENU_ITEM = 0, KV_MENU_CHECK = 1, KV_MENU_RADIO = 2, KV_MENU_SEPARATOR = 3 };
struct KvMenuItemDef {
  KvMenuItemKind kind = KV_MENU_ITEM;
  std::string label;
  std::string command;
};
struct KvMenuDef {
  std::string label;
  std::vector<KvMenuItemDef> items;
};
struct KvKeyTable {
  std::vector<KvKeyBinding> keys;
  std::vector<KvMenuDef> menus;
};

// The table of a key file (read once per name, kept for the process); an empty
// table when the file is missing. Lines that name no known key are skipped.
const KvKeyTable* KvKeyFileTable(const char* name);
// Parses a key file's text into the table.
void KvParseKeyFile(const std::string& text, KvKeyTable* table);

// The text a plain key types, in the suite's 8-bit set: a Latin-1 character is its
// own code; another character takes its form there (the euro sign the character
// 128, the em dash "--", the curly quotes their plain forms, as imported text
// does); empty for a key that types no character or one the set has no form for.
// Every editor's typing goes through it.
std::string KvTypedText(uint32_t keyval);

// Looks a key press up: 1 with *isText and *text set (the character in the
// module's 8-bit form) for typed text, 1 with *command for a bound command, 0 when
// nothing is to be done (*ring when the bell should ring).
int ProcessKeyEvent(const KvKeyTable* table, const KvXEvent* event, int* isText, std::string* text,
                    std::string* command, int* ring);
