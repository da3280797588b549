// The record layer of the PowerPoint writer, the persist directory, the current
// user and the property sets, and the writing of the five streams.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cvtstate.h"
#include "gedoc.h"
#include "olefile.h"
#include "oleaccess.h"
#include "ofruntime.h"
#include "pptwrite.h"
#include "xlt.h"

namespace ppt {

// Appends the low byte of v. The put helpers all build on appending single bytes, so the output is
// little-endian whatever the host's byte order.
void put8(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); }
// Low byte first: 0x1234 is appended as 34 12. Bits above the sixteenth are dropped.
void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

namespace {

void link(Rec* parent, std::unique_ptr<Rec> r) { parent->children.push_back(std::move(r)); }

void header(Bytes& out, const Rec& r, uint32_t length) {
  put16(out, r.verInstance);
  put16(out, r.type);
  put32(out, length);
}

// Overwrites four bytes in place, low byte first, for offsets known only after the record was
// built. The caller must make sure that at + 4 does not pass the end of b.
void put32At(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

// The low four bits of the first header word are set to 0xF, with the instance above them:
// instance 2 gives 0x2F. With a parent, the parent owns the new record and the pointer returned is
// only borrowed. With a null parent, ownership passes to the caller.
Rec* container(Rec* parent, uint16_t type, uint16_t instance) {
  auto r = std::make_unique<Rec>();
  r->container = true;
  r->verInstance = uint16_t((instance << 4) | 0xF);
  r->type = type;
  Rec* p = r.get();
  if (parent) link(parent, std::move(r));
  else r.release();
  return p;
}

// Unlike container(), this needs a parent, which takes ownership. The returned pointer stays valid
// when more siblings are added, because the child list holds pointers and not the records
// themselves, so a caller can patch the data later.
Rec* atom(Rec* parent, uint16_t type, uint16_t version, uint16_t instance, Bytes data) {
  auto r = std::make_unique<Rec>();
  r->verInstance = uint16_t((instance << 4) | (version & 0xF));
  r->type = type;
  r->data = std::move(data);
  Rec* p = r.get();
  link(parent, std::move(r));
  return p;
}

// Works bottom-up and stores each record's childBytes, which serialize() and the offset functions
// read, so it must run after the tree is complete. A container with atoms of 4 and 0 data bytes
// gets childBytes 12 + 8 = 20 and returns 28, its own 8-byte header included.
uint32_t recSize(Rec& r) {
  uint32_t kids = 0;
  for (auto& c : r.children) kids += recSize(*c);
  r.childBytes = kids;
  return 8 + kids + uint32_t(r.data.size());
}

void serialize(const Rec& r, Bytes& out) {
  // A record of type 0 writes no header, only its contents, so it can serve as a root whose
  // children start at stream offset 0.
  if (r.type) header(out, r, r.container ? r.childBytes : uint32_t(r.data.size()));
  if (!r.container) out.insert(out.end(), r.data.begin(), r.data.end());
  for (auto& c : r.children) serialize(*c, out);
}

// Rounds to nearest, with exact halves going toward zero: 1.5 gives 1, and -1.5 has floor -2 and
// fraction 0.5, so it gives -1.
int roundHalfIn(double v) {
  const double f = std::floor(v);
  const double frac = v - f;
  if (frac > 0.5) return int(f) + 1;
  if (frac < 0.5) return int(f);
  return v > 0 ? int(f) : int(f) + 1;  // the half toward zero
}

// 1000 mils become 576 units.
int convertCoord(int32_t mils) { return roundHalfIn(mils / 1000.0 * 576.0); }

namespace {

constexpr uint8_t kSummaryFormat[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                        0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
constexpr uint8_t kDocSummaryFormat[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                           0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

// Turns Unix seconds into 100-nanosecond ticks since 1601; the constant added is the number of
// seconds between 1601 and 1970.
uint64_t fileTime(int64_t t) { return (uint64_t(t) + 11644473600ull) * 10000000ull; }

}  // namespace

Bytes propertySet(bool summary, const std::string& title, const std::string& author, int slides, int64_t created,
                  int64_t saved) {
  Bytes b;
  put16(b, 0xFFFE);
  put16(b, 0);
  for (uint8_t v : {4, 0, 2, 0}) put8(b, v);
  for (int i = 0; i < 16; i++) put8(b, 0);
  put32(b, 1);
  for (uint8_t v : summary ? kSummaryFormat : kDocSummaryFormat) put8(b, v);
  // The section starts right after this field: 2 + 2 + 4 + 16 + 4 + 16 + 4 = 48 bytes.
  put32(b, 48);
  Bytes values;
  std::vector<std::pair<uint32_t, uint32_t>> ids;
  // Must equal the number of entries added to ids below. The value offsets are worked out from it
  // before any entry exists, so adding a property means raising this too.
  const uint32_t count = summary ? 7 : 1;
  // Offsets count from the section start: 8 bytes for size and count, then 8 per table entry, so
  // the first value lies at 64 for the summary and at 16 otherwise.
  const uint32_t first = 8 + 8 * count;
  auto str = [&](uint32_t id, const std::string& s) {
    ids.emplace_back(id, first + uint32_t(values.size()));
    put16(values, 30);
    put16(values, 0);
    // The length includes the terminating zero byte.
    put32(values, uint32_t(s.size() + 1));
    values.insert(values.end(), s.begin(), s.end());
    put8(values, 0);
  };
  auto time = [&](uint32_t id, uint64_t v) {
    ids.emplace_back(id, first + uint32_t(values.size()));
    put16(values, 64);
    put16(values, 0);
    put32(values, uint32_t(v));
    put32(values, uint32_t(v >> 32));
  };
  if (summary) {
    char comments[256];
    std::snprintf(comments, sizeof comments, "%s %s", XLT("Created by Corvexware"),
                  "@(#)Version: 5.0(1416005) Wed Sep 20 07:43:56 2000");
    str(2, title);
    str(4, author);
    str(6, comments);
    str(8, author);
    time(10, 0);
    time(12, fileTime(created));
    time(13, fileTime(saved));
  } else {
    ids.emplace_back(7, first);
    put16(values, 3);
    put16(values, 0);
    put32(values, uint32_t(slides));
  }
  put32(b, first + uint32_t(values.size()));
  put32(b, count);
  for (auto& [id, offset] : ids) {
    put32(b, id);
    put32(b, offset);
  }
  b.insert(b.end(), values.begin(), values.end());
  return b;
}

}  // namespace ppt

using namespace ppt;

namespace ppt {
std::string firstSlideTitle(Writer& w);
}  // namespace ppt

namespace {

// The persist directory: runs of at most 4,095 ids (the count has 12 bits), each
// a word (count << 20 | first id) and the offsets of its objects.
void persistDirectory(Rec* root, uint32_t count) {
  // The offsets stay zero here and are filled in by fillPersistOffsets() once sizes are known. For
  // a count of 5000 the runs are 4095 ids from 1 and 905 ids from 4096.
  Bytes b;
  for (uint32_t first = 1; first <= count; first += 4095) {
    const uint32_t n = std::min<uint32_t>(4095, count - first + 1);
    put32(b, (n << 20) | first);
    for (uint32_t i = 0; i < n; i++) put32(b, 0);
  }
  atom(root, 6002, 0, 0, std::move(b));
}

bool persisted(uint16_t type) { return type == 1000 || type == 1006 || type == 1008 || type == 1016 || type == 4041; }

// Gives the nth persisted child of the root the nth offset slot, so the order of the children
// decides their ids. recSize() must have run first.
void fillPersistOffsets(Rec* root) {
  Rec* dir = nullptr;
  for (auto& c : root->children)
    if (c->type == 6002) dir = c.get();
  if (!dir) return;
  uint32_t offset = 0;
  size_t at = 0;
  uint32_t left = 0;
  for (auto& c : root->children) {
    if (!persisted(c->type)) continue;
    if (left == 0) {  // the next run's word
      if (at + 4 > dir->data.size()) break;
      // Reads the count back from the top 12 bits of the little-endian word: for 0x12300001 the
      // bytes are 0x30 and 0x12, giving 3 | 0x120 = 0x123.
      left = dir->data[at + 2] >> 4 | uint32_t(dir->data[at + 3]) << 4;
      at += 4;
    }
    if (at + 4 > dir->data.size()) break;
    put32At(dir->data, at, offset);
    at += 4;
    left--;
    // Only persisted children advance the offset, so they must come before every other child of
    // the root for it to match the position in the stream.
    offset += 8 + c->childBytes + uint32_t(c->data.size());
  }
}

// Sums the full sizes of the children before the first one of this type, and returns -1 if there
// is none. It relies on childBytes from recSize().
int64_t offsetOf(const Rec* root, uint16_t type) {
  int64_t offset = 0;
  for (auto& c : root->children) {
    if (c->type == type) return offset;
    offset += 8 + c->childBytes + int64_t(c->data.size());
  }
  return -1;
}

Bytes currentUser(uint32_t userEdit) {
  Bytes b;
  put16(b, 0);
  put16(b, 4086);
  // The body length: the fields that follow add up to 20 bytes.
  put32(b, 20);
  put32(b, 20);
  put32(b, 0xE391C05F);
  put32(b, userEdit);
  put16(b, 0);
  put16(b, 0x03F4);
  put8(b, 3);
  put8(b, 0);
  put16(b, 0);
  return b;
}

bool writeStream(OleHandle* file, const char* name, const Bytes& bytes) {
  OleHandle* h = CreateOleStream(file, name);
  if (!h) return false;
  // Empty data counts as success without a write; otherwise a short write is a failure. The stream
  // is closed either way.
  const bool ok = bytes.empty() || WriteOle(h, uint32_t(bytes.size()), bytes.data()) == int(bytes.size());
  CloseStream(h);
  return ok;
}

// Returns 0 on success and 1 on failure. The first failure skips the remaining streams, but the
// file handle is still closed.
int streamsToFile(Writer& w, const Rec& doc, const Rec* pictures) {
  const char* path = w.cvt->fileName;
  if (!path) return 1;
  unlink(path);
  OleUseProgramKit();
  OleHandle* file = CreateOle(path, "PowerPoint Document");
  if (!file) return 1;
  Bytes bytes;
  serialize(doc, bytes);
  int status = WriteOle(file, uint32_t(bytes.size()), bytes.data()) == int(bytes.size()) ? 0 : 1;
  const int64_t userEdit = offsetOf(&doc, 4085);
  if (!status && !writeStream(file, "Current User", currentUser(uint32_t(userEdit < 0 ? 0 : userEdit)))) status = 1;
  if (!status && pictures) {
    Bytes pic;
    serialize(*pictures, pic);
    if (!writeStream(file, "Pictures", pic)) status = 1;
  }
  if (!status) {
    const char* user = Agetuser();
    const std::string author = user ? user : "";
    const int64_t now = int64_t(std::time(nullptr));
    if (!writeStream(file, "\005SummaryInformation",
                     propertySet(true, firstSlideTitle(w), author, w.ge->pageCount, now, now)) ||
        !writeStream(file, "\005DocumentSummaryInformation", propertySet(false, "", "", w.ge->pageCount, 0, 0)))
      status = 1;
  }
  CloseStream(file);
  return status;
}

}  // namespace

int PPTWrite(GE* ge, CvtState* cvt) {
  Writer w(ge, cvt);
  auto pictures = std::make_unique<Rec>();
  int status = buildPictures(w, pictures.get());
  if (status) return status;
  auto root = std::make_unique<Rec>();
  status = buildDocumentStream(w, root.get());
  if (status) return status;
  persistDirectory(root.get(), w.persistCount);
  // The UserEditAtom: its persist-directory offset and seed are known once the
  // containers before it are sized.
  Bytes edit;
  put32(edit, 256 + uint32_t(cvt->curPageIndex));
  put16(edit, 0x0DBC);
  put8(edit, 0);
  put8(edit, 3);
  put32(edit, 0);
  put32(edit, 0);  // the persist directory's offset, below
  put32(edit, 1);
  // The seed is the id the next persist object would take: one past the last.
  put32(edit, w.persistCount + 1);
  put16(edit, 1);
  put16(edit, 0);
  Rec* userEdit = atom(root.get(), 4085, 0, 0, std::move(edit));
  // Sizes must be settled before any offset is taken. The two patches that follow overwrite bytes
  // already reserved, so they leave these sizes valid.
  recSize(*root);
  fillPersistOffsets(root.get());
  // Byte 12 is where the placeholder sits, after fields of 4 + 2 + 1 + 1 + 4 bytes.
  put32At(userEdit->data, 12, uint32_t(offsetOf(root.get(), 6002)));
  const bool withPictures = !pictures->children.empty() || w.havePatterns || !w.images.empty();
  return streamsToFile(w, *root, withPictures ? pictures.get() : nullptr);
}
