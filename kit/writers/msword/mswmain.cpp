// tomsw's entry, record dispatcher and file assembly: the document pass
// writes the text from offset 128 and sets format definitions and footnote
// contents aside; the footnote pass appends the notes; the assembly appends
// the property pages, footnote, section and font tables and writes the
// header. A second pass over the definitions writes the style sheet.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "msw.h"
#include "vdchars.h"
#include "vdio.h"
#include "vdkit.h"

namespace msw {

Msw D;

using ww6::W;

namespace {

// The record closing a group: a value 0 of up to four bytes (a name never
// begins with a zero byte).
bool groupEnd() { return W.Control[0] <= 4 && W.Control[1] == 0; }

// Stores a position in its low 24 bits, low byte first, and clears the fourth byte: 0x012345
// becomes 45 23 01 00.
void put32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t((uint32_t(v) >> (8 * i)) & 0xFF);
  p[3] = 0;
}
void le16(uint8_t* p, int v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t((v >> 8) & 0xFF);
}
// Fills up with zeros to whole 128-byte pages: 130 bytes become 256, while an empty vector stays
// empty and so takes no page in the file.
void pad128(std::vector<uint8_t>& v) { v.resize((v.size() + 127) / 128 * 128, 0); }

// Runs at the start of a pass and again at each style definition in the style sheet pass, so that
// formatting set by one definition does not carry over into the next.
void initVars() {
  ww6::InitMswVars();
  W.FontNumb = 1;  // Word for DOS's default font
}

// Resets what belongs to a single pass. The style list, the stored definitions and the font list
// are not touched, because the style sheet pass looks its numbers up in the list the document pass
// built. W.in only points into `input`, so the caller must keep that vector alive until the pass
// is over.
void initPass(const std::vector<uint8_t>& input) {
  W.in = {input.data(), long(input.size()), 0};
  W.Done = 0;
  ww6::InitOutDefaults();
  W.uniState = 2;
  initVars();
  // Counts file offsets, not characters: the text begins behind a 128-byte header. A count of 128
  // therefore also means that no text has been written, which PutSep and openRun test for;
  // positions in the tables are this count less 128.
  W.MswCount = 128;
  W.text.clear();
  W.textFlushed = 0;
  D.chp = DosPage{};
  D.pap = DosPage{};
  D.ChpFile.clear(), D.PapFile.clear(), D.SepFile.clear(), D.FntFile.clear();
  D.SetbCp.clear(), D.sepOffsets.clear();
  D.SepPtr = D.SepNums = 0;
  // Makes the first paragraph start call PutSep, which at count 128 writes no section and only
  // takes over the margins set so far.
  D.SepChange = 1;
  D.FileEnd = D.LastPap = 0;
  D.FnMark.clear(), D.FnText.clear();
  D.FntNumber = 0;
  D.ParStyleNum = D.SepListNum = 0;
  W.ChpChange = 1;
  static const uint8_t zeros[128] = {};
  // Holds the header's place. EndMsw overwrites these zeros once the page numbers of the tables
  // are known.
  WriteOutFile(zeros, sizeof zeros);
}

// Takes the bytes that ProcessStructure does not hand to PutPlainRun. Code 3 becomes two FF bytes,
// 8 is dropped, and 10 is a line break inside the paragraph (code 11), whereas 13 ends the
// paragraph.
void putText(int c) {
  switch (c) {
    case 1: case 2: case 31: ww6::PutChar(0xFF); break;
    case 3: ww6::PutChar(0xFF); ww6::PutChar(0xFF); break;
    case 4: ww6::PutChar(0x22); break;
    case 8: break;
    case 10: ww6::PutCodeCh(11); ww6::ResetOPos(); break;
    case 11: case 45: ww6::PutChar(0x2D); break;
    case 12: ww6::PutChar(0x0F); break;
    case 13: ww6::PutHardCr(); break;
    case 29: ww6::PutCodeCh(31); break;
    case 30: ww6::PutChar(0xC4); break;
    case 32: ww6::PutChar(0x20); ww6::PutWord(); break;
    default: ww6::PutChar(c); break;
  }
}

// Copies a group from the input, records whole and text bytes as they are,
// up to and including the record of `code` whose argument is the single byte
// 0. `recordFrom` is where the group's opening record began.
void copyGroup(std::vector<uint8_t>& to, int code, long recordFrom, bool dropText) {
  // The opening record has already been fetched, so its bytes are taken from the input again; the
  // later replay needs them to see the group begin.
  to.insert(to.end(), W.in.data + recordFrom, W.in.data + W.in.pos);
  while (!W.Done && ErrType == 0) {
    long at = W.in.pos;
    int c = ww6::GetB();
    if (c < 0) break;
    if (c != 0) {
      if (!dropText) to.push_back(uint8_t(c));
      continue;
    }
    // The record is appended before the end test, so the closing record is in the copy too and the
    // replay can act on it.
    int got = ww6::FetchControl();
    to.insert(to.end(), W.in.data + at, W.in.data + W.in.pos);
    if (got == code && groupEnd()) break;
    // A margin or page size record within a style definition marks the style as one that also
    // needs a section style; StoreControl then gives it a second number.
    if (code == 0xE0 && got >= 0x60 && got <= 0x65 && D.SepListIdx <= 95) D.SepStyled = true;
    if (code == 0xE0 && (got == 0x70 || got == 0x71 || got == 0x72 || got == 0x73 || got == 0x74 || got == 0x75 ||
                         got == 0x7B || got == 0x7C)) {
      // PutTabDef is run only to learn the stop's position. If it added a stop, the position is
      // kept under the style's slot, counted from 0, for comparison with the tabs the document
      // sets after calling the style.
      int before = W.TabPtr;
      ww6::PutTabDef(got);
      if (W.TabPtr > before && W.TabPtr <= 20) D.TabFormat[D.ParStyleIdx - 1][W.TabPtr - 1] = W.TabArray[W.TabPtr].pos;
    }
  }
}

void ProcessControl();

// Reads the input to its end or the first error; a zero byte introduces a record and other bytes
// are text. Used alike for the document, the collected notes and the style definitions.
void ProcessStructure() {
  while (!W.Done && ErrType == 0) {
    int c = ww6::GetB();
    if (c < 0) break;
    if (c == 0) {
      ProcessControl();
      // Records that follow each other directly are handled as one batch, so paragraph and
      // character properties are written once with their combined effect and not after each
      // record.
      while (!W.Done && ErrType == 0 && ww6::PeekB() == 0) {
        ww6::GetB();
        ProcessControl();
      }
      // Not done at the end of the input, so trailing records open no empty paragraph, nor inside
      // a style definition, where endStyleEntry writes the properties when the group closes.
      if (!W.Done && W.in.pos < W.in.len && ErrType == 0 && !W.InFormDef) {
        if (!W.ParStartOn) PutParStart();
        if (W.ChpChange) PutChpCode();
      }
      continue;
    }
    if (c >= 32 && c <= 127 && W.ParStartOn && !W.InFormDef) {
      // Plain characters are written as they are (a hyphen is 2D hex).
      ww6::PutPlainRun();
      continue;
    }
    putText(c);
  }
}

// The properties gathered since the definition's opening record are written here: first the
// section style, if the name has a section number, then the paragraph style, each followed by its
// name field.
void endStyleEntry() {
  W.InFormDef = 0;
  if (D.SepListNum) {
    PutSep();
    PutNameField(D.SepListNum);
  }
  PutPapCode();
  PutNameField(D.ParStyleNum);
}

void ProcessControl() {
  // The caller has already read the zero byte, so the record began one byte back. StoreControl and
  // copyGroup need this start to copy the record whole.
  long recordFrom = W.in.pos - 1;
  int code = ww6::FetchControl();
  if (ErrType || code == 0xFF) return;
  int v = W.IControl;
  switch (code) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x06: ww6::SetUnits(code); break;
    case 0x10: ww6::PutFontAttr(); break;
    case 0x11: PutFontName(); break;
    case 0x12: ww6::PutFontSize(); break;
    case 0x16:
      // Units are read up to a 0. Line ends go through putText before any paragraph is opened;
      // other units are written by name if the lookup has one, otherwise as its byte.
      for (;;) {
        int u = ww6::GetUnicodeUnit();
        if (u == 0) break;
        if (u == 10 || u == 13) {
          putText(u);
          continue;
        }
        if (!W.ParStartOn) PutParStart();
        if (W.ChpChange) PutChpCode();
        const VdUniEntry& e = VdUniLookup(unsigned(u));
        if (e.name && e.name[0]) PutNamedChar(e.name);
        else ww6::PutChar(e.byte);
      }
      break;
    case 0x17:
      if (!W.ParStartOn) PutParStart();
      if (W.ChpChange) PutChpCode();
      ww6::PutChar(v & 0xFF);
      break;
    case 0x21: ww6::PutSpacing(); break;
    case 0x22: D.ParEndSpace = ww6::SetTwips(W.LineUnits); break;
    case 0x24: D.ParStartSpace = ww6::SetTwips(W.LineUnits); break;
    case 0x6D: case 0x80: case 0x81: case 0x82: case 0x83: case 0x85: case 0x86: case 0x89: case 0x8A: case 0x8B:
    case 0x8C: case 0x8D: case 0xB2: case 0xB6:
      TableRecord(code);
      break;
    case 0x2D: case 0x50: case 0x88: case 0x8E: case 0xA8: case 0xF2:
      // The other codes skip their whole group; 0x50 does so only with a value other than 0, since
      // 0 does not open a group.
      if (code != 0x50 || v != 0) ww6::SkipControl(code);
      break;
    case 0x30: ww6::PutSuperSub(); break;
    case 0x35: case 0x36: case 0x37: case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E:
    case 0x3F:
      ww6::AnumRecord(code);
      break;
    case 0x40: {
      int t = ww6::SetTwips(W.IndUnits);
      W.Lindent = t ? ww6::FixTabCol(t) : 0;
      break;
    }
    case 0x41:
      W.Rindent = ww6::SetTwips(W.IndUnits);
      if (W.CrFlag) ww6::SetLastCol();
      break;
    case 0x42: {
      int t = ww6::SetTwips(W.IndUnits);
      W.Pindent = t ? ww6::FixTabCol(t) : 0;
      break;
    }
    case 0x43: case 0x44: {
      int t = ww6::SetTwips(W.IndUnits);
      W.Hindent = t ? ww6::FixTabCol(t) : 0;
      // A tab is written to reach the hanging indent unless the next byte is 8, which putText
      // would drop.
      if (code == 0x44 && t && ww6::PeekB() != 8) ww6::PutTab(0x70);
      break;
    }
    case 0x4E: W.AlignLeaderCh = W.BControl ? W.BControl : ' '; break;
    case 0x4F:
      if ((v >= 0 && v <= 3) || v == 7) {
        W.Alignment = v;
        if (v != 0 && !W.CrFlag) ww6::PutAlignment();
      }
      break;
    case 0x5E:
      if (v == 5) ww6::SkipControl(0x50);
      break;
    case 0x53:
      // The flags are saved only on entering a callout and restored only on leaving one, so a
      // second opening record cannot overwrite the saved state. While InCallout is set, the left
      // and right margin records 0x64 and 0x65 are ignored.
      if (v == 2) break;
      if (W.ParStartOn) ww6::PutHardCr();
      if (v == 0) {
        if (W.InCallout) ww6::RestoreFlags(), W.InCallout = 0;
      } else if (!W.InCallout) {
        ww6::SaveFlags();
        W.InCallout = 1;
      }
      break;
    case 0x60: case 0x61: case 0x62: case 0x63: {
      int& m = code == 0x60 ? W.PageLength : code == 0x61 ? W.PageWidth : code == 0x62 ? W.TopMargin : W.BotMargin;
      // Only a real change asks for a new section; a record repeating the present value causes no
      // break. The section itself is written by PutSep at the next paragraph start.
      int before = m;
      ww6::GetMargin(m);
      if (m != before) D.SepChange = 1;
      break;
    }
    case 0x64:
      if (!W.InCallout) {
        int m = ww6::SetTwips(W.PageUnits);
        if (m == 144) m = 0;
        if (m != W.LtMargin) W.LtMargin = m, D.SepChange = 1;
      }
      break;
    case 0x65:
      if (!W.InCallout) {
        int m = ww6::SetTwips(W.PageUnits);
        // A right margin must lie to the right of the left one: with a left margin of 1440, a
        // value of 1000 is replaced by 10440.
        if (m <= W.LtMargin) m = 10440;
        if (m != W.RtMargin) W.RtMargin = m, D.SepChange = 1;
        ww6::SetLastCol();
      }
      break;
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x7B: case 0x7C:
      if (W.DefineTabs) {
        ww6::PutTabDef(code);
        // A tab that differs from the one stored for the called style withdraws the call, so
        // PutPapCode writes the paragraph with the unstyled code and its properties in full.
        if (D.StyleCalled && W.TabPtr >= 1 && W.TabPtr <= 20 && D.ParStyleNum > 0 &&
            W.TabArray[W.TabPtr].pos != D.TabFormat[D.ParStyleNum - 1][W.TabPtr - 1])
          D.StyleCalled = false;
      } else {
        ww6::PutTab(code);
      }
      break;
    case 0x76: case 0x77: case 0x78: case 0x79: case 0x7A: ww6::TabRecord(code); break;
    case 0x91:
      if (v == 0) {
        // The same record works differently in the two passes. With FileEnd at 0 the document gets
        // a reference mark and the group is set aside in FntFile, its closing record included.
        // With FileEnd at 1 the group is being replayed: the opening sets Footnote, which makes
        // the next PutPapCode put the note's mark, and the closing ends the paragraph and restores
        // the flags.
        if (D.FileEnd) {
          if (!W.CrFlag) ww6::PutHardCr();
          D.Footnote = 0;
          ww6::RestoreFlags();
        }
      } else if (!D.FileEnd) {
        PutFootnote();
        copyGroup(D.FntFile, 0x91, recordFrom, false);
      } else {
        D.Footnote = 1;
        ww6::SaveFlags();
      }
      break;
    case 0xA1:
      // Takes over the margins while nothing has been written. It has to come before Header or
      // Footer is set, because PutSep returns early once either is.
      if (W.MswCount == 128 && !D.InStyleFile) PutSep();
      if (v == 0) {
        if (!W.CrFlag) ww6::PutHardCr();
        D.Header = D.Footer = D.HFcode = 0;
        ww6::RestoreFlags();
      } else {
        // Odd values are headers and even ones footers; PutPapCode turns HFcode into the
        // paragraph's flag bits.
        if (v & 1) D.Header = 1;
        else D.Footer = 1;
        D.HFcode = v;
        ww6::SaveFlags();
      }
      break;
    case 0xB0: ww6::PutUnderScore(); break;
    case 0xB1: case 0xD4: ww6::PutStrikeOut(); break;
    case 0xC0:
      if (v >= 0 && v <= 3) {
        if (!W.ParStartOn) PutParStart();
        // The character needs a run of its own marked special, hence PutChpCode before and after
        // it. Value 3 passes the range test but writes no character.
        D.fSpecial = 1;
        PutChpCode();
        if (v < 3) ww6::PutChar(v + 1);
        D.fSpecial = 0;
        PutChpCode();
      }
      break;
    case 0xC4: PutMswMerge('D'); break;
    case 0xC5: PutMswMerge('F'); break;
    case 0xD1:
      if (!W.ParStartOn) PutParStart();
      // A one-byte argument is the character's code itself; a longer one is its name.
      if (W.Control[0] == 1) ww6::PutChar(W.BControl);
      else PutNamedChar(std::string(W.SControl));
      break;
    case 0xD6: PutParStart(); break;
    case 0xDA: PutMswIndex(); break;
    case 0xE0:
      // The document pass only collects definitions. The style sheet pass replays them: the
      // opening record resets the formatting and finds the style's number, the records that follow
      // set properties, and the closing record writes the entry.
      if (!D.InStyleFile) {
        if (!groupEnd()) StoreControl(recordFrom);
      } else if (!groupEnd()) {
        initVars();
        W.InFormDef = 1;
        GetStyleName();
        GetStyleNum();
        D.StyleCalled = D.ParStyleNum != 0;
      } else {
        endStyleEntry();
      }
      break;
    case 0xE1:
      GetStyleName();
      GetStyleNum();
      // A style call counts only at a paragraph boundary and for a name already in the list;
      // otherwise the paragraph keeps its own properties.
      if (W.CrFlag && D.ParStyleNum != 0) {
        D.StyleCalled = true;
        D.SepStyled = D.SepListNum != 0;
      }
      break;
    case 0xF0: D.Progname = v; break;
    default: break;
  }
}

