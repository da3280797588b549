// Anchored frames of the MIF writers: see mifwgraph.h. A frame is read twice:
// where the text meets it only its place is noted, and at the document's end
// its records are read again into a Frame statement of AFrames with its shapes
// (polylines, polygons, rectangles, ellipses, arcs, rounded rectangles, splines),
// groups, text lines, text rectangles and imported pictures.
#include "mifwgraph.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <unordered_map>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kvbytes.h"
#include "mifwcolor.h"
#include "mifwout.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdstream.h"
#include "vdunits.h"
#include "vif.h"
#include "vifrec.h"

namespace mifw {

// The next record, text passed over (a Unicode run with its record); false at
// the end of the stream.
bool NextRecord() {
  // Any byte other than zero is text; a zero byte opens a record, which VdReadRecord then takes
  // apart into CCode1 and the control values the callers test.
  while (!Done && ErrType == 0) {
    const int c = GetIn();
    if (Done) break;
    if (c != 0) {
      VifPassText();
      continue;
    }
    if (!VdReadRecord()) return false;
    // The characters of a Unicode run follow its record and have to be drained until VdReadUnicode
    // gives zero or less, or the loop would take them for text or records.
    if (CCode1 == VDUNICOD) {
      while (VdReadUnicode() > 0) {
      }
      continue;
    }
    return true;
  }
  return false;
}

namespace {

// Points beyond this number are dropped silently, in putOutPoint for single objects and in
// readGraphicInput for joined polygons.
constexpr int kMaxPoints = 500;
// Group numbers run from 3000 to 4499, which is 1500 numbers, the same as this limit; beginGroup
// tests both since GroupNum runs on from frame to frame while the list of groups starts again.
constexpr int kMaxGroups = 1500;
constexpr int kLastGroupId = 4499;
constexpr size_t kMaxFrames = 100000;

struct FrameEntry {
  long position;
  int id;
  int kind;
  bool referenced;  // its AFrame is in the text
  bool straddles = false;  // met in a paragraph over all of a page's columns
};
std::vector<FrameEntry> framesLL;
// The frames noted, by their place in the stream: contents read by two flows
// (a header of every page on the left and the right pages) note one for each.
std::unordered_map<long, std::vector<size_t>> frameAt;
constexpr int kMaxGroupFrames = 100;    // frames a table or header numbers ahead
int FrameNum = 1000;
int GroupNum = 3000;
// Zero while the list of frames is open. GraphPutFrames sets it after its last frame, and from
// then on noteFrame adds nothing.
int FramesWritten = 0;
// Bit 1 lets objects carry their own colours, bit 2 takes the fill from the extended pattern
// numbers in xFill; both are tested in describeStart.
int32_t Support = 0;
int RefCounter = 0;  // running number of the pictures referenced by name

// The frame at that place in the stream: noted now unless it was (again: a
// further one for a further reading); null when the list is closed or full.
FrameEntry* noteFrame(long position, int kind, bool again = false) {
  std::vector<size_t>& noted = frameAt[position];
  // Without "again" a second call for the same place gives the first entry noted there, so a frame
  // met both by a look-ahead and by the text keeps one number.
  if (!noted.empty() && !again) return &framesLL[noted.front()];
  if (FramesWritten || framesLL.size() >= kMaxFrames) return nullptr;
  noted.push_back(framesLL.size());
  framesLL.push_back({position, FrameNum++, kind, false});
  return &framesLL.back();
}

struct Pt {
  int32_t x, y;
  bool operator==(const Pt&) const = default;
};

// The names stand in the order of the enum below, which indexes them; a value added to one must be
// added to the other at the same place.
const char* const kFrameTypes[] = {"NotAnchored", "Inline", "Top", "Below", "Bottom", "Left",
                                   "Right", "Near", "Far", "Inside", "Outside", "RunIntoParagraph"};
// setAlignment stores these indices: values 0 to 2 as they are, 17 as 3 and 18 as 4. The earlier
// generation is given the first three alone.
const char* const kAlignNames[] = {"Left", "Right", "Center", "Inside", "Outside"};
enum { kNotAnchored, kInline, kTop, kBelow, kBottom, kLeftT, kRightT, kNear, kFar, kInsideT, kOutsideT, kRunInto };

// VIF pattern numbers 0-20 onto MIF's patterns (15 none, 7 white, 0 black).
const int kPatterns[21] = {15, 9, 8, 14, 13, 10, 11, 12, 12, 12, 12, 12, 12, 7, 6, 5, 4, 0, 3, 2, 1};
// Values outside the table count as none: pattern(-1) and pattern(21) give 15, while pattern(13)
// gives 7 and pattern(17) gives 0.
int pattern(int v) { return v >= 0 && v <= 20 ? kPatterns[v] : 15; }
// The extended numbers 0 to 25 come from the table and 26 to 53 from the tests below. The order
// matters: 36, 41 and 42 must be caught before the test for 47 gives the rest of that stretch 12.
// So 40 gives 12, 41 gives 14, 48 gives 0.
int xFillPattern(int v) {
  static const int kHead[26] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 15, 12, 12, 12, 12, 11, 11, 10, 10, 8, 13, 9, 14};
  if (v < 0 || v > 53) return 0;
  if (v < 26) return kHead[v];
  if (v <= 35) return 12;
  if (v == 36 || v == 42) return 13;
  if (v == 41) return 14;
  if (v <= 47) return 12;
  return 0;
}

// The n lengths alternate between stroke and gap, in the unit PutPtsArg takes; n of 0 is a solid
// line. describeStart clamps the line style to 0 to 8 before it indexes the table below.
struct Dash {
  int n;
  int len[6];
};
const Dash kDashes[9] = {{0, {}},
                         {2, {500, 500}},
                         {2, {1000, 1000}},
                         {2, {600, 600}},
                         {2, {900, 900}},
                         {4, {600, 400, 40, 400}},
                         {4, {600, 400, 40, 400}},
                         {6, {600, 400, 20, 200, 20, 400}},
                         {2, {100, 200}}};

struct Arrow {
  const char* head;
  // The length is multiplied by 100 when it is written, as PutPtsArg wants it; base and tip are
  // angles in degrees and go out unchanged.
  int length, base, tip;
};
// The line end of an EOLSTYLE value; null head for a square end.
Arrow lineEnd(int v) {
  if (v >= 1 && v <= 3) return {"Hollow", 12, 90, 16};
  if (v == 4) return {"Filled", 6, 90, 30};
  if (v == 5) return {"Filled", 12, 90, 16};
  if (v == 6) return {"Filled", 8, 90, 30};
  if (v == 7 || v == 10) return {"Stick", 6, 90, 30};
  if (v == 8 || v == 9 || v == 11 || v == 12) return {"Stick", 12, 90, 16};
  return {nullptr, 0, 0, 0};
}

// Object types.
enum { kArc, kEllipse, kPolygon, kPolyline, kRect, kRoundRect, kTextLine, kTextRect, kImport };

struct Group {
  // The parent is an index into State::groups, not a number, and -1 for an outermost group. The
  // members are the direct ones; describeGroups sets the count to -1 once the group's statement is
  // written, so a second call passes it by.
  int id, parent, members;
};

// The state of the frame being written.
struct State {
  int32_t frameX = 0, frameY = 0, frameWide = 0, frameHigh = 0, minX = 0, minY = 0;
  // An alignment of -1 means none was given, which describeGFrame needs to know: it then may work
  // one out from the frame's place, and otherwise writes Left.
  int frameType = kNotAnchored, frameAlign = -1;
  int anchType = 0, horizRef = 0, vertRef = 0, vertAlign = 0, wrap = 0;
  int clip = 0, floating = 0, kind = 8;
  bool straddles = false;  // its paragraph stands over all of the page's columns
  int32_t xoff = 0, yoff = 0, frameRotation = 0;
  // The depth of nested frames, of open groups and of polygon groups. An fLevel of -1 says that
  // describeGFrame has already consumed the frame to its end, and readGraphicInput must return.
  int fLevel = 0, gLevel = 0, pLevel = 0;
  // firstPoint waits for the frame's own position, which comes before the points of its objects.
  // frameStarting holds until the first group, while sizes and alignments still belong to the
  // frame; described tells that the frame's statements are out.
  bool firstPoint = true, frameStarting = true, described = false;
  bool widthToCompute = false, heightToCompute = false;
  int imageKind = 0;  // 2 raster, 9 EPSI, 20 and above a linked file's format
  std::string graphicsFile, linkFile;
  int progSpecs = 0;
  // the object
  int objectType = kPolyline, closed = 0;
  // starting is true from an object's opening record to its first point, when describeObject
  // settles the type; an object that ends while it is still true has no point and is not drawn.
  bool curved = false, starting = false, inObject = false, spline = false;
  int border = 13, fill = 0, tint = 100, thickness = 100, lineStyle = 0, rotation = 0;
  bool transparent = false, penOff = false;
  int eolHead = 0, eolTail = 0, xFill = 8;
  char lineColor[kColorTagMax + 1] = "Black", fillColor[kColorTagMax + 1] = "White";
  std::vector<Pt> points;
  Pt imCorners[3] = {};
  int imPoints = 0;
  // arcW and arcH are the radii of an arc, or the corner of a rounded rectangle whose sides are
  // rrW and rrH. Which pair a size record fills depends on the object type and on sizes, the
  // number of sizes met.
  int32_t arcW = 0, arcH = 0, rrW = 0, rrH = 0, startAngle = 0, endAngle = 0;
  int sizes = 0;
  // memory of the values last written in this frame
  int lastPen = -99, lastDash = -99, lastWidth = -99, lastFill = -99, lastHead = -99, lastTail = -99;
  int lastRotate = 0;
  char lastColor[kColorTagMax + 1] = "";
  // doubled is set by describeStart to ask writeShape for a second pass; secondPass tells
  // describeStart that it is now writing the outline.
  bool doubled = false, secondPass = false;
  // groups
  std::vector<Group> groups;
  std::vector<int> openGroups;  // indices into groups, innermost last
  // Groups opened beyond the limits are only counted, so that their end records can be matched
  // with them and do not close a group that was really opened.
  int groupOverflow = 0;
  // text lines and text rectangles
  bool inCallout = false, calloutDescribed = false, inTextRect = false, stringOpen = false;
  int calloutAlign = 0;
  Pt calloutOrigin{};
  bool originSet = false;
  // The size, margins, gutter and columns of the text rectangle being read; they are cleared at
  // its opening record, since the page records that fill them mean a rectangle's values only
  // inside one.
  int32_t mpWide = 0, mpHigh = 0, mpL = 0, mpR = 0, mpT = 0, mpB = 0, mpGutter = 0;
  int mpCols = 1;
  bool inCaption = false;
  long polyStart = 0, polyRestarted = -1;  // where the polygon group's records begin; one read again
};
State S;

// Coordinates come from the stream and may be anything, so sums and differences are made in 64
// bits and brought back here; an overflow ends at the limit instead of turning the sign.
int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A byte's two upper-case hexadecimal digits and a zero.
struct Hex {
  char s[3];
  explicit Hex(int b) {
    static const char kDigits[] = "0123456789ABCDEF";
    s[0] = kDigits[(b >> 4) & 15], s[1] = kDigits[b & 15], s[2] = 0;
  }
};



// Geometry of the frame's content goes out moved by the frame's offset. The frame's own rectangle
// is written at minus that offset, so that the two cancel and it lands at zero.
void putPoint(int32_t x, int32_t y) {
  PutOutThous(clamp32(int64_t(x) + S.xoff));
  PutOutThous(clamp32(int64_t(y) + S.yoff));
}

void putShapeRect(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
  StartCommand(GraphEarlier() && GraphVersion() < 400 ? "BRect" : name);
  putPoint(x, y);
  PutOutThous(w);
  PutOutThous(h);
  EndCommand();
}

// An image turned by 90 or 270 degrees has its rectangle turned about its centre.
void putObjectRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  // The double remainder brings negative angles into 0 to 359 as well: -90 becomes 270.
  const int a = ((S.rotation % 360) + 360) % 360;
  if (S.objectType == kImport && (a == 90 || a == 270)) {
    // For a picture 200 wide and 100 high at 0, 0 the centre is 100, 50, and the rectangle written
    // is 100 wide and 200 high at 50, -50.
    const int64_t cx = int64_t(x) + w / 2, cy = int64_t(y) + h / 2;
    return putShapeRect("ShapeRect", clamp32(cx - h / 2), clamp32(cy - w / 2), h, w);
  }
  putShapeRect("ShapeRect", x, y, w, h);
}

