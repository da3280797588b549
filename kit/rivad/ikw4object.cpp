// Objects, insets, picture statements and link fields of the Dedir-format reader,
// and the external files they name: the input switched to another file and back,
// plain text copied in, EPSI pictures copied into side files, and the frame group
// that places a picture in line with the text or anchored to the page.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ikw4.h"
#include "ikw4gr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"

// Records where each object's data lies in the source and turns picture, inset and link fields
// into output records. Ikw4LogObject notes an object's position and encoding in the objLL list,
// and Ikw4FldProcLocInset later finds it by name, seeks there, has the graphics reader process it
// and seeks back behind the field. Links go through Ikw4FldProcLink to Ikw4extProcess, which picks
// a handler by document type. The handlers share kw4Frame, filled by Ikw4FldReadPic, so the
// picture statement must be read before a frame is written from it. InitExtProcess and
// ResumeInFile share a single saved source position, so only one external file can be open as
// input at a time.
Kw4Frame kw4Frame;
int kwEpsiCount = 0, kwRasterCount = 0;

namespace {

constexpr const char* const PicPropsList[] = {
    "builtIn", "xScale", "yScale", "xOffset", "yOffset", "srcWidth", "srcHeight", "proportional",
    "width", "height", "clipMode", "changedFlag", "appId", "picSource",
};
// The order must match PicPropsList, because Ikw4FldReadPic switches on the index that
// Ikw4CheckName finds in that table. A new name goes at the same place in both, before PP_COUNT.
enum PicProp : int {
  PP_BUILTIN, PP_XSCALE, PP_YSCALE, PP_XOFFSET, PP_YOFFSET, PP_SRCWIDTH, PP_SRCHEIGHT, PP_PROPORTIONAL,
  PP_WIDTH, PP_HEIGHT, PP_CLIPMODE, PP_CHANGED, PP_APPID, PP_PICSOURCE, PP_COUNT,
};

char targetPath[kVdPathMax];
// Makes Ikw4extSetPath ask for the target path just once per document; Ikw4ResetPictures clears it
// so that the next document asks again.
bool pathFetched = false;
long sourcePos = 0;  // the source position while an external file is read

// The decimal number after the first "=" of a line of at most 75 characters;
// 400 without "=".
int32_t versionOfLine() {
  // The line is only looked at: the position is restored below, so Ikw4LogObject can still store
  // the start of this line as the object's position.
  long at = Itell();
  char line[76];
  int n = 0;
  while (n < 75) {
    int c = Ikw4Get();
    if (Done || c == '\n' || c == '\r') break;
    line[n++] = char(c);
  }
  line[n] = 0;
  // Reading may have run into the end of the input; the flag is cleared because the position goes
  // back to before it.
  Done = 0;
  Ikw4Seek(at);
  const char* eq = strchr(line, '=');
  if (!eq) return 400;
  const char* p = eq + 1;
  while (*p && (*p < '0' || *p > '9')) ++p;
  // strtol stops at the first character that is no digit, so "=420/00" gives 420, and "=" without
  // digits gives 0.
  return int32_t(strtol(p, nullptr, 10));
}

// Writes one clip side: the side code, then the amount as four bytes, lowest first. An amount of
// 300 goes out as 44, 1, 0, 0.
void putSide(int side, int32_t amount) {
  uint8_t v[5] = {uint8_t(side), uint8_t(amount), uint8_t(amount >> 8), uint8_t(amount >> 16),
                  uint8_t(uint32_t(amount) >> 24)};
  PutXControl(CLIPSIDE, 5, v);
}

void putSides(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  putSide(1, left);
  putSide(2, right);
  putSide(4, top);
  putSide(8, bottom);
}

// The x sides of a crop: by the offset, else by the natural width.
void cropX(int32_t off, int32_t w, int32_t ow) {
  // The offset wins over the sizes. With off -40 side 1 gets 40 and side 2 gets 0. With off 0, w
  // 200 and ow 300, side 1 gets 100; with ow 150, side 2 gets 50. The signs are turned so that the
  // amounts written are not negative.
  if (off < 0) {
    putSide(1, -off);
    putSide(2, 0);
  } else if (off > 0) {
    putSide(1, 0);
    putSide(2, off);
  } else if (ow != 0 && ow > w) {
    putSide(1, ow - w);
    putSide(2, 0);
  } else if (ow != 0) {
    putSide(1, 0);
    putSide(2, w - ow);
  } else {
    putSide(1, 0);
    putSide(2, 0);
  }
}

// Works as cropX does, but writes side 8 before side 4. With neither an offset nor a natural
// height the sides are written only if zeroSides is set, which frameAnchored leaves off for EPSI
// pictures.
bool cropY(int32_t off, int32_t h, int32_t oh, bool zeroSides) {
  if (off > 0) {
    putSide(8, 0);
    putSide(4, off);
  } else if (off < 0) {
    putSide(8, -off);
    putSide(4, 0);
  } else if (oh != 0 && oh > h) {
    putSide(8, oh - h);
    putSide(4, 0);
  } else if (oh != 0) {
    putSide(8, 0);
    putSide(4, h - oh);
  } else if (zeroSides) {
    putSide(8, 0);
    putSide(4, 0);
  }
  return true;
}

void frameAnchored(int kind) {
  const Kw4Para& p = curPara;
  const Kw4Frame& f = kw4Frame;
  PutBControl(ALIGNTYP, 10);
  PutXBControl(ANCHTYPE, p.yref == 2 ? 2 : 3);
  PutBControl(ALIGNTYP, p.xtype);
  PutBControl(ALIGNTYP, p.ytype);
  if (p.inout) PutBControl(ALIGNTYP, p.inout);
  PutXBControl(HORIZREF, p.xref);
  PutXBControl(VERTREF, p.yref);
  PutXYControl(GRPOINT, p.xpos, p.ypos);
  int32_t add = kind == KWF_GRAPHIC ? kVifDedirFrameMargin : 0;
  // A size given by the paragraph's frame wins over the picture's own; zero means that none was
  // given. The margin below is added for graphics only.
  int32_t w = p.frameWidth ? p.frameWidth : f.width, h = p.frameHeight ? p.frameHeight : f.height;
  PutXYControl(GRSIZE, w + add, h + add);
  if (f.clipMode) {
    PutXBControl(CLIPPING, 1);
    cropX(f.xOffset, f.width, f.natWidth);
    // Clipping is left off only for a picture that is no graphic and whose frame has the picture's
    // own size. Otherwise it is turned on with four zero sides.
    cropY(f.yOffset, f.height, f.natHeight, kind != KWF_EPSI);
  } else if (kind != KWF_GRAPHIC && (p.frameWidth == 0 || p.frameWidth == f.width) &&
             (p.frameHeight == 0 || p.frameHeight == f.height)) {
    PutXBControl(CLIPPING, 0);
  } else {
    PutXBControl(CLIPPING, 1);
    putSides(0, 0, 0, 0);
  }
  Ikw4WriteBorder(&curPara, 1);
  PutXBControl(WRAP, 1);
  // The wrap code: 3 for a frame the text jumps over, 2 without wrap, 5 for an inside or outside
  // position, and else by the horizontal type: 6 for 1, 4 for 2 and 7 for the rest.
  int wrap = 2;
  if (p.jumpOver)
    wrap = 3;
  else if (p.wrap)
    wrap = (p.inout == 17 || p.inout == 18) ? 5 : p.xtype == 1 ? 6 : p.xtype == 2 ? 4 : 7;
  PutXBControl(WRAP, wrap);
  PutXBControl(WRAP, 0);
  PutBControl(GROUPTYP, 1);
  // The paragraph end compares this count with its value at the paragraph start to learn whether a
  // placed paragraph held a picture, so each anchored frame must raise it.
  ++kw4PlacedFrames;
}

void frameInLine(int kind) {
  const Kw4Frame& f = kw4Frame;
  PutBControl(ALIGNTYP, 8);
  PutXBControl(ANCHTYPE, 1);
  if (kind == KWF_GRAPHIC) {
    PutBControl(ALIGNTYP, kwIs(KWS_PARA_TEXT) ? 0 : curPara.just);
    PutBControl(ALIGNTYP, 5);
  } else {
    PutBControl(ALIGNTYP, 0);
  }
  PutXBControl(HORIZREF, 0);
  PutXBControl(VERTREF, 0);
  PutXYControl(GRPOINT, 0, 0);
  int32_t add = kind == KWF_GRAPHIC ? kVifDedirFrameMargin : 0;
  PutXYControl(GRSIZE, f.width + add, f.height + add);
  if (kind != KWF_GRAPHIC) Ikw4WriteBorder(&curPara, 1);
  if (f.clipMode) {
    PutXBControl(CLIPPING, 1);
    // A raster picture gets records only for sides with a non-zero crop; the other kinds get all
    // four sides, zeros included.
    if (kind == KWF_RASTER) {
      if (f.xOffset < 0) putSide(1, -f.xOffset);
      if (f.xOffset > 0) putSide(2, f.xOffset);
      if (f.yOffset > 0) putSide(4, f.yOffset);
      if (f.yOffset < 0) putSide(8, -f.yOffset);
    } else {
      if (f.xOffset < 0) {
        putSide(1, -f.xOffset);
        putSide(2, 0);
      } else {
        putSide(1, 0);
        putSide(2, f.xOffset > 0 ? f.xOffset : 0);
      }
      int32_t top = f.yOffset > 0 ? f.yOffset : 0, bottom = f.yOffset < 0 ? -f.yOffset : 0;
      if (kind == KWF_GRAPHIC) {
        putSide(4, top);
        putSide(8, bottom);
      } else {
        putSide(8, bottom);
        putSide(4, top);
      }
    }
  } else if (kind == KWF_GRAPHIC) {
    PutXBControl(CLIPPING, 1);
    putSides(0, 0, 0, 0);
  } else {
    PutXBControl(CLIPPING, 0);
  }
  PutXBControl(WRAP, 1);
  PutXBControl(WRAP, 4);
  PutXBControl(WRAP, 0);
  PutBControl(GROUPTYP, 1);
}

// The picture statement of a link's value: the next statement, past the value's
// FV statement.
void readLinkPicture(char* name) {
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    // A byte 26 may also be ordinary data, so it counts as the end of the input only together with
    // Done.
    if (c == '<' || (c == 26 && Done)) break;
  }
  Ikw4FldReadPic(5, name);
  Ikw4FldSkipValue();
  Ikw4BackToLastClose();
}

