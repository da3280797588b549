// The font-server client's connected operations: fonts opened on the server, their
// extension records and letters.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <string>
#include <vector>

#include "fsclient.h"

struct EncodingMap;

// A cached glyph: a one-bit pixmap (screen fonts) or a copy of the server's bitmap
// bytes (target fonts), with its box {left bearing, -ascent, width, height}.
struct FsvLetter {
  Pixmap pixmap = 0;
  std::vector<unsigned char> bits;
  bool hasBox = false;
  int box[4] = {0, 0, 0, 0};
};

// Hung on every font opened through the server (its X extension list entry).
struct FsvFontExtension {
  void* handle = nullptr;  // the font (first: the font layer reads it from here)
  int resolution = 0;
  std::string name;
  unsigned long fid = 0;                      // the server's font ID
  std::map<std::string, unsigned long> sizes;  // further server fonts by size and transform
  std::map<int, FsvLetter*> letters;
  const EncodingMap* map = nullptr;  // the encoding-map table's, not owned
  void* xfont = nullptr;             // the X server's font (a GdkFont) loaded by the same name
  // Screen fonts only.
  int pointSize = 0;
  int cellCount = 0;
  std::vector<void*> cells;
};

int haveFSVClientServer();
// Fonts opened on the server: a font-layer font (KvFont) or null.
void* kvfsvOpenFontClient(const char* name, int resolution, int pointSize, FontRecord* record);
void kvfsvInitCharStructClient(XFontStruct* font, unsigned short code, void* handle, XCharStruct* entry);
void kvfsvFreeFontStructClient(void* font);
FsvFontExtension* kvfsvFontExtension(XFontStruct* font);
void kvfsvAddFontExtension(void* handle, XFontStruct* font, const char* name, unsigned long fid, int resolution,
                           int pointSize, FontRecord* record);
void kvfsvFreeExtension(FsvFontExtension* ext);
// The server font ID of a scalable name at a point size, resolution and transform
// (0 when the server cannot open it).
unsigned long kvfsvIntGetFid(const char* name, int pointSize, int resolution, const double* matrix);
// Builds a letter of a font's character from the server font fid: a pixmap letter
// when pixmap is set, else a target letter; the box in *box when wanted.
FsvLetter* kvfsvIntGetLetter(int code, XFontStruct* font, int* box, unsigned long fid, bool pixmap, bool wantBox);
FsvLetter* kvfsvNewPLetter();
void kvfsvFreePLetter(FsvLetter* letter);
void kvfsvFreeAllPLettersClient(void* extension);
int kvfsvGetQLetterIndex(int code, const XFontStruct* font);
bool isFSVOutlineSupported();
// The bitmap formats asked of the server (protocol format bits).
unsigned long kvfsvTargetFormat();
unsigned long kvfsvScreenFormat();
