// Start and end of a WordPerfect 6 conversion: the fixed prefix packets, the
// packet records with their numbering and search, the file header and index
// written in front of the packet data and the body at the end, and the page size
// and margin codes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fromwp6_file.h"
#include "towp6.h"
#include "vdkit.h"
#include "wp6w.h"

// Frames the codes of the output, keeps the numbered list of prefix packets and puts the finished
// file together. A packet's bytes go to a side channel first, then a record with their size is
// appended to a list; its ID is its place in that list, counted from 1. The header and index are
// computed at the end from the sizes in list order, so bytes and records must be added in the same
// order. The body collects on a channel of its own and is copied in behind the packets. The
// writer's state sits in this object, which OmInitialize clears.
Wp6Writer wp6w;

Towp6& Towp6Module() {
  static Towp6 module;
  return module;
}

// With no face and a name length of 0, its packet is just the 22 bytes and the length field, 24
// bytes in all.
const Wp6FontDesc kWp6DefaultFont = {
    "default",
    {0x3c, 0x00, 0x1f, 0x1e, 0x0c, 0x17, 0x8c, 0x0a, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x70, 0x60, 0x00, 0x25, 0x00, 0x00, 0x00, 0x10},
    nullptr, 0};

// The last number is the room for the face in bytes, two to a character, padding included:
// "Helve-WP" fills 16 of its 24. The order fixes the packet IDs 4 to 14. Roman comes last because
// writing a font sets currentFont, which so ends on the face that OmInitialize records as written.
const Wp6FontDesc kWp6Fonts[11] = {
    {"Helve", {0x2c, 0x00, 0x0c, 0x1c, 0x6e, 0x14, 0x16, 0x08, 0x00, 0x00, 0x16, 0x41, 0x10, 0x00, 0x70, 0x60, 0x00, 0x17, 0x08, 0x00, 0x00, 0x14}, "Helve-WP", 24},
    {"Courier", {0x3c, 0x00, 0xa6, 0x18, 0xf4, 0x10, 0x04, 0x06, 0x00, 0x00, 0x01, 0x39, 0x10, 0x00, 0x70, 0x60, 0x00, 0x2b, 0x05, 0x00, 0x00, 0x14}, "Courier-WP", 28},
    {"Script", {0xb4, 0x00, 0x8f, 0x1d, 0xd6, 0x0f, 0x80, 0x09, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x5a, 0x00, 0x1f, 0x0c, 0x00, 0x00, 0x10}, "ShelleyVolante BT Regular", 58},
    {"Bernhard", {0x27, 0x00, 0x52, 0x21, 0xe8, 0x0d, 0x56, 0x09, 0x00, 0x00, 0x02, 0x09, 0x10, 0x00, 0x70, 0x60, 0x00, 0x1b, 0x02, 0x00, 0x00, 0x14}, "Bernhard Modern", 38},
    {"Wingding", {0x1c, 0x02, 0xf5, 0x1f, 0xc1, 0x11, 0x1a, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5a, 0x00, 0x13, 0x00, 0x00, 0x00, 0x10}, "Wingdings Regular", 42},
    {"Arrus", {0x2d, 0x00, 0x74, 0x1d, 0x34, 0x12, 0x4a, 0x0b, 0x00, 0x00, 0x1f, 0xc9, 0x10, 0x00, 0x70, 0x60, 0x00, 0x19, 0x02, 0x00, 0x00, 0x14}, "Bitstream Arrus", 38},
    {"ChelmsfordBook", {0x28, 0x00, 0x84, 0x1c, 0x5c, 0x12, 0xf2, 0x08, 0x00, 0x00, 0x03, 0x59, 0x10, 0x00, 0x70, 0x60, 0x00, 0x17, 0x0a, 0x00, 0x00, 0x14}, "ChelmsfordBook-WP", 42},
    {"GeoSlabSerif", {0x2d, 0x00, 0x20, 0x1c, 0x9e, 0x11, 0x20, 0x08, 0x00, 0x00, 0x08, 0x29, 0x10, 0x00, 0x70, 0x30, 0x00, 0x1b, 0x05, 0x00, 0x00, 0x14}, "Geometric Slabserif 703 Light", 66},
    {"HumanCondensed", {0x1c, 0x00, 0xae, 0x1a, 0x9e, 0x11, 0xde, 0x08, 0x00, 0x00, 0x10, 0x41, 0x10, 0x00, 0x50, 0x60, 0x00, 0x17, 0x08, 0x00, 0x00, 0x14}, "Humanist 521 Condensed", 52},
    {"Century", {0x30, 0x00, 0xc0, 0x1c, 0x02, 0x12, 0x58, 0x07, 0x00, 0x00, 0x08, 0x19, 0x10, 0x00, 0x70, 0x60, 0x00, 0x1b, 0x01, 0x00, 0x00, 0x14}, "Century-WP", 28},
    {"Roman", {0x29, 0x00, 0xea, 0x1a, 0x62, 0x11, 0x34, 0x08, 0x00, 0x00, 0x11, 0x09, 0x10, 0x00, 0x70, 0x60, 0x00, 0x1b, 0x01, 0x00, 0x00, 0x14}, "Roman-WP", 24},
};

