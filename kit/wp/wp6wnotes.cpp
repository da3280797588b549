// Sub-documents of the WordPerfect 6 writer: header, footer and note text is
// collected on its own channel and becomes a text packet that the body's code
// names; note numbers, and hidden text for HTML tags and hidden blocks.
#include <unistd.h>

#include <cstdio>

#include "towp6.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp6w.h"

namespace {

// The occurrence noted for a slot that holds a first-page header or footer:
// none that a later one names, so that no later one takes its place.
constexpr int kFirstPageOccur = -1;
struct HofState {
  int hdrAOccur = 0, hdrBOccur = 0, ftrAOccur = 0, ftrBOccur = 0;
  bool hdrAUsed = false, hdrBUsed = false, ftrAUsed = false, ftrBUsed = false;
  int curHofCode = 0, curHofOccur = 3;
  int prevHofFileID = -1;
  bool discard = false;
  int prevFtnFileID = -1;
  bool endnote = false;
  bool hidden = false;
} hs;

void WriteIdCode(int group, int subgroup, int flags, uint16_t id, int dataSize, const uint8_t* data) {
  uint16_t ids[1] = {id};
  Wp6CodeBegin(group, subgroup, flags, dataSize, ids, 1);
  for (int i = 0; i < dataSize; ++i) Om_PutOutCh(data[i]);
  Wp6CodeEnd(group, flags, dataSize, 1);
}

void WritePlainCode(int group, int subgroup, int flags) {
  Wp6CodeBegin(group, subgroup, flags, 0);
  Wp6CodeEnd(group, flags, 0);
}

// The last byte collected on a channel, -1 when it holds none.
int LastByteOf(int channel) {
  FILE* f = Om_GetOutFile(channel);
  long length = Om_GetOutFileLength(channel);
  uint8_t last;
  if (!f || length <= 0 || fflush(f) != 0 || pread(fileno(f), &last, 1, length - 1) != 1) return -1;
  return last;
}

void Owp6WriteFootnote(int s) {
  // A note's text always ends with a hard return, also when its stream gave the
  // last paragraph no end: readers take the text up to it.
  if (s % 2 == 1 && (om.status & OMS_TEXT) && Om_GetOutFile(WP6_CH_NOTE) && LastByteOf(WP6_CH_NOTE) != 0xCC) {
    Om_SetOutFile(WP6_CH_NOTE, nullptr);
    Om_PutOutCh(0xCC);
  }
  if (hs.prevFtnFileID >= 0) Om_SetOutFile(hs.prevFtnFileID, nullptr);
  if (s % 2 == 0) {
    uint16_t id = uint16_t(_LListGetCount(wp6w.packetLIST) + 1);
    WriteIdCode(0xD7, s, 0x83, id, 0, nullptr);
    wp6w.noteTextId = id;
    hs.prevFtnFileID = om.channels.current;
    Om_SetOutFile(WP6_CH_NOTE, nullptr);
  } else {
    WritePlainCode(0xD7, s, 3);
    wp6w.noteTextId = 0;
    Owp6hAddTextPacket(WP6_CH_NOTE);
    if (hs.prevFtnFileID >= 0) Om_SetOutFile(hs.prevFtnFileID, nullptr);
    hs.prevFtnFileID = -1;
    Owp6hAddNestToPacketsLL();
  }
}

// Walks the records ahead of a note's start for its number and placement.
void ReadNoteAhead() {
  OmLookAhead back;
  while (ErrType == 0 && omGetIn() == 0 && omReadRecord()) {
    if (CCode1 == PARSTART || CCode1 == VDUNICOD || (CCode1 == CALLOUT && BControl == 2)) break;
    if (CCode1 == FTNREFER) om.footnoteNumber = int16_t(LControl);
    if (CCode1 == FTNPOSIT) hs.endnote = BControl == 2;
  }
  if (VdUnicodeIn) SkipUnicode();
  back.restore();
}

void WriteHiddenOn() {
  WritePlainCode(0xD4, 0x42, 1);
  Om_PutOutCh(0x8D);
}

void WriteHiddenOff() {
  Om_PutOutCh(0x8E);
  WritePlainCode(0xD4, 0x43, 1);
}

void WriteColour(uint8_t r, uint8_t g, uint8_t b) {
  OmFont f = om.writtenFont;
  f.colour[0] = r, f.colour[1] = g, f.colour[2] = b;
  Towp6Module().OmWriteTextColor(&f);
}

}  // namespace

