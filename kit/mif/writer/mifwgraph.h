// The anchored frames of the kit's MIF writers: frames are noted where the text
// meets them (the text gets an AFrame reference) and written at the end of the
// document into the AFrames statement, read again from the stream with their
// objects, groups, text lines, text rectangles and pictures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "vdio.h"
#include "vifrec.h"

namespace mifw {

// The current record and the reading state of a Unicode run, kept while
// stored records are read again or read ahead in the middle of a record's
// handling (by the text writer and the frames).
struct SavedRecord {
  uint8_t control[kVifControlSize];
  uint8_t c1 = CCode1, c2 = CCode2, b = BControl;
  uint16_t i = IControl;
  int32_t l = LControl, y = YControl;
  const char* str = SControl;
  int unicodeIn = VdUnicodeIn;
  SavedRecord() { memcpy(control, Control, sizeof control); }
  void restore() const {
    memcpy(Control, control, sizeof control);
    CCode1 = c1, CCode2 = c2, BControl = b, IControl = i, LControl = l, YControl = y, SControl = str;
    VdUnicodeIn = unicodeIn;
  }
};


// What the frames take from the text writer (mifwcore.cpp).
struct GraphPage {
  int32_t width = 8500, height = 11000, lmargin = 1000, rmargin = 1000, tmargin = 1000, bmargin = 1000;
  int columns = 1;
  int32_t gutter = 0;
};
GraphPage GraphPageNow();
bool GraphEarlier();
int GraphVersion();
bool GraphEmbed();
void GraphFontRecord();            // a font record of the stream onto the pending font
void GraphPutFont();               // the pending font as a Font statement
void GraphCalloutFonts(bool open);  // a text line's fonts: the default one, then back
int GraphAddTextFlow(long position);  // a text rectangle's flow from there; its ID

// The next record of the stream, text passed over (a Unicode run read through
// with its record); false at the end of the stream. The walks over a group's
// records take them so.
bool NextRecord();

// The frames' side.
void GraphReset();
void GraphSupport(int32_t flags);  // the stream's SUPPORT records
// A frame met in the text (the stream just after its opening record): kind 8
// body, 1 table cell. Returns the ID the AFrame reference names, 0 when the list
// is full (the frame is then left out), -1 when the frame is anchored already
// (contents read twice). The frame's records are passed over.
// A frame noted before (by a table's or header's look ahead) keeps its ID.
int GraphNoteFrame(long position, int kind, bool straddles = false);
// Just after the opening record of a group of code (a table, a header or
// footer): its frames noted in the order they stand (kind 1 table cell, 2
// header, 4 footer), the stream left where it was; again: noted once more, for
// a further flow that reads the group (a header of every page on the right
// pages after the left).
void GraphNoteFramesOfGroup(int code, int kind, bool again = false);
// Looking ahead from just after a frame's opening record, the stream left where
// it was: whether the frame has text run around it, and its height (1000 when
// it is to be computed and none is given).
bool GraphFrameHasWrapping(int& height);
// The AFrames statement with every noted frame.
void GraphPutFrames();
bool GraphFramesWritten();

// Inset and reference helpers, also called by the tests.
// The inset of a file: "=" name, its bytes as printable text and hexadecimal
// runs between "\x" markers, "=EndInset"; an unreadable or irregular file gives
// an empty inset.
std::string EmbedInsetText(const char* inset, const char* path);
// The device-independent form of a path: "<r\>" for the root, "<u\>" for "..",
// "<c\>" before every other component.
std::string DevicePath(const std::string& path);
// A side file of the chain moved to "%s%d.ext" after the target's name, the
// number raised by 10 while a file of that name exists; the new path, or "" when
// the move failed. counter is the running number of the references.
std::string MoveSideFile(const std::string& path, const std::string& target, int& counter, const char* ext);

}  // namespace mifw
