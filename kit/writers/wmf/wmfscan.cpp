// Frame size estimation: before a frame's objects are written the whole frame is
// read ahead, the box that its points, call-outs and text blocks cover is
// estimated, and the frame's size and origin are set so that everything fits.
#include <algorithm>

#include "vifrec.h"
#include "wmf.h"

namespace {
// Running state of the read-ahead, in twips. rx and ry hold the reference point of the current
// object, from which sizes and text extend; n, th, tw and cpl describe the text being measured:
// characters pending, height so far, right edge and characters per line.
struct Scan {
  // 32000 in a minimum means that nothing was measured and is turned into 0 after the loop; the
  // maxima start at 0, so the box reaches at least that far.
  int64_t minX = 32000, minY = 32000, maxX = 0, maxY = 0;
  int64_t cw = 135, lh = 250;
  int64_t n = 0, th = 0, tw = 0, cpl = 5;
  int64_t rx = 0, ry = 0, lx = 0, pw = 0;
  int pointCounter = 0, sizeCounter = 0, pointRef = 1, sizeRef = 1;
  bool arc = false, caption = false;
  int topology = 0, align = 0;
  bool calloutOpen = false, blockOpen = false, calloutAnchor = false, blockAnchor = false, textSeen = false;
  bool imageFrame = false, firstImageDone = false, epsiFrame = false, drawingFrame = false;

  void lowX(int64_t v) { minX = std::min(minX, v); }
  void highX(int64_t v) { maxX = std::max(maxX, v); }
  void lowY(int64_t v) { minY = std::min(minY, v); }
  void highY(int64_t v) { maxY = std::max(maxY, v); }
  // With no width known yet 5 characters are assumed, and a narrow block still gets 3. A width of
  // 2700 at 135 per character gives 20.
  void recomputeCpl() { cpl = (tw == 0 || cw == 0) ? 5 : std::max(int64_t(3), tw / cw); }
  void resetObject() {
    pointCounter = sizeCounter = 0;
    rx = ry = 0;
    pointRef = sizeRef = 1;
  }
  // Moves far negative positions back by an amount that depends on pw. With pw 12240, x -18000
  // becomes 4320 and x -5000 becomes 6160; from -1440 upwards x is unchanged, as it is while pw is
  // 0.
  int64_t interleafX(int64_t x) const {
    if (pw == 0) return x;
    if (x < -17280) return x - (pw - 34560);
    if (x < -1440) return x - (pw / 2 - 17280);
    return x;
  }
  // Rounds up: 41 characters at 20 per line need 3 lines, and none need 0.
  int64_t linesOf(int64_t count) const { return cpl > 0 ? (count + cpl - 1) / cpl : 0; }
};

// The topologies that Omf6WriteObject passes to Omf3WriteArcObject.
bool isArc(int t) { return t == 3 || t == 5 || t == 6; }
}  // namespace

