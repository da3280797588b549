#include "kvkeys.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "kvunicode.h"
#include "kvvalue.h"
#include "kvwindow.h"
#include "suitedirs.h"

namespace {

constexpr uint32_t kModifierMask = 1u | 4u | 8u;

bool parseKey(std::string key, uint32_t* keyval, uint32_t* modifiers) {
  *modifiers = 0;
  for (;;) {
    const size_t plus = key.find('+');
    if (plus == std::string::npos || plus + 1 == key.size()) break;
    const std::string m = key.substr(0, plus);
    if (m == "Shift") *modifiers |= 1;
    else if (m == "Ctrl") *modifiers |= 4;
    else if (m == "Alt") *modifiers |= 8;
    else return false;
    key = key.substr(plus + 1);
  }
  const guint v = gdk_keyval_from_name(key.c_str());
  if (v == GDK_VoidSymbol || v == 0) return false;
  *keyval = gdk_keyval_to_lower(v);
  return true;
}

// A menu line's words: a word in double quotes may hold spaces and '#'; the rest of
// the line after a '#' outside quotes is a comment.
std::vector<std::string> menuWords(const std::string& line) {
  std::vector<std::string> words;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) w += line[i];
      ++i;
    } else {
      for (; i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r'; ++i) w += line[i];
    }
    words.push_back(std::move(w));
  }
  return words;
}

// A menu line adds to the table and is true; any other line is left to the keys.
bool menuLine(const std::string& line, KvKeyTable* table) {
  const std::vector<std::string> w = menuWords(line);
  if (w.empty()) return false;
  const std::string& kw = w[0];
  if (kw == "menu") {
    if (w.size() >= 2) table->menus.push_back({w[1], {}});
    return true;
  }
  KvMenuItemDef item;
  if (kw == "separator") item.kind = KV_MENU_SEPARATOR;
  else if (kw == "item") item.kind = KV_MENU_ITEM;
  else if (kw == "check") item.kind = KV_MENU_CHECK;
  else if (kw == "radio") item.kind = KV_MENU_RADIO;
  else return false;
  // Items before the first menu, and items without a label and a command, are skipped.
  if (table->menus.empty()) return true;
  if (item.kind != KV_MENU_SEPARATOR) {
    if (w.size() < 3 || w[1].empty() || w[2].empty()) return true;
    item.label = w[1];
    item.command = w[2];
  }
  table->menus.back().items.push_back(std::move(item));
  return true;
}

}  // namespace

std::string KvTypedText(uint32_t keyval) {
  const uint32_t ch = gdk_keyval_to_unicode(keyval);
  // Control characters, Delete and the C1 controls type nothing.
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return {};
  if (ch < 0x100) return std::string(1, char(ch));
  char* mapped = nullptr;
  int kind = 0, length = 0;
  MBunicode2kv(ch, &mapped, &kind, &length);
  std::string text;
  // A symbol face's character (kind 2) is typed as the text face's one it stands
  // for, where there is one; a character with no form ("?", kind 0) types nothing.
  if (kind == 1) text.assign(mapped, size_t(length));
  else if (kind == 2)
    for (int i = 0; i < length; ++i)
      if (const unsigned char c = KvSymbolFaceInSuiteSet(static_cast<unsigned char>(mapped[i]))) text += char(c);
  KvFree(mapped);
  return text;
}

void KvParseKeyFile(const std::string& text, KvKeyTable* table) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (menuLine(line, table)) continue;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string key, command;
    if (!(words >> key >> command)) continue;
    KvKeyBinding b;
    if (!parseKey(key, &b.keyval, &b.modifiers)) continue;
    b.command = command;
    table->keys.push_back(std::move(b));
  }
}

const KvKeyTable* KvKeyFileTable(const char* name) {
  // Kept by the file's path: a table asked for before the suite's directory is known
  // is not kept as that file's.
  static const KvKeyTable none;
  if (!RuveCorvexDir || !*RuveCorvexDir || !name) return &none;
  static std::map<std::string, std::unique_ptr<KvKeyTable>> tables;
  const std::string path = std::string(RuveCorvexDir) + "/keys/" + name + ".keys";
  auto& slot = tables[path];
  if (!slot) {
    slot = std::make_unique<KvKeyTable>();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    KvParseKeyFile(text.str(), slot.get());
  }
  return slot.get();
}

int ProcessKeyEvent(const KvKeyTable* table, const KvXEvent* event, int* isText, std::string* text,
                    std::string* command, int* ring) {
  *isText = 0;
  *ring = 0;
  text->clear();
  command->clear();
  const uint32_t keyval = gdk_keyval_to_lower(uint32_t(event->keyval));
  const uint32_t mods = uint32_t(event->state) & kModifierMask;
  if (table)
    for (const KvKeyBinding& b : table->keys)
      if (b.keyval == keyval && b.modifiers == mods) {
        *command = b.command;
        return 1;
      }
  // Modifier keys alone do nothing.
  if (event->keyval >= GDK_Shift_L && event->keyval <= GDK_Hyper_R) return 0;
  if (!(mods & (4u | 8u))) {
    *text = KvTypedText(uint32_t(event->keyval));
    if (!text->empty()) {
      *isText = 1;
      return 1;
    }
  }
  *ring = 1;
  return 0;
}
