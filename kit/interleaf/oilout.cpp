// The Interleaf writers' output layer: the target and three temporary channels,
// the column count that decides the few places where lines are broken, the
// writers of stream commands, operands, declarations and property lines, the
// number forms, the colour table and the saved formatting levels.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "oil.h"
#include "vdio.h"
#include "vdunits.h"

namespace oilw {

const char* const kOilDeclarations[20] = {
    "OPS", "Document", "Page Number Stream", "Page", "Autonumber Stream", "Fonts", "Font Definitions",
    "Class Defaults", "Class", "Master Frame", "Master Diagramming Object", "Master Table", "Colors",
    "Color Definitions", "Patterns", "Pattern Definitions", "Revision Tracking", "Comment", "Include",
    "End Declarations"};

namespace {

// The temporary channels gather their bytes in a block of their own and write
// it to their file when it is full; at the end the files are joined into the
// target inside the kernel where it can.
constexpr size_t kChannelBlock = size_t(1) << 17;
struct Channel {
  char bytes[kChannelBlock];
  size_t used = 0;
};
Channel gChannels[3];
Channel* gCurrent = nullptr;  // the current temporary channel, or null for the target

FILE* channelFile(int channel) {
  switch (channel) {
    case 1: return oil.TempFile;
    case 2: return oil.TempFile2;
    case 3: return oil.TempFile3;
    default: return nullptr;
  }
}

void selectChannel(int ch) {
  oil.OutTemp = ch;
  gCurrent = ch >= 1 && ch <= 3 && channelFile(ch) ? &gChannels[ch - 1] : nullptr;
}

void flushChannel(int channel) {
  Channel& c = gChannels[channel - 1];
  FILE* f = channelFile(channel);
  if (c.used && f && fwrite(c.bytes, 1, c.used, f) != c.used) ReportError(VD_ERR_WRITE);
  c.used = 0;
}

void rawBytes(const char* s, size_t n) {
  if (!gCurrent) {
    if (oil.OutTemp == 0) PutOutBytes(s, n);
    return;
  }
  Channel& c = *gCurrent;
  if (c.used + n > kChannelBlock) {
    flushChannel(oil.OutTemp);
    if (n > kChannelBlock) {
      if (fwrite(s, 1, n, channelFile(oil.OutTemp)) != n) ReportError(VD_ERR_WRITE);
      return;
    }
  }
  memcpy(c.bytes + c.used, s, n);
  c.used += n;
}

inline void rawByte(int c) {
  if (gCurrent && gCurrent->used < kChannelBlock) {
    gCurrent->bytes[gCurrent->used++] = char(c);
    return;
  }
  char b = char(c);
  rawBytes(&b, 1);
}

void rawString(const char* s, size_t n) {
  if (!n) return;
  if (oil.OutTemp != 0 && Display > 2) printf("Str = %s.\n", s);
  rawBytes(s, n);
}

// Decimal digits of v into b (at least 24 bytes); returns the length.
size_t decimal(char* b, long v) {
  char* const end = std::to_chars(b, b + 23, v).ptr;
  *end = 0;
  return size_t(end - b);
}

const char* const kPatterns[20] = {
    "fdfd0000dfdfdfdfdfdf0000fdfdfdfdfdfd0000dfdfdfdfdfdf0000fdfdfdfd",
    "060628286e6e8282ecec2828c0c08282060628286e6e8282ecec2828c0c08282",
    "82820606080828286e6e88888080e0e082820606080828286e6e88888080e0e0",
    "0c0c0c0c0c0c0c0cfcfcfcfc000000000c0c0c0c0c0c0c0cfcfcfcfc00000000",
    "08080c0c0c0c1c1cfcfc78780000000008080c0c0c0c1c1cfcfc787800000000",
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
    "c0c06060303018180c0c060603038181c0c06060303018180c0c060603038181",
    "8181030306060c0c181830306060c0c08181030306060c0c181830306060c0c0",
    "ffffffffffffffff0000000000000000ffffffffffffffff0000000000000000",
    "f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0",
    "f0f078783c3c1e1e0f0f8787c3c3e1e1f0f078783c3c1e1e0f0f8787c3c3e1e1",
    "0f0f1e1e3c3c7878f0f0e1e1c3c387870f0f1e1e3c3c7878f0f0e1e1c3c38787",
    "efdfbf7fbfdfefdfbf7fbfdfefdfbf7fbfdfefdfbf7fbfdfefdfbf7fbfdfefdf",
    "ddeebb77ddbbee77ddeebb77ddbbee77ddeebb77ddbbee77ddeebb77ddbbee77",
    "abd597e36becad75abd597e36becad75abd597e36becad75abd597e36becad75",
    "95ca365a9c6395ca365a9c6395ca365a9c6395ca365a9c6395ca365a9c6395ca",
    "a425981c6483a219a425981c6483a219a425981c6483a219a425981c6483a219",
    "8241224812448124824122481244812482412248124481248241224812448124",
    "8040201020408040201020408040201020408040201020408040201020408040",
    "0000000000000000000000000000000000000000000000000000000000000000"};

const uint8_t kVifPalette[33][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},  {170, 0, 0},     {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},  {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}, {0, 0, 0},      {20, 20, 20},
    {32, 32, 32},    {44, 44, 44},    {56, 56, 56},    {69, 69, 69},   {81, 81, 81},    {97, 97, 97},
    {113, 113, 113}, {130, 130, 130}, {146, 146, 146}, {162, 162, 162}, {182, 182, 182}, {203, 203, 203},
    {227, 227, 227}, {255, 255, 255}, {0, 0, 0}};

}  // namespace