void putAngle(int angle) {
  int a = ((angle % 360) + 360) % 360 + S.frameRotation;
  if (a >= 360) a -= 360;
  if (a < 0) a += 360;
  PutNumArg("Angle", a);
  // A picture turned by half is also mirrored from left to right; describeImage is where such an
  // angle is set.
  if (S.objectType == kImport && angle % 360 == 180) PutKeyword("FlipLR", "Yes");
}

// ---- Groups ------------------------------------------------------------------------------

void cancelGroup() {
  S.groups.pop_back();
  S.openGroups.pop_back();
  GroupNum--;
  S.gLevel--;
}

// The group membership of the object about to be written. A group whose only
// member is followed at once by the group's end is not made a group at all.
void putGroupMember() {
  // Cancelling a group brings the next outer one to the top, and it may in turn have no other
  // member than this object, so the test is made again for it.
  while (!S.openGroups.empty()) {
    Group& g = S.groups[size_t(S.openGroups.back())];
    if (g.members == 0) {
      // An object's shape is written when its end record has been read, so the four bytes ahead
      // are what follows the object. They are compared with the whole record that closes a group:
      // zero, GROUPTYP, a length of 1 and the value 0.
      const long back = Itell();
      uint8_t next[4];
      bool ends = false;
      if (ILast - IRead >= 3 || Done == 0) {
        for (int i = 0; i < 4; i++) next[i] = uint8_t(GetIn());
        ends = !Done && next[0] == 0 && next[1] == GROUPTYP && next[2] == 1 && next[3] == 0;
        // Only a matching record stays consumed; otherwise the bytes are given back for
        // readGraphicInput to read.
        if (!ends) Iseek(back);
      }
      if (ends) {
        cancelGroup();
        continue;
      }
    }
    g.members++;
    PutNumArg("GroupID", g.id);
    return;
  }
}

void beginGroup() {
  if (GroupNum > kLastGroupId || int(S.groups.size()) >= kMaxGroups) {
    S.groupOverflow++;
    return;
  }
  // The parent is noted as an index because the groups vector may move when it grows, and the
  // innermost open group is the last of openGroups.
  const int parent = S.openGroups.empty() ? -1 : S.openGroups.back();
  S.groups.push_back({GroupNum++, parent, 0});
  S.openGroups.push_back(int(S.groups.size()) - 1);
  S.gLevel++;
}

// The Group statements of the frame's groups with two or more members, newest
// first, each naming its nearest enclosing group of two or more.
void describeGroups() {
  // Counting down with the decrement in the condition lets the unsigned index stop at zero without
  // wrapping.
  for (size_t i = S.groups.size(); i-- > 0;) {
    Group& g = S.groups[i];
    if (g.members < 2) continue;
    StartCommand("Group");
    PutNumArg("ID", g.id);
    // Groups with fewer than two members get no statement and cannot be named, so the search
    // climbs past them: in a group A of three members, holding B whose single member is group C, C
    // names A.
    for (int p = g.parent; p >= 0; p = S.groups[size_t(p)].parent)
      if (S.groups[size_t(p)].members >= 2) {
        PutNumArg("GroupID", S.groups[size_t(p)].id);
        break;
      }
    EndCommand();
  }
  for (Group& g : S.groups) g.members = g.members >= 2 ? -1 : g.members;
}

void endGroup() {
  // Groups over the limit are the innermost, so an end record belongs to them until the count is
  // back at zero.
  if (S.groupOverflow > 0) return (void)S.groupOverflow--;
  if (S.openGroups.empty()) return;
  const int closed = S.openGroups.back();
  S.openGroups.pop_back();
  S.gLevel--;
  // Statements wait for the outermost group's end, because the member counts that decide which
  // groups are written are not final earlier.
  if (S.openGroups.empty()) {
    describeGroups();
    S.groups.clear();
  } else if (S.groups[size_t(closed)].members > 0) {
    // A closed inner group counts as one member of its parent, however many objects it holds; an
    // empty one counts for nothing.
    S.groups[size_t(S.openGroups.back())].members++;
  }
}

// ---- Common properties -------------------------------------------------------------------

bool fillable(int t) { return t == kEllipse || t == kPolygon || t == kRect || t == kRoundRect || t == kTextRect; }

// Writes what the shapes have in common, mostly just the values that differ from those last
// written in the frame: in MIF an object that leaves a property out takes the current one.
// objectType must be set before the call, since fill, colour and angle depend on it.
void describeStart() {
  putGroupMember();
  const int t = S.objectType;
  // Pen and its dashes.
  const int pen = S.penOff ? 15 : S.border == 17 ? 0 : pattern(S.border);
  const int dash = std::clamp(S.lineStyle, 0, 8);
  // Pen and dashes are written together when either changes, so both memories are updated together
  // too.
  if (pen != S.lastPen || dash != S.lastDash) {
    if (!GraphEarlier() || GraphVersion() > 300) {
      StartCommand("DashedPattern");
      if (kDashes[dash].n == 0) {
        PutKeyword("DashedStyle", "Solid");
      } else {
        PutKeyword("DashedStyle", "Dashed");
        PutNumArg("NumSegments", kDashes[dash].n);
        for (int i = 0; i < kDashes[dash].n; i++) {
          PutPtsArg("DashSegment", kDashes[dash].len[i]);
        }
      }
      EndCommand();
    }
    PutNumArg("Pen", pen);
    S.lastPen = pen, S.lastDash = dash;
  }
  if (S.thickness != S.lastWidth) {
    PutPtsArg("PenWidth", S.thickness);
    S.lastWidth = S.thickness;
  }
  if (!GraphEarlier() && (S.eolHead != S.lastHead || S.eolTail != S.lastTail)) {
    const Arrow head = lineEnd(S.eolHead), tail = lineEnd(S.eolTail);
    // The two ends are exchanged here: MIF's HeadCap takes the tail of the line end record and
    // TailCap its head.
    PutKeyword("HeadCap", tail.head ? "ArrowHead" : "Square");
    PutKeyword("TailCap", head.head ? "ArrowHead" : "Square");
    if (head.head || tail.head) {
      // An object has one ArrowStyle for both ends. When the two ends differ, the style of the
      // tail is the one written.
      const Arrow& a = tail.head ? tail : head;
      StartCommand("ArrowStyle");
      PutNumArg("TipAngle", a.tip);
      PutNumArg("BaseAngle", a.base);
      PutPtsArg("Length", a.length * 100);
      PutKeyword("HeadType", a.head);
      PutKeyword("ScaleHead", "Yes");
      PutTwipsArg("ScaleFactor", 5);
      EndCommand();
    }
    S.lastHead = S.eolHead, S.lastTail = S.eolTail;
  }
  // Fill: objects that cannot be filled and the outline pass take none.
  const bool none = S.secondPass || !fillable(t);
  const int fillV = pattern(none || S.transparent ? 0 : S.fill);
  const int fillX = xFillPattern(none || S.transparent ? 8 : S.xFill);
  if (Support & 2) {
    PutNumArg("Fill", fillX);
    S.lastFill = fillX;
  } else if (fillV != S.lastFill) {
    PutNumArg("Fill", fillV);
    S.lastFill = fillV;
  }
  // Colour: MIF has one colour an object; a filled shape whose outline has a
  // colour of its own is written again as that outline.
  const char* color = "Black";
  if (Support & 1) {
    // A text rectangle takes the fill colour and is not doubled, a picture stays Black, and shapes
    // that cannot be filled take the line colour.
    if (fillable(t) && t != kTextRect) {
      color = S.secondPass ? S.lineColor : S.fillColor;
      // The second statement is asked for only if its outline would show: another colour, a line
      // of some thickness and a pen that is on. The earlier generation gets no second statement.
      if (!S.secondPass && strcmp(S.fillColor, S.lineColor) != 0 && S.thickness != 0 && !S.penOff && !GraphEarlier())
        S.doubled = true;
    } else if (t == kTextRect) {
      color = S.fillColor;
    } else if (t != kImport) {
      color = S.lineColor;
    }
  } else if (t == kTextLine && S.border == 13) {
    color = "White";
  }
  // Versions of the earlier generation below 4.00 have no named colours here: white text is told
  // by Inverted before 2.00 and by a Separation of 1 after it.
  if (!GraphEarlier() || GraphVersion() >= 400) {
    // Without colour support the name is repeated only when it changes; with it, each object
    // states its colour.
    if (strcmp(color, S.lastColor) != 0 || (Support & 1)) {
      PutNamedArg("ObColor", color);
      snprintf(S.lastColor, sizeof S.lastColor, "%s", color);
    }
  } else if (GraphVersion() < 200) {
    PutKeyword("Inverted", t == kTextLine && S.border == 13 ? "Yes" : "No");
  } else {
    PutNumArg("Separation", t == kTextLine && S.border == 13 ? 1 : 0);
  }
  const int rot = S.rotation % 360;
  // The angle is left out only if this object and the one before are both unturned: after an
  // object at 90 degrees an Angle of 0 has to be written, or the 90 would go on.
  if (!(S.frameRotation == 0 && rot == 0 && S.lastRotate == 0) && t != kTextLine && t != kTextRect) putAngle(rot);
  S.lastRotate = rot;
}

// ---- Shapes ------------------------------------------------------------------------------

// The point count first: MIF's readers size the shape from it.
void putPoints(const std::vector<Pt>& pts) {
  PutNumArg("NumPoints", int32_t(pts.size()));
  for (const Pt& p : pts) PutThousPairArg("Point", clamp32(int64_t(p.x) + S.xoff), clamp32(int64_t(p.y) + S.yoff));
}

// Opens the statement, writes the common properties and the geometry f; a
// shape whose outline has a colour of its own is written a second time.
template <class F>
void writeShape(const char* name, F geometry) {
  // The geometry runs once for each pass, so a callable given here must write the same both times
  // and change nothing it reads. doubled is set during the first describeStart, which is why it is
  // tested after the statement is closed.
  for (int pass = 0; pass < 2; pass++) {
    S.secondPass = pass == 1;
    StartCommand(name);
    describeStart();
    geometry();
    EndCommand();
    if (!S.doubled) break;
    S.doubled = false;
  }
  S.secondPass = false;
  S.doubled = false;
}

// Writes a Rectangle, Polygon or PolyLine, whichever the points allow. The points are taken by
// value because a closing point may be added. An object already marked as a polygon is closed
// whatever the caller says.
void describePoly(std::vector<Pt> pts, bool closedShape) {
  if (S.objectType == kPolygon) closedShape = true;
  // Fewer than three points enclose nothing, so the shape goes out as a line.
  if (closedShape && pts.size() < 3) closedShape = false;
  // Five points that return to the first along the axes are a rectangle: 0,0 10,0 10,5 0,5 0,0
  // gives one of 10 by 5 at 0,0. The test comes before the closing point is added, so four points
  // without the repeated first go out as a Polygon.
  if (closedShape && pts.size() == 5 && pts[4] == pts[0]) {
    const Pt* p = pts.data();
    const bool axes = (p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y) ||
                      (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x);
    if (axes) {
      int32_t x0 = 32765, y0 = 32765, x1 = INT32_MIN, y1 = INT32_MIN;
      for (const Pt& q : pts) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
      S.objectType = kRect;
      writeShape("Rectangle", [&] { putShapeRect("ShapeRect", x0, y0, clamp32(int64_t(x1) - x0), clamp32(int64_t(y1) - y0)); });
      return;
    }
  }
  // The earlier generation gets an outline that does not return to its start as a PolyLine;
  // otherwise the first point is repeated at the end.
  if (closedShape && pts.front() != pts.back()) {
    if (GraphEarlier()) closedShape = false;
    else pts.push_back(pts.front());
  }
  // Set anew because the shape may have changed its kind above, and describeStart decides on the
  // fill by it.
  S.objectType = closedShape ? kPolygon : kPolyline;
  writeShape(closedShape ? "Polygon" : "PolyLine", [&] {
    if (S.curved && S.closed <= 4) PutKeyword("Smoothed", "Yes");
    putPoints(pts);
  });
}

