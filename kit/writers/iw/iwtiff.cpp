// Rasters as TIFF files: one writer turns a Sun raster side file into a
// baseline, uncompressed, big-endian TIFF file in strips of about 8 KB. toiw
// places each raster of a frame as a graphic object after the text stream;
// toiff converts every raster of the stream and reports how many it wrote.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "iw.h"
#include "iwbytes.h"
#include "vdio.h"
#include "vif.h"
#include "vifrec.h"

namespace iw {

namespace {

constexpr uint64_t kMaxSide = uint64_t(1) << 30;

struct TiffOut {
  std::vector<uint8_t> b;
  void ch(int v) { b.push_back(uint8_t(v)); }
  void sh(int v) { ch(v >> 8), ch(v); }
  void lg(uint32_t v) { sh(int(v >> 16)), sh(int(v & 0xFFFF)); }
  void tag(int t, int type, uint32_t count, uint32_t value) {
    sh(t), sh(type), lg(count);
    if (type == 3 && count == 1)
      sh(int(value)), sh(0);
    else
      lg(value);
  }
};

bool readWhole(const char* path, std::vector<uint8_t>& out) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  uint8_t buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    out.insert(out.end(), buf, buf + n);
    if (out.size() > kMaxSide) break;
  }
  fclose(f);
  return true;
}

// The base of a TIFF name: the target path without its extension, cut at the
// first '.' of the file name.
std::string tiffName(TiffFlavour f, int number) {
  std::string t = ArgC > 2 && ArgV[2] ? ArgV[2] : "";
  if (t.size() > 1024) t.resize(1024);
  size_t sep = t.find_last_of("/:\\");
  std::string dir = sep == std::string::npos ? "" : t.substr(0, sep + 1);
  std::string base = t.substr(dir.size());
  base = base.substr(0, base.find('.'));
  char name[64];
  if (f == TiffFlavour::Document) {
    if (base.size() <= 5) base += "_______";
    base.resize(6);
    snprintf(name, sizeof name, "%02d.tif", number);
  } else {
    snprintf(name, sizeof name, "%03d.tif", number);
  }
  return dir + base + name;
}

// The TIFF name of `number`, or of the first number after it whose name no file
// has: a file that exists already (a user's, or an earlier run's) is left alone.
// `number` becomes the number used.
std::string freeTiffName(TiffFlavour f, int& number) {
  for (int tries = 0; tries < 100000; ++tries, ++number) {
    std::string name = tiffName(f, number);
    struct stat st;
    if (lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
  }
  return tiffName(f, number);
}

}  // namespace

