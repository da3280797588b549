// Graphic frames in the output manager: a frame is read in its own state, scanned
// ahead to estimate its extent (call-out text measured by counting characters),
// the page margins adjusted when it does not fit, and each object handed to the
// module's graphic callbacks with its points, sizes and attributes collected.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "../../sdk/kvbytes.h"
#include "ominternal.h"

// Handles one graphic frame per call of Omgr_ProcessGraphic: it saves the state, sets up the frame
// record and reads records until one ends the frame. Frame records seen before the first group set
// defaults; the first group triggers scanFrame, which fixes size and offsets and then rewinds, so
// that the records are read again for output. Each object collects points, sizes and attributes
// from its opening GROBJECT, and writeObject picks the callback at its closing one. The record,
// the two contents flags and the status bits are shared by nearly every step, so a frame must be
// torn down before the next begins.
static std::unique_ptr<OmGraphic> graphicRec;
// Taken from bit 1 of the flags when a frame's body starts; scanFrame then limits the height to
// 3000 and leaves out the padding for arcs.
static bool inHOF = false;
// Set by FRAMPROP 7 and 8 and cleared for each new frame record; when set, scanFrame sizes the
// frame from its contents even if the stated size is larger.
static long contentsWidth = 0, contentsHeight = 0;

// om.graphic is a plain alias of the owned record, so both must be cleared together or later code
// would follow a dangling pointer.
void Omgr_FreeGraphic() {
  graphicRec.reset();
  om.graphic = nullptr;
}

static bool inFootnote() { return omStatus(OMS_FTN_BODY); }
static bool inTextState() { return omStatus(OMS_CALLOUT | OMS_TEXTBLOCK); }
static long gconv(long v) { return omConv(GRPHUNIT, v); }
// The reverse direction of a measure in graphic units: takes thousandths of an inch and yields
// graphic units, so thou(1000) is one inch.
static long thou(long v) { return Om_ConvertValue(v, 1000, dstUnits[GRPHUNIT]); }

// A point or size element: the next one in use, reusing elements before creating
// new ones. Null (error 22) without memory.
template <class T>
static T* nextElement(std::vector<T>& list, int& index) {
  try {
    // Growing the list may move it, so a pointer returned earlier must not be kept across the next
    // call.
    if (index >= int(list.size())) list.emplace_back();
  } catch (const std::bad_alloc&) {
    ReportError(VD_ERR_MEMORY);
    return nullptr;
  }
  // The index counts elements in use while the list keeps its full length; resetting the index to
  // 0 is thus enough to start a new object without freeing anything.
  T* e = &list[size_t(index++)];
  *e = T{};
  return e;
}

static void resetAttrs(OmGraphic& g) {
  g.fill = OmFillAttr{0, 0, 13, 0xFFFFFF, 0xFFFFFF};
  // Everything but the thickness returns to its default; the thickness carries over from the
  // object before.
  g.line = OmLineAttr{8, 17, 0, 0x82000000u, g.line.thickness};
  g.lineEnds[0] = g.lineEnds[1] = 0;
  g.curved = 0;
  g.external.path[0] = 0;
}

static void Omgr_WriteLineAttr(int force) {
  OmGraphic& g = *om.graphic;
  // Bit 0 of force writes regardless; otherwise attributes equal to those last written are not
  // sent again.
  if (!(force & 1) && g.line == g.lineWritten) return;
  M().OmgrWriteLineAttr(&g.line);
  g.lineWritten = g.line;
}

static void Omgr_WriteFillAttr(int force) {
  OmGraphic& g = *om.graphic;
  if (!(force & 1) && g.fill == g.fillWritten) return;
  M().OmgrWriteFillAttr(&g.fill);
  g.fillWritten = g.fill;
}

// ---- Reading ahead ---------------------------------------------------------------------

// Counts the characters of a call-out's text up to its CALLOUT 0; 0 for none.
static long calloutLength() {
  // Measuring consumes input, so the position is put back before returning and the text can be
  // read again for output.
  OmLookAhead back;
  long c = 0, b = 0;
  while (!Done && ErrType == 0) {
    int ch = omGetIn();
    if (ch < 0) break;
    if (ch != 0) {
      // Blanks and line ends are counted apart, so that they alone do not make a text.
      if (ch == 0x0A || ch == 0x0D || ch == 0x20) b++;
      else c++;
      continue;
    }
    if (!omReadRecord()) break;
    uint8_t code = CCode1;
    if (code == CALLOUT && VifIsZeroRecord()) break;
    if (code == SPEC_UNI || code == MERGTYPE || code == SPECIALC) c++;
    else if (code == TABLEFT || code == TABRIGHT || code == TABCENTR || code == TABDECIM) c += 3;
    else if (code == TABDEF) SkipControl();
    else if (code == VDUNICOD)
      for (unsigned u; (u = GetUnicode()) != 0;) (u == 0x0A || u == 0x0D) ? b++ : c++;
  }
  back.restore();
  // Three spaces give c = 0 and b = 3, hence 0, and the call-out is skipped; "a b" gives 2 + 1 =
  // 3.
  return c ? c + b : 0;
}

static void skipCallout() {
  OmLookAhead back;
  while (!Done && ErrType == 0) {
    int ch = omGetIn();
    if (ch < 0) break;
    if (ch != 0) continue;
    if (!omReadRecord()) break;
    // The characters of a Unicode run must be passed over as a unit, or they would be taken for
    // text bytes and record starts.
    if (CCode1 == VDUNICOD && VdUnicodeIn) SkipUnicode();
    if (CCode1 == CALLOUT && VifIsZeroRecord()) {
      // The closing record is consumed here and does not reach calloutRecord, so the status bits
      // and the code block it would have ended are cleared at this point.
      om.status &= ~kOmGraphicText;
      Om_ClearCodeBlock(CALLOUT, 0);
      return;
    }
  }
  // Reached when no closing record was found: the reading position goes back to where the skip
  // began.
  back.restore();
}

// A frame that does not fit between two page margins: its extent is limited to the
// page less 200 and the margins centre it. The margins are written on the channel
// the frame began on.
static void centreOnPage(OmGraphic& g, int32_t& extent, int32_t pageSize, int32_t& low, int32_t& high) {
  // The frame may already write to its side file, so the current channel is remembered, the page
  // properties go to the outer one, and the side file is selected again.
  int keep = om.channels.current;
  Om_SetOutFile(g.savedChannel, nullptr);
  extent = std::min(extent, pageSize - 200);
  // With a page of 8500 and an extent of 9000, the extent becomes 8300 and both margins 100; an
  // extent of 8000 stays and gets margins of 250.
  low = high = (pageSize - extent) / 2;
  Om_UpdatePageProps();
  Om_SetOutFile(keep, g.sideName);
}

