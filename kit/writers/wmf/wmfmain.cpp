// towmf's entry: the first pass for the page size, one metafile per graphics
// frame (records into a working file, then descriptor, header block and records
// into the numbered side file), and the dispatcher of the graphics records.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vdio.h"
#include "vdunits.h"
#include "vifrec.h"
#include "wmf.h"

// Turns every picture frame of the record stream into a metafile of its own. OmfReadInput checks
// the signature, scans ahead for the page size, rewinds, and passes an opening frame record to
// OmfProcessGraphic. That loop feeds records to OmfProcessGRcontrol, whose handlers gather points,
// sizes, colours and text state in currentImage until insideFrame falls. Drawing records go to the
// working file while their lengths are summed, because the descriptor and header in front of them
// need the totals; OmfWriteGraphic puts the parts together. The state here outlives a frame, and
// OmfReset puts it back between runs.
int32_t docPgWidth = 12240, docPgHeight = 15840;
uint32_t wmfSupport = 0;
// While set, a text height given inside a frame is capped at 4320 twips, which is 3 inches.
bool inHOF = false;
// Still zero at the end of a frame means nothing was drawn, and OmfProcessGraphic then writes a
// white box in place of the content.
int32_t grContents = 0;
OmfImage* currentImage = nullptr;
int32_t imageCounter = 0;
// Length of the longest record in 16-bit words, which the metafile header has to state.
uint32_t maxRecSize = 0;
// Set when a group of type 2 opens inside another one; the points gathered so far are then kept
// instead of cleared.
bool prevPolyGrp = false;
bool inBorder = false;
uint32_t border = 0;
uint8_t borderOrientation = 0, borderType = 0;
bool bdrShadow = false;
// The text box in twips. CallLeft holds the left edge before any shift, so that PAGEWIDE can work
// out TextLeft afresh and not shift it twice.
int32_t TextLeft = 0, TextTop = 0, TextWide = 0, TextHigh = 0, CallLeft = 0;
FILE* tempFile = nullptr;
char tempFileName[kVdPathMax] = "";
FILE* wmfFile = nullptr;
int fontUnit = 4;
// Counts external metafiles that could not be opened. The run goes on past them but ends with a
// read error.
int omfLostPictures = 0;