// Copies a plain-text file byte by byte through the character writer.
void procASCII(const char* name) {
  if (name[0]) {
    FILE* f = VdOpenRegular(name);
    if (!f) {
      Ikw4WriteNotice(name);
    } else {
      for (int c = fgetc(f); c != EOF; c = fgetc(f)) Ikw4TxtWriteChar(c);
      fclose(f);
    }
  }
  Ikw4FldSkipValue();
  Ikw4BackToLastClose();
}

void procKvTbl(const char* name) {
  Ikw4SkipWhite();
  // Table rows follow directly in the source: they are left unread here, so that they are handled
  // as a normal table, and no notice is written.
  if (Ikw4At("<RS>")) return;
  Ikw4FldSkipValue();
  if (name[0]) Ikw4WriteNotice(name);
}

void procKvGraphic(const char* link) {
  std::string name = link;
  char read[kKw4StrSize] = "";
  readLinkPicture(read);
  // The name from the picture statement serves only as the tag passed to the graphics reader; the
  // file opened is still the one the link names.
  std::string pic = read[0] ? read : name;
  std::string path = name;
  if (kw4Frame.builtIn) {
    // A built-in picture comes from the program's own data directory only.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
      Ikw4WriteNotice((name + " not found or access denied!").c_str());
      return;
    }
    std::string prog = ArgV[0] ? ArgV[0] : "";
    size_t slash = prog.rfind('/');
    // The directory is taken from the program's own call name: "/opt/app/bin/prog" and "logo" give
    // "/opt/app/bin/kvdata/logo". A call name without a slash gives the relative path
    // "kvdata/logo".
    path = (slash == std::string::npos ? std::string() : prog.substr(0, slash + 1)) + "kvdata/" + name;
    if (path.size() > 1023) path.resize(1023);
    pic = path;
  }
  if (!InitExtProcess(path.c_str())) return;
  Ikw4SaveState();
  // The known bits are set after the state is saved, so that properties are not looked for inside
  // the graphic and the restore ends their effect on the text around it.
  kwSet(KWS_IN_GRAPHIC | KWS_SECT_KNOWN | KWS_PARA_KNOWN | KWS_TEXT_KNOWN);
  size_t tag = pic.rfind('/');
  Ikw4grProcGraphic(tag == std::string::npos ? "unknown" : pic.c_str() + tag + 1);
  Ikw4RestoreState();
  // Cleared after the restore, because the state was saved when InitExtProcess had already set
  // this bit.
  kwClear(KWS_EXT_INPUT);
}

}  // namespace