// The extent of the frame read ahead (thousandths of an inch in graphic units),
// then the frame's size, offsets and, when it does not fit, the page margins.
static void scanFrame(OmGraphic& g) {
  OmLookAhead back;
  g.callouts = g.objects = g.rasters = g.epsis = g.externals = g.vOverflow = g.hOverflow = 0;
  g.calloutX = 0;
  // 26000 marks a minimum not yet met and is turned into 0 after the scan; the maxima start at 0,
  // so they cannot become negative.
  long minX = 26000, minY = 26000, maxX = 0, maxY = 0;
  // Estimates used until a FONTSIZE or a text width arrives: line height, character width and
  // characters per line; th and tw are the text's height and right edge, k the characters pending.
  long lh = 150, cw = 94, cpl = 5, th = 0, tw = 0, k = 0;
  bool callout = false, block = false, textSeen = false, arcs = false;
  int topology = 0, lastProp = 1, align = 0;
  long ox = 0, oy = 0, rx = 0, ry = 0;
  int pointNo = 0, sizeNo = 0;
  bool skipObject = false;
  // The scan starts inside the frame, so its own level is already counted; frames nested in it
  // must close before the end record is taken as this one's.
  int nesting = 1;
  // A width of 2000 with characters of 94 gives 21 per line. The floor of 3 also keeps the step in
  // addLines positive, so its loop ends.
  auto recomputeCpl = [&] { cpl = tw && cw ? std::max(tw / cw, 3L) : 5; };
  auto widenX = [&](long x) {
    // A point 10999 or more to the left of the rightmost one is not let in as the new minimum:
    // with maxX at 12000, an x of 1000 leaves minX alone.
    if (x < minX && x > maxX - 10999) minX = x;
    maxX = std::max(maxX, x);
  };
  auto widenY = [&](long y) {
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  };
  auto addLines = [&] {
    // Turns pending characters into wrapped lines: 12 characters at 5 per line run n through 13, 8
    // and 3, adding three lines. An empty line still adds one, since n starts at k + 1.
    for (long n = k + 1; n > 0; n -= cpl) th += lh;
    k = 0;
  };
  while (!Done && ErrType == 0) {
    int c = omGetIn();
    if (c < 0) break;
    if (c != 0) {
      if (!callout && !block) continue;
      // The first character gives the text a height of its own, which the closing CALLOUT tests to
      // tell a filled text box from an empty one.
      if (th == 0) th = 150;
      textSeen = true;
      if ((c >= 0x01 && c <= 0x04) || c == 0x0B || c == 0x0C || (c >= 0x1D && c <= 0x7E)) k++;
      else if (c == 0x08) k--;
      else if ((c == 0x0D || c == 0x0A) && block) addLines();
      continue;
    }
    if (!omReadRecord()) break;
    long v = LControl;
    switch (CCode1) {
      case FRAMETYP:
        if (v) nesting++;
        else if (--nesting == 0) goto end;
        break;
      case FONTSIZE:
        lh = Om_ConvertValue(int16_t(IControl), srcUnits[FONTUNIT], 1000);
        // The average character is taken as 46 percent of the line height: a height of 200 gives a
        // width of 92.
        cw = lh * 46 / 100;
        recomputeCpl();
        break;
      case VDUNICOD:
        for (unsigned u; (u = GetUnicode()) != 0;) {
          if (u == 0x0A || u == 0x0D) {
            if (block) addLines();
          } else {
            k++;
          }
          textSeen = true;
        }
        break;
      case SPEC_UNI: k++; break;
      case MERGTYPE: k += 3; break;
      case OBJ_BORD:
        if (v == 1) {
          g.borderFound = true;
          g.borderPos = prevControlPos;
          SkipControl();
        }
        break;
      case GROBJECT:
        if (v) {
          pointNo = sizeNo = 0;
          skipObject = false;
        } else if (!skipObject) {
          // For these shapes the point is a centre and the size a pair of radii, so they do not
          // widen the extent; at the object's end they are checked against zero and the maxima
          // found so far.
          if (topology == 3 || topology == 5 || topology == 6) {
            if (oy - ry < 0 || oy + ry > maxY) g.vOverflow++;
            if (ox - rx < 0 || ox + rx > maxX) g.hOverflow++;
            arcs = true;
          }
          // lastProp outlives the object, so objects without a FRAMPROP of their own are counted
          // under the kind last named.
          if (lastProp == 2) g.rasters++;
          else if (lastProp == 9) g.epsis++;
          else if (lastProp == 20 || lastProp == 21 || (lastProp >= 24 && lastProp <= 34)) g.externals++;
          else g.objects++;
        }
        break;
      case FRAMPROP:
        if (BControl == 1 || BControl == 2 || BControl == 9 || BControl >= 20) lastProp = BControl;
        break;
      case GRCLOSED:
        topology = int(v);
        // Such an object is left out of the counts and the overflow check; a frame holding nothing
        // else countable will not be started.
        if (v == 2) skipObject = true;
        break;
      case GRPOINT: {
        long x = gconv(LControl), y = gconv(YControl);
        // The first point of a call-out is just its anchor; its reach is known once the text has
        // been counted, at the closing record.
        if (callout && pointNo == 0) {
          ox = x;
          oy = y;
        } else if (topology == 3 || topology == 5 || topology == 6) {
          ox = x;
          oy = y;
        } else {
          if (pointNo == 0) ox = x, oy = y;
          // With support bit 8, a negative x in a text box does not widen the frame; anchorX may
          // later shift such positions by the page width.
          if (!(block && x < 0 && (om.support & 8))) widenX(x);
          widenY(y);
        }
        pointNo++;
        break;
      }
      case GRSIZE: {
        long w = gconv(LControl), h = gconv(YControl);
        if (topology == 3 || topology == 5 || topology == 6) {
          rx = w;
          ry = h;
        } else if (sizeNo == 0) {
          maxY = std::max(maxY, oy + h);
          // In a text box the first size sets where lines wrap, so the characters per line must be
          // worked out again; elsewhere it widens the extent directly.
          if (block) {
            tw = ox + w;
            recomputeCpl();
          } else {
            widenX(ox + w);
          }
        }
        sizeNo++;
        break;
      }
      case PAGEHIGH:
        if (!block) maxY = std::max(maxY, oy + gconv(v));
        break;
      case PAGEWIDE: {
        long w = std::min(gconv(v), long(om.page.width));
        if (block) {
          tw = ox + w;
          recomputeCpl();
        } else {
          maxX = std::max(maxX, ox + w);
        }
        break;
      }
      case ALIGNTYP:
        if (callout) align = BControl;
        break;
      case CALLOUT:
        if (v == 1) {
          callout = true;
          align = 0;
          ox = oy = 0;
          k = 0;
          pointNo = 0;
        } else if (v == 3) {
          block = true;
          th = tw = 0;
          cpl = 5;
          pointNo = 0;
        } else if (v == 0 || v == 2) {
          // Clears what was gathered before any text was seen, so an empty call-out or box adds
          // nothing to the extent.
          if (!textSeen) th = k = 0;
          if (v == 0 && callout && k > 0) {
            g.callouts++;
            // Two spare characters are allowed: 10 characters at 94 give 1128. The left edge then
            // lies a full width, half a width or nothing before the anchor, by alignment.
            long w = (k + 2) * cw;
            long left = align == 1 ? ox - w : align == 2 ? ox - w / 2 : ox;
            minX = std::min(minX, left);
            maxX = std::max(maxX, ox + w);
            maxY = std::max(maxY, oy + lh + 50);
            minY = std::min(minY, oy - lh - 50);
          } else if (v == 0 && block && th > 0) {
            g.callouts++;
            tw += 200;
            th += 150;
            // The last line has no line end to count it, so the pending characters are added here
            // before the height is compared.
            addLines();
            maxX = std::max(maxX, tw);
            maxY = std::max(maxY, th + oy);
          }
          if (v == 0) callout = block = textSeen = false;
        }
        break;
      default:
        break;
    }
  }
end:
  // A clipped frame keeps its stated size and its points stay unshifted; the estimate is dropped.
  if (g.clipping) {
    g.xOffset = g.yOffset = 0;
    back.restore();
    return;
  }
  if (minX == 26000) minX = 0;
  if (minY == 26000) minY = 0;
  // Small drawings with arcs get extra room, since the radii were not added to the extent: a width
  // of 900 moves minX out by 300, one of 5000 by 200.
  if (arcs && !inHOF) {
    long dx = maxX - minX, dy = maxY - minY;
    if (dx <= 999) minX -= 300;
    else if (dx <= 6999) minX -= 200;
    if (dy <= 499) minY -= 300;
    else if (dy <= 999) minY -= 250;
    else if (dy <= 5999) minY -= 150;
  }
  // Width.
  long pw = om.page.width;
  long d = maxX - minX, cwid = g.frameWidth;
  // Half an inch of the page is held back. A drawing narrower than that limit gets 100 added to
  // its width and starts 50 further left, which leaves 50 on each side.
  if (d < pw - thou(500)) {
    cwid = d + 100;
    if (contentsWidth || g.frameWidth < d) {
      g.frameWidth = int32_t(cwid);
      minX -= 50;
    } else if (d < g.frameWidth && minX > 0) {
      // Centres a narrower drawing in a wide frame: width 5000, drawing 3000 and minX 2500 give
      // 1500, so the drawing starts 1000 in. With minX at 500 there is less to take, and half of
      // it, 250, is used.
      long diff = g.frameWidth - d;
      minX = minX < diff ? minX / 2 : minX - diff / 2;
      cwid = g.frameWidth;
    }
  } else {
    g.frameWidth = int32_t(pw - thou(500));
    minX -= 50;
    cwid = g.frameWidth;
  }
  // cwid is what the drawing needs, and the comparison uses the width left between the current
  // margins; a frame that fits leaves the page alone.
  if (pw - om.page.right - om.page.left < cwid) centreOnPage(g, g.frameWidth, om.page.width, om.page.left, om.page.right);
  // Omgr_ReadPoint adds this offset to each x, so the chosen left edge lands on 0.
  g.xOffset = int32_t(-minX);
  // Height.
  long e = maxY - minY;
  long ph = om.page.height;
  if (inHOF) {
    g.frameHeight = int32_t(std::min(e, 3000L));
  } else if (e >= ph - 100) {
    // The excess is cut half from the top and half from the bottom: 11200 on a page of 11000 is
    // 300 too tall, so 150 goes at each end and 10900 remains.
    long excess = e - (ph - 100);
    maxY -= excess / 2;
    minY += excess / 2;
    e = maxY - minY;
    g.frameHeight = int32_t(e);
  }
  long base = minY;
  if (contentsHeight && !inHOF) {
    g.frameHeight = int32_t(e + 300);
    // 300 is added to the height and the base lies 150 above the drawing, so the room is shared
    // evenly.
    base = minY - 150;
  } else {
    // The tests below compare with the stated height, kept in gh, because g.frameHeight is changed
    // along the way.
    long gh = g.frameHeight;
    if (e < gh) {
      if (arcs && minY > 0) {
        minY = minY < gh - e ? minY / 2 : minY - (gh - e) / 2;
        e = maxY - minY;
      }
      if (minY < 0) {
        // A drawing reaching above 0 gives up half the unused height: stated 3000 and needed 2000
        // gives 2500.
        g.frameHeight = int32_t(gh - (gh - e) / 2);
        minY -= 50;
      } else if (minY > 499 || e >= gh + 600) {
        long h = minY / 2;
        if (e < gh - h) {
          g.frameHeight = int32_t(gh - h);
          e += h;
          minY = h;
        } else {
          g.frameHeight = int32_t(gh + minY + 100);
          e += minY + 100;
          minY = 0;
        }
      }
      // These steps start from gh again and replace a height set just above: stated 5000 and
      // needed 3000 gives 4400. The largest gap must be tested first.
      if (e < gh - 1000) g.frameHeight = int32_t(gh - 600);
      else if (e < gh - 750) g.frameHeight = int32_t(gh - 400);
      else if (e < gh - 500) g.frameHeight = int32_t(gh - 200);
      base = minY;
    } else if (e > gh) {
      // Low drawings with arcs get more room than others: an extent of 300 becomes a height of
      // 1100, where one without arcs would get 600.
      if (e <= 399 && arcs) {
        g.frameHeight = int32_t(e + 800);
        base = minY <= 100 ? minY : minY <= 300 ? minY - 75 : minY - 200;
      } else if (e <= 599 && arcs) {
        g.frameHeight = int32_t(e + 500);
        base = minY <= 100 ? minY : minY <= 200 ? minY - 75 : minY - 100;
      } else {
        g.frameHeight = int32_t(e + 300);
        base = minY < 76 ? minY : minY <= 150 ? minY - 50 : minY - 75;
      }
    } else if (inHOF || minY < 1) {
      base = minY;
    } else if (g.hAlign != 14 && g.hAlign != 15) {
      // The more space lies above the drawing, the more of it is kept, up to 200; a minY of 500
      // gives a base of 350.
      base = minY <= 200 ? minY : minY <= 400 ? minY - 75 : minY <= 600 ? minY - 150 : minY - 200;
    } else {
      base = minY - 50;
      g.frameHeight = int32_t(e + 100);
      if (base + maxY < g.frameHeight) g.frameHeight = int32_t(base + maxY + 100);
    }
  }
  // Must follow all changes to the height, since it compares the final value with the room between
  // the margins.
  if (ph - om.page.top - om.page.bottom < g.frameHeight)
    centreOnPage(g, g.frameHeight, om.page.height, om.page.top, om.page.bottom);
  g.yOffset = int32_t(-base);
  back.restore();
}

