// The record layer: the two on-disk header forms, records read from the current
// stream or from a parent's body, the walk over a container's children with the
// start and end handlers of each kind of container, and the deferred slide-text
// lists that wait for the end of a main master.
#include <cstring>
#include <new>

#include "kvbytes.h"
#include "pptstate.h"

namespace {

// Bytes the current stream still holds from its position.
uint64_t streamLeft(pptInfo* info) {
  // A position at or past the end gives 0, as the unsigned subtraction would otherwise wrap to a
  // huge count.
  uint64_t at = 0;
  if (!info->curStream || info->curStream->Seek(0, STREAM_SEEK_CUR, &at) != 0) return 0;
  return at < info->streamSize ? info->streamSize - at : 0;
}

// Only the body length is added; header bytes are not counted.
void countLength(const pptRecord& r) { r.info->bytesDone += r.header ? r.header->recLen : 0; }

void progress(const char* text) { pptReportStatus(text); }

}  // namespace

// When set, it is called for each child whose body fits, before the walk decides whether to skip
// that child.
void (*pptWalkHook)(int depth, uint32_t type, bool container) = nullptr;

// Version 15 marks a container, but type 3035 and, in version 7, the counted string carry that
// mark and are still read as atoms.
bool pptIsContainer(const pptRecHdr& h, int version) {
  if (h.recVer != 15) return false;
  if (h.recType == 3035) return false;
  if (h.recType == kPptCString && version == 7) return false;
  return true;
}

pptRecord::pptRecord() : version(ppt ? ppt->version : 97), info(ppt) {}

// A record owns its header and its body.
pptRecord::~pptRecord() {
  delete header;
  delete[] data;
}

pptRecord* pptRecord::NextRecord() { return nullptr; }

// Version 7 headers are four 32-bit fields; the others are two 16-bit fields and a 32-bit length.
int pptRecord::getRecHdrLen() const { return version == 7 ? 16 : 8; }

void pptRecord::parseHeader(KvByteReader& in) {
  if (!header) header = new pptRecHdr;
  if (version == 7) {
    header->recType = in.le32();
    header->recVer = in.le32() & 0xF;
    header->recLen = in.le32();
    header->recInstance = in.le32();
  } else {
    version = 97;
    const uint16_t versionAndInstance = in.le16();
    header->recVer = versionAndInstance & 0xF;
    // The instance stays in the upper twelve bits, unshifted: 0x00BF gives version 15 and instance
    // 0xB0, which is 11 times 16. Version 7 stores the plain number, so comparisons with an
    // instance must suit the version.
    header->recInstance = versionAndInstance & 0xFFF0u;
    header->recType = in.le16();
    header->recLen = in.le32();
  }
}

// Returns 1 for a full header, 0 at the end of the stream or on a failed read, and -1 when the
// stream stops inside a header. Callers must therefore test for 1, not for non-zero.
int pptRecord::ReadRecordHdr() {
  char bytes[16];
  const int n = getRecHdrLen();
  uint32_t done = 0;
  if (!info || !info->curStream || info->curStream->Read(bytes, uint32_t(n), &done) != 0) done = 0;
  if (done == 0) return 0;
  if (done < uint32_t(n)) return -1;
  KvByteReader in(bytes, size_t(n));
  parseHeader(in);
  return 1;
}

// This form has no -1: too few bytes give 0, and nothing is parsed.
int pptRecord::ReadRecordHdr(const char* at, int available) {
  const int n = getRecHdrLen();
  if (!at || available < n) return 0;
  KvByteReader in(at, size_t(n));
  parseHeader(in);
  return 1;
}

int pptRecord::ReadRecordData() {
  if (!header || !info || !info->curStream) return 0;
  // The length is checked against the stream before anything is allocated.
  if (header->recLen > streamLeft(info) || header->recLen > 0x7FFFFFFFu) return 0;
  delete[] data;
  length = int32_t(header->recLen);
  position = 0;
  data = new char[size_t(length) + 1];
  uint32_t done = 0;
  // After a short read the missing part is zeroed and the body keeps its stated length, so it can
  // still be walked although 0 is returned.
  if (info->curStream->Read(data, uint32_t(length), &done) != 0 || done < uint32_t(length)) {
    std::memset(data + done, 0, size_t(length) - done);
    return 0;
  }
  return 1;
}

