// The WordPerfect 5 writer's graphics text, box text and WPG 1 images. Text
// callouts become WPG text records in the box's picture or the box's caption;
// the text of a callout or a text box is written by a nested pass of the main
// loop into a capture file of its own and taken from there. The images gather
// in a work file and reach the graphics packet at the end, or a WPG file each in
// external-graphics mode.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp5.h"
#include "wp5gr.h"
#include "wprgbmap.h"

Wp5Graphics gr5;

namespace {

const Wp5Graphics kGrStart{};

// Writes to the work file; nothing while the document has no room for the image.
bool imageDropped = false;

void wpgBytes(const void* bytes, size_t n) {
  if (!gr5.WpgFile || imageDropped) return;
  if (fwrite(bytes, 1, n, gr5.WpgFile) != n) ReportError(VD_ERR_WRITE);
}

long workEnd() {
  if (!gr5.WpgFile || fseek(gr5.WpgFile, 0, SEEK_END) != 0) return 0;
  return ftell(gr5.WpgFile);
}

}  // namespace

void Owp5MicrodocDefaults() {
  g5.FontPend = g5.FontCurr = FontDefault;
  Wp5State& s = g5.StateCurr;
  g5.PageCurr.leftMargin = 0;
  s.columnLeft = s.outdent = s.savedLeftIndent = 0;
  s.column = 0;
  s.pendingTabType = 0;
  g5.PagePend.topMargin = g5.PagePend.bottomMargin = g5.PagePend.leftMargin = g5.PagePend.rightMargin = 0;
  Wp5Format& f = g5.FormatPend;
  f.leftIndentPos = f.rightIndent = f.firstIndentPos = f.hangIndentPos = f.leftIndent = f.firstIndent =
      f.hangIndent = f.firstLinePos = f.otherLinesPos = 0;
}

namespace {

// Runs the main loop over the text that follows, up to its callout's end,
// with the output going to the capture file; returns the bytes written.
std::string captureNestedText() {
  if (!gr5.captureFile) gr5.captureFile = tmpfile();
  if (!gr5.captureFile) {
    ReportError(VD_ERR_OPEN_DST);
    return {};
  }
  rewind(gr5.captureFile);
  if (ftruncate(fileno(gr5.captureFile), 0) != 0) ReportError(VD_ERR_WRITE);
  int saved = g5.OutToTemp;
  g5.OutToTemp = 3;
  Owp5ReadInput();
  Owp5EndBoxTables();
  g5.OutToTemp = saved;
  std::string text;
  fflush(gr5.captureFile);
  long n = ftell(gr5.captureFile);
  if (n > 0) {
    text.resize(size_t(n));
    rewind(gr5.captureFile);
    if (fread(text.data(), 1, size_t(n), gr5.captureFile) != size_t(n)) text.clear();
  }
  while (!text.empty() && text.back() == 0x0A) text.pop_back();
  return text;
}

// Cuts box text to the buffer at a plain character; other text is dropped.
void cutBoxText(std::string& text) {
  while (text.size() > size_t(kWp5BoxTextMax)) {
    uint8_t c = uint8_t(text.back());
    if (c < 0xC0 && (c >= 32 || c == 2 || c == 10 || c == 13)) {
      text.pop_back();
    } else {
      text.clear();
      break;
    }
  }
}

void takeBoxText(const std::string& text) {
  memcpy(gr5.WpfBoxText, text.data(), text.size());
  gr5.BoxTextLength = int(text.size());
  if (!text.empty()) gr5.grContents = 1;
}

void clearTextBorders() { gr5.TextLeft = gr5.TextTop = gr5.TextRight = gr5.TextBottom = 0; }

// The length of the code that starts at text[i] (0xC0 and above).
constexpr uint8_t kFixedLength[16] = {4, 9, 11, 3, 3, 5, 6, 7, 4, 5, 6, 6, 8, 10, 10, 12};
size_t codeLength(const std::string& t, size_t i) {
  uint8_t c = uint8_t(t[i]);
  if (c >= 0xD0) return i + 3 < t.size() ? size_t(uint8_t(t[i + 2]) | uint8_t(t[i + 3]) << 8) + 4 : t.size() - i;
  return kFixedLength[c - 0xC0];
}

// Text is drawn with no fill and a thin solid line; the line before is kept.
struct TextLine {
  uint8_t style = gr5.LineStyle;
  int32_t width = gr5.LineWidth;
  TextLine() {
    gr5.NoFill = 1;
    gr5.LineStyle = 1;
    gr5.LineWidth = 16;
    PutLineAttributes();
  }
  ~TextLine() {
    gr5.LineStyle = style;
    gr5.LineWidth = width;
  }
};

void lineEndPosition() {
  gr5.TextLeft = gr5.OrigTextLeft + (gr5.CallAlign == 1 ? gr5.OrigTextWide / 2 : gr5.CallAlign == 2 ? gr5.OrigTextWide : 0);
}

}  // namespace