// ---- Frame ----------------------------------------------------------------------------------

static void initGraphic() {
  // A frame record is already open: it is kept and output returns to its side file, with no second
  // record or file number.
  if (om.graphic) {
    Om_SetOutFile(1, om.graphic->sideName);
    return;
  }
  graphicRec.reset(new (std::nothrow) OmGraphic());
  om.graphic = graphicRec.get();
  if (!om.graphic) {
    ReportError(VD_ERR_MEMORY);
    return;
  }
  OmGraphic& g = *om.graphic;
  Om_InitializeBorder();
  // Must be noted before the side file is selected; centreOnPage and the end of the frame go back
  // to this channel.
  g.savedChannel = om.channels.current;
  g.frameWidth = g.frameHeight = int32_t(thou(1000));
  g.align6 = 6;
  g.fill = OmFillAttr{0, 0, 13, 0xFFFFFF, 0xFFFFFF};
  g.line = OmLineAttr{8, 17, 0, 0x82000000u, 0};
  contentsHeight = contentsWidth = 0;
  M().OmgrGetFileExt(&g);
  // The callback fills a fixed array, so the last byte is forced to zero before it is read as a
  // string. An empty extension means no side file, and output stays on the current channel.
  g.ext[sizeof g.ext - 1] = 0;
  if (g.ext[0]) {
    char dir[kVdPathMax] = "", base[kVdPathMax] = "";
    const char* target = OutFileName ? OutFileName : "";
    GetPathFileName(dir, target);
    GetBaseFileName(base, target, sizeof base);
    if (char* dot = strrchr(base, '.')) *dot = 0;
    char number[16];
    // The side file takes the output's folder and base name plus a running number: for an output
    // "report.txt" and a count of 2, the name is "report003." and the extension.
    snprintf(number, sizeof number, "%03d", om.graphicFileCount + 1);
    std::string side = std::string(dir) + base + number + "." + g.ext;
    omCopy(g.sideName, side.c_str());
    om.graphicFileCount++;
    Om_SetOutFile(1, g.sideName);
    M().OmgrInitGraphic();
  }
  g.pointIndex = 0;
}

