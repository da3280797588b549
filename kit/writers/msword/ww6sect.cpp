// toww6's sections, columns, notes, headers and footers, and picture frames:
// each section's SEPX against Word's default section; note and header streams
// copied aside during the main pass and written as text behind it; picture
// files found by the naming rule of the metafile writer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "ww6w.h"

namespace ww6 {

namespace {

bool inStory() { return W.Header || W.Footer || W.Footnote; }

// The outline numbering of the primary stream (sprmSOlstAnm).
void olst(std::vector<uint8_t>& x) {
  x.push_back(133);
  x.push_back(212);
  size_t start = x.size();
  const Ww6::AnStream* s =
      M.PrimaryAnum >= 0 && M.PrimaryAnum < int(M.AutoPropList.size()) ? &M.AutoPropList[size_t(M.PrimaryAnum)] : nullptr;
  std::string rgch;
  for (int lv = 1; lv <= 9; lv++) {
    uint8_t anlv[16] = {};
    if (s) {
      const Ww6::AnLevel& l = s->lv[lv];
      anlv[0] = uint8_t(l.nfc);
      anlv[1] = uint8_t(strlen(l.pre));
      anlv[2] = uint8_t(strlen(l.suf));
      rgch += l.pre;
      rgch += l.suf;
    }
    anlv[3] = M.LegalAnum ? 4 : 0;
    anlv[6] = 0x01;
    anlv[7] = 0x80;
    Put16(anlv + 10, 1);
    x.insert(x.end(), anlv, anlv + 16);
  }
  for (int i = 0; i < 4; i++) x.push_back(0);
  rgch.resize(64, '\0');
  x.insert(x.end(), rgch.begin(), rgch.end());
  (void)start;
}

// Word shows an even-page story, and keeps an odd-page one off the even pages,
// only in a document with facing pages: a header or footer for one kind of page
// alone turns them on, with the other kind's slot empty; from then on a story
// for every page fills both slots of its section.
void pairPageStories() {
  for (int even : {1, 3}) {
    const int odd = even + 1;
    if (M.HedCur[even] || (M.HedCur[odd] && M.HedOddOnly[odd])) M.FacingPages = 1;
  }
  for (int even : {1, 3}) {
    const int odd = even + 1;
    if (!M.FacingPages || M.HedCur[even] == M.HedCur[odd]) continue;
    const int missing = M.HedCur[even] ? odd : even;
    bool filled = false;
    if (missing == even) {
      // The stories for every page stand in the even slot too.
      for (size_t i = M.LastHedNum, n = M.heds.size(); i < n; i++)
        if (M.heds[i].type == odd && (!M.HedOddOnly[odd] || M.heds[i].everyPage))
          M.heds.push_back({M.heds[i].pos, M.heds[i].len, even, filled, true}), filled = true;
    }
    if (!filled) M.heds.push_back({-1, 0, missing});
    M.HedCur[missing] = 1;
  }
}

}  // namespace

void PutSep() {
  M.SepChange = 0;
  if (inStory() || M.FileEnd) return;
  if (W.MswCount > M.fcMin) PutCodeCh(12);
  int bkc = M.BreakCode;
  M.BreakCode = 0;
  int ccolM1 = W.InColumn ? std::max(0, M.NumCols - 1) : 0;
  int dxaColumns = W.InColumn ? 720 : 0;
  pairPageStories();
  // Story types 1 to 6 (even and odd header, even and odd footer, first-page
  // header and footer) are bits 0 to 5.
  int grpf = 0;
  for (int t = 1; t <= 6; t++)
    if (M.HedCur[t]) grpf |= 1 << (t - 1);
  if ((M.HedCur[1] && M.HedCur[2]) || (M.HedCur[3] && M.HedCur[4])) M.FacingPages = 1;
  bool titlePage = M.HedCur[5] || M.HedCur[6];
  // The section's stories in the order the header pass writes them.
  std::stable_sort(M.heds.begin() + long(M.LastHedNum), M.heds.end(),
                   [](const Ww6::Hed& a, const Ww6::Hed& b) { return a.type < b.type; });
  M.LastHedNum = M.heds.size();
  for (int& h : M.HedCur) h = 0;
  for (int& h : M.HedOddOnly) h = 0;
  int hdrTop = M.FrameMargins ? 360 : 720, hdrBottom = M.FrameMargins ? 370 : 720;
  int xaPage = W.PageWidth, yaPage = W.PageLength;
  int dxaLeft = std::max(W.LtMargin, 360), dxaRight = W.PageWidth - W.RtMargin;
  int dyaTop = W.TopMargin, dyaBottom = W.PageLength - W.BotMargin;

  if (M.ww2) {
    Ww2PutSep(bkc, ccolM1, grpf, titlePage);
    return;
  }
  std::vector<uint8_t> x;
  if (M.PageOrientation == 2) x.push_back(162), x.push_back(2);
  x.push_back(142), x.push_back(uint8_t(bkc));
  x.push_back(144), Le16(x, ccolM1);
  x.push_back(145), Le16(x, dxaColumns);
  if (M.refSepEndNote != 0) {
    x.push_back(151), x.push_back(0);
    M.refSepEndNote = 0;
  }
  if (grpf) {
    x.push_back(153), x.push_back(uint8_t(grpf));
    if (titlePage) x.push_back(143), x.push_back(1);
  }
  if (hdrTop != 720) {
    x.push_back(156), Le16(x, hdrTop);
    x.push_back(157), Le16(x, hdrBottom);
  }
  if (xaPage != 12240) x.push_back(164), Le16(x, xaPage);
  if (yaPage != 15840) x.push_back(165), Le16(x, yaPage);
  if (dxaLeft != 1800) x.push_back(166), Le16(x, dxaLeft);
  if (dxaRight != 1800) x.push_back(167), Le16(x, dxaRight);
  if (dyaTop != 1440) x.push_back(168), Le16(x, dyaTop);
  if (dyaBottom != 1440) x.push_back(169), Le16(x, dyaBottom);
  if (M.SepHadAnums) {
    olst(x);
    M.SepHadAnums = 0;
  }
  M.sepStage = x;
  UpdateSep();
}

void UpdateSep() {
  if (M.ww2) return Ww2UpdateSep();
  M.SepCp.push_back(W.MswCount - 768);
  if (M.WordFileDone) return;
  const std::vector<uint8_t>& x = M.sepStage;
  if (M.SepCp.size() > 1) M.SepFp.push_back({M.SepLength});
  M.SepLength += int32_t(x.size()) + 2;
  uint8_t len[2];
  Put16(len, int(x.size()));
  WriteTempFile(M.SepFile, len, 2);
  WriteTempFile(M.SepFile, x.data(), x.size());
  M.SepNums++;
}

void PutPageBreak(int value) {
  if (M.InStyleFile || W.MswCount == M.fcMin) return;
  M.BreakCode = value == 3 ? 1 : value == 1 ? 4 : value == 2 ? 3 : 2;
  M.SepChange = 1;
}

// ---- Columns ----

void PutColRecord(int code) {
  int v = W.IControl;
  switch (code) {
    case 0x80:
      if (v) {
        M.NumCols = std::min(v, 9);
        M.ColArrPtr = 0;
      }
      break;
    case 0x81:
      if (v) {
        if (W.InColumn) {
          if (W.ParStartOn) PutHardCr();
          PutCodeCh(14);
        } else {
          W.InColumn = 1;
          M.WereColumns = 1;
        }
      } else {
        if (W.ParStartOn) PutHardCr();
        W.InColumn = 0;
        M.BreakCode = 0;
        M.SepChange = 1;
      }
      break;
    case 0x82:
      if (!W.InColumn) {
        if (M.ColArrPtr < 9) M.ColArrPtr++;
        M.ColArray[M.ColArrPtr][1] = FixTabCol(SetTwips(W.TabUnits));
      }
      break;
    case 0x83:
      if (!W.InColumn) M.ColArray[std::clamp(M.ColArrPtr, 0, 9)][2] = SetTwips(W.TabUnits);
      break;
    case 0x84: M.ColumnType = v; break;
    case 0x85:
      if (v == 0) {
        memset(M.ColArray, 0, sizeof M.ColArray);
        M.NumCols = 0;
        M.ColArrPtr = 0;
      } else if (v >= 0 && v < 10) {
        M.ColArray[v][0] = M.ColArray[v][1] = M.ColArray[v][2] = 0;
      }
      break;
    default: break;
  }
}

// ---- Frames and pictures ----

void InitPic() {
  M.Pic = {};
}

int FrameIsPic() {
  InitPic();
  while (!W.Done && ErrType == 0) {
    int c = GetB();
    if (c != 0) continue;
    int code = FetchControl();
    int v = W.IControl;
    if (code == 0x50 || code == 0x51) {
      M.picStopCode = code;
      M.picStopValue = v;
      if (W.Footer && M.Pic.anchor == 1 && M.Pic.vref == 1 && M.Pic.valign == 5 && M.Pic.y == 0) break;
      M.Pic.isPic = 1;
      return 1;
    }
    switch (code) {
      case 0x4F:
        if (v < 4) M.Pic.halign = v;
        else if (v <= 6) M.Pic.valign = v;
        else if (v > 7 && M.Pic.anchor == 0) M.Pic.anchor = v == 8 ? 1 : v == 10 ? 2 : 3;
        break;
      case 0x5E:
        if (v == 5) {
          SkipFrameGroup();
          M.picStopCode = 0x50;
          M.picStopValue = 0;
          M.Pic.isPic = 0;
          return 0;
        }
        break;
      case 0x56:
        M.Pic.x = int32_t(std::lround(W.LControl * 1.44));
        M.Pic.y = int32_t(std::lround(W.YControl * 1.44));
        break;
      case 0xFF:
        switch (W.CCode2) {
          case 0x4F: M.Pic.vref = v == 1 ? 0 : (v == 3 && !W.Footer) ? 1 : 2; break;
          case 0x4E: M.Pic.href = v < 3 ? 0 : 2; break;
          case 0x53: M.Pic.wrap = (v == 2 || v == 3) ? 1 : v >= 4 ? 2 : M.Pic.wrap; break;
          case 0x57: M.Pic.anchor = v; break;
          default: break;
        }
        break;
      default: break;
    }
  }
  M.picStopCode = 0x50;
  M.picStopValue = 0;
  M.Pic.isPic = 0;
  return 0;
}

// Skips what is left of a frame group after FrameIsPic decided.
void SkipRestOfFrame() {
  if (M.picStopCode == 0x50 && M.picStopValue == 0) return;  // at the frame's own end
  if (W.Done) return;
  // A nested frame is skipped through its own end. A group ends inside its frame
  // whether or not its end record comes: the frame's end closes it.
  if (M.picStopCode == 0x50) SkipControl(M.picStopCode);
  SkipFrameGroup();
}

void SkipFrameGroup() {
  // The current record stands for the frame's opening record.
  W.CCode1 = 0x50;
  W.Control[0] = 1;
  W.Control[1] = 1;
  SkipControl(0x50);
}

void GetPicOrder(std::vector<int>& order) {
  order = M.TextPic;
  order.insert(order.end(), M.FtnPic.begin(), M.FtnPic.end());
  order.insert(order.end(), M.HedPic.begin(), M.HedPic.end());
}

// The metafile writer names its side files after the target: a directory, the
// target's base name, a three-digit counter and ".wmf". In a chain they lie in
// the chain's temporary directory; otherwise beside the target.
FILE* GetWmfFileName(int number, std::string& name) {
  char dir[kVdPathMax], base[kVdPathMax];
  VdGetTargetPath(dir);
  GetBaseFileName(base, OutFileName, sizeof base);
  char buf[kVdPathMax * 2 + 16];
  FILE* f = nullptr;
  if (VdTempDir[0] && number >= 1) {
    size_t n = strlen(VdTempDir);
    snprintf(buf, sizeof buf, "%s%s%s%03d.wmf", VdTempDir, VdTempDir[n - 1] == '/' ? "" : "/", base, number);
    f = fopen(buf, "rb");
  }
  if (!f) snprintf(buf, sizeof buf, "%s%s%03d.wmf", dir, base, number);
  name = buf;
  if (!f && number >= 1) f = fopen(buf, "rb");
  // The metafile writer that runs before this module in a conversion chain
  // writes the pictures' files; run alone, the module may find none. The
  // document is written with the picture's place empty, and the file named.
  if (!f) {
    ReportMissingPicture(buf);
    ReportLoss("The conversion driver's metafile step (towmf) writes each picture's file before this module runs.\n");
  }
  return f;
}

// ---- Note and header streams of the main pass ----

namespace {

void copyBytes(FILE* f, long from, long to) {
  if (to > from) WriteTempFile(f, W.in.data + from, size_t(to - from));
}

// Copies the stream from the read position up to and including the record
// endCode with the one-byte value 0; picture frames get numbers in pics.
// Returns the bytes copied.
long copyStory(FILE* f, int endCode, std::vector<int>& pics) {
  long copied = 0;
  int saved = W.uniState;
  while (!W.Done && ErrType == 0) {
    long start = W.in.pos;
    int c = GetB();
    if (c < 0) break;
    if (c != 0) {
      // A run of text bytes at once.
      long end = start + 1;
      while (end < W.in.len && W.in.data[end] != 0) end++;
      W.in.pos = end;
      copyBytes(f, start, end);
      copied += end - start;
      continue;
    }
    W.uniState = 1;  // a run stays open for copying
    int code = FetchControl();
    W.uniState = saved;
    if (ErrType) break;
    if (code == 0x50 && W.IControl != 0) {
      long afterRecord = W.in.pos;
      if (FrameIsPic()) {
        if (!M.FileEnd) pics.push_back(++M.NumGraphics);
        copyBytes(f, start, afterRecord);
        copied += afterRecord - start;
        // What the examination read, then the frame's end.
        copyBytes(f, afterRecord, W.in.pos);
        copied += W.in.pos - afterRecord;
        if (!(M.picStopCode == 0x50 && M.picStopValue == 0)) {
          static const uint8_t end[4] = {0x00, 0x50, 0x01, 0x00};
          WriteTempFile(f, end, 4);
          copied += 4;
        }
      }
      SkipRestOfFrame();
      InitPic();
      continue;
    }
    copyBytes(f, start, W.in.pos);
    copied += W.in.pos - start;
    if (code == 0x16 && W.uniOpen) {
      long us = W.in.pos;
      SkipUnicodeRun();
      copyBytes(f, us, W.in.pos);
      copied += W.in.pos - us;
    }
    // The end record: value 0 in one byte, or in two as other writers of the
    // kit put it.
    if (code == endCode && ((W.Control[0] == 1 && W.Control[1] == 0) ||
                            (W.Control[0] == 2 && W.Control[1] == 0 && W.Control[2] == 0)))
      break;
  }
  return copied;
}

}  // namespace

void PutFootnote() {
  if (!W.ParStartOn) PutParStart();
  int super = W.SuperScript, sub = W.SubScript;
  W.SuperScript = 1;
  W.SubScript = 0;
  M.FnMark.push_back(W.MswCount - M.fcMin);
  PutSpecialRun(2);
  M.FntNumber++;
  W.SuperScript = super;
  W.SubScript = sub;
  M.WereFtns = 1;
  // The note's own record, then its stream.
  long recLen = 3 + W.Control[0];
  long start = W.in.pos - recLen;
  copyBytes(M.FtnFile, start, W.in.pos);
  copyStory(M.FtnFile, 0x91, M.FtnPic);
}

void PutHeaderFooter() {
  long recLen = 3 + W.Control[0];
  long start = W.in.pos - recLen;
  int v = W.IControl;
  int type = 2;
  switch (v) {
    case 1: case 5: type = 2; break;
    case 2: case 6: type = 4; break;
    case 3: type = 1; break;
    case 4: type = 3; break;
    case 7: type = 5; break;
    case 8: type = 6; break;
    default: type = 2; break;
  }
  if (v == 0) return;  // a stray end record
  const bool oddOnly = v == 5 || v == 6;
  if (oddOnly && M.HedCur[type] && !M.HedOddOnly[type] && !M.HedCur[type - 1]) {
    // The story of every page that the odd slot holds so far goes on on the
    // even pages: it moves to the even slot, and the odd pages' own story
    // takes the odd one.
    for (size_t i = M.LastHedNum; i < M.heds.size(); i++)
      if (M.heds[i].type == type) M.heds[i].type = type - 1;
    M.HedCur[type - 1] = 1;
    M.HedCur[type] = 0;
  }
  const bool evenOnly = v == 3 || v == 4;
  if (evenOnly && !M.HedCur[type]) {
    // The story of every page that the odd slot holds stands on the even pages
    // too: it opens the even slot, and the even pages' own story goes on in it.
    for (size_t i = M.LastHedNum, n = M.heds.size(); i < n; i++)
      if (M.heds[i].type == type + 1 && M.heds[i].everyPage)
        M.heds.push_back({M.heds[i].pos, M.heds[i].len, type, M.HedCur[type] != 0, true}), M.HedCur[type] = 1;
  }
  const bool joined = M.HedCur[type];
  M.HedCur[type] = 1;
  if (oddOnly) M.HedOddOnly[type] = 1;
  long pos = 0;
  if (M.HedFile) {
    fflush(M.HedFile);
    pos = ftell(M.HedFile);
  }
  copyBytes(M.HedFile, start, W.in.pos);
  long len = (W.in.pos - start) + copyStory(M.HedFile, 0xA1, M.HedPic);
  const bool everyPage = v == 1 || v == 2;
  M.heds.push_back({pos, len, type, joined, everyPage});
  // After the even pages' own story, one of every page goes on in it too.
  if (everyPage && M.HedCur[type - 1]) M.heds.push_back({pos, len, type - 1, true, true});
  M.SepChange = 1;
  M.WereHeds = 1;
}

// ---- The note and header passes ----

void PutEndFootnote() {
  if (W.ParStartOn) PutHardCr();
  PutPapCode();
  PutHardCr();
  W.Footnote = 0;
  RestoreFlags();
}

void PutEndHeader() {
  if (W.ParStartOn) PutHardCr();
  PutPapCode();
  PutHardCr();
  W.Header = W.Footer = 0;
  RestoreFlags();
}

namespace {

std::vector<uint8_t> readAll(FILE* f) {
  std::vector<uint8_t> v;
  if (!f || fflush(f) != 0 || fseek(f, 0, SEEK_END) != 0) return v;
  long n = ftell(f);
  if (n <= 0 || fseek(f, 0, SEEK_SET) != 0) return v;
  v.resize(size_t(n));
  if (fread(v.data(), 1, size_t(n), f) != size_t(n)) {
    ReportError(VD_ERR_READ);
    v.clear();
  }
  return v;
}

void runPass(const std::vector<uint8_t>& bytes) {
  W.in = {bytes.data(), long(bytes.size()), 0};
  W.Done = 0;
  ProcessStructure();
  W.in = {nullptr, 0, 0};
}

}  // namespace

void PutOutFootnote() {
  M.FntNumber = 0;
  std::vector<uint8_t> bytes = readAll(M.FtnFile);
  if (Display > 1) printf("FtnFile size = %ld\n", long(bytes.size()));
  W.CrFlag = 1;
  W.ParStartOn = 0;
  runPass(bytes);
  if (ErrType) return;
  if (W.ParStartOn) PutHardCr();
  PutPapCode();
  int32_t cp = W.MswCount - M.Fsize[1];
  M.FnText.push_back(cp);
  PutHardCr();
  // The story ends with two marks, as the header story does: the reference
  // CPs never point past the text written.
  PutChpCode();
  PutPapCode();
  PutHardCr();
  M.FnText.push_back(cp + 2);
}

void PutOutHeader() {
  std::vector<uint8_t> bytes = readAll(M.HedFile);
  if (Display > 1) printf("HedFile size = %d\n", int(bytes.size()));
  for (const Ww6::Hed& h : M.heds) {
    if (ErrType) return;
    std::vector<uint8_t> story;
    if (h.pos < 0) {
      // An empty slot: the story's start and end records alone (even header 3,
      // odd header 5, even footer 4, odd footer 6).
      static constexpr uint8_t kKind[5] = {0, 3, 5, 4, 6};
      story = {0, uint8_t(HOFCONT), 1, kKind[std::clamp(h.type, 0, 4)], 0, uint8_t(HOFCONT), 1, 0};
    } else {
      long from = std::clamp(h.pos, 0L, long(bytes.size()));
      long to = std::clamp(h.pos + h.len, from, long(bytes.size()));
      story.assign(bytes.begin() + from, bytes.begin() + to);
    }
    W.CrFlag = 1;
    W.ParStartOn = 0;
    M.HedJoining = h.joined;
    runPass(story);
    M.HedJoining = false;
    if (W.Header || W.Footer) PutEndHeader();  // a story cut short
  }
  if (ErrType) return;
  if (W.ParStartOn) PutHardCr();
  PutPapCode();
  int32_t cp = W.MswCount - M.Fsize[1] - M.Fsize[4];
  M.HedText.push_back(cp);
  PutHardCr();
  PutChpCode();
  PutPapCode();
  PutHardCr();
  PutPapCode();
  PutChpCode();
  M.HedText.push_back(cp + 2);
}

}  // namespace ww6