// Tests for a text at the read position without moving it. Done is cleared on return, so a caller
// that needs an earlier end flag must test it first. An empty text matches.
bool Ikw4At(const char* text) {
  long at = Itell();
  bool hit = true;
  for (const char* p = text; *p; ++p)
    if (Ikw4Get() != uint8_t(*p) || Done) {
      hit = false;
      break;
    }
  Done = 0;
  Ikw4Seek(at);
  return hit;
}

// Like Ikw4At, but lets white space stand before the text; the position goes back to before that
// white space.
bool Ikw4LineAt(const char* text) {
  long at = Itell();
  Ikw4SkipWhite();
  bool hit = Ikw4At(text);
  Done = 0;
  Ikw4Seek(at);
  return hit;
}


void Ikw4extSetPath() {
  if (pathFetched) return;
  VdGetTargetPath(targetPath);
  pathFetched = true;
}

// The name buffer must hold kVdPathMax bytes, since that size is passed on whatever the caller's
// array is.
FILE* Ikw4extCreateSide(const char* stem, int* counter, char* name) {
  Ikw4extSetPath();
  return VdCreateSideFile(targetPath, stem, counter, name, kVdPathMax);
}

// Undoes Ikw4extCreateSide: the file is closed, then removed, and its number given back. The
// counter just steps down by one, so this fits only the side file created last under that counter.
void Ikw4extDropSide(FILE* f, const char* name, int* counter) {
  if (f) fclose(f);
  if (name[0]) unlink(name);
  --*counter;
}