static void startGraphic() {
  OmGraphic& g = *om.graphic;
  // Must come first: the callback below is given the record with size, offsets and counts already
  // settled. If nothing drawable was counted, the rest is skipped and the frame stays unstarted.
  scanFrame(g);
  if (g.callouts || g.objects || g.rasters || g.epsis || g.externals) {
    M().OmgrStartGraphic(&g);
    om.status = (om.status & ~OMS_GR_STARTED1) | OMS_GR_STARTED2;
    g.pointIndex = g.sizeIndex = 0;
  } else {
    SkipControl();
  }
}

static void defineDueGroup(bool withRotation) {
  OmGraphic& g = *om.graphic;
  // A group is defined late, when its first object or inner group arrives, because its fill
  // attributes come after its opening record. Clearing the due bit keeps it from being defined
  // twice.
  if (omStatus(OMS_POLYGROUP_DUE) && !g.polyGroups.empty()) {
    Omgr_WriteLineAttr(0);
    Omgr_WriteFillAttr(0);
    OmPolyGroup& p = g.polyGroups.back();
    p.pattern = g.fill.pattern;
    p.xpattern = g.fill.xpattern;
    p.colour = g.fill.colour;
    if (withRotation) p.rotation = g.rotation;
    M().OmgrDefineGroup(2, &p);
    om.status &= ~OMS_POLYGROUP_DUE;
  } else if (omStatus(OMS_GROUP_DUE)) {
    M().OmgrDefineGroup(1, nullptr);
    om.status &= ~OMS_GROUP_DUE;
  }
}

static void addGroup(int kind) {
  OmGraphic& g = *om.graphic;
  // The first group starts the graphic. If startGraphic found nothing to draw, no group is opened
  // and the records that follow still count as frame records.
  if (g.groups.empty() && !omStatus(OMS_GR_STARTED2)) {
    startGraphic();
    if (!omStatus(OMS_GR_STARTED2)) return;
  }
  defineDueGroup(true);
  try {
    if (kind == 2) {
      // Pattern 0 and xpattern 13 mean no fill of the group's own; writeObject tests for just
      // these values.
      g.polyGroups.push_back(OmPolyGroup{0, 13, 0xFFFFFF, 0});
      om.status |= OMS_POLYGROUP_DUE;
    } else {
      om.status |= OMS_GROUP_DUE;
    }
    M().OmgrStartGroup(kind);
    g.groups.push_back(kind);
  } catch (const std::bad_alloc&) {
    ReportError(VD_ERR_MEMORY);
  }
}

static void removeGroup() {
  OmGraphic& g = *om.graphic;
  om.status &= ~OMS_POLYGROUP_DUE;
  if (g.groups.empty()) return;
  // groups holds the nesting order and polyGroups the data of kind 2 alone, so the two must be
  // popped in step.
  if (g.groups.back() == 2 && !g.polyGroups.empty()) {
    M().OmgrEndPolyGroup(&g.polyGroups.back());
    g.polyGroups.pop_back();
    g.pointIndex = 0;
  } else {
    M().OmgrEndGroup();
  }
  g.groups.pop_back();
}