void Owp5GrReset() {
  if (gr5.WpgFile) fclose(gr5.WpgFile);
  if (gr5.captureFile) fclose(gr5.captureFile);
  gr5 = kGrStart;
  imageDropped = false;
  Owp5RfReset();
}

void PutWpgCh(int c) {
  uint8_t b = uint8_t(c);
  wpgBytes(&b, 1);
}

void PutWpgShort(int v) {
  uint8_t b[2];
  PutWp5Short(b, v);
  wpgBytes(b, 2);
}

void PutWpgLong(int32_t v) {
  uint8_t b[4];
  PutWp5Long(b, v);
  wpgBytes(b, 4);
}

long WpgTell() {
  if (!gr5.WpgFile || imageDropped) return -1;
  fflush(gr5.WpgFile);
  return ftell(gr5.WpgFile);
}

void WpgPatchLong(long position, int32_t v) {
  if (position < 0 || !gr5.WpgFile || imageDropped) return;
  uint8_t b[4];
  PutWp5Long(b, v);
  long end = WpgTell();
  if (fseek(gr5.WpgFile, position, SEEK_SET) != 0 || fwrite(b, 1, 4, gr5.WpgFile) != 4 ||
      fseek(gr5.WpgFile, end, SEEK_SET) != 0)
    ReportError(VD_ERR_WRITE);
}

int PutWpgHead(int type, int length) {
  PutWpgCh(type);
  if (length <= 254) {
    PutWpgCh(length);
    return 2;
  }
  PutWpgCh(0xFF);
  PutWpgShort(length);
  return 4;
}

void InitWpgFile() {
  gr5.WpgFile = tmpfile();
  if (!gr5.WpgFile) ReportError(VD_ERR_OPEN_DST);
}

void StartWpg() {
  if (!gr5.WpgFile) InitWpgFile();
  gr5.BoxCurr.kind = 0;
  gr5.BoxCurr.content = 0x80;
  gr5.LastFillPattern = gr5.xLastFillPattern = gr5.LastFillColor = gr5.lastFillRGB = 254;
  gr5.LastLineStyle = gr5.LastLineColor = gr5.lastLineRGB = 255;
  gr5.LastLineWidth = 65535;
  gr5.textAttrsWritten = 0;
  // The image arrays are full: the image is drawn into nothing and never counted.
  imageDropped = gr5.ImageCount >= kWp5MaxImages;
  if (imageDropped) ReportLoss("A document holds more than 500 pictures: the pictures after the 500th are left out.\n", OutFileName);
  if (!imageDropped) gr5.ImagePos[gr5.ImageCount] = workEnd();
  PutWpgHead(0x0F, 6);
  PutWpgCh(1);
  PutWpgCh(gr5.EpsiObject ? 1 : 0);
  PutWpgShort(int(gr5.BoxCurr.width));
  PutWpgShort(int(gr5.BoxCurr.height));
  gr5.ImageSizeCurr = 8;
  if (g5.ProgVer == 51) {
    const uint8_t r[7] = {0x19, 5, 0, 2, 0, 0x0F, 0};
    wpgBytes(r, 7);
    gr5.ImageSizeCurr = 15;
  }
  int n = gr5.paletteCount < 256 ? gr5.paletteCount : 256;
  int length = 4 + 3 * n;
  gr5.ImageSizeCurr += PutWpgHead(0x0E, length) + length;
  PutWpgShort(0);
  PutWpgShort(n);
  for (int i = 0; i < n; i++)
    for (uint8_t which = 1; which <= 3; which++) PutWpgCh(RgbMapGetPrimary(i, which));
  gr5.lineRGB = gr5.LineColor = 0;
  gr5.NoFill = 1;
  PutFillAttributes();
  gr5.WpgStarted = 1;
}