void Ikw4WriteNotice(const char* text) {
  PutOut(13);
  // Bold is set only while the paragraph start is written and then put back, so the notice does
  // not change the current paragraph's own properties.
  uint8_t bold = curPara.bold;
  curPara.bold = 1;
  Ikw4WriteParaStart(&curPara);
  curPara.bold = bold;
  for (const char* p = text; *p; ++p) PutOut(uint8_t(*p));
  PutOut(13);
  // The notice has written a paragraph start of its own, so the text after it must have its
  // properties looked up and written again.
  kwClear(KWS_PARA_KNOWN | KWS_TEXT_KNOWN);
}

// Leaves the group open: after the picture's records the caller must close it with GROUPTYP 0 and
// FRAMETYP 0, as Ikw4extProcEPSI does.
void Ikw4WriteFrameGroup(int kind) {
  if (curPara.framed)
    frameAnchored(kind);
  else
    frameInLine(kind);
}

// Makes another file the input and returns 1, or returns 0 with the source still open and in
// place, since the old input is closed only once the new one is open. A failed open writes a
// notice unless the path is empty.
int InitExtProcess(const char* path) {
  sourcePos = Itell();
  FILE* f = VdOpenRegular(path);
  if (!f) {
    if (path[0]) {
      char text[kVdPathMax + 40];
      snprintf(text, sizeof text, "%s not found or access denied!", path);
      Ikw4WriteNotice(text);
    }
    sourcePos = 0;
    return 0;
  }
  if (InFile) fclose(InFile);
  InFile = f;
  Done = 0;
  InitInBuf(1024);
  kwSet(KWS_EXT_INPUT);
  return 1;
}

