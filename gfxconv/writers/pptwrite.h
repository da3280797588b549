// The PowerPoint 97 writer: a graphics presentation built in memory as trees of
// records (the document stream and the pictures), sized bottom-up, its persist
// directory fixed, and only then written as a compound file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cvtutl2.h"

struct GE;
struct CvtState;
struct Page;
struct ColorScheme;
struct HdrFtrPage;
struct BitPattern;

// 0, 1 when a stream cannot be created, or the first non-zero result of a builder
// (a picture that cannot be encoded).
int PPTWrite(GE* ge, CvtState* cvt);

namespace ppt {

using Bytes = std::vector<uint8_t>;
// Little-endian appenders: every value is stored field by field.
void put8(Bytes& b, uint32_t v);
void put16(Bytes& b, uint32_t v);
void put32(Bytes& b, uint32_t v);

// One record: a container (version 0xF) with children, or an atom with data. Type
// 0 is a holder whose children are written in its place.
struct Rec {
  bool container = false;
  uint16_t verInstance = 0;  // version in the low 4 bits, instance above
  uint16_t type = 0;
  uint32_t childBytes = 0;  // set by recSize
  Bytes data;
  std::vector<std::unique_ptr<Rec>> children;
  uint16_t instance() const { return uint16_t(verInstance >> 4); }
  uint16_t version() const { return uint16_t(verInstance & 0xF); }
  Rec* child(size_t i) const { return i < children.size() ? children[i].get() : nullptr; }
};
Rec* container(Rec* parent, uint16_t type, uint16_t instance = 0);
Rec* atom(Rec* parent, uint16_t type, uint16_t version, uint16_t instance, Bytes data = {});
// Sets childBytes down the tree; the record's whole size (header included).
uint32_t recSize(Rec& r);
// The bytes of a record as written (a holder: its children).
void serialize(const Rec& r, Bytes& out);

// Rounding to the nearest integer, an exact half toward zero (2.5 gives 2).
int roundHalfIn(double v);
// Mils to master units (576 an inch).
int convertCoord(int32_t mils);

// A pattern fill or picture that becomes one blip.
struct FillEntry {
  int32_t blipNumber = -1;
  int32_t useCount = 0;
  int32_t blipBytes = 0;
  int32_t fillId = 0;
  int32_t streamOffset = 0;
  uint8_t uid[16] = {};
  uint8_t tag = 0;
  thing* picture = nullptr;
  bool fromFill = false;  // a picture made from an image fill (fillId its user fill)
  bool made = false;      // the picture is the writer's own (a fill's or a rendered inset)
};

// The colours of a scheme by role, in the ColorSchemeAtom's order (roles 4, 1, 10,
// 0, 3, 11, 12, 13): colour-map indices.
struct Scheme {
  int32_t colors[8];
};

// A header/footer record's flags and texts for the HeadersFootersAtom and its
// strings.
struct HeaderFooterInfo {
  uint16_t dateFormat = 0;
  uint16_t flags = 0;
  std::string userDate, header, footer;
  int dateSlot = -1, textSlot = -1, numberSlot = -1;  // footer side: 0 left, 1 centre, 2 right
  bool footerText = false;                             // the user text came from the footer part
};
HeaderFooterInfo headerFooterInfo(const HdrFtrPage* record);

// The writer's counters and tables, fresh for each presentation.
struct Writer {
  GE* ge;
  CvtState* cvt;
  uint32_t persistCount = 0;
  uint32_t nextSlideId = 256, nextMasterId = 0x80000000u, nextDgId = 1, nextSpId = 1024, nextTxid = 19200000;
  uint32_t lastSlideId = 256, lastMasterId = 0x80000000u, lastDgId = 1, lastSpId = 1024;
  int currentSlide = -1;
  std::vector<uint32_t> slideIds;
  uint32_t masterTitleId = 0, masterTextId = 0, masterNotesImageId = 0, masterNotesBodyId = 0;
  uint32_t numSpContainers = 0;
  std::vector<Rec*> dgRecs;
  Rec* documentAtom = nullptr;
  Rec* masterPersist = nullptr;
  std::vector<Rec*> slidePersists, notesPersists;
  ThingAttr titleStyle[6];  // the title record, then the five body levels
  ThingAttr* bodyStyle = titleStyle + 1;
  ThingAttr otherStyle[5];
  ThingAttr notesStyle[5];
  bool defaultSchemeMade = false;
  Scheme defaultScheme{};
  std::vector<FillEntry> builtinFills, grayFills, userFills, images;
  bool havePatterns = false;
  std::vector<int> insetEntries;  // per inset thing seen: its image entry (-1 none)
  std::vector<thing*> insetThings;