// ---- Function-code framing --------------------------------------------------------

// The head and the tail of a code go out as one block each: most of a
// document's codes are these.
void Wp6CodeBegin(int group, int subgroup, int flags, int dataSize, const uint16_t* ids, int idCount) {
  // Without IDs the head takes 7 bytes. With them it takes 8 plus 2 for each ID, so 28 IDs fill
  // the buffer exactly.
  uint8_t head[64];
  int n = 0;
  auto put16 = [&](unsigned v) {
    // A longer ID list empties the buffer and goes on from its start, so the number of IDs is not
    // bounded by the 64 bytes.
    if (n + 2 > int(sizeof head)) {
      Om_PutOutBlock(n, head);
      n = 0;
    }
    head[n++] = uint8_t(v & 0xFF);
    head[n++] = uint8_t(v >> 8 & 0xFF);
  };
  head[n++] = uint8_t(group);
  head[n++] = uint8_t(subgroup);
  put16(unsigned(Wp6CodeSize(flags, dataSize, idCount)));
  head[n++] = uint8_t(flags);
  // The ID list exists just under flag 0x80. A caller with IDs has to set it, and one that sets it
  // has to pass a count that fits one byte.
  if (flags & 0x80) {
    head[n++] = uint8_t(idCount);
    for (int i = 0; i < idCount; ++i) put16(ids[i]);
  }
  put16(unsigned(dataSize));
  Om_PutOutBlock(n, head);
}

// Repeats the size and group of the head, so flags, dataSize and idCount must be those given to
// Wp6CodeBegin, and exactly dataSize bytes must have gone out in between. Neither function checks
// this.
void Wp6CodeEnd(int group, int flags, int dataSize, int idCount) {
  unsigned size = unsigned(Wp6CodeSize(flags, dataSize, idCount));
  const uint8_t tail[3] = {uint8_t(size & 0xFF), uint8_t(size >> 8 & 0xFF), uint8_t(group)};
  Om_PutOutBlock(3, tail);
}

void Wp6WriteShortsCode(int group, int subgroup, int flags, const uint16_t* values, int count,
                        const uint16_t* ids, int idCount) {
  Wp6CodeBegin(group, subgroup, flags, 2 * count, ids, idCount);
  for (int i = 0; i < count; ++i) Om_PutOutShort(1, values[i]);
  Wp6CodeEnd(group, flags, 2 * count, idCount);
}

// Writes 2 * length + 2 bytes, the closing zero included; callers that announce a size beforehand
// must count it that way.
void Owp6WriteWordString(const char* text) {
  for (const char* p = text; *p; ++p) {
    Om_PutOutCh(uint8_t(*p));
    Om_PutOutCh(0);
  }
  Om_PutOutShort(1, 0);
}

// ---- Packets ---------------------------------------------------------------------

static Wp6Packet* NewPacket(uint8_t type, uint32_t size, uint8_t flags, const char* name, uint8_t* data) {
  // Zeroed memory gives a packet without a name the empty string, which Matches relies on, and
  // starts useCount at 0.
  auto* p = static_cast<Wp6Packet*>(calloc(1, sizeof(Wp6Packet)));
  if (!p) {
    // Ownership of data passes in with the call, so it is freed here on failure and the caller
    // must not free it again.
    free(data);
    return nullptr;
  }
  p->link.id = kWp6PacketLink;
  if (name) snprintf(p->name, sizeof p->name, "%s", name);
  p->data = data;
  p->flags = flags;
  p->type = type;
  p->size = size;
  return p;
}