void describeRoundRect() {
  if (S.points.empty()) return;
  const Pt p = S.points.front();
  // One radius stands for both directions of the corner, and it may not pass half of either side:
  // corners of 100 by 140 give 120, but in a rectangle 200 wide that is cut to 100.
  const int32_t r = std::min({int32_t((int64_t(S.arcW) + S.arcH) / 2), S.rrW / 2, S.rrH / 2});
  S.objectType = kRoundRect;
  writeShape("RoundRect", [&] {
    putShapeRect("ShapeRect", p.x, p.y, S.rrW, S.rrH);
    PutThousArg("Radius", r);
  });
}

void describeArc() {
  if (S.points.empty()) return;
  const Pt c = S.points.front();
  int32_t start = S.startAngle, end = S.endAngle;
  // An end before the start means the arc passes zero: from 270 to 0 becomes 270 to 360, an extent
  // of 90.
  if (end < start) end += 360;
  // The stream's angles run anticlockwise from the right, MIF's clockwise from the top, so the arc
  // starts at its old end: 0 to 90 gives 450 - 90 = 360, that is 0, with an extent of 90.
  int theta = 450 - end;
  if (theta >= 360) theta -= 360;
  S.objectType = kArc;
  S.transparent = true;
  writeShape("Arc", [&] {
    StartCommand("ArcRect");
    // The point is the centre and the sizes are radii, so the box of the whole ellipse begins one
    // radius to the left and above and is two radii wide and high.
    putPoint(clamp32(int64_t(c.x) - S.arcW), clamp32(int64_t(c.y) - S.arcH));
    PutOutThous(clamp32(2 * int64_t(S.arcW)));
    PutOutThous(clamp32(2 * int64_t(S.arcH)));
    EndCommand();
    PutNumArg("ArcTheta", ((theta % 360) + 360) % 360);
    PutNumArg("ArcDTheta", end - start);
  });
}

Pt midPoint(Pt a, Pt b) {
  // Half the distance is added to the smaller value, in 64 bits so that far points do not
  // overflow: 3 and 8 give 5.
  auto mid = [](int32_t u, int32_t v) { return clamp32(int64_t(std::min(u, v)) + (std::abs(int64_t(u) - v)) / 2); };
  return {mid(a.x, b.x), mid(a.y, b.y)};
}

// A quarter of an ellipse from start to end about corner, 31 points turning by
// 3 degrees a step.
void quarterArc(Pt start, Pt end, Pt corner, Pt c, std::vector<Pt>& out) {
  // kStep is 3 degrees in radians and kCosHalf the cosine of half a step. With them the loop needs
  // no sine or cosine of its own.
  constexpr double kStep = 0.052359, kCosHalf = 0.99966;
  // start, corner, end and the centre form a parallelogram, so corner minus end is the way from
  // the centre to the start, and corner minus start the way from the centre to the end.
  double ux = double(corner.x) - end.x, uy = double(corner.y) - end.y;
  double wx = kCosHalf * (double(corner.x) - start.x) - ux * 0.5 * kStep;
  double wy = kCosHalf * (double(corner.y) - start.y) - uy * 0.5 * kStep;
  for (int i = 0; i < 31; i++) {
    out.push_back({clamp32(int64_t(c.x + ux + 0.5)), clamp32(int64_t(c.y + uy + 0.5))});
    // u is the way from the centre to the present point and w the direction of travel. w is
    // updated first and u then uses the new w; that order keeps the points on a closed curve,
    // where updating both from the old values would let them spiral outwards.
    wx -= ux * kStep, wy -= uy * kStep;
    ux += wx * kStep, uy += wy * kStep;
  }
}

void describeEllipse() {
  // Three corners are needed to place the ellipse; with fewer the points are drawn as a line.
  if (S.points.size() < 3) return describePoly(S.points, false);
  const Pt p0 = S.points[0], p1 = S.points[1], p2 = S.points[2];
  // p0 is the corner between p1 and p2. If each of these shares one coordinate with it, the box
  // stands along the axes and a plain Ellipse will do.
  if ((p0.x == p2.x && p0.y == p1.y) || (p0.y == p2.y && p0.x == p1.x)) {
    const int32_t x = std::min({p0.x, p1.x, p2.x}), y = std::min({p0.y, p1.y, p2.y});
    const int32_t w = clamp32(int64_t(std::max({p0.x, p1.x, p2.x})) - x);
    const int32_t h = clamp32(int64_t(std::max({p0.y, p1.y, p2.y})) - y);
    S.objectType = kEllipse;
    writeShape("Ellipse", [&] { putShapeRect("ShapeRect", x, y, w, h); });
    return;
  }
  // The fourth corner completes the parallelogram: p0 0,0 with p1 10,10 and p2 -20,20 gives p3
  // -10,30. The centre is then half way between p1 and p2, at -5,15.
  const Pt p3{clamp32(int64_t(p1.x) - p0.x + p2.x), clamp32(int64_t(p1.y) - p0.y + p2.y)};
  const Pt c = midPoint(p1, p2);
  const Pt m01 = midPoint(p0, p1), m13 = midPoint(p1, p3), m23 = midPoint(p2, p3), m02 = midPoint(p0, p2);
  std::vector<Pt> pts;
  // The quarters run on from one another round the box, so each begins at the side's midpoint
  // where the last one ended and the four make a single outline.
  quarterArc(m01, m13, p1, c, pts);
  quarterArc(m13, m23, p3, c, pts);
  quarterArc(m23, m02, p2, c, pts);
  quarterArc(m02, m01, p0, c, pts);
  S.objectType = kPolygon;
  // The outline is already a fine polygon of 4 times 31 points; with curved still set,
  // describePoly would have it smoothed once more.
  S.curved = false;
  describePoly(pts, true);
}

// A smooth curve through the points: tangents from the neighbouring points,
// each span flattened into its own polyline.
void putOutSpline() {
  std::vector<Pt> P = S.points;
  if (P.size() < 2) return;
  if (P.size() == 2) return describePoly(P, false);
  // A closed curve needs its first point again at the end, so that the last span leads back to the
  // start.
  if (S.closed == 1 && P.front() != P.back()) P.push_back(P.front());
  const int n = int(P.size()) - 1;
  const bool closedSpline = S.closed != 0;
  // Weights of the pairs of neighbours, the nearest pair first. They alternate in sign and beyond
  // the first pair count for little.
  static const double kK[6] = {0.2679, -0.0718, 0.0192, -0.0052, 0.0014, -0.004};
  std::vector<Pt> T(size_t(n) + 1);
  auto quarter = [](int64_t v) { return clamp32(v / 4); };
  if (closedSpline) {
    // Both ends of a closed curve are the same point and get the same tangent, from the points on
    // either side of it, so no corner shows where the curve meets itself.
    T[0] = T[size_t(n)] = {quarter(int64_t(P[1].x) - P[size_t(n - 1)].x), quarter(int64_t(P[1].y) - P[size_t(n - 1)].y)};
  } else {
    T[0] = {quarter(int64_t(P[1].x) - P[0].x), quarter(int64_t(P[1].y) - P[0].y)};
    T[size_t(n)] = {quarter(int64_t(P[size_t(n)].x) - P[size_t(n - 1)].x),
                    quarter(int64_t(P[size_t(n)].y) - P[size_t(n - 1)].y)};
  }
  const int terms = std::min(n - 2, 6);
  for (int i = 1; i < n; i++) {
    int64_t tx = 0, ty = 0;
    // Each term adds the weighted difference of the points k + 1 places after and before. A closed
    // curve wraps round modulo n, an open one stops as soon as either side runs out of points.
    for (int k = 0; k < terms && k < 6; k++) {
      int a = i + 1 + k, b = i - 1 - k;
      if (closedSpline) {
        a = ((a % n) + n) % n, b = ((b % n) + n) % n;
      } else if (a > n || b < 0) {
        break;
      }
      double K = kK[k];
      // Short closed curves get a weight of their own for the nearest pair. With four spans a
      // second term is reached too, but two places on and two places back are then the same point
      // and it adds nothing.
      if (S.closed == 1 && n == 3) K = 0.3333;
      if (S.closed == 1 && n == 4) K = 0.25;
      tx += int64_t(K * (double(P[size_t(a)].x) - P[size_t(b)].x));
      ty += int64_t(K * (double(P[size_t(a)].y) - P[size_t(b)].y));
    }
    T[size_t(i)] = {clamp32(tx), clamp32(ty)};
  }
  // A stretch still to be drawn: its end point and the tangents at its start and end. Its start is
  // not kept, being the point last put out, in sx and sy.
  struct Half {
    int64_t x, y, t0x, t0y, t1x, t1y;
  };
  for (int i = 0; i < n; i++) {
    std::vector<Pt> out{P[size_t(i)]};
    std::vector<Half> stack;
    int64_t sx = P[size_t(i)].x, sy = P[size_t(i)].y;
    int64_t t0x = T[size_t(i)].x / 2, t0y = T[size_t(i)].y / 2;
    Half cur{P[size_t(i + 1)].x, P[size_t(i + 1)].y, t0x, t0y, T[size_t(i + 1)].x / 2, T[size_t(i + 1)].y / 2};
    bool spanDone = false;
    while (!spanDone) {
      const int64_t dx = sx - cur.x, dy = sy - cur.y;
      // The cross product of the chord with each tangent is compared with the chord's length taken
      // as |dx| + |dy|, so a stretch passes as straight when each tangent leaves the chord by
      // little more than one unit.
      const bool flat = std::llabs(dy * cur.t0x - dx * cur.t0y) <= std::llabs(dx) + std::llabs(dy) &&
                        std::llabs(cur.t1x * dy - dx * cur.t1y) <= std::llabs(dx) + std::llabs(dy);
      // The depth is limited, so a stretch that will not become flat is put out as it stands and
      // the loop comes to its end.
      if (flat || stack.size() >= 100) {
        // A span has at most 100 points: with 99 out, the line goes straight to the span's end and
        // whatever is on the stack is dropped.
        if (out.size() >= 99) {
          out.push_back(P[size_t(i + 1)]);
          break;
        }
        out.push_back({clamp32(cur.x), clamp32(cur.y)});
        sx = cur.x, sy = cur.y;
        if (stack.empty()) {
          spanDone = true;
        } else {
          cur = stack.back();
          stack.pop_back();
        }
        continue;
      }
      // The stretch is cut at its middle, where the curve's point and tangent follow from the ends
      // alone. The second half goes on the stack and the first is worked on next, so points come
      // out in order along the curve.
      const int64_t mx = (sx + cur.x) / 2 + 3 * (cur.t0x - cur.t1x) / 4;
      const int64_t my = (sy + cur.y) / 2 + 3 * (cur.t0y - cur.t1y) / 4;
      const int64_t mtx = (cur.x - sx - cur.t0x - cur.t1x) / 4, mty = (cur.y - sy - cur.t0y - cur.t1y) / 4;
      stack.push_back({cur.x, cur.y, mtx, mty, cur.t1x / 2, cur.t1y / 2});
      cur = {mx, my, cur.t0x / 2, cur.t0y / 2, mtx, mty};
    }
    S.objectType = kPolyline;
    writeShape("PolyLine", [&] {
      PutKeyword("Smoothed", S.curved ? "Yes" : "No");
      putPoints(out);
    });
  }
}

// ---- Pictures ----------------------------------------------------------------------------

