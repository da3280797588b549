// BIFF8 sheet objects: the drawing records that precede each OBJ record are kept in
// memory (no temporary files) and walked by the drawing record layer for the
// object's place on the sheet; the OBJ record then says what the object is.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "kvbytes.h"
#include "oleaccess.h"
#include "xlsdraw.h"
#include "xlsdump.h"
#include "xlsstate.h"

XlsDrawingConverterMaker XlsMakeDrawingConverter = nullptr;

namespace {

std::unique_ptr<XlsDrawingConverter> NewConverter() {
  return XlsMakeDrawingConverter ? XlsMakeDrawingConverter() : std::make_unique<XlsDrawingConverter>();
}

// An application name longer than this comes from a damaged record.
constexpr size_t kMaxAppName = 255;

std::string Label(const XlsFilterState* st, int type, int id, const std::string& app) {
  char s[8];
  getCol(st->sheet, s);
  const std::string des = Get_Obj_Des(type);
  return app.empty() ? format("%s:%s %d", s, des.c_str(), id)
                     : format("%s:%s %d (%s)", s, des.c_str(), id, app.c_str());
}

int Error_Object(const std::string& label) {
  XlsLog(format(XLT("Unable to import %s"), label.c_str()).c_str());
  return 0;
}

double Offset(int32_t v, double scale) { return v > 32767 || v < -32767 ? 0.0 : v * scale; }

}  // namespace

std::string Get_Obj_Des(int type) {
  static const char* const kNames[] = {"Group",     "Line",          "Rectangle",   "Oval",      "Arc",
                                       "Chart",     "Text",          "Button",      "Picture",   "Polygon",
                                       nullptr,     "Checkbox",      "Option Button", "Edit Box", "Label",
                                       "Dialog Box", "Spinner",      "Scroll Bar",  "List Box",  "Group Box",
                                       "Combo Box"};
  const char* name = nullptr;
  if (type >= 0 && size_t(type) < std::size(kNames)) name = kNames[type];
  if (type == 25) name = "Comment";
  if (type == 30) name = "Microsoft Office Drawing";
  return XLT(name ? name : "Unknown Object");
}

bool Find_Obj_App(const unsigned char* body, int length, std::string* app, std::string* storage) {
  KvByteReader r(body, length > 0 ? size_t(length) : 0);
  while (r.remaining() >= 4) {
    const int kind = r.le16(), claimed = r.le16();
    // A subrecord that claims more than the record holds ends with the record.
    const size_t size = std::min<size_t>(claimed, r.remaining());
    const KvByteReader sub(r.bytes(size), size);
    if (kind != 9) continue;
    // The embedded object's program name, and after it the number of its storage;
    // a subrecord too short for them names none.
    try {
      sub.bytesAt(0, 16);
      const size_t nameLength = sub.le16At(14);
      const size_t name = 17;
      const size_t number = name + nameLength + (nameLength % 2 == 0 ? 1 : 0);
      const unsigned id = sub.u8At(number) | sub.u8At(number + 1) << 8 | sub.u8At(number + 2) << 16;
      const size_t kept = std::min(nameLength, kMaxAppName);
      app->assign(reinterpret_cast<const char*>(sub.bytesAt(name, kept)), kept);
      app->erase(std::find(app->begin(), app->end(), '\0'), app->end());
      *storage = format("MBD%08X", id);
      return true;
    } catch (const KvByteError&) {
      return false;
    }
  }
  return false;
}

int xls_8_MSODRAWINGGROUP(const unsigned char* body, int length, XlsFilterState* st) {
  if (length > 0) st->drawingGroup.insert(st->drawingGroup.end(), body, body + length);
  return 0;
}

int xls_8_MSODRAWING(const unsigned char* body, int length, XlsFilterState* st) {
  // The picture store is made into its documents once, at the first drawing.
  if (!st->pictureStoreConverted && !st->drawingGroup.empty()) {
    st->pictureStoreConverted = true;
    std::unique_ptr<XlsDrawingConverter> store = NewConverter();
    try {
      XlsWalkDrawing(st->drawingGroup.data(), st->drawingGroup.size(), *store);
      st->pictureStore = std::move(store->documents);
    } catch (const XlsDrawError&) {
      st->pictureStore.clear();
    }
    st->drawingGroup.clear();
    st->drawingGroup.shrink_to_fit();
  }
  st->pendingDrawing.assign(body, body + std::max(length, 0));
  st->drawingPending = true;
  return 0;
}