size_t OilDecimal(char* b, long v) { return decimal(b, v); }

void OilCopyChannel(int channel) {
  FILE* f = channelFile(channel);
  if (!f || ErrType) return;
  flushChannel(channel);
  if (fflush(f) != 0) ReportError(VD_ERR_WRITE);
  long end = ftell(f);
  long from = end > 0 ? CopyToOutFile(fileno(f), 0, end) : 0;
  if (from < 0) from = 0;
  if (from < end && fseek(f, from, SEEK_SET) == 0) {
    char buf[65536];
    size_t n;
    while (!ErrType && (n = fread(buf, 1, sizeof buf, f)) > 0) PutOutBytes(buf, n);
  }
}

void OilDropChannels() {
  gCurrent = nullptr;
  for (Channel& c : gChannels) c.used = 0;
}

void SetOutStd() { selectChannel(0); }
void SetOutTemp() { selectChannel(1); }
void SetOutTemp2() { selectChannel(2); }
void SetOutTemp3() { selectChannel(3); }

void PutOutCh(int c) {
  rawByte(c & 0xFF);
  oil.LastChOut = c & 0xFF;
  oil.Column++;
}

void PutOutRun(const char* s, size_t n) {
  if (!n) return;
  rawBytes(s, n);
  oil.LastChOut = uint8_t(s[n - 1]);
  oil.Column += int(n);
}

void PutOutString(const char* s) {
  if (!s) return;
  size_t n = strlen(s);
  rawString(s, n);
  if (n) oil.LastChOut = uint8_t(s[n - 1]);
  oil.Column += int(n);
}

void PutLineEnd(int count) {
  for (int i = 0; i < count; ++i) rawByte('\n');
  oil.Column = 0;
}

void PutSpace() {
  PutOutCh(' ');
  if (oil.Column >= 66) PutLineEnd(1);
}

void PutIndent() {
  PutLineEnd(1);
  for (int i = 0; i < oil.Glevel; ++i) PutSpace();
}

void PutHardReturn() {
  oil.TabPending = 0;
  PutStreamString("HR");
  PutLineEnd(1);
  oil.XPos = oil.CompPropCurr.leftIndent;
}

void StartStreamCommand() {
  if (oil.Column > 65) PutLineEnd(1);
  PutOutCh('<');
}

void EndStreamCommand() {
  PutOutCh('>');
  if (oil.Column >= 66) PutLineEnd(1);
}

void PutStreamString(const char* s) {
  if (oil.Column > 65) PutLineEnd(1);
  PutOutCh('<');
  PutOutString(s);
  PutOutCh('>');
}

void PutQuotedString(const char* s) {
  if (oil.Column > 65) PutLineEnd(1);
  PutOutString("{{");
  PutOutString(s);
  PutOutString("}}");
  oil.XPos += int32_t(strlen(s) + 4) * oil.Prop.avgWidth;
  if (oil.Column >= 66) PutLineEnd(1);
}

void PutNumOperand(long v) {
  PutNumOut(v);
  PutSpace();
}

