// Placed objects through the dump: every kind, linked and embedded (with a nested
// document), the older one-line record and the size levels, loaded and saved again to
// the same text; the objects' applications answered by a recording stand-in; bad
// object lines reported without harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumptext.h"
#include "docpos.h"
#include "objgeom.h"
#include "objlist.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssobj.h"
#include "ssunits.h"

namespace {

const char* const kHead = "*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT\n";
const char* const kTail = "*END SPREADSHEETS\n";

// The owning applications: each instance gets a number, every document measures
// 2000 by 1000 mils, and the calls are recorded.
std::vector<std::string> gCalls;
int standIn(const char* name, uintptr_t* result, uintptr_t) {
  gCalls.emplace_back(name);
  const std::string n = name;
  if (n == "ss_insert_inset$") {
    // [filter macro, macro, application type, descriptor [type, instance]]
    KelData info = KvAddDataToArray(KvMakeArray(2), 1, KvMakeIntData(int(gCalls.size())));
    *result = KvAddDataToArray(KvMakeArray(4), 3, info);
    return 0;
  }
  if (n == "measure_inset_object$") {
    // [units (mils), [width, height]]
    KelData units = KvAddDataToArray(KvMakeArray(1), 0, KvMakeIntData(1000));
    KelData size = KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, KvMakeIntData(2000)), 1, KvMakeIntData(1000));
    *result = KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, units), 1, size);
    return 0;
  }
  if (n == "ss_ins_read_file$" || n == "ss_ins_read_buffer$" || n == "destroy_graphic$" || n == "wp_destory_instance$" ||
      n == "ssx_destroy$" || n == "destroy_builder@")
    return 0;
  return KEL_NO_SUCH_FUNCTION;
}

// A long line as the writer folds it: 80 characters, then continuation lines that
// begin with a blank.
std::string folded(const std::string& line) {
  std::string out = line.substr(0, 80);
  for (size_t at = 80; at < line.size(); at += 79) out += "\n " + line.substr(at, 79);
  return out + "\n";
}

struct StandIn {
  KelInterpreter before = KelSetInterpreter(standIn);
  StandIn() { gCalls.clear(); }
  ~StandIn() { KelSetInterpreter(before); }
};

// A document with one object of every kind, placed through the record.
void fill(SSX* ctx) {
  struct {
    const char* name;
    uint32_t kind;
    const char* path;
  } objs[] = {
      {"Pie", SSOBJ_CHART, nullptr},         {"Logo", SSOBJ_GRAPHICS, "pictures/logo.kg"},
      {"Inner", SSOBJ_GRAPHICS, nullptr},    {"Go", SSOBJ_BUTTON, nullptr},
      {"Face", SSOBJ_BUTTON, "face.kg"},     {"Beep", SSOBJ_AUDIO, "beep.au"},
      {"Sub", SSOBJ_SHEET, "sub.ks"},        {"Note", SSOBJ_DEDIR, "note.kw"},
      {"Query", SSOBJ_DATA, "q.kq"},         {"Form", SSOBJ_BUILDER, "f.kb"},
      {"Eq", SSOBJ_EQUATION, "e.kw"},        {"Page", SSOBJ_HTML, "p.html"},
      {"Other", SSOBJ_BUILDER2, "o.kx"},
  };
  mkplate(ctx, 1);
  int row = 1;
  for (const auto& o : objs) {
    const bool linked = o.path && o.kind != SSOBJ_BUTTON;
    SSObj* obj = SSCreateObj(ctx, o.name, o.kind, o.path, linked ? 1 : 0, o.kind == SSOBJ_SHEET ? 1 : 0);
    ASSERT_NE(obj, nullptr);
    obj->rng = Rng{row, row + 2, 1, obj->rng.sheet1, 3, obj->rng.sheet1};
    obj->topXOff = 0.25;
    obj->botYOff = 0.5;
    const uint32_t view = ssMainViewOfSheet(ctx, obj->rng.sheet1);
    ssUpdateRowColDocPosition(ctx, view);
    int32_t x = 0, y = 0;
    ssObjGetXYIn(ctx, view, obj, &x, &y);
    obj->x = x;
    obj->y = y;
    obj->width = 96;
    obj->height = 48;
    obj->srcWidth = obj->dstWidth = 1000;
    obj->srcHeight = obj->dstHeight = 500;
    obj->docType = uint16_t(200 + row);
    obj->appType = uint16_t(ssAppTypeFromObjType(int(o.kind)));
    obj->placed = 1;   // as a command places it
    row += 3;
  }
  SSObj* go = GetNamedObj(ctx, "Go");
  go->title = ssObjStrCopy(ctx, "Press here");
  go->macro = ssObjStrCopy(ctx, "on_go");
  SSObj* face = GetNamedObj(ctx, "Face");
  ssObjSetButtonKind(face, 2);
  SSObj* inner = GetNamedObj(ctx, "Inner");
  const std::string doc = "*BEGIN GRAPHICS VERSION=430/320 ENCODING=7BIT\nsome drawing\n*END GRAPHICS\n";
  ssSetObjBuffer(ctx, inner, doc.data(), doc.size());
  inner->flags[0] |= OBJ_F1_LOCKED;
  inner->flags[2] |= OBJ_F3_PROPORTIONAL;
  inner->filterMacro = ssObjStrCopy(ctx, "gr_filter");
  KvFreeData(inner->sourceInfo);
  inner->sourceInfo = KvMakeStrData(6, "OLE_VI");
  ssObjSetProperty(GetNamedObj(ctx, "Logo"), 2);
}

