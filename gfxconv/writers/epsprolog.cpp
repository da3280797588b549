// The PostScript prologue: the pre-scan of the drawing stream for fonts, patterns and
// procedures, the fixed procedures, the font definitions with their re-encodings,
// and the setup section; and the small writers of graphics state the body uses
// (colours, line state, gsave levels with their clip boxes).
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "cmaps.h"
#include "epswrite.h"
#include "fntcach.h"
#include "fontlayer.h"
#include "imgraster.h"
#include "kvbytes.h"
#include "xlt.h"

namespace eps {

// The format goes straight to vfprintf, so a literal percent sign must be doubled: the
// continuation mark passed as "%%%%+" reaches the file as "%%+".
void Writer::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(out, format, args);
  va_end(args);
}

// --- Graphics state ------------------------------------------------------------------

void gsave(Writer& w) {
  // The clip stack moves in step with the printer's gsave levels. The new level starts with a copy
  // of the current box, because gsave keeps the clip in force.
  w.line("GS");
  w.clips.push_back(w.clips.back());
}

void grestore(Writer& w) {
  w.line("GR");
  // The bottom entry stays in place even when there are more grestores than gsaves, since clipBox
  // and gsave read back() without checking for an empty stack.
  if (w.clips.size() > 1) w.clips.pop_back();
}

void clipRect(Writer& w, const int32_t* r) {
  // A null rectangle or one with zero width or height leaves the current clip as it is; it does
  // not clip everything away.
  if (!r || r[2] == 0 || r[3] == 0) return;
  // The rectangle holds origin and extent, while clipBox wants two corners: {10, 20, 30, 40}
  // becomes 10, 20, 40, 60.
  clipBox(w, r[0], r[1], r[0] + r[2], r[1] + r[3]);
}

void clipBox(Writer& w, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const Box b{x1, y1, x2, y2};
  // Boxes are compared in drawing units, before px and py convert them, and a repeat of the
  // level's last box writes nothing. PostScript's clip intersects with the clip already in force,
  // so a wider area returns through grestore, not through another call here.
  if (b == w.clips.back()) return;
  w.print("%d %d %d %d DOCLIPBOX\n", w.px(x1), w.py(y1), w.px(x2), w.py(y2));
  w.clips.back() = b;
}

// The components run from 0 to max, which is 255 for a NamedColor. On a colour device they are
// written as fractions; otherwise they are folded into one grey.
void setColor(Writer& w, int c, int m, int y, int k, int max) {
  if (w.colour) {
    w.print("%.4f %.4f %.4f %.4f SET_CMYK\n", double(c) / max, double(m) / max, double(y) / max, double(k) / max);
    return;
  }
  if (!c && !m && !y && !k) {
    w.line("1 GRAY");
    return;
  }
  // Black is added to each ink and capped at max, then the three sums are weighted 30, 59 and 11.
  // PostScript grey runs from 0 for black to 1 for white, hence the subtraction. Full magenta
  // alone with max 255 gives (25500 - 59 * 255) / 25500 = 0.4100.
  const int r = std::min(c + k, max), g = std::min(m + k, max), b = std::min(y + k, max);
  w.print("%.4f GRAY\n", double(100 * max - 30 * r - 59 * g - 11 * b) / (100.0 * max));
}

void setColor(Writer& w, const NamedColor& c) { setColor(w, c.cyan, c.magenta, c.yellow, c.black, 255); }

// This is the complement of the grey setColor writes, using the same weights: 0 is white and 1 is
// black, so full magenta gives 0.59 here against 0.41 there. The two formulas have to change
// together.
double greyDensity(int c, int m, int y, int k, int max) {
  if (!c && !m && !y && !k) return 0;
  const int r = std::min(c + k, max), g = std::min(m + k, max), b = std::min(y + k, max);
  return double(30 * r + 59 * g + 11 * b) / (double(max) * 100);
}

