// The undo log over its scratch file. Records are appended at undoPos (or, while
// an undo replays, at redoEnd) and read backwards through a window of the file, so
// that a long group costs a few reads per window rather than three per record.
#include "wpundo.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "kvbytes.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpfieldloc.h"
#include "wpnav.h"
#include "wpmarks.h"
#include "wpnotice.h"
#include "wpput.h"
#include "xlt.h"

namespace {

// Five 4-byte words: the length in front of the payload, then kind, step, index and the length
// again. Having the length at both ends lets a record be read from either side. A 40-byte cursor
// payload makes a 60-byte record.
constexpr int kFrame = 20;       // the words around a payload
// Bead and offset take 8 bytes, leaving 32 for a label of at most 30, so at least two zero bytes
// end it.
constexpr int kCursorSize = 40;  // location, then the label
constexpr size_t kLabelMax = 30;
constexpr int64_t kWindow = 1 << 16;

// Values handed to WpUndoHoldValue, kept per document until WpFreeUndoBeads releases them.
std::map<const WPX*, std::vector<KelData>>& heldValues() {
  static std::map<const WPX*, std::vector<KelData>> values;
  return values;
}

// Logs still open when the process ends are removed with it.
std::set<std::string>& openLogs() {
  static std::set<std::string> logs;
  return logs;
}
void removeOpenLogs() {
  for (const std::string& p : openLogs()) unlink(p.c_str());
}

bool active(const WPX* wp) { return wp->undoRecording && !wp->undoing && !wp->redoing; }

void put32(unsigned char* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

std::string cutLabel(const char* label) {
  std::string s = label ? label : "";
  if (s.size() > kLabelMax) s.resize(kLabelMax);
  return s;
}

bool isTyping(const std::string& label) { return label == XLT("Typing"); }

// Reads the file through one window, which moves backwards or forwards with the
// reads. Writes made while it reads lie beyond what it has read.
struct Reader {
  WPX* wp;
  std::vector<unsigned char> buf;
  int64_t start = -1;
  // pread bypasses the stdio buffer, so records still in that buffer must reach the file first.
  explicit Reader(WPX* w) : wp(w) { std::fflush(w->undoFileHandle); }
  bool read(int64_t pos, size_t n, unsigned char* out, bool backward) {
    if (pos < 0) return false;
    if (start < 0 || pos < start || pos + int64_t(n) > start + int64_t(buf.size())) {
      int64_t span = std::max<int64_t>(kWindow, int64_t(n));
      // Reading backwards, the window is placed to end where the wanted bytes end, so the records
      // before them come from the same read. For 16 bytes at 200000 it starts at 134480.
      int64_t from = backward ? std::max<int64_t>(0, pos + int64_t(n) - span) : pos;
      buf.resize(size_t(span));
      ssize_t got = pread(fileno(wp->undoFileHandle), buf.data(), buf.size(), from);
      if (got < 0) return false;
      buf.resize(size_t(got));
      start = from;
      // A short read at the end of the file fails here instead of copying bytes that are not
      // there.
      if (pos + int64_t(n) > start + int64_t(buf.size())) return false;
    }
    if (n) std::memcpy(out, buf.data() + (pos - start), n);
    return true;
  }
};

struct Rec {
  uint32_t kind = 0;
  int32_t step = 0, index = 0;
  int64_t start = 0;
  std::vector<unsigned char> payload;
};

// The kind, step and index words that close a record.
void readTrailer(KvByteReader& in, Rec* rec) {
  rec->kind = in.le32();
  rec->step = in.sle32();
  rec->index = in.sle32();
}

// The location a record's payload begins with; false when it holds none.
bool payloadLocation(const std::vector<unsigned char>& p, WpLoc* at) {
  KvByteReader in(p.data(), p.size());
  if (in.remaining() < 8) return false;
  at->bead = in.sle32();
  at->offset = in.sle32();
  return true;
}

// The record that ends at `end`.
bool readBack(Reader& r, int64_t end, Rec* rec) {
  unsigned char w[16];
  // The last 16 bytes hold the kind, step, index and length. For a 60-byte record ending at 60
  // they are read at 44; a length of 40 puts the payload at 4 and the start at 0.
  if (end < kFrame || !r.read(end - 16, 16, w, true)) return false;
  KvByteReader in(w, sizeof w);
  readTrailer(in, rec);
  const uint32_t n = in.le32();
  // A length reaching in front of the file's beginning cannot belong to a record, and is refused
  // before anything is allocated for it.
  if (int64_t(n) > end - kFrame) return false;
  rec->payload.resize(n);
  if (!r.read(end - 16 - n, n, rec->payload.data(), true)) return false;
  rec->start = end - kFrame - n;
  return true;
}

// The record that begins at `pos`, its payload left out; *next is where the next
// one begins.
bool readForward(Reader& r, int64_t pos, Rec* rec, int64_t* next, bool withPayload) {
  unsigned char w[4];
  if (!r.read(pos, 4, w, false)) return false;
  const uint32_t n = KvByteReader(w, sizeof w).le32();
  unsigned char h[12];
  if (!r.read(pos + 4 + n, 12, h, false)) return false;
  KvByteReader in(h, sizeof h);
  readTrailer(in, rec);
  rec->start = pos;
  rec->payload.resize(withPayload ? n : 0);
  if (withPayload && !r.read(pos + 4, n, rec->payload.data(), false)) return false;
  *next = pos + kFrame + n;
  return true;
}

std::string payloadLabel(const std::vector<unsigned char>& p) {
  if (p.size() < kCursorSize) return {};
  const char* s = reinterpret_cast<const char*>(p.data()) + 8;
  return std::string(s, strnlen(s, kCursorSize - 8));
}

// Writes bytes at a position of the file.
bool writeAt(WPX* wp, int64_t pos, const std::vector<unsigned char>& bytes) {
  std::FILE* f = wp->undoFileHandle;
  if (!f || fseeko(f, pos, SEEK_SET) != 0) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

void appendRecord(std::vector<unsigned char>* out, uint32_t kind, int32_t step, int32_t index,
                  const void* payload, size_t n) {
  size_t at = out->size();
  out->resize(at + kFrame + n);
  unsigned char* p = out->data() + at;
  put32(p, uint32_t(n));
  if (n) std::memcpy(p + 4, payload, n);
  put32(p + 4 + n, kind);
  put32(p + 8 + n, uint32_t(step));
  put32(p + 12 + n, uint32_t(index));
  put32(p + 16 + n, uint32_t(n));
}

void cursorPayload(WPX* wp, const char* label, unsigned char* out) {
  // Zeroing first gives the label its end and clears the unused bytes.
  std::memset(out, 0, kCursorSize);
  put32(out, uint32_t(wp->selStart.bead));
  put32(out + 4, uint32_t(wp->selStart.offset));
  if (label) {
    std::string s = cutLabel(label);
    std::memcpy(out + 8, s.data(), s.size());
  }
}

void recordLabelled(WPX* wp, int kind, const char* label);

// The steps still open close as usual (their outermost close reports the failure
// again), so the depth outlives the clearing.
void failed(WPX* wp) {
  WpInfoMessage(wp, WP_UNDO_MSG_FAILED, nullptr);
  const int32_t depth = wp->undoDepth;
  WpUndoClear(wp);
  wp->undoDepth = depth;
  // Set after the clearing, this makes writeGroup drop further records until the outermost
  // WpUndoEnd resets it.
  wp->undoFailed = true;
}

bool openFile(WPX* wp) {
  wp->canRedo = wp->canUndo = false;
  wp->redoCount = wp->undoCount = wp->undoDepth = 0;
  wp->redoEnd = wp->undoPos = 0;
  if (!wp->undoFilePath) wp->undoFilePath = static_cast<char*>(TaskCalloc(wp->task, 1026, 1));
  if (KvTempFile("wp%%%%%%.und", wp->undoFilePath)) {
    wp->undoFileHandle = std::fopen(wp->undoFilePath, "w+");
    if (wp->undoFileHandle) {
      // The call to openLogs constructs the set before the handler is registered, so at exit the
      // handler runs before the set is destroyed.
      if (openLogs().empty()) std::atexit(removeOpenLogs);
      openLogs().insert(wp->undoFilePath);
      return true;
    }
    // The file was already created when its name was chosen, so it is removed if it cannot be
    // opened.
    KvDeleteTempfile(wp->undoFilePath);
  }
  WpInfoMessage(wp, WP_UNDO_MSG_NO_FILE, wp->undoFilePath);
  wp->undoFailed = true;
  return false;
}

// Only the outermost start begins a step and writes a record; nested ones just raise the depth.
// Any start while recording discards what could be redone.
void startStep(WPX* wp, const char* label, bool merge) {
  if (!active(wp)) return;
  std::string l = cutLabel(label);
  // Typing keeps its step open between keystrokes, so another kind of edit has to close it first
  // or it would be nested in it.
  if (!isTyping(l) && wp->typingStepOpen) edUndoEndTypingEdit(wp);
  if (wp->undoDepth == 0 && wp->undoFileHandle) {
    // The limit is in units of 1024 bytes and 0 means none. It is checked only between steps, so a
    // running step never loses its log to it.
    int limit = UPnumVal(WP_UNDO_LIMIT_PROFILE);
    if (limit != 0 && wp->redoEnd > int64_t(limit) * 1024) {
      WpRingTheBell(wp);
      WpRingTheBell(wp);
      WpDisplayTempStatusMsg(wp, XLT("UNDO file too large; emptied"));
      WpUndoClear(wp);
    }
  }
  if (!wp->undoFileHandle && !wp->undoFailed) openFile(wp);
  wp->redoCount = 0;
  wp->canRedo = false;
  // Dropping the redo part is only a matter of moving its end: the next records overwrite it.
  // holdRedo copies those bytes out beforehand when they are needed again.
  wp->redoEnd = wp->undoPos;
  if (wp->undoDepth == 0) {
    ++wp->undoStepNumber;
    wp->stepMerges = merge || wp->mergeNextStep;
    // Written while the depth is still 0, which writeGroup allows for this kind alone during
    // normal recording.
    recordLabelled(wp, WP_UNDO_STEP_START, l.c_str());
  }
  ++wp->undoDepth;
}

// Writes the records of one call; the group shares the first bead's index.
void writeGroup(WPX* wp, int kind, int index, int n, const char* label) {
  if (!wp->undoRecording || wp->undoFailed || wp->redoing) return;
  // Records address beads by index, so one edit outside a step would leave the earlier ones
  // pointing at the wrong beads; the log is emptied instead.
  if (!wp->undoing && kind != WP_UNDO_STEP_START && wp->undoDepth <= 0) {
    WpErrorBox(wp, XLT("Document edits must be nested between WP_UNDO_START@ and WP_UNDO_END@"));
    WpUndoClear(wp);
    return;
  }
  if (!wp->undoFileHandle) {
    WpUndoClear(wp);
    return;
  }
  wp->stickyX = -1;
  // A second CHANGE of the same bead right after the first, in the same step, is dropped: the
  // image already saved is the older one, and that is what an undo must restore.
  if (kind == WP_UNDO_CHANGE && uint32_t(wp->lastUndoRecord[0]) % 8 == WP_UNDO_CHANGE &&
      wp->lastUndoRecord[1] == wp->undoStepNumber && wp->lastUndoRecord[2] == index)
    return;
  std::vector<unsigned char> bytes;
  uint32_t word = 0;
  for (int k = 0; k < n; ++k) {
    // Records after the first in a group are marked as continuing it, which is how a backward read
    // knows where the group begins. Records made by an undo carry no merge mark.
    word = uint32_t(kind) | (!wp->undoing && wp->stepMerges ? WP_UNDO_MERGED : 0) |
           (k ? WP_UNDO_CONTINUES : 0);
    if (kind == WP_UNDO_STEP_START || kind == WP_UNDO_STEP_END || kind == WP_UNDO_CURSOR) {
      unsigned char c[kCursorSize];
      cursorPayload(wp, kind == WP_UNDO_CURSOR ? nullptr : label, c);
      appendRecord(&bytes, word, wp->undoStepNumber, index, c, kCursorSize);
    } else if (kind == WP_UNDO_INSERT) {
      // An insertion needs no payload, since taking it back only deletes the beads.
      appendRecord(&bytes, word, wp->undoStepNumber, index, nullptr, 0);
    } else {
      // CHANGE and DELETE save the bead as it is now, so they must be recorded before the edit
      // touches it.
      const EdBead* b = index + k < wp->numBeads ? wp->beads[index + k] : nullptr;
      if (!b) {
        failed(wp);
        return;
      }
      appendRecord(&bytes, word, wp->undoStepNumber, index, b, EdTrueBeadSize(b));
    }
  }
  // The group is built in memory and written in one go, and the position advances only if that
  // succeeds.
  int64_t& at = wp->undoing ? wp->redoEnd : wp->undoPos;
  if (!writeAt(wp, at, bytes)) {
    failed(wp);
    return;
  }
  at += int64_t(bytes.size());
  // Outside an undo both positions move together, which keeps the redo part empty.
  if (!wp->undoing) wp->redoEnd = wp->undoPos;
  wp->lastUndoRecord[0] = int32_t(word);
  wp->lastUndoRecord[1] = wp->undoStepNumber;
  wp->lastUndoRecord[2] = index;
}

void recordLabelled(WPX* wp, int kind, const char* label) { writeGroup(wp, kind, 0, 1, label); }

// A location saved in a record, kept inside the document.
void restoreCursor(WPX* wp, const std::vector<unsigned char>& p) {
  WpLoc at{};
  if (!payloadLocation(p, &at)) return;
  // The document may no longer have the saved location; an index out of range falls back to the
  // bead after flowStart.
  if (at.bead < 1 || at.bead >= wp->numBeads) at = {wp->flowStart + 1, 0};
  if (at.offset < 0 || at.offset > edBeadEnd(wp, at.bead)) at.offset = 0;
  WpLegalFieldLocation(wp, &at);
  wp->selStart = wp->selEnd = wp->selAnchor.start = wp->selAnchor.end = at;
  wp->selColumns = 0;
}

// Replays one group (its records newest first as read) through the primitives.
bool applyGroup(WPX* wp, std::vector<Rec>& group) {
  // Back in written order, group[k] is the record of bead first.index + k.
  std::reverse(group.begin(), group.end());
  const Rec& first = group[0];
  int n = int(group.size());
  switch (first.kind & WP_UNDO_KIND) {
    case WP_UNDO_STEP_START:
    case WP_UNDO_CURSOR:
      restoreCursor(wp, first.payload);
      break;
    case WP_UNDO_CHANGE: {
      if (first.index < 1 || first.index >= wp->numBeads) return false;
      auto* saved = reinterpret_cast<const EdBead*>(first.payload.data());
      // A payload shorter than a bead or an image of another class shows that log and document do
      // not match, so the replay stops.
      if (first.payload.size() < sizeof(EdBead) || saved->beadClass != WpClassOf(wp, first.index)) return false;
      edReplaceBead(wp, first.index, edCopyBead(wp, saved));
      // The primitives work a bead's nesting level and table state out from its
      // neighbours, which a replay restores in reverse order: the saved image's
      // own flags are the ones it had.
      wp->beads[first.index]->flags = saved->flags;
      break;
    }
    case WP_UNDO_DELETE: {
      // The index may equal numBeads here, as beads deleted from the end are put back there.
      if (first.index < 1 || first.index > wp->numBeads) return false;
      std::vector<EdBead*> beads;
      for (const Rec& r : group) {
        if (r.payload.size() < sizeof(EdBead)) return false;
        beads.push_back(edCopyBead(wp, reinterpret_cast<const EdBead*>(r.payload.data())));
      }
      if (n == 1) {
        edInsertBead(wp, first.index, beads[0]);
      } else {
        // edInsertSomeBeads gets its array ended by a null pointer.
        beads.push_back(nullptr);
        edInsertSomeBeads(wp, first.index, beads.data());
      }
      for (int k = 0; k < n; ++k)
        wp->beads[first.index + k]->flags = reinterpret_cast<const EdBead*>(group[size_t(k)].payload.data())->flags;
      break;
    }
    case WP_UNDO_INSERT:
      if (first.index < 1 || first.index + n > wp->numBeads) return false;
      if (n == 1) edDeleteBead(wp, first.index);
      else edDeleteSomeBeads(wp, first.index, n);
      break;
    // The location in a STEP_END is not used. An undo meets the STEP_START last, so the cursor
    // ends where the step began.
    case WP_UNDO_STEP_END:
      break;
    default:
      return false;
  }
  return true;
}

// The group that ends at `end`: its records, newest first.
bool readGroupBack(Reader& r, int64_t end, int64_t floor, std::vector<Rec>* group) {
  group->clear();
  int64_t p = end;
  // For a group written as A, B, C, with B and C marked as continuing, this reads C, B, A and
  // stops at A. Reaching floor in the middle of a group is a failure.
  do {
    Rec rec;
    if (p <= floor || !readBack(r, p, &rec) || rec.start < floor) return false;
    p = rec.start;
    group->push_back(std::move(rec));
  } while (group->back().kind & WP_UNDO_CONTINUES);
  return true;
}

// Replays the groups of one step (with merges followed, the steps merged into it
// too) backwards from *pos down to floor; *pos rests in front of the last group
// replayed. False when the file fails.
bool replayBack(WPX* wp, Reader& r, int64_t* pos, int64_t floor, bool followMerges) {
  bool first = true, lastMerged = false;
  int32_t step = 0;
  std::vector<Rec> group;
  while (*pos > floor) {
    if (!readGroupBack(r, *pos, floor, &group)) return false;
    if (first) {
      step = group[0].step;
      first = false;
    } else if (group[0].step != step) {
      // The mark on a step says that it belongs with the one before it. If steps 6 and 7 are
      // merged and 5 is not, an undo from 7 also takes 6 and 5, and stops at 4.
      if (!followMerges || !lastMerged) break;
      step = group[0].step;
    }
    lastMerged = group[0].kind & WP_UNDO_MERGED;
    *pos = group.back().start;
    // Replaying edits the document, which can itself clear the log, so the file is checked again
    // after each group.
    if (!applyGroup(wp, group) || !wp->undoFileHandle) return false;
  }
  return true;
}

void collapse(WPX* wp) {
  wp->selEnd = wp->selStart;
  wp->selAnchor = {wp->selStart, wp->selStart};
  wp->selColumns = 0;
}

// The label of the step an undo would take back; false when the file fails.
bool undoLabelFrom(WPX* wp, Reader& r, std::string* label) {
  Rec rec;
  // The record that ends at undoPos is the STEP_END of the last step, which carries its label.
  if (!readBack(r, wp->undoPos, &rec)) return false;
  *label = payloadLabel(rec.payload);
  // A merged chain shows the label of its first step.
  while (rec.kind & WP_UNDO_MERGED) {
    int32_t step = rec.step;
    // Skips the rest of this step, so that rec becomes the last record of the one before.
    while (rec.step == step) {
      if (rec.start <= 0) return true;
      if (!readBack(r, rec.start, &rec)) return false;
    }
    if ((rec.kind & WP_UNDO_KIND) == WP_UNDO_STEP_END) *label = payloadLabel(rec.payload);
  }
  return true;
}

// The copy lives on the document's task heap, and whoever receives it frees it with TaskFree.
char* heapCopy(WPX* wp, const std::string& s) {
  auto* out = static_cast<char*>(TaskAlloc(wp->task, s.size() + 1));
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// Replays the last step (and those merged with it) backwards; its records then
// lie in the redo part of the log.
bool takeBackStep(WPX* wp) {
  // Everything the undo writes gets one new step number, even when it takes back several merged
  // steps, so a single redo restores them all.
  ++wp->undoStepNumber;
  collapse(wp);
  wp->undoing = wp->undoReplaying = true;
  wp->redoEnd = std::max(wp->redoEnd, wp->undoPos);
  // Written first, this is replayed last by a redo, which puts the cursor back where it was before
  // the undo.
  writeGroup(wp, WP_UNDO_CURSOR, 0, 1, nullptr);
  bool ok = wp->undoFileHandle != nullptr;
  if (ok) {
    Reader r(wp);
    // Replay moves undoPos down but leaves the old records in the file. With undoPos and redoEnd
    // at 500 and a step starting at 300, 200 bytes of redo records give undoPos 300 and redoEnd
    // 700. WpRedo later relies on the records from 300 to 500.
    ok = replayBack(wp, r, &wp->undoPos, 0, true);
  }
  collapse(wp);
  WpProcessActionList(wp, 3, 0);
  wp->undoing = wp->undoReplaying = false;
  return ok;
}

}  // namespace

void WpUndoStart(WPX* wp, const char* label) { startStep(wp, label, false); }

void WpUndoStartMerge(WPX* wp, const char* label) {
  bool was = wp->mergeNextStep;
  wp->mergeNextStep = true;
  startStep(wp, label, true);
  wp->mergeNextStep = was;
}

void WpUndoEnd(WPX* wp, const char* label) {
  if (!active(wp)) return;
  std::string l = cutLabel(label);
  if (!isTyping(l) && wp->typingStepOpen) edUndoEndTypingEdit(wp);
  // An end without an open step is ignored, as happens when the log was cleared in the middle of
  // one.
  if (wp->undoDepth <= 0) return;
  // The closing record must be written before the depth reaches 0, or writeGroup would refuse it
  // as an edit outside a step.
  if (wp->undoDepth == 1) recordLabelled(wp, WP_UNDO_STEP_END, l.c_str());
  if (--wp->undoDepth > 0) return;
  // A merged step adds nothing to the count, unless there is no earlier step for it to join.
  bool merges = wp->stepMerges && wp->undoCount != 0;
  if (!merges) ++wp->undoCount;
  wp->canUndo = true;
  wp->redoCount = 0;
  wp->canRedo = false;
  // The outermost end finishes a failed step: the log is emptied and the flag reset, so the next
  // step starts with a new file.
  if (wp->undoFailed) {
    WpUndoClear(wp);
    wp->undoFailed = false;
    WpInfoMessage(wp, WP_UNDO_MSG_FAILED, nullptr);
  } else if (!merges) {
    wpUndoSetMenuStrings(wp, l.c_str(), nullptr);
  }
}

namespace {

bool holdRedo(WPX* wp, WpUndoHeldRedo* held) {
  held->held = false;
  if (!active(wp) || !wp->canRedo || wp->undoDepth != 0 || !wp->undoFileHandle || wp->undoFailed) return false;
  if (wp->typingStepOpen) edUndoEndTypingEdit(wp);
  // The whole part from undoPos to redoEnd is copied: the records of the undone steps and the redo
  // records behind them.
  held->bytes.resize(size_t(wp->redoEnd - wp->undoPos));
  Reader r(wp);
  if (!r.read(wp->undoPos, held->bytes.size(), held->bytes.data(), false)) return false;
  held->start = wp->undoPos;
  held->redoCount = wp->redoCount;
  held->undoCount = wp->undoCount;
  held->canUndo = wp->canUndo;
  return held->held = true;
}

void putBackRedo(WPX* wp, WpUndoHeldRedo* held) {
  if (!held->held) return;
  held->held = false;
  // The step began where the redo part did: taken back, the log ends there again.
  if (wp->undoFailed || !wp->canUndo || !takeBackStep(wp) || wp->undoPos != held->start ||
      !writeAt(wp, wp->undoPos, held->bytes)) {
    // The held bytes fit only at the position they came from; if it was not reached again, undo
    // and redo are both given up.
    WpUndoClear(wp);
    wp->undoFailed = false;
    return;
  }
  wp->redoEnd = wp->undoPos + int64_t(held->bytes.size());
  wp->redoCount = held->redoCount;
  wp->canRedo = true;
  wp->undoCount = held->undoCount;
  wp->canUndo = held->canUndo;
  // Without this, the next CHANGE could be taken for a repeat of a record that is no longer the
  // last one.
  wp->lastUndoRecord[0] = wp->lastUndoRecord[1] = wp->lastUndoRecord[2] = 0;
  wpUndoMenuStrings(wp);
}

}  // namespace

void WpUndoStartQuiet(WPX* wp, const char* label, WpUndoHeldRedo* held) {
  // With something to redo, the step stands alone so that it can be taken back by itself.
  // Otherwise it merges into the step before.
  if (holdRedo(wp, held))
    WpUndoStart(wp, label);
  else
    WpUndoStartMerge(wp, label);
}

void WpUndoEndQuiet(WPX* wp, const char* label, WpUndoHeldRedo* held) {
  WpUndoEnd(wp, label);
  putBackRedo(wp, held);
}

void WpUndoInfo(WPX* wp, int kind, int index) { writeGroup(wp, kind, index, 1, nullptr); }

void WpUndoInfoMultiple(WPX* wp, int kind, int index, int n) {
  if (n > 0) writeGroup(wp, kind, index, n, nullptr);
}

int WpUndo(WPX* wp) {
  if (wp->typingStepOpen) edUndoEndTypingEdit(wp);
  WpProcessActionList(wp, 3, 0);
  if (!wp->canUndo) return WP_UNDO_NOTHING;
  // An undo in the middle of a step cannot be replayed properly, so the log is emptied and the
  // caller told.
  if (wp->undoDepth != 0 || !wp->undoFileHandle) {
    WpUndoClear(wp);
    return WP_UNDO_STEP_OPEN;
  }
  if (!takeBackStep(wp)) {
    WpUndoClear(wp);
    return WP_UNDO_FILE_FAILED;
  }
  if (--wp->undoCount <= 0) {
    wp->undoCount = 0;
    wp->canUndo = false;
  }
  wp->canRedo = true;
  ++wp->redoCount;
  wpUndoMenuStrings(wp);
  WpAddActionListItem(wp, {WP_ACT_NOTICE, {}, 10114, 1});
  return 0;
}

int WpRedo(WPX* wp) {
  if (!wp->canRedo) return WP_REDO_NOTHING;
  if (wp->typingStepOpen) edUndoEndTypingEdit(wp);
  if (wp->undoDepth != 0 || !wp->undoFileHandle) {
    WpUndoClear(wp);
    return WP_UNDO_STEP_OPEN;
  }
  collapse(wp);
  // This flag stops writeGroup from recording the replay.
  wp->redoing = wp->undoReplaying = true;
  bool ok = true;
  {
    Reader r(wp);
    // One redo takes one step from the end of the redo part. With undoPos 100, redoEnd 850 and its
    // last step starting at 700, redoEnd drops to 700. If the undo records of that step run from
    // 100 to 300, undoPos then moves to 300.
    ok = replayBack(wp, r, &wp->redoEnd, wp->undoPos, false);
    // The undo records of the step redone hold again: walk past them.
    bool first = true;
    int32_t step = 0;
    int64_t p = wp->undoPos;
    while (ok && p < wp->redoEnd) {
      Rec rec;
      int64_t next = 0;
      if (!readForward(r, p, &rec, &next, false)) {
        ok = false;
        break;
      }
      if (first) {
        step = rec.step;
        first = false;
      } else if (rec.step != step) {
        // Steps merged into the one just passed were undone with it, so their records are passed
        // too.
        if (!(rec.kind & WP_UNDO_MERGED)) break;
        step = rec.step;
      }
      p = next;
    }
    wp->undoPos = p;
  }
  collapse(wp);
  WpProcessActionList(wp, 3, 0);
  wp->redoing = wp->undoReplaying = false;
  if (!ok) {
    WpUndoClear(wp);
    return WP_REDO_FILE_FAILED;
  }
  ++wp->undoCount;
  wp->canUndo = true;
  if (--wp->redoCount <= 0) {
    wp->redoCount = 0;
    wp->canRedo = false;
  }
  wpUndoMenuStrings(wp);
  WpAddActionListItem(wp, {WP_ACT_NOTICE, {}, 10115, 1});
  return 0;
}

// The labels are task-heap copies for the caller to free, null where there is none. A file that
// cannot be read empties the log and zeroes the outputs, and the result is 0 either way.
int WpUndoStatus(WPX* wp, int* undoCount, char** undoLabel, int* redoCount, char** redoLabel, int* depth) {
  *undoCount = *redoCount = *depth = 0;
  *undoLabel = *redoLabel = nullptr;
  if (!wp->undoFileHandle || wp->undoFailed) return 0;
  *undoCount = wp->undoCount;
  *redoCount = wp->redoCount;
  *depth = wp->undoDepth;
  Reader r(wp);
  bool ok = true;
  if (wp->undoCount != 0 && wp->undoDepth == 0) {
    std::string l;
    ok = undoLabelFrom(wp, r, &l);
    if (ok) *undoLabel = heapCopy(wp, l);
  } else if (wp->typingStepOpen && wp->undoDepth == 1) {
    *undoLabel = heapCopy(wp, XLT("Typing"));
  }
  if (ok && wp->redoCount != 0 && wp->undoDepth == 0) {
    Rec rec;
    int64_t next = 0;
    // After an undo the record at undoPos is the STEP_START of the step taken back, so its label
    // is the one to redo.
    ok = readForward(r, wp->undoPos, &rec, &next, true);
    if (ok) *redoLabel = heapCopy(wp, payloadLabel(rec.payload));
  }
  if (!ok) {
    TaskFree(wp->task, *undoLabel);
    TaskFree(wp->task, *redoLabel);
    WpUndoClear(wp);
    *undoCount = *redoCount = *depth = 0;
    *undoLabel = *redoLabel = nullptr;
  }
  return 0;
}

// Drops the records, the counts, any open step, the file and the held beads. It leaves
// undoRecording and undoFailed alone; those are for the callers to set.
void WpUndoClear(WPX* wp) {
  wp->canRedo = wp->canUndo = false;
  wp->redoEnd = wp->undoPos = 0;
  wp->undoDepth = wp->redoCount = wp->undoCount = 0;
  wp->typingStepOpen = false;
  wp->typingStartBead = 0;
  wp->lastUndoRecord[0] = wp->lastUndoRecord[1] = wp->lastUndoRecord[2] = 0;
  if (wp->undoFileHandle) {
    std::fclose(wp->undoFileHandle);
    wp->undoFileHandle = nullptr;
  }
  if (wp->undoFilePath) {
    if (*wp->undoFilePath) {
      openLogs().erase(wp->undoFilePath);
      KvDeleteTempfile(wp->undoFilePath);
    }
    TaskFree(wp->task, wp->undoFilePath);
    wp->undoFilePath = nullptr;
  }
  if (wp->numBeads > 1) wpUndoSetMenuStrings(wp, nullptr, nullptr);
  WpFreeUndoBeads(wp);
}

void WpUndoEnable(WPX* wp, bool on) { wp->undoRecording = on; }

// Switching off here also empties the log, whereas WpUndoEnable only flips the flag and keeps the
// records.
void WpUndoActivate(WPX* wp, bool on) {
  if (wp->undoRecording == on) return;
  if (!on) WpUndoClear(wp);
  wp->undoRecording = on;
}

// The value is kept until WpFreeUndoBeads frees it. Each entry is freed, so a value should be
// handed over only once.
void WpUndoHoldValue(WPX* wp, KelData value) {
  if (value != KV_NULL) heldValues()[wp].push_back(value);
}

void WpFreeUndoBeads(WPX* wp) {
  if (auto held = heldValues().find(wp); held != heldValues().end()) {
    for (KelData v : held->second) KvTaskFreeData(wp->task, v);
    heldValues().erase(held);
  }
  // Freeing a FIELD_START hands its saved value to the list again: take the list
  // whole each round.
  while (wp->undoHeldArrays) {
    EdBead*** arrays = wp->undoHeldArrays;
    int n = wp->numUndoHeldArrays;
    wp->undoHeldArrays = nullptr;
    wp->numUndoHeldArrays = 0;
    bool was = wp->undoRecording;
    wp->undoRecording = false;  // nested saved values are freed at once
    for (int i = 0; i < n; ++i) {
      for (int k = 0; arrays[i][k]; ++k) EdFreeBead(wp, arrays[i][k]);
      TaskFree(wp->task, arrays[i]);
    }
    wp->undoRecording = was;
    TaskFree(wp->task, arrays);
  }
}

void WpUndoTypingNotify(WPX* wp) {
  if (!wp->undoRecording) return;
  bool wasOpen = wp->typingStepOpen;
  int cursor = wp->selStart.bead;
  // Typing that began at bead 12 continues its step while the cursor is on 12 or 13; at 14 the
  // step closes and a new one opens there.
  if (wp->typingStepOpen && cursor != wp->typingStartBead && cursor != wp->typingStartBead + 1)
    edUndoEndTypingEdit(wp);
  if (!wp->typingStepOpen) {
    WpUndoStart(wp, XLT("Typing"));
    wp->typingStartBead = cursor;
    wp->typingStepOpen = true;
  }
  if (!wasOpen) wpUndoSetMenuStrings(wp, XLT("Typing"), nullptr);
}

void edUndoEndTypingEdit(WPX* wp) {
  if (!wp->typingStepOpen) return;
  // Lowered first, so that WpUndoEnd finds no typing step left to close.
  wp->typingStepOpen = false;
  WpUndoEnd(wp, XLT("Typing"));
  wp->typingStartBead = 0;
}

void wpUndoMenuStrings(WPX* wp) {
  int u, r, d;
  char *ul, *rl;
  WpUndoStatus(wp, &u, &ul, &r, &rl, &d);
  wpUndoSetMenuStrings(wp, ul, rl);
  TaskFree(wp->task, ul);
  TaskFree(wp->task, rl);
}

void wpUndoSetMenuStrings(WPX* wp, const char* undoLabel, const char* redoLabel) {
  auto text = [](const char* verb, const char* label) {
    std::string s = XLT(verb);
    if (label) s += std::string(" ") + label;
    return s;
  };
  WpSetUndoMenuTexts(wp, text("Undo", undoLabel).c_str(), text("Redo", redoLabel).c_str());
}

int WPfseek_stub(std::FILE* stream, long offset, int whence) { return std::fseek(stream, offset, whence); }
long WPftell_stub(std::FILE* stream) { return std::ftell(stream); }

std::vector<WpUndoRecordInfo> WpUndoRecords(WPX* wp, int64_t end) {
  std::vector<WpUndoRecordInfo> out;
  if (!wp->undoFileHandle) return out;
  // A negative end means the whole log, the redo part included.
  if (end < 0) end = wp->redoEnd;
  Reader r(wp);
  for (int64_t p = 0; p < end;) {
    Rec rec;
    int64_t next = 0;
    // A read failure gives an empty list, not the records gathered so far.
    if (!readForward(r, p, &rec, &next, true)) return {};
    WpUndoRecordInfo info{rec.start, rec.kind, rec.step, rec.index, {}, {}, std::move(rec.payload)};
    uint32_t k = info.kind & WP_UNDO_KIND;
    if (k == WP_UNDO_STEP_START || k == WP_UNDO_STEP_END || k == WP_UNDO_CURSOR) {
      if (k != WP_UNDO_CURSOR) info.label = payloadLabel(info.payload);
      payloadLocation(info.payload, &info.cursor);
    }
    out.push_back(std::move(info));
    p = next;
  }
  return out;
}