static void processGroup(int kind) {
  OmGraphic& g = *om.graphic;
  // A closing record, kind 0, still goes through, so groups opened before the property was met are
  // closed.
  if (g.skipGroups && kind) {
    SkipControl();
    return;
  }
  if (kind) {
    defineDueGroup(false);
    addGroup(kind);
  } else {
    removeGroup();
  }
}

static bool polyGroupOpen() { return !om.graphic->polyGroups.empty(); }

static void initObject() {
  OmGraphic& g = *om.graphic;
  g.rotation = 0;
  // In an open polygon group the points run on from object to object, so that separate lines can
  // be joined into one closed outline.
  if (!(polyGroupOpen() && !omStatus(OMS_CALLOUT))) g.pointIndex = 0;
  g.sizeIndex = 0;
  om.status |= OMS_NEW_OBJECT;
  // Must precede resetAttrs: the due group copies the fill gathered so far, which the reset would
  // wipe.
  defineDueGroup(false);
  resetAttrs(g);
  if (g.kind == kOmKindRaster) {
    g.raster.counter = 0;
    M().OmgrInitRaster();
  } else if (g.kind == kOmKindEpsi) {
    // Negative kinds, set for external files, are left as they are, so the closing record still
    // finds them; other kinds fall back to 0.
    M().OmgrInitEpsi();
  } else if (g.kind >= 0) {
    g.kind = 0;
  }
}

static void writeObject(int n) {
  OmGraphic& g = *om.graphic;
  if (polyGroupOpen()) {
    const OmPolyGroup& p = g.polyGroups.back();
    // A member without a line of its own takes the group's fill colour for a thin line; the
    // colour's role bit is moved from fill to line.
    if (p.pattern && (g.line.pattern == 0 || g.line.pattern == 13)) {
      g.line.colour = (p.colour & ~VIFCOLOR_FILL) | VIFCOLOR_LINE;
      g.line.pattern = p.pattern;
      g.line.style = 8;
      g.line.thickness = 1;
    }
    if (p.xpattern != 13 && (g.line.xpattern == 13 || g.line.colour == 0xFFFFFF)) {
      g.line.xpattern = p.xpattern;
      g.line.colour = (p.colour & ~VIFCOLOR_FILL) | VIFCOLOR_LINE;
      g.line.style = 8;
      g.line.thickness = 1;
    }
  }
  Omgr_WriteLineAttr(0);
  // Nothing is left to write at the object's end: GRFILE has already passed this kind to
  // Omgr_ProcessEpsi.
  if (g.kind == kOmKindEpsi) {
  } else if (g.kind == kOmKindRaster) {
    Omgr_ProcessRaster();
  } else if (g.kind < 0) {
    M().OmgrProcessExtFile(&g.external);
  } else if (g.curved) {
    int kind = g.kind;
    // These kinds are drawn without a fill, so the flag must be set before the fill attributes are
    // written.
    if (kind == 3 || kind == 7 || kind == kOmKindSpline) g.fill.noFill = 1;
    Omgr_WriteFillAttr(0);
    switch (kind) {
      case 1: M().OmgrWriteEllipse(); break;
      case 2: M().OmgrWriteIlArc(); break;
      case 3: M().OmgrWriteEllArc(); break;
      case 4:
        // The corner size is read from the first size element, so its presence is checked first; a
        // zero or missing one writes nothing.
        if (g.sizeIndex > 0 && g.sizes[0].width > 0 && g.sizes[0].height > 0) M().OmgrWriteRoundRect();
        break;
      case 5: M().OmgrWritePie(); break;
      case 6: M().OmgrWriteChord(); break;
      case 7: case 8: M().OmgrWriteBezier(kind, n); break;
      case kOmKindSpline: case kOmKindSpline + 1: M().OmgrWriteSpline(kind, n); break;
      default: break;
    }
    g.pointIndex = 0;
  } else if (g.kind == 0 || (g.kind == 1 && n < 3)) {
    g.fill.noFill = 1;
    Omgr_WriteFillAttr(0);
    // The count is tested first so that points[n - 1] is not touched on an empty list.
    bool closes = n >= 2 && g.points[size_t(n - 1)] == g.points[0];
    if (!polyGroupOpen() || n < 2 || !closes) {
      // The points are not cleared here, so in a polygon group the next line adds to them. Lines
      // A-B, B-C and C-A collect A, B, C, A; the last one closes the outline, which is then
      // written as a filled polygon.
      M().OmgrWritePoly(g.kind, n);
    } else {
      const OmPolyGroup& p = g.polyGroups.back();
      g.fill.noFill = 0;
      g.rotation = p.rotation;
      g.fill.pattern = p.pattern;
      g.fill.xpattern = p.xpattern;
      g.fill.colour = p.colour;
      Omgr_WriteFillAttr(0);
      M().OmgrWritePoly(1, n);
      g.pointIndex = 0;
    }
  } else if (g.kind == 1) {
    Omgr_WriteFillAttr(0);
    M().OmgrWritePoly(1, n);
    g.pointIndex = 0;
  }
  // Otherwise the next object could be written with this one's file.
  g.external.path[0] = 0;
  g.external.link = 0;
}

// ---- Points ---------------------------------------------------------------------------------

static void anchorX(OmGraphic& g, int32_t& x) {
  if (!(om.support & 8) || !Om_IsInCodeBlock(CALLOUT, 0)) return;
  // The comparison uses the x remembered before any shift, not the value being changed, so a point
  // can still be classed after it has moved.
  if (g.calloutX < om.farLeft) x = x + om.farLeftShift - om.page.width;
  else if (g.calloutX < om.centreLeft) x = x + om.centreShift - om.page.width / 2;
}

void Omgr_ReadPoint(OmPoint* p) {
  OmGraphic& g = *om.graphic;
  p->x = int32_t(gconv(LControl) + g.xOffset);
  p->y = int32_t(gconv(YControl) + g.yOffset);
  // Must run before anchorX, which reads calloutX and changes the x it is given.
  if (inTextState() && (om.support & 8)) g.calloutX = p->x;
  anchorX(g, p->x);
}

static void pageWidthInText(long w) {
  Om_PageRecord(PAGEWIDE, w);
  OmGraphic& g = *om.graphic;
  // A frame inside a footnote has no geometry (its points are passed over): its
  // text's page needs no point to hang from.
  if ((om.support & 8) && !inFootnote()) {
    if (g.pointIndex == 0) CreateErrMsgFile(9, "Graphic Points List Error!\n", OutFileName);
    else anchorX(g, g.points[0].x);
  }
}