// Reads from the current position to the end of the frame, then seeks back so that the caller can
// read the same records again. The pass also leaves marks outside its own state: grContents,
// CallLeft and the fill pattern of the image.
void OmfScanGraphic() {
  OmfImage& g = *currentImage;
  g.frameLevel = false;
  const bool wasDrawing = g.ftDrawing;
  g.ftDrawing = false;
  long start = Itell();
  CallLeft = 0;
  Scan s;
  // a frame whose kind came before its first group is measured as that kind
  s.imageFrame = g.ftBitmap;
  s.epsiFrame = g.ftEpsi;
  s.drawingFrame = wasDrawing && !g.ftBitmap && !g.ftEpsi;
  const bool il = OmfInterleafCoords();
  // The scan starts inside the frame, so the depth begins at 1; a nested frame raises it, and the
  // zero record that closes the outer one ends the loop.
  int frames = 1;
  while (frames > 0 && !Done && ErrType == 0) {
    int c = GetIn();
    if (Done) break;
    if (c != 0) {
      if (s.th == 0) s.th = 150;
      if (c == 0x0D || c == 0x0A) {
        if (s.blockOpen) {
          // The added 1 gives an empty line its height. At 20 per line, 19 characters count as one
          // line and 20 as two.
          s.th += s.lh * s.linesOf(s.n + 1);
          s.n = 0;
          if (c == 0x0D) {
            long at = Itell();
            // A line feed right after the carriage return belongs to the same line end; any other
            // byte is put back.
            if (GetIn() != 0x0A || Done) Iseek(at);
          }
        }
        continue;
      }
      if (s.calloutOpen || s.blockOpen) {
        s.textSeen = true;
        if ((c >= 1 && c <= 4) || c == 0x0B || c == 0x0C || (c >= 0x1D && c <= 0x7E)) ++s.n;
        else if (c == 8) --s.n;
      }
      continue;
    }
    GetControl();
    const bool ext = CCode1 == VIF_EXTENDED;
    const int code = ext ? CCode2 : CCode1;
    const int64_t v = LControl;
    if (ext) {
      if (code == XFPATTRN && v >= 0 && v <= 42) g.xFillPattern = int32_t(v);
      else if (code == CAPTION && v == 2) {
        s.caption = true;
        SkipControl();
      }
      continue;
    }
    switch (code) {
      case FRAMETYP:
        frames += VifIsZeroRecord() ? -1 : 1;
        break;
      case VDUNICOD: {
        if (s.th == 0) s.th = 150;
        s.n += SkipUnicode();
        s.textSeen = true;
        break;
      }
      case FRAMPROP:
        if (v == 1) {
          s.drawingFrame = true, s.imageFrame = s.epsiFrame = false;
        } else if (v == 2) {
          if (s.drawingFrame) s.lx = 0;
          s.imageFrame = true, s.drawingFrame = s.epsiFrame = false;
        } else if (v == 9) {
          s.epsiFrame = true, s.imageFrame = s.drawingFrame = false;
        } else if (v == 20 || v == 21 || v == 24 || v == 27 || v == 28 || (v >= 30 && v <= 35)) {
          s.imageFrame = true, s.drawingFrame = s.epsiFrame = false;
        } else if (v == 25 || v == 26 || v == 29) {
          s.imageFrame = s.drawingFrame = s.epsiFrame = false;
        }
        break;
      case GROBJECT:
        if (!VifIsZeroRecord()) {
          s.pointCounter = s.sizeCounter = 0;
          s.rx = s.ry = 0;
          // The counters are raised before they are compared, so a reference of 0 never matches
          // and an image frame takes no reference point or size from its objects.
          s.pointRef = s.sizeRef = s.imageFrame ? 0 : 1;
        } else {
          // Remembered after the object closes, because the height rules at the end leave more
          // room when the frame holds arcs.
          if (isArc(s.topology)) s.arc = true;
          s.topology = 0;
          if (s.imageFrame) s.firstImageDone = true;
          else if (!s.epsiFrame) grContents = 1;
        }
        break;
      case GRCLOSED:
        s.topology = v;
        if (v == 2) {
          // Presents the record to SkipControl as an opening GROBJECT, so that the object is
          // passed over and not measured. The topology is reset by hand, as the closing record may
          // not come through this loop.
          CCode1 = GROBJECT;
          Control[0] = GROBJECT;
          Control[1] = 1;
          Control[2] = 1;
          SkipControl();
          s.topology = 0;
        }
        break;
      // 1 opens a call-out and 3 a text block, and the points and sizes that follow are their
      // anchor. 2 ends the anchor part; 0 closes the text and adds its extent to the box.
      case CALLOUT:
        if (v == 1) {
          s.calloutOpen = s.calloutAnchor = true;
          s.n = 0;
          s.align = 0;
        } else if (v == 3) {
          s.blockOpen = s.blockAnchor = true;
          s.th = s.tw = s.pw = 0;
          s.cpl = 5;
          s.n = 0;
          s.align = 0;
        }
        if (v != 0 && v != 2) s.resetObject();
        if (v == 2) {
          s.calloutAnchor = s.blockAnchor = false;
          s.textSeen = false;
        } else if (v == 0) {
          s.calloutAnchor = s.blockAnchor = false;
          if (!s.textSeen) s.th = 0, s.n = 0;
          if (s.calloutOpen && s.n > 0) {
            // Two spare characters are added. Eight characters of 135, centred at 2000, reach from
            // 1325 to 3350: the left edge follows the alignment, while the right edge keeps the
            // full width.
            s.n += 2;
            int64_t left = s.align == 1 ? s.rx - s.n * s.cw : s.align == 2 ? s.rx - s.n * s.cw / 2 : s.rx;
            s.lowX(left);
            s.highX(s.rx + s.n * s.cw);
            s.highY(s.ry + s.lh + 50);
            s.lowY(s.ry - s.lh - 50);
            s.n = 0;
            s.calloutOpen = false;
            grContents = 1;
          } else if (s.blockOpen && s.th != 0) {
            // tw already contains the reference x, so it is used as a right edge, while th still
            // needs ry. 45 characters left over at 20 per line add three more lines.
            s.tw += 200;
            s.th += 150;
            s.th += s.lh * s.linesOf(s.n);
            s.highX(s.tw);
            s.highY(s.th + s.ry);
            s.n = 0;
            s.blockOpen = false;
            grContents = 1;
          }
          s.textSeen = false;
        }
        break;
      case ALIGNTYP:
        if (s.calloutAnchor) s.align = v;
        break;
      case FONTSIZE:
        // Line height is 5/4 of the font height and character width 46% of that: 200 gives 250 and
        // 115.
        s.lh = Omf5FontConvertToTWIPS(IControl) * 5 / 4;
        s.cw = s.lh * 46 / 100;
        s.recomputeCpl();
        break;
      case GRPOINT: {
        int64_t x = Omf6ConvertToTwips(LControl), y = Omf6ConvertToTwips(YControl);
        if (isArc(s.topology)) {
          // An arc point stands for an area around it: 200 to the left, above and below, and 300
          // to the right. Its sizes are ignored in GRSIZE.
          s.lowX(x - 200), s.highX(x - 200), s.lowY(y - 200), s.highY(y - 200);
          s.pointRef = 0;
          x += 300;
          y += 200;
        }
        int64_t px = x;
        bool anchor = s.calloutAnchor || s.blockAnchor;
        if (anchor && il) {
          // The unshifted x is kept because PAGEWIDE may arrive later and change the shift.
          s.lx = x;
          px = s.interleafX(x);
        }
        if (s.calloutAnchor) {
          ++s.pointCounter;
          // A call-out's point does not widen the box itself; the extent is added when the text
          // closes and its length is known.
          s.rx = px, s.ry = y;
          break;
        }
        ++s.pointCounter;
        if (s.pointCounter == s.pointRef) {
          s.rx = px, s.ry = y;
          if (s.blockAnchor && il) {
            s.lowY(y - 100);
            if (px >= -1440) s.lowX(px);
            break;
          }
        }
        if (s.imageFrame && s.pointCounter >= 4) break;
        s.lowX(px), s.highX(px), s.lowY(y), s.highY(y);
        break;
      }
      case GRSIZE: {
        int64_t x = Omf6ConvertToTwips(LControl), y = Omf6ConvertToTwips(YControl);
        ++s.sizeCounter;
        // Only the first size is an extent from the reference point; a later one, such as the
        // corner radii of a rounded rectangle, must not widen the box.
        if (s.sizeCounter == s.sizeRef && !isArc(s.topology)) {
          s.highY(s.ry + y);
          if (s.blockAnchor) {
            s.tw = s.rx + x;
            s.recomputeCpl();
          } else {
            s.highX(s.rx + x);
          }
        }
        break;
      }
      case PAGEHIGH:
        if (!s.blockAnchor) s.highY(s.ry + Omf6ConvertToTwips(int16_t(IControl)));
        break;
      case PAGEWIDE: {
        s.pw = std::min(Omf6ConvertToTwips(int16_t(IControl)), docPgWidth);
        if (il) {
          int64_t keep = s.pw;
          s.rx = s.interleafX(s.lx);
          s.pw = keep;
        }
        if (s.blockAnchor) {
          s.tw = s.pw + s.rx;
          s.recomputeCpl();
        } else {
          s.highX(s.pw + s.rx);
        }
        break;
      }
      case OBJ_BORD:
        if (v == 1) SkipControl();
        break;
      case MERGTYPE:
        if (s.th == 0) s.th = 150;
        s.n += 3;
        s.textSeen = true;
        break;
      default:
        break;
    }
  }
  // The loop may have run into the end of the input; the flag is cleared because the frame is
  // about to be read again.
  Done = 0;
  Iseek(start);
  if (g.clipping) {
    g.cropLeft = g.cropRight = g.cropTop = g.cropBottom = 0;
    g.originX = g.originY = 0;
    return;
  }
  int64_t minX = s.minX == 32000 ? 0 : s.minX, minY = s.minY == 32000 ? 0 : s.minY;
  int64_t maxY = s.maxY;
  const int64_t pageW = docPgWidth, pageH = docPgHeight;
  // the frame's size and origin in 64 bits, stored back within the coordinate range
  int64_t width = g.width, height = g.height;
  // 1. width
  int64_t w = s.maxX - minX;
  // The width stops at 500 less than the page. Below that, a box wider than the frame grows it by
  // 200, half on each side, and a narrower one is centred: 3000 in 5000 moves the left edge by
  // 1000.
  if (w >= pageW - 500) {
    width = pageW - 500;
    minX -= 50;
  } else if (g.ft8) {
    width = w + 100;
    minX -= 50;
  } else if (w > width) {
    width = w + 200;
    minX -= 100;
  } else {
    minX -= (width - w) / 2;
  }
  g.originX = Omf6ClampCoordinate(-minX);
  // 2. height
  int64_t h = maxY - minY;
  if (inHOF) {
    h = std::min(h, int64_t(4320));
    height = h;
  } else if (h >= pageH - 100) {
    // The excess is cut equally from top and bottom. With a page of 15840 and a box of 16000, d is
    // 130 and h becomes 15740.
    int64_t d = (h - pageH + 100) / 2;
    minY += d;
    maxY -= d;
    h = maxY - minY;
  }
  // 3.
  if (g.ft7 && !inHOF) {
    height = h + 300;
    minY -= 150;
  } else if (h < height) {
    if (s.arc && minY > 0) {
      // Halves the space above when the slack exceeds it. Height 3000, h 2000 and minY 800 give
      // minY 400 and height 2600.
      if (height - h > minY) minY = minY / 2;
      else minY -= (height - h) / 2;
      height = maxY - minY + 200;
    } else if (minY < 0) {
      height -= (height - h) / 2;
      minY -= 50;
    } else if (minY < 500 && h + 600 < height) {
      if (height > 6000 && h > 4500) {
        height = h + 600;
        minY -= 300;
      }
    } else {
      // Takes half of the empty space above out of the frame: height 4000 and minY 800 give 3600
      // and 400, provided the box is lower than 3600.
      int64_t m = height - minY / 2;
      if (h < m) {
        height = m;
        minY = minY / 2;
      } else if (h < height - 1000) {
        height -= 500;
        minY -= 500;
      } else if (h < height - 800) {
        height -= 400;
        minY -= 400;
      } else if (h < height - 500) {
        height -= 250;
        minY -= 250;
      }
    }
  } else if (h > height) {
    // Low boxes with arcs get the most extra height, since arcs are measured only roughly.
    if (s.arc && h < 400) {
      height = h + 800;
      if (minY > 300) minY -= 300;
      else if (minY > 100) minY -= 100;
    } else if (s.arc && h < 600) {
      height = h + 500;
      if (minY > 200) minY -= 200;
      else if (minY > 100) minY -= 100;
    } else {
      height = h + 300;
      if (minY > 150) minY -= 150;
      else if (minY > 75) minY -= 75;
    }
  } else if (!inHOF && minY > 0) {
    if (g.alignment == 14 || g.alignment == 15) {
      minY -= 50;
      height = h + 100;
    } else if (minY > 600) {
      minY -= 200;
    } else if (minY > 400) {
      minY -= 150;
    } else if (minY > 200) {
      minY -= 75;
    }
    if (maxY + minY < height) height = maxY + minY + 100;
  }
  // Added last, so that the room for the caption is not taken as slack by the rules above.
  if (s.caption) height += 475;
  g.originY = Omf6ClampCoordinate(-minY);
  g.width = Omf6ClampCoordinate(width);
  g.height = Omf6ClampCoordinate(height);
}