int PutTIFF(TiffFlavour flavour, const char* sideFile, const char* tifName, long* length, int* depthOut,
            int32_t* wOut, int32_t* hOut) {
  std::vector<uint8_t> in;
  if (!readWhole(sideFile, in)) return 12;
  if (in.size() < 32) return 13;
  KvByteReader r(in.data(), in.size());
  ByteOrder o;
  uint32_t magic = r.be32();
  if (magic == 0x956AA659)
    o.big = false;
  else if (magic != 0x59A66A95)
    return 13;
  uint32_t width = o.u32(r), height = o.u32(r), depth = o.u32(r);
  o.u32(r);  // length
  uint32_t type = o.u32(r), mapType = o.u32(r), mapLength = o.u32(r);
  if (width == 0 || height == 0 || width > 65535 || height > 65535) return 6;
  if (depth != 1 && depth != 8 && depth != 24) return 6;
  if (flavour == TiffFlavour::Document ? type > 1 : type == 2) return 6;
  if (mapType != 0 && mapLength != 768) return 11;
  if (mapType == 0 && mapLength != 0) return 11;
  const uint64_t rowLength = (uint64_t(width) * depth + 7) / 8;
  const uint64_t sunRow = ((uint64_t(width) * depth + 15) / 16) * 2;
  const uint64_t dataAt = 32 + uint64_t(mapLength);
  if (in.size() < dataAt + sunRow * height) return 13;

  // Created new: a file of the name that came since it was chosen is not replaced.
  // A TIFF file that cannot be made or written is the run's failure, named with
  // the system's reason, not a raster that could not be converted.
  FILE* out = VdCreateNewFile(tifName);
  if (!out) return ReportError(VD_ERR_OPEN_DST), 9;
  uint32_t rowsPerStrip = uint32_t(8192 / rowLength);
  if (rowsPerStrip == 0) rowsPerStrip = 1;
  uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
  bool map = mapType != 0 && depth == 8;
  int entries = map ? 11 : 10;
  int samples = depth == 24 ? 3 : 1;
  int photometric = depth == 1 ? 0 : depth == 24 ? 2 : map ? 3 : 1;
  uint32_t offset = 8 + 2 + 12 * uint32_t(entries) + 4;
  uint32_t mapAt = offset;
  if (map) offset += 1536;
  uint32_t bitsAt = offset;
  if (samples == 3) offset += 6;
  uint32_t stripOffsAt = offset, countsAt = offset, dataOffset = offset;
  if (strips > 1) {
    countsAt = offset + 4 * strips;
    dataOffset = countsAt + 4 * strips;
  }
  const uint64_t imageBytes = rowLength * height;
  TiffOut t;
  t.b.reserve(size_t(dataOffset + imageBytes));
  t.sh(0x4D4D), t.sh(42), t.lg(8);
  t.sh(entries);
  t.tag(256, 3, 1, width);
  t.tag(257, 3, 1, height);
  if (samples == 3)
    t.tag(258, 3, 3, bitsAt);
  else
    t.tag(258, 3, 1, depth);
  t.tag(259, 3, 1, 1);
  t.tag(262, 3, 1, uint32_t(photometric));
  t.tag(273, 4, strips, strips > 1 ? stripOffsAt : dataOffset);
  t.tag(277, 3, 1, uint32_t(samples));
  t.tag(278, 3, 1, rowsPerStrip);
  t.tag(279, 4, strips, strips > 1 ? countsAt : uint32_t(imageBytes));
  t.tag(284, 3, 1, 1);
  if (map) t.tag(320, 3, 768, mapAt);
  t.lg(0);
  if (map)
    for (int i = 0; i < 768; ++i) t.sh(in[32 + size_t(i)] << 8);
  if (samples == 3) t.sh(8), t.sh(8), t.sh(8);
  if (strips > 1) {
    for (uint32_t s = 0; s < strips; ++s) t.lg(uint32_t(dataOffset + uint64_t(s) * rowsPerStrip * rowLength));
    for (uint32_t s = 0; s < strips; ++s) {
      uint64_t left = imageBytes - uint64_t(s) * rowsPerStrip * rowLength;
      uint64_t full = uint64_t(rowsPerStrip) * rowLength;
      t.lg(uint32_t(left < full ? left : full));
    }
  }
  // Sun rasters of the standard type hold 24-bit pixels as blue, green, red.
  const bool swap = samples == 3 && type != 3;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = in.data() + dataAt + sunRow * y;
    size_t at = t.b.size();
    t.b.insert(t.b.end(), row, row + rowLength);
    if (swap)
      for (uint64_t x = 0; x + 2 < rowLength; x += 3) std::swap(t.b[at + x], t.b[at + x + 2]);
  }
  bool ok = fwrite(t.b.data(), 1, t.b.size(), out) == t.b.size();
  int err = errno;
  if (fclose(out) != 0) {
    if (ok) err = errno;
    ok = false;
  }
  if (!ok) {
    VdDropNewFile(tifName, err);
    return 9;
  }
  if (length) *length = long(t.b.size());
  if (depthOut) *depthOut = int(depth);
  if (wOut) *wOut = int32_t(width);
  if (hOut) *hOut = int32_t(height);
  return 0;
}