void ResumeInFile() {
  if (InFile) fclose(InFile);
  // The source was closed by InitExtProcess, so it is opened anew by name and read on from the
  // saved position. If that fails, InFile stays null and error 3 is reported.
  InFile = InFileName && InFileName[0] ? fopen(InFileName, "r") : nullptr;
  Done = 0;
  ErrType = 0;
  if (!InFile) {
    CreateErrMsgFile(3, "Source Document File Handle Lost!\n", OutFileName);
    ReportError(3);
    kwClear(KWS_EXT_INPUT);
    return;
  }
  InitInBuf(1024);
  Done = 0;
  Ikw4Seek(sourcePos);
  sourcePos = 0;
  kwClear(KWS_EXT_INPUT);
}

void Ikw4extProcess(int type, const char* name) {
  switch (type) {
    case 0: procASCII(name); break;
    case 53: Ikw4extProcEPSI(name); break;
    case 201: procKvGraphic(name); break;
    case 203: procKvTbl(name); break;
    case 206: Ikw4extProcKvBmp(name); break;
    case 208:
      Ikw4FldSkipValue();
      Ikw4BackToLastClose();
      break;
    default: break;  // a Dedir document (200) and others: nothing here
  }
}

void Ikw4extProcEPSI(const char* name) {
  bool link = kwIs(KWS_IN_LINK);
  char side[kVdPathMax];
  // A failure here does not stop the reading: the source is still read past the picture's data, or
  // that data would be taken for statements. Only the writes are left out.
  FILE* out = Ikw4extCreateSide("vdepsi", &kwEpsiCount, side);
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool ok = out != nullptr;
  if (link) {
    if (!name[0]) {
      ok = false;
    } else {
      // Needed before the copy: it fills kw4Frame, whose width and height give the picture's box.
      char pic[kKw4StrSize] = "";
      readLinkPicture(pic);
      x1 = kw4Frame.width;
      y1 = kw4Frame.height;
      FILE* in = ok ? VdOpenRegular(name) : nullptr;
      if (!in) {
        ok = false;
      } else {
        char buf[8192];
        for (size_t n; (n = fread(buf, 1, sizeof buf, in)) > 0;)
          if (fwrite(buf, 1, n, out) != n) ok = false;
        fclose(in);
      }
    }
  } else {
    Kw4Point p[3];
    const Kw4Points* pts = Ikw4grObjPoints(1, nullptr);
    if (!pts) {
      ok = false;
    } else {
      // Points 0 and 2 are taken as opposite corners of the object's box.
      Ikw4grPoints(pts, p, 3);
      x0 = p[0].x;
      y0 = p[0].y;
      x1 = p[2].x;
      y1 = p[2].y;
    }
    Ikw4SkipLine();
    // Lines up to one that begins with "." or "END EPS", without their indentation.
    while (!Ikw4AtEnd()) {
      while (!Ikw4AtEnd() && (Ikw4Peek() == ' ' || Ikw4Peek() == '\t')) Ikw4Get();
      int c = Ikw4Peek();
      if (c == '.' || Ikw4At("END EPS") || (c == 26 && IRead > ILast)) break;
      while (!Ikw4AtEnd()) {
        c = Ikw4Get();
        if ((c == 26 && Done) || c == '\n' || c == '\r') break;
        if (out) fputc(c, out);
      }
      // A CR LF pair counts as one line end, and each line goes out with a single line feed.
      if (c == '\r' && Ikw4Peek() == '\n') Ikw4Get();
      if (out) fputc('\n', out);
    }
    Ikw4SkipLine();
  }
  if (!ok) {
    if (out) Ikw4extDropSide(out, side, &kwEpsiCount);
    if (link) {
      char text[kVdPathMax + 40];
      snprintf(text, sizeof text, "%s not found or access denied!", name);
      Ikw4WriteNotice(text);
    }
    return;
  }
  fclose(out);
  // Inside a graphic the picture is one object among others and gets no frame group of its own.
  bool framed = !kwIs(KWS_IN_GRAPHIC);
  if (framed) {
    PutSControl(FRAMETYP, name[0] ? name : "epsi");
    Ikw4WriteFrameGroup(KWF_EPSI);
  }
  PutBControl(FRAMPROP, 9);
  PutBControl(GROBJECT, 1);
  PutIControl(PROGSPEC, 0);
  // Three corners describe the box: the origin, the end of the x side and the end of the y side. A
  // link of 200 by 100 gives (0,0), (200,0) and (0,100).
  PutXYControl(GRPOINT, x0, y0);
  PutXYControl(GRPOINT, x1, y0);
  PutXYControl(GRPOINT, x0, y1);
  PutSControl(GRFILE, side);
  PutBControl(GROBJECT, 0);
  PutBControl(FRAMPROP, 1);
  if (framed) {
    PutBControl(GROUPTYP, 0);
    PutBControl(FRAMETYP, 0);
  }
}

