// The graphics converter: one run reads one input (a file, the screen or the test
// menu) into a graphics document and writes it in another format. The command-line
// settings, the format table, the input and output dispatch with the raster
// preparation between them, and the readers and writers of the raster formats this
// library holds (suite bitmap, GIF, BMP, PNG).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cvtstate.h"

struct GE;
struct thing;
struct ImageData;

// Error numbers of the converter.
constexpr int kGfxCannotOpen = 25606;
constexpr int kGfxShortRead = 25608;
constexpr int kGfxNoMemory = 25609;
constexpr int kGfxBadStructure = 25610;
constexpr int kGfxNoFormat = 25660;
// An input in a form of its format that the reader does not take (a compression, a
// layout): exit status 59, as the PCX reader's for the planes it does not take.
constexpr int kGfxUnsupported = 25659;
constexpr int kGfxNewerVersion = 25662;
constexpr int kGfxVersionAnswer = 23576;
constexpr int kGfxNoDisplayName = 25617;
constexpr int kGfxNameSize = 1024;
constexpr int kGfxUnknownOption = 2;

// Format codes.
enum GfxFormat : int {
  kFmtNative = 0, kFmtHpgl = 1, kFmtXbm = 2, kFmtFax3 = 3, kFmtFax4 = 4, kFmtIm = 5, kFmtBmp = 6, kFmtRaw = 7,
  kFmtWmf = 8, kFmtTiff = 9, kFmtEps = 10, kFmtPbm = 11, kFmtPgm = 12, kFmtPpm = 13, kFmtXwd = 14, kFmtMpt = 15,
  kFmtSun = 16, kFmtXpm = 17, kFmtGif = 18, kFmtTga = 19, kFmtPcx = 20, kFmtImg = 21, kFmtIff = 22, kFmtCgm = 23,
  kFmtPict = 24, kFmtSnap = 25, kFmtWpg = 26, kFmtSgi = 27, kFmtDxf = 28, kFmtJpeg = 29, kFmtHtml1 = 30,
  kFmtHtml2 = 31, kFmtOutline = 32, kFmtPng = 33, kFmtEmf = 34, kFmtPpt = 35, kFmtTestInput = 1000,
};

enum class NativeVersion { current, v11, v311, v400 };

// One of the run's conversion states: the codec's state that readers and writers
// work through, and the settings the command line fills in.
struct GfxState {
  CvtState cvt{};
  char fileName[kGfxNameSize + 1] = {};     // the name the reader or writer opens
  char outFileName[kGfxNameSize + 1] = {};  // input state: the output file name
  int formatCode = 0;
  bool isImageFormat = false;
  int depth = 8;
  int pixWidth = -1, pixHeight = -1;
  bool explicitSize = false;
  int jpegQuality = 75;
  int byteOrderChoice = -1;
  int imageCompression = 3;
  int imageEncoding = 1;
  int quantMethod = 0;
  int magnify = 0;
  bool dither = false, forceScan = false, toGrey = false, reverseBits = false;
  bool gif89 = true, placeableHeader = true;
  NativeVersion nativeVersion = NativeVersion::current;
  bool firstImageOnly = false, grabServer = false, builtinSysDir = false, infoMode = false;
  int snapDelay = 0;
  bool allPages = false;
  bool oldVersion = false;  // the native input was in the version-2.10 form
  bool cutShort = false;    // the input ended before the rows its picture claims
  int currentPage = 0;
  int nextPartId = 0;
  thing* lastImage = nullptr;
  std::string sysDir, tmpDir, langDir, templateDir, ferriteDir, ferriteServer, displayName;
  bool haveSysDir = false, haveTmpDir = false, haveLangDir = false, haveDisplay = false;
};

// The run: the document and the input, output and raster states.
struct GfxRun {
  GE* ge;
  GfxState in, out, raster;
  // A folder an output is made in before it takes its place (the web site's) and
  // that place: a message names a file made there by the name it will have.
  std::string madeIn = "", shownAs = "";
};
// The output's name as the messages give it.
std::string gfxShownName(const GfxRun* run);