void setStdColor(Writer& w, int index) {
  static const char* const kColours[16] = {
      "1 GRAY",
      "0.0 0.0 0.0 1.0 SET_CMYK",
      "0.0 0.0 0.0 1.0 SET_CMYK",
      "0.0 0.0 0.0 1.0 SET_CMYK",
      "0.0 0.87 0.87 0.0 SET_CMYK",
      "1.0 0.0 0.0 0.0 SET_CMYK",
      "0.74 0.0 0.63 0.0 SET_CMYK",
      "0.44 0.81 0.0 0.0 SET_CMYK",
      "1.0 0.3 0.0 0.0 SET_CMYK",
      "0.0 0.0 1.0 0.0 SET_CMYK",
      "0.0 0.0 0.0 0.5 SET_CMYK",
      "0.64 0.5 0.63 0.0 SET_CMYK",
      "0.0 0.0 0.0 0.25 SET_CMYK",
      "0.0 0.74 0.81 0.37 SET_CMYK",
      "0.0 0.38 0.69 0.0 SET_CMYK",
      "1.0 0.72 0.0 0.11 SET_CMYK",
  };
  // Without colour, index 0 is white and any other index prints black. With colour, an index
  // outside 0 to 15 falls back to entry 1, which is black.
  if (!w.colour) w.line(index == 0 ? "1 GRAY" : "0 GRAY");
  else w.line(index >= 0 && index < 16 ? kColours[index] : kColours[1]);
}

// Width and dash are compared with what was last written and are sent when they differ, so
// w.lineWidth and w.dashStyle must match the printer's state. writeProlog starts them at the
// values DOSETUP sets.
void lineState(Writer& w, const FillPattern& fp) {
  // Lines are at least 4 units wide. With 1000 units to the inch, a width of 0 is drawn as 0.004
  // inch.
  const int width = std::max(fp.lineWidth, 4);
  if (width != w.lineWidth) w.print("%d setlinewidth\n", width);
  w.lineWidth = width;
  // The line-end style lives in the record's join word.
  if (fp.spare[0] == 1) w.line("0 setlinecap");
  else if (fp.spare[0] == 2) w.line("2 setlinecap");
  const int dash = fp.lineStyle;
  if (dash == w.dashStyle) return;
  w.dashStyle = dash;
  if (dash == 0) {
    w.line("1 setlinejoin [] 0 setdash");
    return;
  }
  if (dash < 0 || dash > 6) return;
  w.print("2 setlinejoin 0 setlinecap\n");
  // Dash lengths are in page units, so style 1 draws 0.1 inch and leaves a gap of 0.07 inch.
  switch (dash) {
    case 1: w.print("[%d %d] 0 setdash\n", 100, 70); break;
    case 2: w.print("[%d %d] 0 setdash\n", 30, 70); break;
    case 3: w.print("[%d %d %d %d] 0 setdash\n", 100, 70, 30, 70); break;
    case 4: w.print("[%d %d] 0 setdash\n", 10, 15); break;
    case 5: w.print("[%d %d %d %d %d %d] 0 setdash\n", 100, 70, 30, 70, 30, 70); break;
    case 6: w.print("[%d %d] 0 setdash\n", 200, 70); break;
  }
}

// --- Patterns the prologue defines -----------------------------------------------------

int slotLevel(int slot) {
  switch (slot) {
    case 0: return 0;
    case 12: return 125;
    case 1: return 250;
    case 10: return 375;
    case 2: return 500;
    case 21: return 625;
    case 3: return 750;
    case 13: return 875;
    default: return 1000;
  }
}

// The list must name the same slots that slotLevel gives a level to, plus 4, which gets its 1000
// there through the default.
bool isGreySlot(int slot) {
  for (int s : {0, 1, 2, 3, 4, 10, 12, 13, 21})
    if (s == slot) return true;
  return false;
}

// Goes back from a level to a slot, with the limits about halfway between the levels of slotLevel.
// Level 300 is above 186 and not above 311, so it gives slot 1, whose level is 250. Levels below 0
// give slot 0 and those from 937 up give slot 4.
int nearestGreySlot(int level) {
  if (level <= 61) return 0;
  if (level <= 186) return 12;
  if (level <= 311) return 1;
  if (level <= 436) return 10;
  if (level <= 561) return 2;
  if (level <= 686) return 21;
  if (level <= 811) return 3;
  if (level < 937) return 13;
  return 4;
}