// Creates the list on first use. The packet's bytes must already be on the channel that belongs to
// this list, and size must equal their number, because the index offsets are sums of these sizes.
static Wp6Packet* AppendPacket(VdLList** list, uint8_t type, uint32_t size, uint8_t flags, const char* name,
                               uint8_t* data) {
  if (!*list && !(*list = _LList())) {
    free(data);
    return nullptr;
  }
  Wp6Packet* p = NewPacket(type, size, flags, name, data);
  if (!p) return nullptr;
  _LListInsertEnd(*list, p);
  ++wp6w.wp6PID;
  return p;
}

// While a note's text is collected, its text packet's ID is reserved: the
// packets made meanwhile wait in the note's own list (their data on the nest
// channel) and join the index after the text packet, with the IDs after it.
Wp6Packet* Owp6hAddPacket(uint8_t type, uint32_t size, uint8_t flags, const char* name, uint8_t* data) {
  return AppendPacket(wp6w.noteTextId ? &wp6w.packNestLL : &wp6w.packetLIST, type, size, flags, name, data);
}

// The output goes back to channel `back` on failure as well. A result of 0 means no packet, since
// real IDs start at 1.
uint16_t Owp6hAddUsedPacket(uint8_t type, uint32_t size, uint8_t flags, const char* name, uint8_t* data, int back) {
  Wp6Packet* p = Owp6hAddPacket(type, size, flags, name, data);
  Om_SetOutFile(back, nullptr);
  if (!p) {
    ReportError(22);
    return 0;
  }
  p->useCount = 1;
  return uint16_t(Owp6hPacketId(p));
}

// Has to make the same choice as Owp6hAddPacket makes for the list; otherwise the bytes and their
// record would end up in different orders.
int Owp6PacketChannel() { return wp6w.noteTextId ? WP6_CH_NEST : WP6_CH_PACKETS; }

Wp6Packet* Owp6hAddPacketNest(uint8_t type, uint32_t size, uint8_t flags, const char* name, uint8_t* data) {
  return AppendPacket(&wp6w.packNestLL, type, size, flags, name, data);
}

void Owp6hAddNestToPacketsLL() {
  if (!wp6w.packNestLL) return;
  // Bytes and records are both appended at the end, in the same order, so the summed offsets still
  // fit. The note's text packet must already be in the main list, because the IDs handed out
  // during the note counted on it standing just before these.
  Om_ConcatFile(WP6_CH_NEST, WP6_CH_PACKETS);
  Om_RemoveOutFile(WP6_CH_NEST, nullptr);
  // The waiting records move, in their order, behind the note's text packet.
  while (auto* n = static_cast<Wp6Packet*>(_LListGetFirst(wp6w.packNestLL))) {
    _LListRemoveLink(wp6w.packNestLL, n);
    if (!wp6w.packetLIST && !(wp6w.packetLIST = _LList())) {
      ReportError(22);
      break;
    }
    _LListInsertEnd(wp6w.packetLIST, n);
  }
  // Set afresh from the list: the next ID is one more than the number of packets now in it.
  wp6w.wp6PID = uint16_t(_LListGetCount(wp6w.packetLIST) + 1);
  wp6w.packNestLL = Owp6hDestroyPacketLL(wp6w.packNestLL);
}

static bool Matches(const Wp6Packet* p, const char* name, uint8_t type) {
  return p->type == type && p->name[0] && strcmp(p->name, name) == 0;
}

// Walks with the list's own position, which Owp6hPacketSearchNext continues from. Other walks over
// packetLIST, such as Owp6hPacketId, move that position, so none may come between the two calls.
// Packets still waiting in a note's list are not found.
Wp6Packet* Owp6hPacketSearch(const char* name, uint8_t type) {
  if (!wp6w.packetLIST || !name || !name[0]) return nullptr;
  for (auto* p = static_cast<Wp6Packet*>(_LListGetFirst(wp6w.packetLIST)); p;
       p = static_cast<Wp6Packet*>(_LListGetNext(wp6w.packetLIST)))
    if (Matches(p, name, type)) return p;
  return nullptr;
}

