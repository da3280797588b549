// Fields and marks of the WordPerfect 6 writer: date, time and page-number
// fields with their formats, index entries as index packets, table-of-contents
// marks, bookmarks, and cross-references and hypertext links as link codes
// naming target and file packets.
#include <cstring>
#include <string>

#include "towp6.h"
#include "vdkit.h"
#include "vif.h"
#include "wp6w.h"

namespace {

// Turns fields, index entries, contents marks, bookmarks and links into codes, many of which name
// a packet by its ID. The packet is therefore found or made first: NamedPacket shares those for
// bookmark and file names, while each index entry gets its own. Between calls, fs keeps the
// language last written and the index entry being gathered, until Owp6fResetFields clears both. D
// builds a template's field values, so D(0x17) is 0xFA17 among plain characters.
constexpr uint16_t D(int n) { return uint16_t(0xFA00 + n); }
// The two letters of the language, "US", in one value.
constexpr uint16_t kUS = 'U' | 'S' << 8;

// A field format as a row of 16-bit values, plain characters mixed with D values. The 15 places
// are just enough for dateTimeSpec, so a longer template needs a larger array.
struct Template {
  uint16_t v[15];
  int n;  // values, the final 0 included
};
const Template time12Spec{{kUS, D(0x17), ':', D(0x21), ' ', D(0x26), 0}, 7};
const Template time12ssSpec{{kUS, D(0x17), ':', D(0x21), ':', D(0x24), ' ', D(0x26), 0}, 9};
const Template time24Spec{{kUS, D(0x1B), ':', D(0x21), 0}, 5};
const Template time24ssSpec{{kUS, D(0x1B), ':', D(0x21), ':', D(0x24), 0}, 7};
const Template dateTxtSpec{{kUS, D(0x08), ' ', D(0x04), ',', ' ', D(0x10), 0}, 8};
const Template dateTxtShortSpec{{D(0x09), ' ', D(0x04), ',', ' ', D(0x10), 0}, 7};
const Template dateTxtLongYSpec{{D(0x00), ',', ' ', D(0x08), ' ', D(0x04), ',', ' ', D(0x10), 0}, 10};
// Not const, like the other two that take a separator: Owp6WriteDateFormat overwrites values 1 and
// 3 before each use.
Template dateMDYSpec{{D(0x0C), '/', D(0x04), '/', D(0x13), 0}, 6};
Template dateYyMDSpec{{D(0x10), '-', D(0x0D), '-', D(0x05), 0}, 6};
const Template dateFrSpec{{D(0x10), '-', D(0x05), '-', D(0x0D), 0}, 6};
Template dateGeSpec{{D(0x05), '.', D(0x0D), '.', D(0x10), 0}, 6};
const Template dateDMmYySpec{{D(0x04), ' ', D(0x08), ' ', D(0x10), 0}, 6};
const Template dateTimeSpec{
    {kUS, D(0x08), ' ', D(0x04), ',', ' ', D(0x10), ' ', '(', D(0x17), ':', D(0x21), D(0x26), ')', 0}, 15};

struct FieldState {
  // Starts as US, so a first field in US form needs no language code.
  char language[3] = "US";
  std::string index;       // the entry's pieces, each ended by a 0
  // collecting lasts from the first piece to the closing call, second is set once a second piece
  // is in, and full makes later pieces drop out.
  bool collecting = false, second = false, full = false;
} fs;

void PlainCode(int group, int subgroup, int flags) {
  Wp6CodeBegin(group, subgroup, flags, 0);
  Wp6CodeEnd(group, flags, 0);
}

void IdCode(int group, int subgroup, int flags, uint16_t id) {
  uint16_t ids[1] = {id};
  Wp6CodeBegin(group, subgroup, flags, 0, ids, 1);
  Wp6CodeEnd(group, flags, 0, 1);
}

void Owp6WriteDateFormat(int kind) {
  uint8_t* formats = om.mergeFormats;
  int date = formats[0], time = formats[1];
  const char* lang = "US";
  if (kind == 1 && (date == 7 || date == 8)) lang = formats[2] == '-' ? "FR" : "GE";
  // The language code is written just when the language changes. A German date followed by a time
  // writes GE and then US again.
  if (strcmp(lang, fs.language) != 0) {
    Wp6CodeBegin(0xD4, 0x1C, 0, 2);
    Om_PutOutCh(lang[0]);
    Om_PutOutCh(lang[1]);
    Wp6CodeEnd(0xD4, 0, 2);
    snprintf(fs.language, sizeof fs.language, "%s", lang);
  }
  const Template* t;
  bool withLanguage = false;
  if (kind == 2) {
    t = time == 1 ? &time24ssSpec : time == 2 ? &time24Spec : time == 3 || time == 5 ? &time12ssSpec : &time12Spec;
  } else if (kind == 3) {
    t = &dateTimeSpec;
  } else {
    withLanguage = true;
    Template* separated = nullptr;
    switch (date) {
      case 1: case 2: t = &dateTxtLongYSpec; break;
      case 3: case 13: t = &dateTxtSpec; break;
      case 4: case 12: case 14: t = &dateTxtShortSpec; break;
      case 5: case 6: t = separated = &dateMDYSpec; break;
      // A dash selects the French order, whose dashes are fixed; any other separator selects the
      // German order and is put into it.
      case 7: case 8: t = formats[2] == '-' ? &dateFrSpec : (separated = &dateGeSpec); break;
      case 9: case 10: t = separated = &dateYyMDSpec; break;
      default: t = &dateDMmYySpec; break;
    }
    if (separated) {
      // A missing separator becomes a blank, and this is stored back in om.mergeFormats.
      if (formats[2] == 0) formats[2] = ' ';
      separated->v[1] = separated->v[3] = formats[2];
    }
  }
  // Two bytes a value, and two more for the language letters: dateMDYSpec takes 2 * 6 + 2 = 14.
  int size = 2 * t->n + (withLanguage ? 2 : 0);
  Wp6CodeBegin(0xD4, 0x22, 0, size);
  if (withLanguage) {
    Om_PutOutCh(fs.language[0]);
    Om_PutOutCh(fs.language[1]);
  }
  for (int i = 0; i < t->n; ++i) Om_PutOutShort(1, t->v[i]);
  Wp6CodeEnd(0xD4, 0, size);
}

// A packet of a name with its data (a UTF-16 name, after `zeros` zero bytes),
// shared by later users; made on the packet channel, its ID.
uint16_t NamedPacket(uint8_t type, const char* name, size_t cut, int zeros) {
  // The cut comes before the search, so names that differ only beyond it share one packet.
  std::string n(name, strnlen(name, cut));
  for (Wp6Packet* p = Owp6hPacketSearch(n.c_str(), type); p; p = Owp6hPacketSearchNext(n.c_str(), type))
    if (p->type == type) {
      ++p->useCount;
      return uint16_t(Owp6hPacketId(p));
    }
  int back = om.channels.current;
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  for (int i = 0; i < zeros; ++i) Om_PutOutCh(0);
  Owp6WriteWordString(n.c_str());
  // The size counts the leading zeros, two bytes a character and two for the end: a three-letter
  // name after 4 zeros makes 12. The earlier channel is handed over here, as this function does
  // not select it again itself.
  return Owp6hAddUsedPacket(type, uint32_t(zeros + 2 * n.size() + 2), 8, n.c_str(), nullptr, back);
}

// A bookmark's own mark uses type 0x09 and a link's target type 0x17, so one name can have a
// packet of each.
uint16_t Owp6DefineBookmarkPid(const char* name) { return NamedPacket(0x09, name, 38, 4); }
uint16_t Owp6DefineBookmarkNamePid(const char* name) { return NamedPacket(0x17, name, 38, 0); }
uint16_t Owp6DefineFilenamePid(const char* name) { return NamedPacket(0x07, name, 1024, 0); }

void Owp6WriteBookmark(uint16_t id) { IdCode(0xD4, 0x25, 0x80, id); }

void LinkStart(bool otherFile, const char* name, const char* text) {
  uint16_t file = 0, target;
  if (otherFile) {
    file = Owp6DefineFilenamePid(name);
    // For another file, name is the file and text the bookmark in it; without text the target ID
    // is 0 and the link names the file alone.
    target = text[0] ? Owp6DefineBookmarkNamePid(text) : 0;
  } else {
    target = Owp6DefineBookmarkNamePid(name);
  }
  uint16_t ids[2] = {file, target};
  Wp6CodeBegin(0xD4, 0x34, 0x82, 1, ids, 2);
  Om_PutOutCh(1);
  Wp6CodeEnd(0xD4, 0x82, 1, 2);
  PlainCode(0xD4, 0x35, 2);
}

void LinkEnd() {
  PlainCode(0xD4, 0x36, 2);
  PlainCode(0xD4, 0x37, 2);
}

}  // namespace

