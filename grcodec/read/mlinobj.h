// Objects of graphics text documents: the reader of one object and of each kind,
// the application of the collected attributes to the new object, the statements
// that set fields of the object being read, the sections of a document (pictures,
// layers, notes, colour maps, fonts, callbacks, the session) and image data.
#pragma once

#include <cstdint>

#include "cvtstate.h"

struct Page;

// Bits of the first object flags byte.
constexpr uint8_t kObjEnd = 0x01, kObjCorner = 0x04, kObjBoxApplied = 0x20, kObjCornerCopy = 0x40,
                  kObjDataRead = 0x80;
// Bit of the second byte: XYRES was read.
constexpr uint8_t kObjXyRes = 0x02;

// Objects nested deeper than this (groups in groups, template contents) refuse the
// document.
constexpr int kMaxObjectNesting = 64;
// Image buffers larger than this are refused unless the state's maxImageBytes says
// otherwise.
constexpr int64_t kDefaultMaxImageBytes = int64_t(256) << 20;

thing* mlInPart(GE* ge, CvtState* st, int kind);
void mlInSetAttrs(GE* ge, CvtState* st, thing* t);
int mlInBoxText(GE* ge, thing* t, CvtState* st, uint8_t* flags);
int mlInImg(GE* ge, thing* t, CvtState* st, uint8_t* flags);
int mlInText(GE* ge, thing* box, CvtState* st, uint8_t* flags);
int mlInPoly(GE* ge, thing* t, CvtState* st, uint8_t* flags);
int mlInGroup(GE* ge, thing* t, CvtState* st, uint8_t* flags);
int mlInLine(GE* ge, thing* t, CvtState* st, uint8_t* flags);
int mlInRect(GE* ge, thing* t, CvtState* st, uint8_t* flags);
int mlInEll(GE* ge, thing* t, CvtState* st, uint8_t* flags);
int mlInRPoly(GE* ge, thing* t, CvtState* st, uint8_t* flags);
int mlInInset(GE* ge, thing* t, CvtState* st, uint8_t* flags);
int mlInTemp(GE* ge, thing* t, CvtState* st, uint8_t* flags);
void cvtRepairTextbox(GE* ge, CvtState* st, thing* box);
// The BUILD_INFO group just read into a build record; returns the group's first value.
int32_t mlInBuildInfo(CvtState* st, BuildInfo* record);
void cvtRepairText(GE* ge, CvtState* st, thing* box, thing* text, uint8_t* flags);
void mlMakeTrans7(GE* ge, CvtState* st, thing* box);

// Sections.
void mlInPict(GE* ge, CvtState* st);
// With pendingOnly, only what is pending is given to the page: a page that objects
// outside a picture made is completed again so when its picture comes.
void mlInCheckPage(GE* ge, CvtState* st, Page* page, bool pendingOnly = false);
void mlInLayers(GE* ge, CvtState* st);
void mlInSlideInfo(GE* ge, CvtState* st);
void mlInPageAudioInfo(GE* ge, CvtState* st);
// The five master sections, by their keyword's index in tok.
void mlInMaster(GE* ge, CvtState* st, int keyword);
void mlInNamedFills(GE* ge, CvtState* st);
// HDRFTR, HHDRFTR, NHDRFTR, OHDRFTR and PHDRFTR, by their keyword's index in tok.
void mlInHeadersAndFooters(GE* ge, CvtState* st, int keyword);
void mlInNamedGrads(GE* ge, CvtState* st);
void mlInNotes(GE* ge, CvtState* st);
void mlInUDO(GE* ge, CvtState* st);
void mlInColormap(GE* ge, CvtState* st);
void mlInFaces(GE* ge, CvtState* st);
void mlInCallBacks(GE* ge, CvtState* st);
void mlInHyperlinks(GE* ge, CvtState* st);
// SESSION; implied for the statements that follow an old VERSION line without the
// keyword, which end at any section the reader knows.
void mlInSESSION(GE* ge, CvtState* st, bool implied = false);
// Whether the keyword just read starts a top-level section of its own.
bool mlInStartsSection(CvtState* st);
void mlInCheckTemplate(GE* ge, CvtState* st);
void mlInCheckPrint(GE* ge, CvtState* st);
// Charts: the CHART section at top level, and in a picture CHART with its chart
// number and the chart's group, which refers to its chart; both with CHART the
// next token.
void mlInChart(GE* ge, CvtState* st, int inPicture);

// Images.
int unpackRUN(GE* ge, const uint8_t* packed, int packedLength, uint8_t* out, int length);
void mlInImgData(GE* ge, CvtState* st, thing* t, uint8_t* flags);
void mlInImgMask(GE* ge, thing* t, CvtState* st);
void mlOldStyleImgCmap(GE* ge, CvtState* st);
// Appends a map holding the default 256 colours of 8-bit images.
void mlCmap256(GE* ge, CvtState* st);
void mlCheckColorRefs(GE* ge, CvtState* st, thing* t);
// Row bytes of an image row of the depth.
int32_t mlImageRowBytes(int32_t width, int32_t depth);

// The statements of objects, sections and images in the handler table.
void mlInSetObjectHandlers();
