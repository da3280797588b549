// The WordPerfect 5 writer's graphics boxes: each top-level frame of the stream
// is measured by a look-ahead, placed, read record by record and written as a
// figure box (its picture a WPG 1 image), a text box or a user box, with the box
// options written before the first box of each kind and the borders of the
// frame's border group.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp5.h"
#include "wp5gr.h"
#include "wprgbmap.h"

namespace {

// Content byte by box kind 0 to 3. It is the start value in BoxDefault and ends up in byte 52 of
// the box head.
constexpr uint8_t kContent[4] = {0x80, 0x8F, 0x10, 0x00};

int32_t conv(int64_t v) { return GrCoord(v); }

// The text is itself the printf format, so it must hold exactly one %lx conversion for the stream
// offset.
void trace(const char* text) {
  if (Display > 2) printf(text, static_cast<unsigned long>(Itell()));
}

// Puts the templates and the four default boxes back to their start values. The border bytes 67 to
// 69 and 72 to 78 of the options are left alone, so borders collected by borderRecord survive the
// rerun that it causes by clearing BoxReady.
void initBox() {
  memcpy(g5.WpfBoxStart + 53, "VERDANE", 8);
  uint8_t* o = g5.WpfBoxOpts;
  o[127] = 1;
  // The length leaves out the first four bytes: 132 - 4 = 128. It stands at both ends of the code,
  // with the subkind and 0xD2 after it in mirrored order.
  PutWp5Short(o + 128, 128);
  o[130] = 5;
  o[131] = 0xD2;
  for (int k = 0; k < 4; k++) {
    Wp5Box& b = gr5.BoxDefault[k];
    b = Wp5Box{};
    b.width = b.height = 100;
    b.kind = uint8_t(k);
    b.content = kContent[k];
  }
  gr5.BoxReady = 1;
}

// The subkind stands at the front and is mirrored near the end; both must agree.
void putOpts(int subkind) {
  uint8_t* o = g5.WpfBoxOpts;
  o[1] = o[130] = uint8_t(subkind);
  PutOutBlock(132, o);
}

// Moves a callout's text left edge for sources that anchor callouts at their right.
int32_t correctedLeft(int32_t c, int32_t w) {
  // Two bands of negative positions are shifted, the far one by the whole width and the near one
  // by half of it. With w = 3000, c = -20000 becomes -20000 + 25800 = 5800, c = -5000 becomes
  // -5000 + 12900 = 7900, and c = 500 stays.
  if (c < -14400) return c - (w - 28800);
  if (c < -1200) return c - int32_t(uint32_t(w) / 2 - 14400);
  return c;
}

bool footnoteFrame() { return g5.InFootnote != 0; }

// Collects one border group into the box options. OBJ_BORD 1 opens it, thickness and B_TYPE
// records then set style, side and line type, B_TYPE 0 commits the side, and any other OBJ_BORD
// closes the group. ProcessGRcontrol sends PATTERN and GRTHICK here only while the group is open.
void borderRecord() {
  uint8_t* o = g5.WpfBoxOpts;
  int b = BControl;
  switch (CCode1) {
    case OBJ_BORD:
      if (b == 1) {
        // The sides are later merged with OR, so the bytes must start from zero or lines of an
        // earlier group would shine through.
        o[67] = o[68] = o[69] = 0;
        gr5.borderGroup = 1;
      } else {
        // Closing marks the frame as having contents, without which PutOutBox writes nothing.
        // Clearing the option flags makes the next box of each kind write the options again with
        // the new borders.
        gr5.grContents = 1;
        gr5.FigOptsSet = gr5.TextOptsSet = g5.UserOptsSet = 0;
        gr5.BoxReady = 0;
        gr5.borderGroup = 0;
        for (int at : {72, 74, 76, 78}) o[at] = 200;
      }
      break;
    case PATTERN: {
      // Shade by pattern number, for example 14 gives 12 and 17 gives 100. Numbers above 20 leave
      // the shade as it was.
      static constexpr uint8_t kShade[21] = {0, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 0, 12, 24, 36, 100, 48, 60, 76};
      if (b <= 20) o[67] = kShade[b];
      break;
    }
    case GRTHICK: {
      int32_t l = LControl;
      // Thickness becomes a line value numbered like the table lines in wp5.h: 10 gives 1, 25
      // gives 5, 40 and more give 6.
      gr5.borderStyle = l <= 0 ? 0 : l < 20 ? 1 : l < 40 ? 5 : 6;
      break;
    }
    case B_TYPE:
      if (b >= 1 && b <= 5) {
        gr5.borderSide = b;
      } else if (b > 5) {
        gr5.borderType = b;
      } else {
        // The line type refines the thickness: type 8 turns any line into 2, while types 9 and 10
        // change a single line only, so a thick line stays thick.
        int style = gr5.borderStyle;
        switch (gr5.borderType) {
          case 6: style = 0; break;
          case 8: if (style) style = 2; break;
          case 9: if (style == 1) style = 3; break;
          case 10: if (style == 1) style = 4; break;
          default: break;
        }
        // Two sides share a byte, one per half: style 5 for side 2 and style 1 for side 4 give
        // 0x51 in byte 68. Side 1 is accepted above but has no place here.
        switch (gr5.borderSide) {
          case 2: o[68] = uint8_t(o[68] | style << 4); break;
          case 3: o[69] = uint8_t(o[69] | style << 4); break;
          case 4: o[68] = uint8_t(o[68] | (style & 0x0F)); break;
          case 5: o[69] = uint8_t(o[69] | (style & 0x0F)); break;
          default: break;
        }
        // The style is cleared after each side, so a side without its own thickness record gets no
        // line. Side and line type stay set.
        gr5.borderStyle = 0;
      }
      break;
    default: break;
  }
}

// Follows a callout through its stages: 1 opens it, 3 opens one that holds a small document, 2
// starts its text and 0 ends it. Where the text goes depends on the context: footnote, text box,
// plain callout or text drawn into the image.
void callout(int b) {
  trace("Got to callout at %08.8lx.\n");
  switch (b) {
    case 1:
      gr5.LineColor = 0;
      StartCallout();
      break;
    case 0:
      EndCallout();
      gr5.microDocument = 0;
      gr5.Rotation = 0;
      break;
    case 2:
      gr5.LineColor = 0;
      gr5.LineStyle = 1;
      if (footnoteFrame()) {
        Owp5ReadInput();
      } else if (gr5.wp5BoxType == 2) {
        // ScanFrame has found that the frame holds one callout and no drawing, so its text becomes
        // the text of a text box instead of part of an image.
        OwpgReadBoxTypeText(1);
      } else if (gr5.InCallout) {
        StartCalloutText();
      } else {
        trace("Got to microdoc callout 2 at %08.8lx.\n");
        ProcBoxText();
        gr5.microDocument = 0;
        gr5.Rotation = 0;
        // Marks that an image is under way, which makes endOfFrame close it with EndWpg.
        gr5.VectorObject = 1;
      }
      break;
    case 3:
      gr5.LineColor = 0;
      if (footnoteFrame()) break;
      if (gr5.wp5BoxType == 2) {
        OwpgReadBoxTypeText(3);
        break;
      }
      gr5.microDocument = 1;
      // Until this flag is cleared, ProcessGRcontrol takes point and size records as the position
      // and size of the text, not of a drawn object.
      gr5.StartingCallout = 1;
      Owp5MicrodocDefaults();
      break;
    default: break;
  }
}

// Prepares reading a noted box's records as the box's own.
void enterNested(const Wp5Box& nested) {
  // Only kind and content are taken over here. ProcessGraphic has already copied the whole noted
  // box, while endOfFrame wants to keep the frame's own position and size.
  gr5.BoxCurr.kind = nested.kind;
  gr5.BoxCurr.content = nested.content;
  if (nested.kind == 0) {
    gr5.RasterObject = 1;
    Owp5RfInitRaster();
  } else if (nested.kind == 1) {
    gr5.EpsiObject = 1;
  } else if (nested.kind == 2) {
    gr5.StartingCallout = 1;
  }
  gr5.StartingObject = 0;
  // Tells the GROBJECT and GRFILE cases that the raster is now being read for its own box; without
  // it the object would be noted and skipped again.
  gr5.nestedPass = 1;
}

// Settles what the frame has become when its last record is read. Clearing InBox hands control
// back to the loop in ProcessGraphic, which writes the box or goes through several noted ones.
void endOfFrame() {
  trace("Got to frametyp 0 at %08.8lx.\n");
  if (gr5.wp5BoxType == 2) {
    gr5.BoxCurr.kind = 2;
    gr5.BoxCurr.content = 0x10;
  } else if (gr5.VectorObject) {
    gr5.VectorObject = 0;
    EndWpg();
  } else if (gr5.BoxesNested == 1) {
    // The frame is its one noted box: its records are read again as the frame's.
    Wp5Box nested = gr5.BoxList[0];
    // Remembers where the stream goes on after the frame; the GRFILE case seeks back there once
    // the picture is read. The early return leaves InBox set, so the main loop keeps reading, now
    // from the noted object.
    gr5.BoxCurr.inputPos = Itell();
    enterNested(nested);
    // With the list empty, the next end of the box leads straight to PutOutBox and not to the
    // handling of a master frame.
    gr5.BoxesNested = 0;
    Done = 0;
    Iseek(nested.inputPos);
    return;
  }
  g5.InBox = 0;
}

void extendedRecord() {
  int b = BControl;
  switch (CCode2) {
    case HORIZREF: gr5.boxHorizRef = b; break;
    case VERTREF: gr5.boxVertRef = b; break;
    case CAPTION:
      if (b == 0) {
        EndCallout();
      } else if (b == 1) {
        gr5.inCaption = 1;
        StartCallout();
      } else if (b == 2) {
        StartCalloutText();
        gr5.CallAlign = 1;
        gr5.captionAligned = 0;
      }
      break;
    case WRAP:
      // Other values are ignored, so the 3 set at the start of the frame stays.
      if (b >= 2 && b <= 7) gr5.boxWrap = b;
      break;
    case ANCHTYPE: ProcBoxAncType(b); break;
    case CLIPPING:
      // Switching clipping on clears the four edges, so the CLIPSIDE records must follow it.
      // ScanFrame leaves the size and offsets of a clipped frame alone.
      gr5.frClip = b;
      if (b)
        for (int32_t& e : gr5.clipEdge) e = 0;
      break;
    case CLIPSIDE: {
      int side = 0;
      int32_t distance = 0;
      if (VifClipSide(side, distance)) gr5.clipEdge[side == 1 ? 0 : side == 4 ? 1 : side == 8 ? 2 : 3] = distance;
      break;
    }
    case XFPATTRN: GrAttribute(); break;
    default: break;
  }
}

}  // namespace

