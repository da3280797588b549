/*
 * Builds drawing records byte by byte in memory, walks them and compares the sink calls, in order,
 * with a list of expected strings. The small builders nest: a record's bytes become part of the
 * body of the container around it, so stated lengths come out right unless a test overrides one.
 * Log turns each callback it overrides into one line of text. The cases cover nesting, anchors,
 * property tables, stored pictures and lengths that do not match the data.
 */
#include "xlsdraw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first; bits above 16 are dropped, which Put32 relies on only for its already split
// halves.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A record: version and instance, type, body; statedLength overrides the length.
Bytes Rec(uint32_t ver, uint32_t inst, uint32_t type, const Bytes& body, int64_t statedLength = -1) {
  Bytes r;
  // Version takes the low 4 bits and instance the rest: version 2 with instance 1 gives 0x12.
  Put16(r, ver | inst << 4);
  Put16(r, type);
  // Only the header changes with statedLength; the body keeps its real size, so a record can claim
  // more bytes than follow it.
  Put32(r, statedLength < 0 ? uint32_t(body.size()) : uint32_t(statedLength));
  r.insert(r.end(), body.begin(), body.end());
  return r;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes r;
  for (const Bytes& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}
// Version 15 marks a container. Its length is the sum of its children, headers included: one Sp is
// 16 bytes, so a box around it is 24.
Bytes Box(uint32_t type, std::initializer_list<Bytes> children) { return Rec(15, 0, type, Cat(children)); }
// The shape type travels in the instance field of the header, not in the body.
Bytes Sp(uint32_t shapeType, uint32_t id) {
  Bytes b;
  Put32(b, id);
  Put32(b, 0xA00);
  return Rec(2, shapeType, 0xF00A, b);
}
Bytes Dg() { return Rec(0, 1, 0xF008, Bytes(8, 0)); }

// Types are written less 0xF000 and in decimal, so 0xF004 reads "start 4" and 0xF01E "blip 30".
// The anchor field keeps just the last anchor seen.
struct Log : XlsDrawSink {
  std::vector<std::string> events;
  XlsDrawAnchor anchor;
  void Add(const std::string& s) { events.push_back(s); }
  void StartContainer(uint32_t t) override { Add("start " + std::to_string(t - 0xF000)); }
  void EndContainer(uint32_t t) override { Add("end " + std::to_string(t - 0xF000)); }
  void Dgg(uint32_t a, uint32_t, uint32_t, uint32_t) override { Add("dgg " + std::to_string(a)); }
  void Bse(const XlsBlipStoreEntry& e) override {
    Add("bse " + std::to_string(e.winType) + " " + std::to_string(e.size) + " " + std::to_string(e.refCount));
  }
  void StoredPictureBegin() override { Add("picture"); }
  void StoredPictureEnd() override { Add("/picture"); }
  void Sp(uint32_t type, uint32_t id, uint32_t) override { Add("sp " + std::to_string(type) + " " + std::to_string(id)); }
  void Opt(uint32_t id, int32_t v, bool pid, bool cx) override {
    Add("opt " + std::to_string(id) + "=" + std::to_string(v) + (pid ? " pid" : "") + (cx ? " cx" : ""));
  }
  void BlipName(const std::string& n) override { Add("name " + n); }
  void ChildAnchor() override { Add("child"); }
  void ClientAnchor(const XlsDrawAnchor& a) override {
    anchor = a;
    Add("anchor");
  }
  void Blip(uint32_t type, const uint8_t*, size_t n) override {
    Add("blip " + std::to_string(type - 0xF000) + " " + std::to_string(n));
  }
};

// Both entry points share this helper; with first set, the walk must also report that it found a
// drawing.
std::vector<std::string> Walk(const Bytes& b, bool first = false) {
  Log log;
  if (first) {
    EXPECT_TRUE(XlsWalkFirstDrawing(b.data(), b.size(), log));
  } else {
    XlsWalkDrawing(b.data(), b.size(), log);
  }
  return log.events;
}

using Events = std::vector<std::string>;

TEST(XlsDrawWalk, WholeDataWalkDrawsOnlyAContainerThatSpansTheData) {
  const Bytes group = Box(0xF003, {Box(0xF004, {Sp(1, 1025)}), Box(0xF004, {Sp(3, 1026)})});
  EXPECT_EQ(Walk(group), (Events{"start 3", "start 4", "sp 1 1025", "end 4", "start 4", "sp 3 1026", "end 4",
                                 "end 3"}));
  // Two shapes one after the other: neither spans the data, the atom between them
  // is drawn all the same.
  const Bytes two = Cat({Box(0xF004, {Sp(1, 1)}), Dg(), Box(0xF004, {Sp(2, 2)})});
  EXPECT_EQ(Walk(two), Events{});
  // The container fills 24 of the 40 bytes, so it is passed over together with its child, while
  // the shape atom after it is still reported.
  const Bytes withAtom = Cat({Box(0xF004, {Sp(1, 1)}), Sp(5, 7)});
  EXPECT_EQ(Walk(withAtom), Events{"sp 5 7"});
}

TEST(XlsDrawWalk, FirstDrawingEntersContainersThatGoOnInLaterRecords) {
  const Bytes shapes = Cat({Box(0xF004, {Sp(1, 1025)}), Box(0xF004, {Sp(2, 1026)})});
  // The two outer containers claim 5000 and 4000 bytes where the data has 80 in all. They are
  // entered regardless and give no start or end events of their own.
  const Bytes data =
      Cat({Rec(15, 0, 0xF002, {}, 5000), Dg(), Rec(15, 0, 0xF003, {}, 4000), shapes});
  EXPECT_EQ(Walk(data, true), (Events{"start 4", "sp 1 1025", "end 4", "start 4", "sp 2 1026", "end 4"}));

  Log log;
  // A container header alone is not enough: with type 0x0010 the walk returns false, sends no
  // events and does not throw over the length.
  const Bytes notDrawing = Rec(15, 0, 0x0010, {}, 9999);
  EXPECT_FALSE(XlsWalkFirstDrawing(notDrawing.data(), notDrawing.size(), log));
  EXPECT_TRUE(log.events.empty());
}

TEST(XlsDrawWalk, ClientAnchorCellsAndOffsets) {
  Bytes b;
  // After a leading word come four pairs of cell and offset, in the order left, top, right,
  // bottom.
  for (int v : {0, 1, 256, 2, 64, 4, 512, 9, 128}) Put16(b, uint16_t(v));
  Log log;
  const Bytes r = Rec(0, 0, 0xF010, b);
  XlsWalkDrawing(r.data(), r.size(), log);
  EXPECT_EQ(log.anchor.leftCol, 1);
  EXPECT_EQ(log.anchor.leftOff, 256);
  EXPECT_EQ(log.anchor.topRow, 2);
  EXPECT_EQ(log.anchor.topOff, 64);
  EXPECT_EQ(log.anchor.rightCol, 4);
  EXPECT_EQ(log.anchor.rightOff, 512);
  EXPECT_EQ(log.anchor.bottomRow, 9);
  EXPECT_EQ(log.anchor.bottomOff, 128);

  // A short anchor reads no byte past its body: the missing fields are 0.
  const Bytes shortOne = Cat({Rec(0, 0, 0xF010, Bytes(b.begin(), b.begin() + 6)), Bytes{0x77, 0x77}});
  // A fresh log keeps the first walk's anchor from satisfying these checks. Six bytes hold just 0,
  // 1 and 256, so topRow must be 0 and not 0x7777 from the bytes behind the record.
  log = Log();
  XlsWalkDrawing(shortOne.data(), shortOne.size(), log);
  EXPECT_EQ(log.anchor.leftCol, 1);
  EXPECT_EQ(log.anchor.topRow, 0);
  EXPECT_EQ(log.anchor.bottomOff, 0);
}

// Each property takes 6 bytes, a 16-bit id with its flags and a 32-bit value. The count goes in
// the instance field and the complex data follows the whole table.
Bytes Opt(std::initializer_list<std::pair<uint32_t, int32_t>> props, const Bytes& complex = {}) {
  Bytes b;
  for (auto [id, v] : props) {
    Put16(b, id);
    Put32(b, uint32_t(v));
  }
  b.insert(b.end(), complex.begin(), complex.end());
  return Rec(3, uint32_t(props.size()), 0xF00B, b);
}

TEST(XlsDrawWalk, PropertyTables) {
  // Two bytes per character plus a two-byte terminator make 10, the value the name properties
  // below carry as their length.
  const Bytes abcd = {'a', 0, 'b', 0, 'c', 0, 'd', 0, 0, 0};
  // The top two bits of an id are flags: 0x4104 is property 260 with pid, 0x8181 is 385 with cx.
  // An id lower than the one before ends the table, so 4 after 191 gives no event. Names are
  // reported after all the properties, and a negative size gives an empty name.
  struct Case {
    const char* what;
    Bytes record;
    Events events;
  } cases[] = {
      {"ids stop rising", Opt({{0x7F, 1}, {0x80, 2}, {0xBF, 3}, {0x04, 4}}), {"opt 127=1", "opt 128=2", "opt 191=3"}},
      {"flags", Opt({{0x4104, 5}, {0x8181, 0}}), {"opt 260=5 pid", "opt 385=0 cx"}},
      {"picture name", Opt({{0x8105, 10}}, abcd), {"opt 261=10 cx", "name abcd"}},
      {"file name", Opt({{0x8187, 10}}, abcd), {"opt 391=10 cx", "name abcd"}},
      // Vertices come first in the complex data: the name after them is read past them.
      {"name after vertices", Opt({{0x8145, 4}, {0x8187, 10}}, Cat({Bytes{9, 9, 9, 9}, abcd})),
       {"opt 325=4 cx", "opt 391=10 cx", "name abcd"}},
      // A name longer than the body is cut at its end.
      {"name past the body", Opt({{0x8105, 400}}, Bytes{'x', 0, 'y'}), {"opt 261=400 cx", "name x"}},
      {"negative size", Opt({{0x8105, -6}, {0x106, 1}}), {"opt 261=-6 cx", "opt 262=1", "name "}},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.record), c.events) << c.what;
}