std::string upper(std::string s) {
  for (char& c : s) c = char(toupper(uint8_t(c)));
  return s;
}

// Ends a pass: the last runs, then everything behind the text and the header.
void EndMsw(bool footnotes) {
  if (!W.CrFlag) ww6::PutHardCr();
  PutChpCode();
  PutPapCode();
  if (footnotes) {
    PutOutFootnote();
    // The count is moved one past the text so that the last section ends behind the final
    // character. PutOutFootnote left FileEnd at 1, so this PutSep adds a section entry without
    // writing a break character.
    W.MswCount++;
    PutSep();
    W.ParStartOn = 0;
    D.LastPap = 1;
  } else if (!D.InStyleFile) {
    PutSep();
    PutChpCode();
    PutPapCode();
    W.MswCount++;
    D.FileEnd = 1;
    PutSep();
    D.FileEnd = 0;
    W.ParStartOn = 0;
    D.LastPap = 1;
  } else {
    W.MswCount++;
  }
  // openRun stores a run when the next one opens, so this call exists to close the last paragraph
  // run. PutPapCode does nothing while ParStartOn is set, which is why the document branches clear
  // it; LastPap gives the closed run the default properties.
  PutPapCode();
  D.LastPap = 0;
  NewChp();
  NewPap();
  ww6::FlushText(true);
  // File offset of the end of the text. With 1000 bytes of text it is 1128; 24 zeros fill the page
  // to 1152, and the character pages start at page 9.
  int32_t fcMac = 128 + int32_t(W.textFlushed);
  if (Display > 1) printf("Final OWrite = %ld\n", W.textFlushed);
  std::vector<uint8_t> tail(size_t((fcMac + 127) / 128 * 128 - fcMac), 0);
  // Footnote table.
  std::vector<uint8_t> ftn;
  if (footnotes && !D.InStyleFile) {
    // PutOutFootnote restarted the count and the replay counted the notes again; the extra entry
    // is the end position it adds to both lists. Two notes give 3 entries of 8 bytes, mark
    // position before text position, behind a 4-byte count.
    int n = D.FntNumber + 1;
    ftn.resize(4 + 8 * size_t(n), 0);
    le16(ftn.data(), n);
    le16(ftn.data() + 2, n);
    for (int i = 0; i < n; i++) {
      put32(ftn.data() + 4 + 8 * i, i < int(D.FnMark.size()) ? D.FnMark[size_t(i)] : 0);
      put32(ftn.data() + 8 + 8 * i, i < int(D.FnText.size()) ? D.FnText[size_t(i)] : 0);
    }
    pad128(ftn);
  }
  pad128(D.SepFile);
  // Each table starts where the one before it ends, so the sizes must already be whole pages. An
  // empty table takes no pages and shares its page number with the next.
  int pnChp = (fcMac + 127) / 128;
  int pnPap = pnChp + int(D.ChpFile.size() / 128);
  int pnFtn = pnPap + int(D.PapFile.size() / 128);
  int pnSep = pnFtn + int(ftn.size() / 128);
  int pnSetb = pnSep + int(D.SepFile.size() / 128);
  // Section table: counts, then one descriptor per section.
  std::vector<uint8_t> setb;
  // A descriptor holds the section's end position and, from byte 6, the file offset of its block:
  // with pnSep 12, a block at offset 25 gives 1536 + 25 = 1561. The last descriptor gets FF bytes
  // in place of an offset.
  if (!D.InStyleFile) {
    setb.resize(4 + 10 * D.SetbCp.size(), 0);
    le16(setb.data(), D.SepNums);
    le16(setb.data() + 2, D.SepNums);
    int32_t base = pnSep * 128;
    for (size_t i = 0; i < D.SetbCp.size(); i++) {
      uint8_t* e = setb.data() + 4 + 10 * i;
      put32(e, D.SetbCp[i]);
      bool last = i + 1 == D.SetbCp.size();
      if (last) {
        memset(e + 6, 0xFF, 4);
      } else {
        put32(e + 6, base + (i < D.sepOffsets.size() ? D.sepOffsets[i] : 0));
      }
    }
    size_t lastEnd = setb.size();
    pad128(setb);
    for (size_t k = lastEnd; k < lastEnd + 2 && k < setb.size(); k++) setb[k] = 0xFF;
  }
  int pnNext = pnSetb + int(setb.size() / 128);
  // This order must match the page numbers computed above, since the header locates the tables by
  // them alone.
  for (auto* v : {&tail, &D.ChpFile, &D.PapFile, &ftn, &D.SepFile, &setb})
    if (!v->empty()) WriteOutFile(v->data(), v->size());
  int pnMac = pnNext;
  if (!D.InStyleFile) {
    if (D.StyleFile.empty()) D.FinalStyName = "normal.sty";
    // The font table, behind a page that names its page.
    std::vector<size_t> order(D.FontList.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) { return D.FontNums[a] < D.FontNums[b]; });
    // Six bytes of counts, then per font its number, a zero, the name and a zero. A single font
    // "Courier" takes 10 bytes, so after padding the counts read 1 page, 1 font, 10 bytes.
    std::vector<uint8_t> ffn(6, 0);
    for (size_t i : order) {
      ffn.push_back(uint8_t(D.FontNums[i]));
      ffn.push_back(0);
      for (char c : D.FontList[i]) ffn.push_back(uint8_t(c));
      ffn.push_back(0);
    }
    // Taken before padding, as it counts only the bytes of the entries; the page count in byte 0
    // needs the padded size.
    int entries = int(ffn.size()) - 6;
    pad128(ffn);
    ffn[0] = uint8_t(ffn.size() / 128);
    le16(ffn.data() + 2, int(D.FontList.size()));
    le16(ffn.data() + 4, entries);
    uint8_t page[128] = {};
    le16(page, pnNext + 1);
    page[2] = 3;
    page[4] = 1;
    WriteOutFile(page, sizeof page);
    WriteOutFile(ffn.data(), ffn.size());
    pnMac = pnNext + 1 + int(ffn.size() / 128);
  }
  uint8_t head[128] = {};
  le16(head, 0xBE31);
  le16(head + 2, D.InStyleFile ? 2 : 0);
  le16(head + 4, 0xAB00);
  put32(head + 0x0E, fcMac);
  le16(head + 0x12, pnPap);
  le16(head + 0x14, pnFtn);
  le16(head + 0x16, pnSep);
  le16(head + 0x18, pnSetb);
  le16(head + 0x1A, pnNext);
  le16(head + 0x1C, pnNext);
  if (!D.InStyleFile) {
    // Cut to 65 characters, so that with its closing zero the name ends before offset 0x60 and
    // cannot run into the page count at 0x6A.
    std::string name = upper(D.FinalStyName).substr(0, 65);
    memcpy(head + 0x1E, name.c_str(), name.size() + 1);
  }
  le16(head + 0x6A, pnMac);
  le16(head + 0x78, pnSep);
  // After an error the header is not written and the zeros from initPass stay in its place.
  if (ErrType) return;
  if (fflush(OutFile) != 0 || fseek(OutFile, 0, SEEK_SET) != 0) {
    ReportError(VD_ERR_WRITE);
    return;
  }
  WriteOutFile(head, sizeof head);
  fflush(OutFile);
  fseek(OutFile, 0, SEEK_END);
}