struct Format {
  // The code is the value of a FRAMPROP or LINKPROP record. The inset name heads embedded data,
  // the second name goes into ImportObUpdater and the ending is used when a side file is renamed.
  int code;
  const char *inset, *name, *ext;
};
const Format kFormats[] = {
    {2, "FrameImage", "SNRF", "ras"}, {9, "EPSI", "EPSI", "eps"},  {20, "PCX", "PCX", "pcx"},
    {21, "XWD", "XWD", "xwd"},        {24, "TIFF", "TIFF", "tif"}, {25, "WPG", "WPG", "wpg"},
    {26, "WMF", "WMF", "wmf"},        {27, "PICT", "PICT", "pct"}, {28, "OLE2", "OLE2", "ole"},
    {29, "CGM", "CGM", "cgm"},        {30, "GIF", "GIF", "gif"},   {31, "HPLG", "HPGL", "hgl"},
    {32, "DXF", "DXF", "dxf"},        {33, "GEM", "GEM", "gem"},   {34, "DIB", "DIB", "bmp"},
    {35, "JPEG", "JPEG", "jpg"},      {36, "EMF", "EMF", "emf"},   {37, "PNG", "PNG", "png"},
};
const Format* formatOf(int code) {
  for (const Format& f : kFormats)
    if (f.code == code) return &f;
  return nullptr;
}


void putLine(const std::string& s) {
  PutOutString(s.c_str());
}

void putImportEnd() {
  PutNamedArg("ImportObFile", "2.0 internal inset");
}

// The reference statements of a picture kept in a file of its own.
void writeRefTags(const std::string& path, int code) {
  const Format* f = formatOf(code);
  if (!f) return;
  std::string named = path;
  const size_t slash = path.find_last_of("/:");
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The number is drawn for each reference, whether its file is renamed or not.
  const int number = ++RefCounter;
  // These beginnings mark files made on the way, which are renamed after the output; a picture
  // under another name is referenced where it lies and is not touched.
  if (base.rfind("vdimage", 0) == 0 || base.rfind("vdepsi", 0) == 0) {
    int counter = number;
    if (access(path.c_str(), F_OK) != 0) {
      // The picture's place keeps the name the stream gives.
      ReportMissingPicture(path.c_str());
    } else if ((named = MoveSideFile(path, OutFileName ? OutFileName : "", counter, f->ext)).empty()) {
      ReportError(VD_ERR_WRITE);
      return;
    }
  }
  PutNamedArg("ImportObFile", named.c_str());
  // The same path is given a second time in the device-independent form built by DevicePath.
  StartCommand("ImportObFileDI");
  PutOutString(" `");
  PutOutString(DevicePath(named).c_str());
  PutOutCh('\'');
  EndCommand();
  PutNamedArg("ImportObUpdater", f->name);
}

