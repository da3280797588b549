// The DXF reader's own record of one file: the group scanner over the file's
// bytes, the tables, the block table, the extents and scale, and the entity being
// read. Shared by the frame (dxf.cpp) and the entity readers (dxfentities.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cvtutl2.h"

struct GE;
struct CvtState;

namespace dxf {

// Leaves the reader with its status (caught in dxfRead).
struct Failure {
  int status;
};

struct Vec {
  double x = 0, y = 0, z = 0;
};

struct Ltype {
  std::string name;
  int flags = 0, style = 0;
};

struct Layer {
  std::string name;
  int flags = 0, colour = 0, ltype = -1;
};

// The groups common to all entities; only colour, layer and line type are used.
struct Common {
  int colour = -1, layer = 0, ltype = -1;
};

enum Kind { kPolyline, kLine, kCircle, kArc, kSolid, kDimension, kInsert, kText, k3dLine, k3dFace };

// The fields of every entity kind in one record; each kind uses its own.
struct Entity {
  Kind kind = kLine;
  Common common;
  Vec p[4];             // line ends; centre; corners; insertion and alignment point of a text
  double radiusX = 0, radiusY = 0;
  double startAngle = 0, endAngle = 0;
  double height = 0, rotation = 0;
  double startWidth = 0;
  int flags = 0, hjust = 0, attributesFollow = 0;
  int corners = 4;  // of a solid or face: 3 when the fourth is the third
  double scaleX = 1, scaleY = 1;
  std::string text, block;
  std::vector<Vec> vertices;
};

struct Block {
  std::string name;
  Vec base;
  std::vector<Entity> entities;
};

struct Transform {
  Vec insertion, base;
  double scaleX = 1, scaleY = 1, rotation = 0;
  double m00 = 1, m10 = 0, m01 = 0, m11 = 1;
};

enum Mode { kBlockMode = 0, kMeasureMode = 1, kDrawMode = 2 };

struct Reader {
  GE* ge;
  CvtState* st;
  const std::vector<uint8_t>& bytes;
  size_t pos = 0;

  // The current group.
  int code = -1;
  int kind = 0;  // 0 integer, 1 real, 2 string
  long intValue = 0;
  double realValue = 0;
  std::string stringValue;
  bool pushedBack = false;

  std::vector<Ltype> ltypes;
  std::vector<Layer> layers;
  std::vector<Block> blocks;
  int colourIndex[256] = {};  // colour number -> colour-map entry

  double minX = 0, minY = 0, maxX = 0, maxY = 0, scale = 1;
  double unitMils = 0;  // mils a unit by $INSUNITS; 0 when the header names none
  Mode mode = kDrawMode;
  int depth = 0;
  int64_t converted = 0;  // entities measured or drawn, inserts expanded
  bool info = false;
  int indent = 0;

  Reader(GE* g, CvtState* s, const std::vector<uint8_t>& b) : ge(g), st(s), bytes(b) {}

  // The scanner.
  [[noreturn]] void fail(int status) { throw Failure{status}; }
  bool line(std::string* out);
  int group();
  bool is(int c, const char* text) const { return code == c && stringValue == text; }
  void pushBack() { pushedBack = true; }

  // The frame.
  void run();
  void colourMap();
  void header();
  void tables();
  void ltypeTable();
  void layerTable();
  void styleTable();
  void skipTable();
  int findLayer() const;
  int findLtype() const;

  // Sections of entities.
  void blocksSection();
  void entitiesSection();
  void entities(Mode m);
  // The name is a copy: the entity's own groups replace the current group.
  bool readEntity(const std::string name);
  void entityGroups(Entity* e);
  void polyline(Entity* e);
  void attribs(const Entity& insert);
  void finish(Entity& e);
  void convert(const Entity& e);
  void insertBlock(const std::string& name, const Transform& t, int insertColour);
  void grow(double x, double y);
  void countConverted();

  // Drawing.
  int32_t mapX(double x) const;
  int32_t mapY(double y) const;
  Point mapPoint(const Vec& v) const { return {mapX(v.x), mapY(v.y)}; }
  int32_t mapLength(double d) const;
  int32_t textSize(double h) const;
  int colourOf(const Common& c) const;
  int styleOf(const Common& c) const;
  void drawText(const Entity& e, bool attrib);
  void growText(const Entity& e, bool attrib);

  // Info mode.
  void print(const char* label) const;
  void printValue(const char* label, const std::string& v) const;
  void printValue(const char* label, long v) const;
  void printValue(const char* label, double v) const;
  void printValue(const char* label, const Vec& v) const;
  void printEntity(const Entity& e, const char* name) const;
};

// Tenths of a degree clockwise from 12 o'clock of a DXF angle (degrees counter-clockwise from 3 o'clock).
int bearing(double degrees);
// The value of a group 1 with its %% control sequences decoded.
std::string decodeText(const std::string& value);
// The transform's matrix with its own rotation and scales multiplied in.
void insertMatrix(Transform* t);
Vec transformPoint(const Vec& p, const Transform& t);

}  // namespace dxf