// ---- objects, pictures, insets, links -------------------------------------------

void Ikw4LogObject() {
  Ikw4GetName(0, 0, 0);  // the keyword
  Ikw4SkipWhite();
  Ikw4GetLitString();
  Kw4Object o{};
  Ikw4CopyName(o.name, NameBuf[0] ? NameBuf : "NULL");
  // Set to -1 because 0 is a real type: an object without a docType must not pass the docType 0
  // test below.
  o.appType = o.docType = -1;
  o.version = 400;
  while (Ikw4NextProp()) {
    if (strcmp(NameBuf, "docType") == 0)
      o.docType = Ikw4GetInteger();
    else if (strcmp(NameBuf, "appType") == 0)
      o.appType = Ikw4GetInteger();
  }
  Ikw4SkipCommand(0);
  Ikw4SkipWhite();
  bool listed = o.docType == 0 || ((o.appType == 1 || o.appType == 2 || o.appType == 9) &&
                                   (o.docType == 200 || o.docType == 201 || o.docType == 206 || o.docType == 208));
  if (!listed) return;
  while (!Ikw4AtEnd()) {
    Ikw4SkipWhite();
    if (Ikw4At("*BEGIN ") || Ikw4At("*START ")) {
      o.encoding = 1;
      break;
    }
    if (Ikw4At("<start_data ")) {
      long at = Itell();
      Ikw4Get();
      Ikw4GetName(0, 0, 0);
      Ikw4SkipWhite();
      if (Ikw4At("binary")) {
        o.encoding = 2;
        Ikw4SkipLine();
        Ikw4SkipWhite();
        break;
      }
      Ikw4Seek(at);
    }
    Ikw4SkipLine();
  }
  if (!o.encoding) return;
  if (o.encoding == 1) o.version = versionOfLine();
  // For text data this is the start of the "*BEGIN" or "*START" line, for binary data the first
  // data after the "<start_data" line.
  o.pos = Itell();
  auto* e = static_cast<Kw4Object*>(malloc(sizeof(Kw4Object)));
  if (!e || !objLL) {
    free(e);
    ReportError(VD_ERR_MEMORY);
    return;
  }
  *e = o;
  _LinkSetID(e, KWL_OBJECT);
  _LListInsertEnd(objLL, e);
  // The hex data is passed over here, so that it is not read as statements; a text object is left
  // for the caller to read on from its first line.
  if (o.encoding == 2) {
    while (!Ikw4AtEnd() && !Ikw4LineAt("<end_data")) Ikw4SkipLine();
    Ikw4SkipLine();
  }
}