Wp6Packet* Owp6hPacketSearchNext(const char* name, uint8_t type) {
  if (!wp6w.packetLIST || !name || !name[0]) return nullptr;
  for (auto* p = static_cast<Wp6Packet*>(_LListGetNext(wp6w.packetLIST)); p;
       p = static_cast<Wp6Packet*>(_LListGetNext(wp6w.packetLIST)))
    if (Matches(p, name, type)) return p;
  return nullptr;
}

// Finds the ID by counting, so it costs a walk and moves the list's position. With noteTextId 20,
// the first packet waiting in the note gets 21 and the second 22, the places they take once the
// lists are joined.
int Owp6hPacketId(const Wp6Packet* packet) {
  int id = 1;
  if (wp6w.packetLIST)
    for (auto* q = static_cast<Wp6Packet*>(_LListGetFirst(wp6w.packetLIST)); q;
         q = static_cast<Wp6Packet*>(_LListGetNext(wp6w.packetLIST)), ++id)
      if (q == packet) return id;
  // A packet made in a note: after the note's text packet.
  if (wp6w.noteTextId && wp6w.packNestLL) {
    id = wp6w.noteTextId + 1;
    for (auto* q = static_cast<Wp6Packet*>(_LListGetFirst(wp6w.packNestLL)); q;
         q = static_cast<Wp6Packet*>(_LListGetNext(wp6w.packNestLL)), ++id)
      if (q == packet) return id;
  }
  return 0;
}

Wp6Packet* Owp6hPacketAt(int id) {
  if (!wp6w.packetLIST || id < 1 || id > _LListGetCount(wp6w.packetLIST)) return nullptr;
  // IDs count from 1, list places from 0.
  return static_cast<Wp6Packet*>(_LListGetSpecific(wp6w.packetLIST, id - 1));
}

// Frees the data blocks before the links that lead to them. The null result is meant to be stored
// back in the caller's list pointer, so that a later append starts a new list.
VdLList* Owp6hDestroyPacketLL(VdLList* list) {
  if (!list) return nullptr;
  for (auto* p = static_cast<Wp6Packet*>(_LListGetFirst(list)); p; p = static_cast<Wp6Packet*>(_LListGetNext(list))) {
    free(p->data);
    p->data = nullptr;
  }
  _LListDestroy(list);
  return nullptr;
}

// ---- The fixed prefix -----------------------------------------------------------------

void Owp6fWriteDesiredFont(const Wp6FontDesc& font) {
  Om_PutOutBlock(22, font.bytes);
  Om_PutOutShort(1, font.nameLength);
  int written = 0;
  if (font.face) {
    // Stops before a character that would pass nameLength; the loop after it fills the rest with
    // zeros, so the length holds for a short, long or null face.
    for (const char* c = font.face; *c && written + 2 <= font.nameLength; ++c, written += 2) {
      Om_PutOutCh(uint8_t(*c));
      Om_PutOutCh(0);
    }
  }
  for (; written < font.nameLength; ++written) Om_PutOutCh(0);
  wp6w.currentFont = &font;
}

// Enters bytes that the caller has just written, with a useCount of 0.
static void AddFixedPacket(uint8_t type, uint32_t size, const char* name) {
  Wp6Packet* p = Owp6hAddPacket(type, size, 0, name, nullptr);
  if (!p) ReportError(22);
}

void Owp6fInitFonts() {
  Owp6fWriteDesiredFont(kWp6DefaultFont);
  AddFixedPacket(0x55, 24, kWp6DefaultFont.packetName);
  // Three shorts make the 6 bytes entered for this packet.
  for (unsigned v : {1u, 2u, 600u}) Om_PutOutShort(1, v);
  AddFixedPacket(0x25, 6, "______");
  for (const Wp6FontDesc& f : kWp6Fonts) {
    Owp6fWriteDesiredFont(f);
    AddFixedPacket(0x55, f.nameLength + 24u, f.packetName);
  }
  // Packet 1 comes from the caller, 2 and 3 are the default font and the three shorts, and 4 to 14
  // the eleven fonts, so the next ID is 15. A packet added or removed above changes this number.
  wp6w.wp6PID = 15;
}

