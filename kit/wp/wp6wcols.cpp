// Column layouts and paragraph styles of the WordPerfect 6 writer: the column
// definition whenever the count changes (in the main text, in headers and
// footers, in the text of a call-out), the paragraph's tab stops repeated for
// every column, and paragraph formats as style packets that the paragraph
// calls with the style codes DD 04 to DD 09.
#include <algorithm>
#include <cstring>

#include "ominternal.h"
#include "towp6.h"
#include "vdkit.h"
#include "vif.h"
#include "wp6w.h"

namespace {

// Writes the output manager's column layout and paragraph formats as codes. Owp6WriteColumnDef
// compares the wanted column count with the one last written for the current kind of text and
// writes a definition if one is due. OmWriteFormatCall runs that first, then finds or builds the
// style packet and opens the style around the format's codes. The style counts as open while
// wp6w.curFormatPID is set, and Owp6TurnOffFormat has to close it before another can open.
constexpr uint8_t kStylePacket = 0x30;

bool ColumnsOff() { return om.modeFlags & OMM_COLUMNS_OFF; }

// The column count to write: 0 switched off, else the layout's (held to the
// page's for a newspaper layout), else 1.
int ColumnCount() {
  if (ColumnsOff()) return 0;
  int c = om.columns.count;
  if (c <= 0) return 1;
  // With align 0, 5 columns on a page of 3 become 3; with any other align they stay 5.
  if (c > om.columnCount && om.columns.align == 0 && om.columnCount > 0) c = om.columnCount;
  return std::min(c, 24);
}

bool ColumnDefDue(int n) {
  if (wp6w.writingFormat || (om.status & OMS_FTN_BODY) || om.table) return false;
  // The order of these tests must match the end of Owp6WriteColumnDef, which stores the count for
  // the same kind of text. Text-block text is tested before graphic text, so it can still get a
  // definition.
  if (om.status & OMS_TEXTBLOCK_TEXT) return n != wp6w.grCols;
  if (om.status & OMS_IN_HOF) return n != wp6w.hofCols;
  if (om.status & kOmGraphicText) return false;
  // Open parallel columns have to be closed even if the stored count is already 0.
  if (n == 0 && wp6w.wp6InCols) return true;
  if (n == wp6w.docCols) return false;
  return !(om.columns.align == wp6w.docColType && !ColumnsOff());
}

// A style code with one packet ID and data 0xFFFF (and 0xFF for `wide`).
void IdStyleCode(int sub, uint16_t id, bool wide) {
  uint16_t ids[1] = {id};
  // The size passed to begin and end has to equal the bytes put out between them: 2, or 3 with the
  // extra 0xFF.
  int data = wide ? 3 : 2;
  Wp6CodeBegin(0xDD, sub, 0x83, data, ids, 1);
  Om_PutOutShort(1, 0xFFFF);
  if (wide) Om_PutOutCh(0xFF);
  Wp6CodeEnd(0xDD, 0x83, data, 1);
}

void PlainStyleCode(int sub) {
  Wp6CodeBegin(0xDD, sub, 3, 0);
  Wp6CodeEnd(0xDD, 3, 0);
}

// The format's codes written with the writer's flag set; the fonts that the
// manager tracks are put back afterwards, the written one taking the format's.
void WriteFormatCodes(OmParaFormat* format) {
  // While this is set, ColumnDefDue answers false and OmPutExtraSpace returns at once, so neither
  // adds codes to the format's own.
  wp6w.writingFormat = true;
  OmFont written = om.writtenFont, applied = om.currentFont;
  Om_WriteFormatContent(format);
  const OmFont& f = format->font;
  memcpy(written.name, f.name, sizeof written.name);
  written.family = f.family;
  written.size = f.size;
  written.attribute = f.attribute;
  written.underline = f.underline, written.strikeOut = f.strikeOut, written.revisionBar = f.revisionBar;
  written.script = f.script;
  memcpy(written.colour, f.colour, sizeof written.colour);
  om.writtenFont = written;
  om.currentFormat.font = written;
  om.currentFont = applied;
  wp6w.writingFormat = false;
}

}  // namespace

void Owp6WriteColumnDef() {
  int n = ColumnCount();
  if (!ColumnDefDue(n)) return;
  // The open columns end before the new definition, and both flags are cleared so that afterwards
  // they describe this definition alone.
  if (wp6w.wp6InCols || wp6w.wp6InNewsCols) {
    Om_PutOutCh(0xB6);
    wp6w.wp6InCols = wp6w.wp6InNewsCols = 0;
  }
  // One column takes 9 bytes: type 1, spacing 4, count 1, then 1 and 2 for the width. Each further
  // column adds 3 for a gutter and 3 for a width, so three columns take 21.
  int data = n == 0 ? 6 : 9 + 6 * (n - 1);
  Wp6CodeBegin(0xD2, 0x02, 0, data);
  if (n == 0) {
    Om_PutOutShort(1, 0);
    Om_PutOutShort(1, 0);
    Om_PutOutCh(0);
    Om_PutOutCh(1);
  } else {
    int type = 0;
    if (n > 1) {
      bool parallel = om.columns.align >= 1 && om.columns.align <= 3;
      type = parallel ? 2 : 0;
      (parallel ? wp6w.wp6InCols : wp6w.wp6InNewsCols) = 1;
    }
    Om_PutOutCh(type);
    Om_PutOutLong(1, wp6w.lastSpacing);
    Om_PutOutCh(n);
    if (n > 1) {
      for (int i = 0; i < n; ++i) {
        Om_PutOutCh(1);
        Om_PutOutShort(1, unsigned(std::max(0, om.columns.end[i] - om.columns.start[i])));
        if (i + 1 < n) {
          Om_PutOutCh(1);
          Om_PutOutShort(1, unsigned(om.gutter));
        }
      }
    } else {
      const OmPage& p = om.page;
      // A page with an inner margin is measured by inner and outer, otherwise by left and right.
      long width = p.inner ? (p.width - p.outer) - p.inner : (p.width - p.right) - p.left;
      Om_PutOutCh(1);
      Om_PutOutShort(1, unsigned(std::max(0L, width)));
    }
  }
  Wp6CodeEnd(0xD2, 0, data);
  if (om.status & OMS_TEXTBLOCK_TEXT) {
    wp6w.grCols = n;
  } else if (om.status & OMS_IN_HOF) {
    wp6w.hofCols = n;
  } else {
    wp6w.docCols = n;
    wp6w.docColType = om.columns.align;
  }
}