namespace {
bool started = false;
// The metafiles written, and whether a name a file had already was passed over
// (the names then do not follow from the target's, and the run says them).
std::string writtenNames;
int picturesWritten = 0;
bool namesPassedOver = false;
uint8_t mfPic[58];
int32_t windowWidth = 0, windowHeight = 0;  // the last window extent written
// Border words for the four sides, packed by endBorder and copied into the descriptor by
// OmfWritePIC.
int16_t borderTop = 0, borderLeft = 0, borderBottom = 0, borderRight = 0;

// Indices 0 to 15 are the basic colours and 16 to 31 a grey ramp. setColor turns away anything
// above 31 before it indexes here.
constexpr uint32_t vifRGBMap[32] = {
    // colour references (blue in the high byte) of the stream's palette indices
    0x000000, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA, 0x0055AA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
    0x000000, 0x141414, 0x202020, 0x2C2C2C, 0x383838, 0x454545, 0x515151, 0x616161,
    0x717171, 0x828282, 0x929292, 0xA2A2A2, 0xB6B6B6, 0xCBCBCB, 0xE3E3E3, 0xFFFFFF};

// Gives the colour number of a border word, already shifted to bit 6: palette index 4, a red,
// gives 0x340, which is 13 << 6. The greys 17 to 30 fold into two numbers, and 31 shares 0x200
// with index 15, both being white.
uint32_t vifIcoMap(int i) {
  static constexpr uint32_t kFirst[17] = {0x40, 0x240, 0x2C0, 0x280, 0x340, 0x300, 0x380, 0x400, 0x3C0,
                                          0x80, 0x100, 0xC0, 0x180, 0x140, 0x1C0, 0x200, 0x40};
  if (i <= 16) return kFirst[i];
  if (i <= 22) return 0x3C0;
  if (i <= 30) return 0x400;
  return 0x200;
}

// Flags only accumulate, so meeting the same record in the first scan and again in the main loop
// changes nothing. Bit 0x08 selects the extended fill patterns and 0x10 the shifted callout
// coordinates; values not listed are ignored.
void setSupport(int32_t v) {
  if (v == 2) wmfSupport |= 0x01;
  else if (v == 3) wmfSupport |= 0x02;
  else if (v == 6) wmfSupport |= 0x08;
  else if (v == 8) wmfSupport |= 0x10;
}

// The cast restores the sign of a 16-bit value, so 0xFFFF converts as -1 and not as 65535.
int32_t twips16() { return Omf6ConvertToTwips(int16_t(IControl)); }

// Skips the group the current record opens as a group of another code.
void skipAs(uint8_t code) {
  CCode1 = code;
  CCode2 = 0;
  Control[0] = code;
  Control[1] = 1;
  Control[2] = 1;
  SkipControl();
}

void OmfInitializeFilter() {
  wmfSupport = 0;
  // Zero stands for "not seen yet": the loop runs until both are set, and a size that never came
  // gets the default after it.
  docPgWidth = docPgHeight = 0;
  long start = Itell();
  UnicodeFlag(2);
  while (!Done && ErrType == 0 && !(docPgWidth && docPgHeight)) {
    if (GetIn() != 0 || Done) continue;
    GetControl();
    if (CCode1 == VIF_EXTENDED) {
      if (CCode2 == SUPPORT) setSupport(LControl);
      continue;
    }
    switch (CCode1) {
      // Only the width is capped, at 15840 twips or 11 inches.
      case PAGEWIDE: docPgWidth = std::min(twips16(), int32_t(15840)); break;
      case PAGEHIGH: docPgHeight = twips16(); break;
      // The first paragraph ends the scan, so a page size that comes later is left to the main
      // loop.
      case PARSTART: goto done;
      case VDUNICOD: SkipUnicode(); break;
      // These groups are passed over whole. A frame, for one, can hold its own PAGEWIDE and
      // PAGEHIGH for its text box, which must not be taken for the page's.
      case ANUMBER: case ANUMDEF: case FRAMETYP: case TABDEF: case COLDEF: case TBLOBJ: case FTNCONT:
      case HOFCONT: case OBJ_BORD: case FORMDEF: case PROGBLK:
        SkipControl();
        break;
      default: break;
    }
  }
done:
  if (!docPgWidth) docPgWidth = 12240;
  if (!docPgHeight) docPgHeight = 15840;
  // The scan may have run to the end of the input. Without clearing Done the main loop would stop
  // before its first record.
  Done = 0;
  Iseek(start);
  GetSequencedFileName("wmf", nullptr, 1);
}

// Copes with a frame that is only partly set up, since each resource is tested first. A null
// currentImage is also what lets OmfReadInput start the next frame. Output then points at a
// working file that is null, so stray bytes are dropped.
void OmfCleanUp() {
  free(currentImage);
  currentImage = nullptr;
  if (tempFile || tempFileName[0]) DeleteTempFile(tempFile, tempFileName);
  tempFile = nullptr;
  tempFileName[0] = 0;
  if (wmfFile) fclose(wmfFile);
  wmfFile = nullptr;
  Omf1AssignOutput(1);
}

// Fails only when the image state cannot be allocated. Without a working file it still succeeds,
// so that the frame's records are read to their end and the stream stays in step.
bool OmfInitialize() {
  currentImage = static_cast<OmfImage*>(calloc(1, sizeof(OmfImage)));
  if (!currentImage) {
    ReportError(VD_ERR_MEMORY);
    return false;
  }
  OmfImage& g = *currentImage;
  g.imageNumber = ++imageCounter;
  // A copy for this frame, which drawBackground can change for one object without touching the
  // run's flags.
  g.support = wmfSupport;
  tempFile = CreateTempFile(tempFileName);
  if (!tempFile) {
    tempFileName[0] = 0;
    // a report the run ends with (error 24), while the conversion goes on
    ReportLoss("Failed to open WMF working file!\n", OutFileName);
  }
  Omf1AssignOutput(tempFile ? 1 : 2);  // without a working file the records go nowhere
  // kOmfUnset marks a colour the stream has not given, so that it can be told from black, which is
  // 0.
  g.lineColor = g.fillColor = kOmfUnset;
  g.borderColorCode = 17;
  g.fillFlags = 1;
  // Counted in 16-bit words, starting with what no Omf1Record call adds: the 90 header bytes are
  // 45 words and the end record is 3.
  g.size = 48;
  Omf2InitializeObjects();
  Omf5InitGrText();
  grContents = 0;
  prevPolyGrp = false;
  maxRecSize = 0;
  // While frameLevel holds, sizes and points describe the frame itself and not an object in it.
  // insideFrame keeps the read loop going.
  g.frameLevel = g.insideFrame = true;
  return true;
}

uint32_t fileSize(FILE* f) {
  struct stat st;
  return f && fstat(fileno(f), &st) == 0 ? uint32_t(st.st_size) : 0;
}

// Fills and writes the 58-byte descriptor; total counts the descriptor as well as the metafile.
// For a frame holding just a scaled image, size and crops are first worked out from the gathered
// points: 0 to 2 are corners of the image box, 3 and 4 the first and last pixel shown.
void OmfWritePIC(uint32_t total) {
  OmfImage& g = *currentImage;
  if (!g.hasContent && g.scaledImage) {
    const OmfPoint *p = g.points;
    int32_t x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y2 = p[2].y;
    if (std::abs(int64_t(x1) - x0) <= g.width && std::abs(int64_t(y2) - y0) <= g.height) {
      // the pixel window: columns and rows of the image that are shown
      auto scale = [](int32_t& frame, int32_t& cropLow, int32_t& cropHigh, int32_t low, int32_t high, uint32_t n) {
        // Enlarges the frame to the size of the whole image and crops what is hidden. With 1000
        // columns, 250 to 749 shown and a frame of 2000, the span is 500 and r is 500, so the
        // frame becomes 4000 with 1000 cropped on each side.
        int64_t span = int64_t(high) - low + 1;
        // An image shown in full, or an empty or reversed window, leaves frame and crops alone.
        if (n == 0 || span <= 0 || span >= int64_t(n)) return;
        uint32_t r = uint32_t(uint64_t(span) * 1000 / n);
        if (r == 0) return;  // a window narrower than a thousandth keeps the frame size
        frame = int32_t(int64_t(frame) * 1000 / r);
        if (low != 0) cropLow = int32_t(int64_t(low) * 1000 / n * frame / 1000);
        int64_t after = int64_t(n) - 1 - high;
        if (after > 0) cropHigh = int32_t(after * 1000 / n * frame / 1000);
      };
      scale(g.width, g.cropLeft, g.cropRight, p[3].x, p[4].x, g.imgWidth);
      scale(g.height, g.cropTop, g.cropBottom, p[3].y, p[4].y, g.imgHeight);
    } else {
      // The image box is larger than the frame, so the overhang becomes the crop. With x from -200
      // to 2000 in a frame 1800 wide, 200 is cropped on each side and the width becomes 2200. The
      // width and height must change last, as the crops are measured against the old ones.
      if (x0) g.cropLeft = -x0;
      if (y0) g.cropTop = -y0;
      g.cropRight = x1 - g.width;
      g.cropBottom = y2 - g.height;
      g.width = int32_t(std::abs(int64_t(x0) - x1));
      g.height = int32_t(std::abs(int64_t(y0) - y2));
    }
  }
  memset(mfPic, 0, sizeof mfPic);
  Omf1StoreLong(mfPic, total);
  // Pairs of byte offset and value, each stored as 16 bits; offsets not listed stay zero. Mapping
  // mode 8 is the anisotropic one, and the two 1000s are scales of 100 percent.
  const int32_t fields[][2] = {
      {4, 58}, {6, 8}, {8, g.width}, {10, g.height}, {28, g.width}, {30, g.height}, {32, 1000}, {34, 1000},
      {36, g.cropLeft}, {38, g.cropTop}, {40, g.cropRight}, {42, g.cropBottom},
      {46, borderTop}, {48, borderLeft}, {50, borderBottom}, {52, borderRight}};
  for (const auto& f : fields) Omf1StoreShortInt(mfPic + f[0], uint32_t(f[1]));
  Omf1WriteBlock(sizeof mfPic, mfPic);
}

// Builds the 18-byte metafile header and eight set-up records, 72 bytes more, as one block. It
// must run after all drawing records are done, since the total size, the object count and the
// longest record are final only then.
void OmfWriteHeader() {
  OmfImage& g = *currentImage;
  if (g.hasContent) {
    windowWidth = g.width, windowHeight = g.height;
  } else if (g.scaledImage) {
    windowWidth = int32_t(g.imgWidth), windowHeight = int32_t(g.imgHeight);
  }
  // a window of no size would have every reader divide by 0: the frame's size then
  if (windowWidth == 0 || windowHeight == 0) {
    windowWidth = std::max(g.width, int32_t(1));
    windowHeight = std::max(g.height, int32_t(1));
  }
  uint8_t h[90] = {};
  Omf1StoreShortInt(h, 1);
  Omf1StoreShortInt(h + 2, 9);
  Omf1StoreShortInt(h + 4, 0x0300);
  Omf1StoreLong(h + 6, g.size);
  Omf1StoreShortInt(h + 10, uint32_t(Omf2GetMaxObjectID()));
  Omf1StoreLong(h + 12, std::max(maxRecSize, uint32_t(5)));  // the block's own records count too
  struct Rec {
    int at;
    uint32_t words;
    uint16_t fn;
  };
  // Each entry gives the offset, the length in words and the function. Parameters start 6 bytes
  // after the offset, so the window extent at 28 has its values at 34 and 36. The records set
  // window origin and extent, mapping mode, background and text colour, stretch mode, raster
  // operation and polygon fill mode.
  for (Rec r : {Rec{18, 5, 0x020B}, Rec{28, 5, 0x020C}, Rec{38, 4, 0x0103}, Rec{46, 5, 0x0201},
                Rec{56, 5, 0x0209}, Rec{66, 4, 0x0107}, Rec{74, 4, 0x0104}, Rec{82, 4, 0x0106}}) {
    Omf1StoreLong(h + r.at, r.words);
    Omf1StoreShortInt(h + r.at + 4, r.fn);
  }
  // Metafile parameters are stored last first, so the height comes before the width.
  Omf1StoreShortInt(h + 34, uint32_t(windowHeight));
  Omf1StoreShortInt(h + 36, uint32_t(windowWidth));
  Omf1StoreShortInt(h + 44, 8);
  Omf1StoreLong(h + 52, 0x00FFFFFF);
  Omf1StoreShortInt(h + 72, 3);
  Omf1StoreShortInt(h + 80, 13);
  Omf1StoreShortInt(h + 88, 2);
  Omf1WriteBlock(sizeof h, h);
}

// Closes the side file; a failed write removes it, so no cut metafile is left, and
// names it with the system's reason.
void finishSideFile(const char* name) {
  // The error flag has to be read before fclose, which ends the stream. The reason of an earlier
  // failed write may be long overwritten in errno, so EIO stands in for it.
  bool failed = ferror(wmfFile) != 0;
  int err = failed ? EIO : 0;
  // Closing flushes the buffer, so a full disk may show up only here.
  if (fclose(wmfFile) != 0) failed = true, err = errno;
  wmfFile = nullptr;
  Omf1AssignOutput(1);
  if (failed) {
    VdDropNewFile(name, err);
  }
}

// Writes one numbered file, from an external metafile or from the working file. The return paths
// for an external metafile all pass its name to Omf6ConsumeSideFile, including those where no
// output file could be had.
void OmfWriteGraphic() {
  OmfImage& g = *currentImage;
  char name[kVdPathMax];
  if (GetSequencedFileName("wmf", name, 0) != 0) {
    if (g.ftExtMeta) Omf6ConsumeSideFile(g.fileName);
    return;
  }
  // Created new: a file of the name that came since it was chosen stays as it is.
  wmfFile = VdCreateNewFile(name);
  // Saved at once, because the calls below may change errno.
  const int err = errno;
  if (wmfFile) {
    if (Display) printf("Picture file %s written.\n", name);
    ++picturesWritten;
    // The sequence and the count of files written run level as long as no name is skipped; a
    // difference means that a name was already in use.
    if (GetSequencedFileName(nullptr, nullptr, 2) != picturesWritten) namesPassedOver = true;
    writtenNames += (writtenNames.empty() ? "" : ", ") + std::string(name);
  }
  if (!wmfFile) {
    char text[kVdPathMax + 160];
    snprintf(text, sizeof text, "Failed to open WMF file %s! %s.\n", name, strerror(err));
    VdNoteFileOfError("", 0);  // said in the note: the graphic is lost, the run goes on
    ReportLoss(text, OutFileName);
    if (g.ftExtMeta) Omf6ConsumeSideFile(g.fileName);
    return;
  }
  Omf1AssignOutput(3);
  if (g.ftExtMeta) {
    char path[kVdPathMax];
    snprintf(path, sizeof path, "%s", g.fileName);
    FILE* ext = VdFileOpen(path, "r");
    if (ext) {
      uint32_t length = fileSize(ext);
      int first = getc(ext);
      // 0xD7 is the first byte of a placeable metafile, whose 22-byte header is left out because
      // the descriptor takes its place. A file of 1022 bytes thus gives 1000 bytes of metafile and
      // a total of 1058.
      bool placeable = first == 0xD7;
      if (placeable) length = length >= 22 ? length - 22 : 0;
      fseek(ext, placeable ? 22 : 0, SEEK_SET);
      // Keeps OmfWritePIC from deriving size and crops from points; the frame's own size stands.
      g.hasContent = true;
      OmfWritePIC(length + 58);
      char buf[8192];
      for (size_t n; (n = fread(buf, 1, sizeof buf, ext)) > 0;) Omf1WriteBlock(n, buf);
      if (ferror(ext)) ReportError(VD_ERR_READ);
      fclose(ext);
    } else {
      ++omfLostPictures;
    }
    finishSideFile(name);
    Omf6ConsumeSideFile(path);
    return;
  }
  // The size is in words, so it is doubled and the descriptor's 58 bytes are added.
  OmfWritePIC(g.size * 2 + 58);
  OmfWriteHeader();
  // The flush sends out what is still buffered, so a failed write is noticed before the records
  // are read back.
  if (tempFile && fflush(tempFile) == 0 && !ferror(tempFile)) {
    rewind(tempFile);
    char buf[16384];
    for (size_t n; ErrType == 0 && (n = fread(buf, 1, sizeof buf, tempFile)) > 0;) Omf1WriteBlock(n, buf);
    if (ferror(tempFile)) ReportError(VD_ERR_READ);
  } else {
    ReportError(VD_ERR_WRITE);
  }
  if (ErrType) ReportError(ErrType);
  finishSideFile(name);
  // A working file that could not be written or read in full leaves a cut metafile, which is
  // removed. The file has to be closed first.
  if (ErrType == VD_ERR_WRITE || ErrType == VD_ERR_READ) VdDropNewFile(name);
}

// The meaning of a point depends on where it stands: the frame's origin, the corner of a text box,
// a bitmap coordinate, or a vertex relative to the origin. The tests run in that order and the
// first match wins.
void processPoint() {
  OmfImage& g = *currentImage;
  int32_t x = LControl, y = YControl;
  int32_t tx = Omf6ConvertToTwips(x), ty = Omf6ConvertToTwips(y);
  if (g.frameLevel) {
    g.originX = tx, g.originY = ty;
    return;
  }
  if (g.textObject) {
    TextLeft = tx + g.originX, TextTop = ty + g.originY;
    if (OmfInterleafCoords()) CallLeft = tx + g.originX;
    return;
  }
  if (g.ftBitmap) {
    Omf4ReadBitmapCoord(x, y);
    return;
  }
  // Points beyond the array's capacity are dropped, so the object is drawn with those that fit.
  if (g.pointCount >= kOmfMaxPoints) return;
  OmfPoint p = {tx + g.originX, ty + g.originY};
  if (OmfInterleafCoords()) {
    int32_t xp = tx;
    if (g.calloutCapture && CallLeft < -17280) xp = xp - (TextWide - 34560);
    else if (g.calloutCapture && CallLeft < -1440) xp = xp - (TextWide / 2 - 17280);
    p = {xp + g.originX, ty + g.originY};
  }
  bool groupOpen = g.groupDepth > 0;
  // The first point of an object in an open group either continues the path or starts another. If
  // it equals the last point gathered, the two objects join and the duplicate is dropped.
  // Otherwise the path so far is finished by Omf6EndGroup and the array restarts with this point.
  if (g.firstPointPending) {
    if (!groupOpen || g.pointCount < 2) {
      g.points[g.pointCount++] = p;
    } else {
      const OmfPoint& last = g.points[g.pointCount - 1];
      if (last.x != p.x || last.y != p.y) {
        g.savedPointCount = g.pointCount;
        Omf6EndGroup();
        g.points[0] = p;
        g.pointCount = 1;
      }
    }
    g.firstPointPending = false;
    return;
  }
  // A point equal to the one before is left out, except in a smooth closed curve, where repeats
  // are kept, and in EPSI frames.
  if (g.pointCount > 0) {
    const OmfPoint& last = g.points[g.pointCount - 1];
    if (last.x == p.x && last.y == p.y && !(g.smooth && g.topology != 0) && !g.ftEpsi) return;
  }
  g.points[g.pointCount++] = p;
}

// Opens a group when zero is false and closes the innermost one when it is true. In a dropped
// frame an opening group is skipped whole, and at frame level OmfScanGraphic takes over.
void processGroup(bool zero, int value) {
  OmfImage& g = *currentImage;
  if (g.ftDropped && !zero) {
    SkipControl();
    return;
  }
  if (g.frameLevel) {
    OmfScanGraphic();
    return;
  }
  if (!zero) {
    // Levels too deep for groupTypes are still counted, so that closing records pair up with their
    // opening ones; only the type is not kept.
    if (g.groupDepth < 255) ++g.groupDepth;
    if (g.groupDepth <= kOmfMaxGroups - 1) {
      g.groupTypes[g.groupDepth] = uint8_t(value);
      if (value == 2) {
        // The outermost group of type 2 starts with empty lists, while a nested one adds to the
        // shape already begun.
        if (g.polyGroupOpen) {
          prevPolyGrp = true;
        } else {
          g.sizeCount = g.pointCount = 0;
        }
        g.fillFlags = 0;
        g.polyGroupOpen = true;
      }
    }
    return;
  }
  // A closing record without an open group is ignored.
  if (g.groupDepth == 0) return;
  int level = g.groupDepth--;
  if (level <= kOmfMaxGroups - 1 && g.groupTypes[level] == 2)
    Omf6EndPolyGroup();
  else if (!g.polyGroupOpen && level <= kOmfMaxGroups - 1)
    Omf6EndGroup();
}

// One record can colour text and also either line or fill, line being tested first. The palette
// flag goes before the RGB flag, and a palette index above 31 or a value with neither flag changes
// nothing.
void setColor(uint32_t v) {
  OmfImage& g = *currentImage;
  uint32_t c;
  int index = -1;
  if (v & VIFCOLOR_PALETTE) {
    index = int(v & 0xFF);
    if (index > 31) return;
    c = vifRGBMap[index];
  } else if (v & VIFCOLOR_RGB) {
    c = v & 0xFFFFFF;
  } else {
    return;
  }
  if (v & VIFCOLOR_TEXT) g.textColor = c;
  if (v & VIFCOLOR_LINE) {
    g.lineColor = c;
    // A border word holds a colour number, not a colour, so an RGB value without an index falls
    // back to 0x40.
    if (inBorder) border |= index >= 0 ? vifIcoMap(index) : 0x40;
  } else if (v & VIFCOLOR_FILL) {
    g.fillColor = c;
  }
}

// Completes the word of one side from width, colour, type and shadow. A thickness of 15 gives 3,
// palette index 0 adds 0x40 and type 7 adds 0x08, which makes 0x4B; a shadow makes it 0x6B. For
// types 7, 9 and 10 a 0x10 set by a thick line is left as it is.
void endBorder() {
  if (borderType == 7 || borderType == 9 || borderType == 10) {
    if ((border & 0x18) != 0x10) border |= 0x08;
  } else if (borderType == 8) {
    border |= 0x18;
  }
  if (bdrShadow) border |= 0x20;
  // An orientation of 0 or 1 names no side here, and its word is not stored.
  switch (borderOrientation) {
    case 2: borderTop = int16_t(border); break;
    case 3: borderLeft = int16_t(border); break;
    case 4: borderBottom = int16_t(border); break;
    case 5: borderRight = int16_t(border); break;
    default: break;
  }
}

// Draws the frame's fill as a plain rectangle once its border group has closed, using the size
// that group left in sizes[0]. Nothing is drawn without a fill colour or with extended pattern 13.
void drawBackground() {
  OmfImage& g = *currentImage;
  if (g.fillColor == kOmfUnset || g.xFillPattern == 13) return;
  int32_t w = g.sizes[0].x, h = g.sizes[0].y;
  const OmfPoint box[5] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
  std::copy(box, box + 5, g.points);
  g.pointCount = 5;
  g.topology = 1;
  g.rotation = 0;
  g.lineColor = 0xFFFFFF;
  uint32_t support = g.support;
  // Bit 0x08 makes the brush follow xFillPattern, the pattern tested above, whatever the stream
  // supports.
  g.support = 0x09;
  bool smooth = g.smooth, spline = g.spline;
  // Curves are switched off so that the corners stay square, and the stream's settings return
  // after the object is written.
  g.smooth = g.spline = false;
  Omf6WriteObject();
  g.smooth = smooth, g.spline = spline;
  g.support = support;
}

// Handles one record of the frame; currentImage must exist. Extended codes are dealt with first
// and return. For paired codes a zero record is the closing one.
void OmfProcessGRcontrol(int mode) {
  GetControl();
  OmfImage& g = *currentImage;
  const bool zero = VifIsZeroRecord();
  if (CCode1 == VIF_EXTENDED) {
    const int32_t v = LControl;
    switch (CCode2) {
      // A line pattern out of range becomes 0, whereas a fill pattern out of range leaves the
      // previous one standing.
      case XLPATTRN: g.xLinePattern = v > 13 || v < 0 ? 0 : v; break;
      case XFPATTRN: if (v >= 0 && v <= 42) g.xFillPattern = v; break;
      case CAPTION:
        if (v == 0) {
          g.hasContent = true;
          grContents = 1;
          if (g.microText) {
            // The caption sits at the foot of the frame. In one of 3000 by 2000 it is 2900 wide,
            // starts at 1650 and ends 25 above the lower edge.
            TextWide = g.width - 100, TextHigh = 325, TextLeft = 50, TextTop = g.height - 350;
            Omf5WriteMicroDoc(mode);
          }
        } else if (v == 1) {
          g.microText = g.textObject = true;
        } else if (v == 2) {
          Omf5DefineTextAttrib(0);
        }
        break;
      case CLIPPING: g.clipping = BControl; break;
      case CLIPSIDE: {
        int side = 0;
        int32_t distance = 0;
        if (!VifClipSide(side, distance)) break;
        if (side == 1) g.cropLeft = distance;
        else if (side == 4) g.cropTop = distance;
        else if (side == 8) g.cropBottom = distance;
        else g.cropRight = distance;
        break;
      }
      case LINKPROP: g.linkKind = BControl; break;
      case LINKFILE: snprintf(g.linkFile, sizeof g.linkFile, "%s", SControl); break;
      default: break;
    }
    return;
  }
  const int32_t v = LControl;
  switch (CCode1) {
    case DEFUNITS: case FONTUNIT: fontUnit = BControl; break;
    case FONTATTR: Omf5SetFontAttr(BControl); break;
    case FONTNAME: Omf5SetFontName(strlen(SControl) < 2 ? "Times" : SControl); break;
    case FONTSIZE: Omf5SetFontSize(IControl); break;
    case VDUNICOD: Omf5ProcUnicode(); break;
    case COLOR: setColor(uint32_t(v)); break;
    case LBLKIND: case RBLKIND: case PARAIND: case HANGIND: case LTXTIND: case RTXTIND:
      if (g.microText) Omf5SetIndent(CCode1, twips16());
      break;
    case ALIGNTYP:
      if (g.frameLevel) {
        if (v == 14 || v == 15) g.alignment = uint8_t(v);
      } else {
        Omf5ProcessTextAlign(BControl);
      }
      break;
    case FRAMETYP:
      // The closing record ends the loop in OmfProcessGraphic; a frame nested in this one is
      // skipped whole.
      if (zero) g.insideFrame = false;
      else SkipControl();
      break;
    case GROUPTYP: processGroup(zero, BControl); break;
    case GROBJECT:
      if (!zero) {
        if (g.ftBitmap) Omf4InitializeBitmap();
        else if (!g.ftEpsi) Omf6InitializeObject();
      } else {
        Omf6WriteObject();
      }
      break;
    case CALLOUT:
      if (v == 1) {
        Omf5InitCallout();
      } else if (v == 2) {
        if (g.microText) Omf5DefineTextAttrib(0);
        else if (g.calloutCapture) Omf5DefineTextAttrib(24);
      } else if (v == 3) {
        Omf5InitGrText();
        g.microText = g.textObject = true;
      } else if (v == 0) {
        g.hasContent = true;
        if (g.microText) Omf5WriteMicroDoc(mode);
        else Omf5WriteCallout();
      }
      break;
    case BORDER:
      g.borderColorCode = v == 13 ? 13 : 17;
      // A border without a line style gets style 8, which is drawn solid; a style already given is
      // kept.
      if (v != 0 && g.lineStyle == 0) g.lineStyle = 8;
      if (v == 0) g.lineStyle = 0;
      break;
    case PATTERN: if (v >= 0 && v <= 20) g.fillPattern = v; break;
    case GRPOINT: processPoint(); break;
    case GRSIZE: {
      int32_t x = Omf6ConvertToTwips(LControl), y = Omf6ConvertToTwips(YControl);
      // The order of tests matters: inside a border group the size is that of the background box,
      // even while frameLevel still holds.
      if (inBorder) {
        g.sizes[0] = {x, y};
        g.sizeCount = 1;
      } else if (g.frameLevel) {
        g.width = x, g.height = y;
      } else if (g.textObject) {
        TextWide = x, TextHigh = y;
      } else if (g.ftBitmap) {
        Omf4DefineBitmapSize();
      } else if (g.sizeCount < kOmfMaxSizes) {
        g.sizes[g.sizeCount++] = {x, y};
      }
      break;
    }
    case GRSCALE: g.scaleX = LControl, g.scaleY = YControl; break;
    // A full turn is stored as 0, so the point writers skip the rotation.
    case GRROTATE: g.rotation = int16_t(IControl) == 360 ? 0 : int16_t(IControl); break;
    case GRTHICK:
      if (inBorder) {
        int32_t t = v;
        // Thickness falls into steps of the border word: 10 gives 2, and 45 gives 20, which
        // includes the 0x10 that endBorder looks for. The bits are only added, so B_TYPE has to
        // clear the word when a side starts.
        border |= t < 3 ? 0 : t <= 7 ? 1 : t <= 12 ? 2 : t <= 19 ? 3 : t <= 25 ? 4 : t <= 31 ? 5
                  : t <= 39 ? 19 : t <= 54 ? 20 : 21;
      } else {
        g.lineThick = v;
      }
      break;
    case TINTVAL:
      // A tint of zero sets bit 1 of the fill flags, which makes the extended brush hollow.
      if (v) g.fillFlags &= ~2u;
      else g.fillFlags |= 2;
      break;
    case LINEPROP:
      if (v == 2) {
        // The path gathered so far is ended before smoothing starts, so the new setting applies
        // only to what follows.
        if (g.groupDepth > 0) Omf6EndGroup();
        g.smooth = true;
      } else if (v >= 8 && v <= 15) {
        g.lineStyle = v;
      }
      break;
    case GRCLOSED:
      g.topology = uint8_t(v);
      if (g.smooth && g.pointCount > 0) g.spline = true;
      break;
    case FRAMPROP:
      // Any property except 5, 7 and 8 drops an earlier link before the new kind is set.
      if (v != 5 && v != 7 && v != 8) g.linkKind = 0, g.linkFile[0] = 0;
      switch (v) {
        case 1: OmfClearFrameTypes(); g.ftDrawing = true; break;
        case 2: OmfClearFrameTypes(); g.ftBitmap = true; g.scaledImage = true; break;
        case 5: g.ftDropped = true; break;
        case 7: g.ft7 = true; break;
        case 8: g.ft8 = true; break;
        case 9: OmfClearFrameTypes(); g.ftEpsi = true; break;
        case 26: OmfClearFrameTypes(); g.ftExtMeta = true; break;
        default:
          if ((v >= 20 && v <= 25) || (v >= 27 && v <= 35) || v == 37) {
            OmfClearFrameTypes();
            g.linkKind = uint8_t(v);
          }
          break;
      }
      break;
    case GRFILE:
      snprintf(g.fileName, sizeof g.fileName, "%s", SControl);
      if (g.ftExtMeta) {
        // The external file is the whole picture, so the rest of the frame is skipped and the loop
        // is told to end.
        g.insideFrame = false;
        skipAs(FRAMETYP);
        break;
      }
      if (g.ftBitmap) Omf4RegisterBitmap(g.fileName);
      else if (g.ftEpsi) Omf6ProcessEpsi(g.fileName);
      g.pointCount = g.sizeCount = 0;
      break;
    case PAGEHIGH:
      TextHigh = twips16();
      if (inHOF) TextHigh = std::min(TextHigh, int32_t(4320));
      break;
    case PAGEWIDE:
      TextWide = std::min(twips16(), docPgWidth);
      if (OmfInterleafCoords()) {
        // Undoes an offset that depends on the text width. With a width of 4320 and CallLeft at
        // -30240, the result is -30240 + 30240 = 0; in the second case -15120 + 15120 gives 0 too.
        if (CallLeft < -17280) TextLeft = CallLeft - (TextWide - 34560);
        else if (CallLeft < -1440) TextLeft = CallLeft - (TextWide / 2 - 17280);
      }
      break;
    case TMARGIN: case LMARGIN: case RMARGIN:
      if (g.microText) Omf5SetMargin(CCode1, twips16());
      break;
    case TABLEFT: case TABRIGHT: case TABCENTR: case TABJUST: case TABDECIM: case TABSPECL: case TABALIGN:
      if (g.microText && int16_t(IControl) >= 1) Omf5SetTab(CCode1, twips16());
      break;
    case TABDEF: case MATHDESC:
      if (!zero) SkipControl();
      break;
    case TBLOBJ:
      // A table in a text box is the Word writer's to write after the picture;
      // the box's text around it is drawn.
      SkipControl();
      break;
    case UNDERSCR: Omf5FontUnderline(v); break;
    case STRIKOUT: Omf5FontStrikeout(v); break;
    case OBJ_BORD:
      if (!zero) {
        inBorder = true;
        borderOrientation = 0;
      } else if (inBorder) {
        inBorder = false;
        drawBackground();
      }
      break;
    case B_SHADOW: bdrShadow = v != 0; break;
    case B_TYPE:
      // Values 1 to 5 start a side with an empty word, larger ones give the line type, and 0
      // finishes the side.
      if (v >= 1 && v <= 5) {
        border = 0;
        borderOrientation = uint8_t(v);
      } else if (v > 5) {
        borderType = uint8_t(v);
      } else {
        endBorder();
      }
      break;
    case MERGTYPE: if (g.calloutCapture) Omf5AddChar('-'); break;
    case SPECIALC:
      if (g.calloutCapture) {
        int c = Omf5SpecToAscii(SControl);
        Omf5AddChar(c == 0x14 ? ' ' : c);
      }
      break;
    case PARSTART: if (g.calloutCapture) Omf5AddChar(0x0A); break;
    case PROGSPEC: if (g.ftBitmap) Omf4GetBitmapID(int16_t(IControl)); break;
    default: break;
  }
}

// Reads one frame from just after its opening record to its closing one, then writes its file.
// Every way out after set-up goes through OmfCleanUp, which frees the image, so g must not be used
// after it.
void OmfProcessGraphic(int mode) {
  if (!OmfInitialize()) return;
  OmfImage* g = currentImage;
  while (!Done && ErrType == 0 && g->insideFrame) {
    int c = GetIn();
    if (Done) break;
    // A zero byte starts a record; any other byte is text and counts only while a callout is being
    // gathered.
    if (c != 0) {
      if (g->calloutCapture) Omf5ProcessTextChar(c);
      continue;
    }
    OmfProcessGRcontrol(mode);
  }
  if (g->insideFrame) {
    // the source ended inside the frame: a cut stream, not a finished picture
    if (ErrType == 0) ReportError(VD_ERR_READ);
    OmfCleanUp();
    return;
  }
  if (ErrType) {
    OmfCleanUp();
    return;
  }
  // The frame was read to its end to keep the stream in step, but no file is made for it.
  if (g->ftDropped) {
    OmfCleanUp();
    return;
  }
  if (!grContents) {
    // An empty frame still gives a metafile: a white box in a picture 150 twips wide, with the
    // frame's own height.
    g->width = 150;
    const OmfPoint box[5] = {{10, 10}, {130, 10}, {130, g->height - 20}, {10, g->height - 20}, {10, 10}};
    std::copy(box, box + 5, g->points);
    g->pointCount = 5;
    g->topology = 1;
    g->smooth = g->spline = g->polyGroupOpen = false;
    g->fillPattern = 0;
    g->xFillPattern = 13;
    g->fillFlags = 1;
    g->fillColor = g->lineColor = 0xFFFFFF;
    g->borderColorCode = 13;
    g->rotation = 0;
    Omf6WriteObject();
  }
  Omf2DeleteAllObjects();
  static const uint8_t mfEOF[12] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Omf1WriteBlock(sizeof mfEOF, mfEOF);
  if (tempFile) OmfWriteGraphic();
  OmfCleanUp();
}
}  // namespace