// ScanFrame and ProcessGRcontrol must both follow this answer: one measures and the other places
// the text with the same correction, and they would disagree otherwise.
bool CalloutCorrection() { return Progname == 21 || (g5.wp5Support & 8); }

// The flag keeps the options from being written before every figure. A closed border group or a
// box in a header or footer clears it again.
void SetFigOpts() {
  putOpts(5);
  gr5.FigOptsSet = 1;
}

void SetTextOpts() {
  putOpts(7);
  gr5.TextOptsSet = 1;
}

// Notes an object that must become a box of its own. It takes the frame's placement but the
// default size, and the stream position just inside the object, from which it is read again. Kind
// 1 and anything beyond 49 boxes are dropped silently.
void NestBox(int kind) {
  if ((kind != 0 && kind != 2 && kind != 3) || gr5.BoxesNested >= 49) return;
  Wp5Box& n = gr5.BoxList[gr5.BoxesNested++];
  const Wp5Box& c = gr5.BoxCurr;
  n = gr5.BoxDefault[kind];
  n.anchor = c.anchor;
  n.align = c.align;
  n.x = c.x;
  n.y = c.y;
  n.explicitAnchor = c.explicitAnchor;
  n.inputPos = Itell();
}

// Bit 7 marks the anchor as given, so that the value 0 (from b = 2) can be told from no anchor at
// all. PutOutBox strips the bit before use.
void ProcBoxAncType(int b) {
  if (b == 1) gr5.BoxCurr.explicitAnchor = 0x82;
  else if (b == 2) gr5.BoxCurr.explicitAnchor = 0x80;
  else if (b == 3) gr5.BoxCurr.explicitAnchor = 0x81;
}