void Towp6::OmStartColumnDef(int type, int) {
  if (wp6w.wp6InCols) {
    Om_PutOutCh(0xB6);
    wp6w.wp6InCols = 0;
  }
  // Newspaper columns lose their flag without an 0xB6, so the next definition writes none for them
  // either.
  wp6w.wp6InNewsCols = 0;
  om.columns.align = type >= 1 && type <= 3 ? 1 : 0;
}

// The flag OMM_COLUMNS_OFF must already be set, since that is what makes the count 0 here.
void Towp6::OmTurnOffColumns() { Owp6WriteColumnDef(); }

void Towp6::OmSetColumnTabs(OmParaFormat* para) {
  OmColumns& c = om.columns;
  if (c.count < 2) return;
  if ((om.status & OMS_COLUMNS_CHANGED) && c.active) {
    if (wp6w.docColType != 0) {
      bool quiet = (om.status & (kOmGraphicText | OMS_IN_HOF)) || om.table;
      Om_PutOutCh(wp6w.docColType == 1 && !quiet ? 0xC9 : 0xB6);
    }
    if (c.current == 0) wp6w.wp6InCols = 0, c.active = 0;
  }
  int count = std::min<int>(para->tabCount, kOmTabSlots);
  long firstEnd = OmConvertTabVal(c.end[0]);
  int n = 0;
  while (n < count && para->tabs[n].position <= firstEnd) ++n;
  if (n == count && count > 0) return;
  // The distance between the starts of the first two columns serves for all. With starts 1200 and
  // 6200 it is 5000, and a stop at 1800 is repeated at 6800 and 11800.
  long pitch = c.start[1] - c.start[0];
  if (n == 0) {
    para->tabCount = 0;
  } else {
    int columns = std::min(c.count, 24);
    for (int k = 1; k < columns && k < 8; ++k)
      for (int i = 0; i < n; ++i)
        if (k * n + i < kOmTabSlots) {
          // The target slot is n or higher, so the first n stops stay intact as the source for
          // every column.
          OmTabStop& t = para->tabs[k * n + i];
          t = para->tabs[i];
          t.position = int32_t(para->tabs[i].position + k * pitch);
        }
    para->tabCount = int16_t(std::min(n * columns, kOmTabSlots));
  }
  om.status |= OMS_TABS_CHANGED;
}

void Towp6::OmWriteFormatCall(OmParaFormat* para, int) {
  if (wp6w.curFormatPID || (om.status & OMS_FTN_BODY) || (om.status & kOmGraphicText)) return;
  // This has to come before the style opens, because no column definition is written while the
  // format's codes are.
  Owp6WriteColumnDef();
  Om_ScanParaForTabs();
  OmParaFormat* format = Om_FormatSearch(para->name);
  if (!format) return;
  Wp6Packet* packet = Owp6hPacketSearch(para->targetName, kStylePacket);
  if (!packet) {
    int back = om.channels.current;
    Om_SetOutFile(WP6_CH_STYLE, nullptr);
    // The codes are collected on a channel of their own first, because the packet's head needs
    // their length.
    WriteFormatCodes(format);
    long length = std::max(0L, Om_GetOutFileLength(WP6_CH_STYLE));
    Om_SetOutFile(Owp6PacketChannel(), nullptr);
    Owp6WriteStylePacketHead(para->targetName, 3, 4, uint32_t(length), false);
    Om_ConcatFile(WP6_CH_STYLE, Owp6PacketChannel());
    Om_RemoveOutFile(WP6_CH_STYLE, nullptr);
    uint32_t size = uint32_t(length) + 62 + 2 * uint32_t(strlen(para->targetName));
    packet = Owp6hAddPacket(kStylePacket, size, 11, para->targetName, nullptr);
    // Output returns to the earlier channel before the test for failure, so an error leaves the
    // body's channel selected.
    Om_SetOutFile(back, nullptr);
    if (!packet) {
      ReportError(22);
      return;
    }
    packet->useCount = 1;
  }
  uint16_t id = uint16_t(Owp6hPacketId(packet));
  wp6w.curStyPckt = packet;
  IdStyleCode(0x04, id, true);
  PlainStyleCode(0x05);
  IdStyleCode(0x06, id, true);
  // Two uses, for the codes 04 and 06 that name the packet; Owp6TurnOffFormat adds one for 08.
  packet->useCount += 2;
  // The body gets the format's codes too, between 06 and 07, whether the packet is new or reused.
  WriteFormatCodes(format);
  PlainStyleCode(0x07);
  wp6w.curFormatPID = id;
}

void Owp6TurnOffFormat() {
  // In graphic text the style stays open, with its ID kept for a later call.
  if (!wp6w.curFormatPID || (om.status & kOmGraphicText)) return;
  IdStyleCode(0x08, wp6w.curFormatPID, false);
  if (wp6w.curStyPckt) ++wp6w.curStyPckt->useCount;
  PlainStyleCode(0x09);
  wp6w.curFormatPID = 0;
}