void Ikw4FldReadPic(int mode, char* name) {
  Kw4Frame& f = kw4Frame;
  f.builtIn = 0;
  f.proportional = 0;
  f.clipMode = 0;
  f.xOffset = f.yOffset = 0;
  f.xScale = f.yScale = 1.0f;
  Ikw4SkipWhite();
  if (Ikw4At("picture")) Ikw4GetName(0, 0, 0);
  Ikw4SkipWhite();
  Ikw4GetLitString();
  // A name with a space is refused: the rest of the statement is skipped and the caller's name
  // stays as it was.
  if (strchr(NameBuf, ' ')) {
    Ikw4SkipToClose(0);
    return;
  }
  Ikw4CopyName(name, NameBuf);
  while (Ikw4NextProp()) {
    switch (Ikw4CheckName(PicPropsList, PP_COUNT)) {
      case PP_BUILTIN: f.builtIn = 1; break;
      case PP_PROPORTIONAL: f.proportional = 1; break;
      case PP_XSCALE: f.xScale = Ikw4GetFloat(); break;
      case PP_YSCALE: f.yScale = Ikw4GetFloat(); break;
      case PP_XOFFSET:
        f.xOffset = Ikw4GetLength();
        // A positive offset turns clipping on by itself; a clipMode property that comes later in
        // the statement replaces this value.
        if (f.xOffset > 0) f.clipMode = 1;
        break;
      case PP_YOFFSET:
        f.yOffset = Ikw4GetLength();
        if (f.yOffset > 0) f.clipMode = 1;
        break;
      case PP_SRCWIDTH: f.srcWidth = Ikw4GetLength(); break;
      case PP_SRCHEIGHT: f.srcHeight = Ikw4GetLength(); break;
      // Mode 3 stores the natural size, against which the crop functions compare the shown size;
      // other modes store the shown size.
      case PP_WIDTH: (mode == 3 ? f.natWidth : f.width) = Ikw4GetLength(); break;
      case PP_HEIGHT: (mode == 3 ? f.natHeight : f.height) = Ikw4GetLength(); break;
      case PP_CLIPMODE: f.clipMode = uint8_t(Ikw4GetInteger()); break;
      case PP_APPID: {
        // 0 names no application (the Word filter writes it for every picture):
        // the field's own application type stands.
        int app = Ikw4GetInteger();
        if (app != 0) appType = app;
        break;
      }
      case PP_PICSOURCE: Ikw4SkipLitString(); break;
      default: break;
    }
  }
  Ikw4SkipToClose(0);
}

int Ikw4FldProcLocInset() {
  char name[kKw4StrSize] = "";
  const long start = Itell();
  if (kwIs(KWS_FLD_CODE) && !kwIs(KWS_FLD_VALUE)) {
    Ikw4SkipWhite();
    Ikw4FldEmbeddedString(name, sizeof name);
    Ikw4SkipCommand(1);
    Ikw4SkipWhite();
    Ikw4FldSkipToValue();
    Ikw4SkipWhite();
    long at = Itell();
    // When the value does not begin with a picture statement, the position goes back and the name
    // from the field code stands.
    if (Ikw4Get() == '<' && Ikw4At("picture"))
      Ikw4FldReadPic(5, name);
    else
      Ikw4Seek(at);
  } else {
    Ikw4FldReadPic(5, name);
  }
  const long read = Itell();
  if (kwIs(KWS_FLD_CODE)) {
    Ikw4FldSkipValue();
    Ikw4BackToLastClose();
  }
  // A damaged field whose value has no end gives back a place before the
  // picture statement: the text goes on after the statement, or the picture
  // would be read again without end.
  long resume = Itell() > start ? Itell() : read;
  if (!((appType == 0 && docType == 0) || (appType == 2 && docType == 201))) {
    char text[32];
    if (docType != 0)
      snprintf(text, sizeof text, "docType: %d", docType);
    else
      snprintf(text, sizeof text, "appType: %d", appType);
    Ikw4WriteNotice(text);
    return 0;
  }
  Kw4Object* o = nullptr;
  // The first object with the name wins, as objects are listed in source order. A name that is not
  // listed writes nothing.
  for (auto* e = static_cast<Kw4Object*>(_LListGetFirst(objLL)); e; e = static_cast<Kw4Object*>(_LListGetNext(objLL)))
    if (strcmp(e->name, name) == 0) {
      o = e;
      break;
    }
  if (!o) return 0;
  Kw4Object obj = *o;
  if (!curPara.framed) {
    CharPos += curPara.frameWidth;
    Ikw4WrapEstimate('x');
  }
  Done = 0;
  Ikw4Seek(obj.pos);
  char text[64];
  if (obj.encoding == 1) {
    if (obj.version > 399) {
      Ikw4SaveState();
      kwSet(KWS_IN_GRAPHIC | KWS_SECT_KNOWN | KWS_PARA_KNOWN | KWS_TEXT_KNOWN);
      Ikw4grProcGraphic(obj.name);
      Ikw4RestoreState();
    } else {
      snprintf(text, sizeof text, "Unsupported Graphic Version: %d!", obj.version);
      Ikw4WriteNotice(text);
    }
  } else {
    char tmpName[kVdPathMax];
    FILE* tmp = CreateTempFile(tmpName);
    if (tmp) {
      while (!Ikw4AtEnd()) {
        Ikw4SkipWhite();
        // Decoding stops at the "<" of the end statement or at the end of the input, told from a
        // data byte 26 by the buffer position.
        if (Ikw4Peek() == '<' || (Ikw4Peek() == 26 && IRead > ILast)) break;
        fputc(Ikw4grReadHex(), tmp);
      }
      if (Ikw4LineAt("<end_data>")) Ikw4SkipLine();
      // InitExtProcess opens the file again by name, so the bytes must have left this stream's
      // buffer first.
      fflush(tmp);
      // The version: the digits after the first "=" of the data.
      rewind(tmp);
      int32_t version = 0;
      int c;
      while ((c = fgetc(tmp)) != EOF && c != '=') {
      }
      if (c == '=') {
        while ((c = fgetc(tmp)) != EOF && (c < '0' || c > '9')) {
        }
        // The value stops growing once it is above 100000000, so the largest result is 1000000009,
        // which fits 32 bits. Data without "=" leaves 0 and ends in the notice, unlike text data,
        // where a line without "=" counts as 400.
        for (int k = 0; k < 12 && c >= '0' && c <= '9'; ++k, c = fgetc(tmp))
          version = version > 100000000 ? version : version * 10 + (c - '0');
      }
      Done = 0;
      if (version > 399) {
        if (InitExtProcess(tmpName)) {
          Ikw4SaveState();
          kwSet(KWS_IN_GRAPHIC | KWS_SECT_KNOWN | KWS_PARA_KNOWN | KWS_TEXT_KNOWN);
          Ikw4grProcGraphic("binary");
          Ikw4RestoreState();
          kwClear(KWS_EXT_INPUT);
        }
      } else {
        snprintf(text, sizeof text, "Unsupported Graphic Version: %d!", version);
        Ikw4WriteNotice(text);
      }
      DeleteTempFile(tmp, tmpName);
    }
  }
  Done = 0;
  Ikw4Seek(resume);
  kwClear(KWS_IN_GRAPHIC | KWS_TEXT_KNOWN);
  // A quote left behind the field is passed over unless a backslash escapes it.
  if (Ikw4Peek() == '"' && Ikw4Prev(1) != '\\') Ikw4Get();
  return 0;
}