// The caller must already know that recLen bytes can be read at this address; processContainer
// checks that before it calls.
int pptRecord::ReadRecordData(const char* at) {
  if (!header) return 0;
  delete[] data;
  length = int32_t(header->recLen);
  position = 0;
  data = new char[size_t(length) + 1];
  if (length) std::memcpy(data, at, size_t(length));
  return 1;
}

// Containers and atoms are remembered separately, so an atom does not overwrite the type of the
// last container.
void pptRecord::setPrevType() {
  if (!header || !info) return;
  (header->recVer == 15 ? info->lastContainerType : info->lastAtomType) = header->recType;
}
uint32_t pptRecord::getPrevType() const {
  if (!header || !info) return 0;
  return header->recVer == 15 ? info->lastContainerType : info->lastAtomType;
}
void pptRecord::setState(int s) {
  if (info) info->processState = s;
}
int pptRecord::getState() const { return info ? info->processState : 0; }

// --- Containers ---------------------------------------------------------------------

pptContainer::pptContainer() {
  if (ReadRecordHdr() == 1) ReadRecordData();
  if (header) type = header->recType, instance = header->recInstance;
}

// Only the header is read here. The body has to be fetched with ReadRecordData before the walk, or
// there are no children to find.
pptContainer::pptContainer(const char* at, int available) {
  ReadRecordHdr(at, available);
  if (header) type = header->recType, instance = header->recInstance;
}

// Parses the next child's header and leaves the position at the start of its body. The caller
// deletes the record and must move past the body itself.
pptRecord* pptContainer::NextRecord() {
  auto* r = new pptRecord;
  if (!r->ReadRecordHdr(data + position, length - position)) {
    delete r;
    return nullptr;
  }
  position += r->getRecHdrLen();
  return r;
}

// On entry the position is just behind the child's header. It steps back so that the atom can
// parse that header itself: with 8-byte headers and position 108 it reads at 100, returns to 108,
// and a body of 20 leaves it at 128.
void pptContainer::processAtom(const pptRecHdr& child) {
  const int n = getRecHdrLen();
  position -= n;
  pptAtom atom(data + position, length - position, type);
  position += n;
  atom.ReadRecordData(data + position);
  position += int32_t(child.recLen);
  atom.processAtom();
  atom.setPrevType();
}

void pptContainer::processContainer() {
  if (!info) return;
  // The loop is left by break, not return, so the depth is lowered again after damaged data too.
  ++info->depth;
  while (position < length) {
    pptRecord* next = NextRecord();
    if (!next) {
      info->damaged = true;  // bytes too few for a header
      break;
    }
    // A copy of the header outlives the temporary record, which is deleted at once.
    const pptRecHdr h = *next->header;
    delete next;
    const int n = getRecHdrLen();
    // A child whose body runs past this body ends the walk here.
    if (h.recLen > uint32_t(length - position)) {
      info->damaged = true;
      break;
    }
    if (pptWalkHook) pptWalkHook(info->depth, h.recType, pptIsContainer(h, version));
    if (!pptIsContainer(h, version)) {
      processAtom(h);
      continue;
    }
    const int32_t start = position - n;
    const int32_t skipTo = position + int32_t(h.recLen);
    // The depth limit bounds the recursion on nested input. A skipped container gets no start or
    // end handler and does not become the previous type.
    const bool skip = info->depth >= kPptMaxDepth ||
                      (h.recType == kPptList && h.recInstance == 11 && version == 7 && info->mainMasterListDone) ||
                      (h.recType == kPptScheme95 && info->schemeFound);
    if (skip) {
      position = skipTo;
      continue;
    }
    auto* child = new pptContainer(data + start, length - start);
    // The child copies its body, so a list put aside below stays valid after this container is
    // gone.
    child->ReadRecordData(data + position);
    position = skipTo;
    if (h.recType == kPptSlideListWithText) {
      info->deferredContainers.push_back(child);
      continue;
    }
    child->processStartContainer();
    child->processContainer();
    child->processEndContainer();
    child->setPrevType();
    delete child;
  }
  --info->depth;
}

namespace {

// The slide-text lists met so far, converted each once: after the main master's
// styles are known, or when a slide or notes page needs them first.
void convertWaitingLists(pptInfo* info) {
  std::vector<pptContainer*> waiting;
  // Swapping first empties the shared list, so a list deferred during the conversion does not
  // disturb the loop, and a later call finds nothing to convert twice.
  waiting.swap(info->deferredContainers);
  for (pptContainer* c : waiting) {
    c->processStartContainer();
    c->processContainer();
    c->processEndContainer();
    delete c;
  }
}

}  // namespace

