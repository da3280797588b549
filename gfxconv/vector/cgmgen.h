// The CGM generator: a metafile in the binary encoding (class, id and parameter
// length in a 16-bit header, the long form from 31 parameter bytes), written with
// the precisions its descriptor announces: integers, indices and enumerations 16
// bits, VDC 32-bit integers, colour indices and components 8 bits, reals 32-bit
// fixed point. Attribute calls take a mode: 1 keeps the value pending, 3 keeps it
// and writes it now, 2 writes what is pending; an attribute is written only when it
// differs from what was last written (or the default), pending values just before
// the next primitive that uses them. Each element belongs to one of four places
// (metafile descriptor, after it, picture descriptor, picture body); a call outside
// its place keeps its value and writes nothing, body controls waiting for BEGIN
// PICTURE BODY.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct Point;

constexpr int kCgmOpenFailed = -900, kCgmCloseFailed = -907, kCgmStringTooLong = -903;

struct CgmGen {
  enum Place { kInitial, kMetafileDescriptor, kAfterDescriptor, kPictureDescriptor, kPictureBody };
  // A kept attribute or control: what was written last, and what waits.
  struct Value {
    int group = 0;  // 1 line, 2 marker, 3 text, 4 fill and edge, 0 a control
    std::vector<uint8_t> written, pending;
    bool hasPending = false;
  };
  FILE* file = nullptr;
  bool ownsFile = false;
  int writeErrno = 0;  // the reason of a flush that failed at the close
  int error = 0;
  Place place = kInitial;
  bool cals = false, expert = false, vdc32 = true;
  std::string metafileName, pictureName, description, fileOption;
  std::map<int, Value> values;  // by class * 256 + id
  std::vector<uint8_t> colourTable;  // entries kept for the picture body: start index, then RGB bytes
  int colourTableStart = 0;
  std::vector<uint8_t> tableWritten;  // the colour table written so far in the body
};

// The record-and-write mode and the value of an individual aspect source flag.
constexpr int kCgmModeRecord = 1, kCgmModeFlush = 2, kCgmModeWrite = 3, kCgmIndividual = 1, kCgmFinalText = 1;

void cggciz(CgmGen* g);
void cggsop(CgmGen* g, const char* key, const void* value);
void cggumt(CgmGen* g, const char* name);
int openmf(const char* path, int mode, FILE** out);
int closemf(FILE* f);
void cggpro(CgmGen* g);
void cggbmf(CgmGen* g);
void cggupt(CgmGen* g, const char* name);
void cggver(CgmGen* g, int version);
void cggsip(CgmGen* g, int low, int high);
void cggvdt(CgmGen* g, int type);
void cgguds(CgmGen* g, const char* text);
void cggmde(CgmGen* g);
void cggrp(CgmGen* g, int form, int whole, int fraction);
// 69 INDEX PRECISION, 70 COLOUR PRECISION, 55 COLOUR INDEX PRECISION.
void cggemd(CgmGen* g, int element, int value);
void cggmci(CgmGen* g, int index);
void cggcve(CgmGen* g, const int low[3], const int high[3]);
void cggmel(CgmGen* g);
void cggmdr(CgmGen* g);
void cggfol(CgmGen* g, const char* const* names, int count);
void cggcsl(CgmGen* g);
void cggcca(CgmGen* g, int announcer);
void cggsnpd(CgmGen* g);
// rgb: count triples between 0 and 1.
void cggctb(CgmGen* g, int start, int count, const float* rgb);
void cggaxc(CgmGen* g, int mode, int index);
void cggtpy(CgmGen* g, int mode, int on);
void cggcli(CgmGen* g, int mode, int on);
void cggclr(CgmGen* g, int mode, int x1, int y1, int x2, int y2);
void cggvex(CgmGen* g, int x1, int y1, int x2, int y2);
void cgglwm(CgmGen* g, int mode);
void cggewm(CgmGen* g, int mode);
void cggmsm(CgmGen* g, int mode);
void cggptini(CgmGen* g, int value);
void cggsnpb(CgmGen* g);
void cggbkc(CgmGen* g, int r, int gr, int b);
// group: 0 line (3 flags), 1 marker (3), 2 text (5), 3 fill and edge (7).
void cgguas(CgmGen* g, int mode, int group, int value);
void cgglbi(CgmGen* g, int mode, int v);
void cgglty(CgmGen* g, int mode, int v);
void cgglwd(CgmGen* g, int mode, float v);
void cgglcl(CgmGen* g, int mode, int v);
void cggmty(CgmGen* g, int mode, int v);
void cggmsz(CgmGen* g, int mode, float v);
void cggmcl(CgmGen* g, int mode, int v);
void cggtfo(CgmGen* g, int mode, int v);
void cggtpr(CgmGen* g, int mode, int v);
void cggcxp(CgmGen* g, int mode, float v);
void cggcsp(CgmGen* g, int mode, float v);
void cggtcl(CgmGen* g, int mode, int v);
void cggchh(CgmGen* g, int mode, int v);
void cggcov(CgmGen* g, int mode, int upX, int upY, int baseX, int baseY);
void cggtpa(CgmGen* g, int mode, int v);
// horizontal and vertical as the two enumerations (0 normal, 1 left, 2 centre, 3
// right; 4 base), then the two continuous values.
void cggtal(CgmGen* g, int mode, float horizontal, float vertical, float cx, float cy);
void cggfis(CgmGen* g, int mode, int v);
void cggfcl(CgmGen* g, int mode, int v);
void cgghix(CgmGen* g, int mode, int v);
void cggpix(CgmGen* g, int mode, int v);
void cggebi(CgmGen* g, int mode, int v);
void cggety(CgmGen* g, int mode, int v);
void cggewd(CgmGen* g, int mode, float v);
void cggecl(CgmGen* g, int mode, int v);
void cggevs(CgmGen* g, int mode, int v);
void cggpln(CgmGen* g, const Point* pts, int n);
void cggpmk(CgmGen* g, const Point* pts, int n);
void cggfar(CgmGen* g, const Point* pts, int n);
void cggrct(CgmGen* g, Point a, Point b);
void cggcir(CgmGen* g, Point centre, int radius);
void cggcct(CgmGen* g, Point centre, Point start, Point end, int radius);
// indices: nx * ny colour indices, rows from P towards R then Q.
void cggcar(CgmGen* g, const int32_t* indices, Point p, Point q, Point r, int nx, int ny);
void cggtxt(CgmGen* g, Point at, int final, const char* text, int length);
void cggcls(CgmGen* g);
