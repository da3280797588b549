// The WordPerfect 5 writer's graphics: frames of the stream become figure, text
// or user boxes; the drawings of figure boxes become WPG 1 images, gathered in a
// work file during the run and written into the graphics packet at the end (or,
// in external-graphics mode, each into a WPG file of its own).
#pragma once

#include <cstdint>
#include <cstdio>

// A graphics coordinate in 1/1000 inch as WordPerfect units; kept within a
// range where sums of a few coordinates cannot overflow.
inline int32_t GrCoord(int64_t thousandths) {
  int64_t v = (12 * thousandths + 5) / 10;
  constexpr int64_t kLimit = int64_t(1) << 28;
  return int32_t(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}

inline constexpr int kWp5MaxImages = 500;
inline constexpr int kWp5MaxPoints = 1000;
inline constexpr int kWp5MaxSizes = 10;
inline constexpr int kWp5BoxTextMax = 8000;
inline constexpr int kWp5CaptionMax = 256;
inline constexpr int kWp5CalloutMax = 1024;

// A box: placement, size and what it shows. Kinds: 0 figure, 1 PostScript
// picture, 2 text box, 3 user box.
struct Wp5Box {
  int32_t inputPos;
  uint32_t width, height;
  int32_t reserved1, reserved2;
  int32_t innerWidth, innerHeight;  // 0 stands for the box size
  int32_t x, y;
  int32_t imageNumber;
  int32_t rasterExtra;
  uint8_t kind;
  uint8_t anchor;          // box packet byte 6
  uint8_t align;           // box packet byte 7
  uint8_t content;         // box packet byte 52
  uint8_t explicitAnchor;  // 0x80 plus the anchor number, or 0
};

struct Wp5Graphics {
  // Frame state.
  Wp5Box BoxCurr{};
  Wp5Box BoxDefault[4]{};
  Wp5Box BoxMain{};
  Wp5Box BoxList[50]{};
  int BoxesNested = 0, NextNestedBox = 0, nestedPass = 0, masterStarted = 0;
  long masterPos = 0;
  int32_t masterDx = 0, masterDy = 0;
  int BoxReady = 0;
  int StartingBox = 0, StartingCallout = 0, InCallout = 0, inCaption = 0, VectorObject = 0, RasterObject = 0,
      EpsiObject = 0, MasterFrame = 0, grContents = 0, WidthScan = 0, HeightScan = 0;
  int frClip = 0;
  int32_t clipEdge[4]{};
  int boxVertRef = 0, boxHorizRef = 0, boxWrap = 3;
  uint8_t wp5BoxType = 255;
  int borderGroup = 0, borderSide = 0, borderType = 0, borderStyle = 0;
  int FigOptsSet = 0, TextOptsSet = 0;
  int NextFigure = 0, NextTextBox = 0;
  int32_t Pwide = 0, Phigh = 0, Tmarg = 0, Bmarg = 0, Lmarg = 0, Rmarg = 0;
  int32_t curMargins[4]{};
  int32_t frameLinePos = 0;
  int frameAlign = 0;
  int32_t postMove = 0, postSpace = 0;
  int32_t XOff = 0, YOff = 0;
  int32_t CallLeft = 0;
  int32_t paletteCount = 32;
  // Graphics text.
  uint8_t CalloutBuf[kWp5CalloutMax]{};
  int CallPos = 0;
  uint8_t WpfBoxCaption[kWp5CaptionMax]{};
  int BoxCaptionLength = 0;
  int captionAligned = 0;
  uint8_t WpfBoxText[kWp5BoxTextMax]{};
  int BoxTextLength = 0;
  int32_t CallChWid = 93, CallSize = 1000, CallFont = 6480;
  int CallAlign = 0;
  int32_t Rotation = 0;
  int32_t TextLeft = 0, TextTop = 0, TextWide = 0, TextHigh = 0, TextSize = 0, TextBottom = 0, TextRight = 0;
  int32_t OrigTextLeft = 0, OrigTextWide = 0;
  int textAttrsWritten = 0;
  int32_t lastTextAttr[6]{};
  int microDocument = 0;
  FILE* captureFile = nullptr;  // box text of a nested pass lands here
  // Images.
  FILE* WpgFile = nullptr;
  int WpgStarted = 0;
  int ImageCount = 0, ImageNum = 0;
  long ImagePos[kWp5MaxImages]{};
  int32_t ImageSize[kWp5MaxImages]{};
  int ImageOrder[kWp5MaxImages]{};
  int32_t ImageSizeCurr = 0;
  long lastExternalEnd = 0;
  int GraphicsNumber = 0;
  // Drawing objects.
  int32_t PointX[kWp5MaxPoints]{}, PointY[kWp5MaxPoints]{};
  int PointCount = 0;
  int32_t SizeX[kWp5MaxSizes]{}, SizeY[kWp5MaxSizes]{};
  int SizeCount = 0;
  int Curved = 0, Closed = 0, Spline = 0, Transparent = 0, StartingObject = 0, NoFill = 1;
  int32_t StartAngle = 0, EndAngle = 0;
  uint8_t GroupLevel = 0;
  uint8_t GroupType[32]{};
  int Polygroup = 0;
  int savedPolygroup[32]{};
  uint8_t FillPattern = 0, FillColor = 15, xFillPattern = 0, fillRGB = 15;
  uint8_t LineStyle = 1, LineColor = 0, lineRGB = 0;
  int32_t LineWidth = 12;
  int LastFillPattern = 254, xLastFillPattern = 254, LastFillColor = 254, lastFillRGB = 254;
  int LastLineStyle = 255, LastLineColor = 255, lastLineRGB = 255;
  int32_t LastLineWidth = 65535;
};
extern Wp5Graphics gr5;

void Owp5GrReset();

// Frames and boxes (wp5box.cpp).
void ProcessGraphic();
void ProcessGRcontrol();
void ScanFrame();
void StartBox();
void ProcBoxAncType(int b);
void ProcBoxAlign(int b);
void PutOutBox();
void NestBox(int kind);
void SetFigOpts();
void SetTextOpts();
bool CalloutCorrection();

// Graphics text, box text and the images (wp5wpg.cpp).
void StartCallout();
void StartCalloutText();
void ProcCalloutText(int c);
void EndCallout();
void ProcTextAlign(int b);
void SaveCaption();
void WriteCapAlignment();
void ProcBoxText();
void OwpgReadBoxTypeText(int type);
void SetTextSize(int32_t size);
// Text of a micro-document starts from the default font, no margins and no indents.
void Owp5MicrodocDefaults();
void StartWpg();
void EndWpg();
void InitWpgFile();
void PutWpgCh(int c);
void PutWpgShort(int v);
void PutWpgLong(int32_t v);
void PutWpgData();
void WriteWpgExternal();
// A WPG record head: type and data length (one byte up to 254, else FF and 16
// bits); returns the head's size.
int PutWpgHead(int type, int length);
// The work file's position (-1 when the image is not kept) and a 32-bit value
// written over an earlier placeholder.
long WpgTell();
void WpgPatchLong(long position, int32_t v);

// Drawing objects (wp5draw.cpp).
void PutFillAttributes();
void PutLineAttributes();
void StartObject();
void PutOutObject();
void GrAttribute();  // BORDER, COLOR, PATTERN, GRTHICK, TINTVAL, LINEPROP, GRCLOSED, GRSCALE, GRROTATE, XFPATTRN
void GrPoint();
void GrSize();
void GrGroup(int b);
void PutOutPoly(int kind, int keep);

// Raster pictures from Sun raster side files (wp5raster.cpp).
void Owp5RfReset();
void Owp5RfInitRaster();
void StartRasterObj();
void GetRasterID();
void GetRasterPos();
void GetRasterSize();
void RecordRasterObject();
bool Owp5RfRasterIsDuplicate();
void RepeatRasterObject();