static void readSize(OmSize* s) {
  s->width = int32_t(gconv(LControl));
  s->height = int32_t(gconv(YControl));
  // The size of a text box also serves as the page size for the text inside it.
  if (inTextState()) {
    pageWidthInText(s->width);
    Om_PageRecord(PAGEHIGH, s->height);
  }
}

static void pointRecord() {
  OmGraphic& g = *om.graphic;
  OmPoint* e = nextElement(g.points, g.pointIndex);
  if (!e) return;
  if (g.kind == kOmKindRaster) {
    Omgr_ReadRasterPt(e);
    return;
  }
  Omgr_ReadPoint(e);
  // The first point of a new object is compared with the last point of the one before. If the line
  // does not go on from there, this point becomes the start against which closing is tested.
  if (omStatus(OMS_NEW_OBJECT)) {
    if (polyGroupOpen() && g.pointIndex > 1) {
      const OmPoint& prev = g.points[size_t(g.pointIndex - 2)];
      if (prev.x != e->x || (prev.y != e->y && g.kind == 0)) g.points[0] = *e;
    }
    om.status &= ~OMS_NEW_OBJECT;
  }
  // Repeated points are dropped for plain lines and polygons but kept for text, where a point is
  // an anchor and its position in the list counts.
  if (inTextState()) return;
  if (!g.curved && (g.kind == 0 || g.kind == 1) && g.pointIndex >= 2 &&
      g.points[size_t(g.pointIndex - 2)] == *e)
    g.pointIndex--;
}

// ---- Call-outs ----------------------------------------------------------------------------

// While the text of a call-out or text box is read (a nested pass of the main
// loop), the frame's end record can only be met there when the text was left open.
static bool calloutTextOpen = false;
// Carries the news out of the nested pass: set where the end record is met, read and cleared by
// calloutRecord, which then ends the frame in turn.
static bool frameEndInText = false;

bool Omgr_EndFrameInText() {
  // False tells the caller that no text was open and that nothing was done here.
  if (!calloutTextOpen) return false;
  ReportLoss("A text box's text was not closed before its frame ends: it was closed there.\n");
  M().OmgrEndGrTextContent();
  frameEndInText = true;
  Om_EndPass();
  return true;
}

// 1 when the record ended the frame as well.
static int calloutRecord() {
  OmGraphic& g = *om.graphic;
  switch (BControl) {
    case 1:
      if ((g.calloutLength = calloutLength()) != 0) {
        initObject();
        // initObject sets the new-object bit, so it is cleared after that call; a text's anchor
        // must not be tested as the next point of a polygon.
        om.status = (om.status & ~OMS_NEW_OBJECT) | OMS_CALLOUT;
        // initObject keeps the points while a polygon group is open, and the call-out bit was not
        // yet set then, so the list is restarted here.
        g.pointIndex = 0;
        om.page.width = g.frameWidth;
        M().OmgrInitTextString();
        Om_SetCodeBlock(CALLOUT, 0);
      } else {
        skipCallout();
      }
      break;
    case 3:
      if (inFootnote()) break;
      Om_SetCodeBlock(CALLOUT, 0);
      initObject();
      om.status = (om.status & ~OMS_NEW_OBJECT) | OMS_TEXTBLOCK;
      // The text is measured just when the module accepts the text box; if it refuses, or the text
      // is empty, everything up to the closing record is passed over.
      if (!(M().OmgrInitMicrodoc() && (g.calloutLength = calloutLength()) != 0)) skipCallout();
      break;
    case 2:
      Omgr_WriteLineAttr(0);
      if (omStatus(OMS_CALLOUT)) {
        om.status |= OMS_CALLOUT_TEXT;
      } else {
        om.status |= OMS_TEXTBLOCK_TEXT;
        Omgr_WriteFillAttr(0);
      }
      // The opening bits give way to the text bits, so points and sizes met from here on no longer
      // count as the box's geometry.
      om.status &= ~(OMS_CALLOUT | OMS_TEXTBLOCK);
      M().OmgrStartGrTextContent();
      calloutTextOpen = true;
      frameEndInText = false;
      Om_ReadInputNested();
      calloutTextOpen = false;
      if (Om_PassCut() && ErrType == 0) {
        // The source ends inside the text: what was read is kept as the frame's.
        ReportCutSource("inside the text of a text box");
        M().OmgrEndGrTextContent();
      }
      om.status &= ~kOmGraphicText;
      g.pointIndex = 0;
      Om_ClearCodeBlock(CALLOUT, 0);
      if (frameEndInText) {
        frameEndInText = false;
        return 1;
      }
      break;
    case 0:
      M().OmgrEndGrTextContent();
      Om_ClearCodeBlock(CALLOUT, 0);
      g.rotation = 0;
      break;
    default:
      break;
  }
  return 0;
}

// ---- Frame records --------------------------------------------------------------------------

static int16_t toAngle(int v) {
  // 400 becomes 40 and -400 becomes -40. One turn is taken off at most, so 800 gives 440 and is
  // held at 359.
  if (v > 359) v -= 360;
  else if (v < -359) v += 360;
  return int16_t(std::clamp(v, -359, 359));
}

static void colourInFrame(uint32_t value) {
  OmGraphic& g = *om.graphic;
  uint32_t c;
  if (value & VIFCOLOR_PALETTE) {
    int r, gr, b;
    IdentifyRgbColor(value, &r, &gr, &b);
    // Red goes into the low byte and blue into the third: pure red is 0x0000FF. A value with
    // neither a palette nor an RGB flag is ignored.
    c = uint32_t(r) | uint32_t(gr) << 8 | uint32_t(b) << 16;
  } else if (value & VIFCOLOR_RGB) {
    c = value & 0xFFFFFF;
  } else {
    return;
  }
  uint32_t roles = value & 0x1F000000u;
  if (value & (VIFCOLOR_TEXT | VIFCOLOR_LINE)) g.line.colour = c | roles;
  else if (value & VIFCOLOR_FILL) g.fill.colour = c | roles;
  else if (value & VIFCOLOR_BACKGROUND) g.fill.background = c | roles;
}