// Registers what one fill will need from the prologue: a pattern through setPattern, or the box or
// circle procedure through a flag that writeProlog tests. Nothing is registered when the fill is
// switched off.
void noteFill(Writer& w, const FillSlot& s, bool on) {
  if (!on) return;
  switch (s.patternKind) {
    case 0:
      if (s.patternIndex >= 0 && s.patternIndex < kFirstCustomSlot) setPattern(w, 0, s.patternIndex, 0, 0, 0, nullptr, {});
      else if (s.patternIndex >= 26) setPattern(w, 0, 4, 0, 0, 0, nullptr, {});
      break;
    case 1: {
      std::vector<NamedColor> colours;
      if (const auto* map = static_cast<const cmap*>(s.bitmapCmap))
        colours.assign(map->entries, map->entries + map->count);
      // One-bit tiles, tiles with a colour map and tiles without usable bits or size are passed on
      // as they are. The rest have to be reduced to one bit first.
      if (s.bitmapDepth == 1 || !colours.empty() || !s.bitmap || s.bitmapWidth < 1 || s.bitmapHeight < 1) {
        setPattern(w, 1, s.patternIndex, s.bitmapHeight, s.bitmapWidth, s.bitmapDepth, s.bitmap, colours);
        break;
      }
      // A byte a pixel without colours paints the bits of its rows in the fill's two
      // colours, as the window shows it: a one-bit tile of rows padded to 16 bits.
      const size_t stride = size_t((int64_t(s.bitmapWidth) * s.bitmapDepth + 15) / 16 * 2);
      std::vector<const uint8_t*> rows;
      for (int y = 0; y < s.bitmapHeight; y++) rows.push_back(s.bitmap + y * stride);
      const std::vector<uint8_t> bits = namedFillBits(rows.data(), s.bitmapWidth, s.bitmapHeight);
      // The packed rows come back padded to whole bytes, but a one-bit tile needs rows of an even
      // length. A width of 17 gives 3 bytes of its own and 4 with padding, which is why rows are
      // copied one by one into a zeroed tile.
      const size_t own = size_t(s.bitmapWidth + 7) / 8, padded = (own + 1) / 2 * 2;
      std::vector<uint8_t> tile(padded * size_t(s.bitmapHeight), 0);
      for (int y = 0; y < s.bitmapHeight; y++) std::copy_n(bits.begin() + long(y * own), own, tile.begin() + long(y * padded));
      setPattern(w, 1, s.patternIndex, s.bitmapHeight, s.bitmapWidth, 1, tile.data(), {});
      break;
    }
    case 2: case 4: case 6: w.boxProc = true; break;
    case 3: w.circleProc = true; break;
    // For this kind patternIndex holds a level in thousandths, not a slot number, and the nearest
    // grey stands for it.
    case 5: setPattern(w, 0, nearestGreySlot(s.patternIndex), 0, 0, 0, nullptr, {}); break;
  }
}

// --- Fonts -------------------------------------------------------------------------------

std::string sizedFontName(const std::string& name, int size) {
  std::string s = name + "-" + std::to_string(size);
  std::replace(s.begin(), s.end(), ' ', '-');
  return s;
}

FontRecord* fontRecord(const std::string& name) {
  FontRecord* r = nullptr;
  // A failed lookup is not fatal here: the error string is released and the caller gets null,
  // which it has to test for.
  if (char* err = kvGetFontRecord(name.c_str(), &r)) {
    freeErrString(err);
    return nullptr;
  }
  return r;
}

TargetMetrics* targetMetrics(FontRecord* r) {
  // Metrics come from the first metrics file of the record. A null record is accepted, so the
  // result of fontRecord can be passed in unchecked.
  if (!r || r->metricsFileCount < 1 || !r->metricsFiles || !r->metricsFiles[0]) return nullptr;
  TargetMetrics* m = nullptr;
  if (char* err = kvGetTargetMetrics(r->metricsFiles[0], r, &m)) {
    freeErrString(err);
    return nullptr;
  }
  return m;
}