namespace {

struct Raster {
  int32_t FrameLeft = 0, FrameTop = 0, FrameWidth = 0, FrameHeight = 0;
  int32_t GraphLeft = 0, GraphTop = 0, GraphRight = 0, GraphBottom = 0, GraphWidth = 0, GraphHeight = 0;
  int32_t ImWidth = 0, ImHeight = 0, ImDepth = 0, ImLength = 0, LineWidth = 0;
  // The crop corners and the raster's number and format as the reader gave
  // them; the side file's own header is what the conversion goes by.
  int32_t CropTopX = 0, CropTopY = 0, CropLowX = 0, CropLowY = 0;
  int RasterID = 0, RasterFormat = 0;
  int Border = 0, IG = 0, SG = 0, PageNumber = 2;
  std::string file;
};
Raster R;

int16_t arg16(int at) { return int16_t(KvByteReader(Control, sizeof Control).le16At(2 + size_t(at))); }

// Scans one graphic object; 1 when it belongs to a raster frame. A frame
// record ends the scan so that every raster is taken with its own frame.
int ReadVIFRaster(bool& frameEnded) {
  bool frame = true, object = false, raster = false, sawRaster = false;
  int points = 0, sizes = 0, specials = 0;
  while (!Done && !ErrType) {
    int c = GetIn();
    if (Done) break;
    if (c != 0) continue;
    GetControl();
    switch (CCode1) {
      case PROGBLK: SkipControl(); break;
      case FRAMETYP:
        frameEnded = true;
        return 0;
      case GROBJECT:
        if (LControl != 1) return object && sawRaster && !R.file.empty() ? 1 : 0;
        object = raster;
        points = sizes = specials = 0;
        break;
      case BORDER: R.Border = BControl; break;
      case GRPOINT: {
        int32_t x = arg16(0) * 36 / 25, y = arg16(2) * 36 / 25;
        if (!object) {
          if (frame && points == 0) R.FrameLeft = x, R.FrameTop = y;
          ++points;
          break;
        }
        ++points;
        if (points == 1) R.GraphLeft = x, R.GraphTop = y;
        if (points == 2) R.GraphRight = x, R.GraphWidth = x - R.GraphLeft;
        if (points == 3) R.GraphBottom = y, R.GraphHeight = y - R.GraphTop;
        if (points == 4) R.CropTopX = 2 * arg16(0) / 5, R.CropTopY = 2 * arg16(2) / 5;
        if (points == 5) R.CropLowX = 2 * arg16(0) / 5, R.CropLowY = 2 * arg16(2) / 5;
        break;
      }
      case GRSIZE:
        if (!object && frame) R.FrameWidth = arg16(0) * 36 / 25, R.FrameHeight = arg16(2) * 36 / 25;
        else if (object && ++sizes == 2) R.ImWidth = arg16(0), R.ImHeight = arg16(2);
        else if (object && sizes == 3) R.ImDepth = arg16(0), R.ImLength = arg16(2);
        break;
      case PROGSPEC:
        if (!object) break;
        ++specials;
        if (specials == 3) R.RasterID = int16_t(LControl);
        if (specials == 4) R.RasterFormat = int16_t(LControl);
        break;
      case GRTHICK: R.LineWidth = int(int64_t(int32_t(LControl)) * 5 / 12); break;  // 5/12 of any width fits
      case FRAMPROP:
        raster = BControl == 2;
        if (raster) sawRaster = true;
        break;
      case GRFILE:
        R.file = SControl;
        if (sawRaster) object = true;
        break;
      default: break;
    }
  }
  return object && sawRaster && !R.file.empty() ? 1 : 0;
}

void putColor(int border) {
  int v = border == 13 ? 0 : border == 17 ? 255 : -1;
  for (int i = 0; i < 4; ++i) PutNumOperand(v);
}

void PutIWRaster(const std::string& tif, long tiffLength, int depth, int32_t xs, int32_t ys) {
  int o = S.ObjectID;
  PutLineEnd(1);
  PutLiteral(PolyTypeLits, 256), PutLiteral(PolyTypeLits, 23), PutOperator("|"), PutOperator("DefPolyType");
  PutLineEnd(2);
  PutNumOperand(R.LineWidth), PutOperator("DefLineWidth");
  putColor(R.Border), PutOperator("DefPenColor");
  putColor(0), PutOperator("DefFillColor");
  PutNumOperand(R.IG), PutOperator("DefIG");
  PutNumOperand(R.SG), PutOperator("DefSG");
  PutNumOperand(300), PutOperator("DefResolution");
  PutNumOperand(ys), PutOperator("DefYScale");
  PutNumOperand(xs), PutOperator("DefXScale");
  static const char* const masterRef[] = {"(=default) DefPolyResId 0 DefMasterRef", nullptr};
  PutDefinition(masterRef);
  PutNumOperand(R.GraphLeft), PutNumOperand(R.GraphTop), PutNumOperand(R.GraphWidth), PutNumOperand(R.GraphHeight);
  PutOperator("DefGraphicRect"), PutLineEnd(1);
  PutNumOperand(0), PutOperator("DefGraphicLocation"), PutLineEnd(1);
  PutStrOperand(tif.c_str()), PutOperator("GraphicFile"), PutLineEnd(1);
  PutNumOperand(o + 2), PutOperator("DefGraphHandle"), PutLineEnd(1);
  int32_t l = R.FrameLeft, tp = R.FrameTop, rt = R.FrameLeft + R.FrameWidth, bt = R.FrameTop + R.FrameHeight;
  for (int32_t v : {l, tp, rt, tp, rt, bt, l, bt}) PutNumOperand(v);
  PutNumOperand(4), PutLineEnd(1);
  PutLiteral(PolyTypeLits, 256), PutLiteral(PolyTypeLits, 23), PutOperator("|");
  PutStrOperand(std::to_string(R.PageNumber).c_str()), PutNumOperand(0), PutNumOperand(o + 1);
  PutOperator("GraphicPolygon"), PutLineEnd(1);
  PutNumOperand(tiffLength), PutOperator("DefGraphStrLen");
  PutNumOperand(300), PutOperator("DefGraphDPI");
  PutNumOperand(ys), PutOperator("DefGraphYScale");
  PutNumOperand(xs), PutOperator("DefGraphXScale");
  PutNumOperand(depth), PutOperator("DefGraphDepth");
  PutNumOperand(o + 2), PutOperator("DefGraphTIFF"), PutLineEnd(1);
  ++R.PageNumber;
}

std::string gFailed;  // rasters toiw could not convert, for its report

void DoBitmap(int& number) {
  bool frameEnded = false;
  while (!frameEnded && !Done && !ErrType) {
    R.file.clear();
    if (!ReadVIFRaster(frameEnded)) continue;
    std::string tif = freeTiffName(TiffFlavour::Document, number);
    long len = 0;
    int depth = 0;
    int32_t w = 0, h = 0;
    int err = PutTIFF(TiffFlavour::Document, R.file.c_str(), tif.c_str(), &len, &depth, &w, &h);
    if (err) {
      if (!gFailed.empty()) gFailed += ", ";
      gFailed += R.file + " (" + std::to_string(err) + ")";
      return;
    }
    R.ImWidth = w, R.ImHeight = h;
    int32_t xs = R.GraphWidth * 100 / (w * 24 / 5 ? w * 24 / 5 : 1);
    int32_t ys = R.GraphHeight * 100 / (h * 24 / 5 ? h * 24 / 5 : 1);
    if (xs == ys) R.IG = 1;
    if (R.GraphLeft >= 0 && R.GraphTop >= 0 && R.FrameWidth >= R.GraphRight && R.GraphBottom != 0) R.SG = 1;
    PutIWRaster(tif, len, depth, xs, ys);
    S.ObjectID += 2;
    ++number;
  }
}

}  // namespace