// Sun raster headers keep their numbers with the highest byte first, whatever the machine.
void putRasLong(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// Hexadecimal lines of the inset, each beginning with "&", gathered before they
// are written: the raster's header states the length of the encoded data.
struct HexLines {
  std::string text;
  // Counts bytes of encoded data, not digits: two digits make one. embedRaster writes the sum into
  // the raster's header.
  uint64_t bytes = 0;
  int units = 0;
  bool open = false;
  // The line being made: "&", at most 32 units of at most six digits, "\n".
  char line[256];
  size_t len = 0;
  // A unit, such as a run's three bytes, stays together on a line, since the line is ended only
  // between units.
  void unit(const char* hex, size_t n) {
    if (!open) line[len++] = '&', open = true;
    if (n <= 6) {
      memcpy(line + len, hex, n);
      len += n;
    } else {  // longer than any unit the encoder makes: straight into the text
      text.append(line, len);
      text.append(hex, n);
      len = 0;
    }
    bytes += n / 2;
    if (++units >= 32) endLine();
  }
  void unit(const char* hex) { unit(hex, strlen(hex)); }
  void byte(int b) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (!open) line[len++] = '&', open = true;
    line[len++] = kDigits[(b >> 4) & 15];
    line[len++] = kDigits[b & 15];
    bytes++;
    if (++units >= 32) endLine();
  }
  // The units of k bytes in turn, as byte() gives them one by one.
  void run(const uint8_t* p, size_t k) {
    // Both digits of each byte value are worked out at compile time, so a stretch of bytes is
    // copied in pairs.
    static constexpr auto kPairs = [] {
      std::array<char, 512> t{};
      for (int b = 0; b < 256; ++b) t[size_t(2 * b)] = "0123456789ABCDEF"[b >> 4], t[size_t(2 * b + 1)] = "0123456789ABCDEF"[b & 15];
      return t;
    }();
    while (k) {
      if (!open) line[len++] = '&', open = true;
      // Takes no more than the units still free on the line, so that lines break after 32 units
      // just as they do with byte().
      const size_t take = std::min(k, size_t(32 - units));
      for (size_t j = 0; j < take; ++j) memcpy(line + len + 2 * j, &kPairs[size_t(2 * p[j])], 2);
      len += 2 * take;
      bytes += take;
      units += int(take);
      p += take;
      k -= take;
      if (units >= 32) endLine();
    }
  }
  // On a line not begun this adds nothing, so it may be called after a row whether or not the row
  // ended exactly at 32 units.
  void endLine() {
    if (open) line[len++] = '\n';
    text.append(line, len);
    len = 0;
    open = false;
    units = 0;
  }
  void put() {
    text.append(line, len);
    len = 0;
    PutOutRun(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
};

// A Sun raster side file as a run-length encoded FrameImage inset.
void embedRaster(const char* path) {
  PutNumArg("BitMapDpi", 0);
  PutLineEnd(1);
  putLine("=FrameImage\n&%v\n&\\x\n");
  FILE* f = VdOpenRegular(path, false);
  if (!f && errno == ENOENT) ReportMissingPicture(path);  // the inset is written empty
  uint8_t head[32];
  const KvByteReader h(head, sizeof head);
  if (f && fread(head, 1, 32, f) == 32 && h.be32At(0) == 0x59A66A95u) {
    const uint32_t width = h.be32At(4), height = h.be32At(8), depth = h.be32At(12);
    const uint32_t type = h.be32At(20), mapType = h.be32At(24), mapLength = h.be32At(28);
    // Rows are padded to 16 bits.
    const uint64_t rowBytes = depth == 1    ? ((uint64_t(width) + 15) / 8) & ~uint64_t(1)
                              : depth == 24 ? (uint64_t(width) * 3 + 1) & ~uint64_t(1)
                              : depth == 32 ? uint64_t(width) * 4
                                            : (uint64_t(width) + 1) & ~uint64_t(1);
    uint8_t out[32];
    memcpy(out, head, 32);
    // The type becomes 2, the run-length encoded form, since that is what is written below.
    // One-bit pictures lose their colour map, so its type and length are cleared as well.
    putRasLong(out + 20, 2);
    putRasLong(out + 24, mapType == 1 ? 1 : 0);
    if (depth == 1) putRasLong(out + 24, 0), putRasLong(out + 28, 0);
    HexLines map, data;
    // The sizes come from the file and decide how much memory is taken, so rows over 16 MB,
    // pictures over 2 GB and maps over 2304 bytes are left out before any buffer is made.
    const bool sane = width > 0 && height > 0 && rowBytes > 0 && rowBytes <= (uint64_t(1) << 24) &&
                      uint64_t(height) * rowBytes <= (uint64_t(1) << 31) && mapLength <= 768 * 3;
    // The file is encoded already: what follows the header, map included, is copied as it is, 32
    // bytes to a line.
    if (type == 2) {
      uint8_t buf[32];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        data.run(buf, n);
        data.endLine();
      }
    } else if (sane) {
      data.text.reserve(size_t(std::min<uint64_t>(uint64_t(height) * rowBytes * 2 + height * 4, 1 << 26)));
      std::vector<uint8_t> colours(mapLength);
      // The read stands before the other tests on purpose: a map that will not be written must
      // still be passed over, or the rows would begin inside it.
      if (mapLength && fread(colours.data(), 1, mapLength, f) == mapLength && mapType == 1 && depth != 1) {
        map.run(colours.data(), colours.size());
        map.endLine();
      }
      std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
      for (uint32_t r = 0; r < height; r++) {
        // A file that ends early gives the rows it has; the loop stops at the first incomplete
        // one.
        if (fread(row.data(), 1, row.size(), f) != row.size()) break;
        if (depth == 1)
          for (uint8_t& b : row) b = uint8_t(~b);
        for (size_t i = 0; i < row.size();) {
          // A stretch of bytes that start no run and are not 0x80 goes out as
          // they are, together.
          size_t j = i;
          while (j < row.size() && row[j] != 0x80 && (j + 1 == row.size() || row[j + 1] != row[j])) ++j;
          if (j > i) {
            data.run(row.data() + i, j - i);
            i = j;
            continue;
          }
          // In this encoding 0x80 opens a run, followed by the count less one and the value: five
          // bytes of 41 become 80 04 41. The count is one byte, so a run holds at most 256,
          // written 80 FF.
          size_t run = 1;
          while (i + run < row.size() && row[i + run] == row[i] && run < 256) run++;
          if (run == 256) {
            data.unit("80FF");
            data.byte(row[i]);
          } else if (run > 2 || (run == 2 && row[i] == 0x80)) {
            const Hex count(int(run - 1)), value(row[i]);
            const char u[] = {'8', '0', count.s[0], count.s[1], value.s[0], value.s[1]};
            data.unit(u, sizeof u);
          } else if (row[i] == 0x80) {
            // A single 0x80 in the data is written with a count of zero, so that it is not read as
            // the opening of a run.
            data.unit("8000");
            run = 1;
          } else {
            data.byte(row[i]);
            run = 1;
          }
          i += run;
        }
        data.endLine();
      }
    } else {
      map.bytes = data.bytes = 0;
    }
    // The length field names the encoded data (a copied encoded file keeps its own).
    if (type != 2) putRasLong(out + 16, uint32_t(std::min<uint64_t>(data.bytes, UINT32_MAX)));
    HexLines header;
    header.run(out, sizeof out);
    header.endLine();
    // Header, colour map, rows: the order in which a Sun raster file holds them.
    header.put();
    map.put();
    data.put();
  }
  if (f) fclose(f);
  putLine("&\\x\n=EndInset\n");
  Column = 0;
  putImportEnd();
}

// An EPSI side file as an EPSI inset, line by line: printable text as it is,
// other bytes in hexadecimal between "\x" markers. Every byte comes back: a
// line's end is the "\n" escape, or 0A while in hexadecimal.
void embedEpsi(const char* path) {
  PutNumArg("BitMapDpi", 0);
  PutLineEnd(1);
  putLine("=EPSI\n&%v\n");
  bool hexMode = false;
  FILE* f = VdOpenRegular(path, false);
  if (!f && errno == ENOENT) ReportMissingPicture(path);  // the inset is written empty
  if (f) {
    // One byte is read ahead, so the outer loop begins a new line only when there is something to
    // put on it.
    int c = getc(f);
    while (c != EOF && ErrType == 0) {
      PutOutCh('&');
      int col = 1, n = 0;
      for (; c != EOF && n < 1024; c = getc(f), n++) {
        // Outside hexadecimal a line's end also ends the line of the inset, which so follows the
        // lines of the file. The next byte is fetched before leaving because the loop's own step
        // is skipped by the break.
        if (c == '\n' && !hexMode) {
          PutOutString("\\n");
          c = getc(f);
          break;
        }
        const bool printable = c >= 32 && c <= 126;
        // The marker is the same for going into hexadecimal and coming out of it, so hexMode must
        // turn with each one written; it is kept from line to line.
        if (printable == hexMode) PutOutString("\\x"), hexMode = !hexMode, col += 2;
        if (printable) {
          // A backslash opens an escape in the inset and is doubled to stand for itself.
          PutOutString(c == '\\' ? "\\\\" : std::string(1, char(c)).c_str());
          col += c == '\\' ? 2 : 1;
          continue;
        }
        PutOutString(Hex(c).s);
        col += 2;
        if (c == '\n') {
          c = getc(f);
          break;
        }
        if (col > 78) PutOutString("\n&"), col = 1;
      }
      PutLineEnd(1);
    }
    fclose(f);
  }
  // Data that ended in hexadecimal needs the closing marker before the inset ends.
  if (hexMode) putLine("&\\x\n");
  putLine("=EndInset\n");
  Column = 0;
  putImportEnd();
}

// Opens the statement and leaves it open: the caller adds rectangle and data and then ends it.
void beginImport(const char* statement = "ImportObject") {
  S.objectType = kImport;
  S.transparent = true;
  S.penOff = true;
  StartCommand(statement);
  // With the groups out of the way describeStart neither counts the picture as a member nor looks
  // ahead for the end of its group.
  auto saved = S.openGroups;
  S.openGroups.clear();  // a picture is no member of a group
  describeStart();
  S.openGroups = saved;
}

// The earlier generation embeds its rasters and EPSI from MIF 2.00 on and has
// no linked files; before 2.00 a picture is a BitMap naming its file.
bool bitMapOnly() { return GraphEarlier() && GraphVersion() < 200; }
bool embedding() { return GraphEarlier() || GraphEmbed(); }

// A picture file the chain made is moved beside the output under the output's
// first seven characters and a running number of three digits; a file of the
// user's is named where it is. Nothing is ever replaced.
std::string bitMapFileName(const std::string& path, const char* ext) {
  const size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.rfind("vdimage", 0) != 0 && base.rfind("vdepsi", 0) != 0) return path;
  const std::string target = OutFileName ? OutFileName : "";
  const size_t cut = target.find_last_of('/');
  std::string stem = cut == std::string::npos ? target : target.substr(cut + 1);
  // The last dot is cut off with what follows, but a name that begins with its only dot is kept
  // whole.
  if (size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  stem.resize(std::min<size_t>(stem.size(), 7));
  // The directory is that of the picture's present path. An output of manual12.mif and a picture
  // /tmp/vdimage3 give /tmp/manual1.001.rf for the first number.
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  for (int tries = 0; tries < 1000; tries++) {
    char name[32];
    snprintf(name, sizeof name, ".%3.3d.%s", ++RefCounter % 1000, ext);
    const std::string to = dir + stem + name;
    if (VdMoveSideFile(path.c_str(), to.c_str())) return to;
    // A name already taken leads to the next number; any other failure ends the attempts, and the
    // empty result makes the caller report a write error.
    if (errno != EEXIST) break;
  }
  return "";
}

void describeBitMap(int32_t x, int32_t y, int32_t w, int32_t h, const char* ext) {
  std::string named = S.graphicsFile;
  // Settled before the statement is opened, so a failure returns without leaving a BitMap half
  // written.
  if (access(named.c_str(), F_OK) != 0)
    ReportMissingPicture(named.c_str());  // the picture's place keeps the name the stream gives
  else if ((named = bitMapFileName(S.graphicsFile, ext)).empty())
    return (void)ReportError(VD_ERR_WRITE);
  beginImport("BitMap");
  putObjectRect(x, y, w, h);
  PutNamedArg("BitMapFile", named.c_str());
  EndCommand();
}

// The placement of a raster from its corners: turned by 0, 90, 180 or 270.
void describeImage() {
  const Pt ul = S.imCorners[0], ur = S.imCorners[1], ll = S.imCorners[2];
  int32_t x = ul.x, y = ul.y, w = 0, h = 0;
  int angle = 0;
  auto len = [](Pt a, Pt b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return clamp32(int64_t(std::sqrt(dx * dx + dy * dy)));
  };
  // The top edge is level and the left edge upright, so the picture stands straight or on its
  // head; the lower left corner above the upper left tells the second.
  if (ul.y == ur.y && ul.x == ll.x) {
    w = clamp32(std::abs(int64_t(ur.x) - ul.x)), h = clamp32(std::abs(int64_t(ll.y) - ul.y));
    if (ll.y < ul.y) angle = 180, y = ll.y;
  } else if (ul.x == ur.x && ul.y == ll.y) {
    w = clamp32(std::abs(int64_t(ur.y) - ul.y)), h = clamp32(std::abs(int64_t(ll.x) - ul.x));
    if (ll.x > ul.x) angle = 90, y = ur.y;
    else angle = 270, x = ll.x;
  } else {
    // A slanting picture is set to the nearest quarter turn, by the direction of its top edge. As
    // y grows downwards, an edge pointing straight up measures 270 here and gives 90.
    int a = int(std::lround(std::atan2(double(ur.y) - ul.y, double(ur.x) - ul.x) * 180.0 / M_PI));
    if (a < 0) a += 360;
    if (a > 359) a -= 360;
    angle = a > 315 ? 0 : a >= 226 ? 90 : a >= 136 ? 180 : a >= 46 ? 270 : 0;
    w = len(ul, ur), h = len(ul, ll);
    if (angle == 0 || angle == 180) std::swap(w, h);
    x = clamp32((int64_t(ur.x) + ll.x) / 2 - w / 2), y = clamp32((int64_t(ur.y) + ll.y) / 2 - h / 2);
  }
  // In a frame that is not clipped a negative position is moved to the frame's edge.
  if (!S.clip) x = std::max(x, 0), y = std::max(y, 0);
  S.rotation = angle;
  if (bitMapOnly()) return describeBitMap(x, y, w, h, "rf");
  beginImport();
  putObjectRect(x, y, w, h);
  if (embedding()) embedRaster(S.graphicsFile.c_str());
  else writeRefTags(S.graphicsFile, 2);
  EndCommand();
}

void describeEpsi() {
  const Pt ul = S.imCorners[0], ur = S.imCorners[1], ll = S.imCorners[2];
  const int32_t w = clamp32(std::abs(int64_t(ur.x) - ul.x)), h = clamp32(std::abs(int64_t(ll.y) - ul.y));
  if (bitMapOnly()) return describeBitMap(ul.x, ul.y, w, h, "ps");
  beginImport();
  putObjectRect(ul.x, ul.y, w, h);
  if (embedding()) embedEpsi(S.graphicsFile.c_str());
  else writeRefTags(S.graphicsFile, 9);
  EndCommand();
}

// A linked file: the whole frame (mode 1) or an object of it (mode 2).
void writeFileImport(int mode) {
  const Format* f = formatOf(S.imageKind);
  beginImport();
  if (mode == 1) {
    putObjectRect(0, 0, S.frameWide, S.frameHigh);
  } else {
    const Pt ul = S.imCorners[0], ur = S.imCorners[1], ll = S.imCorners[2];
    putObjectRect(ul.x, ul.y, clamp32(std::abs(int64_t(ul.x) - ur.x)), clamp32(std::abs(int64_t(ll.y) - ul.y)));
  }
  // OLE2 objects, code 28, are embedded even when pictures are otherwise referenced by file.
  if (GraphEmbed() || S.imageKind == 28) {
    if (f) {
      PutLineEnd(1);
      putLine(EmbedInsetText(f->inset, S.linkFile.c_str()));
      Column = 0;
      putImportEnd();
    }
  } else {
    writeRefTags(S.linkFile, S.imageKind);
  }
  PutNumArg("BitMapDpi", 0);
  EndCommand();
  // An empty name tells endObject that this file has been dealt with.
  S.linkFile.clear();
}

// ---- Objects -----------------------------------------------------------------------------

void beginObject() {
  S.inObject = true;
  // Inside a polygon group an object is just a further run of points; its neighbours' properties
  // stay in force for the joined shape.
  if (S.pLevel > 0) return (void)(S.curved = false);
  S.starting = true;
  S.fill = 0, S.border = 13, S.spline = false, S.curved = false, S.transparent = false;
  S.rotation = 0, S.closed = 0, S.eolHead = S.eolTail = 0, S.imPoints = 0, S.sizes = 0;
  S.points.clear();
  S.objectType = S.imageKind ? kImport : kPolyline;
  if (S.imageKind == 2) S.progSpecs = 0;
}

// Called at the first point, when the records that tell the kind have been read. Curved with 1 is
// an ellipse, with 2 or 3 an arc, with 4 a rounded rectangle; straight with 1 is a polygon. A
// picture keeps the type beginObject gave it.
void describeObject() {
  S.starting = false;
  if (S.objectType != kPolyline) return;
  if (S.curved && S.closed == 1) S.objectType = kEllipse;
  else if (S.curved && (S.closed == 2 || S.closed == 3)) S.objectType = kArc;
  else if (S.curved && S.closed == 4) S.objectType = kRoundRect;
  else if (!S.curved && S.closed == 1) S.objectType = kPolygon;
}

void putOutPoint(int32_t x, int32_t y) {
  // minX and minY, found by scanFrame, are taken off, so objects are placed from the origin fitted
  // to the frame.
  const Pt p{clamp32(int64_t(x) - S.minX), clamp32(int64_t(y) - S.minY)};
  if (S.objectType == kImport) {
    // A picture is placed by its first three points, upper left, upper right and lower left;
    // further ones are counted and not kept.
    if (S.imPoints < 3) S.imCorners[S.imPoints] = p;
    S.imPoints++;
    return;
  }
  if (int(S.points.size()) >= kMaxPoints) return;
  // Repeated points are dropped for lines and polygons. For other shapes the place in the list has
  // a meaning, so each point is kept.
  if ((S.objectType == kPolygon || S.objectType == kPolyline) && !S.points.empty() && S.points.back() == p) return;
  S.points.push_back(p);
}

// The order of the tests decides: linked files and pictures first, then splines, which may carry
// the same closed values as the plain shapes named after them.
void endObject() {
  S.inObject = false;
  if (S.pLevel > 0) return;
  if (S.starting) return;  // no point: nothing to draw
  if (!S.linkFile.empty() && S.imageKind >= 20 && !GraphEarlier()) writeFileImport(2);
  else if (S.objectType == kImport && S.imageKind == 2) describeImage();
  else if (S.objectType == kImport && S.imageKind == 9) describeEpsi();
  else if (S.spline) putOutSpline();
  else if (S.objectType == kRoundRect || S.closed == 4) describeRoundRect();
  else if (S.objectType == kArc || S.closed == 3) describeArc();
  else if (S.closed == 0) describePoly(S.points, false);
  else if (S.closed == 1 && S.curved) describeEllipse();
  else if (S.closed == 1) describePoly(S.points, true);
  else if (S.closed == 7) describePoly(S.points, false);
  else if (S.closed == 8) describePoly(S.points, true);
  S.points.clear();
  // The picture kind holds for one object; left in place, it would make the next object a picture
  // too.
  if (S.objectType == kImport) S.imageKind = 0;
}

// Polygon groups: the straight objects of a group of kind 2 join into one
// polygon, written when the group ends.
std::vector<Pt> PolyPts;
void endPoly() {
  // Cleared first, since this is also called in the middle of a group, when a curve or an open
  // object shows that no polygon is meant; the objects after it are then written one by one.
  S.pLevel = 0;
  if (!PolyPts.empty()) {
    S.objectType = kPolygon;
    describePoly(PolyPts, true);
  }
  PolyPts.clear();
}

// ---- Text lines --------------------------------------------------------------------------

void closeString() {
  if (!S.stringOpen) return;
  PutOutCh('\'');
  EndCommand();
  S.stringOpen = false;
}

void calloutChar(int c) {
  if (!S.calloutDescribed) return;
  // Tabs and line ends have no place in a one-line String and become spaces; other bytes outside
  // printable ASCII are dropped below.
  if (c == 1 || c == 2 || c == 3 || c == 10 || c == 13) c = ' ';
  if (c < 32 || c > 126) return;
  if (!S.stringOpen) {
    StartCommand("String");
    PutOutString(" `");
    S.stringOpen = true;
  }
  PutTextChar(c);
  // Long text is broken after a space, and the next character opens a further String statement of
  // the same TextLine.
  if (c == ' ' && Column > 65 - CommandLevel) closeString();
}

// Opens the TextLine and leaves it open: calloutChar adds the text that follows in the stream, and
// endCallout closes the statement.
void describeCallout() {
  S.objectType = kTextLine;
  StartCommand("TextLine");
  describeStart();
  StartCommand("TLOrigin");
  if (GraphEarlier()) PutOutThous(S.calloutOrigin.x), PutOutThous(S.calloutOrigin.y);
  else putPoint(S.calloutOrigin.x, S.calloutOrigin.y);
  EndCommand();
  PutKeyword("TLAlignment", S.calloutAlign == 1 ? "Right" : S.calloutAlign == 2 ? "Center" : "Left");
  GraphPutFont();
  S.calloutDescribed = true;
}

void endCallout() {
  if (!S.calloutDescribed) return;
  closeString();
  EndCommand();
  S.calloutDescribed = false;
  S.inCallout = false;
  GraphCalloutFonts(false);
}

// ---- Text rectangles ---------------------------------------------------------------------

// A text rectangle of the frame and the flow its text is written in; the
// text follows up to the callout's end, which the flow writer stops at.
void describeTextRect() {
  // The place where the text begins, taken before anything is read ahead; GraphAddTextFlow gets it
  // and the flow is written from there.
  const long content = Itell();
  const int cols = std::clamp(S.mpCols, 1, 20);
  int64_t width = int64_t(S.mpR) - S.mpL;
  // Two columns in 6000 with a gutter of 300 are (6000 - 300) / 2 = 2850 wide each.
  if (cols >= 2) width = (width - int64_t(cols - 1) * S.mpGutter) / cols;
  if (width < 600) width += 200;
  int64_t height = S.mpHigh;
  if (height <= 0) {
    // No height given: a line of text at least.
    int chars = 0, lines = 1;
    const long back = Itell();
    const int done = Done;
    while (!Done && ErrType == 0) {
      const int c = GetIn();
      if (Done) break;
      if (c == 0) {
        if (!VdReadRecord() || CCode1 == CALLOUT || CCode1 == FRAMETYP) break;
        if (CCode1 == PARSTART) lines++;
        while (CCode1 == VDUNICOD && VdReadUnicode() > 0)
          if (++chars * 69 >= width) lines++, chars = 0;
        continue;
      }
      if (c == 13 || ++chars * 69 >= width) lines++, chars = 0;
    }
    Iseek(back);
    Done = done;
    height = std::max<int64_t>(int64_t(lines) * 167, 167);
  }
  // Low rectangles get some room to spare, the lowest the most: one counted line of 167 becomes
  // 242.
  if (height <= 99) height += 150;
  else if (height <= 149) height += 100;
  else if (height <= 249) height += 75;
  int64_t x = S.calloutOrigin.x, y = S.calloutOrigin.y;
  if (S.rotation == 0) {
    if (x < -12000) x -= int64_t(S.mpWide) - 24000;
    else if (x < -1000) x -= int64_t(S.mpWide) / 2 - 12000;
    x += S.mpL, y += S.mpT;
  }
  int id = GraphAddTextFlow(content);
  S.objectType = kTextRect;
  for (int col = 0; col < cols; col++) {
    StartCommand("TextRect");
    PutNumArg("ID", id);
    const int saved = S.border;
    // The rectangle itself is written without a pen; the border is put back afterwards because
    // objects that follow may rely on it.
    S.border = 0;
    describeStart();
    S.border = saved;
    putShapeRect("ShapeRect", clamp32(x + (width + S.mpGutter) * col), clamp32(y), clamp32(width),
                 clamp32(col == 0 ? height + 5 : height));
    if (col + 1 < cols) {
      // Only the first column has a place in the stream. The others get a flow number with -1 and
      // are tied on by TRNext, and the number becomes the ID of the next turn.
      const int next = GraphAddTextFlow(-1);
      PutNumArg("TRNext", next);
      id = next;
    }
    EndCommand();
  }
  S.rotation = 0;
  // The text is the flow's: passed over here, its frames noted so that the
  // AFrames written now hold them too; a frame's own callouts end nothing.
  int noted = 0;
  while (NextRecord()) {
    if (CCode1 == CALLOUT && VifIsZeroRecord()) break;
    if (CCode1 == FRAMETYP && !VifIsZeroRecord()) {
      if (noted++ < kMaxGroupFrames) noteFrame(Itell(), 8);
      SkipControl();
    }
  }
}

// ---- Frames ------------------------------------------------------------------------------

// The extent of the outermost frame's objects, read ahead without consuming,
// and the frame's size and origin fitted to it.
void scanFrame() {
  const long back = Itell();
  const int done = Done;
  // The lower limits start at 32000, which afterwards still stands for "no point found" and
  // becomes 0.
  int64_t minX = 32000, minY = 32000, maxX = 0, maxY = 0;
  int depth = 0;
  bool firstPoint = true, inObj = false, objFirst = false, centred = false;
  int closed = 0, sizes = 0;
  Pt first{};
  while (NextRecord()) {
    const bool zero = VifIsZeroRecord();
    if (CCode1 == FRAMETYP) {
      if (zero) {
        // Nested frames raise the depth, so only the end record met at depth 0 is this frame's
        // own.
        if (depth-- == 0) break;
      } else {
        depth++;
      }
    } else if (CCode1 == HOFCONT) {
      break;
    } else if (CCode1 == GROBJECT) {
      inObj = !zero, objFirst = true, closed = 0, sizes = 0;
    } else if (CCode1 == GRCLOSED) {
      closed = BControl;
      if (closed == 3 || closed == 5 || closed == 6) centred = true;
    } else if (CCode1 == GRPOINT) {
      const Pt p{int32_t(LControl), YControl};
      // The first point is the frame's own position and says nothing about its objects.
      if (firstPoint) {
        firstPoint = false;
        continue;
      }
      if (!inObj || closed == 2) continue;
      if (objFirst) first = p, objFirst = false;
      // For these closed values the point is a centre. It is kept as the base for the size record
      // but does not count towards the extent.
      if (closed == 3 || closed == 5 || closed == 6) continue;
      minX = std::min<int64_t>(minX, p.x), minY = std::min<int64_t>(minY, p.y);
      maxX = std::max<int64_t>(maxX, p.x), maxY = std::max<int64_t>(maxY, p.y);
    } else if (CCode1 == GRSIZE && inObj && !objFirst && sizes++ == 0) {
      maxX = std::max<int64_t>(maxX, int64_t(first.x) + LControl);
      maxY = std::max<int64_t>(maxY, int64_t(first.y) + YControl);
    } else if (CCode1 == CALLOUT && BControl == 3) {
      objFirst = true, inObj = true;
    } else if (CCode1 == VIF_EXTENDED && CCode2 == CAPTION && BControl == 2) {
      // Captions and the objects of a border are passed over whole, as their points are not part
      // of the drawing.
      SkipControl();
    } else if (CCode1 == OBJ_BORD && !zero) {
      SkipControl();
    }
  }
  Iseek(back);
  Done = done;
  if (minX == 32000) minX = 0;
  if (minY == 32000) minY = 0;
  // A clipped frame keeps its size, and its objects keep their places.
  if (S.clip) {
    S.minX = S.minY = 0;
    return;
  }
  const GraphPage pg = GraphPageNow();
  int64_t W = maxX - minX, mx = minX;
  // Drawings wider than the page less 100 are cut evenly on both sides: on a page of 8500 an
  // extent of 9000 from 0 becomes 8400 beginning at 300.
  if (W > int64_t(pg.width) - 100) mx = minX + (W - (pg.width - 100)) / 2, W = pg.width - 100;
  if (S.widthToCompute) {
    S.frameWide = clamp32(W + 100), mx -= 50;
  } else if (W > S.frameWide) {
    S.frameWide = clamp32(W < 7500 ? W + 100 : W);
    if (W < 7500) mx -= 50;
  } else if (maxX - mx > S.frameWide) {
    // The objects fit but reach over the right edge, so the origin moves until the last one ends
    // at it.
    mx = maxX - S.frameWide;
  } else if (mx > 0) {
    S.frameWide = clamp32(int64_t(S.frameWide) + 300);
    mx = mx > 150 ? mx - 150 : 0;
  }
  // From here H is the objects' height, m the origin to be taken off and F the frame's height; the
  // cases below adjust them together.
  int64_t H = maxY - minY, m = minY, F = S.frameHigh;
  const int64_t textArea = int64_t(pg.height) - pg.tmargin - pg.bmargin;
  if (H > textArea && textArea > 0) m += (H - textArea) / 2, H = textArea;
  if (H < F) {
    if (centred && m >= 1) {
      if ((F - H) / 2 <= m) m -= (F - H) / 2;
      else m /= 2;
    }
    if (m < 0) {
      F -= (F - H) / 2, m -= 50;
    } else if (m < 500 && H < F + 600) {
      // Empty space above the objects is removed: objects from 200 to 2200 in a frame 3000 high
      // give a height of 2700, and the origin stays at 0.
      F = F - 100 - m, H = H + m + 100, m = 0;
    } else if (F - m / 2 > H) {
      F -= m / 2, H += m / 2, m /= 2;
    }
    if (H < F - 1000) F -= 600;
    else if (H < F - 750) F -= 400;
    else if (H < F - 500) F -= 200;
  } else if (S.heightToCompute) {
    // Without a given height the frame takes 50 above and below: objects from 200 to 1200 give a
    // height of 1100 and an origin of 150.
    F = H + 100, m -= 50;
  } else if (H == F) {
    if (m >= 1) {
      m -= m > 600 ? 100 : m > 400 ? 75 : m > 200 ? 50 : 0;
      if (F > m + H) F = m + H + 100;
    }
  } else if (H < 400 && centred) {
    F = H + 800, m -= m > 300 ? 200 : m > 100 ? 75 : 0;
  } else if (H >= 600 || !centred) {
    F = H + 100, m -= 50;
  } else {
    F = H + 500, m -= m > 200 ? 100 : m > 100 ? 75 : 0;
  }
  S.frameHigh = clamp32(F);
  S.minX = clamp32(mx);
  S.minY = clamp32(m);
}

// The frame's own statements, once, when its first group starts or at its end.
void describeGFrame() {
  if (S.described) return;
  S.described = true;
  // What was written for an enclosing frame does not count here, so the memory is cleared and the
  // first object states its properties again.
  S.lastPen = S.lastDash = S.lastWidth = S.lastFill = S.lastHead = S.lastTail = -99;
  S.lastColor[0] = 0;
  S.xoff = S.yoff = S.frameRotation = 0;
  const GraphPage pg = GraphPageNow();
  if (S.fLevel == 0) {
    scanFrame();
    const int pen = S.penOff ? 15 : pattern(S.border);
    PutNumArg("Pen", pen);
    PutPtsArg("PenWidth", S.thickness);
    PutNumArg("Fill", pattern(S.transparent ? 0 : S.fill));
    if (!GraphEarlier() || GraphVersion() >= 400) PutNamedArg("ObColor", "Black");
    S.lastPen = pen, S.lastWidth = S.thickness;
  } else {
    // A nested frame is an object of the outer one and takes the common properties, group
    // membership included, as a rectangle would.
    S.objectType = kRect;
    describeStart();
  }
  // A frame anchored at its paragraph far to the right is aligned there.
  if (S.anchType == 2 && S.frameAlign < 0) {
    // A frame 2500 wide has a threshold of 1500: at 1800 it is centred, and past the middle of the
    // page it goes to the right. The place is then cleared, since the alignment has replaced it.
    int64_t threshold = S.frameWide < 2000 ? 2250 : S.frameWide < 3500 ? 1500 : 1000;
    if (S.horizRef == 3) threshold += pg.lmargin;
    if (S.frameX > pg.width / 2) S.frameAlign = 1, S.frameX = 0, S.horizRef = 2;
    else if (S.frameX > threshold) S.frameAlign = 2, S.frameX = 0, S.horizRef = 2;
  }
  // Content is moved down by 100, except where a linked file is to fill the frame.
  if (S.linkFile.empty() || S.imageKind < 20) S.yoff = 100;
  S.frameHigh = std::max(S.frameHigh, 175);
  const int64_t textWidth = int64_t(pg.width) - pg.lmargin - pg.rmargin;
  // With columns, a frame wider than a column beside its paragraph cannot
  // stand in the column: it goes below the line or the text runs into it,
  // and it is never cropped.
  const int64_t cols = std::max(1, pg.columns);
  // Text 7000 wide in two columns with a gutter of 300 leaves 3350 for one; a wider frame counts
  // as too wide unless its paragraph itself spans the columns.
  const bool overWide = cols > 1 && !S.straddles &&
                        S.frameWide > (textWidth - (cols - 1) * int64_t(pg.gutter)) / cols;
  if (overWide) S.clip = 0;
  switch (S.anchType) {
    case 1:
      S.frameType = kInline;
      if (overWide) S.frameType = kBelow, S.frameAlign = -1;
      break;
    case 2:
      // A wrap of 3 puts the wide frame below the line; otherwise the text runs into it.
      if (overWide) S.frameType = S.wrap == 3 ? kBelow : kRunInto, S.frameAlign = -1;
      else if (S.horizRef != 3 || S.frameWide > textWidth) S.frameType = kBelow;
      else if (S.frameAlign == 1) S.frameType = kRightT;
      else S.frameType = kLeftT, S.frameAlign = -1;
      // Stands after the choice above and overrides it, because these wrap values ask for text
      // beside the frame.
      if (S.wrap == 2 || (S.wrap >= 4 && S.wrap <= 8)) S.frameType = kRunInto;
      break;
    case 3:
      if (S.wrap == 2) {
        S.frameType = kOutsideT;
        S.frameX -= S.frameWide;
        if (S.frameAlign > 3) S.frameAlign = -1;
      } else if (S.vertAlign == 4 || S.kind == 2) {
        S.frameType = kTop;
      } else if (S.vertAlign == 5 || S.kind == 4) {
        S.frameType = kBottom;
      } else {
        S.frameType = kBelow;
      }
      break;
    default:
      if (S.frameType == kInline && S.frameHigh >= 2000) S.frameType = kRunInto;
      break;
  }
  // A frame with text beside it is not centred: Right takes the place of Center.
  if (S.frameType == kRunInto && S.frameAlign == 2) S.frameAlign = 1;
  if (overWide && S.frameAlign == 2 && (S.frameType == kTop || S.frameType == kBelow || S.frameType == kBottom))
    S.frameAlign = -1;
  // The earlier generation is not given the types behind Far in the list and gets Below for them.
  if (GraphEarlier() && S.frameType > kFar) S.frameType = kBelow;
  putShapeRect("ShapeRect", -S.xoff, -S.yoff, S.frameWide, clamp32(int64_t(S.frameHigh) + S.yoff / 2));
  PutKeyword("FrameType", kFrameTypes[S.frameType]);
  if (S.frameType != kNotAnchored) {
    int align = S.frameAlign < 0 ? 0 : S.frameAlign;
    if (GraphEarlier() && align > 2) align = 0;
    PutKeyword("AnchorAlign", kAlignNames[align]);
  }
  const bool side = S.frameType == kLeftT || S.frameType == kRightT || S.frameType == kInsideT || S.frameType == kOutsideT;
  // Offsets matter for frames beside the text column. A position of zero there counts as not
  // given, and the page's margin is used instead.
  PutThousArg("BLOffset", side ? (S.frameY ? S.frameY : pg.tmargin) : 0);
  PutThousArg("NSOffset", side ? (S.frameX ? S.frameX : pg.lmargin) : 0);
  PutKeyword("Float", S.floating && S.frameType != kInline ? "Yes" : "No");
  // Cropping is kept only for a frame that ends within the text width.
  PutKeyword("Cropped", S.clip && int64_t(S.frameX) + S.frameWide <= textWidth ? "Yes" : "No");
  if (!S.linkFile.empty() && S.imageKind >= 20 && S.fLevel == 0 && !GraphEarlier()) {
    writeFileImport(1);
    // The rest of the frame is the linked file's.
    int depth = 0;
    while (NextRecord()) {
      if (CCode1 == FRAMETYP && VifIsZeroRecord()) {
        if (depth-- == 0) break;
      } else if (CCode1 == FRAMETYP) {
        depth++;
      }
    }
    S.fLevel = -1;
  }
}

void resetFrameState(int kind) {
  S = State{};
  S.kind = kind;
  // The frame itself starts without a border, while its objects start with 13, which beginObject
  // sets.
  S.border = 0;
  S.xFill = 8;
  PolyPts.clear();
}

void storeColor(uint32_t v) {
  int r = 0, g = 0, b = 0;
  IdentifyRgbColor(v, &r, &g, &b);
  char tag[kColorTagMax + 1];
  RetrieveColorTag(tag, r, g, b, 100);
  // Flag bits in the value tell what the colour is for, and the line is tested first; a text
  // colour is left to the font code.
  if (v & VIFCOLOR_LINE) snprintf(S.lineColor, sizeof S.lineColor, "%s", tag);
  else if (v & VIFCOLOR_FILL) snprintf(S.fillColor, sizeof S.fillColor, "%s", tag);
  else if (v & VIFCOLOR_TEXT) GraphFontRecord();
}

void processExtended() {
  const int32_t v = LControl;
  switch (CCode2) {
    case HORIZREF: S.horizRef = v; break;
    case VERTREF: S.vertRef = v; break;
    case XFPATTRN: S.xFill = v; break;
    case WRAP:
      // Smaller wrap values leave an earlier one standing.
      if (v >= 2) S.wrap = v;
      break;
    case EOLSTYLE: S.eolHead = v, S.eolTail = YControl; break;
    case ANCHTYPE:
      S.anchType = v;
      // Top and Bottom may already have been set by an alignment record and are kept.
      if (v == 3 && S.frameType != kTop && S.frameType != kBottom) S.frameType = kBelow;
      break;
    case CLIPPING: S.clip = v != 0; break;
    case CAPTION:
      if (v == 1) S.inCaption = true;
      else if (v == 2) S.inCaption = false, SkipControl();
      break;
    case LINKPROP:
      if (v >= 20) S.imageKind = v;
      break;
    case LINKFILE: S.linkFile = SControl; break;
    default: break;
  }
}

void setAlignment(int v) {
  // The same record serves three purposes: before a text line is opened it aligns that line,
  // before the first group it places the frame, and later it is ignored.
  if (S.inCallout && !S.calloutDescribed) {
    S.calloutAlign = v < 3 ? v : 0;
    return;
  }
  if (!S.frameStarting) return;
  if (v <= 2) S.frameAlign = v;
  else if (v == 17) S.frameAlign = 3;
  else if (v == 18) S.frameAlign = 4;
  else if (v >= 4 && v <= 6) {
    // Whether the vertical values 4 to 6 set the frame type at once or are just noted depends on
    // the anchor type, so the result depends on the anchor record coming first.
    if (S.anchType == 3) S.frameType = v == 4 ? kTop : v == 5 ? kBottom : kBelow;
    else S.vertAlign = v;
  } else if (v == 8) {
    if (S.frameType == kNotAnchored) S.frameType = kInline;
  } else if (S.frameType == kNotAnchored) {
    S.frameType = kBelow;
  }
}

// The page value of a text rectangle that a page record gives.
int32_t* textRectPage(int code) {
  switch (code) {
    case PAGEHIGH: return &S.mpHigh;
    case PAGEWIDE: return &S.mpWide;
    case TMARGIN: return &S.mpT;
    case BMARGIN: return &S.mpB;
    case LMARGIN: return &S.mpL;
    case RMARGIN: return &S.mpR;
    default: return &S.mpGutter;
  }
}

// The records of one frame, from just after its opening record to its end.
void readGraphicInput() {
  while (!Done && ErrType == 0) {
    const int c = GetIn();
    if (Done) break;
    if (c != 0) {
      // Text counts only inside an open text line; elsewhere in a frame it is passed over.
      if (S.calloutDescribed) calloutChar(c);
      continue;
    }
    if (!VdReadRecord()) break;
    const bool zero = VifIsZeroRecord();
    const int b = BControl;
    const int v = int16_t(IControl);
    if (CCode1 == VIF_EXTENDED) {
      processExtended();
      continue;
    }
    switch (CCode1) {
      case FONTATTR:
      case FONTNAME:
      case FONTSIZE:
      case UNDERSCR:
      case STRIKOUT: GraphFontRecord(); break;
      case VDUNICOD:
        for (long ch; (ch = VdReadUnicode()) > 0;) calloutChar(ch < 127 ? int(ch) : '?');
        break;
      case COLOR: storeColor(uint32_t(LControl)); break;
      case ALIGNTYP:
        if (!S.inCaption) setAlignment(b);
        break;
      case FRAMETYP:
        if (!zero) {
          // The outer frame's statements must be out before the nested Frame opens inside it; if
          // they were written before, the call does nothing.
          describeGFrame();
          if (S.fLevel < 0) return;
          S.fLevel++;
          S.firstPoint = true;
          S.described = false;
          StartCommand("Frame");
        } else {
          if (!S.described) describeGFrame();
          if (S.fLevel < 0) return;
          // Groups left open at a frame's end are written while its statement is still open, and
          // do not carry over into the outer frame.
          if (!S.openGroups.empty()) describeGroups(), S.groups.clear(), S.openGroups.clear();
          if (S.fLevel == 0) return;
          EndCommand();
          S.fLevel--;
          // The outer frame was described before this one was opened, so the flag is set back for
          // it.
          S.described = true;
        }
        break;
      case GROUPTYP:
        if (b == 1 || b == 2) {
          // The first group ends the frame's own settings. If it is of kind 1 it merely encloses
          // the drawing and is not opened as a group; its end record later finds no open group and
          // does nothing.
          if (!S.described) {
            describeGFrame();
            if (S.fLevel < 0) return;
            S.frameStarting = false;
            if (b == 1) break;
          }
          // A group of kind 2 is first tried as one polygon. Its place is kept so that it can be
          // read again, and polyRestarted stops a second try at the same place.
          if (b == 2 && S.pLevel == 0 && Itell() != S.polyRestarted) {
            S.pLevel = 1;
            S.polyStart = Itell();
            PolyPts.clear();
          } else if (b == 2 && S.pLevel == 0) {
            beginGroup();  // read again as a group of separate objects
          } else if (S.pLevel > 0) {
            S.pLevel++;
          } else {
            beginGroup();
          }
        } else if (S.pLevel > 0) {
          // Nested groups inside a polygon group are only counted; the polygon is written at the
          // end of the outermost.
          if (--S.pLevel == 0) endPoly();
        } else {
          endGroup();
        }
        break;
      case GROBJECT:
        if (!zero) beginObject();
        else endObject();
        break;
      case CALLOUT:
        if (b == 1) {
          S.inCallout = true, S.originSet = false;
          S.calloutAlign = 0;
          GraphCalloutFonts(true);
        } else if (b == 3) {
          S.inTextRect = true, S.originSet = false;
          S.mpWide = S.mpHigh = S.mpL = S.mpR = S.mpT = S.mpB = S.mpGutter = 0;
          S.mpCols = 1;
        } else if (b == 2) {
          // Value 2 comes between the description and the text, so the statement can now be
          // written; a text rectangle passes over its own text in the call, up to the closing
          // record.
          if (S.inTextRect) {
            S.inTextRect = false;
            describeTextRect();
          } else if (S.inCallout) {
            describeCallout();
          }
        } else if (b == 0) {
          endCallout();
        }
        break;
      case BORDER: S.border = b >= 21 ? 17 : b; break;
      case PATTERN: S.fill = b >= 21 ? 13 : b; break;
      case GRPOINT: {
        const int32_t x = LControl, y = YControl;
        if (S.firstPoint) {
          S.firstPoint = false;
          if (S.fLevel == 0) S.frameX = x, S.frameY = y;
          break;
        }
        if (S.frameStarting && !S.inObject && !S.inCallout && !S.inTextRect) break;
        if ((S.inCallout || S.inTextRect) && !S.originSet) {
          S.calloutOrigin = {clamp32(int64_t(x) - S.minX), clamp32(int64_t(y) - S.minY)};
          S.originSet = true;
          break;
        }
        if (!S.inObject) break;
        if (S.pLevel > 0 && S.inObject && ((S.curved && S.closed == 1) || S.imageKind) && S.polyStart > 0) {
          // A curved closed object or a picture is no side of a polygon: the
          // group is read again from its start as a group of separate objects.
          S.polyRestarted = S.polyStart;
          // Nothing of the polygon has been written yet, so dropping its points is enough. The
          // place lies behind the group's opening record, which will not be read again, and so the
          // group is opened here by hand.
          S.pLevel = 0;
          S.inObject = false;
          PolyPts.clear();
          Iseek(S.polyStart);
          Done = 0;
          beginGroup();
          break;
        }
        if (S.pLevel > 0) {
          const Pt p{clamp32(int64_t(x) - S.minX), clamp32(int64_t(y) - S.minY)};
          if (int(PolyPts.size()) < kMaxPoints && (PolyPts.empty() || PolyPts.back() != p)) PolyPts.push_back(p);
          break;
        }
        if (S.starting) describeObject();
        putOutPoint(x, y);
        break;
      }
      case GRSIZE:
        if (S.inCaption) break;
        // A size belongs to the frame, a text rectangle, a rounded rectangle or an arc, by what is
        // open. A rounded rectangle's sides come first and its corner second; its type is known
        // here because its first point came before.
        if (S.frameStarting && !S.inObject && !S.inTextRect && !S.inCallout) {
          S.frameWide = LControl, S.frameHigh = YControl;
        } else if (S.inTextRect) {
          S.mpWide = LControl, S.mpHigh = YControl, S.mpR = LControl, S.mpB = YControl, S.mpL = S.mpT = 0;
        } else if (S.objectType == kRoundRect && S.sizes == 0) {
          S.rrW = LControl, S.rrH = YControl, S.sizes++;
        } else {
          S.arcW = LControl, S.arcH = YControl, S.sizes++;
        }
        break;
      case GRSCALE: S.startAngle = LControl, S.endAngle = YControl; break;
      case GRROTATE: S.rotation = v; break;
      case GRTHICK:
        // A thickness of 8 gives 100. Zero turns the pen off, and the width kept is then the usual
        // 100.
        if (v == 0) S.penOff = true, S.thickness = 100;
        else S.penOff = false, S.thickness = clamp32(int64_t(v) * 25 / 2);
        break;
      case TINTVAL:
        // A tint of zero means no fill at all; another value turns the fill on again.
        if (b) S.tint = b, S.transparent = false;
        else S.transparent = true;
        break;
      case LINEPROP: {
        // 8 to 10 choose dashes 0 to 2 and 15 to 23 dashes 0 to 8; 24 and above count as 8, which
        // is solid.
        int p = b >= 24 ? 8 : b;
        if (p == 2) {
          S.curved = true;
          if (S.pLevel > 0 && S.closed != 1) endPoly();
        } else if (p >= 8 && p <= 10) {
          S.lineStyle = p - 8;
        } else if (p >= 11 && p <= 14) {
          S.lineStyle = 0;  // no dash pattern of their own: solid
        } else if (p >= 15 && p <= 23) {
          S.lineStyle = p - 15;
        }
        break;
      }
      case GRCLOSED:
        S.closed = b;
        // An open straight object cannot be a side of a polygon, so what was gathered is written
        // and the group goes on as separate objects.
        if (S.pLevel > 0 && b != 1 && !S.curved) endPoly();
        // Given after its points, the value makes a curved object a spline.
        if (S.curved && !S.points.empty()) S.spline = true;
        break;
      case FRAMPROP:
        if (b == 1) S.imageKind = 0;
        else if (b == 2 || b == 9) S.imageKind = b;
        else if (b == 7) S.heightToCompute = true;
        else if (b == 8) S.widthToCompute = true;
        else if (b >= 20) S.imageKind = b;
        break;
      case GRFILE: S.graphicsFile = SControl; break;
      case PAGEHIGH:
      case PAGEWIDE:
      case TMARGIN:
      case BMARGIN:
      case LMARGIN:
      case RMARGIN:
      case PGUTTER:
        if (S.inTextRect) *textRectPage(CCode1) = SetThousValue(2);
        break;
      case PCOLUMN:
        if (S.inTextRect) S.mpCols = std::max(1, b);
        break;
      case PAGEPROP:
        if (b == 5 || b == 6) S.floating = b == 6;
        break;
      case TBLOBJ:
      case OBJ_BORD:
        // The objects in here belong to a table or border and would otherwise be drawn as the
        // frame's own.
        if (!zero) SkipControl();
        break;
      case HOFCONT:
        if (zero) return;
        break;
      case SPECIALC:
        if (S.calloutDescribed) {
          static const struct {
            int v;
            char c;
          } kSpec[] = {{1, '1'}, {19, '2'}, {4, '3'}, {6, '4'}, {7, '5'}, {8, '6'}, {10, '7'}, {11, '8'}, {12, '9'}};
          char ch = ' ';
          // Codes that are not listed become a space: 19 gives the digit 2, 5 gives a blank.
          for (auto s : kSpec)
            if (s.v == b) ch = s.c;
          calloutChar(ch);
        }
        break;
      case PROGSPEC:
        if (S.imageKind == 2) S.progSpecs++;
        break;
      default: break;
    }
  }
}

}  // namespace