  Writer(GE* g, CvtState* c);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  uint32_t newSlideId() { return lastSlideId = nextSlideId++; }
  uint32_t newMasterId() { return lastMasterId = nextMasterId++; }
  uint32_t newDgId() { return lastDgId = nextDgId++; }
  uint32_t newSpId() { return lastSpId = nextSpId++; }
  uint32_t newTxid() {
    const uint32_t v = nextTxid;
    nextTxid += 64;
    return v;
  }

  // Colours.
  const Scheme& defaults();
  Scheme schemeOf(const ColorScheme& s) const;
  bool ownScheme(const Page& p) const;
  bool templateScheme() const;
  Scheme masterListScheme();
  Scheme slideScheme();
  int schemePosition(int color, bool useDefault);
  uint32_t shapeColor(int color, bool useDefault);
  uint32_t rgbValue(int color) const;
  bool colorNone(int color) const;
  void textColor(int color, uint8_t out[4], bool useDefault = false);

  // Fills.
  bool noFill(int kind, int id, int fg, int bg) const;
  bool transparentFill(int kind, int id, int fg, int bg) const;
  bool solidFill(int kind, int id, int fg, int bg) const;
  bool patternFill(int kind, int id, int fg, int bg) const;
  bool imageFill(int kind, int id, int fg, int bg) const;
  void fillColor(int kind, int id, int* fg, int* bg) const;
  void backgroundAttr(int page, int32_t out[4]) const;

  // Text styles.
  void setDefaultAttrs();
  uint16_t paraValue(const ThingAttr& a, uint32_t mask);
  uint16_t charValue(const ThingAttr& a, uint32_t mask);
  void masks(const ThingAttr& base, const ThingAttr& a, uint32_t* pf, uint32_t* cf, bool useDefault);
  void writePara(Bytes& b, const ThingAttr& a, uint32_t mask, bool useDefault);
  void writeChar(Bytes& b, const ThingAttr& a, uint32_t mask, bool useDefault, bool slide);
  int demotion(const thing* run) const;
};

// The two trees before they are written: the pictures (first, as it numbers the
// blips) and the document stream up to its last container.
int buildPictures(Writer& w, Rec* pictures);
int buildDocumentStream(Writer& w, Rec* root);

// The atoms whose bytes the tests compare.
Bytes ssSlideInfo(int effect, int delay, int speed, bool master);
Bytes propertySet(bool summary, const std::string& title, const std::string& author, int slides, int64_t created,
                  int64_t saved);
Bytes patternBlip(const FillEntry& e, const BitPattern& p);
// The name of a pattern fill (kind 0 built-in, 5 grey) as 16-bit text with its
// terminating 0; empty for kinds without names.
std::u16string fillBlipName(GE* ge, int kind, int id);
// Property table entries: id and value, and the complex parts in order.
struct Opt {
  std::vector<std::pair<uint16_t, uint32_t>> entries;
  Bytes complex;
  void add(uint16_t id, uint32_t v) { entries.emplace_back(id, v); }
};
void thingProperties(Writer& w, thing* t, bool useDefault, Opt& opt);
// The bounding rectangle of the text box's text as laid out at the document's zoom,
// relative to the box (left, top, width, height); 1.
int GetTextBoundaries(GE* ge, thing* text, int32_t rect[4]);
// Whether a shape's text wraps in its box: it has no text objects, or its box is at
// least as wide as its laid-out text.
bool textWraps(GE* ge, thing* text);
// The Sp shape type and flags of an ordinary shape.
int shapeType(thing* t, thing** text);
uint32_t shapeFlags(thing* t, bool child);
// The corner of the page's printable area, from which positions on a slide count.
Point pageCorner(const GE* ge);
// ClientAnchor values of a thing: top, left, right, bottom in master units.
void anchorOf(GE* ge, thing* t, int16_t out[4]);
// Placement of a date, header, footer or slide-number placeholder: top, left,
// right, bottom.
void placeholderAnchor(int kind, bool top, bool narrow, int slot, int16_t out[4]);
int pptLayout(GE* ge, int page);
// Whether a thing list holds a thing of a wanted kind before its first group; a
// group met first answers in its place.
bool scanKinds(thing* group, bool (*wanted)(int kind));
int placeholderId(GE* ge, int layout, thing* placeholder);
// The text bytes of a text thing (slide or notes form) with newlines as they are.
std::string textBytes(thing* text, bool notes, bool keepNewlines);
// Paragraph and character runs of a text (StyleTextPropAtom data) whose bytes, as
// written, are given.
Bytes styleRuns(Writer& w, thing* text, const std::string& bytes, bool title, bool body, bool useDefault, bool slide,
                bool notes = false);

}  // namespace ppt