void EndWpg() {
  if (imageDropped) {
    imageDropped = false;
    gr5.BoxCurr.imageNumber = kWp5MaxImages;
    return;
  }
  gr5.BoxCurr.imageNumber = gr5.ImageCount;
  gr5.ImageSize[gr5.ImageCount] = gr5.ImageSizeCurr;
  gr5.ImageCount++;
}

void PutWpgData() {
  // Only the images that figure boxes show are listed (and counted in the
  // packet's size, Owp5 box writer).
  int n = gr5.ImageNum;
  PutOutShort(n);
  if (n == 0) return;
  for (int i = 0; i < n; i++) {
    uint8_t b[4];
    PutWp5Long(b, gr5.ImageSize[gr5.ImageOrder[i]]);
    PutOutBlock(4, b);
  }
  uint8_t buf[16384];
  for (int i = 0; i < n && ErrType == 0 && gr5.WpgFile; i++) {
    int image = gr5.ImageOrder[i];
    if (fseek(gr5.WpgFile, gr5.ImagePos[image], SEEK_SET) != 0) {
      ReportError(VD_ERR_READ);
      break;
    }
    long left = gr5.ImageSize[image];
    while (left > 0 && ErrType == 0) {
      size_t want = size_t(left < long(sizeof buf) ? left : long(sizeof buf));
      size_t got = fread(buf, 1, want, gr5.WpgFile);
      if (got == 0) {
        ReportError(VD_ERR_READ);
        break;
      }
      PutOutBlock(int(got), buf);
      left -= long(got);
    }
  }
  if (gr5.WpgFile) fclose(gr5.WpgFile);
  gr5.WpgFile = nullptr;
}