// ---- Interface ---------------------------------------------------------------------------

void GraphReset() {
  framesLL.clear();
  frameAt.clear();
  FrameNum = 1000;
  GroupNum = 3000;
  FramesWritten = 0;
  Support = 0;
  RefCounter = 0;
  S = State{};
  PolyPts.clear();
}

void GraphSupport(int32_t flags) { Support |= flags; }

bool GraphFramesWritten() { return FramesWritten != 0; }


// Looks ahead through the frame's own settings, up to its first content or its end, and puts place
// and current record back, so the caller goes on as if nothing had been read. An inline anchor
// cancels wrapping, and a wrap of 3 is none.
bool GraphFrameHasWrapping(int& height) {
  const SavedRecord saved;
  const long back = Itell();
  const int done = Done;
  bool wraps = false, toCompute = false;
  int32_t sizeY = -1;
  while (NextRecord()) {
    if (CCode1 == FRAMETYP || CCode1 == GROUPTYP || CCode1 == GROBJECT || CCode1 == HOFCONT) break;
    if (CCode1 == GRSIZE) sizeY = YControl;
    else if (CCode1 == FRAMPROP && BControl == 7) toCompute = true;
    else if (CCode1 == VIF_EXTENDED && CCode2 == WRAP && LControl >= 2 && LControl != 3) wraps = true;
    else if (CCode1 == VIF_EXTENDED && CCode2 == ANCHTYPE && LControl == 1) {
      wraps = false;
      break;
    }
  }
  // A height still to be computed is taken as 1000 when no size is given; otherwise a missing size
  // counts as 0.
  height = toCompute && sizeY <= 0 ? 1000 : std::max<int32_t>(sizeY, 0);
  Iseek(back);
  Done = done;
  saved.restore();
  return wraps;
}