void PutStrOperand(const char* s) {
  PutOutCh('"');
  for (; s && *s; ++s) {
    if (*s == '"') PutOutCh('"');
    PutOutCh(uint8_t(*s));
  }
  PutOutCh('"');
}

void PutDeclaration(int index) {
  PutLineEnd(1);
  PutOutString("<!");
  PutOutString(kOilDeclarations[index]);
  PutOutString(", ");
}

void PutPropName(const char* name) {
  PutOutCh(',');
  PutLineEnd(1);
  PutOutCh('\t');
  PutOutString(name);
  PutOutString(" =");
  size_t n = strlen(name);
  if (n > 20)
    PutOutCh(' ');
  else if (n >= 14)
    PutOutCh('\t');
  else if (n >= 6)
    PutOutString("\t\t");
  else
    PutOutString("\t\t\t");
}

void PutPropList(const char* const* names, int index) { PutPropName(names[index]); }

void PutNumVal(long v) {
  PutNumOut(v);
  PutOutCh(',');
}

void PutNumOut(long v) {
  char b[24];
  size_t n = decimal(b, v);
  rawBytes(b, n);
  oil.LastChOut = uint8_t(b[n - 1]);
  oil.Column += int(n);
}

void PutLongVal(long v) { PutNumVal(v); }

void PutThous(long v, int mode) {
  char b[40];
  if (v < 0) {
    PutOutCh('-');
    v = -v;
  }
  size_t n = decimal(b, v / 1000);
  if (v % 1000) {
    long f = v % 1000;
    b[n++] = '.';
    b[n++] = char('0' + f / 100);
    b[n++] = char('0' + f / 10 % 10);
    b[n++] = char('0' + f % 10);
    b[n] = 0;
  }
  PutOutString(b);
  if (mode == 2)
    PutOutCh(',');
  else if (mode == 0)
    PutOutString(" inches");
  else
    PutOutString(" lines");
}

void PutHexByte(int b) {
  static const char kDigits[] = "0123456789ABCDEF";
  char s[3] = {kDigits[(b >> 4) & 15], kDigits[b & 15], 0};
  PutOutString(s);
}

void PutHex(unsigned long v, int bytes) {
  if (bytes < 1 || bytes > 4) return;
  for (int i = bytes - 1; i >= 0; --i) PutHexByte(int((v >> (8 * i)) & 0xFF));
}

void PutOctChar(int code) {
  char b[16];
  if (code < 256)
    snprintf(b, sizeof b, "\\%03o", unsigned(code));
  else
    snprintf(b, sizeof b, "\\X%04x", unsigned(code) & 0xFFFFu);
  PutOutString(b);
}

void SaveProperties() {
  if (oil.PropsSaved >= kOilSaveLevels) {
    oil.PropsSaved++;  // the matching restore takes back the fifth level
    return;
  }
  if (oil.CompPropPend.fontNum == 0 || oil.CompPropCurr.fontNum == 0) StartPara();
  OilProps& p = oil.Prop;
  p.savedPara = oil.InParagraph;
  p.pendFont = oil.FontList[size_t(oil.CompPropPend.font)];
  p.currFont = oil.FontList[size_t(oil.CompPropCurr.font)];
  p.nextFont = oil.NextFont;
  p.savedFontIdx = oil.CurrFont;
  OilState::Saved& s = oil.SavedLevels[oil.PropsSaved++];
  s.pend = oil.CompPropPend;
  s.curr = oil.CompPropCurr;
  s.pagePend = oil.PagePropPend;
  s.pageCurr = oil.PagePropCurr;
  s.prop = oil.Prop;
  if (oil.NewPage) {
    oil.NewPagePending = 1;
    oil.NewPage = 0;
  }
}

void RestoreProperties() {
  if (oil.PropsSaved == 0) return;
  if (oil.PropsSaved > kOilSaveLevels) {
    oil.PropsSaved--;
    if (oil.PropsSaved > kOilSaveLevels) return;
  }
  OilState::Saved& s = oil.SavedLevels[--oil.PropsSaved];
  oil.CompPropPend = s.pend;
  oil.CompPropCurr = s.curr;
  oil.PagePropPend = s.pagePend;
  oil.PagePropCurr = s.pageCurr;
  oil.Prop = s.prop;
  oil.NextFont = oil.Prop.nextFont;
  oil.InParagraph = oil.Prop.savedPara;
  oil.CurrFont = oil.Prop.savedFontIdx;
  if (oil.NewPagePending) oil.NewPage = 1;
}

