// The verbose trace of the WMF records: each record's name and the parameters
// it carries, read from the words the drawing code reads them from.
#include <cstdio>
#include <string>

#include "mfwmf.h"

// Maps a record's function number to the name that MfTrace prints. The search walks from the start
// and stops at the entry numbered 0, so that entry has to stay last and a new one goes before it,
// with the array size raised to match. The order of the others does not matter.
const MfFuncName GDI_func_table[65] = {
    {0x817, "Arc"}, {0x830, "Chord"}, {0x418, "Ellipse"}, {0x415, "ExcludeClipRect"}, {0x419, "FloodFill"},
    {0x416, "IntersectClipRect"}, {0x213, "LineTo"}, {0x214, "MoveTo"}, {0x220, "OffsetClipRgn"},
    {0x211, "OffsetViewportOrg"}, {0x20F, "OffsetWindowOrg"}, {0x61D, "PatBlt"}, {0x81A, "Pie"},
    {0x035, "RealizePalette"}, {0x41B, "Rectangle"}, {0x139, "ResizePalette"}, {0x127, "RestoreDC"},
    {0x61C, "RoundRect"}, {0x01E, "SaveDC"}, {0x412, "ScaleViewportExt"}, {0x400, "ScaleWindowExt"},
    {0x201, "SetBkColor"}, {0x102, "SetBkMode"}, {0x103, "SetMapMode"}, {0x231, "SetMapperFlags"},
    {0x41F, "SetPixel"}, {0x106, "SetPolyFillMode"}, {0x104, "SetROP2"}, {0x107, "SetStretchBltMode"},
    {0x12E, "SetTextAlign"}, {0x108, "SetTextCharExtra"}, {0x209, "SetTextColor"}, {0x20A, "SetTextJustification"},
    {0x20E, "SetViewportExt"}, {0x20D, "SetViewportOrg"}, {0x20C, "SetWindowExt"}, {0x20B, "SetWindowOrg"},
    {0x436, "AnimatePaletteRec"}, {0x922, "BitBlt_2x"}, {0x940, "BitBlt_3x"}, {0x2FC, "CreateBrushIndirect"},
    {0x2FB, "CreateFontIndirect"}, {0x0F7, "CreatePalette"}, {0x1F9, "CreatePatternBrush_2x"},
    {0x142, "CreatePatternBrush_3x"}, {0x2FA, "CreatePenIndirect"}, {0x6FF, "CreateRegion"}, {0x1F0, "DeleteObject"},
    {0x62F, "DrawText"}, {0x626, "Escape"}, {0xA32, "ExtTextOut"}, {0x324, "Polygon"}, {0x538, "PolyPolygon"},
    {0x325, "Polyline"}, {0x12C, "SelectClipRegion"}, {0x12D, "SelectObject"}, {0x234, "SelectPalette"},
    {0xD33, "SetDIBitsToDevice"}, {0x037, "SetPaletteEntries"}, {0xB23, "StretchBlt_2x"}, {0xB41, "StretchBlt_3x"},
    {0xF43, "StretchDIBits"}, {0x521, "TextOut"}, {0, "Unknown"}};

namespace {

// Appends one formatted piece to s. The buffer cuts a piece at 127 characters and there are four
// numbers at most, which is why longer records are printed in several calls. The arguments are
// long, so the conversions in format must be %ld or %lX.
void add(std::string& s, const char* format, long a, long b = 0, long c = 0, long d = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  s += text;
}

}  // namespace