// Gives the number by which the text names its frame, 0 when the list takes no more frames, and -1
// when the entries for this place have been used up by earlier readings.
int GraphNoteFrame(long position, int kind, bool straddles) {
  FrameEntry* f = noteFrame(position, kind);
  if (!f) return 0;
  // A frame is anchored once: contents read again name the frame noted for
  // that reading, or none.
  for (size_t i : frameAt[position])
    if (!framesLL[i].referenced) {
      f = &framesLL[i];
      break;
    }
  if (f->referenced) return -1;
  f->referenced = true;
  f->straddles = straddles;
  return f->id;
}

void GraphNoteFramesOfGroup(int code, int kind, bool again) {
  const SavedRecord saved;
  const long back = Itell();
  const int done = Done;
  // Groups of the same code may be nested, so the depth finds the end that belongs to the one
  // being read.
  int depth = 0, noted = 0;
  while (NextRecord()) {
    if (CCode1 == code) {
      // A note's contents end at a record of no value or a value below 1.
      if (!VifIsZeroRecord() && (code != FTNCONT || int16_t(IControl) > 0)) depth++;
      else if (depth-- == 0) break;
    } else if (CCode1 == FRAMETYP && !VifIsZeroRecord()) {
      if (noted++ < kMaxGroupFrames) noteFrame(Itell(), kind, again);
      // Frames inside this frame are skipped: they are written within it and get no entry of their
      // own.
      SkipControl();
    }
  }
  Iseek(back);
  Done = done;
  saved.restore();
}