// Values 0 to 3, 17 and 18 touch the alignment bits and leave the anchor; the rest choose an
// anchor. Value 0 clears bit 0 alone, so a bit 1 set earlier stays. In a table the anchor is
// forced to 0 whatever was chosen.
void ProcBoxAlign(int b) {
  Wp5Box& x = gr5.BoxCurr;
  switch (b) {
    case 0: case 17: x.align &= uint8_t(~1); break;
    case 1: case 18: x.align |= 1; break;
    case 2: x.align |= 2; break;
    case 3: x.align |= 3; break;
    case 4: x.anchor = 5; break;
    case 5: case 9: case 16: x.anchor = 13; break;
    case 6: x.anchor = 9; break;
    case 8: x.anchor = 18; break;
    case 14: case 15: x.anchor = 17; x.align = 0x88; break;
    default: x.anchor = 0; break;
  }
  if (g5.InTable) x.anchor = 0;
}

// Reads ahead to the end of the frame to measure its contents, then returns to the starting
// position. It leaves the box type (0 picture, 2 text, 255 nothing found), the box size and the
// offsets XOff and YOff that are added to later coordinates, and it may narrow the page margins.
void ScanFrame() {
  long start = Itell();
  gr5.CallLeft = 0;
  gr5.wp5BoxType = 255;
  // 32000 means that no minimum was found and is turned into 0 after the loop. The maxima start at
  // 0, so contents lying wholly at negative positions still measure up to 0.
  int32_t minX = 32000, minY = 32000, maxX = 0, maxY = 0;
  // A type 3 callout is measured apart and merged at its end only if it held text, so an empty one
  // does not enlarge the box.
  int32_t cminX = 32000, cmaxX = 0, cmaxY = 0;
  int32_t lineHeight = 230, charWidth = 120;
  int depth = 1, chars = 0;
  bool firstCR = true, counting = false, phase = false, arcSeen = false, raster = false, firstRaster = false;
  int calloutType = 0, calloutAlign = 0, closed = 0;
  bool anchorSet = false;
  int32_t anchorX = 0, lastCalloutX = 0, lastTextWidth = 0;
  // Number of the point and size record within an object that counts as its base and extent.
  // Raster objects set it to 0, which the counters pass before the first comparison, so their
  // sizes are ignored.
  int sizes = 0, points = 0, targetSize = 1, targetPoint = 1;
  int32_t baseX = 0, baseY = 0;
  bool correction = CalloutCorrection();
  bool arc = false;
  auto resetObject = [&] {
    sizes = points = 0;
    baseX = baseY = 0;
    targetSize = targetPoint = 1;
  };
  auto raiseX = [&](int32_t v) {
    int32_t& m = calloutType == 3 ? cmaxX : maxX;
    if (v > m) m = v;
  };
  auto raiseY = [&](int32_t v) {
    int32_t& m = calloutType == 3 ? cmaxY : maxY;
    if (v > m) m = v;
  };
  auto lowerX = [&](int32_t v) {
    int32_t& m = calloutType == 3 ? cminX : minX;
    if (v < m) m = v;
  };
  while (depth > 0 && !Done && ErrType == 0) {
    int c = GetIn();
    if (c != 0) {
      if (c == 13 && firstCR) {
        firstCR = false;
        maxY += lineHeight;
      } else if (counting) {
        // Counts bytes taken as characters for the width estimate; a backspace takes one back.
        if ((c >= 1 && c <= 4) || c == 11 || c == 12 || (c >= 29 && c <= 126)) chars++;
        else if (c == 8) chars--;
      }
      continue;
    }
    if (Done) break;
    GetControl();
    int b = BControl;
    // Worked out before the switch, so an object's closing record still sees the arc state that it
    // is about to clear.
    arc = closed == 3 || closed == 5 || closed == 6;
    switch (CCode1) {
      case VDUNICOD: SkipUnicode(); break;
      case COLOR:
        if (LControl < 0) RgbGetVGAIndex(uint32_t(LControl) & 0xFFFFFF, &gr5.paletteCount, 1);
        break;
      case OBJ_BORD:
        if (b == 1) SkipControl();
        break;
      case ALIGNTYP:
        if (calloutType == 1) calloutAlign = b;
        break;
      case FONTSIZE: {
        int i = int16_t(IControl);
        // Estimates the line height, and from it the average character width at 58 percent: in
        // unit 4, a size of 1200 gives height 200 and width 116. The test for zero keeps the
        // division valid.
        if (g5.FontUnits == 4) lineHeight = i / 6;
        else if (g5.FontUnits == 6 && i != 0) lineHeight = 10 * (1200 / i) + 50;
        else lineHeight = 250;
        charWidth = lineHeight * 58 / 100;
        break;
      }
      case FRAMETYP:
        depth += b ? 1 : -1;
        break;
      case FRAMPROP:
        if (b == 1) {
          raster = false;
          firstRaster = true;
        } else if (b == 2) {
          if (firstRaster) lastCalloutX = 0;
          firstRaster = false;
          raster = true;
          gr5.wp5BoxType = 0;
        } else if (b == 9) {
          raster = false;
        }
        break;
      case GROBJECT:
        if (b == 0) {
          gr5.wp5BoxType = 0;
          if (arc) arcSeen = true;
          closed = 0;
        } else {
          sizes = points = 0;
          baseX = baseY = 0;
          targetSize = targetPoint = raster ? 0 : 1;
        }
        break;
      case GRCLOSED:
        closed = b;
        gr5.wp5BoxType = 0;
        if (b == 2) {
          // Passes over the whole object so that its points do not stretch the measured area. The
          // closing record is consumed here, hence the reset of closed below.
          while (!Done && ErrType == 0) {
            if (GetIn() != 0 || Done) continue;
            GetControl();
            if (CCode1 == GROBJECT && BControl == 0) break;
          }
          closed = 0;
        }
        break;
      case CALLOUT:
        if (b == 1 || b == 3) {
          calloutType = b;
          counting = true;
          phase = true;
          chars = 0;
          anchorSet = false;
          if (b == 3) {
            cmaxY = cmaxX = 0;
            cminX = 32000;
          }
        }
        if (b == 1 || b >= 3) resetObject();
        if (b == 2) phase = false;
        if (b == 0) {
          if (calloutType == 1 && chars > 0) {
            // The width of a plain callout is a guess from the character count, capped in 64 bits
            // so that it cannot overflow. Ten characters of 116 give 1160; centred on 3000, the
            // left edge is 2420. The right edge is taken as anchor plus full width whatever the
            // alignment.
            int32_t w = int32_t(std::min<int64_t>(int64_t(chars) * charWidth, int64_t(1) << 28));
            int32_t left = calloutAlign == 1 ? anchorX - w : calloutAlign == 2 ? anchorX - w / 2 : anchorX;
            if (left < minX) minX = left;
            if (anchorX + w > maxX) maxX = anchorX + w;
          } else if (calloutType == 3 && chars > 0) {
            if (cmaxX > maxX) maxX = cmaxX;
            if (cmaxY > maxY) maxY = cmaxY;
            if (cminX < minX) minX = cminX;
          }
          // The first callout turns 255 into 2; a second one, or any drawing before it, gives 0.
          // So a text box results from a single callout standing alone.
          if (calloutType) gr5.wp5BoxType = gr5.wp5BoxType == 0 || gr5.wp5BoxType == 2 ? 0 : 2;
          counting = phase = false;
          calloutType = 0;
          calloutAlign = 0;
        }
        break;
      case GRPOINT: {
        int32_t x = conv(LControl), y = conv(YControl);
        // Points of arcs are counted but do not widen the area, and their sizes are skipped too;
        // arcSeen adds room to the height instead.
        if (arc) {
          points++;
          break;
        }
        // A point between the start of a callout and its text is the text anchor. With the
        // correction on, it does not enter the extents directly; the PAGEWIDE record does that
        // when the width is known.
        if (phase && calloutType) {
          if (correction) {
            lastCalloutX = x;
            if (lastTextWidth) x = correctedLeft(x, lastTextWidth);
          }
          if (calloutType == 1 && !anchorSet) {
            anchorX = x;
            anchorSet = true;
          }
          if (correction) break;
        }
        if (raster && points >= 3) break;
        points++;
        if (points == targetPoint) {
          baseX = x;
          baseY = y;
          if (calloutType == 3 && correction && baseX < 0) {
            if (y < minY) minY = y;
            if (y > maxY) maxY = y;
            break;
          }
        }
        // A point more than 13199 units left of the largest x is taken as stray for the minimum:
        // with a maximum of 14000, x = 500 is ignored.
        if ((calloutType == 3 ? cmaxX : maxX) - x <= 13199) lowerX(x);
        raiseX(x);
        if (y < minY) minY = y;
        raiseY(y);
        break;
      }
      case GRSIZE:
        if (arc) break;
        if (++sizes != targetSize) break;
        {
          // Sizes are relative to the object's base point: base (1000, 2000) and size 600 by 400
          // raise the maxima to 1600 and 2400.
          int32_t w = conv(LControl), h = conv(YControl) + baseY;
          raiseY(h);
          if (!(calloutType == 3 && baseX < 0)) raiseX(w + baseX);
        }
        break;
      case PAGEHIGH:
        raiseY(conv(int16_t(IControl)) + baseY);
        break;
      case PAGEWIDE: {
        int32_t w = conv(int16_t(IControl));
        if (w > 13200) break;
        lastTextWidth = w;
        if (correction) baseX = correctedLeft(lastCalloutX, w);
        lowerX(baseX);
        raiseX(w + baseX);
        break;
      }
      default: break;
    }
  }
  Wp5Box& box = gr5.BoxCurr;
  if (gr5.frClip) {
    gr5.XOff = gr5.YOff = 0;
  } else {
    if (minX == 32000) minX = 0;
    int32_t width = maxX - minX;
    // Contents wider than the text area narrow both margins equally, keeping at least 100 on each
    // side. On a page of 10200 with margins of 1200, a width of 9600 exceeds 7800 and the margins
    // become 300.
    if (width > gr5.Pwide - gr5.Lmarg - gr5.Rmarg) {
      if (width > gr5.Pwide - 200) width = gr5.Pwide - 200;
      gr5.Lmarg = gr5.Rmarg = (gr5.Pwide - width) / 2;
      g5.PagePend.leftMargin = gr5.Lmarg;
      g5.PagePend.rightMargin = gr5.Rmarg;
      PutPageProps();
      PutParaAlign(gr5.frameAlign, 32);
    }
    if (gr5.WidthScan) {
      // A frame that takes its width from the contents gets 150 of air on each side; a width
      // already given is added to instead.
      if (box.width == 0) {
        box.width = uint32_t(width + 300);
        minX -= 150;
      } else {
        box.width += uint32_t(width);
      }
    } else if (uint32_t(width) > box.width) {
      if (minX > 350) minX -= 300;
      else if (minX > 175) minX -= 150;
      if (width <= 7499) width += 300;
      box.width = uint32_t(width);
    } else if (uint32_t(maxX) > box.width) {
      // The contents fit but stick out on the right, so they are moved left just enough. For box
      // width 3000 and contents from 500 to 3200, minX becomes 200 and the right edge lands on
      // 3000.
      if (uint32_t(maxX) - box.width < uint32_t(minX)) minX = maxX - int32_t(box.width);
    } else if (minX > 0) {
      minX -= 125;
    }
    gr5.XOff = -minX;
    if (minY == 32000) minY = 0;
    int32_t height = maxY - minY;
    if (height > gr5.Phigh - gr5.Tmarg - gr5.Bmarg) {
      if (height > gr5.Phigh - 500) height = gr5.Phigh - 500;
      gr5.Tmarg = gr5.Bmarg = (gr5.Phigh - height) / 2;
      g5.PagePend.topMargin = gr5.Tmarg;
      g5.PagePend.bottomMargin = gr5.Bmarg;
      PutPageProps();
    }
    if (gr5.HeightScan) {
      if (box.height == 0) {
        box.height = uint32_t(height + 300);
        minY -= 150;
      } else {
        box.height += uint32_t(height);
      }
    } else if (uint32_t(height) > box.height) {
      // Arcs were not measured, so low frames containing one get extra height: 350 becomes 1050,
      // with the contents shifted 300 down.
      if (height <= 399 && arcSeen) {
        box.height = uint32_t(height + 700);
        minY -= 300;
      } else if (height <= 699 && arcSeen) {
        box.height = uint32_t(height + 500);
        minY -= 250;
      } else {
        box.height = uint32_t(height + 300);
        minY -= 150;
      }
    } else if (minY > 0) {
      // Here the box can also shrink: contents from 500 to 1500 in a box 2000 high give a height
      // of 1200, with 100 left above them.
      box.height = uint32_t(height + 200);
      minY -= 100;
    }
    if ((g5.InHeader || g5.InFooter) && box.height > 2400) box.height = 2400;
    gr5.YOff = -minY;
  }
  // The look-ahead may have run into the end of the input, so Done is cleared or the real pass
  // would stop at once.
  Done = 0;
  Iseek(start);
  Done = 0;
}