TEST(DumpObjects, EveryKindSavesLoadsAndSavesToTheSameText) {
  DumpDoc a;
  fill(a.ctx);
  const std::string first = keptDump(a.ctx);
  for (const char* line : {"Graphic Obj Start: ~Pie~", "Object Type: Builder", "Object Path: pictures/logo.kg",
                           "Object Title: ~Press here~", "Object Button Type : 2", "Object KelMacro: on_go",
                           "Object Filter Macro: gr_filter", "Object Property: ~Don't move or resize with cells~",
                           "Object Attrs: Hidden:0, Locked:1, Print:1, Link:0, NoBorder:0",
                           "Top Corner A:B2 xoff = 0.250000 yoff = 0.000000", "Object Plane: B:",
                           "Object_Source_Info: \"OLE_VI\"", "*BEGIN GRAPHICS VERSION=430/320 ENCODING=7BIT",
                           "some drawing"})
    EXPECT_NE(first.find(std::string(line) + "\n"), std::string::npos) << line;
  DumpDoc b;
  ASSERT_EQ(b.load(first), 0);
  EXPECT_TRUE(b.errors().empty()) << b.errors().front();
  EXPECT_EQ(ssGetAllPlatesObjects(b.ctx), 13);
  const SSObj* inner = GetNamedObj(b.ctx, "Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(inner->buf), size_t(inner->bufLen)),
            "*BEGIN GRAPHICS VERSION=430/320 ENCODING=7BIT\nsome drawing\n*END GRAPHICS\n");
  EXPECT_EQ(GetNamedObj(b.ctx, "Sub")->rng.sheet1, 1);
  EXPECT_EQ(keptDump(b.ctx), first);
}

TEST(DumpObjects, LoadedObjectsAreStartedMeasuredAndPlaced) {
  StandIn apps;
  DumpDoc a;
  fill(a.ctx);
  const std::string first = keptDump(a.ctx);
  DumpDoc b;
  ASSERT_EQ(b.load(first), 0);
  // Every object but the two buttons whose face is no document has an instance.
  int started = 0;
  for (const std::string& c : gCalls) started += c == "ss_insert_inset$";
  EXPECT_EQ(started, 11);
  const SSObj* logo = GetNamedObj(b.ctx, "Logo");
  EXPECT_GE(logo->instanceId, 0);
  EXPECT_FALSE(logo->flags[0] & OBJ_F1_RELAYOUT);
  // The position lies in the sheet's main view.
  const uint32_t view = ssMainViewOfSheet(b.ctx, 0);
  EXPECT_NE(ssObjGetViewDocPosEntry(b.ctx, view, logo, 0), nullptr);
  EXPECT_EQ(keptDump(b.ctx), first);
}