static void extendedInFrame(bool inBorder) {
  OmGraphic& g = *om.graphic;
  int v = Control[3];
  switch (CCode2) {
    case HORIZREF: g.hRef = uint8_t(v); break;
    case VERTREF: g.vRef = uint8_t(v); break;
    case XLPATTRN:
      if (inBorder) Om_ParseControl();
      break;
    case XFPATTRN:
      if (v > 53) v = 13;
      else if (inBorder) Om_ParseControl();
      else g.fill.xpattern = uint8_t(v);
      break;
    case CAPTION:
      if (v == 1) {
        g.captionFound = true;
        g.captionPos = prevControlPos;
        Om_SetCodeBlock(VIF_EXTENDED, CAPTION);
      } else if (v == 2) {
        SkipControl();
        Om_ClearCodeBlock(VIF_EXTENDED, CAPTION);
      } else if (v == 0) {
        Om_ClearCodeBlock(VIF_EXTENDED, CAPTION);
      }
      break;
    case WRAP:
      if (v > 1) {
        // Two independent settings share this record: 8 and values above 9 go to the second slot,
        // 2 to 7 and 9 to the first, so one does not overwrite the other.
        if (v == 8 || v > 9) g.wrap[1] = uint8_t(v);
        else g.wrap[0] = uint8_t(v);
      }
      break;
    case EOLSTYLE:
      g.lineEnds[0] = LControl;
      g.lineEnds[1] = YControl;
      break;
    case LCAP_VAL:
      if (v == 1) M().OmgrInitLineCapVal();
      break;
    case ANCHTYPE:
      if (v >= 1 && v <= 3) g.anchor = uint8_t(v);
      break;
    case CLIPPING:
      g.clipping = v;
      // Old distances are dropped with each CLIPPING record, so the sides must follow it; a side
      // not named cuts 0.
      memset(g.clip, 0, sizeof g.clip);
      break;
    case CLIPSIDE: {
      // A record too short for the distance is a damaged stream (error 4), not
      // a side that cuts nothing.
      int code = 0;
      int32_t distance = 0;
      if (VifClipSide(code, distance))
        g.clip[code == 1 ? 0 : code == 4 ? 1 : code == 8 ? 2 : 3] = int32_t(gconv(distance));
      break;
    }
    case LINKPROP:
      if (v >= 20 && v <= 37) g.external.format = v;
      break;
    case LINKFILE:
      omCopy(g.external.path, SControl + 1);
      if (g.kind != kOmKindRaster && g.kind != kOmKindEpsi) g.kind = kOmKindExternal;
      g.external.link = 1;
      break;
    default:
      break;
  }
}

static void storeFrameAlign(int v) {
  OmGraphic& g = *om.graphic;
  if ((v >= 0 && v <= 3) || v == 17 || v == 18) {
    g.vAlign = uint8_t(v);
    // Vertical values and 4 to 6 set a wrap mode just where none is set yet, while horizontal ones
    // replace it: 2 followed by 9 gives mode 3, then 5.
    if (g.wrapMode == 0) g.wrapMode = 3;
  } else if (v >= 4 && v <= 6) {
    g.align6 = uint8_t(v);
    if (g.hAlign == 0) g.hAlign = 9;
    if (g.wrapMode == 0) g.wrapMode = 3;
  } else if ((v >= 8 && v <= 10) || v == 16) {
    g.hAlign = uint8_t(v);
    g.wrapMode = 5;
  } else if (v == 14) {
    g.hAlign = 14;
    g.wrapMode = 9;
  } else if (v == 15) {
    g.hAlign = 15;
    g.wrapMode = 2;
  }
}