// Runs at the first group record, when the box's own placement records have been read, and decides
// the final anchor. ScanFrame must come first because the choices below depend on the measured
// height and width.
void StartBox() {
  Wp5Box& box = gr5.BoxCurr;
  gr5.VectorObject = gr5.StartingBox = 0;
  gr5.postMove = gr5.postSpace = 0;
  gr5.paletteCount = 32;
  ScanFrame();
  if (box.explicitAnchor) box.anchor &= uint8_t(~0x10);
  if (box.anchor == 5 || (box.anchor & 0x10)) box.y = 0;
  int32_t spacing = g5.FormatPend.lineSpacing;
  // Too tall for the page less its margins and another 1200: on a page of 13200 with margins of
  // 1200 the limit is 9600.
  if (box.height > uint32_t(gr5.Phigh - 1200 - gr5.Bmarg - gr5.Tmarg)) {
    box.anchor = 1;
  } else if ((box.anchor & 3) != 1 && box.height > uint32_t(2 * spacing) && !box.explicitAnchor) {
    if (box.anchor == 18) {
      // Version 5.0 gets the height of the box as extra space, which ProcessGraphic writes after
      // the box; 5.1 uses another alignment value instead.
      if (g5.ProgVer == 50) {
        box.align = 2;
        gr5.postSpace = int32_t(box.height) + spacing;
      } else {
        box.align = 3;
      }
    }
    box.anchor = 16;
    box.y = 0;
    // Text already on the line is ended first, so that the box starts on a fresh line, and the
    // paragraph alignment is then set again.
    if (!g5.InTable && !g5.InHeader && !g5.InFooter && gr5.frameLinePos > g5.PageCurr.leftMargin) {
      PutOutCh(0x0A);
      PutParaAlign(gr5.frameAlign, g5.StateCurr.leaderChar);
    }
  } else if (box.anchor == 18 && g5.ProgVer == 50 && !box.explicitAnchor) {
    // A box of at most two lines stays in the text line. In 5.0 the line position is moved on by
    // its width afterwards, through postMove.
    box.anchor = 14;
    box.align |= 0x80;
    gr5.postMove = int32_t(box.width);
  }
  gr5.BoxTextLength = 0;
  gr5.TextTop = 0;
  if (g5.InTable && (box.anchor & 1)) box.anchor = 16;
}

