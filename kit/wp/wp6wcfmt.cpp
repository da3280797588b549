// Character formats of the WordPerfect 6 writer: a format's definition is
// written once as a style packet (its codes collected on their own channel),
// and each use of it as the character-style codes DD 00 to DD 03 naming the
// packet.
#include <cstring>

#include "towp6.h"
#include "vdkit.h"
#include "wp6w.h"

namespace {

constexpr uint8_t kStylePacket = 0x30;

struct CharFormatState {
  uint16_t curCFormatPID = 0;  // the character style in force, 0 none
  int cfPrevFileID = -1;       // the channel before a definition began
} cf;

bool InGraphicText() { return om.status & kOmGraphicText; }
bool ColourValid(const uint8_t* c) { return !(c[0] == 255 && c[1] == 255 && c[2] == 255 && c[3] == 0); }

// The style code of a format: DD sub with the packet ID when there is one.
void StyleCode(int sub, int flags, uint16_t id, bool withData) {
  uint16_t ids[1] = {id};
  int data = withData ? 3 : 0;
  Wp6CodeBegin(0xDD, sub, flags, data, flags & 0x80 ? ids : nullptr, flags & 0x80 ? 1 : 0);
  if (withData) {
    Om_PutOutShort(1, 0xFFFF);
    Om_PutOutCh(0xFF);
  }
  Wp6CodeEnd(0xDD, flags, data, flags & 0x80 ? 1 : 0);
}

}  // namespace

void Owp6WriteStylePacketHead(const char* name, int kind, int usage, uint32_t codeLength, bool level) {
  size_t n = strlen(name);
  Om_PutOutShort(1, 1);
  Om_PutOutShort(1, 0);
  Om_PutOutShort(1, 4);
  Om_PutOutLong(1, level ? 46 : uint32_t(2 * n + 62));
  Om_PutOutLong(1, kind == 2 ? codeLength : 0);
  Om_PutOutLong(1, kind == 2 ? 0 : codeLength);
  Om_PutOutLong(1, 0);
  Om_PutOutLong(1, 0);
  Om_PutOutCh(kind);
  Om_PutOutCh(usage);
  Om_PutOutShort(1, level ? 0 : 0xFFFF);
  Om_PutOutShort(1, level ? 42 : unsigned(2 * n + 34));
  Owp6WriteWordString(name);
  // A level style ("LEVn") is described by its digit.
  Owp6WriteWordString(level ? name + 3 : "Verdane Style");
}

void Owp6fWriteCharFmtContents(OmCharFormat* entry) {
  OmFont& f = entry->font;
  if (f.family != kOmUnset8) {
    // The face is written as if it had changed, for the format's own font.
    char firstByte = wp6w.writtenFace[0];
    int32_t size = wp6w.writtenSize;
    wp6w.writtenFace[0] = '_';
    wp6w.writtenSize = 0;
    Towp6Module().OmWriteFontDef(&f);
    if (om.modeFlags & OMM_CFMT_DEF) {
      wp6w.writtenFace[0] = firstByte;
      wp6w.writtenSize = size;
    } else if (f.size == 0) {
      wp6w.writtenSize = size;
    }
  }
  if (ColourValid(f.colour)) Towp6Module().OmWriteTextColor(&f);
  Owp6fWriteFontAttrsOn(f);
}

void Towp6::OmStartingCharFmtDef(OmCharFormat* entry) {
  if (Owp6hPacketSearch(entry->targetName, kStylePacket)) return;
  cf.cfPrevFileID = om.channels.current;
  Om_UpdateFont();
  Om_SetOutFile(WP6_CH_STYLE, nullptr);
}

void Towp6::OmEndCharFmtDef(OmCharFormat* entry) {
  if (!(om.modeFlags & OMM_CFMT_DEF) || om.channels.current != WP6_CH_STYLE) return;
  Owp6fWriteCharFmtContents(entry);
  long length = Om_GetOutFileLength(WP6_CH_STYLE);
  int back = cf.cfPrevFileID >= 0 ? cf.cfPrevFileID : WP6_CH_BODY;
  cf.cfPrevFileID = -1;
  if (length <= 0) {
    Om_RemoveOutFile(WP6_CH_STYLE, nullptr);
    Om_SetOutFile(back, nullptr);
    return;
  }
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  Owp6WriteStylePacketHead(entry->targetName, 2, 4, uint32_t(length), false);
  Om_ConcatFile(WP6_CH_STYLE, Owp6PacketChannel());
  Om_RemoveOutFile(WP6_CH_STYLE, nullptr);
  uint32_t size = uint32_t(length) + 62 + 2 * uint32_t(strlen(entry->targetName));
  Wp6Packet* p = Owp6hAddPacket(kStylePacket, size, 11, entry->targetName, nullptr);
  if (p) p->useCount = 1;
  else ReportError(22);
  Om_SetOutFile(back, nullptr);
}

void Towp6::OmApplyCharFormat(OmCharFormat* entry) {
  if (cf.curCFormatPID || (om.status & OMS_FTN_BODY) || InGraphicText()) return;
  Wp6Packet* p = Owp6hPacketSearch(entry->targetName, kStylePacket);
  if (!p) return;
  ++p->useCount;
  cf.curCFormatPID = uint16_t(Owp6hPacketId(p));
  StyleCode(0x00, 0x82, cf.curCFormatPID, true);
}

void Towp6::OmCharFmtStart(OmCharFormat* entry) {
  if (!cf.curCFormatPID || InGraphicText()) return;
  Owp6fWriteCharFmtContents(entry);
  StyleCode(0x01, 3, 0, true);
}

int Towp6::OmCharFmtEnd(OmCharFormat* entry, int) {
  if (!cf.curCFormatPID || InGraphicText()) return 0;
  if (Wp6Packet* p = Owp6hPacketSearch(entry->targetName, kStylePacket)) ++p->useCount;
  StyleCode(0x02, 0x82, cf.curCFormatPID, true);
  StyleCode(0x03, 3, 0, false);
  cf.curCFormatPID = 0;
  return 1;
}

void Owp6fResetCharFormats() { cf = CharFormatState{}; }