// The text packet of the collected channel (1, 10, the length, the codes),
// which is removed; the packet's ID, 0 without memory (error 22).
uint16_t Owp6hAddTextPacket(int channel) {
  long length = Om_GetOutFileLength(channel);
  if (length < 0) length = 0;
  int previous = om.channels.current;
  Om_SetOutFile(WP6_CH_PACKETS, nullptr);
  Om_PutOutShort(1, 1);
  Om_PutOutLong(1, 10);
  Om_PutOutLong(1, static_cast<unsigned long>(length));
  if (length > 0) Om_ConcatFile(channel, WP6_CH_PACKETS);
  Om_RemoveOutFile(channel, nullptr);
  return Owp6hAddUsedPacket(0x08, uint32_t(length + 10), 2, nullptr, nullptr, previous);
}

// ---- Headers and footers -------------------------------------------------------------

void Towp6::OmProcHofCode(int, int kind) {
  if (kind != 0) {
    om.status &= ~(OMS_TEXT | OMS_FULL_FORMAT | OMS_COLUMNS_CHANGED);
    hs.discard = false;
    hs.prevHofFileID = om.channels.current;
    // A first-page header or footer is one of every page in the place (B, else
    // A) that no other takes: the format has none for the first page alone.
    // With both places taken it is left out, never put in another's place.
    const bool first = kind == 7 || kind == 8;
    bool header = kind % 2 == 1 || kind > 8;
    if (first) {
      const bool full = header ? hs.hdrAUsed && hs.hdrBUsed : hs.ftrAUsed && hs.ftrBUsed;
      if (full) {
        ReportFirstPageHofLeftOut(kind);
        hs.discard = true;
        hs.curHofCode = -1;
        Om_SetOutFile(WP6_CH_HOF, nullptr);
        return;
      }
      ReportFirstPageHofOfEveryPage(kind);
    }
    int occur = 3;
    if (kind >= 3 && kind <= 6) occur = kind <= 4 ? 2 : 1;
    int code;
    if (header) {
      wp6w.hasHeader = true;
      if (om.page.top > 300) {
        om.page.top = 300;
        Om_UpdatePageProps();
      }
      if (first) code = hs.hdrBUsed ? 0 : 1;
      else if (hs.hdrAUsed && hs.hdrAOccur == occur) code = 0;
      else if ((hs.hdrBUsed && hs.hdrBOccur == occur) || (hs.hdrAUsed && !hs.hdrBUsed)) code = 1;
      else code = 0;
      (code == 0 ? hs.hdrAUsed : hs.hdrBUsed) = true;
      (code == 0 ? hs.hdrAOccur : hs.hdrBOccur) = first ? kFirstPageOccur : occur;
    } else {
      wp6w.hasFooter = true;
      if (om.page.bottom > 300) {
        om.page.bottom = 300;
        Om_UpdatePageProps();
      }
      if (first) code = hs.ftrBUsed ? 2 : 3;
      else if (hs.ftrAUsed && hs.ftrAOccur == occur) code = 2;
      else if ((hs.ftrBUsed && hs.ftrBOccur == occur) || (hs.ftrAUsed && !hs.ftrBUsed)) code = 3;
      else code = 2;
      (code == 2 ? hs.ftrAUsed : hs.ftrBUsed) = true;
      (code == 2 ? hs.ftrAOccur : hs.ftrBOccur) = first ? kFirstPageOccur : occur;
    }
    hs.curHofCode = code;
    hs.curHofOccur = occur;
    Om_SetOutFile(WP6_CH_HOF, nullptr);
    return;
  }
  if (!Om_IsInCodeBlock(HOFCONT, 0) || hs.prevHofFileID < 0) {
    ReportError(9);
    return;
  }
  Om_SetOutFile(hs.prevHofFileID, nullptr);
  if (hs.discard) {
    Om_RemoveOutFile(WP6_CH_HOF, nullptr);
  } else {
    uint8_t occur = uint8_t(hs.curHofOccur);
    WriteIdCode(0xD6, hs.curHofCode, 0x80, wp6w.wp6PID, 1, &occur);
    Owp6hAddTextPacket(WP6_CH_HOF);
  }
  hs.prevHofFileID = -1;
}