// Completes the head template from BoxCurr and writes head, caption, text and tail. Nothing is
// written when no record marked the frame as having contents. The number, anchor and size are
// changed in BoxCurr itself, so a box must pass through here once.
void PutOutBox() {
  if (!gr5.grContents) return;
  Wp5Box& box = gr5.BoxCurr;
  uint8_t* head = g5.WpfBoxStart;
  uint8_t* tail = g5.WpfBoxEnd;
  // The length omits the first four bytes of the code: 121 + 4 - 4 = 121 for an empty box. A
  // caption of 10 and a text of 50 bytes make it 181, and head and tail must carry the same value.
  int length = 121;
  head[1] = tail[2] = box.kind;
  auto external = [&] {
    WriteWpgExternal();
    gr5.BoxTextLength = gr5.BoxCaptionLength = 0;
  };
  switch (box.kind) {
    case 1: return;
    case 0: {
      if (gr5.ImageNum >= gr5.ImageCount || box.imageNumber >= gr5.ImageCount) return;
      // Boxes are numbered from bit 5 up, so the first figure gets 1 * 32 + 1 = 33. Each kind
      // keeps its own counter.
      PutWp5Short(head + 4, ++gr5.NextFigure * 32 + 1);
      // ImageOrder records which stored image comes at this place in the output; from the next
      // lines on, imageNumber means the output position, not the stored one.
      gr5.ImageOrder[gr5.ImageNum] = box.imageNumber;
      g5.GraphicSize += 4 + gr5.ImageSize[box.imageNumber];
      box.imageNumber = gr5.ImageNum++;
      if (!gr5.FigOptsSet && !g5.WpgExternal) SetFigOpts();
      if (g5.WpgExternal) return external();
      if (!gr5.frClip && box.height <= 599) box.height += 300;
      break;
    }
    case 2:
      PutWp5Short(head + 4, ++gr5.NextTextBox * 32 + 1);
      length += gr5.BoxTextLength;
      box.anchor |= 0x80;
      // The height of a text box comes from one line plus the text's top offset, and replaces what
      // ScanFrame measured.
      box.height = uint32_t(g5.FormatPend.lineSpacing + gr5.TextTop + 150);
      if (box.width <= 2999) box.width += 600;
      gr5.TextTop = 0;
      box.imageNumber = 0;
      box.anchor = uint8_t((box.anchor & ~1) | 2);
      if (!gr5.TextOptsSet && !g5.WpgExternal) SetTextOpts();
      if (g5.WpgExternal) return external();
      break;
    default:
      PutWp5Short(head + 4, ++g5.NextUserBox * 32 + 1);
      if (!g5.UserOptsSet && !g5.WpgExternal) SetUserOpts();
      if (g5.WpgExternal) return external();
      break;
  }
  // The attribute-off code must be added before the total length is formed. The limit of 251 keeps
  // the caption within 254 bytes.
  if (gr5.BoxCaptionLength >= 1 && gr5.BoxCaptionLength <= 251) {
    const uint8_t boldOff[3] = {0xC4, 0x0C, 0xC4};
    memcpy(gr5.WpfBoxCaption + gr5.BoxCaptionLength, boldOff, 3);
    gr5.BoxCaptionLength += 3;
  }
  length += gr5.BoxCaptionLength;
  PutWp5Short(head + 2, length);
  PutWp5Short(tail, length);
  // An anchor given by the stream overrides the one chosen by StartBox; the reference records
  // below can still change it.
  if (box.explicitAnchor) {
    box.anchor = box.explicitAnchor & 0x7F;
    if (box.anchor == 2) {
      box.anchor = 14;
      box.align = 0x30;
    }
  }
  if (gr5.boxVertRef == 3) {
    box.anchor = 1 | 16;
  } else if (gr5.boxVertRef == 1) {
    // A position relative to the top margin is turned into one from the page edge by adding that
    // margin.
    box.anchor = 1 | 16;
    box.y += g5.PageCurr.topMargin;
  } else if (gr5.boxVertRef == 2) {
    box.anchor &= uint8_t(~1);
    box.y = 0;
  }
  if (gr5.boxHorizRef >= 1 && gr5.boxHorizRef <= 3 && !(box.anchor & 1)) {
    box.x = 0;
    box.align &= uint8_t(~8);
  }
  head[6] = box.anchor;
  // Bit 7 is rebuilt from the wrap mode, so the marks that StartBox or ProcBoxAlign put there do
  // not reach the output.
  box.align &= 0x7F;
  // Mode 3 is also the start value, so a frame without a wrap record takes the full text width
  // less 50, unless bit 1 of the anchor is set: 10200 - 1200 - 1200 - 50 = 7750.
  if (gr5.boxWrap == 3 && !(box.anchor & 2)) box.width = uint32_t(gr5.Pwide - gr5.Lmarg - gr5.Rmarg - 50);
  if (gr5.boxWrap == 2) box.align |= 0x80;
  head[7] = box.align;
  PutWp5Short(head + 8, int(box.width));
  PutWp5Short(head + 10, int(box.height));
  memset(head + 12, 0, 4);
  PutWp5Short(head + 32, box.x);
  PutWp5Short(head + 34, box.y);
  PutWp5Short(head + 38, box.innerWidth ? box.innerWidth : int(box.width));
  PutWp5Short(head + 40, box.innerHeight ? box.innerHeight : int(box.height));
  PutWp5Short(head + 42, box.rasterExtra);
  PutWp5Short(head + 44, 100);
  PutWp5Short(head + 46, 100);
  head[52] = box.content;
  PutWp5Short(head + 113, box.imageNumber);
  // The head already holds anchor and alignment at this point, so both bytes are stored again
  // after the change.
  if ((box.anchor & 1) && (box.align & 0x80) && box.height > 7200) {
    box.anchor = uint8_t((box.anchor & ~0x10) | 8);
    box.align = 0x82;
    head[6] = box.anchor;
    head[7] = box.align;
  }
  // A page box over 9 inches high suppresses the page's headers and footers; header A and footer B
  // give 4 + 32 = 36. The code must go out before the box.
  if ((box.anchor & 1) && box.height > 10800) {
    int bits = 0;
    if (g5.currentHdr != 0xFF) bits |= (g5.headerA ? 4 : 0) | (g5.headerB ? 8 : 0);
    if (g5.currentFtr != 0xFF) bits |= (g5.footerA ? 16 : 0) | (g5.footerB ? 32 : 0);
    if (bits) Owp5WriteSuppressPageData(bits);
  }
  if (gr5.BoxCaptionLength) {
    PutWp5Short(head + 119, gr5.BoxCaptionLength);
    PutWp5Short(head + 111, 120);
  } else {
    PutWp5Short(head + 119, 0);
    PutWp5Short(head + 111, 0);
  }
  PutOutBlock(121, head);
  PutOutBlock(gr5.BoxCaptionLength, gr5.WpfBoxCaption);
  PutOutBlock(gr5.BoxTextLength, gr5.WpfBoxText);
  PutOutBlock(4, tail);
  // The buffers are shared by all boxes; without the reset the next box would repeat this caption
  // and text.
  gr5.BoxTextLength = gr5.BoxCaptionLength = 0;
}

