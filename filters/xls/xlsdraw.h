// The record layer of a workbook's drawings: the Office-drawing records that the
// MSODRAWINGGROUP (picture store) and MSODRAWING (shapes of a sheet) records carry.
// It walks containers depth first, decodes the fields of each record the filter
// knows and hands them to a sink, which the conversion into graphics documents
// implements. Lengths are checked against the data held: a record stating a body
// longer than the whole data throws XlsDrawError, which the object handler catches
// to give up that drawing; a child running past its parent is cut at the parent's
// end, and fixed fields missing from a short body read as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Where a shape sits on the sheet: cells (-1 until a client anchor is read) and the
// offsets inside them.
struct XlsDrawAnchor {
  int32_t topRow = -1, leftCol = -1, bottomRow = -1, rightCol = -1;
  int32_t leftOff = 0, topOff = 0, rightOff = 0, bottomOff = 0;
};

// One entry of the picture store, its fields as the record holds them.
struct XlsBlipStoreEntry {
  uint8_t winType = 0, macType = 0;
  uint8_t uid[16] = {};
  int16_t tag = 0;
  uint32_t size = 0, refCount = 0, delayOffset = 0;
  uint8_t usage = 0, nameLength = 0, unused2 = 0, unused3 = 0;
};

constexpr size_t kXlsBseFixedSize = 36;

class XlsDrawError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The operations the conversion provides; each defaults to doing nothing.
class XlsDrawSink {
 public:
  virtual ~XlsDrawSink() = default;
  // Containers with a start and end operation: DggContainer, SpgrContainer,
  // SpContainer, ClientTextbox and ClientData.
  virtual void StartContainer(uint32_t /*type*/) {}
  virtual void EndContainer(uint32_t /*type*/) {}
  virtual void Dgg(uint32_t, uint32_t, uint32_t, uint32_t) {}
  // A picture-store entry. When the record holds its 36 bytes, one stored picture
  // follows: StoredPictureBegin, the picture record inside it (through Blip) when
  // the record goes on past them, and StoredPictureEnd.
  virtual void Bse(const XlsBlipStoreEntry& /*entry*/) {}
  virtual void StoredPictureBegin() {}
  virtual void StoredPictureEnd() {}
  virtual void Sp(uint32_t /*shapeType*/, uint32_t /*shapeId*/, uint32_t /*flags*/) {}
  virtual void Opt(uint32_t /*id*/, int32_t /*value*/, bool /*pictureId*/, bool /*complex*/) {}
  virtual void BlipName(const std::string& /*name*/) {}
  virtual void ChildAnchor() {}
  virtual void ClientAnchor(const XlsDrawAnchor& /*anchor*/) {}
  // A picture record (EMF, WMF, JPEG, PNG or DIB): its type and body.
  virtual void Blip(uint32_t /*type*/, const uint8_t* /*body*/, size_t /*length*/) {}
};

// Walks data that holds whole records (the picture store, or a sheet's later
// drawings): every top-level atom is processed, a top-level container only when it
// spans the whole data.
void XlsWalkDrawing(const uint8_t* data, size_t size, XlsDrawSink& sink);

// Walks the first drawing of a sheet, which begins inside containers that go on in
// later records: headers whose length exceeds the data are entered without their
// start and end operations. Returns false, having done nothing, when a header
// stating more than the data has a type below 0xF000 (not drawing data).
bool XlsWalkFirstDrawing(const uint8_t* data, size_t size, XlsDrawSink& sink);

// A sink that makes graphics documents of what it is fed: over the picture store
// one document per stored picture (documents, by picture number less one); over a
// sheet drawing the page of its shapes (WritePage), the last client anchor and the
// stored picture the shape shows (bufNumber, 0 for none).
class XlsDrawingConverter : public XlsDrawSink {
 public:
  virtual bool WritePage(std::string* /*out*/) { return false; }
  void ClientAnchor(const XlsDrawAnchor& a) override {
    anchor = a;
    anchorFound = true;
  }
  std::vector<std::string> documents;
  int32_t bufNumber = 0;
  XlsDrawAnchor anchor;
  bool anchorFound = false;
};

// The maker of converters that draw. Without one (the import program) a drawing
// gives its anchor alone, and its shapes and pictures are reported where they are.
using XlsDrawingConverterMaker = std::unique_ptr<XlsDrawingConverter> (*)();
extern XlsDrawingConverterMaker XlsMakeDrawingConverter;
// Lets drawings be drawn and charts read (the filter library does at load).
void XlsEnableDrawings();
