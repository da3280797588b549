// toww2's document parts: the start state, section exceptions and
// descriptors, style names and the style sheet, the font table and the file
// information block of a Word for Windows 2 document.
#include <algorithm>
#include <cstring>

#include "vdkit.h"
#include "ww6w.h"

namespace ww6 {

// Answers the control codes that Word 2 output treats in its own way and builds the byte blocks
// that surround the text: section exceptions, style sheet, font table and the 384-byte header.
// Ww2Init has to run first, because its start offset and paragraph settings are what the later
// code counts with. Sections are staged by Ww2PutSep and written by Ww2UpdateSep, while each style
// is first rendered into its slot and then packed by Ww2PutOutStyPage. Ww2WriteFib comes last,
// since it records where the other blocks landed.
void Ww2Init() {
  M.ww2 = true;
  M.fcMin = 384;
  M.MaxCells = 32;
  M.FirstUserSlot = 1;
  M.papBin.fcs = {384};
  M.chpBin.fcs = {384};
  W.params.maxFonts = 25;
  W.params.fontName = 24;
  W.params.markLead = 13;  // paragraphs end with 13 10, cells with 13 7
  W.params.paraEnd = 10;
  W.params.cellEnd = 7;
  W.params.anumDefsAhead = true;
  AnumReset(7, true);
}

// Marks the current style when a numbered paragraph is met, before styles are written. The mark
// counts down from 255, so last level 1 gives 254 and level 3 gives 252; Ww2Papx writes it in
// place of the style code. Slot 0 is never marked.
void Ww2LookAheadAnum(int code) {
  if (code != 0x38) {
    AnumRecord(code);
  } else if (W.BControl == 0 && M.StyCode > 0 && size_t(M.StyCode) < M.Sty.size()) {
    M.Sty[size_t(M.StyCode)].mark = 255 - std::clamp(AnumLastLevel(), 0, 255);
  }
}

// True means the record is finished with, even if nothing was written; false hands it back to the
// caller.
bool Ww2Control(int code) {
  int v = W.IControl;
  switch (code) {
    case 0x16: case 0x17: case 0x84: case 0xCD: return true;
    case 0x81:
      // A column break is the break character alone; the end of the columns
      // also ends its paragraph, and the next paragraph starts a section.
      if (v != 0 && W.InColumn) {
        PutCodeCh(14);
      } else if (v != 0) {
        W.InColumn = 1;
        M.WereColumns = 1;
      } else {
        PutCodeCh(14);
        PutHardCr();
        W.InColumn = 0;
        M.WereColumns = 1;
      }
      return true;
    // Value 2 gives TIME \@ "HH:mm" and value 4 gives TIME \@ "hh:mm AM/PM"; a value outside 1 to
    // 4 leaves the earlier picture in force.
    case 0xC2:
      // Word 2 knows the time pictures with and without AM/PM only.
      if (v >= 1 && v <= 4) M.TimeString = std::string("TIME \\@ \"") + (v >= 3 ? "hh:mm AM/PM" : "HH:mm") + "\"";
      return true;
    case 0x2D:
      M.fFldVanish = v != 0;
      W.ChpChange = 1;
      return true;
    case 0x35: case 0x36: case 0x37: case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D:
    case 0x3E: case 0x3F:
      AnumRecord(code);
      return true;
    case 0x40:
      if (!M.InTable) return false;
      W.Lindent = 0;
      return true;
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x7B: case 0x7C:
      if (W.DefineTabs || M.InTable) return false;
      PutTab(code);
      return true;
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x6E: case 0x6F: {
      // A page value that changes starts a section at the next paragraph.
      if (W.InCallout) return true;
      // The reference binds to the one setting the code names, so the read and the comparison
      // below serve all six.
      int& m = code == 0x60 ? W.PageLength : code == 0x61 ? W.PageWidth : code == 0x62 ? W.TopMargin
               : code == 0x63 ? W.BotMargin : code == 0x6E ? W.InnerMargin : W.OuterMargin;
      int before = m;
      GetMargin(m);
      if (m != before) M.SepChange = 1;
      return true;
    }
    case 0x64:
      if (!W.InCallout) W.LtMargin = SetTwips(W.PageUnits);  // 144 twips stay 144
      return true;
    case 0x87:
      // A height counts only after record 0x8F has set TblHigh to 1; the twips then replace that
      // 1, and tableSprms writes them negated.
      if (M.TblHigh) M.TblHigh = SetTwips(W.LineUnits);
      return true;
    case 0x8F:
      if (v >= 1 && v <= 4) M.TblHigh = 1;
      else if (v == 0 || v == 16) PutTblProp(v);
      return true;
    case 0xC4: case 0xC5: {
      // Only the part of the path after its last backslash or colon is kept.
      std::string name(W.SControl);
      // "C:\DOCS\A.WPD" and "C:A.WPD" both become "A.WPD"; a name with neither separator stays
      // whole.
      size_t cut = name.find_last_of("\\:");
      if (cut != std::string::npos) name.erase(0, cut + 1);
      PutOutField(code == 0xC4 ? 40 : 36, (code == 0xC4 ? "data " : "include ") + name);
      return true;
    }
    default: return false;
  }
}

// ---- Sections ----

void Ww2PutSep(int bkc, int ccolM1, int grpf, bool titlePage) {
  // Each property is a code byte followed by its operand, one byte or a 16-bit value, with nothing
  // between entries. An operand of the wrong size would shift everything after it.
  std::vector<uint8_t> x;
  x.push_back(137), x.push_back(M.PageOrientation == 2 ? 1 : 0);
  x.push_back(117), x.push_back(uint8_t(bkc));
  x.push_back(119), Le16(x, ccolM1);
  x.push_back(126), x.push_back(0);
  if (grpf) {
    x.push_back(128), x.push_back(uint8_t(grpf));
    if (titlePage) x.push_back(118), x.push_back(1);
  }
  // A left margin under 360 twips, a quarter inch, is raised to 360. The right and bottom settings
  // are positions from the left and top edges, so they are subtracted from the page size: 12240 -
  // 10440 gives a margin of 1800.
  int dxaLeft = W.LtMargin < 360 ? 360 : W.LtMargin;
  const int values[6] = {W.PageWidth, W.PageLength, dxaLeft, W.PageWidth - W.RtMargin, W.TopMargin,
                         W.PageLength - W.BotMargin};
  // Letter paper with side margins of 1.25 inches and 1 inch above and below. Only values that
  // differ are written, under codes 139 to 144 in array order: a left margin of 1440 goes out as
  // 141, A0, 05.
  const int reference[6] = {12240, 15840, 1800, 1800, 1440, 1440};
  for (int i = 0; i < 6; i++)
    if (values[i] != reference[i]) x.push_back(uint8_t(139 + i)), Le16(x, values[i]);
  // Has to be stored before UpdateSep, as Ww2UpdateSep takes the section's bytes from here.
  M.sepStage = x;
  UpdateSep();
}

void Ww2UpdateSep() {
  // The section table has room for 997 section starts; the final CP always.
  if (M.SepCp.size() * 4 > 3988 && !M.WordFileDone) return;
  // Positions count from the start of the text, not of the file. At the end of the document this
  // closing entry is the last thing added, with no properties behind it.
  M.SepCp.push_back(W.MswCount - M.fcMin);
  if (M.WordFileDone) return;
  const std::vector<uint8_t>& x = M.sepStage;
  // SepLength still holds the offset at which this section's bytes begin, so it is noted before it
  // grows. The first section adds no entry here.
  if (M.SepCp.size() > 1) M.SepFp.push_back({M.SepLength});
  // The extra byte is the length written ahead of the properties: 12 bytes of properties advance
  // the offset by 13.
  M.SepLength += int32_t(x.size()) + 1;
  uint8_t len = uint8_t(x.size());
  WriteTempFile(M.SepFile, &len, 1);
  WriteTempFile(M.SepFile, x.data(), x.size());
  M.SepNums++;
}

// ---- Styles ----

std::string Ww2StyleName(const std::string& in) {
  static const struct { const char* from; const char* to; } kRenames[] = {
      {"Normal", "normal_"}, {"Normal indent", "normal indent_"}, {"footer", "Footer_"},
      {"header", "Header_"}, {"footnote text", "Footnote Text_"}, {"footnote reference", "Footnote Ref_"},
      {"index heading", "Index Head_"}, {"annotation text", "Annotation Text_"},
      {"annotation reference", "Annotation Ref_"}};
  // The cut to 24 characters comes before the comparisons, which are exact and case-sensitive.
  std::string name = in.substr(0, 24);
  for (const auto& r : kRenames)
    if (name == r.from) return r.to;
  static const struct { const char* from; const char* to; char last; } kNumbered[] = {
      {"heading ", "Heading", '6'}, {"index ", "Index", '4'}, {"toc ", "TOC", '4'}};
  for (const auto& n : kNumbered) {
    size_t k = strlen(n.from);
    // Exactly one digit within the family's range is accepted: "heading 3" becomes "Heading3_",
    // while "heading 7" and "toc 10" keep their names.
    if (name.size() == k + 1 && name.compare(0, k, n.from) == 0 && name[k] >= '1' && name[k] <= n.last)
      return std::string(n.to) + name[k] + "_";
  }
  return name;
}

// With InStyleFile set, the property writers store into the slot StyCode names instead of a disk
// page, so the loop drives StyCode and restores it afterwards. Slot 0 is left alone because the
// other styles' character properties are written as differences from it.
void Ww2PutOutStyPage() {
  M.InStyleFile = 1;
  int keep = M.StyCode;
  for (int i = 1; i < M.StyNext; i++) {
    W.ParStartOn = 0;
    M.StyCode = i;
    PutChpCode();
    PutPapCode();
  }
  M.StyCode = keep;
  M.InStyleFile = 0;
  int m = 0;  // styles marked by numbered paragraphs
  for (int i = 1; i < M.StyNext; i++) m += M.Sty[size_t(i)].mark != 0;
  std::vector<uint8_t> v;
  Le16(v, m);
  // Packs one part of the style sheet: a lead byte per marked style, an empty slot 0, then the
  // real slots. The 16-bit size in front counts itself, so one marked style and the names "A" and
  // "Body" make 1 + 1 + 2 + 5 = 9 bytes and a size of 11.
  auto block = [&](uint8_t lead, auto entry) {
    std::vector<uint8_t> b;
    for (int i = 0; i < m; i++) b.push_back(lead);
    b.push_back(0);  // slot 0: empty
    for (int i = 1; i < M.StyNext; i++) entry(b, M.Sty[size_t(i)]);
    Le16(v, int(b.size()) + 2);
    v.insert(v.end(), b.begin(), b.end());
  };
  block(0, [](std::vector<uint8_t>& b, const StySlot& s) {
    b.push_back(uint8_t(s.name.size()));
    b.insert(b.end(), s.name.begin(), s.name.end());
  });
  // Byte 0 is the count of bytes after it, so the copy takes that many plus one.
  block(0xFF, [](std::vector<uint8_t>& b, const StySlot& s) { b.insert(b.end(), s.chp, s.chp + s.chp[0] + 1); });
  block(0xFF, [](std::vector<uint8_t>& b, const StySlot& s) {
    if (s.papx.empty()) b.push_back(0);
    else b.insert(b.end(), s.papx.begin(), s.papx.begin() + 1 + s.papx[0]);
  });
  // The count must match the byte pairs that follow: one per marked style, one for slot 0 and one
  // for each slot from 1 to StyNext - 1.
  Le16(v, M.StyNext + m);
  for (int i = 0; i < m; i++) Le16(v, 0);
  v.push_back(0), v.push_back(0xDE);
  for (int i = 1; i < M.StyNext; i++) v.push_back(uint8_t(i)), v.push_back(0);
  WriteTempFile(M.StyFile, v.data(), v.size());
}

// ---- Font table and file information block ----

std::vector<uint8_t> Ww2FontTable() {
  // Two bytes are held for the table's total size, which counts them too and is known only at the
  // end.
  std::vector<uint8_t> v{0, 0};
  for (size_t i = 0; i < W.FontList.size(); i++) {
    const std::string& name = W.FontList[i];
    // Counts the two bytes after it, the name and its zero, but not itself: a 7-letter name gives
    // 10.
    v.push_back(uint8_t(name.size() + 3));
    // These two bytes go by position, not by name, so the first three fonts in FontList must keep
    // their order.
    v.push_back(i <= 1 ? 0x16 : i == 2 ? 0x26 : 0);
    v.push_back(i == 1 ? 2 : 0);
    v.insert(v.end(), name.begin(), name.end());
    v.push_back(0);
  }
  Put16(v.data(), int(v.size()));
  return v;
}

void Ww2WriteFib(uint8_t* fib, const Ww2Layout& L) {
  // Clearing comes first, so a field not set below reads as zero. The caller's buffer must hold
  // 384 bytes, which is also where the text starts.
  memset(fib, 0, 384);
  Put16(fib + 0x00, 0xA5DB);
  Put16(fib + 0x02, 45);
  Put16(fib + 0x04, 0x4078);
  Put16(fib + 0x06, 0x0409);
  fib[0x0A] = L.pics ? 0x08 : 0;
  Put16(fib + 0x0C, 45);
  Put32(fib + 0x18, 384);
  Put32(fib + 0x1C, L.endMain + L.ftnLen + L.hedLen);
  Put32(fib + 0x20, L.cbMac);
  Put32(fib + 0x34, L.ccpText);
  Put32(fib + 0x38, L.ccpFtn);
  Put32(fib + 0x3C, L.ccpHdd);
  // An entry is a 32-bit offset and a 16-bit length, which is why consecutive tables lie 6 bytes
  // apart.
  auto range = [&](int at, int32_t fc, int32_t lcb) {
    Put32(fib + at, fc);
    Put16(fib + at + 4, lcb);
  };
  range(0x58, L.sty, L.styLen);
  range(0x5E, L.sty, L.styLen);
  range(0x64, L.ftnRef, L.ftnRefLen);
  range(0x6A, L.ftnTxt, L.ftnTxtLen);
  // Two empty tables: they get an offset, and their length stays zero.
  Put32(fib + 0x70, L.sed);
  Put32(fib + 0x76, L.sed);
  range(0x7C, L.sed, L.sedLen);
  int32_t hdd = L.hddLen ? L.hdd : L.hddEnd;
  for (int at : {0x82, 0x88, 0x8E, 0x94}) Put32(fib + at, hdd);
  range(0x9A, L.hddLen ? L.hdd : L.binChp, L.hddLen);
  range(0xA0, L.binChp, L.binChpLen);
  range(0xA6, L.binPap, L.binPapLen);
  range(0xB2, L.ffn, L.ffnLen);
  int from = 0xBE;
  if (L.fields) {
    range(0xB8, L.fld[0][0], L.fld[0][1]);
    range(0xBE, L.fld[1][0], L.fld[1][1]);
    range(0xC4, L.fld[2][0], L.fld[2][1]);
    from = 0xCA;
  }
  // Empty tables point at the end of the fields. With fields present the three entries from 0xB8
  // take 18 bytes, so the filling starts at 0xCA.
  for (int at = from; at <= 0x10C; at += 6) Put32(fib + at, L.fieldsEnd);
  range(0x112, L.dop, 12);
  Put16(fib + 0x13E, L.pnChp);
  Put16(fib + 0x140, L.pnPap);
  Put16(fib + 0x142, L.cpnChp);
  Put16(fib + 0x144, L.cpnPap);
}

}  // namespace ww6