// Adds a font and one size of it to the tables that writeFontDefs prints from. A font without a
// record or without metrics is left out, and then no definition is written for it.
void noteFontSize(Writer& w, const std::string& name, int32_t size, bool reencode) {
  FontRecord* r = fontRecord(name);
  TargetMetrics* m = targetMetrics(r);
  if (!r || !m) return;
  auto it = w.fonts.find(name);
  if (it == w.fonts.end()) {
    FontEntry e;
    e.postScriptName = kvPostScriptFontName(r);
    e.encoding = m->encodingName && *m->encodingName ? m->encodingName : "ISOLatin1Encoding";
    // Numbers follow the order of first use and become part of the KVFont names, so one font keeps
    // its number for all its sizes.
    e.number = w.nextFont++;
    e.bitmapFont = (r->flags & 0x20) != 0;
    e.record = r;
    it = w.fonts.emplace(name, e).first;
  }
  FontEntry& e = it->second;
  // Indexing the map creates the entry with false when it is new. The encoding is thereby known to
  // writeFontDefs even if no run asks for re-encoding.
  bool& used = w.encodings[e.encoding];
  if (reencode) {
    used = true;
    // The flag and the used mark are set together. DEFINEFONTS names the encoding's vector when
    // the flag is set, and the used mark is what gets the ISOLatin1 and Dingbats vectors written.
    e.flags |= 1;
  }
  if (std::find(e.sizes.begin(), e.sizes.end(), size) == e.sizes.end()) e.sizes.push_back(size);
  w.fontsNeeded = true;
}

namespace {

// The name of the font a run is set in on the printer: its substitute when it has
// one (none when that cannot be found), else its own.
bool printFont(const std::string& font, std::string* name, FontRecord** record) {
  // The outputs are set on success only; on false the caller must not use them. The substitute's
  // own substitute is not followed.
  FontRecord* r = fontRecord(font);
  if (!r) return false;
  if (r->postScriptAlternate && *r->postScriptAlternate) {
    FontRecord* sub = fontRecord(r->postScriptAlternate);
    if (!sub) return false;
    *name = r->postScriptAlternate;
    *record = sub;
    return true;
  }
  *name = font;
  *record = r;
  return true;
}

}  // namespace

// Reads one text record to its end, since the next word must be the record's closing -1. It
// collects the fonts, sizes and characters in use and draws nothing.
void scanText(Writer& w) {
  w.in.int32();  // rendition
  TextField field;
  readField(w.in, &field);
  uint8_t clip[16];
  w.in.block(clip, sizeof clip);
  const int32_t runs = w.in.int32();
  if (runs < 0) throw Abort{"Unexpected end of file."};
  for (int32_t r = 0; r < runs; r++) {
    TextRun run;
    readRunHead(w.in, &run);
    // An empty run has no attributes and no pieces in the stream, so nothing more may be read for
    // it.
    if (run.pieces == 0) continue;
    if (run.hasFill) {
      const FillSlot& s = run.fill.fp.fill;
      // The slot is copied so that the index can be changed for registering while the run keeps
      // what was read. The copy still points at the bitmap held by run.fill.
      FillSlot marked = s;
      if (s.patternKind == 0 && s.patternIndex >= 27) marked.patternIndex = 4;
      noteFill(w, marked, true);
      w.outlineTextProc = true;
    }
    FontRecord* record = fontRecord(run.recordName());
    const bool bitmap = record && (record->flags & 0x20);
    int32_t size = run.size;
    Instance* inst = nullptr;
    if (bitmap) {
      // Bitmap fonts are made at the size they appear, so the field's vertical scale is applied,
      // with 10000 as full size: a size of 240000 at scale 5000 gives 120000. The 64-bit product
      // keeps this from overflowing.
      size = int32_t(int64_t(std::abs(field.scaleY)) * size / 10000);
      const int32_t terms[6] = {field.angle, field.scaleX, field.scaleY, field.shear, run.angle, run.shear};
      // An instance is shared by runs that agree in font, size and all six angle, scale and shear
      // terms. Any difference calls for another set of glyph images.
      for (Instance& i : w.instances)
        if (i.font == run.recordName() && i.size == size && std::equal(terms, terms + 6, i.terms)) inst = &i;
      if (!inst) {
        Instance n;
        n.id = 20000 + int(w.instances.size());
        n.font = run.recordName();
        n.size = size;
        std::copy(terms, terms + 6, n.terms);
        w.instances.push_back(n);
        // The pointer is taken after the push, because growing the vector may move its elements.
        // It stays valid for this run, as no instance is added before the run ends.
        inst = &w.instances.back();
      }
    }
    bool reencode = false;
    for (int p = 0; p < run.pieces; p++) {
      for (int k = 0; k < 3; k++) w.in.int32();
      for (uint16_t c : w.in.charString()) {
        // Bitmap instances record which of the 256 codes occur. For other fonts, one code above
        // 127 is enough to ask for re-encoding.
        if (inst) inst->used[c & 255] = 1;
        else if (c > 127) reencode = true;
      }
      if (run.rulings())
        for (int k = 0; k < 4; k++) w.in.int32();
    }
    std::string name;
    FontRecord* print = nullptr;
    if (printFont(run.recordName(), &name, &print)) noteFontSize(w, name, size, reencode);
  }
  w.fontsNeeded = true;
}