void Towp6::OmWriteMerge(int kind) {
  Owp6WriteDateFormat(kind);
  if (kind == 0) {
    // Outside headers and footers a page number stops here, with only its format code written.
    if (!((om.status & OMS_IN_HOF) || Om_IsInCodeBlock(HOFCONT, 0))) return;
    Wp6CodeBegin(0xDA, 0x04, 3, 1);
    Om_PutOutCh(0);
    Wp6CodeEnd(0xDA, 3, 1);
    Owp6WriteAnumValue(0, 0);
    PlainCode(0xDA, 0x05, 3);
  } else if (kind >= 1 && kind <= 3) {
    uint16_t ids[1] = {wp6w.wp6PrnFormatPID};
    Wp6CodeBegin(0xD4, 0x20, 0x83, 0, ids, 1);
    Wp6CodeEnd(0xD4, 0x83, 0, 1);
    PlainCode(0xD4, 0x21, 3);
    // The code above named this packet, so its use is counted here.
    if (Wp6Packet* p = Owp6hPacketSearch("wp6PrnFormat", 0x65)) ++p->useCount;
  }
}

void Towp6::OmWriteIndexTok(int kind, const char* text) {
  if (fs.index.size() == 999) ReportError(9);
  if (kind == 1 && text) {
    std::string piece(text);
    if (!fs.collecting) {
      fs.index.clear();
      fs.collecting = true;
      fs.second = fs.full = false;
      fs.index = piece + '\0';
    } else if (!fs.second) {
      fs.second = true;
      // The pieces "Print", "setup" and "page" end up as "Print", 0, "setup page", 0. From the
      // third on, a piece that would take the entry past 1000 bytes is dropped with all after it.
      fs.index += piece + '\0';
    } else if (!fs.full) {
      // Later pieces join the second, a blank in place of its end.
      if (fs.index.size() + piece.size() + 1 > 1000) fs.full = true;
      else fs.index.back() = ' ', fs.index += piece + '\0';
    }
    return;
  }
  if (kind != 0 || !fs.collecting) return;
  fs.collecting = false;
  if (fs.index.empty()) return;
  std::string first = fs.index.substr(0, fs.index.find('\0'));
  int back = om.channels.current;
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  Om_PutOutShort(1, 0);
  for (char c : fs.index) {
    Om_PutOutCh(uint8_t(c));
    Om_PutOutCh(0);
  }
  uint32_t size = 2 + 2 * uint32_t(fs.index.size());
  // Without a second piece an empty one is written in its place. "Print" alone gives 2 + 2 * 6 + 2
  // = 16 bytes.
  if (!fs.second) {
    Om_PutOutShort(1, 0);
    size += 2;
  }
  // An ID of 0 means there is no packet, and then no code is written.
  if (uint16_t id = Owp6hAddUsedPacket(0x0E, size, 0, first.c_str(), nullptr, back)) IdCode(0xD4, 0x06, 0x80, id);
}