// Handles one record inside a frame. The same record means different things by stage, so the flags
// are tested in a fixed order: the box being placed, then the callout, then the raster, then the
// vector drawing. In a footnote the geometry records are ignored.
void ProcessGRcontrol() {
  GetControl();
  int b = BControl;
  bool foot = footnoteFrame();
  if (gr5.borderGroup && (CCode1 == PATTERN || CCode1 == GRTHICK)) {
    borderRecord();
    return;
  }
  switch (CCode1) {
    case VDUNICOD:
      if (gr5.InCallout) {
        // The return value only ends the loop; the character itself comes from BControl, and one
        // that arrives with a name in SControl is shown as a question mark.
        for (unsigned ch; ErrType == 0 && (ch = GetUnicode()) != 0;)
          ProcCalloutText(SControl && SControl[0] ? '?' : BControl);
      } else {
        OwpProcUnicode();
      }
      break;
    case FONTNAME: PutOutFace(SControl); break;
    case FONTATTR: PutOutAttr(b); break;
    case FONTSIZE: PutOutSize(int16_t(IControl)); break;
    case ALIGNTYP:
      if (foot) break;
      // Before the box has started, alignment records place the box; afterwards they align the
      // text.
      if (gr5.StartingBox) ProcBoxAlign(b);
      else ProcTextAlign(b);
      break;
    case FRAMETYP:
      if (b) {
        trace("Skipped frametyp at %08.8lx.\n");
        SkipControl();
      } else {
        endOfFrame();
      }
      break;
    case GROUPTYP:
      trace("Got to grouptyp at %08.8lx.\n");
      if (foot) break;
      if (gr5.MasterFrame && b) {
        SkipControl();
      } else if (gr5.StartingBox) {
        // The first group record ends the description of the box; later ones group the drawing.
        StartBox();
      } else {
        GrGroup(b);
      }
      break;
    case CALLOUT: callout(b); break;
    case MATHDESC:
    case TBLOBJ:
      if (b || CCode1 == TBLOBJ) SkipControl();
      break;
    case FRAMPROP:
      if (foot) break;
      if (b == 1) gr5.RasterObject = gr5.EpsiObject = 0;
      else if (b == 2) {
        gr5.RasterObject = 1;
        Owp5RfInitRaster();
      }
      else if (b == 9) gr5.EpsiObject = 1;
      else if (b == 5) gr5.MasterFrame = 1;
      else if (b == 7) gr5.HeightScan = 1;
      else if (b == 8) gr5.WidthScan = 1;
      break;
    case GRPOINT:
      if (foot) break;
      if (gr5.StartingBox) {
        gr5.BoxCurr.x = conv(LControl) + gr5.XOff;
        gr5.BoxCurr.y = conv(YControl) + gr5.YOff;
      } else if (gr5.StartingCallout) {
        if (CalloutCorrection()) gr5.CallLeft = conv(LControl) + gr5.XOff;
        gr5.TextLeft = conv(LControl) + gr5.XOff;
        gr5.TextTop = conv(YControl) + gr5.YOff;
      } else if (gr5.RasterObject) {
        GetRasterPos();
      } else {
        GrPoint();
      }
      break;
    case GRSIZE:
      if (foot || gr5.borderGroup || gr5.inCaption) break;
      if (gr5.StartingBox) {
        gr5.BoxCurr.width = uint32_t(conv(LControl));
        gr5.BoxCurr.height = uint32_t(conv(YControl));
      } else if (gr5.StartingCallout) {
        gr5.TextWide = conv(LControl);
        gr5.TextHigh = conv(YControl);
      } else if (gr5.RasterObject) {
        GetRasterSize();
      } else {
        GrSize();
      }
      break;
    case GROBJECT:
      if (b == 0) {
        PutOutObject();
      } else if (gr5.RasterObject && g5.ProgVer == 51) {
        StartRasterObj();
      } else if (gr5.RasterObject && !gr5.nestedPass) {
        // A 5.0 raster is a box of its own, read after the frame.
        NestBox(0);
        // NestBox must store the stream position before this skip, since the second pass begins at
        // the object's contents.
        SkipControl();
      } else if (gr5.RasterObject) {
        Owp5RfInitRaster();
      } else if (gr5.EpsiObject) {
        // PostScript pictures are not converted; 5.0 passes them over.
        if (g5.ProgVer != 51) SkipControl();
      } else {
        gr5.VectorObject = 1;
        StartObject();
        // Freezes the picture's size, so that PutOutBox can still widen or heighten the box
        // without changing it.
        gr5.BoxCurr.innerWidth = int32_t(gr5.BoxCurr.width);
        gr5.BoxCurr.innerHeight = int32_t(gr5.BoxCurr.height);
      }
      break;
    case BORDER:
    case COLOR:
    case PATTERN:
    case GRTHICK:
    case TINTVAL:
    case LINEPROP:
    case GRCLOSED:
    case GRSCALE:
    case GRROTATE:
      GrAttribute();
      break;
    case OBJ_BORD:
    case B_TYPE:
      borderRecord();
      break;
    case PAGEWIDE:
      if (foot) break;
      {
        int32_t w = conv(int16_t(IControl));
        // The same limit as in ScanFrame; a wider value leaves the former text width, which the
        // correction below then uses.
        if (w <= 13200) gr5.TextWide = w;
        if (CalloutCorrection()) gr5.TextLeft = correctedLeft(gr5.CallLeft, gr5.TextWide);
      }
      break;
    case PAGEHIGH:
      if (!foot) gr5.TextHigh = conv(int16_t(IControl));
      break;
    case TMARGIN:
      if (!foot) gr5.TextTop = conv(int16_t(IControl));
      break;
    case BMARGIN:
      if (!foot) gr5.TextBottom = conv(int16_t(IControl));
      break;
    case LMARGIN:
      if (!foot) gr5.TextLeft = conv(int16_t(IControl));
      break;
    case RMARGIN:
      if (!foot) gr5.TextRight = conv(int16_t(IControl));
      break;
    case UNDERSCR: g5.FontPend.underline = uint8_t(b == 3 || b == 4 ? 1 : b); break;
    case STRIKOUT: g5.FontPend.strikeout = uint8_t(b); break;
    case MERGTYPE:
      if (gr5.InCallout) ProcCalloutText(' ');
      else PutMerge(b);
      break;
    case SPECIALC:
      if (gr5.InCallout) ProcCalloutText('?');
      else PutSpecString(SControl);
      break;
    case PROGSPEC:
      if (gr5.RasterObject) GetRasterID();
      break;
    case GRFILE:
      if (!(gr5.RasterObject || gr5.EpsiObject)) break;
      {
        // A 5.0 raster noted as a box of its own was skipped on the frame's
        // pass and is read here in its own. One whose object had started before
        // it said it was a raster is met on the frame's pass and goes into the
        // frame's image, as in 5.1, rather than being lost.
        const bool ownBox = g5.ProgVer == 50 && gr5.nestedPass;
        // A box of its own gets a fresh image; on the frame's pass the image already started is
        // continued.
        if (ownBox || !gr5.WpgStarted) StartWpg();
        if (gr5.RasterObject) RecordRasterObject();
        if (ownBox) {
          EndWpg();
          Done = 0;
          // Reading resumes after the frame: inputPos was set to that place by endOfFrame or by
          // the master handling in ProcessGraphic. Clearing InBox makes that loop write the box.
          Iseek(gr5.BoxCurr.inputPos);
          g5.InBox = 0;
        }
      }
      gr5.SizeCount = gr5.PointCount = 0;
      break;
    case VIF_EXTENDED: extendedRecord(); break;
    default: break;
  }
}