// The format table.
struct GfxFormatInfo {
  int code;
  bool image;
  int maxDepth;
};
void parseFormatKeyword(const char* keyword, GfxState* s);
// The format's name in messages ("PNG", "EMF", "PowerPoint", "Test Input" for the
// codes the table has no name for).
const char* gfxFormatName(int code);
// The most bits a pixel the writer of the format takes.
int gfxWriterDepth(int code);
// Ties the codec state's name and settings to the converter's before a reader or
// writer runs.
void gfxPrimeState(GE* ge, GfxState* s);

// The command line: 0, or the status the run ends with. displaySetup opens the
// display for font access (cvtInitFonts in the program; tests may pass their own).
using GfxDisplaySetup = int (*)(GfxRun* run);
int parseCommandLine(int argc, char** argv, GfxRun* run, GfxDisplaySetup displaySetup);
int gfxMain(int argc, char** argv);
// The process's exit status for a run's result: the result, or 1 where its low
// eight bits would read as success or as a fatal signal's status (5, 7, 11).
int gfxExitStatus(int status);

// Input.
// The rest of an open file; false on a read error.
bool gfxReadAll(FILE* f, std::vector<uint8_t>* bytes);
// The whole input file (cvtGetFP's names); false when it cannot be opened.
bool gfxReadInput(GE* ge, GfxState* in, std::vector<uint8_t>* bytes);
int readInput(GfxRun* run);
// The reader of the state's format code on its file name; kGfxNoFormat for a code
// without one.
int readByFormat(GE* ge, GfxState* in);
int readGraphicsDocument(GE* ge, GfxState* in);
int rawRead(GE* ge, GfxState* in);
void fitPageToDrawing(GE* ge);

// Output.
int writeByFormat(GfxRun* run);
int writePages(GfxRun* run);
int convertPage(GfxRun* run, int pageIndex, bool writeNow);
int writeOutput(GfxRun* run);
int prepareRaster(GfxRun* run, thing** digitized);
void planRasterSteps(GfxRun* run, bool* digitize, bool* reduceTo8, bool* reduceTo1);
thing* findReusableImage(GfxRun* run);
void addMasterItems(GE* ge, GfxState* in);
void selectPage(GE* ge, GfxState* in, int pageIndex);
int ag11Write(GE* ge, GfxState* out);

// The screen snapshot and the test menu.
int SnapImage(GE* ge, GfxState* in);
int stdinRead(GE* ge, GfxState* in);

// The slide show and the outline.
int htmlExport(GfxRun* run);
int outlineExport(GfxRun* run);
std::string slideTitle(GE* ge, int slide);
std::string slideNotes(GE* ge, int slide);
std::string slideText(GE* ge, int slide);
int mkdirPath(const std::string& path);
int Amkdir(const std::string& path);

// The suite bitmap, and the hotspot of the document's bitmap (0, 0: none).
struct GfxHotspot {
  int32_t x = 0, y = 0;
};
extern GfxHotspot gfxHotspot;
int imRead(GE* ge, GfxState* in);
int imWrite(GE* ge, GfxState* out, uint8_t** buffer, int* length);

// GIF.
int gifRead(GE* ge, GfxState* in);
int gifWrite(GE* ge, GfxState* out, int plain);

// TIFF: one page per directory; the writer writes one uncompressed strip, big-endian
// unless the byte-order choice is 1.
int tifRead(GE* ge, GfxState* in);
int tifWrite(GE* ge, GfxState* out);

// Raw fax files: Group 3 (with or without a header) and Group 4 (with a CALS or a
// text header, or with the width given), and the Group 3 writer, least significant
// bit first when reverseBits is set.
int faxRead(GE* ge, GfxState* in);
int grp4Read(GE* ge, GfxState* in);
int grp3Write(GE* ge, GfxState* out, bool reverseBits);