TEST(DumpObjects, OldOneLineRecordsAndSizeLevels) {
  DumpDoc d;
  const std::string text = std::string(kHead) +
                           folded("Graphic Object:.Graphics. Name:~Old~ Path:~old.kg~ Origin:(1000 500) "
                                  "Size:(2000 1000) Property:~MP~ Macro:~~ Range:A:B2..A:D5 (0.5,0.25)") +
                           folded("Graphic Object:.Button. Name:~Btn~ Path:~Embedded~ Origin:(0 0) Size:(100 100) "
                                  "Property:~P~ Macro:~click~ Range:A:A1 (0,0)") +
                           "Graphic Obj Start: ~Sized~\nObject Type: Graphics\nObject Source Width : 0\n"
                           "Graphic Obj End: ~Sized~\n"
                           "Graphic Obj Start: ~Full~\nObject Type: Graphics\nObject Destination Width : 300\n"
                           "Object Destination Height : 200\nGraphic Obj End: ~Full~\n" +
                           kTail;
  ASSERT_EQ(d.load(text), 0);
  const SSObj* old = GetNamedObj(d.ctx, "Old");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->sizeLevel, SIZE_LEVEL_LINE);
  EXPECT_TRUE(ssObjLinked(old));
  EXPECT_EQ(old->rng.row1, 1);
  EXPECT_EQ(old->rng.col2, 3);
  EXPECT_EQ(old->topXOff, 0.5);
  EXPECT_EQ(old->macro, nullptr);   // only buttons keep their macro
  const SSObj* btn = GetNamedObj(d.ctx, "Btn");
  ASSERT_NE(btn, nullptr);
  EXPECT_STREQ(btn->macro, "click");
  EXPECT_STREQ(btn->title, "Btn");
  EXPECT_EQ(GetNamedObj(d.ctx, "Sized")->sizeLevel, SIZE_LEVEL_NO_SRC);
  EXPECT_EQ(GetNamedObj(d.ctx, "Full")->sizeLevel, SIZE_LEVEL_DST);
  // What the writer makes of them reads back to itself.
  const std::string saved = keptDump(d.ctx);
  DumpDoc e;
  ASSERT_EQ(e.load(saved), 0);
  EXPECT_EQ(keptDump(e.ctx), saved);
}

TEST(DumpObjects, BadObjectLinesAreReportedAndClamped) {
  DumpDoc d;
  const std::string text = std::string(kHead) +
                           "Graphic Object:.Graphics. Name:~Short~\n"
                           "Graphic Obj Start: ~Odd~\nObject Attrs: Hidden:1\n"
                           "Object Width : 99999999999999999999\nTop Corner A:ZZZ99999 xoff = nan yoff = 1e300\n"
                           "Bot Corner A:B2 xoff = 1e308 yoff = -1e308\nObject_Source_Info: no quotes\n"
                           "Object ClipMode: 99\nGraphic Obj End: ~Odd~\n"
                           "Object Type: Chart\n" +
                           kTail;
  ASSERT_EQ(d.load(text), 0);
  EXPECT_GE(d.errors().size(), 3u);
  const SSObj* odd = GetNamedObj(d.ctx, "Odd");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->width, SSxmiltopix(d.ctx, 10000000));   // ten thousand inches at most
  EXPECT_LE(odd->botXOff, 1000);
  EXPECT_GE(odd->botYOff, -1000);
  EXPECT_EQ(GetNamedObj(d.ctx, "Short"), nullptr);
}

}  // namespace