// The style sheet's name: the target's directory, its base name in lower
// case cut at its first '.' and to 8 characters, ".sty".
void styleSheetName() {
  std::string target = OutFileName ? OutFileName : "";
  size_t cut = target.find_last_of("/\\:");
  D.OutDir = cut == std::string::npos ? "" : target.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? target : target.substr(cut + 1);
  base = base.substr(0, base.find('.'));
  for (char& c : base) c = char(tolower(uint8_t(c)));
  // A name a file has already (the user's, or an earlier run's) is left alone:
  // the base cut to make room for a number, the first free one. The document
  // names the style sheet it gets.
  D.FinalStyName = base.substr(0, 8) + ".sty";
  // For "quarterly.doc" the names tried are quarterl.sty, quarter1.sty, and from the tenth number
  // on quarte10.sty, so the base and its number stay within 8 characters.
  for (int n = 1; n < 100000; n++) {
    if (!VdNameTaken((D.OutDir + D.FinalStyName).c_str())) break;
    std::string digits = std::to_string(n);
    D.FinalStyName = base.substr(0, 8 - std::min<size_t>(digits.size(), 8)) + digits + ".sty";
  }
}

}  // namespace

void StoreControl(long recordFrom) {
  GetStyleName();
  // The first definition of a name wins; a later one is not stored.
  for (int i = 1; i <= 75; i++)
    if (D.StyleList[i] == D.CurName) return;
  if (D.ParStyleIdx > 73) return;
  // Number 9 is not given out: the style after number 8 gets 10.
  if (D.ParStyleIdx == 9) D.ParStyleIdx = 10;
  D.StyleList[D.ParStyleIdx] = D.CurName;
  // copyGroup runs the definition's tab records through PutTabDef, which changes the current tabs.
  // The document's own stops are put aside here and restored afterwards, and the count starts at 0
  // so that the style's stops are numbered from 1.
  int tabs = W.TabPtr;
  W.TabPtr = 0;
  ww6::WwTab saved[ww6::kTabSlots];
  std::copy(std::begin(W.TabArray), std::end(W.TabArray), saved);
  D.SepStyled = false;
  copyGroup(D.StyleFile, 0xE0, recordFrom, true);
  std::copy(std::begin(saved), std::end(saved), W.TabArray);
  W.TabPtr = tabs;
  D.ParStyleIdx++;
  // A style with page settings is listed a second time in the section range, where GetStyleNum
  // finds it. Once that range is full, it remains a paragraph style only.
  if (D.SepStyled && D.SepListIdx <= 95) D.StyleList[D.SepListIdx++] = D.CurName;
  D.SepStyled = false;
}

