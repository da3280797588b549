// The conversion of a workbook's drawings into graphics documents, fed by the
// drawing record layer: over the picture store it writes one document per stored
// picture (an empty page for an entry without its picture); over a sheet drawing
// it draws the anchored shapes on one page, keeps the last client anchor and the
// picture the shape shows (its store number, 0 for none), and WritePage writes
// that page.
#pragma once

#include <string>
#include <vector>

#include "xlsdraw.h"

class XlsDrawConverter : public XlsDrawingConverter {
 public:
  XlsDrawConverter();
  ~XlsDrawConverter() override;
  XlsDrawConverter(const XlsDrawConverter&) = delete;
  XlsDrawConverter& operator=(const XlsDrawConverter&) = delete;

  void StartContainer(uint32_t type) override;
  void EndContainer(uint32_t type) override;
  void Bse(const XlsBlipStoreEntry& entry) override;
  void StoredPictureBegin() override;
  void StoredPictureEnd() override;
  void Sp(uint32_t shapeType, uint32_t shapeId, uint32_t flags) override;
  void Opt(uint32_t id, int32_t value, bool pictureId, bool complex) override;
  void BlipName(const std::string& name) override;
  void ChildAnchor() override;
  void ClientAnchor(const XlsDrawAnchor& anchor) override;
  void Blip(uint32_t type, const uint8_t* body, size_t length) override;

  // A picture record's picture drawn on the page; 0 when read, 1 when the record
  // holds none the readers take, else the reader's status.
  int ReadBlip(uint32_t type, const uint8_t* body, size_t length);
  bool WritePage(std::string* out) override;

 private:
  struct Impl;
  Impl* impl;
};