// Walks the whole drawing once ahead of output, because the header and procedures depend on what
// is in it. Record 15 is a polygon, 37 a text and 2 the end, and each must be followed by -1.
// Other codes abort, since an unknown record cannot be skipped without its length.
void scanStream(Writer& w) {
  w.in.parity = false;
  const long start = w.in.mark();
  // The greys between white and solid are registered whether or not the drawing uses them. Slots 0
  // and 4 are registered when a fill needs them.
  for (int slot : {1, 2, 3, 10, 12, 13, 21}) setPattern(w, 0, slot, 0, 0, 0, nullptr, {});
  for (;;) {
    const int code = w.in.word();
    if (code == 2) {
      if (w.in.word() != -1) throw Abort{"File out of synch"};
      break;
    }
    if (code == 15) {
      w.polygons++;
      w.in.skipPaths();
      PathAttrs a;
      w.in.pathAttrs(&a);
      uint8_t rect[16];
      w.in.block(rect, sizeof rect);
      w.in.skipPaths();
      // Bit value 2 says the interior is filled and 4 that the outline is drawn, as
      // Stream::pathAttrs sets them with flag(1) and flag(2).
      noteFill(w, a.fp.fill, a.fp.fillFlags & 2);
      noteFill(w, a.fp.line, a.fp.fillFlags & 4);
    } else if (code == 37) {
      w.texts++;
      scanText(w);
    } else {
      // Nothing else is written into the stream by this program.
      throw Abort{"File out of synch"};
    }
    if (w.in.word() != -1) throw Abort{"File out of synch"};
  }
  // The stream goes back to where the scan began so that the drawing can be read again for the
  // body. Parity has to be reset with it, as seeking does not change it.
  w.in.gotoMark(start);
  w.in.parity = false;
}