static void TocMark(int subgroup) {
  int level = om.tocMark[1];
  int letter = om.tocMark[0];
  int data = 1 + (letter ? 4 : 2);
  Wp6CodeBegin(0xD4, subgroup, 1, data);
  // Levels count from 1 in the mark and from 0 in the code; a level of 0 stays 0.
  Om_PutOutCh(level ? level - 1 : 0);
  if (letter) Om_PutOutShort(1, unsigned(letter));
  Om_PutOutShort(1, 0);
  Wp6CodeEnd(0xD4, 1, data);
}

void Towp6::OmProcTocMark() { TocMark(0x0A); }
// The end code repeats the start's data from om.tocMark, which must not change between the two.
void Towp6::OmEndTocMark() { TocMark(0x0B); }

void Towp6::OmCreateXRef(OmXref* x, int value) {
  if (x->kind == 1) {
    // Targets are written with OMM_XREF clear and links with it set, so one pass never writes
    // both.
    if (value == 0 && !(om.modeFlags & OMM_XREF) && x->text1[0]) Owp6WriteBookmark(Owp6DefineBookmarkPid(x->text1));
    return;
  }
  if (x->kind != 2 || !(om.modeFlags & OMM_XREF)) return;
  // The content's start opens the link; its end (the content record's
  // closing value) closes it.
  if (value == 1) LinkStart(x->flag, x->text1, x->text2);
  else LinkEnd();
}

void Towp6::OmCreateHyper(OmHyper* h, int value) {
  // A link with a second text is one into another file: text1 names the file, text2 the bookmark.
  int kind = h->kind == 2 && h->text2[0] ? 3 : h->kind;
  if (kind == 1) {
    if (value == 0 && !(om.modeFlags & OMM_HYPER) && h->text1[0]) Owp6WriteBookmark(Owp6DefineBookmarkPid(h->text1));
    return;
  }
  if ((kind != 2 && kind != 3) || !(om.modeFlags & OMM_HYPER)) return;
  if (value == 1) LinkStart(kind == 3, h->text1, h->text2);
  else LinkEnd();
}

// The separators left in the date templates need no reset, since they are set again before each
// use.
void Owp6fResetFields() { fs = FieldState{}; }
