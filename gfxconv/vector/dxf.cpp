// The DXF reader's frame: the group scanner with its one-group push-back, the
// sections, the HEADER variables, the line type, layer and text style tables, and
// the colour map of the 256 colour numbers. The file is read whole first; the
// sections read twice (measured, then drawn) are read again from a remembered
// offset.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

#include "cvtcmap.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "dxf.h"
#include "dxfread.h"
#include "gedoc.h"

namespace dxf {

namespace {

// Kept lines are shorter than this.
constexpr size_t kMaxLine = 100;

// The HEADER variables by kind. The names ending in ";" never match a variable of a
// file; they stand as the table has always had them.
const char* const kIntVars[] = {
    "$ANGDIR;", "$ATTDIA", "$ATTMODE", "$ATTREQ", "$AUNITS", "$AUPREC", "$AXISMODE", "$BLIPMODE", "$CECOLOR",
    "$COORDS", "$DIMALT", "$DIMALTD;", "$DIMASO", "$DIMLIM", "$DIMSAH", "$DIMSE1", "$DIMSE2", "$DIMSHO",
    "$DIMSOXD", "$DIMTAD", "$DIMTIH", "$DIMTIX", "$DIMTOFL", "$DIMTOH", "$DIMTOL", "$DIMZIN", "$DRAGMODE",
    "$FILLMODE", "$FLATLAND", "$HANDLING", "$LIMCHECK", "$LUNITS", "$LUPREC", "$MIRRTEXT", "$ORTHOMODE",
    "$OSMODE", "$PDMODE", "$QTEXTMODE", "$REGENMODE", "$SKPOLY", "$SPLFRAME", "$SPLINESEGS", "$SPLINETYPE",
    "$SURFTAB1", "$SURFTAB2", "$SURFTYPE", "$SURFU", "$SURFV", "$USERI1", "$USERI2", "$USERI3", "$USERI4",
    "$USERI5", "$USRTIMER", "$WORLDVIEW", "$FASTZOOM", "$GRIDMODE", "$SNAPISOPAIR", "$SNAPMODE", "$SNAPSTYLE",
};
const char* const kRealVars[] = {
    "$ANGBASE", "$CHAMFERA", "$CHAMFERB", "$DIMALTF;", "$DIMASZ", "$DIMCEN", "$DIMDLE", "$DIMDLI", "$DIMEXE",
    "$DIMEXO", "$DIMLFAC", "$DIMSCALE", "$DIMTM", "$DIMTP", "$DIMTSZ", "$DIMTVP", "$DIMTXT", "$ELEVATION",
    "$FILLETRAD", "$LTSCALE", "$PDSIZE", "$PLINEWID", "$SKETCHINC", "$TDCREATE", "$TDINDWG", "$TDUPDATE",
    "$TDUSRTIMER", "$TEXTSIZE", "$THICKNESS", "$TRACEWID", "$USERR1", "$USERR2", "$USERR3", "$USERR4",
    "$USERR5", "$SNAPANG", "$VIEWSIZE",
};
const char* const kStringVars[] = {
    "$ACADVER", "$CELTYPE", "$CLAYER", "$DIMAPOST", "$DIMBLK", "$DIMBLK1", "$DIMBLK2", "$DIMPOST",
    "$HANDSEED", "$MENU", "$TEXTSTYLE", "$UCSNAME",
};
const char* const kPointVars[] = {
    "$AXISUNIT", "$EXTMAX", "$EXTMIN", "$INSBASE", "$LIMMAX", "$LIMMIN", "$UCSORG", "$UCSXDIR", "$UCSYDIR",
    "$GRIDUNIT", "$SNAPBASE", "$SNAPUNIT", "$VIEWCTR", "$VIEWDIR",
};

// The match is exact, including case, and the array's length is deduced, so names can be added to
// a list without changing a count.
template <size_t N>
bool among(const char* const (&names)[N], const std::string& name) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

struct LtypeStyle {
  const char* name;
  int style;
};
const LtypeStyle kLtypeStyles[] = {
    {"CONTINUOUS", 0}, {"BORDER", 0},    {"BORDER2", 0},   {"BORDERX2", 0},  {"DASHED", 1},    {"DIVIDE", 1},
    {"DIVIDE2", 1},    {"DIVIDEX2", 1},  {"DASHED2", 2},   {"HIDDEN", 2},    {"CENTER", 3},    {"CENTER2", 3},
    {"CENTERX2", 3},   {"DASHDOT", 3},   {"DASHDOT2", 3},  {"DASHDOTX2", 3}, {"HIDDEN2", 4},   {"DOT", 4},
    {"DOT2", 4},       {"DOTX2", 4},     {"PHANTOM", 5},   {"PHANTOM2", 5},  {"PHANTOMX2", 5}, {"DASHEDX2", 6},
    {"HIDDENX2", 6},
};

// The style follows from the name alone, not from the dash pattern in the file. A name not listed
// is drawn like CONTINUOUS: "DASHED2" gives 2, "dashed2" gives 0.
int ltypeStyle(const std::string& name) {
  for (const LtypeStyle& s : kLtypeStyles)
    if (name == s.name) return s.style;
  return 0;
}

// Components run from 0 to 1. A null name makes colourMap() use "Color n" instead.
struct Colour {
  double r, g, b;
  const char* name;
};

// The hue circle is cut into six sectors of 60 degrees, and f is the way through the sector. Hue
// 30 with full saturation and value gives i = 0, f = 0.5, p = 0, t = 0.5, which is red 1, green
// 0.5, blue 0.
Colour hsv(double hue, double sat, double value) {
  const double h = hue / 60;
  const int i = int(h) % 6;
  const double f = h - std::floor(h);
  const double p = value * (1 - sat), q = value * (1 - sat * f), t = value * (1 - sat * (1 - f));
  switch (i) {
    case 0: return {value, t, p, nullptr};
    case 1: return {q, value, p, nullptr};
    case 2: return {p, value, t, nullptr};
    case 3: return {p, q, value, nullptr};
    case 4: return {t, p, value, nullptr};
    default: return {value, p, q, nullptr};
  }
}

// The colour of a DXF colour number 1 to 255.
Colour aciColour(int n) {
  static const Colour kFirst[] = {{1, 0, 0, "Red"},  {1, 1, 0, "Yellow"},  {0, 1, 0, "Green"}, {0, 1, 1, "Cyan"},
                                  {0, 0, 1, "Blue"}, {1, 0, 1, "Magenta"}, {0, 0, 0, "Black"}};
  static const Colour kGreys[] = {{0.33, 0.33, 0.33, "Dark Gray"},   {0.464, 0.464, 0.464, nullptr},
                                  {0.598, 0.598, 0.598, nullptr},    {0.732, 0.732, 0.732, nullptr},
                                  {0.866, 0.866, 0.866, "Light Gray"}, {1, 1, 1, "White"}};
  static const double kValues[] = {1, 0.65, 0.5, 0.3, 0.15};
  if (n >= 1 && n <= 7) return kFirst[n - 1];
  // Numbers 8 and 9 fall between the named colours and the hue wheel and come out as unnamed
  // black.
  if (n < 10) return {0, 0, 0, nullptr};
  if (n >= 250) return kGreys[n - 250];
  const int k = n - 10;
  // From 10 to 249 each ten is one hue, 15 degrees on from the last; odd numbers have half
  // saturation, and each pair of last digits shares a value. For 35, k is 25: hue 30, saturation
  // 0.5, value 0.5, so red 0.5, green 0.375, blue 0.25.
  return hsv(15.0 * (k / 10), k % 2 ? 0.5 : 1, kValues[(k % 10) / 2]);
}

}  // namespace

// One line from the current offset: ended by a line feed, a carriage return and
// line feed, or a lone carriage return. With out, the line is kept and must be
// shorter than 100 characters.
bool Reader::line(std::string* out) {
  // Reading past the last line is a failure and not a quiet end, so the loops that wait for
  // ENDSEC, ENDTAB or SEQEND need no end test of their own.
  if (pos >= bytes.size()) fail(kDxfEndOfFile);
  const size_t start = pos;
  while (pos < bytes.size() && bytes[pos] != '\n' && bytes[pos] != '\r') pos++;
  const size_t end = pos;
  if (pos < bytes.size()) {
    if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') pos++;
    pos++;
  }
  // A line that is not kept may have any length, so long values in ignored groups do not stop the
  // reading.
  if (out) {
    if (end - start >= kMaxLine) fail(kDxfTooLong);
    out->assign(reinterpret_cast<const char*>(bytes.data()) + start, end - start);
  }
  return true;
}

// Moves on to the next group of a known code range and returns its code. The value goes into
// stringValue, intValue or realValue according to kind (2, 0, 1); the other two keep what earlier
// groups left there, so callers check code or kind first.
int Reader::group() {
  // Pushing back only sets a flag: code, kind and value still stand from the last read. That is
  // why just one group can be pushed back.
  if (pushedBack) {
    pushedBack = false;
    return code;
  }
  std::string text;
  for (;;) {
    code = -1;
    line(&text);
    char* end = nullptr;
    const long c = std::strtol(text.c_str(), &end, 10);
    // A code line that is no number in range leaves code at -1. Its value line is then skipped
    // below like that of any code not handled, such as the comment code 999, which keeps code and
    // value lines paired.
    if (end != text.c_str() && c >= 0 && c < 100000) code = int(c);
    if (code >= 0 && code <= 9) {
      line(&stringValue);
      kind = 2;
      return code;
    }
    if (code >= 60 && code <= 79) {
      line(&text);
      intValue = std::strtol(text.c_str(), nullptr, 10);
      kind = 0;
      return code;
    }
    if ((code >= 10 && code <= 59) || (code >= 210 && code <= 239)) {
      line(&text);
      realValue = std::strtod(text.c_str(), nullptr);
      kind = 1;
      return code;
    }
    line(nullptr);
  }
}

// A variable in none of the lists needs no handling: its value groups are passed over by the test
// for code 9. A listed one must have a value of its list's kind, or the file is refused.
void Reader::header() {
  for (;;) {
    group();
    if (is(0, "ENDSEC")) return;
    if (code != 9) continue;
    const std::string name = stringValue;
    if (name == "$INSUNITS") {
      // Inches, feet, millimetres, centimetres, metres; other units are fitted.
      group();
      if (kind != 0) fail(kDxfSyntax);
      // Thousandths of an inch per drawing unit, indexed by the variable's value. Value 4,
      // millimetres, gives about 39.37, so 100 mm becomes 3937 units. A zero means no real size,
      // and entities() then fits the drawing to the page.
      static constexpr double kMils[7] = {0, 1000, 12000, 0, 1000 / 25.4, 10000 / 25.4, 1000000 / 25.4};
      unitMils = intValue >= 0 && intValue < 7 ? kMils[intValue] : 0;
    } else if (among(kIntVars, name) || among(kRealVars, name)) {
      group();
      if (kind != (among(kIntVars, name) ? 0 : 1)) fail(kDxfSyntax);
    } else if (among(kStringVars, name)) {
      group();
      if (kind != 2) fail(kDxfSyntax);
    } else if (among(kPointVars, name)) {
      Vec v;
      // A point may have two or three coordinates, so reading runs to the first group that is not
      // a real. That group starts the next variable or ends the section, and has to be pushed
      // back.
      while (group() >= 0 && kind == 1) {
        if (code == 10) v.x = realValue;
        else if (code == 20) v.y = realValue;
        else if (code == 30) v.z = realValue;
        else fail(kDxfSyntax);
      }
      pushBack();
      if (name == "$EXTMIN") minX = v.x, minY = v.y;
      if (name == "$EXTMAX") maxX = v.x, maxY = v.y;
    }
  }
}

// Looks up the string of the current group, so it must be called before the next group is read.
// The first of several equal names wins, and -1 means no such layer.
int Reader::findLayer() const {
  for (size_t i = 0; i < layers.size(); i++)
    if (layers[i].name == stringValue) return int(i);
  return -1;
}

int Reader::findLtype() const {
  for (size_t i = 0; i < ltypes.size(); i++)
    if (ltypes[i].name == stringValue) return int(i);
  return -1;
}

namespace {

// A handle group (5) may stand before a record's name or a table's count; it is
// not kept.
int afterHandle(Reader* r) {
  while (r->group() == 5) {
  }
  return r->code;
}

// The table's records: the declared count first, then records of the one type,
// each with its name, each filled by fill(code) from its further groups.
// Line types and text styles have their flags right after the name; a text style
// table declaring no record may hold one.
template <typename Record, typename Fill>
void storedTable(Reader* r, const char* type, bool flagsFirst, std::vector<Record>* out, Fill fill) {
  // The count is an upper limit: fewer records are accepted, more are a syntax error.
  if (afterHandle(r) != 70) r->fail(kDxfSyntax);
  const bool style = std::strcmp(type, "STYLE") == 0;
  const long declared = style && r->intValue == 0 ? 1 : r->intValue;
  out->clear();
  for (;;) {
    r->group();
    if (r->is(0, "ENDTAB")) return;
    if (long(out->size()) >= declared || !r->is(0, type)) r->fail(kDxfSyntax);
    if (afterHandle(r) != 2) r->fail(kDxfSyntax);
    out->emplace_back();
    out->back().name = r->stringValue;
    if (flagsFirst) {
      if (r->group() != 70) r->fail(kDxfSyntax);
      out->back().flags = int(r->intValue);
    }
    while (r->group() != 0) fill(out->back());
    // The group 0 that ended this record is the next record's start or ENDTAB, and the top of the
    // loop has to see it.
    r->pushBack();
  }
}

}  // namespace

void Reader::ltypeTable() {
  // The empty fill reads past the pattern groups; name and flags are already stored by then.
  storedTable(this, "LTYPE", true, &ltypes, [](Ltype&) {});
  for (Ltype& l : ltypes) l.style = ltypeStyle(l.name);
  if (info) {
    print("LTYPE Table");
    for (const Ltype& l : ltypes) {
      print("LTYPE");
      printValue("", l.name);
      printValue("Style", long(l.style));
    }
  }
}

void Reader::layerTable() {
  // The fill works on the reader's current group. A line type is kept as an index found now, so
  // the LTYPE table has to stand before this one, or the index is -1.
  storedTable(this, "LAYER", false, &layers, [this](Layer& l) {
    if (code == 70) l.flags = int(intValue);
    else if (code == 62) l.colour = int(intValue);
    else if (code == 6) l.ltype = findLtype();
  });
  if (info) {
    print("LAYER Table");
    for (const Layer& l : layers) {
      print("LAYER");
      printValue("", l.name);
      printValue("Flags", long(l.flags));
      printValue("Color", long(l.colour));
      printValue("LTYPE index", long(l.ltype));
    }
  }
}

// Text styles are read for their structure and not applied.
void Reader::styleTable() {
  // Ltype serves as a holder because it has the name and flags storedTable() fills in; the records
  // are dropped on return.
  std::vector<Ltype> styles;
  storedTable(this, "STYLE", true, &styles, [](Ltype&) {});
}

void Reader::skipTable() {
  while (!(group() == 0 && stringValue == "ENDTAB")) {
  }
}

void Reader::tables() {
  for (;;) {
    group();
    if (is(0, "ENDSEC")) return;
    if (!is(0, "TABLE")) fail(kDxfSyntax);
    // This leaves the table's name in stringValue. Each table reader runs on through ENDTAB, so
    // the loop next meets TABLE or ENDSEC.
    afterHandle(this);
    if (stringValue == "LTYPE") ltypeTable();
    else if (stringValue == "LAYER") layerTable();
    else if (stringValue == "STYLE") styleTable();
    else skipTable();
  }
}

// Fills colourIndex, through which colourOf() turns a drawing's colour number into an index of the
// new map. Number 0 gets the transparent entry.
void Reader::colourMap() {
  MakeNewCmap(ge);
  colourIndex[0] = LoadRGBCmapEntry(ge, st, 0, 0, 0, 0, 0, 1, "Transparent");
  for (int n = 1; n < 256; n++) {
    const Colour c = aciColour(n);
    char name[16];
    std::snprintf(name, sizeof name, "Color %d", n);
    // Components are cut, not rounded: 0.5 becomes 127 and 0.65 becomes 165.
    colourIndex[n] = LoadRGBCmapEntry(ge, st, 0, 0, int(c.r * 255), int(c.g * 255), int(c.b * 255), 0,
                                      c.name ? c.name : name);
  }
}

// The colour map comes first because drawing needs colourIndex. Sections are handled in file
// order, so layers, line types and blocks must stand before the entities that use them.
void Reader::run() {
  colourMap();
  for (;;) {
    group();
    if (is(0, "EOF")) return;
    if (!is(0, "SECTION")) fail(kDxfSyntax);
    group();
    if (is(2, "HEADER")) {
      header();
    } else if (is(2, "TABLES")) {
      tables();
    } else if (is(2, "BLOCKS")) {
      blocksSection();
    } else if (is(2, "ENTITIES")) {
      entitiesSection();
    } else {
      while (!(group() == 0 && (stringValue == "ENDSEC" || stringValue == "EOF"))) {
      }
      // A skipped section may run straight into EOF without ENDSEC; pushing it back lets the loop
      // above end normally.
      if (stringValue == "EOF") pushBack();
    }
  }
}

// The line feed is printed before the label, so the printValue() calls that follow add to the same
// line, indented two spaces a level.
void Reader::print(const char* label) const { std::printf("\n%*s%s", 2 * indent, "", label); }
void Reader::printValue(const char* label, const std::string& v) const { std::printf("%s: %s ", label, v.c_str()); }
void Reader::printValue(const char* label, long v) const { std::printf("%s: %ld ", label, v); }
void Reader::printValue(const char* label, double v) const { std::printf("%s: %.4f ", label, v); }
void Reader::printValue(const char* label, const Vec& v) const { std::printf("%s: (%.4f, %.4f) ", label, v.x, v.y); }

}  // namespace dxf

// Failures thrown anywhere in the reading are caught here and returned as statuses, so neither a
// dxf::Failure nor a bad_alloc from the reader reaches the caller.
int dxfRead(GE* ge, CvtState* st) {
  if (!st->fileName) return 1;
  FILE* f = cvtGetFP(ge, st->fileName, "r");
  if (!f) return 1;
  std::vector<uint8_t> bytes;
  int status = 0;
  try {
    uint8_t buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
  } catch (const std::bad_alloc&) {
    status = kDxfNoMemory;
  }
  // Standard input is not this function's to close. The state's file pointer is cleared either
  // way, so it does not keep a closed stream.
  if (f != stdin) std::fclose(f);
  st->file = nullptr;
  if (status) return status;
  dxf::Reader r(ge, st, bytes);
  // In this mode finish() prints the entities and makes no things on the page.
  r.info = st->verbose != 0;
  if (r.info) std::printf("\n\n\nFileName: %s\n", st->fileName);
  try {
    r.run();
  } catch (const dxf::Failure& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    status = kDxfNoMemory;
  }
  return status;
}