namespace {

void lines(Writer& w, std::initializer_list<const char*> texts) {
  for (const char* t : texts) w.line(t);
}

// The procedure takes the base name, the new name and an array of code and glyph pairs. It copies
// the font dictionary without its FID, which definefont must supply itself, and duplicates the
// Encoding array so that the new entries do not alter the base font. It relies on KVredict and
// FINDFONT, which writeProlog writes earlier.
void writeReEncodeSmall(Writer& w) {
  lines(w, {"/ReEncodeSmall {", "      KVredict begin", "      /newcn exch def", "      /newfn exch def",
            "      /basefn exch def", "      /basefd basefn FINDFONT def", "      /newf basefd maxlength dict def",
            "      basefd", "      {", "      exch dup /FID ne", "      {",
            "        dup dup /Encoding eq exch /FontBBox eq or",
            "        { exch dup length array copy newf 3 1 roll put }", "        { exch newf 3 1 roll put }",
            "        ifelse", "      }", "      { pop pop }", "      ifelse", "      } forall",
            "      newf /FontName newfn put", "      newcn aload pop", "      newcn length 2 idiv",
            "      { newf /Encoding get 3 1 roll put }", "      repeat", "      newfn newf definefont pop",
            "      end", "} def"});
}

// A Type 1 font file in segments: text copied with carriage returns as line feeds,
// binary as upper-case hexadecimal.
void writeFontFile(Writer& w, const char* name) {
  FILE* f = kvOpenFontFile(name);
  if (!f) throw Abort{XLT("Unable to find font file %s")};
  for (;;) {
    uint8_t head[2];
    // A segment starts with the byte 128 and a type: 1 for text, 2 for binary, 3 for the end.
    // Types 1 and 2 are followed by a four-byte length, low byte first.
    if (std::fread(head, 1, 2, f) != 2 || head[0] != 128) {
      std::fclose(f);
      throw Abort{XLT("Read error on font file %s")};
    }
    if (head[1] == 3) break;
    uint8_t len[4];
    if ((head[1] != 1 && head[1] != 2) || std::fread(len, 1, 4, f) != 4) {
      std::fclose(f);
      throw Abort{XLT("Read error on font file %s")};
    }
    const int32_t n = KvByteReader(len, sizeof len).sle32();
    if (n < 0) {
      std::fclose(f);
      throw Abort{XLT("Read error on font file %s")};
    }
    for (int32_t i = 0; i < n; i++) {
      const int c = std::getc(f);
      if (c == EOF) {
        std::fclose(f);
        throw Abort{XLT("Read error on font file %s")};
      }
      if (head[1] == 1) {
        std::fputc(c == '\r' ? '\n' : c, w.out);
      } else {
        w.print("%02X", c);
        // Breaks the hexadecimal into lines: the first holds 41 bytes, indexes 0 to 40, and the
        // following ones 40. The count starts again with each segment.
        if (i == 40 || (i > 40 && (i - 40) % 40 == 0)) std::fputc('\n', w.out);
      }
    }
  }
  std::fclose(f);
}

// Font programs come first, then the encoding vectors, then DEFINEFONTS, which refers to both.
// DEFINEFONTS is merely defined here; writeSetup calls it.
void writeFontDefs(Writer& w) {
  if (!w.fontsNeeded) return;
  writeType3Fonts(w);
  for (auto& [name, e] : w.fonts)
    if (e.record && e.record->type1FontFileName && *e.record->type1FontFileName)
      writeFontFile(w, e.record->type1FontFileName);
  bool reEncodeWritten = false;
  for (auto& [encoding, used] : w.encodings) {
    if (encoding == "KvSymbolEncoding") continue;
    // These two vectors are left out unless some run needs them. Any other encoding except
    // KvSymbolEncoding is written as soon as a font has it.
    if ((encoding == "ISOLatin1Encoding" || encoding == "KvDingbatsEncoding") && !used) continue;
    if (!reEncodeWritten) writeReEncodeSmall(w);
    reEncodeWritten = true;
    w.print("/ev%s [\n", encoding.c_str());
    char* list = nullptr;
    int count = 0;
    if (dumpCachelistNames(encoding.c_str(), &list, &count) && list) {
      // The names come as one string separated by line feeds, and the last may lack one. Names
      // without a code above 0 are left out of the vector.
      for (char* glyph = list; *glyph;) {
        char* end = std::strchr(glyph, '\n');
        const std::string g(glyph, end ? size_t(end - glyph) : std::strlen(glyph));
        int* code = nullptr;
        if (!g.empty()) {
          if (char* err = kvGetCharacterCode(encoding.c_str(), g.c_str(), &code)) freeErrString(err);
          else if (code && *code > 0) w.print("%d /%s\n", *code, g.c_str());
        }
        if (!end) break;
        glyph = end + 1;
      }
      freeCacheNameList(list);
    }
    w.line("] def");
  }
  w.line("/DEFINEFONTS {");
  for (auto& [name, e] : w.fonts)
    for (int32_t size : e.sizes) {
      const std::string ps = e.bitmapFont ? sizedFontName(e.postScriptName, size) : e.postScriptName;
      // A re-encoded font is defined under its name with E in front and looked up by that name;
      // the others are looked up directly. Number 2 at size 120000 becomes KVFont2p120000, scaled
      // to 12.000 points.
      if ((e.flags & 1) && e.encoding != "KvSymbolEncoding") {
        w.print("      /%s /E%s ev%s ReEncodeSmall\n", ps.c_str(), ps.c_str(), e.encoding.c_str());
        w.print("      /KVFont%dp%d /E%s FINDFONT ", e.number, size, ps.c_str());
      } else {
        w.print("      /KVFont%dp%d /%s FINDFONT ", e.number, size, ps.c_str());
      }
      w.print("%.3f POINTSCALEFONT def\n", size / 10000.0);
    }
  w.line("} def");
}

void writeSetup(Writer& w) {
  if (!w.fontsNeeded && !w.colour) return;
  w.line("%%BeginSetup");
  if (w.fontsNeeded) {
    for (auto& [name, e] : w.fonts) w.print("%%%%IncludeResource: font %s\n", e.postScriptName.c_str());
    w.line("");
    w.line("DEFINEFONTS");
  }
  if (w.colour) {
    // Where setcmykcolor is lacking, yellow, magenta and cyan are weighted .2, .4 and .3, added to
    // black, capped at 1 and turned into a grey. Full cyan alone gives setgray 0.7.
    lines(w, {"systemdict /setcmykcolor known", "{", "       /SET_CMYK { setcmykcolor } bd", "}", "{",
              "       /SET_CMYK {", "       exch .2 mul add", "       exch .4 mul add", "       exch .3 mul add",
              "       dup 1 gt", "       {pop 1} {} ifelse", "       1 exch sub setgray", "       } bd", "}",
              "ifelse"});
    lines(w, {"systemdict /colorimage known", "{", "       /GET_CMYK { currentcmykcolor } bd", "}", "{",
              "       /GET_CMYK {", "       0 0 0 ", "       1 currentgray sub", "       } bd", "}", "ifelse"});
    lines(w, {"systemdict /colorimage known", "{"});
    // The false operand tells colorimage that all components come interleaved from one data
    // source. Without colorimage the plain image operator is used, and SELECTBUF then keeps the
    // upper of its two operands instead of the lower.
    w.line(w.components == 4   ? "   /COLORIMAGE { false 4 colorimage } bd"
           : w.components == 3 ? "   /COLORIMAGE { false 3 colorimage } bd"
                               : "   /COLORIMAGE { false 1 colorimage } bd");
    lines(w, {"       /SELECTBUF { pop } bd", "}", "{", "       /COLORIMAGE { image } bd",
              "       /SELECTBUF { exch pop } bd", "}", "ifelse"});
  }
  w.line("%%EndSetup");
}

}  // namespace