int xls_8_OBJ(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  r.bytesAt(0, 10);  // the common subrecord's kind, size, type and number
  if (r.le16At(0) != 0x15) return 1;
  const int type = r.le16At(4), id = r.le16At(6);
  const bool newSheet = st->sheet != st->lastDrawingSheet;
  std::string app, storage;
  Find_Obj_App(body, length, &app, &storage);
  std::vector<uint8_t> pending;
  const bool hadDrawing = st->drawingPending;
  pending.swap(st->pendingDrawing);
  st->drawingPending = false;
  st->lastDrawingSheet = st->sheet;
  // A cell comment or a text box brings its drawing along; neither is converted,
  // and the log says so: its text is not in the dump.
  if (type == 6 || type == 25) {
    Error_Object(Label(st, type, id, app));
    return 1;
  }
  if (type == 7 || type == 12 || type == 20) return 0;

  const std::unique_ptr<XlsDrawingConverter> converter = NewConverter();
  XlsDrawingConverter& drawing = *converter;
  std::string page;
  if (hadDrawing) {
    try {
      if (newSheet) {
        XlsWalkFirstDrawing(pending.data(), pending.size(), drawing);
      } else {
        XlsWalkDrawing(pending.data(), pending.size(), drawing);
      }
    } catch (const XlsDrawError&) {
      return Error_Object(Label(st, type, id, app)), 1;
    }
    if (!drawing.WritePage(&page)) page.clear();
  }
  const XlsDrawAnchor& a = drawing.anchor;
  if (!drawing.anchorFound || a.topRow < 0 || a.leftCol < 0 || a.bottomRow < 0 || a.rightCol < 0)
    return Error_Object(Label(st, type, id, app)), 1;
  const double offsets[4] = {Offset(a.leftOff, 0.001), Offset(a.topOff, 0.0036), Offset(a.rightOff, 0.001),
                             Offset(a.bottomOff, 0.0036)};
  // A chart's records follow its OBJ record: its substream's BOF reads them at
  // this place.
  if (type == 5) {
    const int32_t cells[4] = {a.leftCol, a.topRow, a.rightCol, a.bottomRow};
    std::copy(cells, cells + 4, st->chartCells);
    std::copy(offsets, offsets + 4, st->chartOffsets);
    st->chartAnchorPending = true;
    return 0;
  }
  const std::string label = Label(st, type, id, app);
  // The object's data bytes at its place on the sheet.
  auto embed = [&](const char* kind, int appType, int docType, const std::string& bytes, bool sourceInfo) {
    char plate[8];
    getCol(st->sheet, plate);
    AObj_Begin(st->out, label.c_str(), kind, appType, docType);
    if (sourceInfo) AObj_SourceInfo(st->out);
    AObj_Plate(st->out, plate);
    AObj_Pos(st->out, a.leftCol, offsets[0], a.topRow, offsets[1], a.rightCol, offsets[2], a.bottomRow, offsets[3],
             st->sheet);
    AObj_Attrs(st->out, 0, 0, 1, 0, app.empty() ? 1 : 0);
    AObj_ClipMode(st->out, 1);
    AObj_Proportional(st->out, 1);
    AObj_Centered(st->out, 1);
    std::fwrite(bytes.data(), 1, bytes.size(), st->out);
    if (!bytes.empty() && bytes.back() != '\n') std::fputc('\n', st->out);
    AObj_End(st->out, label.c_str());
  };
  const int picture = drawing.bufNumber ? drawing.bufNumber - 1 : 0;
  if (type == 8) {
    char* path = nullptr;
    int kind = 0;
    if (!storage.empty() && OleFilterStorage(st->stream, nullptr, storage.c_str(), &path, &kind) == 0 && path) {
      std::ifstream in(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      unlink(path);
      std::free(path);
      std::string upper = app;
      for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      XlsLog(format(XLT("Embedding %s (Native Object)"), label.c_str()).c_str());
      if (upper.find("EXCEL") != std::string::npos) embed("Sheet", 3, 203, bytes, true);
      else if (upper.find("POWERPOINT") != std::string::npos) embed("Graphics", 2, 201, bytes, false);
      else if (upper.find("WORD") != std::string::npos) embed("Dedir", 1, 200, bytes, false);
      return 0;
    }
    if (picture >= 0 && size_t(picture) < st->pictureStore.size() && !st->pictureStore[size_t(picture)].empty()) {
      XlsLog(format(XLT("Embedding %s (Picture)"), label.c_str()).c_str());
      embed("Graphics", 2, 201, st->pictureStore[size_t(picture)], false);
      return 0;
    }
  } else if ((type <= 3 || type == 9 || type == 30) && !page.empty()) {
    XlsLog(format(XLT("Embedding %s"), label.c_str()).c_str());
    embed("Graphics", 2, 201, page, false);
    return 0;
  }
  UnsupportedObject(Label(st, type, id, "").c_str(), a.leftCol, offsets[0], a.topRow, offsets[1], a.rightCol,
                    offsets[2], a.bottomRow, offsets[3], st->sheet, st);
  return 0;
}