void DoGraphics() {
  Done = 0;
  R = Raster{};
  gFailed.clear();
  int number = 1;
  // Up to the first frame this walk is the count's, which saw where it is:
  // the walk starts there, or at the end when there is none (unless a Unicode
  // record on the way changes how the records after it read).
  if (!S.UnicodeBeforeFrame) {
    Iseek(S.FirstFrame >= 0 ? S.FirstFrame : S.WalkEnd);
    if (S.FirstFrame < 0) Done = S.WalkDone;
  }
  static constexpr RecordCodes kLooked{PROGBLK, FRAMETYP};
  while (!ErrType && SkipToRecordOf(kLooked)) {
    GetIn();
    GetControl();
    if (CCode1 == PROGBLK) SkipControl();
    else if (CCode1 == FRAMETYP && !VifIsZeroRecord()) DoBitmap(number);
  }
  PutLineEnd(1);
  PutDefinition(S.IWrite ? kIWTPEndDef : kTPEndDef);
  PutLineEnd(1);
  PutOperator("pgscriptdone");
  PutLineEnd(1);
  if (!gFailed.empty() && !ErrType) {
    std::string msg = "These rasters could not be converted to TIFF: " + gFailed + "\n";
    ReportLoss(msg.c_str(), OutFileName);
  }
}