void Owp6hInitFilePrefix() {
  int previous = om.channels.current;
  Om_SetOutFile(WP6_CH_PACKETS, nullptr);
  // The eight bytes not listed are zero; the whole array of 16 is written, as the packet's size
  // says.
  static constexpr uint8_t kPacket1[16] = {0x18, 0x33, 0x7C, 0x00, 0x78, 0x00, 0x01, 0x02};
  Om_PutOutBlock(16, kPacket1);
  AddFixedPacket(0x02, 16, "______");
  Owp6fInitFonts();
  Om_PutOutCh(0);
  // Read before the packet is added, because adding it raises wp6PID from 15 to 16.
  wp6w.wp6PrnFormatPID = wp6w.wp6PID;
  AddFixedPacket(0x65, 1, "wp6PrnFormat");
  Om_SetOutFile(previous, nullptr);
}

// Writes to the current channel, which the caller has to select. It needs the complete packet
// list, since the sizes decide the positions that come first in the file.
void Owp6hWriteHeader() {
  int count = wp6w.packetLIST ? _LListGetCount(wp6w.packetLIST) : 0;
  // The fixed part below is 30 bytes and an index entry 14 (1 + 1 + 2 + 2 + 4 + 4). With the 15
  // fixed packets alone, the packet data starts at 30 + 14 * 15 = 240.
  uint32_t first = uint32_t(30 + wp6::kIndexEntrySize * count), total = 0;
  auto next = [](bool first) {
    return static_cast<Wp6Packet*>(first ? _LListGetFirst(wp6w.packetLIST) : _LListGetNext(wp6w.packetLIST));
  };
  // The list may not exist when count is 0, so the walk starts only with packets present.
  for (Wp6Packet* p = count ? next(true) : nullptr; p; p = next(false)) total += p->size;
  static constexpr uint8_t kSignature[4] = {0xFF, 'W', 'P', 'C'};
  Om_PutOutBlock(4, kSignature);
  // The position of the body: the bytes before the packet data plus the data itself.
  Om_PutOutLong(1, first + total);
  Om_PutOutCh(wp6::kProduct);
  Om_PutOutCh(wp6::kFileTypeDoc);
  Om_PutOutCh(wp6::kMajorVersion);
  Om_PutOutCh(wp6w.ProgVer < 62 ? 1 : 2);
  Om_PutOutShort(1, 0);
  Om_PutOutShort(1, 0);
  Om_PutOutShort(1, 2);
  // One more than the number of packets, so 16 for the 15 fixed ones.
  Om_PutOutShort(1, unsigned(count + 1));
  for (int i = 0; i < 10; ++i) Om_PutOutCh(0);
  uint32_t offset = first;
  for (Wp6Packet* p = count ? next(true) : nullptr; p; p = next(false)) {
    Om_PutOutCh(p->flags);
    Om_PutOutCh(p->type);
    Om_PutOutShort(1, p->useCount);
    Om_PutOutShort(1, 0);
    Om_PutOutLong(1, p->size);
    Om_PutOutLong(1, offset);
    offset += p->size;
  }
  Om_ConcatFile(WP6_CH_PACKETS, om.channels.current);
}

// ---- Start and end ---------------------------------------------------------------

static void ReadModuleArgument() {
  wp6w.WpgExternal = false;
  wp6w.ProgVer = 61;
  if (ArgC >= 5 && ArgV[4] && ArgV[4][0]) {
    const char* v = ArgV[4];
    if (*v == 'W') {
      wp6w.WpgExternal = true;
      ++v;
    }
    wp6w.ProgVer = atoi(v);
  }
}