void WriteWpgExternal() {
  if (!gr5.WpgStarted || !gr5.WpgFile) return;
  std::string target = OutFileName ? OutFileName : "";
  size_t cut = target.rfind('/');
  if (cut == std::string::npos) cut = target.rfind(':');
  std::string dir = cut == std::string::npos ? "" : target.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? target : target.substr(cut + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  base.resize(6, '_');
  if (gr5.GraphicsNumber >= 99) {
    ReportError(VD_ERR_OPEN_DST);
    return;
  }
  gr5.GraphicsNumber++;
  char number[16];
  snprintf(number, sizeof number, "%02d", gr5.GraphicsNumber);
  std::string name = dir + base + number + ".wpg";
  // Made new, never over a file or through a link of that name (which is there
  // already: error 23), and removed with a failed run.
  FILE* f = VdCreateNewFile(name.c_str());
  if (!f) {
    ReportError(errno == EEXIST ? VD_ERR_OVERWRITE : VD_ERR_OPEN_DST);
    return;
  }
  // A write that fails, the copy of the work file or the close, names the file
  // with the system's reason and leaves no cut file.
  auto failed = [&](int err, int code, bool closed = false) {
    if (!closed) fclose(f);
    VdDropNewFile(name.c_str(), err, code);
  };
  const uint8_t head[16] = {0xFF, 0x57, 0x50, 0x43, 0x10, 0, 0, 0, 0x01, 0x16, 0x01, 0, 0, 0, 0, 0};
  if (fwrite(head, 1, 16, f) != 16) return failed(errno, VD_ERR_WRITE);
  long end = workEnd();
  uint8_t buf[16384];
  if (fseek(gr5.WpgFile, gr5.lastExternalEnd, SEEK_SET) != 0) return failed(errno, VD_ERR_READ);
  for (long left = end - gr5.lastExternalEnd; left > 0;) {
    size_t got = fread(buf, 1, size_t(left < long(sizeof buf) ? left : long(sizeof buf)), gr5.WpgFile);
    if (got == 0) return failed(ferror(gr5.WpgFile) ? errno : EIO, VD_ERR_READ);
    if (fwrite(buf, 1, got, f) != got) return failed(errno, VD_ERR_WRITE);
    left -= long(got);
  }
  const uint8_t endRecord[2] = {0x10, 0x00};
  if (fwrite(endRecord, 1, 2, f) != 2 || fflush(f) != 0) return failed(errno, VD_ERR_WRITE);
  if (fclose(f) != 0) return failed(errno, VD_ERR_WRITE, true);
  gr5.lastExternalEnd = workEnd();
}

void StartCallout() {
  gr5.InCallout = gr5.StartingCallout = 1;
  gr5.CallAlign = 0;
  gr5.CallSize = 1000;
  gr5.CallFont = 6480;
  gr5.CallChWid = 93;
  gr5.SizeCount = gr5.PointCount = 0;
}

void StartCalloutText() {
  gr5.StartingCallout = 0;
  gr5.CallPos = 0;
  int32_t size = g5.FontPend.size / 6;
  gr5.CallSize = size;
  switch (g5.FontNumPend) {
    case 1:
    case 3:
      gr5.CallFont = 4432;
      gr5.CallChWid = size * 96 / 208;
      break;
    case 2:
    case 8:
    case 9:
      gr5.CallFont = 3408;
      gr5.CallChWid = size * 126 / 208;
      break;
    default:
      gr5.CallFont = 6480;
      gr5.CallChWid = size * 93 / 208;
      break;
  }
}

void ProcCalloutText(int c) {
  switch (c) {
    case 1: case 2: case 3: case 10: case 13: case 31: c = ' '; break;
    case 4: c = '"'; break;
    case 11: case 12: case 30: c = '-'; break;
    case 8: return;
    default: break;
  }
  if (gr5.inCaption && !gr5.captionAligned) WriteCapAlignment();
  if (gr5.CallPos >= kWp5CalloutMax) return;
  gr5.CalloutBuf[gr5.CallPos++] = uint8_t(c);
}

void ProcTextAlign(int b) { gr5.CallAlign = b == 1 ? 2 : b == 2 ? 1 : 0; }

void WriteCapAlignment() {
  if (gr5.CallAlign == 0) return;
  uint8_t a = gr5.CallAlign == 2 ? 0x60 : 0xE0;
  const uint8_t code[12] = {0xC3, 0x0C, 0xC3, 0xC1, a, 0, 0, 0, 0, 0, 0, 0xC1};
  gr5.captionAligned = 1;
  for (uint8_t b : code)
    if (gr5.CallPos < kWp5CalloutMax) gr5.CalloutBuf[gr5.CallPos++] = b;
}

void SaveCaption() {
  int n = gr5.CallPos < kWp5CaptionMax ? gr5.CallPos : kWp5CaptionMax;
  memcpy(gr5.WpfBoxCaption, gr5.CalloutBuf, size_t(n));
  gr5.BoxCaptionLength = n;
}

void EndCallout() {
  gr5.InCallout = gr5.StartingCallout = 0;
  if (gr5.CallPos == 0) return;
  if (!gr5.WpgStarted) StartWpg();
  if (gr5.inCaption) {
    SaveCaption();
    gr5.CallPos = 0;
    gr5.SizeCount = gr5.PointCount = 0;
    gr5.inCaption = 0;
    return;
  }
  TextLine line;
  int colour = (g5.wp5Support & 1) ? gr5.lineRGB : gr5.LineColor;
  const int32_t attrs[6] = {gr5.CallChWid, gr5.CallSize, gr5.CallFont, gr5.CallAlign, colour, gr5.Rotation};
  if (!gr5.textAttrsWritten || memcmp(attrs, gr5.lastTextAttr, sizeof attrs) != 0) {
    PutWpgHead(0x0D, 22);
    PutWpgShort(gr5.CallChWid);
    PutWpgShort(gr5.CallSize);
    for (int i = 0; i < 5; i++) PutWpgShort(0);
    PutWpgShort(gr5.CallFont);
    PutWpgCh(0);
    PutWpgCh(gr5.CallAlign);
    PutWpgCh(1);
    PutWpgCh(colour);
    PutWpgShort(gr5.Rotation);
    gr5.ImageSizeCurr += 24;
    memcpy(gr5.lastTextAttr, attrs, sizeof attrs);
    gr5.textAttrsWritten = 1;
  }
  int n = gr5.CallPos;
  gr5.ImageSizeCurr += PutWpgHead(0x0C, n + 6) + n + 6;
  PutWpgShort(n);
  PutWpgShort(gr5.TextLeft);
  PutWpgShort(int32_t(gr5.BoxCurr.height) - gr5.TextTop);
  wpgBytes(gr5.CalloutBuf, size_t(n));
  gr5.CallPos = 0;
  gr5.SizeCount = gr5.PointCount = 0;
  gr5.grContents = gr5.VectorObject = 1;
}

void SetTextSize(int32_t size) {
  if (!g5.StartingMicrodoc) return;
  g5.StartingMicrodoc = 0;
  gr5.TextSize = size;
  gr5.OrigTextLeft = gr5.TextLeft;
  gr5.OrigTextWide = gr5.TextWide;
  int32_t boxW = int32_t(gr5.BoxCurr.width), boxH = int32_t(gr5.BoxCurr.height);
  gr5.TextWide += 300;
  if (gr5.TextWide < 1200) gr5.TextWide = 1200;
  if (gr5.TextWide > boxW - gr5.TextLeft) gr5.TextWide = boxW - gr5.TextLeft;
  g5.StateCurr.linePos = 0;
  g5.PagePend.width = gr5.TextWide;
  g5.StateCurr.lineEnd = gr5.TextWide;
  if (gr5.TextTop >= size / 2) gr5.TextTop -= size / 2;
  gr5.TextHigh = gr5.TextHigh == 0 ? boxH - gr5.TextTop : gr5.TextHigh + 600;
  if (gr5.TextHigh < 1200) gr5.TextHigh = 1200;
  if (gr5.TextHigh > boxH - gr5.TextTop) gr5.TextHigh = boxH - gr5.TextTop;
  g5.PagePend.height = gr5.TextHigh;
  g5.InMicrodoc = 1;
}

void ProcBoxText() {
  if (!gr5.microDocument) Owp5MicrodocDefaults();
  g5.InMicrodoc = 1;
  g5.StartingMicrodoc = 1;
  // The box's text starts a paragraph of its own, whose start takes the text's
  // size: a paragraph left open around the frame kept that from happening, and
  // with it every line end of the box.
  g5.StateCurr.paraOpen = 0;
  std::string text = captureNestedText();
  cutBoxText(text);
  takeBoxText(text);
  clearTextBorders();
  gr5.StartingCallout = 0;
  g5.StartingMicrodoc = g5.InMicrodoc = 0;
  // The text drawn into the picture line by line.
  if (!gr5.WpgStarted) StartWpg();
  TextLine line;
  gr5.CallAlign = 0;
  gr5.TextTop += gr5.TextSize;
  StartCalloutText();
  const std::string t(reinterpret_cast<const char*>(gr5.WpfBoxText), size_t(gr5.BoxTextLength));
  auto endLine = [] {
    lineEndPosition();
    EndCallout();
    gr5.TextTop += gr5.TextSize;
  };
  for (size_t i = 0; i < t.size();) {
    uint8_t c = uint8_t(t[i]);
    if (c == 13 || c == 10) {
      endLine();
      i++;
    } else if (c >= 0xC0) {
      if (c == 0xC1 && i + 1 < t.size()) {
        uint8_t next = uint8_t(t[i + 1]) & 0xFC;
        if (next == 0xE0) gr5.CallAlign = 1;
        else if (next == 0x60) gr5.CallAlign = 2;
      }
      i += codeLength(t, i);
    } else {
      if (c >= 32 && c <= 127 && gr5.CallPos < kWp5CalloutMax) gr5.CalloutBuf[gr5.CallPos++] = c;
      i++;
    }
  }
  lineEndPosition();
  EndCallout();
  gr5.BoxTextLength = 0;
  gr5.CallAlign = 0;
}

void OwpgReadBoxTypeText(int type) {
  Owp5MicrodocDefaults();
  g5.InMicrodoc = type == 1;
  std::string text = captureNestedText();
  gr5.TextSize = g5.FormatPend.font.size / 4;
  // Line ends before the first visible character are dropped; later ones count lines.
  std::string kept;
  int lines = 1;
  bool seen = false;
  for (size_t i = 0; i < text.size();) {
    uint8_t c = uint8_t(text[i]);
    if (c >= 0xC0) {
      size_t n = codeLength(text, i);
      kept.append(text, i, n);
      i += n;
      continue;
    }
    if (c >= 33 && c <= 126) seen = true;
    if (c == 13 || c == 10) {
      if (!seen) {
        i++;
        continue;
      }
      lines++;
    }
    kept += char(c);
    i++;
  }
  // A text box keeps at most its buffer's worth, cut at a plain character.
  cutBoxText(kept);
  takeBoxText(kept);
  clearTextBorders();
  g5.InMicrodoc = 0;
  gr5.StartingCallout = 0;
  g5.StartingMicrodoc = 0;
  if (!kept.empty()) gr5.TextTop = int32_t(std::min<int64_t>(gr5.TextTop + int64_t(lines) * gr5.TextSize, 1 << 28));
}
