// fromwp6: the prefix index walk and the packet, font and style lists built
// from it; WordPerfect fonts as stream font names with bold and italic; the
// default style and the end of a style-definition pass.
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "fromwp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"

namespace {

constexpr int kPacketId = 103, kFontId = 102, kStyleId = 101;

// Seeks to offset when `need` bytes from there lie inside the file.
bool seekData(uint32_t offset, uint32_t need) {
  long size = Iwp6FileSize();
  // Subtracting from the size avoids the wrap that offset + need could have in 32 bits. With need
  // 0, an offset equal to the file size still passes.
  if (offset > uint32_t(size) || need > uint32_t(size) - offset) return false;
  Done = 0;
  return Iseek(long(offset)) == 0;
}

bool startsWith(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

// Pairs a one-byte system style code with the name used for it in the stream.
struct SysStyle {
  uint8_t code;
  const char* name;
};
// In the order of the look-up.
const SysStyle kSysStyles[] = {
    {0xA1, "Initial"},      {0xC4, "Heading1"},     {0xC5, "Heading2"},     {0xC6, "Heading3"},
    {0xC7, "Heading4"},     {0xC8, "Heading5"},     {0xA7, "HeaderA"},      {0xA8, "HeaderB"},
    {0xA9, "FooterA"},      {0xAA, "FooterB"},      {0xB4, "ParaLev1"},     {0xB5, "ParaLev2"},
    {0xB6, "ParaLev3"},     {0xB7, "ParaLev4"},     {0xB8, "ParaLev5"},     {0xB9, "ParaLev6"},
    {0xBA, "ParaLev7"},     {0xBB, "ParaLev8"},     {0xBC, "LegalLev1"},    {0xBD, "LegalLev2"},
    {0xBE, "LegalLev3"},    {0xBF, "LegalLev4"},    {0xC0, "LegalLev5"},    {0xC1, "LegalLev6"},
    {0xC2, "LegalLev7"},    {0xC3, "LegalLev8"},    {0x98, "TableofCont1"}, {0x99, "TableofCont2"},
    {0x9A, "TableofCont3"}, {0xA0, "BoxText"},      {0xA3, "Caption"},      {0x22, "Small Circle"},
    {0xA4, "Footnote"},
};

// Faces that are heavy by themselves; they are compared as beginnings of the font name.
const char* const kNoSoftBold[] = {"Arrus Blk BT",     "Bremen Bd BT",    "EngrvrsOldEng Bd BT", "GeoSlab703XBd BT",
                                   "Kabel Bd",         "Ribbon131 Bd BT", "Snell Bd BT",         "Swis721 BlkEx BT"};

// Reads a face name (and a style name from what is left) of a name record whose
// length word stands at the read position.
void readNames(Wp6FontDesc* d, uint32_t limit) {
  uint32_t len = uint32_t(Iwp6sReadDosUInt());
  // A limit of 0 means that the length word is taken as it stands.
  if (limit && len > limit) len = limit;
  Iwp6sReadWordString(d->face, sizeof d->face, int(len));
  size_t faceLen = strlen(d->face);
  d->style[0] = 0;
  // What the face name and its terminator leave of the record is the style name: with len 20 and a
  // face of 5 characters, up to 14 remain.
  if (len > faceLen + 1) Iwp6sReadWordString(d->style, sizeof d->style, int(len - 1 - faceLen));
}

// The start of the word of s that holds the match at m: the position after the
// nearest white space before it, or -1 when the word reaches s's start.
int wordStart(const char* s, const char* m) {
  // For "Courier Bold" and a match on "old", the walk goes back over the B and returns 8. The -1
  // for a first word keeps callers from cutting the whole name away.
  for (const char* p = m; p > s; --p)
    if (p[-1] == ' ' || p[-1] == '\t') return int(p - s);
  return -1;
}

// The order of the words decides, not their place in s. Callers leave out the first letter so that
// "Bold" and "bold" both match.
const char* findAny(const char* s, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (const char* m = strstr(s, w)) return m;
  return nullptr;
}

void cutAt(char* s, int at) {
  // Takes the -1 of wordStart as "nothing to cut".
  if (at < 0) return;
  s[at] = 0;
  while (at > 0 && (s[at - 1] == ' ' || s[at - 1] == '\t')) s[--at] = 0;
}

void readFontPool(uint32_t entries) {
  Wp6State& s = pgData;
  // Font j of kind 0x22 reads entry j of the descriptor pool.
  uint32_t j = 0;
  // Names the fonts that were added before the name pool was known. The list's own cursor drives
  // the loop, so no other look-up in s.fonts may be made inside it.
  for (Wp6Font* f = static_cast<Wp6Font*>(_LListGetFirst(s.fonts)); f && !ErrType;
       f = static_cast<Wp6Font*>(_LListGetNext(s.fonts))) {
    if (f->kind != 0x22) continue;
    if (j >= entries) break;
    uint32_t entry = uint32_t(s.fontDescPool) + j * wp6::kFontDescEntry;
    // Moved on before the seeks, so a font whose record cannot be read still uses up its entry and
    // the following fonts stay in step.
    j++;
    if (!seekData(entry + wp6::kFontDescNameOff, 2)) continue;
    uint32_t nameOff = uint32_t(Iwp6sReadDosUInt());
    uint32_t record = uint32_t(s.fontNamePool) + nameOff;
    if (!seekData(record, wp6::kFontNameText)) continue;
    f->desc.nameOffset = nameOff;
    Iseek(long(record + 15));
    f->desc.weight = uint8_t(GetIn());
    Iseek(long(record + wp6::kFontNameLen));
    readNames(&f->desc, 0);
  }
}

}  // namespace

// Creates the list on first use and returns null when memory runs out. Packets are found by their
// place in the list, so the order of the calls fixes their IDs.
Wp6Packet* Iwp6_AddPacket(uint32_t type, uint8_t flags, uint32_t offset, uint32_t size, VdLList** list) {
  if (!*list && !(*list = _LList())) return nullptr;
  auto* p = static_cast<Wp6Packet*>(calloc(1, sizeof(Wp6Packet)));
  if (!p) return nullptr;
  _LinkSetID(p, kPacketId);
  p->type = type;
  p->flags = flags;
  p->offset = offset;
  p->size = size;
  _LListInsertEnd(*list, p);
  return p;
}

// The ID is the position in the list, and an ID outside it gives null. The call moves the list's
// cursor, which matters to a caller that is walking the same list.
Wp6Packet* Iwp6_RetrievePacketByID(int id, VdLList* list) {
  if (!list || id < 0 || id >= _LListGetCount(list)) return nullptr;
  return static_cast<Wp6Packet*>(_LListGetSpecific(list, id));
}

// Child lists go before the packets that own them. One level is enough, as Iwp6_ProcessIndices
// gives child packets no children. The caller's own list pointer is not reset.
void Iwp6_FreePackets(VdLList* list) {
  if (!list) return;
  for (auto* p = static_cast<Wp6Packet*>(_LListGetFirst(list)); p; p = static_cast<Wp6Packet*>(_LListGetNext(list)))
    if (p->children) p->children = _LListDestroy(p->children);
  _LListDestroy(list);
}

Wp6Font* Iwp6_AddFont(uint8_t kind, uint32_t key, uint32_t size, const Wp6FontDesc* desc) {
  Wp6State& s = pgData;
  if (!s.fonts && !(s.fonts = _LList())) return nullptr;
  auto* f = static_cast<Wp6Font*>(calloc(1, sizeof(Wp6Font)));
  if (!f) return nullptr;
  _LinkSetID(f, kFontId);
  // Fonts of kind 0x55 can be found by packet ID; the others get 0 and are known by their key.
  f->packetId = kind == 0x55 ? key : 0;
  f->kind = kind;
  f->sequence = uint32_t(++s.fontCount);
  f->key = key;
  f->size = size;
  // The description is copied, so the caller may pass a local one.
  f->desc = *desc;
  _LListInsertEnd(s.fonts, f);
  return f;
}

Wp6Font* Iwp6_RetrieveFontByPID(uint32_t packetId) {
  for (auto* f = static_cast<Wp6Font*>(_LListGetFirst(pgData.fonts)); f;
       f = static_cast<Wp6Font*>(_LListGetNext(pgData.fonts)))
    if (f->packetId == packetId) return f;
  return nullptr;
}

void Iwp6_FreeFonts() {
  if (pgData.fonts) pgData.fonts = _LListDestroy(pgData.fonts);
}

// Tells Iwp6_WriteFontName not to set bold for the listed faces. The list entry is matched as a
// beginning, so "Kabel Bd" also covers "Kabel Bd BT".
int Iwp6_FontIgnoresSoftBold(const char* name) {
  for (const char* n : kNoSoftBold)
    if (startsWith(name, n)) return 1;
  return 0;
}

// Moves weight and slant words from the face name to the style, so that the stream gets a plain
// family name. "Courier Bold" becomes face "Courier" with style "Bold". A name that begins with
// such a word is not cut there.
void Iwp6_ConvertFont(Wp6FontDesc* d) {
  char* n = d->face;
  const char* weight = findAny(n, {"lack", "old", "emi"});
  if (!weight) {
    if (const char* slant = findAny(n, {"talic", "blique"})) {
      int at = wordStart(n, slant);
      if (at >= 0) {
        strcpy(d->style, "Italic");
        cutAt(n, at);
      }
    }
  } else {
    int wAt = wordStart(n, weight);
    if (wAt >= 0) {
      strcpy(d->style, "Bold");
      const char* slant = findAny(n, {"talic", "blique"});
      if (!slant) {
        cutAt(n, wAt);
      } else {
        strcpy(d->style, "Italic");
        int sAt = wordStart(n, slant);
        // Cuts at whichever word comes first, so that both go whatever their order.
        cutAt(n, sAt >= 0 && sAt < wAt ? sAt : wAt);
      }
    }
  }
  // Drops other trailing words without recording a style: "Courier 10cpi" becomes "Courier", and
  // "Times New Roman" becomes "Times New".
  if (const char* m = findAny(n, {"oman", "egular", "cpi", "ight"})) cutAt(n, wordStart(n, m));
}

// Expects the read position at entry 1 of the index. A first pass files the entries and reads the
// fonts, styles and character width they point to; a second builds the child lists; last, the
// initial font is filled in. The later steps need the complete lists, because an entry may name
// one that comes after it.
void Iwp6_ProcessIndices(int n) {
  Wp6State& s = pgData;
  s.fontNamePool = s.fontDescPool = 0;
  s.fontCount = 0;
  s.fontName[0] = 0;
  s.fontNamePtr = nullptr;
  s.packets = _LList();
  s.fonts = _LList();
  s.styles = _LList();
  // The empty packet takes place 0, so that entry i of the index lands at place i, where
  // Iwp6_RetrievePacketByID looks for it.
  if (!s.packets || !s.fonts || !s.styles || !Iwp6_AddPacket(0, 0, 0, 0, &s.packets)) {
    ReportError(VD_ERR_OVERFLOW);
    return;
  }
  int initialFontPacket = -1, initialFontEntry = -1;
  uint32_t descEntries = 0;
  for (int i = 1; i < n && !ErrType; i++) {
    uint8_t e[wp6::kIndexEntrySize];
    if (Itell() + wp6::kIndexEntrySize > Iwp6FileSize()) break;  // the entries read so far stand
    for (uint8_t& b : e) b = uint8_t(GetIn());
    long after = Itell();
    KvByteReader entry(e, sizeof e);
    uint8_t flags = entry.u8At(wp6::kIdxFlags), type = entry.u8At(wp6::kIdxType);
    uint32_t size = entry.le32At(wp6::kIdxSize), offset = entry.le32At(wp6::kIdxOffset);
    // Added before the type is looked at, since types without a case must hold their place in the
    // numbering too.
    if (!Iwp6_AddPacket(type, flags, offset, size, &s.packets)) {
      ReportError(VD_ERR_OVERFLOW);
      break;
    }
    Wp6FontDesc d{};
    switch (type) {
      case wp6::PKT_CHARWIDTH:
        if (seekData(offset + 4, 2)) {
          int32_t w = Iwp6sReadDosUInt();
          // A width of 0 is ignored, and the earlier character width stays.
          if (w > 0) {
            s.charWidthWpu = w;
            s.charWidthTwips = wp6::ToTwips(w);
            s.charWidthFromPrefix = true;
          }
        }
        break;
      case wp6::PKT_INITIAL_FONT:
        if (seekData(offset + 2, 4)) {
          int k = Iwp6sReadDosUInt();
          uint32_t sz = uint32_t(Iwp6sReadDosUInt());
          // The packet refers to its font by ID, and that font may not have been read yet.
          // "Courier" stands in under this entry's own number until the end of the function.
          strcpy(d.face, "Courier");
          if (!Iwp6_AddFont(0x55, uint32_t(i), sz * 2, &d)) ReportError(VD_ERR_OVERFLOW);
          initialFontPacket = k;
          initialFontEntry = i;
        }
        break;
      case wp6::PKT_FONT_NAMES:
        if (size != 0) {
          s.fontNamePool = offset;
          // The two pools may come in either order. If the descriptors came first, their fonts are
          // called "Courier" so far and get their names here; otherwise the descriptor case reads
          // the names itself.
          if (s.fontDescPool) readFontPool(descEntries);
        }
        break;
      case wp6::PKT_FONT_DESCS: {
        // The first descriptor pool counts, and later ones are passed over.
        if (s.fontDescPool) break;
        s.fontDescPool = offset;
        descEntries = size / wp6::kFontDescEntry;
        uint32_t prevName = 0;
        for (uint32_t j = 0; j < descEntries && !ErrType; j++) {
          uint32_t entry = offset + j * wp6::kFontDescEntry;
          // Ends the loop instead of skipping the entry: readFontPool relies on font j of kind
          // 0x22 having come from entry j.
          if (!seekData(entry, wp6::kFontDescEntry)) break;
          Iseek(long(entry + wp6::kFontDescNameOff));
          uint32_t nameOff = uint32_t(Iwp6sReadDosUInt());
          Iseek(long(entry + wp6::kFontDescSize));
          uint32_t sz = uint32_t(Iwp6sReadDosUInt()) * 2;
          // A jump of more than 140 ends the pool. A step back from 100 to 60 wraps to a huge
          // unsigned number and ends it as well.
          if (j > 0 && nameOff - prevName > 140) break;  // unsigned: a decrease counts too
          prevName = nameOff;
          Iseek(long(entry + wp6::kFontDescKey));
          uint32_t key = uint32_t(Iwp6sReadDosUInt());
          Wp6FontDesc fd{};
          uint32_t record = uint32_t(s.fontNamePool) + nameOff;
          if (s.fontNamePool && seekData(record, wp6::kFontNameText)) {
            fd.nameOffset = nameOff;
            Iseek(long(record + 15));
            fd.weight = uint8_t(GetIn());
            Iseek(long(record + wp6::kFontNameLen));
            readNames(&fd, 58);
          } else {
            strcpy(fd.face, "Courier");
          }
          if (!Iwp6_AddFont(0x22, key, sz, &fd)) ReportError(VD_ERR_OVERFLOW);
        }
        break;
      }
      case wp6::PKT_STYLE:
        if (seekData(offset, 2)) {
          int ids = Iwp6sReadDosUInt();
          int first = ids ? Iwp6sReadDosUInt() : 0;
          // Skips the remaining IDs at two bytes apiece and 28 more bytes to reach the name: with
          // 3 IDs, 2 * 2 + 28 = 32 bytes. If that leads past the file, the style is not added.
          if (!seekData(uint32_t(Itell()) + uint32_t(ids > 1 ? ids - 1 : 0) * 2 + 28, 0)) break;
          char name[13];
          Iwp6sReadWordString(name, 12, 22);
          if (!Iwp6_AddStyleToLIST(i, first, name)) ReportError(VD_ERR_OVERFLOW);
        }
        break;
      case wp6::PKT_FONT:
        if (seekData(offset + wp6::kFontNameLen, 2)) {
          uint32_t len = uint32_t(Iwp6sReadDosUInt());
          if (len > 58) len = 58;
          // A font packet without a name is described by three bytes instead. 200, 1 and 4 give
          // "Helvetica" with "Bold Italic"; the bold limit of 158 is the one Iwp6_WriteFontName
          // uses for weights.
          if (len == 0) {
            if (!seekData(offset + wp6::kFontPacketDesc, 3)) break;
            int b0 = GetIn(), b1 = GetIn(), b2 = GetIn();
            if (b0 > 158) strcpy(d.style, b1 & 1 ? "Bold Italic" : "Bold");
            else if (b1 & 1) strcpy(d.style, "Italic");
            int face = b2 & 0x0C;
            strcpy(d.face, face == 4 ? "Helvetica" : face == 12 ? "ZapfChancery" : "Times");
            if (!Iwp6_AddFont(0x55, uint32_t(i), 0, &d)) ReportError(VD_ERR_OVERFLOW);
          } else {
            // Goes back to the length word, because readNames reads it again.
            Iseek(long(offset + wp6::kFontNameLen));
            readNames(&d, 58);
            if (d.face[0]) {
              Iwp6_ConvertFont(&d);
              if (!Iwp6_AddFont(0x55, uint32_t(i), 0, &d)) ReportError(VD_ERR_OVERFLOW);
            }
          }
        }
        break;
      default:
        break;
    }
    // The cases seek all over the file and may hit its end; both effects must be undone before the
    // next index entry is read.
    Done = 0;
    Iseek(after);
  }
  // Child lists of the packets that list packet IDs.
  for (int i = 1; i < _LListGetCount(s.packets) && !ErrType; i++) {
    Wp6Packet* p = Iwp6_RetrievePacketByID(i, s.packets);
    // The list is read when bit 0 of the flags is set and its count word lies inside the file.
    if (!p || p->type != wp6::PKT_ID_LIST || !(p->flags & 1) || !seekData(p->offset, 2)) continue;
    int count = Iwp6sReadDosUInt();
    for (int k = 0; k < count && !Done; k++) {
      Wp6Packet* named = Iwp6_RetrievePacketByID(Iwp6sReadDosUInt(), s.packets);
      p = Iwp6_RetrievePacketByID(i, s.packets);  // the look-up moved the list's cursor
      if (!named || named == p) {
        // The rest of a damaged list is no index either; what it named so far stands.
        Iwp6ReportLoss("A list of the document's index names a packet that the index does not hold: the rest of the list is left out.\n");
        break;
      }
      // The child is a fresh packet with the same type, flags, offset and size, so destroying the
      // child list does not touch the packet it was copied from.
      if (!Iwp6_AddPacket(named->type, named->flags, named->offset, named->size, &p->children)) {
        ReportError(VD_ERR_OVERFLOW);
        break;
      }
    }
  }
  if (initialFontPacket >= 0) {
    Wp6Font* named = Iwp6_RetrieveFontByPID(uint32_t(initialFontPacket));
    Wp6Font* initial = Iwp6_RetrieveFontByPID(uint32_t(initialFontEntry));
    if (named && initial && named != initial) {
      initial->kind = named->kind;
      initial->key = named->key;
      initial->packetId = named->packetId;
      initial->sequence = named->sequence;
      initial->desc = named->desc;
    }
  }
  Done = 0;
}

// ---- Fonts to the stream ----
void Iwp6_WriteVifFontName(const char* name) {
  // A null or empty name writes nothing, so the font set before stays in force.
  if (name && *name) Iwp6sPutSControl(FONTNAME, name);
}

// Writes just the changes between the old and new state. Bit 1 of flagsNow is bold, sent as
// attribute 12; bit 2 is italic, sent as attribute 8.
void Iwp6_WriteVifFontNameAttr(int boldBefore, int italicBefore, int flagsNow) {
  if (!boldBefore && (flagsNow & 1)) Iwp6sFontAttribOn(12, 0);
  if (boldBefore && !(flagsNow & 1)) Iwp6sFontAttribOff(12, 0);
  if (!italicBefore && (flagsNow & 2)) Iwp6sFontAttribOn(8, 0);
  if (italicBefore && !(flagsNow & 2)) Iwp6sFontAttribOff(8, 0);
}

// Makes d the current font in the state and in the stream. A null description or an empty face
// gives "Times", and a missing style counts as "Normal".
void Iwp6_WriteFontName(const Wp6FontDesc* d) {
  Wp6State& s = pgData;
  const char* face = d && d->face[0] ? d->face : "Times";
  snprintf(s.fontName, sizeof s.fontName, "%.57s", face);
  s.fontNamePtr = s.fontName;
  bool noSoftBold = Iwp6_FontIgnoresSoftBold(s.fontName);
  const char* style = d && d->style[0] ? d->style : "Normal";
  // The old flags must be taken before they are cleared, as the attribute call at the end compares
  // them with the new ones.
  int bold = s.fontFlags & 1, italic = s.fontFlags & 2;
  s.fontFlags = 0;
  // Bold comes from the style name or from a weight above 158, but not for a face that is heavy
  // already.
  if (!noSoftBold && (strstr(style, "lack") || strstr(style, "old") || strstr(style, "emi") || (d && d->weight > 158)))
    s.fontFlags |= 1;
  if (strstr(style, "talic") || strstr(style, "blique")) s.fontFlags |= 2;
  Iwp6_WriteVifFontName(s.fontName);
  Iwp6_WriteVifFontNameAttr(bold, italic, s.fontFlags);
}

// The first font of the list, else "Times".
void Iwp6_WriteInitialFont() {
  auto* f = static_cast<Wp6Font*>(_LListGetFirst(pgData.fonts));
  // The fallback writes the control alone; fontName, fontNamePtr and fontFlags in the state are
  // not touched.
  if (f) Iwp6_WriteFontName(&f->desc);
  else Iwp6sPutSControl(FONTNAME, "Times");
}

// ---- Styles ----
Wp6Style* Iwp6_AddStyleToLIST(int packetId, int firstId, const char* name) {
  Wp6State& s = pgData;
  if (!s.styles && !(s.styles = _LList())) return nullptr;
  auto* st = static_cast<Wp6Style*>(calloc(1, sizeof(Wp6Style)));
  if (!st) return nullptr;
  _LinkSetID(st, kStyleId);
  st->packetId = uint16_t(packetId);
  st->firstId = uint16_t(firstId);
  if (!name || !*name) {
    strcpy(st->onName, "*");
  } else if (!name[1]) {
    // A one-character name is a system style code: 0xC4 becomes "Heading1". A code that is not in
    // the table is named by its hex value, so 5 becomes "5_style".
    const char* sys = nullptr;
    for (const SysStyle& y : kSysStyles)
      if (y.code == uint8_t(name[0])) {
        sys = y.name;
        break;
      }
    if (sys) snprintf(st->onName, sizeof st->onName, "%s", sys);
    else snprintf(st->onName, sizeof st->onName, "%X_style", unsigned(uint8_t(name[0])));
  } else {
    snprintf(st->onName, sizeof st->onName, "%.12s", name);
  }
  // Built from the finished onName, so the pair belongs together for system styles too: "Heading1"
  // and "Heading1 OFF".
  snprintf(st->offName, sizeof st->offName, "%.12s OFF", st->onName);
  _LListInsertEnd(s.styles, st);
  return st;
}

Wp6Style* Iwp6_RetrieveStyleByPID(int packetId) {
  for (auto* st = static_cast<Wp6Style*>(_LListGetFirst(pgData.styles)); st;
       st = static_cast<Wp6Style*>(_LListGetNext(pgData.styles)))
    if (st->packetId == packetId) return st;
  return nullptr;
}

void Iwp6_FreeStyles() {
  if (pgData.styles) pgData.styles = _LListDestroy(pgData.styles);
}

// Defines the form "wppara", calls it, and then writes the current alignment, font, attributes,
// size and line spacing after the call. These therefore apply on top of the form and are not part
// of it.
void Iwp6_WriteDefaultStyle() {
  Wp6State& s = pgData;
  s.defaultStyleName = "wppara";
  Iwp6sPutSControl(FORMDEF, "wppara");
  Iwp6sPutBControl(ALIGNTYP, 3);
  Iwp6sPutBControl(FORMDEF, 0);
  Iwp6sPutSControl(FORMCALL, "wppara");
  Iwp6sPutBControl(ALIGNTYP, s.alignment);
  // Needs both a name pool in the file and a font already chosen by Iwp6_WriteFontName.
  if (s.fontNamePool && s.fontNamePtr) Iwp6sPutSControl(FONTNAME, s.fontNamePtr);
  // On or off is written in either case, so the result does not depend on what was in force
  // before.
  if ((s.fontFlags & 1) || (s.attrs[0] & WP6A_BOLD)) Iwp6sFontAttribOn(12, 0);
  else Iwp6sFontAttribOff(12, 0);
  if ((s.fontFlags & 2) || (s.attrs[0] & WP6A_ITALIC)) Iwp6sFontAttribOn(8, 0);
  else Iwp6sFontAttribOff(8, 0);
  Iwp6sPutIControl(FONTSIZE, unsigned(s.fontSize));
  Iwp6sWriteLineSpacing();
}

void Iwp6_CloseStyleDefinition() {
  Wp6State& s = pgData;
  // If a form definition is open, it must be closed with FORMDEF 0. Otherwise the pass may have
  // changed fonts and attributes, and these are brought back.
  if (s.modeFlags & WP6M_STYLEFORMDEF) {
    Iwp6sPutBControl(FORMDEF, 0);
    s.modeFlags &= ~uint32_t(WP6M_STYLEFORMDEF);
  } else {
    Iwp6_RestoreFont();
    Iwp6sRestoreFont2();
    Iwp6sRestoreAttributes();
  }
  // Cleared last, so the restoring calls above still run with the bit set.
  s.modeFlags &= ~uint32_t(WP6M_STYLEDEF);
}