void Towp6::OmInitialize(long* units) {
  static constexpr long kUnits[kVdUnitClasses] = {1200, 7200, 1200, 1200, 1200, 1440, 1200, 1200, 1, 10, 600};
  for (int i = 0; i < kVdUnitClasses; ++i) units[i] = kUnits[i];
  wp6w = Wp6Writer{};
  Owp6fResetCharFormats();
  Owp6fResetOutlines();
  Owp6fResetTables();
  Owp6fResetFields();
  Owp6fResetBoxes();
  ReadModuleArgument();
  om.exclusiveSideFiles = 1;

  om.tabsAtIndents = 1;
  om.fontLock = 1;
  om.cellBreaks = 1;
  OmPage page{};
  page.width = 10200, page.height = 13200;
  page.top = page.bottom = page.left = page.right = 1200;
  om.page = om.writtenPage = page;
  // Lines end at the right margin until the stream gives its own page.
  om.rightLimit = om.lineLimit = om.rawRight = page.width - page.right;

  // The fields not set below keep what Om_SetFontUnset gave them.
  OmFont font{};
  Om_SetFontUnset(&font);
  snprintf(font.name, sizeof font.name, "Roman");
  font.family = 1, font.size = 1000, font.attribute = 0;
  font.underline = font.strikeOut = font.revisionBar = font.script = 0;
  font.colour[0] = font.colour[1] = font.colour[2] = 0;
  snprintf(font.colourName, sizeof font.colourName, "Black");
  om.defaultFont = om.requestedFont = om.currentFont = om.writtenFont = font;
  snprintf(wp6w.writtenFace, sizeof wp6w.writtenFace, "%s", font.name);
  wp6w.writtenSize = font.size;

  OmParaFormat& f = om.defaultFormat;
  f = OmParaFormat{};
  snprintf(f.name, sizeof f.name, "wp_para");
  snprintf(f.targetName, sizeof f.targetName, "wp_para");
  f.font = font;
  f.lineSpacing = 200;
  f.spaceBefore = f.spaceAfter = 0;
  // Copied once the format is filled in; f is a reference to the default format, so later changes
  // to it would not reach these three.
  om.currentFormat = om.writtenFormat = om.endedFormat = f;
  om.gutter = 300;
  om.columnCount = 1;
  om.charUnit = 96;

  // Selected before the prefix is built, because Owp6hInitFilePrefix returns to the channel it
  // found, and the opening codes below belong in the body.
  Om_SetOutFile(WP6_CH_BODY, nullptr);
  Owp6hInitFilePrefix();
  if (!wp6w.WpgExternal) {
    // Mask 15 is 1 + 2 + 4 + 8: left, right, top and bottom. The inner and outer values are not
    // used without bits 16 and 32.
    OmWriteMargins(0, page.left, 0, page.right, page.top, page.bottom, 15);
    OmSetUnderlineMode(23);
    // Line height automatic, single spacing.
    Owp6WriteMarginDef(0, 0xD3, 0x00, 0);
    Wp6CodeBegin(0xD3, 0x01, 0, 4);
    // 1200 * 4096 / 75 is 65536, or 1.0 with 16 bits of fraction.
    Om_PutOutLong(1, 1200ul * 4096 / 75);
    Wp6CodeEnd(0xD3, 0, 4);
  }
}

void Towp6::OmTerminate() {
  if (!ErrType && !wp6w.WpgExternal) {
    // The header goes first, with index and packet data, and the body follows at the position the
    // header names.
    Om_SetOutFile(WP6_CH_TARGET, nullptr);
    Owp6hWriteHeader();
    Om_ConcatFile(WP6_CH_BODY, WP6_CH_TARGET);
  } else if (!ErrType) {
    if (wp6w.graphicsProduced > 0) {
      std::string base = OutFileName ? OutFileName : "";
      size_t dot = base.rfind('.'), slash = base.rfind('/');
      // A dot counts as an extension only behind the last slash: "out/doc.wpd" becomes "out/doc",
      // while "out.d/doc" stays whole.
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
      char msg[1200];
      snprintf(msg, sizeof msg, "A total of %d %s###.wpg files were successfully produced.\n",
               wp6w.graphicsProduced, base.c_str());
      ReportLoss(msg, OutFileName);
    } else {
      CreateErrMsgFile(3,
                       "No WPG files were produced because the source document\n"
                       "   did not contain any processable graphics.\n",
                       OutFileName);
    }
  }
  // Done after an error too, and after the header, which still reads the list.
  wp6w.packetLIST = Owp6hDestroyPacketLL(wp6w.packetLIST);
  wp6w.packNestLL = Owp6hDestroyPacketLL(wp6w.packNestLL);
}

// ---- Page size and margins ---------------------------------------------------------