// Encapsulated PostScript: one image of the file's preview (EPSI, image comments,
// a DOS EPS file's TIFF, or a stipple of the bounding box) carrying the PostScript
// text; and the "image" text format of grey pictures.
int epsRead(GE* ge, GfxState* in);

// Sun raster and X window dumps; the readers give their codes less 25600.
int sunrastRead(GE* ge, GfxState* in);
int sunrastWrite(GE* ge, GfxState* out);
int xwdRead(GE* ge, GfxState* in);
int xwdWrite(GE* ge, GfxState* out);

// PCX (codes less 25600) and SGI images.
int pcxRead(GE* ge, GfxState* in);
int irisRead(GE* ge, GfxState* in);
int irisWrite(GE* ge, GfxState* out);

// The page as one picture of one byte a pixel in a version-2 PICT and in a
// WordPerfect 5.1 graphics file (the drawing scan-converted for them).
int pictWrite(GE* ge, GfxState* out);
int wpgWrite(GE* ge, GfxState* out);

// MacPaint and Targa. A reader whose input ends before the rows its picture claims
// keeps the rows it read and says so with gfxWarnShortRows: the picture is written
// and the run ends with kGfxShortRead. A total below 0 is a picture whose height
// only its end mark gives; rows below 0, a reader that cannot count its rows.
int mptRead(GE* ge, GfxState* in);
int tgaRead(GE* ge, GfxState* in);
int imgRead(GE* ge, GfxState* in);
int iffRead(GE* ge, GfxState* in);
void gfxWarnShortRows(GfxState* in, int rows, int total);
// The same for rows whose data end before the picture's width (padded white): how
// many of the rows, the width and the first short row's pixels.
void gfxWarnNarrowRows(GfxState* in, int narrow, int rows, int width, int first);

// X bitmaps.
int xbmRead(GE* ge, GfxState* in);
int xbmWrite(GE* ge, GfxState* out);

// X pixmaps (the reader's codes less 25600).
int xpmRead(GE* ge, GfxState* in);
int xpmWrite(GE* ge, GfxState* out);

// Netpbm: the readers take the text and binary forms, the writers write the binary ones.
int pbmRead(GE* ge, GfxState* in);
int pgmRead(GE* ge, GfxState* in);
int ppmRead(GE* ge, GfxState* in);
int pbmWrite(GE* ge, GfxState* out);
int pgmWrite(GE* ge, GfxState* out);
int ppmWrite(GE* ge, GfxState* out);

// Sizes from a file are refused before anything is allocated when the image they
// make could never be held (above a gigabyte of pixels).
bool gfxImageFits(int64_t width, int64_t height, int depth);
// gfxImageFits, and whether left bytes of a coding that gives at most perByte bytes
// of picture a byte can make the picture: the bound that keeps a few bytes from
// claiming gigabytes.
bool gfxInputHolds(int64_t width, int64_t height, int depth, int64_t left, int perByte);
// A full-colour picture a reader made keeps its 24 bits when the output asked for
// them (readInput's request, the state's depth 24 as the reader began), else is
// reduced to 8 bits; the input state's depth follows. False when memory runs out.
bool gfxKeepOrReduce(GE* ge, GfxState* in, thing* picture, bool fullColour);

// BMP and PNG.
int bmpWrite(GE* ge, GfxState* out);
int pngWrite(GE* ge, GfxState* out);
int pngWriteToBuffer(GE* ge, CvtState* st, thing* image, uint8_t** buffer, int* length);

// The last thing of the current page, or null.
thing* gfxLastThing(GE* ge);
// The last image of the current page (made the output state's current part), or null;
// colour i of an 8-bit image's map as 8-bit red, green and blue (0 beyond the map);
// a file of a head and data written whole, false on a short write.
ImageData* gfxLastImage(GE* ge, GfxState* out);
void gfxColourOf(GE* ge, const ImageData* im, int i, int rgb[3]);
bool gfxWriteAll(GE* ge, GfxState* out, const std::vector<uint8_t>& head, const uint8_t* data, size_t n);