bool OmfInterleafCoords() { return Progname == 21 || (wmfSupport & 0x10); }

// Omf1Record reports each record here, so the longest one and the running total are ready for the
// header.
void OmfSetMaximumRecord(uint32_t words) {
  if (words > maxRecSize) maxRecSize = words;
  if (currentImage) currentImage->size += words;
}

// Makes the four frame kinds exclusive: the caller clears them and then sets one. The dropped mark
// and scaledImage are not touched.
void OmfClearFrameTypes() {
  OmfImage& g = *currentImage;
  g.ftDrawing = g.ftBitmap = g.ftEpsi = g.ftExtMeta = false;
}

// Cleans up first, since that needs the old image and file names, and then restores the start
// values so that another run can follow in the same process.
void OmfReset() {
  if (currentImage) OmfCleanUp();
  started = false;
  docPgWidth = 12240, docPgHeight = 15840;
  wmfSupport = 0;
  inHOF = false;
  grContents = 0;
  imageCounter = 0;
  maxRecSize = 0;
  prevPolyGrp = inBorder = bdrShadow = false;
  border = 0;
  borderOrientation = borderType = 0;
  borderTop = borderLeft = borderBottom = borderRight = 0;
  TextLeft = TextTop = TextWide = TextHigh = CallLeft = 0;
  windowWidth = windowHeight = 0;
  fontUnit = 4;
  omfLostPictures = 0;
  writtenNames.clear();
  picturesWritten = 0;
  namesPassedOver = false;
  Omf5ResetProgram();
}