void Towp6::OmWritePageSize(long width, long height) {
  if (om.status & (OMS_CALLOUT | OMS_TEXTBLOCK | OMS_CALLOUT_TEXT | OMS_TEXTBLOCK_TEXT | OMS_IN_CELL | OMS_IN_HOF)) return;
  bool landscape = height < width;
  // The 82 bytes are 10 of fixed fields and a name field of 72.
  Wp6CodeBegin(0xD1, 0x11, 0, 82);
  Om_PutOutCh(0);
  Om_PutOutShort(1, 0);
  Om_PutOutShort(1, unsigned(height));
  Om_PutOutShort(1, unsigned(width));
  Om_PutOutCh(1);
  Om_PutOutCh(landscape ? 1 : 0);
  // The bytes the name takes at two to a character: 16 characters give 32 and 6 give 12. A changed
  // name needs a changed number.
  Om_PutOutCh(landscape ? 32 : 12);
  const char* name = landscape ? "Letter Landscape" : "Letter";
  int n = 0;
  for (const char* c = name; *c; ++c, n += 2) {
    Om_PutOutCh(uint8_t(*c));
    Om_PutOutCh(0);
  }
  for (; n < 72; ++n) Om_PutOutCh(0);
  Wp6CodeEnd(0xD1, 0, 82);
}

void Owp6WriteMarginDef(long value, int group, int subgroup, int side) {
  if (group == 0xD1 && subgroup == 0x0F) {
    // The D1/13 code goes out once, ahead of the first inner or outer margin. `side` is written
    // just for these margins, 0 for inner and 1 for outer.
    if (!wp6w.innerMarginsOn) {
      wp6w.innerMarginsOn = true;
      Wp6CodeBegin(0xD1, 0x13, 0, 1);
      Om_PutOutCh(1);
      Wp6CodeEnd(0xD1, 0, 1);
    }
    Wp6CodeBegin(0xD1, 0x0F, 0, 3);
    Om_PutOutCh(side);
    Om_PutOutShort(1, unsigned(value));
    Wp6CodeEnd(0xD1, 0, 3);
    return;
  }
  Wp6CodeBegin(group, subgroup, 0, 2);
  Om_PutOutShort(1, unsigned(value));
  Wp6CodeEnd(group, 0, 2);
}

// The mask bits choose what is written: 1 left, 2 right, 4 top, 8 bottom, 16 inner, 32 outer.
// Inner wins over left and outer over right.
void Towp6::OmWriteMargins(long inner, long left, long outer, long right, long top, long bottom, int mask) {
  bool subDoc = om.modeFlags & OMM_SIDE;
  bool colsOrTable = (wp6w.wp6InCols || wp6w.wp6InNewsCols || om.table) && !subDoc;
  if (mask & 16) {
    // The flag is also set outside columns and tables, so a margin written for the page is not
    // repeated inside them. A side document counts as outside.
    if (!(colsOrTable && wp6w.innerLeftOnce)) {
      Owp6WriteMarginDef(inner, 0xD1, 0x0F, 0);
      // The plain left margin is set to 0 because the inner one now holds the whole distance.
      Owp6WriteMarginDef(0, 0xD2, 0x00, 0);
    }
    wp6w.innerLeftOnce = true;
  } else if (mask & 1) {
    if (!(colsOrTable && wp6w.leftOnce)) Owp6WriteMarginDef(left, 0xD2, 0x00, 0);
    wp6w.leftOnce = true;
  }
  if (mask & (32 | 2)) {
    if (colsOrTable) {
      if (!wp6w.colMarginOnce) Owp6WriteMarginDef(left, 0xD2, 0x00, 0);
      wp6w.colMarginOnce = true;
    } else if (mask & 32) {
      Owp6WriteMarginDef(outer, 0xD1, 0x0F, 1);
      Owp6WriteMarginDef(0, 0xD2, 0x01, 0);
    } else {
      Owp6WriteMarginDef(right, 0xD2, 0x01, 0);
    }
  }
  bool callout = om.status & (OMS_CALLOUT | OMS_CALLOUT_TEXT);
  if ((mask & 4) && !callout) {
    // With a header, a top margin over 300 writes no code and just sets om.page.top to 300; one of
    // 300 or less is written as given. The footer branch below works the same way.
    if (wp6w.hasHeader && top > 300) om.page.top = 300;
    else Owp6WriteMarginDef(top, 0xD1, 0x00, 0);
  }
  if ((mask & 8) && !callout) {
    if (wp6w.hasFooter && bottom > 300) om.page.bottom = 300;
    else Owp6WriteMarginDef(bottom, 0xD1, 0x01, 0);
  }
}