int Ikw4FldProcLink() {
  // Ikw4extProcEPSI reads this bit to tell a linked file from a picture held in the source, so it
  // must be set before the handler runs.
  kwSet(KWS_IN_LINK);
  Ikw4SkipWhite();
  char name[kVdPathMax];
  Ikw4FldEmbeddedString(name, sizeof name);
  Ikw4SkipWhite();
  Ikw4SkipToClose(1);
  long before = Itell();
  Ikw4SkipLine();
  switch (docType) {
    case 0:
    case 53:
      Ikw4extProcess(docType, name);
      kwClear(KWS_FLD_CODE | KWS_IN_LINK);
      return 0;
    case 201:
    case 206:
      Ikw4extProcess(docType, name);
      // The handler has dealt with the field's value, so with this bit clear the skip after the
      // switch runs only for types without a handler.
      kwClear(KWS_FLD_CODE);
      break;
    case 203:
      Ikw4extProcess(docType, name);
      // Goes back to just behind the field code, because skipping the rest of the line may have
      // passed over what follows it.
      if (kwIs(KWS_FLD_CODE)) Ikw4Seek(before);
      Ikw4BackToLastClose();
      kwClear(KWS_IN_LINK);
      return 0;
    default:
      Ikw4WriteNotice(name);
      break;
  }
  if (kwIs(KWS_FLD_CODE)) {
    Ikw4FldSkipValue();
    Ikw4BackToLastClose();
  }
  kwClear(KWS_TEXT_KNOWN | KWS_FLD_CODE | KWS_IN_LINK);
  return 0;
}

void Ikw4ResetPictures() {
  memset(&kw4Frame, 0, sizeof kw4Frame);
  // A zero scale would shrink a picture to nothing, so the cleared record gets scales of 1.
  kw4Frame.xScale = kw4Frame.yScale = 1.0f;
  kwEpsiCount = kwRasterCount = 0;
  pathFetched = false;
  sourcePos = 0;
}