// Builds one line for a record and changes nothing in the reader; processRecord prints it, when
// verbose, before the record is carried out.
std::string MfTrace(const MfRecord& rec) {
  const MfFuncName* f = GDI_func_table;
  while (f->number && f->number != rec.function) f++;
  std::string s = std::string("function: ") + f->name + " -> ";
  // The search ended on the closing entry, so the function number is printed in decimal and no
  // parameters are read.
  if (!f->number) {
    add(s, "(%ld)", rec.function);
    return s + "\n";
  }
  // The size counts 16-bit words and includes the two words of the size itself and the one of the
  // function. A record with two parameter words therefore has size 5, and the sizes expected below
  // are the parameter words plus 3.
  const long size = long(rec.size);
  // The record's words, 0 past its end (a record of the wrong size is not printed).
  const auto at = [&](size_t i) -> long { return rec.wordOr(i); };
  // The low word comes first. Going through uint16_t drops the sign bits that a word with its high
  // bit set would otherwise spread over the upper half: words 0x8080 and 0x0080 give 0x808080.
  const auto colour = [&](size_t i) -> long { return long(uint16_t(at(i))) | long(uint16_t(at(i + 1))) << 16; };
  // On a mismatch the message takes the place of the parameters, as callers print them under the
  // returned true.
  const auto expect = [&](long want) {
    if (size == want) return true;
    add(s, "Wrong rec size (%ld), expecting (%ld)", size, want);
    return false;
  };
  switch (rec.function) {
    case 0x12E: if (expect(4)) add(s, "%ld(wFlags)", at(0)); break;
    case 0x103: case 0x102: case 0x104: case 0x106: case 0x107: if (expect(4)) add(s, "%ld(mode)", at(0)); break;
    case 0x108: if (expect(4)) add(s, "%ld(extra)", at(0)); break;
    case 0x127: if (expect(4)) add(s, "%ld(nSavedDC)", at(0)); break;
    case 0x139: if (expect(4)) add(s, "%ld(numentries)", at(0)); break;
    case 0x12D: case 0x1F0: case 0x234: if (expect(4)) add(s, "%ld(index)", at(0)); break;
    // There are no parameters to print, so the call serves just for its message on a wrong size.
    case 0x01E: case 0x035: expect(3); break;
    case 0x20A: if (expect(5)) add(s, "%ld(extra), %ld(count)", at(0), at(1)); break;
    case 0x201: case 0x209: if (expect(5)) add(s, "0x%lX(color)", colour(0)); break;
    case 0x231: if (expect(5)) add(s, "%ld(dwFlag)", colour(0)); break;
    // Parameters are stored last argument first: y is word 0 and x is word 1. The rectangles and
    // arcs below follow the same reversed order.
    case 0x214: case 0x213: case 0x220: case 0x20B: case 0x20C: case 0x20D: case 0x20E: case 0x20F: case 0x211:
      if (expect(5)) add(s, "%ld(x),%ld(y)", at(1), at(0));
      break;
    case 0x41B: case 0x418: case 0x415: case 0x416:
      if (expect(7)) add(s, "%ld(x1),%ld(y1), %ld(x2),%ld(y2)", at(3), at(2), at(1), at(0));
      break;
    case 0x400: case 0x412:
      if (expect(7)) add(s, "%ld(Xnum), %ld(Xdenom), %ld(Ynum), %ld(Ydenom)", at(3), at(2), at(1), at(0));
      break;
    case 0x41F: case 0x419: if (expect(7)) add(s, "%ld(x),%ld(y), 0x%lX(color)", at(3), at(2), colour(0)); break;
    case 0x436: if (expect(7)) add(s, "%ld(start), %ld(count), %ld(entry)", at(0), at(1), at(2)); break;
    // The colour fills words 1 and 2, which puts the hatch at word 3.
    case 0x2FC: if (expect(7)) add(s, "%ld(style), 0x%lX(color), %ld(hatch)", at(0), colour(1), at(3)); break;
    case 0x2FA: if (expect(8)) add(s, "%ld(style), %ld(x),%ld(y), 0x%lX(color)", at(0), at(1), at(2), colour(3)); break;
    case 0x61C:
      if (expect(9)) {
        add(s, "%ld(x1),%ld(y1), %ld(x2),%ld(y2), ", at(5), at(4), at(3), at(2));
        add(s, "%ld(x3),%ld(y3)", at(1), at(0));
      }
      break;
    case 0x61D:
      if (expect(9)) {
        add(s, "%ld(x),%ld(y), %ld(nwidth),%ld(nheight), ", at(5), at(4), at(3), at(2));
        add(s, "%ld(dwRop)", colour(0));
      }
      break;
    case 0x817: case 0x830: case 0x81A:
      expect(11);  // the parameters follow whatever the size
      add(s, "%ld(x1),%ld(y1), %ld(x2),%ld(y2), ", at(7), at(6), at(5), at(4));
      add(s, "%ld(x3),%ld(y3), %ld(x4),%ld(y4)", at(3), at(2), at(1), at(0));
      break;
    // Nine parameter words, with the raster operation in words 0 and 1 and the destination x in
    // the last one.
    case 0x922: case 0x940:
      if (expect(12)) {
        add(s, "%ld(x), %ld(y), %ld(nWidth), %ld(nHeight), ", at(8), at(7), at(6), at(5));
        add(s, "%ld(hSrcDc), %ld(xSrc), %ld(YSrc), %ld(dwRop)", at(4), at(3), at(2), colour(0));
      }
      break;
    case 0x2FB:
      // Five words of numbers and four words of packed bytes come before the face name, so 13 is
      // the smallest size that has a word of name.
      if (size > 12) {
        add(s, "%ld(height), %ld(width), %ld(escapement), %ld(orientataion), ", at(0), at(1), at(2), at(3));
        // Two of these fields share a word, the even one in the low byte: byte(3) is the high byte
        // of word 6. The mask also removes sign bits.
        const auto byte = [&](size_t i) { return (at(5 + i / 2) >> (i % 2 * 8)) & 0xFF; };
        add(s, "%ld(weight), %ld(italic), %ld(underline), %ld(strikeout), ", at(4), byte(0), byte(1), byte(2));
        add(s, "%ld(charset), %ld(outPrecision), %ld(clipPrecision), %ld(quality), ", byte(3), byte(4), byte(5),
            byte(6));
        add(s, "%ld(pitchNfamily), ", byte(7));
        // The face name stops at its end, 64 bytes and the record's end.
        std::string name;
        for (size_t i = 18; i < 18 + 64 && i < rec.params.size(); i++) {
          const char c = char(rec.reader().u8At(i));
          if (!c) break;
          name += c;
        }
        s += name + "(name)";
      } else {
        // The size is 12 or less here, so this always writes the mismatch message.
        expect(13);
      }
      break;
    case 0x0F7:
      // Version, count, then four bytes an entry.
      if (expect(2 * at(1) + 5)) add(s, "%ld(version), %ld(numentries), ", at(0), at(1));
      break;
    case 0x324: case 0x325:
      // One word for the count and two a point: three points make a size of 2 * 3 + 4 = 10.
      if (expect(2 * at(0) + 4)) {
        add(s, "%ld(count),", at(0));
        for (long i = 0; i < at(0); i++) add(s, "%ld(x),%ld(y) ", at(size_t(1 + 2 * i)), at(size_t(2 + 2 * i)));
      }
      break;
    case 0x538:
      // The polygon count, their point counts, then the points.
      if (size <= 4 || size < at(0) + 4) {
        // A size of 4 with a count of 0 also comes here; it matches, and nothing is printed.
        expect(at(0) + 4);
      } else {
        add(s, "%ld(count), ", at(0));
        for (long i = 0; i < at(0); i++) add(s, "%ld(pl%ld), ", at(size_t(1 + i)), i);
        for (size_t i = size_t(1 + at(0)); i < rec.wordCount(); i++) add(s, "%ld, ", at(i));
      }
      break;
    case 0x626:
      // Word 1 counts data bytes, which are padded to whole words: 5 bytes take 3 words, for a
      // size of 8.
      if (size <= 4 || size != (at(1) + 1) / 2 + 5) {
        expect((at(1) + 1) / 2 + 5);
      } else {
        add(s, "%ld(number), %ld(count), ", at(0), at(1));
        // Prints the low byte and then the high byte of a word, so an odd count also shows its
        // padding byte.
        for (size_t i = 2; i < rec.wordCount(); i++) add(s, "%ld,%ld, ", at(i) & 0xFF, (uint16_t(at(i)) >> 8) & 0xFF);
      }
      break;
    // Named functions without a case, such as TextOut, are traced by name alone.
    default: break;
  }
  return s + "\n";
}