void OilReportLoss(OilLoss kind) {
  if (oil.lossesReported & kind) return;
  oil.lossesReported |= kind;
  char text[160];
  switch (kind) {
    case kLossTableNotes:
      snprintf(text, sizeof text, "Some table footnotes are lost.\nA table can hold %d footnotes.\n", 50);
      break;
    case kLossMasterFrames:
      snprintf(text, sizeof text, "Some shared frames are lost.\nA document can hold %d master frames.\n",
               oil.Early ? 100 : 150);
      break;
    case kLossAutonumbers:
      snprintf(text, sizeof text, "Some autonumbers are lost.\nA document can hold %d autonumber streams.\n",
               kIlAutoStreamsMax);
      break;
    case kLossPoints:
      snprintf(text, sizeof text, "Some points of drawings are lost.\nA shape can hold %d points.\n",
               oil.Early ? 499 : 599);
      break;
  }
  // Beside the run's other notes: a later kind never hides an earlier one.
  ReportLoss(text, OutFileName);
}

int Oil5GetColorIndex(int r, int g, int b) {
  for (int i = 0; i < oil.colorCount; ++i)
    if (oil.RgbMap[i][0] == r && oil.RgbMap[i][1] == g && oil.RgbMap[i][2] == b) return i;
  if (oil.colorCount < kOilMaxColours) {
    oil.RgbMap[oil.colorCount][0] = uint8_t(r);
    oil.RgbMap[oil.colorCount][1] = uint8_t(g);
    oil.RgbMap[oil.colorCount][2] = uint8_t(b);
    return oil.colorCount++;
  }
  // A full table: the nearest entry stands for the colour.
  int best = 0;
  long bestDist = -1;
  for (int i = 0; i < oil.colorCount; ++i) {
    long dr = oil.RgbMap[i][0] - r, dg = oil.RgbMap[i][1] - g, db = oil.RgbMap[i][2] - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

void PutOutColor(uint32_t value) {
  int r, g, b;
  if (value & 0x40000000u) {
    unsigned idx = value & 0xFF;
    if (idx > 32) idx = 32;
    r = kVifPalette[idx][0];
    g = kVifPalette[idx][1];
    b = kVifPalette[idx][2];
  } else {
    r = int(value & 0xFF);
    g = int((value >> 8) & 0xFF);
    b = int((value >> 16) & 0xFF);
  }
  uint32_t usage = value & 0x1F000000u;
  int index = Oil5GetColorIndex(r, g, b);
  if (oil.InFrame)
    PutOutGrColor(index, usage);
  else if (oil.InTbl)
    PutOutTblColor(index, usage);
  else if (usage == 0x04000000u)
    PutOutFntColor(index);
}

void Oil5WriteColorMap() {
  PutOutString("<!Colors,");
  char b[80];
  for (int i = 0; i < oil.colorCount; ++i) {
    PutLineEnd(1);
    PutOutCh('\t');
    int r = oil.RgbMap[i][0], g = oil.RgbMap[i][1], bl = oil.RgbMap[i][2];
    const char* end = i + 1 == oil.colorCount ? ">" : ",";
    if (oil.Early) {
      snprintf(b, sizeof b, "C%d = %d, %d, %d%s", i, 100 * (255 - r) / 255, 100 * (255 - g) / 255,
               100 * (255 - bl) / 255, end);
    } else {
      int c, m, y, k;
      Rgb2Cmyk(r, g, bl, &c, &m, &y, &k, 100);
      snprintf(b, sizeof b, "C%d = %d, %d, %d, %d%s", i, c, m, y, k, end);
    }
    PutOutString(b);
  }
  PutLineEnd(2);
  int patterns = 20;
  if (oil.Early) {
    if (oil.GraphVersion < 40) return;
    patterns = 19;
  }
  PutOutString("<!Pattern Definitions,");
  for (int i = 0; i < patterns; ++i) {
    PutLineEnd(1);
    snprintf(b, sizeof b, "\tP%d = ", i);
    PutOutString(b);
    PutOutString(kPatterns[i]);
    PutOutCh(i + 1 == patterns ? '>' : ',');
  }
  PutLineEnd(1);
}

}  // namespace oilw