void pptContainer::processStartContainer() {
  if (!info || !header) return;
  GE* ge = info->geState;
  CvtState* st = info->cvtState;
  switch (type) {
    case kPptDocument:
      if (version != 7) countLength(*this);
      progress(XLT("Processing Document Information ..."));
      break;
    case kPptSlide:
      // A deck whose slides come before any main master (or that has none)
      // still needs the slide ids and outline texts of the lists.
      convertWaitingLists(info);
      pptStartSlide(ge, st);
      countLength(*this);
      break;
    case kPptNotes:
      convertWaitingLists(info);
      pptStartNotes(ge, st);
      if (version != 7) countLength(*this);
      break;
    case kPptMainMaster:
      pptStartMainMaster(ge, st);
      countLength(*this);
      progress(XLT("Processing Main Master..."));
      break;
    case kPptList:
      // State 1 lasts while this list is open; the end handler turns it to -1 only if nothing has
      // changed it meanwhile.
      if (instance == 11) setState(1);
      pptStartList(ge, st);
      break;
    case kPptHandout:
      pptStartHandout(ge, st);
      countLength(*this);
      progress(XLT("Processing Handout ..."));
      break;
    case kPptSlideListWithText:
      pptStartSlideListWithText(ge, st, instance);
      break;
    case kPptHeadersFooters:
      pptStartHeadersFooters(ge, st, instance);
      break;
    case 61444:
      pptStartSpContainer(ge, st);
      break;
    case kPptOEShape:
      pptStartOEShape(ge, st, instance);
      break;
    case kPptOEGroup:
      pptStartOEGroup(ge, st);
      break;
    case kPptSpgrContainer:
      pptStartSpgrContainer(ge, st);
      break;
    case kPptClientTextbox:
    case kPptPowerText:
      pptStartClientTextbox(ge, st);
      break;
    default:
      break;
  }
}

void pptContainer::processEndContainer() {
  if (!info || !header) return;
  GE* ge = info->geState;
  CvtState* st = info->cvtState;
  switch (type) {
    case kPptSlide:
      pptEndSlide(ge, st);
      break;
    case kPptNotes:
      pptEndNotes(ge, st);
      break;
    case kPptMainMaster:
      // The master must be finished before the waiting lists are converted, since they rely on its
      // styles.
      pptEndMainMaster(ge, st);
      // The master's styles are known now.
      convertWaitingLists(info);
      break;
    case kPptList:
      if (instance == 11 && getState() == 1) setState(-1);
      pptEndList(ge, st);
      break;
    case kPptHandout:
      pptEndHandout(ge, st);
      break;
    case kPptSlideListWithText:
      pptEndSlideListWithText(ge, st, kPptSlideListWithText);
      break;
    case kPptHeadersFooters:
      pptEndHeadersFooters(ge, st);
      break;
    case 61444:
      pptEndSpContainer(ge, st);
      break;
    case kPptExEmbed:
      pptEndExEmbed(ge, st);
      break;
    case kPptClientData:
      if (info->scratch.oleReferencePending) {
        // Cleared before the object is handled, so that one reference is acted on once. The result
        // is not used: a failed object does not stop the walk.
        info->scratch.oleReferencePending = false;
        ppt_handle_object(ge, st, info->scratch.oleReference);
      }
      break;
    case kPptOEShape:
      pptEndOEShape(ge, st);
      break;
    case kPptOEGroup:
      pptEndOEGroup(ge, st);
      break;
    case kPptSpgrContainer:
      pptEndSpgrContainer(ge, st);
      break;
    case kPptClientTextbox:
    case kPptPowerText:
      // Both kinds of text share one start handler, and the end handler is told which of them is
      // closing.
      pptEndClientTextbox(ge, st, type);
      break;
    default:
      break;
  }
}

// --- Atoms ----------------------------------------------------------------------------

pptAtom::pptAtom() {
  if (ReadRecordHdr() == 1) ReadRecordData();
}

// Reads just the header and remembers the type of the enclosing container; the body follows
// through ReadRecordData.
pptAtom::pptAtom(const char* at, int available, uint32_t parent) : parentType(parent) {
  ReadRecordHdr(at, available);
}

int pptAtom::processUnknown(char*) { return 0; }
int pptAtom::processSubContainerCompleted(char* body) { return processUnknown(body); }