// Definitions and calls both cut the name to 28 characters here, so long names still match each
// other.
void GetStyleName() { D.CurName = std::string(W.SControl.substr(0, 28)); }

// Leaves both numbers at 0 for an unknown name. The section range, 75 to 95, is searched only if
// the name was found as a paragraph style.
void GetStyleNum() {
  D.ParStyleNum = D.SepListNum = 0;
  for (int i = 1; i <= 74; i++)
    if (D.StyleList[i] == D.CurName) {
      D.ParStyleNum = i;
      break;
    }
  if (!D.ParStyleNum) return;
  for (int i = 75; i <= 95; i++)
    if (D.StyleList[i] == D.CurName) {
      D.SepListNum = i;
      break;
    }
}

// Writes one style sheet paragraph: for style 12 the character 42, the digits "12" and the name
// last read by GetStyleName.
void PutNameField(int n) {
  if (W.ChpChange || W.MswCount == 128) PutChpCode();
  char digits[3] = {char('0' + n / 10 % 10), char('0' + n % 10), 0};
  ww6::PutChar(n + 30);
  ww6::PutAscString(digits);
  ww6::PutAscString(D.CurName.c_str());
  ww6::PutHardCr();
}

void PutFootnote() {
  if (!W.ParStartOn) PutParStart();
  PutNoteMark(D.FnMark);
}