int OmfReadInput() {
  if (!started) {
    started = true;
    InitInBuf(1024);
    InitOutBuf(1024);
    Omf5ResetProgram();
    if (ErrType) return ErrType;
    // A stream starts with a zero byte and two signature bytes. Done is tested after each read, so
    // an input that is too short is refused as the wrong type.
    if (GetIn() != 0 || Done || GetIn() != kVifSignature[1] || Done || GetIn() != kVifSignature[2] || Done)
      return ReportError(VD_ERR_TYPE);
    Iseek(0);
    OmfInitializeFilter();
  }
  while (!Done && ErrType == 0) {
    int c = GetIn();
    if (Done) break;
    if (c != 0) continue;
    GetControl();
    if (CCode1 == VIF_EXTENDED) {
      // Support records behind the point where the first scan stopped are picked up here.
      if (CCode2 == SUPPORT) setSupport(LControl);
      continue;
    }
    switch (CCode1) {
      case DEFUNITS: case FONTUNIT: fontUnit = BControl; break;
      case VDUNICOD: SkipUnicode(); break;
      case FRAMETYP:
        if (!VifIsZeroRecord() && !currentImage) OmfProcessGraphic(1);
        else SkipControl();
        break;
      case PAGEHIGH: docPgHeight = twips16(); break;
      case PAGEWIDE: docPgWidth = std::min(twips16(), int32_t(15840)); break;
      case HOFCONT: inHOF = BControl != 0; break;
      case IPROGNUM: Progname = BControl; break;
      case PROGBLK: SkipControl(); break;
      default: break;
    }
  }
  if (namesPassedOver && ErrType == 0) {
    std::string text = "Names that files had already were passed over; the picture files written: " + writtenNames + ".\n";
    ReportLoss(text.c_str(), OutFileName);
  }
  // A stream without a picture gives no file: the run says so and fails, where it
  // ended as a conversion that wrote its target.
  if (picturesWritten == 0 && omfLostPictures == 0 && ErrType == 0)
    ReportLoss("The stream holds no picture: no picture file was written.\n", OutFileName);
  // The pictures that could be written are kept, but the run still ends with an error.
  if (omfLostPictures && ErrType == 0) {
    fprintf(stderr, "towmf: %d picture file(s) could not be read and were left out\n", omfLostPictures);
    ReportError(VD_ERR_READ);
  }
  return ErrType;
}
