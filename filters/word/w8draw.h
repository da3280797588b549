// The Word 97 drawing layer as the reader finds it: the shape anchors of the main
// text and the headers, and the drawing group's shapes and picture store, kept as
// bytes to be walked again when a shape is converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FilterGlobal;

struct FSPA {
  int32_t spid = 0, xaLeft = 0, yaTop = 0, xaRight = 0, yaBottom = 0;
  uint8_t fHdr = 0, bx = 0, by = 0, wr = 0, wrk = 0, fRcaSimple = 0, fBelowText = 0, fAnchorLock = 0;
  int32_t cTxbx = 0;
};
// The anchors of a story: one CP more than shapes.
struct FspaTable {
  std::vector<int32_t> cps;
  std::vector<FSPA> shapes;
};

// A shape container of the drawing group: its identifier, where it lies in the
// group's bytes (the container of a group shape stands for the group), and
// whether it holds a text box.
struct W8ShapeEntry {
  int32_t spid = 0;
  size_t offset = 0, length = 0;
  bool textBox = false;
};

// A picture-store entry: its 36 bytes and, when the picture is stored in the
// entry itself, where its blip record lies in the group's bytes.
struct W8StoreEntry {
  uint8_t bse[36] = {};
  size_t blipOffset = 0, blipLength = 0;
  uint32_t delayOffset() const;
};

struct W8Drawing {
  std::vector<uint8_t> bytes;  // the drawing group
  std::vector<W8ShapeEntry> shapes;
  std::vector<W8StoreEntry> store;
};

// Reads a shape-anchor table of the table stream (current); a table that does not
// fit the stream is fatal.
void ReadFSPA(FilterGlobal* g, FspaTable* table, uint32_t fc, uint32_t lcb);
// Walks the drawing group's bytes for shapes and store entries. Record lengths
// are checked against what encloses them; open groups deeper than 64 are not
// entered.
void ReadDggInfo(W8Drawing* drawing);
// Adds the colour (red in the low byte) to the document's colour table unless it
// is there.
void W8AddColorToColorTable(FilterGlobal* g, uint32_t rgb);
// Adds the colours that the drawing group's shapes with text use to the
// document's colour table; after the text-box tables are read.
void ReadDggColors(FilterGlobal* g);
// Reads the drawing group of the table stream (current) and walks it for its
// shapes and store entries.
void ReadDGG(FilterGlobal* g);
// The shape entry with the identifier, or null.
const W8ShapeEntry* W8FindShape(const W8Drawing& drawing, int32_t spid);