int ExtractRasters() {
  InitInBuf(1024);
  InitOutBuf(1024);
  if (ILast < 2 || InBuf[0] != kVifSignature[0] || InBuf[1] != kVifSignature[1] || InBuf[2] != kVifSignature[2])
    return ReportError(VD_ERR_TYPE);
  bool raster = false;
  BeginWalk();
  int produced = 0, number = 0, failedCode = 0;
  bool passedOver = false;  // a number whose name a file had already
  std::string last, failed, written;
  while (!Done && !ErrType) {
    int c = GetIn();
    if (Done) break;
    if (c != 0) continue;
    if (!WalkRecord()) break;
    if (CCode1 == FRAMPROP) raster = BControl == 2;
    if (CCode1 != GRFILE || !raster) continue;
    raster = false;
    const int asked = ++number;
    std::string tif = freeTiffName(TiffFlavour::Extract, number);
    passedOver = passedOver || number != asked;
    int err = PutTIFF(TiffFlavour::Extract, SControl, tif.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (err) {
      if (!failedCode) failedCode = err;
      failed += std::string(failed.empty() ? "" : ", ") + SControl + " (" + std::to_string(err) + ")";
      continue;
    }
    ++produced;
    last = tif;
    written += (written.empty() ? "" : ", ") + tif;
  }
  EndWalk();
  if (ErrType) return ErrType;
  std::string msg;
  unsigned long code = 0;
  if (produced) {
    size_t dot = last.find_last_of('.');
    for (size_t i = dot; i-- > 0 && last[i] >= '0' && last[i] <= '9';) last[i] = '#';
    char b[1200];
    snprintf(b, sizeof b, "A total of %d %s files were successfully produced.\n", produced, last.c_str());
    msg = b;
    // Names of files that were there already were passed over: the names written.
    if (passedOver) msg += "The files written: " + written + ".\n";
  } else if (failed.empty()) {
    msg = "No TIFF files were produced because the source\n   document did not contain any rasters.\n";
    code = 3;
  }
  if (!failed.empty()) {
    msg += "These rasters could not be converted to TIFF: " + failed + "\n";
    code = unsigned(failedCode);
  }
  if (code == 0) ReportLoss(msg.c_str(), OutFileName);
  else CreateErrMsgFile(code, msg.c_str(), OutFileName);
  return ErrType;
}

}  // namespace iw