void writeProlog(Writer& w) {
  w.polygons = w.texts = 0;
  w.clips.assign(1, Box{});
  w.fontsNeeded = false;
  w.fonts.clear();
  w.encodings.clear();
  w.nextFont = 0;
  w.lineWidth = 4;
  w.dashStyle = 0;
  // The scan has to come after the tables are reset and before the first line is written, since
  // the font list and the optional procedures below depend on what it finds.
  scanStream(w);
  w.line("%!PS-Adobe-3.0");
  if (w.fontsNeeded) {
    w.print("%%%%DocumentNeededResources: font");
    // Counts the 31 characters already on the line. A name that would take it past 78 starts a
    // continuation line, whose "%%+ font", blank and name make n + 9 characters.
    int column = 31;
    for (auto& [name, e] : w.fonts) {
      const int n = int(e.postScriptName.size());
      if (column + n + 1 > 78) {
        w.print("\n%%%%+ font");
        column = n + 9;
      } else {
        column += n + 1;
      }
      w.print(" %s", e.postScriptName.c_str());
    }
    w.line("");
  }
  lines(w, {"%%EndComments", "%%BeginProlog"});
  lines(w, {"/bd { bind def } bind def", "/n  { newpath } bd", "/L  { lineto } bd", "/M  { moveto } bd",
            "/C  { curveto } bd", "/RL { rlineto } bd", "/MR { rmoveto } bd", "/ST { show } bd", "/S  { stroke } bd",
            "/SP { strokepath } bd", "/GS { gsave } bd", "/GR { grestore } bd", "/GRAY { setgray } bd"});
  if (w.boxProc)
    lines(w, {"/BOX {", "    /Boxheight exch def", "    /Boxwidth exch def", "    Boxwidth 0 rlineto",
              "    0 Boxheight rlineto", "    Boxwidth neg 0 rlineto", "    closepath", "} bd"});
  if (w.circleProc) {
    lines(w, {"/CIRC", "{", "    0 360 arc", "    closepath", "} bd"});
    // COLORCIRC may name SET_CMYK before writeSetup defines it, because bind replaces operator
    // names alone and leaves other names to be looked up when the procedure runs.
    if (w.colour) lines(w, {"/COLORCIRC", "{", "    CIRC", "    SET_CMYK", "    fill", "} bd"});
    else lines(w, {"/GRAYCIRC", "{", "    CIRC", "    setgray", "    fill", "} bd"});
  }
  // Makes 1000 units to the inch: 72 / 1000 = 0.072 points a unit. POINTSCALEFONT divides by the
  // same factor, so 12 points become about 166.7 units.
  w.print("/KVscale { 72 %d div } bd\n", 1000);
  w.line("/DOSETUP {");
  w.line("      KVscale dup scale");
  w.line("      1 setlinecap");
  w.print("      %d setlinewidth\n", 4);
  lines(w, {"      1 setlinejoin", "      4 setmiterlimit", "      [] 0 setdash", "} bd"});
  // Takes two opposite corners and walks the rectangle from the first through (x1, y2), (x2, y2)
  // and (x2, y1) before closing it and clipping.
  lines(w, {"/DOCLIPBOX {", "    n 4 2 roll 2 copy M 4 1 roll exch 2 copy L exch pop 2 copy L pop",
            "    exch L closepath clip", "} bd"});
  // X fits a string to a given width by spreading the difference over its characters: a width of
  // 500 for a string of 480 with 10 characters adds 2 units to each. The string must not be empty,
  // as its length is the divisor.
  lines(w, {"/KVredict 14 dict def", "/X {", "      KVredict begin", "      exch /str exch def",
            "      str stringwidth pop sub", "      str length div 0 str ashow", "      end", "} bd"});
  if (w.outlineTextProc) lines(w, {"/Xc {", "     KVredict begin", "     true charpath", "     end", "} bd"});
  lines(w, {"/FINDFONT {", "    { findfont } stopped", "    { /Times-Roman findfont } if", "} bd",
            "/POINTSCALEFONT { KVscale div scalefont } bd", "/DOTSCALEFONT { scalefont } bd",
            "/SETFONT { setfont } bd"});
  if (w.epsfProc)
    lines(w, {"/BEGINEPSF {", "      save /KVEPSFSave exch def", "      /epsfDictCount countdictstack def",
              "      /epsfOpCount count 1 sub def", "      userdict begin", "      /showpage {} def",
              "      0 setgray 0 setlinecap", "      0 setlinejoin 10 setmiterlimit",
              "      [] 0 setdash 1 setlinewidth n", "} bd", "/ENDEPSF {",
              "      count epsfOpCount sub {pop} repeat", "      countdictstack epsfDictCount sub {end} repeat",
              "      KVEPSFSave restore", "} bd"});
  writePatternDefs(w);
  writeFontDefs(w);
  w.line("%%EndProlog");
  writeSetup(w);
}

}  // namespace eps