TEST(XlsDrawWalk, PictureStoreEntries) {
  Bytes entry(20, 0x11);
  entry[0] = 6;
  entry[1] = 4;
  // The 20 bytes before this put the size at offset 20 and the reference count at 24. The short
  // entry, cut at 26 bytes, therefore has a whole size but half a count, and is expected to report
  // 0 references and no picture.
  Put32(entry, 70);  // size
  Put32(entry, 2);   // references
  entry.resize(kXlsBseFixedSize, 0);
  const Bytes png = Rec(0, 0x6E0, 0xF01E, Bytes(17 + 5, 0));
  // The picture events come even when no picture follows the entry. In the store case, 0xF001
  // gives no start or end event, unlike 0xF000 around it, and 16843009 is four bytes of 1 read as
  // one number.
  struct Case {
    const char* what;
    Bytes record;
    Events events;
  } cases[] = {
      {"picture outside", Rec(2, 6, 0xF007, entry), {"bse 6 70 2", "picture", "/picture"}},
      {"picture inside", Rec(2, 6, 0xF007, Cat({entry, png})), {"bse 6 70 2", "picture", "blip 30 22", "/picture"}},
      {"short entry", Rec(2, 6, 0xF007, Bytes(entry.begin(), entry.begin() + 26)), {"bse 6 70 0"}},
      {"in the store", Box(0xF000, {Rec(0, 0, 0xF006, Bytes(16, 1)), Box(0xF001, {Rec(2, 6, 0xF007, entry)})}),
       {"start 0", "dgg 16843009", "bse 6 70 2", "picture", "/picture", "end 0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.record), c.events) << c.what;
}

TEST(XlsDrawWalk, UnknownRecordsAndBadLengths) {
  // A PICT picture and an unknown type change nothing, and the walk goes on.
  EXPECT_EQ(Walk(Box(0xF004, {Rec(0, 0, 0xF01C, Bytes(20, 1)), Rec(0, 0, 0xF0AA, {}), Sp(1, 9)})),
            (Events{"start 4", "sp 1 9", "end 4"}));
  // A child running past its parent is cut at the parent's end.
  const Bytes cut = Box(0xF004, {Rec(0, 0, 0xF010, Bytes(4, 0), 12)});
  EXPECT_EQ(Walk(Cat({cut, Bytes(10, 0)})), Events{});  // the shape no longer spans the data
  // The child claims 12 bytes where 4 remain, but 12 is still less than the 20 bytes of the whole
  // data, so it is cut and its anchor reported.
  const Bytes inner = Rec(15, 0, 0xF004, {Rec(0, 0, 0xF010, Bytes(4, 0), 12)});
  EXPECT_EQ(Walk(inner), (Events{"start 4", "anchor", "end 4"}));

  // A body longer than the whole data gives the drawing up.
  const Bytes tooLong = Box(0xF003, {Box(0xF004, {Sp(1, 1)}), Rec(0, 0, 0xF010, {}, 1 << 30)});
  Log log;
  EXPECT_THROW(XlsWalkDrawing(tooLong.data(), tooLong.size(), log), XlsDrawError);
  // The same limit holds at the top level: 100 bytes are claimed in data of 16.
  const Bytes topLong = Rec(0, 0, 0xF00A, Bytes(8, 0), 100);
  EXPECT_THROW(XlsWalkDrawing(topLong.data(), topLong.size(), log), XlsDrawError);
  // Fewer than 8 bytes left end the walk without a fault.
  EXPECT_EQ(Walk(Cat({Sp(4, 4), Bytes{1, 2, 3}})), Events{"sp 4 4"});
}

}  // namespace