// Serves both ends of a note: FnMark collects reference positions in the document, FnText the
// starts of the notes. The position is taken before the mark is written, so it points at the mark;
// superscript is off afterwards, whatever it was before.
void PutNoteMark(std::vector<int32_t>& table) {
  D.fSpecial = 1;
  W.SuperScript = 1;
  PutChpCode();
  table.push_back(W.MswCount - 128);
  D.FntNumber++;
  ww6::PutChar(5);
  W.SuperScript = 0;
  D.fSpecial = 0;
  PutChpCode();
}

void PutOutFootnote() {
  D.FntNumber = 0;
  // The notes are moved into a local vector because W.in points into it during the replay; the
  // input is emptied at the end, before the vector goes away.
  std::vector<uint8_t> notes = std::move(D.FntFile);
  D.FntFile.clear();
  W.in = {notes.data(), long(notes.size()), 0};
  W.Done = 0;
  // Comes before FileEnd is set, so the document's last section is closed with a real break ahead
  // of the notes.
  PutSep();
  PutPapCode();
  ww6::PutHardCr();
  PutPapCode();
  D.FileEnd = 1;
  ProcessStructure();
  if (!W.CrFlag) ww6::PutHardCr();
  PutChpCode();
  PutPapCode();
  // Both lists end with the position behind the last note, which makes them one entry longer than
  // the number of notes.
  D.FnMark.push_back(W.MswCount - 128);
  D.FnText.push_back(W.MswCount - 128);
  W.in = {nullptr, 0, 0};
}