// Reads one top-level frame and writes its box or boxes. The writer's state is saved first and
// restored at the end, so font and paragraph changes inside the frame do not leak into the text
// around it.
void ProcessGraphic() {
  trace("Got to ProcessGraphic at %08.8lx.\n");
  if (!gr5.BoxReady) initBox();
  const Wp5Page& pend = g5.PagePend;
  gr5.Pwide = pend.width;
  gr5.Phigh = pend.height;
  gr5.Tmarg = pend.topMargin;
  gr5.Bmarg = pend.bottomMargin;
  gr5.Lmarg = pend.leftMargin;
  gr5.Rmarg = pend.rightMargin;
  const Wp5Page& cur = g5.PageCurr;
  gr5.curMargins[0] = cur.topMargin;
  gr5.curMargins[1] = cur.bottomMargin;
  gr5.curMargins[2] = cur.leftMargin;
  gr5.curMargins[3] = cur.rightMargin;
  gr5.frameLinePos = g5.StateCurr.linePos;
  gr5.frameAlign = g5.FormatCurr.align;
  SaveState();
  gr5.BoxCaptionLength = 0;
  gr5.boxWrap = 3;
  gr5.SizeCount = gr5.PointCount = 0;
  gr5.XOff = gr5.YOff = 0;
  gr5.frClip = 0;
  gr5.boxVertRef = gr5.boxHorizRef = 0;
  gr5.MasterFrame = gr5.EpsiObject = gr5.RasterObject = gr5.VectorObject = gr5.WpgStarted = 0;
  gr5.InCallout = gr5.StartingCallout = 0;
  gr5.Polygroup = 0;
  gr5.GroupLevel = 0;
  gr5.Transparent = gr5.Curved = 0;
  gr5.textAttrsWritten = 0;
  gr5.grContents = 0;
  gr5.WidthScan = gr5.HeightScan = 0;
  gr5.StartingBox = 1;
  g5.InBox = 1;
  gr5.BoxesNested = gr5.NextNestedBox = gr5.nestedPass = gr5.masterStarted = 0;
  // A frame starts as a user box (kind 3) and becomes a figure or text box when its records say
  // so.
  gr5.BoxCurr = gr5.BoxDefault[3];
  gr5.BoxCurr.explicitAnchor = 0;
  while (!Done && ErrType == 0) {
    // A zero byte introduces a control record; other bytes matter only as callout text.
    int c = GetIn();
    if (c == 0) {
      if (Done) break;
      ProcessGRcontrol();
    } else if (gr5.InCallout) {
      ProcCalloutText(c);
    }
    if (g5.InBox) continue;
    if (footnoteFrame()) break;
    if (gr5.MasterFrame) {
      gr5.MasterFrame = 0;
      break;
    }
    if (gr5.BoxesNested == 0) {
      PutOutBox();
      gr5.WpgStarted = 0;
      break;
    }
    // The frame is the master of its noted boxes: they are written first, each
    // read again from its records, and the master last.
    Wp5Box& box = gr5.BoxCurr;
    if (!gr5.masterStarted) {
      box.anchor = 0x11;
      box.align |= 8;
      gr5.masterStarted = 1;
      PutOutCh(0x0C);
      // The place after the whole frame, to which every noted box and finally the master return.
      gr5.masterPos = Itell();
      gr5.BoxMain = box;
      // Distances that bring the master inside the margins: a top margin of 1200 and y = 500 give
      // 700. The noted boxes are moved by the same amounts, so they keep their place relative to
      // it.
      gr5.masterDy = box.y < gr5.Tmarg ? gr5.Tmarg - box.y : 0;
      gr5.masterDx = box.x < gr5.Lmarg ? gr5.Lmarg - box.x : 0;
    } else {
      // Reached when a noted box has been read, so BoxCurr is that box and not the master.
      box.y += 300 + gr5.masterDy;
      box.x += gr5.masterDx;
      PutOutBox();
      gr5.RasterObject = gr5.EpsiObject = 0;
    }
    if (gr5.NextNestedBox >= gr5.BoxesNested) {
      gr5.BoxCurr = gr5.BoxMain;
      gr5.BoxesNested = gr5.NextNestedBox = 0;
      Done = 0;
      Iseek(gr5.masterPos);
      gr5.BoxCurr.y += gr5.masterDy;
      gr5.BoxCurr.x += gr5.masterDx;
      PutOutBox();
      gr5.WpgStarted = 0;
      break;
    }
    Wp5Box next = gr5.BoxList[gr5.NextNestedBox++];
    long at = next.inputPos;
    // The box's start has been taken out above, so the field can now hold the place to return to,
    // as the GRFILE case expects.
    next.inputPos = gr5.masterPos;
    gr5.BoxCurr = next;
    enterNested(next);
    Done = 0;
    Iseek(at);
    g5.InBox = 1;
    gr5.VectorObject = 0;
    gr5.SizeCount = gr5.PointCount = 0;
  }
  gr5.nestedPass = gr5.masterStarted = 0;
  gr5.BoxesNested = gr5.NextNestedBox = 0;
  RestoreState();
  // Must follow RestoreState, which would otherwise bring back the old margins. The pending ones
  // take what ScanFrame may have narrowed and the current ones their values from before the frame,
  // so later page codes see the difference.
  g5.PagePend.topMargin = gr5.Tmarg;
  g5.PagePend.bottomMargin = gr5.Bmarg;
  g5.PagePend.leftMargin = gr5.Lmarg;
  g5.PagePend.rightMargin = gr5.Rmarg;
  g5.PageCurr.topMargin = gr5.curMargins[0];
  g5.PageCurr.bottomMargin = gr5.curMargins[1];
  g5.PageCurr.leftMargin = gr5.curMargins[2];
  g5.PageCurr.rightMargin = gr5.curMargins[3];
  // Written after the state is restored, so the move applies to the surrounding text.
  if (gr5.postMove) PutExtraSpace(gr5.postMove, 2);
  if (gr5.postSpace) PutExtraSpace(gr5.postSpace, 0);
  gr5.postMove = gr5.postSpace = 0;
  g5.InBox = 0;
  gr5.WpgStarted = 0;
  // Options written inside a header or footer do not count for the body, so the next box writes
  // its own again.
  if (g5.InHeader || g5.InFooter) {
    gr5.FigOptsSet = gr5.TextOptsSet = g5.UserOptsSet = 0;
    gr5.BoxReady = 0;
  }
  trace("Got out of ProcessGraphic at %08.8lx.\n");
}
