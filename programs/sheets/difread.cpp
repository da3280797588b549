// The DIF reader of the import program. Each value becomes a pending cell that is
// written one value later, so that a following attribute value can still change its
// format. Values beyond the format tables (16000 rows, 702 columns) are reported and
// skipped. Lines are read whole, and a string in double quotes is read whole over
// its line breaks (Gnumeric and LibreOffice write such strings): it ends before the
// next line that begins an item or a value. A file that ends inside such a string,
// or before its EOD value, stops the import with its message.
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "codepage.h"
#include "impdump.h"
#include "imputil.h"
#include "lotfuncs.h"
#include "sheetimp.h"
#include "strfl.h"
#include "xlsdump.h"

namespace imp {

namespace {

struct DifState {
  FILE* f = nullptr;
  int curR = 0, curC = 0;
  int vectors = 0, tuples = 0;
  std::vector<std::pair<int, int>> colFormats;  // column (from 0), width
  uint16_t Gstyle_word = 0;
  int DIFAttr = 0;
  ImpCell pending;
  int pendingRow = -1, pendingCol = 0;
  std::string peek;   // a line read ahead
  bool peeked = false;
  int physical = 0;   // lines read from the file
  bool ended = false; // the EOD value was read
};
DifState ds;

void warn(int code) { Ermsg_1(MessageWith(code, linecount).c_str(), linecount, -1, -1, -1, 0); }
void warnAt(int code, int line) { Ermsg_1(MessageWith(code, line).c_str(), linecount, -1, -1, -1, 0); }

bool fileLine(std::string* line) {
  const int last = SheetImpLine(ds.f, line);
  if (last == EOF && line->empty()) return false;
  ++ds.physical;
  ut_convert(line->data(), int(line->size()), 0, line->data());
  return true;
}

// The next line, whole and converted; false at the end of the file.
bool readLine(std::string* line) {
  if (ds.peeked) {
    line->swap(ds.peek);
    ds.peeked = false;
    return true;
  }
  return fileLine(line);
}

// The next line without taking it; null at the end of the file.
const std::string* peekLine() {
  if (!ds.peeked) {
    if (!fileLine(&ds.peek)) return nullptr;
    ds.peeked = true;
  }
  return &ds.peek;
}

// Whether the line begins a data value: its type and number ("1,0", "-1,0", "0,"
// and a number as its writer shows it, a SuperCalc value -2 to -5) or, before the
// data part, a header item (a topic: a word in capitals). Such a line follows the
// end of a string.
bool isItemStart(const std::string& line) {
  if (line == "1,0" || line == "-1,0") return true;
  if (line.size() > 2 && line[0] == '0' && line[1] == ',')
    return line.find('"') == std::string::npos && line.find_first_of("0123456789") != std::string::npos;
  if (line.size() > 3 && line[0] == '-' && line[1] >= '2' && line[1] <= '5' && line[2] == ',') {
    size_t i = line[3] == '-' ? 4 : 3;
    if (i >= line.size()) return false;
    for (; i < line.size(); ++i)
      if (!std::isdigit((unsigned char)line[i])) return false;
    return true;
  }
  if (difDataPart || line.empty() || !std::isupper((unsigned char)line[0])) return false;
  for (char c : line)
    if (!std::isupper((unsigned char)c) && !std::isdigit((unsigned char)c) && c != '-') return false;
  return true;
}

// The string line of an item or value. One that begins with a double quote goes on
// over line breaks until the next line begins an item or a value (or the file
// ends), so that a quoted string of any length and any line breaks is read whole;
// false at the end of the file.
bool readString(std::string* text) {
  if (!readLine(text)) return false;
  if (text->empty() || (*text)[0] != '"') return true;
  const int first = ds.physical;
  bool atEnd = false;
  for (;;) {
    const std::string* next = peekLine();
    if (!next) {
      atEnd = true;
      break;
    }
    if (isItemStart(*next)) break;
    *text += '\n';
    *text += *next;
    ds.peeked = false;
  }
  if (text->size() >= 2 && text->back() == '"') return true;
  // Not closed: at the end of the file every line after it was taken into it.
  if (atEnd) EXIT(27899, MessageWith(27899, first).c_str());
  warnAt(27899, first);
  return true;
}

int DIFcount(const char* line) {
  const char* comma = std::strchr(line, ',');
  return comma ? std::atoi(comma + 1) : 0;
}

bool IsTokInStr(const char* text, const char* token) { return std::strstr(text, token) != nullptr; }

// Whether the letter stands in the text without a "T" in front of it.
bool IsNumJust(const char* text, char letter) {
  for (const char* p = text; *p; ++p)
    if (*p == letter && (p == text || p[-1] != 'T')) return true;
  return false;
}

int getValind(const char* line) {
  static const char* const valStr[] = {"V", "ERROR", "NA", "TRUE", "FALSE", "BOT", "EOD"};
  for (int i = 0; i < 7; ++i)
    if (!std::strncmp(line, valStr[i], std::strlen(valStr[i]))) return i;
  return -1;
}

uint16_t SSDIFattr(const char* text, ImpCell* cell) {
  if (cell) {
    if (std::strchr(text, 'P')) cell->prot = 1;
    if (std::strchr(text, 'P') && std::strchr(text, 'D')) return 0;
  }
  int textAlign = 0, numAlign = 0;
  if (std::strchr(text, 'T')) {
    if (IsTokInStr(text, "TR")) textAlign = 2;
    else if (IsTokInStr(text, "TL")) textAlign = 1;
    else if (IsTokInStr(text, "TC")) textAlign = 3;
  }
  if (IsNumJust(text, 'R')) numAlign = 2;
  else if (IsNumJust(text, 'L')) numAlign = 1;
  else if (IsNumJust(text, 'C')) numAlign = 3;
  uint16_t word = 0x200;
  int formatBits = 0;
  if (std::strchr(text, 'I')) word = 0x100, formatBits = 1;
  else if (std::strchr(text, '$')) word = 0x502, formatBits = 2;
  else if (std::strchr(text, 'G')) word = 0x20F, formatBits = 3;
  else if (std::strchr(text, 'E')) word = 0x400, formatBits = 4;
  else if (std::strchr(text, 'D')) word = 0x200, formatBits = 5;
  const int align = numAlign ? numAlign : textAlign;
  word = uint16_t(word | align << 4);
  ds.DIFAttr = textAlign | numAlign << 2 | formatBits << 4;
  if (cell) cell->style = word;
  return word;
}

// Whether every name called in the text is a function that the spreadsheet has;
// names are matched whole, without regard to case.
bool ContainsValidFormula(const char* text) {
  const char* p = text;
  if (*p == '+' || *p == '@') ++p;
  while (*p == ' ') ++p;
  bool first = true;
  while (*p) {
    const char* open = std::strchr(p, '(');
    if (!open) return !first;
    const char* start = open;
    while (start > p && (std::isalnum((unsigned char)start[-1]) || start[-1] == '@' || start[-1] == '.')) --start;
    if (*start == '@') ++start;
    if (first && start != p) return false;
    const std::string name(start, open);
    if (!name.empty()) {
      bool known = false;
      for (const LotFuncDef& f : FNDEFWK1)
        if (strcasecmp(f.name, name.c_str()) == 0) {
          known = f.supported != 0;
          break;
        }
      if (!known) return false;
    }
    first = false;
    p = open + 1;
  }
  return !first;
}

void ColWidths() {
  if (ds.colFormats.empty()) return;
  std::string line = "View Column Widths: ";
  int pairs = 0;
  for (const auto& [col, width] : ds.colFormats) {
    if (pairs == 10) {
      line += "\nView Column Widths: ";
      pairs = 0;
    }
    char letters[8], item[32];
    getCol(col, letters);
    std::snprintf(item, sizeof item, "%s:%d ", letters, width);
    line += item;
    ++pairs;
  }
  line += "\n";
  if (OutFP) std::fputs(line.c_str(), OutFP);
}

bool inLimits(int row, int col) {
  if (row >= 1 && col >= 1 && row <= SHEET_MAX_ROWS && col <= SHEET_MAX_COLS) return true;
  warn(27882);
  return false;
}

void writePending() {
  if (ds.pendingRow >= 0 && inLimits(ds.pendingRow, ds.pendingCol))
    Adumpcell(ImpCellViewOf(ds.pending), ds.pendingRow, ds.pendingCol);
  ds.pendingRow = -1;
}

void makePending(const ImpCell& cell) {
  writePending();
  ds.pending = cell;
  ds.pendingRow = ds.curR;
  ds.pendingCol = ds.curC;
}

void DIFdata(const char* typeLine, const char* strLine) {
  const char* comma = std::strchr(typeLine, ',');
  const std::string type(typeLine, comma ? comma : typeLine + std::strlen(typeLine));
  const char* numberText = comma ? comma + 1 : "";
  ImpCell cell;
  if (type == "0") {
    ++ds.curC;
    const int ind = getValind(strLine);
    if (ind == 0) {
      std::snprintf(cell.value, sizeof cell.value, "%s", numberText);
    } else if (ind == 3 || ind == 4) {
      // A boolean keeps its value, as the SYLK reader's do: 1 or 0 in the boolean style.
      std::strcpy(cell.value, ind == 3 ? "1" : "0");
      cell.style = 0x100;
    } else if (ind == 1 || ind == 2) {
      // An error or not-available value is the formula that gives it, with it as the
      // formula's last value: a constant would be taken for a number or a text.
      const std::string formula = ind == 2 ? "+NA()" : "+ERROR()";
      std::snprintf(cell.formula, sizeof cell.formula, "%s", formula.c_str());
      std::snprintf(cell.value, sizeof cell.value, "%s", ((ind == 2 ? "NA  " : "ERROR  ") + formula).c_str());
    } else {
      std::snprintf(cell.value, sizeof cell.value, "%s", strLine);
    }
    makePending(cell);
  } else if (type == "1") {
    ++ds.curC;
    std::string text = strLine;
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    std::snprintf(cell.value, sizeof cell.value, "%s", text.c_str());
    cell.label = 1;
    makePending(cell);
  } else if (type == "-1") {
    if (!std::strncmp(strLine, "BOT", 3)) {
      ++ds.curR;
      ds.curC = 0;
    } else if (!std::strncmp(strLine, "EOD", 3)) {
      writePending();
      Aclosefile();
      ds.ended = true;
    }
  } else if (type == "-3") {
    if (ds.pendingRow >= 0) {
      SSDIFattr(strLine, &ds.pending);
      writePending();
    }
  } else if (type == "-4") {
    ++ds.curC;
    const bool pendingNumber = ds.pendingRow >= 0 && !ds.pending.label;
    if (pendingNumber && ((std::strtod(strLine, nullptr) != 0) || !std::strcmp(strLine, ds.pending.value))) return;
    const char* t = strLine;
    if (*t == '"') ++t;
    if (*t == '+') ++t;
    if (*t == '@') ++t;
    std::string text = t;
    if (!text.empty() && text.back() == '"') text.pop_back();
    if (ContainsValidFormula(text.c_str())) {
      std::string formula = "+";
      for (char c : text) {
        if (c == ':') formula += "..";
        else formula += c;
      }
      std::snprintf(cell.formula, sizeof cell.formula, "%s", formula.c_str());
      std::snprintf(cell.value, sizeof cell.value, "0  %s", formula.c_str());
    } else {
      std::snprintf(cell.value, sizeof cell.value, "'%s SUPERCALC5() ", text.c_str());
      cell.label = 1;
    }
    makePending(cell);
  } else if (type == "-5") {
    const int n = std::atoi(numberText);
    if (ds.pendingRow >= 0 && ds.pending.value[0] && n > 0) {
      ImpCell copy = ds.pending;
      ds.pendingRow = -1;
      const int row = ds.curR;
      for (int i = 0; i < n && ds.curC < SHEET_MAX_COLS; ++i) {
        ++ds.curC;
        if (inLimits(row, ds.curC)) Adumpcell(ImpCellViewOf(copy), row, ds.curC);
      }
    }
  } else if (type != "-2") {
    warn(27879);  // not a value: its two lines are passed over
  }
}

}  // namespace

void DifToPelluma(const char* file) {
  ds = DifState{};
  ds.f = std::fopen(file, "r");
  if (!ds.f) CannotOpenInput(27893, file);
  struct Closer {
    ~Closer() {
      if (ds.f) std::fclose(ds.f);
      ds.f = nullptr;
      difDataPart = false;
    }
  } closer;
  std::fseek(ds.f, 0, SEEK_END);
  fileSize = std::ftell(ds.f);
  std::rewind(ds.f);
  SheetImpLineStart(ds.f);
  linecount = 0;
  difDataPart = false;
  std::string line, second, third;
  while (!ds.ended && readLine(&line)) {
    if (line.empty() || line[0] == ' ') continue;
    ++linecount;
    int type = 0;
    GetRecType(line.c_str(), &type);
    if (type == 30) {
      if (!readString(&second)) second.clear();
      DIFdata(line.c_str(), second.c_str());
      continue;
    }
    if (type == 13) {
      warn(27879);
      continue;
    }
    const bool two = readLine(&second) && readString(&third);
    if (!two) break;
    switch (type) {
      case 15: ds.vectors = DIFcount(second.c_str()); break;
      case 16: ds.tuples = DIFcount(second.c_str()); break;
      case 17:
        Aboundsrec(0, 0, 0, 0, ds.vectors, ds.tuples);
        difDataPart = true;
        ds.curR = ds.curC = 0;
        break;
      case 27: {
        const int width = std::atoi(second.c_str());
        ds.Gstyle_word = SSDIFattr(third.c_str(), nullptr);
        lastrec(ds.DIFAttr);
        Adefstyle(ds.Gstyle_word);
        Astartview("A:");
        Adefcolwidth(width);
        ColWidths();
        Aendview("A:");
        break;
      }
      case 29: {
        int col = 0, width = 0;
        if (std::sscanf(second.c_str(), "%d,%d", &col, &width) == 2 && col >= 0 && col < SHEET_MAX_COLS &&
            ds.colFormats.size() < SHEET_MAX_COLS)
          ds.colFormats.emplace_back(col, width);
        break;
      }
      default: break;
    }
  }
  writePending();
  // A file cut short: what it has is not all of the sheet.
  if (!ds.ended) EXIT(27900, MessageWith(27900, ds.physical).c_str());
}

}  // namespace imp