void GraphPutFrames() {
  StartCommand("AFrames");
  const long back = Itell();
  const int done = Done;
  // The text rectangles of a frame note the frames in their text: written
  // behind the others while the list is open.
  for (size_t n = 0; n < framesLL.size(); n++) {
    if (ErrType) break;
    // A copy, not a reference: adding an entry can move the vector while this one is in use.
    const FrameEntry f = framesLL[n];
    StartCommand("Frame");
    PutNumArg("ID", f.id);
    // Statements left open by a frame that broke off are closed down to this level, so the next
    // Frame begins at the right depth.
    const int level = CommandLevel;
    if (Iseek(f.position) == 0) {
      Done = 0;
      resetFrameState(f.kind);
      S.straddles = f.straddles;
      readGraphicInput();
      // A frame without groups or a proper end has not been described yet, and its statement needs
      // at least its place and size.
      if (!S.described) describeGFrame();
      if (S.calloutDescribed) endCallout();
      if (!S.openGroups.empty()) describeGroups();
    }
    while (CommandLevel > level) EndCommand();
    EndCommand();
  }
  // Closes the list: a frame noted later could no longer be written.
  FramesWritten = 1;
  EndCommand();
  Iseek(back);
  Done = done;
}

// Builds the same kind of inset as embedEpsi, but as a string and without regard to the lines of
// the file: a line's end is a byte like others and goes out as 0A. A file that cannot be opened
// gives just the opening and closing lines.
std::string EmbedInsetText(const char* inset, const char* path) {
  std::string out = std::string("=") + inset + "\n&%v\n";
  FILE* f = VdOpenRegular(path, false);
  if (f) {
    std::string line = "&";
    bool hexMode = false;
    uint8_t buf[255];
    size_t n;
    auto flush = [&](bool force) {
      // Lines are broken once they pass 76 characters; a lone "&" is not written.
      if (line.size() > 76 || (force && line.size() > 1)) {
        if (force && hexMode) line += "\\x", hexMode = false;
        out += line;
        out += '\n';
        line.assign(1, '&');
      }
    };
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
      for (size_t i = 0; i < n; i++) {
        const uint8_t c = buf[i];
        const bool printable = c >= 32 && c <= 126;
        // Written whenever a byte is of the other kind than the last, for going into hexadecimal
        // and for coming out.
        if (printable == hexMode) line += "\\x", hexMode = !hexMode;
        if (printable) {
          line += char(c);
          if (c == '\\') line += '\\';
        } else {
          line += Hex(c).s;
        }
        flush(false);
      }
    }
    flush(true);
    fclose(f);
  }
  return out + "=EndInset\n";
}

// Turns a path into MIF's device-independent form: /a/../b becomes the root, component a, one step
// up and component b. Doubled slashes leave empty parts, which are skipped.
std::string DevicePath(const std::string& path) {
  std::string out;
  size_t at = 0;
  if (!path.empty() && path[0] == '/') out += "<r\\>", at = 1;
  while (at < path.size()) {
    const size_t end = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, end - at);
    if (part == "..") out += "<u\\>";
    else if (!part.empty()) out += "<c\\>" + part;
    at = end + 1;
  }
  return out;
}

std::string MoveSideFile(const std::string& path, const std::string& target, int& counter, const char* ext) {
  // The output's name is looked for behind the last slash, and behind a colon only if there is no
  // slash.
  size_t cut = target.find_last_of('/');
  if (cut == std::string::npos) cut = target.find_last_of(':');
  std::string stem = cut == std::string::npos ? target : target.substr(cut + 1);
  if (size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // The counter grows by 10 for each name taken, in the caller's variable too. A picture
  // /tmp/vdimage1 with output manual.mif, counter 3 and ending ras becomes /tmp/manual3.ras, or
  // /tmp/manual13.ras if that exists.
  for (int tries = 0; tries < 1000; tries++, counter += 10) {
    const std::string name = dir + stem + std::to_string(counter) + "." + ext;
    // Nothing is ever replaced: an existing name gives the next.
    if (VdMoveSideFile(path.c_str(), name.c_str())) return name;
    // Only a name already taken is worth another try; the empty string tells the caller that the
    // file was not moved.
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace mifw