int ReadInput() {
  // Both state objects start afresh, so nothing from an earlier conversion remains; the hooks and
  // parameters must therefore be set after this.
  D = Msw{};
  W = ww6::WwState{};
  W.hooks.putChpCode = PutChpCode;
  W.hooks.putParStart = PutParStart;
  W.params.markLead = 13;  // paragraphs end with 13 10
  W.params.paraEnd = 10;
  W.params.chpBeforeMark = false;
  W.params.fontName = 24;
  OutProg = 3;
  VdRewindableTarget();  // the header is filled in last, at the file's start
  ww6::AnumReset(10, false);
  if (InFile) {
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, InFile)) > 0) D.source.insert(D.source.end(), buf, buf + n);
    if (ferror(InFile)) ReportError(VD_ERR_READ);
  }
  styleSheetName();
  initPass(D.source);
  // The input has to open with the bytes 0, F0, 1. A null InFile leaves the source empty and ends
  // in the same type error.
  if (ErrType == 0 && (D.source.size() < 3 || D.source[0] != 0 || D.source[1] != 0xF0 || D.source[2] != 1))
    ReportError(VD_ERR_TYPE);
  if (ErrType == 0) {
    ProcessStructure();
    if (ErrType == 0) EndMsw(!D.FntFile.empty());
  }
  if (ErrType == 0 && !D.StyleFile.empty()) {
    // The style sheet: a second file of the same format beside the target.
    std::string path = D.OutDir + D.FinalStyName;
    // The style sheet is named with the reason, not the target.
    FILE* sty = VdCreateNewFile(path.c_str());
    if (Display && sty) printf("Style sheet %s written.\n", path.c_str());
    if (!sty) {
      ReportError(VD_ERR_OPEN_DST);
    } else {
      // The writing functions use OutFile, so it is switched to the style sheet for this pass and
      // switched back afterwards for the caller.
      FILE* doc = OutFile;
      fflush(doc);
      OutFile = sty;
      std::vector<uint8_t> defs = std::move(D.StyleFile);
      D.StyleFile = {1};  // the document named its style sheet already
      D.InStyleFile = 1;
      W.params.markLead = -1;  // paragraphs of the style sheet end with 10 alone
      initPass(defs);
      ProcessStructure();
      if (ErrType == 0) EndMsw(false);
      // Its last bytes reach the file as it is closed: a failure there is its own.
      if (fflush(sty) != 0 || ferror(sty)) VdNoteFileOfError(path.c_str(), errno), ReportError(VD_ERR_WRITE);
      if (fclose(sty) != 0) VdNoteFileOfError(path.c_str(), errno), ReportError(VD_ERR_WRITE);
      OutFile = doc;
    }
  }
  W.text.clear();
  D.source.clear();
  return ErrType;
}

}  // namespace msw