// ---- Notes ---------------------------------------------------------------------------

void Towp6::OmProcFootnote(int, int value) {
  if (value != 0) {
    if (om.footnoteNumber == 0) om.footnoteNumber = int16_t(value);
    ReadNoteAhead();
    if (wp6w.supScriptOn) OmEndFontAttr(1, SUPERSUB);
    om.status |= OMS_FTN_FIRST | OMS_FTN_BODY;
    om.status &= ~(OMS_TEXT | OMS_PARA_OPEN);
    om.position = 600;
    Owp6WriteFootnote(hs.endnote ? 2 : 0);
    return;
  }
  if (!(om.status & OMS_FTN_BODY) || hs.prevFtnFileID < 0) {
    ReportError(9);
    return;
  }
  om.status &= ~(OMS_FTN_BODY | OMS_FTN_FIRST);
  Owp6WriteFootnote(hs.endnote ? 3 : 1);
}

long Towp6::OmGetFtnLeftMarg() { return 600; }

void Towp6::OmWriteFtnoteNumber() {
  static constexpr uint8_t kFtnOn[49] = {
      0xD3, 0x05, 0x0C, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x0C, 0x00, 0xD3, 0xD3, 0x01, 0x12, 0x00, 0x00,
      0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x12, 0x00, 0xD3, 0x80, 0x80, 0x80, 0x80,
      0x80, 0xF2, 0x05, 0xF2, 0xDA, 0x0E, 0x0B, 0x00, 0x03, 0x01, 0x00, 0x00, 0x0B, 0x00, 0xDA};
  static constexpr uint8_t kFtnOff[14] = {0xDA, 0x0F, 0x0A, 0x00, 0x03, 0x00, 0x00, 0x0A, 0x00, 0xDA, 0xF3, 0x05, 0xF3, 0x80};
  int n = om.footnoteNumber;
  Om_PutOutBlock(49, kFtnOn);
  char digits[16];
  int count = snprintf(digits, sizeof digits, "%d", n);
  Om_PutOutBlock(count, reinterpret_cast<const uint8_t*>(digits));
  om.position += om.charUnit * count;
  ++om.footnoteNumber;
  Om_PutOutBlock(14, kFtnOff);
  om.status |= OMS_TEXT;
}

// ---- Hidden text -----------------------------------------------------------------------

void Towp6::OmWriteHTMLTag(const char* tag) {
  WriteColour(0, 170, 170);
  WriteHiddenOn();
  for (const char* c = tag; *c; ++c) Om_PutOutCh(*c == ' ' ? 0x80 : uint8_t(*c));
  WriteHiddenOff();
  OmWriteTextColor(&om.writtenFont);
}

void Towp6::OmWriteHideBlk(int value) {
  if (value == 1) {
    hs.hidden = true;
    WriteColour(170, 0, 0);
    WriteHiddenOn();
    return;
  }
  if (value == 0 && hs.hidden) {
    WriteHiddenOff();
    OmWriteTextColor(&om.writtenFont);
  }
  hs.hidden = false;
}