// One record inside a frame; 1 when it ends the frame.
static int processGrControl() {
  // The zero byte that starts the record has already been read, so its position is one back. It
  // must be taken before the record itself is read; the caption position relies on it.
  prevControlPos = Itell() - 1;
  if (!omReadRecord()) return 0;
  OmGraphic& g = *om.graphic;
  bool inBorder = Om_IsInCodeBlock(OBJ_BORD, 0);
  // Until a group is open, alignment, point and size records describe the frame itself; afterwards
  // they belong to its text and objects.
  bool groupBegun = !g.groups.empty();
  long v = LControl;
  switch (CCode1) {
    case FONTATTR: case SUPERSUB: case STRIKOUT: case MARKINS: case MARKDEL:
      Om_SetFontAttr(int(v), CCode1);
      break;
    case UNDERSCR:
      Om_SetFontAttr(v > 2 ? 1 : int(v), UNDERSCR);
      break;
    case FONTNAME: Om_FontFace(SControl); break;
    case FONTSIZE: M().OmFontSize(int16_t(IControl)); break;
    case VDUNICOD:
      M().OmgrWriteUnicodeStream();
      // If the callback left part of the run unread, it is passed over here so the next read
      // starts at a record or text byte.
      if (VdUnicodeIn) SkipUnicode();
      break;
    case SPEC_UNI: M().OmgrWriteSpecUni(IControl); break;
    case COLOR:
      if (inBorder) Om_ParseControl();
      else colourInFrame(uint32_t(v));
      break;
    case ANUMLPRE: case ANUMLSUF: case ANUMLDIS: case ANUMVAL: case ANUMREF: case ANUMTAG:
    case ANUMBER: case ANUMDEF: case ANUMLEV: case ANUMSYM: case ANUMSET: case ANUMPRE:
    case ANUMSUF: case ANUMDIS: case OBJ_BORD: case B_SHADOW: case B_TYPE: case B_FLAGS:
      Om_ParseControl();
      break;
    case ALIGNTYP:
      if (inFootnote()) break;
      if (groupBegun) {
        int a = BControl;
        if (a == 7 || (a == 1 && omStatus(OMS_PARA_OPEN))) {
          M().OmWriteParaAlignment(a, om.leader);
        } else {
          if (a > 3) a = 0;
          om.currentFormat.paraAlign = int16_t(a);
          M().OmWriteAlignType(a);
        }
      } else {
        storeFrameAlign(BControl);
      }
      break;
    case FRAMETYP:
      if (v == 0) return 1;
      SkipControl();
      break;
    case GROUPTYP: processGroup(int(v)); break;
    case GROBJECT:
      if (v) initObject();
      else writeObject(g.pointIndex);
      break;
    case CALLOUT:
      if (calloutRecord()) return 1;
      break;
    // 0 and 13 are kept as given; any other border value is stored as 17.
    case BORDER: g.line.pattern = (v == 0 || v == 13) ? uint8_t(v) : 17; break;
    case PATTERN:
      if (v > 20) break;
      if (inBorder) {
        Om_ParseControl();
      } else {
        g.fill.pattern = uint8_t(v);
        if (v == 0) g.fill.noFill = 1;
      }
      break;
    case GRPOINT:
      if (inFootnote()) break;
      if (!groupBegun) {
        g.frameX = int32_t(gconv(LControl));
        g.frameY = int32_t(gconv(YControl));
      } else {
        pointRecord();
      }
      break;
    case GRSIZE:
      if (inFootnote()) break;
      if (!groupBegun) {
        g.frameWidth = int32_t(gconv(LControl));
        g.frameHeight = int32_t(gconv(YControl));
      } else if (OmSize* s = nextElement(g.sizes, g.sizeIndex)) {
        if (g.kind == kOmKindRaster) Omgr_ReadRasterSize(s);
        else readSize(s);
      }
      break;
    case GRSCALE:
      // Each angle is the low 16 bits taken as signed, so 0xFFF6 is -10.
      g.scale[0] = toAngle(int16_t(v & 0xFFFF));
      g.scale[1] = toAngle(int16_t(YControl & 0xFFFF));
      break;
    case GRROTATE: g.rotation = toAngle(int16_t(IControl)); break;
    case GRTHICK:
      if (inBorder) {
        Om_ParseControl();
        break;
      }
      g.line.thickness = v;
      if (v == 0) {
        g.line.pattern = 0;
        g.line.xpattern = 13;
      }
      break;
    case TINTVAL: g.fill.noFill = v == 0; break;
    case LINEPROP:
      if (v == 2) {
        g.curved = 1;
        // A curve does not join the lines collected so far, so the group's points are dropped
        // before its first point arrives.
        if (omStatus(OMS_NEW_OBJECT) && polyGroupOpen()) g.pointIndex = 0;
      } else if (v >= 8 && v <= 23) {
        g.line.style = uint8_t(v);
      }
      break;
    case GRCLOSED:
      g.kind = int32_t(v);
      // The order of records picks the curve: after the points of a curved object, the value is
      // moved into the spline kinds; before them, it is kept as it stands.
      if (g.curved && g.pointIndex > 0 && !omStatus(OMS_NEW_OBJECT)) g.kind += kOmKindSpline;
      else if (omStatus(OMS_NEW_OBJECT) && g.kind && polyGroupOpen()) g.pointIndex = 0;
      break;
    case FRAMPROP:
      if (inFootnote()) break;
      switch (v) {
        case 1: g.kind = 0; break;
        case 2: g.kind = kOmKindRaster; break;
        case 9: g.kind = kOmKindEpsi; break;
        case 5: g.skipGroups = 1; break;
        // This and case 8 take effect only if met before the first group, since scanFrame reads
        // them when that group starts the graphic.
        case 7: contentsHeight = 1; break;
        case 8: contentsWidth = 1; break;
        case 12: g.external.link = 1; break;
        default:
          if (v >= 20 && v <= 36) {
            g.kind = kOmKindExternal;
            g.external.format = int(v);
          }
          break;
      }
      if (v == 1 || v == 2 || v == 9 || (v >= 20 && v <= 36)) {
        g.external.link = 0;
        g.pointIndex = 0;
      }
      break;
    case GRFILE:
      if (g.kind == kOmKindRaster) Omgr_ReadRasFilename();
      else if (g.kind == kOmKindEpsi) Omgr_ProcessEpsi(SControl);
      else omCopy(g.external.path, SControl);
      break;
    case PAGEHIGH: {
      long h = gconv(v);
      Om_PageRecord(PAGEHIGH, omConv(PAGEUNIT, v));
      if (inTextState()) {
        // A width and a height record may come in either order; the first to arrive makes the
        // element, the second fills in the other half. Without memory the list may stay empty,
        // hence the next test.
        if (g.sizeIndex == 0) nextElement(g.sizes, g.sizeIndex);
        if (!g.sizes.empty()) g.sizes[0].height = int32_t(h);
      }
      break;
    }
    case PAGEWIDE: {
      long w = gconv(v);
      pageWidthInText(omConv(PAGEUNIT, v));
      if (inTextState()) {
        if (g.sizeIndex == 0) nextElement(g.sizes, g.sizeIndex);
        if (!g.sizes.empty()) g.sizes[0].width = int32_t(w);
      }
      break;
    }
    case TMARGIN: case BMARGIN: case LMARGIN:
      Om_PageRecord(CCode1, omConv(PAGEUNIT, v));
      break;
    case RMARGIN: {
      // The right margin of a frame's text must not alter the outer margin, so the value is put
      // back after the call.
      int32_t keepOuter = om.page.outer;
      Om_PageRecord(RMARGIN, omConv(PAGEUNIT, v));
      om.page.outer = keepOuter;
      break;
    }
    case TBLOBJ: SkipControl(); break;
    case MERGTYPE: M().OmgrWriteMerge(BControl); break;
    case SPECIALC: M().OmgrWriteSpecString(SControl); break;
    case MATHDESC:
      if (v) SkipControl();
      break;
    case PROGSPEC:
      if (g.kind == kOmKindRaster) Omgr_ReadRasterID();
      break;
    case VIF_EXTENDED: extendedInFrame(inBorder); break;
    default: break;
  }
  return 0;
}

static void procGraphicBody(int flags) {
  inHOF = (flags & 2) != 0;
  int result = 0;
  while (!Done && ErrType == 0) {
    int c = omGetIn();
    if (c < 0) break;
    if (c != 0) continue;
    if ((result = processGrControl()) != 0) break;
  }
  // Gets 1 when a record ended the frame and 0 when the input ran out or an error stopped it. It
  // must run while the side file is still selected and the record exists.
  M().OmgrTerminateGraphic(result);
  // savedChannel lives in the record, so the channel is restored before the record is freed.
  if (om.graphic) Om_SetOutFile(om.graphic->savedChannel, nullptr);
  Omgr_FreeGraphic();
  Om_EndTableAsText();
  // Clears the nine status bits from 21 to 29 in one go, so nothing set for this frame reaches the
  // next.
  om.status &= ~(0x1FFu << 21);
  Om_ClearCodeBlock(FRAMETYP, 0);
  Om_RestoreState();
}

void Omgr_ProcessGraphic(int flags) {
  Om_SetCodeBlock(FRAMETYP, 0);
  om.frameEnded = 1;
  // Paired with Om_RestoreState at the end of procGraphicBody; the frame's changes to page and
  // format are made in between.
  Om_SaveState(1);
  om.status |= OMS_GR_STARTED1;
  initGraphic();
  if (Om_IsInCodeBlock(FRAMETYP, 0) && ErrType == 0) procGraphicBody(flags);
}
