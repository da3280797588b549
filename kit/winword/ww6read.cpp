// The Word readers' core: the file check (plain, behind a prefix, or in a compound
// file), the FIB and DOP, the stream head, and the walk of the text: sections,
// paragraphs, character runs, notes and header stories, each story converted
// whole at its anchor.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kvbytes.h"
#include "stg.h"
#include "vdcpage.h"
#include "vdglyphs.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdreader.h"
#include "vdruns.h"
#include "vif.h"
#include "ww6.h"
#include "wwpic.h"

namespace ww {

Gen Generation = Gen::Word6;

void ApplyChpx(Chp& c, const Chp& style, const uint8_t* p, int64_t n);
bool HiddenOpen();
void CloseHidden();
int PatternOf(int word);
int PatternXfOf(int word);

namespace {

constexpr size_t kMaxSource = size_t(1) << 31;  // positions are 32-bit in the format
constexpr int kMaxNotes = 1000;
constexpr int kMaxHeaderStories = 51;

// The Word document stream: the source mapped, or the stream taken out of a
// compound file; a prefix before the FIB is stepped over.
class Stream {
 public:
  const uint8_t* data() const { return p_; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  uint8_t operator[](size_t i) const { return p_[i]; }
  bool map(FILE* f) {
    clear();
    struct stat st;
    if (!f || fstat(fileno(f), &st) != 0 || size_t(st.st_size) >= kMaxSource) return false;
    if (st.st_size == 0) return true;
    void* m = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fileno(f), 0);
    if (m == MAP_FAILED) return false;
    map_ = m;
    mapLen_ = size_t(st.st_size);
    splitMapping();
    p_ = static_cast<const uint8_t*>(m);
    n_ = mapLen_;
    return true;
  }
  // Room for n bytes that the caller fills (not cleared first: it is written whole).
  uint8_t* room(size_t n) {
    clear();
    own_.reset(new uint8_t[n]);
    p_ = own_.get();
    n_ = n;
    return own_.get();
  }
  void skip(size_t k) {
    k = std::min(k, n_);
    p_ += k;
    n_ -= k;
  }
  // The pages of a mapped source given back: they are read again from the file
  // when touched, so a long document's converted text does not stay resident.
  void dropResident() {
    if (map_) madvise(map_, mapLen_, MADV_DONTNEED);
  }
  // The same for the pages that hold [from, to) of the stream and the window
  // before: a drop costs for each window in its range, so the walk gives back
  // what it read, not the whole file each time. (The first byte read after
  // the last drop mapped its window again whole, the part before from too.)
  void dropResident(int64_t from, int64_t to) {
    if (!map_ || from >= to) return;
    from -= int64_t(kWindow);
    static const uintptr_t kPage = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t base = reinterpret_cast<uintptr_t>(map_), end = base + mapLen_;
    const uintptr_t lo = std::max(base, (reinterpret_cast<uintptr_t>(p_) + uintptr_t(std::max<int64_t>(from, 0))) & ~(kPage - 1));
    const uintptr_t hi = std::min(end, reinterpret_cast<uintptr_t>(p_) + uintptr_t(std::min<int64_t>(to, int64_t(n_))));
    if (lo < hi) madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED);
  }
  // The view narrowed to n bytes from k (the caller checked both against size()).
  void narrow(size_t k, size_t n) {
    p_ += k;
    n_ = n;
  }
  // The mapping cut into windows of a megabyte that the kernel keeps apart
  // (every other one is advised against huge pages, so neighbours differ and
  // are not merged): a touch maps at most the rest of its window, however large
  // the pieces the page cache holds the file in, so what the walk keeps
  // resident between two drops does not grow with the file. (Smaller windows
  // keep less resident but cost more to cut and to drop, a few for each.)
  static constexpr size_t kWindow = size_t(1) << 20;
  void splitMapping() {
    for (size_t at = kWindow; at < mapLen_; at += 2 * kWindow)
      madvise(static_cast<uint8_t*>(map_) + at, std::min(kWindow, mapLen_ - at), MADV_NOHUGEPAGE);
  }
  void clear() {
    if (map_) munmap(map_, mapLen_);
    map_ = nullptr;
    mapLen_ = 0;
    own_.reset();
    p_ = nullptr;
    n_ = 0;
  }

 private:
  const uint8_t* p_ = nullptr;
  size_t n_ = 0;
  void* map_ = nullptr;
  size_t mapLen_ = 0;
  std::unique_ptr<uint8_t[]> own_;
};
Stream gDoc;
const char* gSourceName = nullptr;

// A run of the formatting pages: [from, to) in stream offsets and its exceptions.
// Kept in the 32 bits the pages store them in: a document has one per change of
// look, so a long one holds millions.
struct Run {
  uint32_t from, to;
  int32_t at;  // offset of the CHPX or PAPX in the stream (within the first 32 MB: a page number is 16 bits), -1 none
};

struct Doc {
  int64_t fcMin = 0;
  int64_t ccpText = 0, ccpFtn = 0, ccpHdd = 0, ccpMcr = 0, ccpAtn = 0, ccpEdn = 0;
  int lid = 0;
  Range bkName, bkBegin, bkEnd;
  Range sty, ftnRef, ftnTxt, ednRef, ednTxt, sed, hdd, bteChp, btePap, ffn, fldMom, fldHdr, fldFtn, dop;
  int dopHdrBits = 0;
  int firstNote = 1;
  bool mirror = false;
  bool facing = false;  // fFacingPages: even and odd headers and footers apart
  int64_t textSinceDrop = 0;  // text walked since the pages read for it were given back
  unsigned drops = 0;         // how many times they were
  std::vector<int64_t> secCp;       // section starts, then the end
  bool secSorted = false;           // secCp in ascending order
  std::vector<int64_t> secSepx;     // sepx offset of each section, -1 none
  std::vector<int64_t> ftnRefCp, ftnTxtCp, ednRefCp, ednTxtCp, hddCp;
  std::map<int64_t, int> fieldType;  // cp of a field begin (story-absolute) -> flt
  struct Bookmark {
    int64_t cp;
    std::string name;
    int flags;
  };
  std::vector<Bookmark> bookmarks;  // by begin position, at most 3000
};

Doc D;
int gNote = 1;           // the note number shared by footnotes and endnotes
size_t gFtnNext = 0, gEdnNext = 0;
size_t gHdrNext = 0;     // next header story
int gHdrDefs = 0;
bool gFirstSection = true;
// A paragraph mark followed by a section mark: the next paragraph starts after
// the section's records, the mark adding no paragraph of its own.
bool gParaAfterSection = false;
const VdCpEntry* gCharList = nullptr;
bool gInColumns = false;
bool gCrLfTwice = false;

void message(unsigned code, const char* text) {
  CreateErrMsgFile(code, text, gSourceName ? gSourceName : InFileName);
  if (!ErrType) ReportError(int(code));
}

Range range(int at, int64_t base) {
  Range r;
  r.fc = int64_t(U32(at)) + base;
  r.lcb = int64_t(U32(at + 4));
  return r;
}

Range range2(int at) {
  Range r;
  r.fc = int64_t(U32(at));
  r.lcb = Generation == Gen::Word6 ? int64_t(U32(at + 4)) : int64_t(U16(at + 4));
  return r;
}

// The positions of a PLC of lcb bytes with items of cbData bytes: n + 1 positions.
std::vector<int64_t> plcPositions(const Range& r, int cbData) {
  std::vector<int64_t> out;
  if (r.lcb < 4 || !Within(r.fc, r.lcb)) return out;
  int64_t n = (r.lcb - 4) / (4 + cbData);
  for (int64_t i = 0; i <= n; i++) out.push_back(int64_t(U32(r.fc + 4 * i)));
  return out;
}
int64_t plcData(const Range& r, int cbData, int64_t i) {
  int64_t n = (r.lcb - 4) / (4 + cbData);
  return r.fc + 4 * (n + 1) + cbData * i;
}

// The page a 16-bit page number names. In a document past 32 MB the number has
// wrapped: the page is then one 65536 pages on whose first position is the one
// the bin table gives for it. A page no candidate fits keeps the number as
// written (its runs are checked like any other page's).
int64_t truePage(int64_t pn, int64_t first) {
  for (int64_t k = pn; Within(k * 512, 512); k += 65536)
    if (U32(k * 512) == uint32_t(first) && U8(k * 512 + 511) > 0) return k;
  return pn;
}

// A formatting page's (an FKP's) entries in place, checked against its own 512
// bytes: null for a page outside the stream or one whose count of runs its
// entries do not fit.
inline const uint8_t* pageEntries(int64_t pn, bool para, int& count, int& entry) {
  int64_t page = pn * 512;
  if (!Within(page, 512)) return nullptr;
  count = U8(page + 511);
  entry = para ? (Generation == Gen::Word6 ? 7 : 1) : 1;
  if (4 * int64_t(count + 1) + entry * int64_t(count) > 511) return nullptr;
  return gDoc.data() + page;  // the page lies in the stream (checked above)
}
// The page's position i (0 to its count).
inline int64_t pagePosition(const uint8_t* fkp, int i) { return KvByteReader(fkp, 512).le32At(4 * size_t(i)); }

// Whether the page's positions 0 to count rise all through it. Every page of a
// bin table is tested when the table is loaded.
bool positionsRise(const uint8_t* fkp, int count) {
  for (int k = 0; k < count; k++)
    if (pagePosition(fkp, k + 1) <= pagePosition(fkp, k)) return false;
  return true;
}

// The runs of one formatting page, each given to take; a page whose entries
// do not fit it holds none. Without exceptions, each run's is left -1 (only
// its positions are wanted).
template <bool kExceptions = true, class Take>
void eachPageRun(int64_t pn, bool para, Take take) {
  int count = 0, entry = 0;
  const uint8_t* fkp = pageEntries(pn, para, count, entry);
  if (!fkp) return;
  const int64_t page = pn * 512;
  // Each position ends one run and starts the next: it is read once.
  for (int64_t i = 0, from = count ? pagePosition(fkp, 0) : 0, to; i < count; i++, from = to) {
    to = pagePosition(fkp, int(i + 1));
    if (to <= from) continue;
    int64_t at = -1;
    if constexpr (kExceptions) {
      // An offset counts words, at most 255: the exception starts in the page.
      int off = fkp[4 * (count + 1) + entry * i];
      at = off ? page + 2 * off : -1;
    }
    take(Run{uint32_t(from), uint32_t(to), int32_t(at)});
  }
}
void pageRuns(int64_t pn, bool para, std::vector<Run>& out) {
  eachPageRun(pn, para, [&out](const Run& r) { out.push_back(r); });
}

// The run that holds fc among runs in order of their starts: the last that
// starts at or before fc, when fc is before its end. The walk asks in text
// order, so the run after the one found last is tried first, then that one
// (at most one run of the page is the last to start at or before fc).
const Run* runSearched(const std::vector<Run>& runs, int64_t fc, size_t& hint);
inline const Run* runAt(const std::vector<Run>& runs, int64_t fc, size_t& hint) {
  const Run* r = runs.data();
  const size_t n = runs.size();
  auto holds = [&](size_t k) { return r[k].from <= fc && fc < r[k].to && (k + 1 == n || r[k + 1].from > fc); };
  if (hint + 1 < n && holds(hint + 1)) return r + ++hint;
  if (hint < n && holds(hint)) return r + hint;
  return runSearched(runs, fc, hint);
}
// The same without the hint: the last run that starts at or before fc.
[[gnu::noinline]] const Run* runSearched(const std::vector<Run>& runs, int64_t fc, size_t& hint) {
  auto it = std::upper_bound(runs.begin(), runs.end(), fc, [](int64_t v, const Run& r) { return v < r.from; });
  if (it == runs.begin()) return nullptr;
  --it;
  hint = size_t(it - runs.begin());
  return fc < it->to ? &*it : nullptr;
}

// The runs of the formatting pages a bin table names. A document has one run
// per change of look, millions in a long one: when the pages come in text
// order, as they do, only the start of each page is kept and a page's runs are
// read when the walk reaches it. Pages out of order are read whole and sorted.
class RunTable {
 public:
  void load(const Range& bte, bool para) {
    *this = RunTable{};
    para_ = para;
    std::vector<int64_t> pos = plcPositions(bte, 2);
    if (pos.size() < 2) return;
    pages_.reserve(pos.size() - 1);
    bool ordered = true;
    uint32_t last = 0;
    // The pages read since they were last given back: how many, and the part of
    // the stream they lie in.
    size_t since = 0;
    int64_t lo = INT64_MAX, hi = 0;
    // Where each page was tried first: its number as written (the page found
    // lies a multiple of 32 MB above it in a long file).
    int64_t probeLo = INT64_MAX, probeHi = 0;
    for (size_t i = 0; i + 1 < pos.size(); i++) {
      const int64_t written = U16(plcData(bte, 2, int64_t(i)));
      int64_t pn = truePage(written, pos[i]);
      // A page the file does not hold whole (a file cut before its end) is
      // left out: its runs' text stands as one run.
      if (!Within(pn * 512, 512)) {
        lostPages_ = true;
        continue;
      }
      int count = 0, entry = 0;
      const uint8_t* fkp = pageEntries(pn, para, count, entry);
      const bool rising = fkp != nullptr && positionsRise(fkp, count);
      if (rising && count > 0) {
        // Positions rising all through the page, as writers make them: every
        // run is taken, in order, and only the first can start before the
        // last page's last.
        const uint32_t first = uint32_t(pagePosition(fkp, 0));
        pages_.push_back(Page{first, uint32_t(pn), true});
        if (first < last) ordered = false;
        last = uint32_t(pagePosition(fkp, count - 1));
      } else if (!rising) {
        bool first = true;
        eachPageRun<false>(pn, para, [&](const Run& r) {
          if (first) pages_.push_back(Page{r.from, uint32_t(pn), false}), first = false;
          if (r.from < last) ordered = false;
          last = r.from;
        });
      }
      // The pages are given back as they are read: each one read maps the
      // stream's pages around it too, up to a window's worth, and in a file
      // past 32 MB the page's number is first tried 32 MB lower. Pages that
      // lie together (as writers put them, after the text) map the same few
      // windows: they are given back half a megabyte of them at a time.
      lo = std::min(lo, pn * 512);
      hi = std::max(hi, pn * 512 + 512);
      probeLo = std::min(probeLo, written * 512);
      probeHi = std::max(probeHi, written * 512 + 512);
      if (++since >= 1024 || (since >= 64 && hi - lo > (int64_t(1) << 20))) {
        gDoc.dropResident(lo, hi);
        if (probeHi > probeLo && (probeHi <= lo || probeLo >= hi)) gDoc.dropResident(probeLo, probeHi);
        since = 0;
        lo = probeLo = INT64_MAX, hi = probeHi = 0;
      }
    }
    if (ordered) return;
    // Out of order: every page's runs, sorted by their starts.
    for (const Page& pg : pages_) pageRuns(pg.pn, para, all_);
    pages_.clear();
    const auto byFrom = [](const Run& a, const Run& b) { return a.from < b.from; };
    std::stable_sort(all_.begin(), all_.end(), byFrom);
    whole_ = true;
  }

  // No runs at all, or pages left out: a file cut before the table or its pages.
  bool empty() const { return pages_.empty() && all_.empty(); }
  bool lostPages() const { return lostPages_; }

  // The pages read since the last call given back.
  void dropRead() {
    gDoc.dropResident(readLo_, readHi_);
    readLo_ = INT64_MAX, readHi_ = 0;
  }

  // Asked at every run and paragraph: inline in each of its few callers.
  [[gnu::always_inline]] const Run* at(int64_t fc) {
    if (whole_) return runAt(all_, fc, hint_);
    // The last page that starts at or before fc holds the last run that does.
    // A few pages are kept: a look ahead (a row's end) and a note's story come
    // back to the page they left.
    if ((!cur_ || !cur_->holds(fc)) && !turnTo(fc)) return nullptr;
    if (cur_->fkp) return inPage(*cur_, fc);
    return runAt(cur_->runs, fc, cur_->hint);
  }

 private:
  struct Page {
    uint32_t from;  // the start of its first run
    uint32_t pn;    // a page in the stream, or a number as written (16 bits)
    bool rising;  // its positions rise all through it, its entries fit it, it holds runs
  };
  // A page's runs, and when they were last asked for. A rising page's runs are
  // read from its bytes in place (each position is one run's end and the
  // next's start, none empty); another's are read out, its empty runs left out.
  struct Slot {
    size_t page = size_t(-1);
    const uint8_t* fkp = nullptr;  // a rising page's bytes, else null
    int count = 0, entry = 0;
    std::vector<Run> runs;
    size_t hint = 0;
    uint64_t used = 0;
    // The positions the page holds: from its first run's start to the next page's.
    int64_t lo = 1, hi = 0;
    bool holds(int64_t fc) const { return lo <= fc && fc < hi; }
  };
  // Makes the page that holds fc the current one (read into the slot used
  // longest ago unless one holds it); false when no page starts at or before fc.
  [[gnu::noinline]] bool turnTo(int64_t fc) {
    cur_ = nullptr;
    for (Slot& s : slots_)
      if (s.holds(fc)) cur_ = &s;
    if (!cur_) {
      // The last page that starts at or before fc: mostly the one after the
      // page read last, as the walk goes on in text order.
      size_t q = next_;
      if (!(q < pages_.size() && pages_[q].from <= fc && (q + 1 == pages_.size() || pages_[q + 1].from > fc))) {
        auto it = std::upper_bound(pages_.begin(), pages_.end(), fc,
                                   [](int64_t v, const Page& pg) { return v < pg.from; });
        if (it == pages_.begin()) return false;
        q = size_t(it - pages_.begin()) - 1;
      }
      next_ = q + 1;
      cur_ = &slots_[0];
      for (Slot& s : slots_)
        if (s.used < cur_->used) cur_ = &s;
      cur_->page = q;
      cur_->lo = pages_[q].from;
      cur_->hi = q + 1 == pages_.size() ? INT64_MAX : int64_t(pages_[q + 1].from);
      readLo_ = std::min(readLo_, int64_t(pages_[q].pn) * 512);
      readHi_ = std::max(readHi_, int64_t(pages_[q].pn) * 512 + 512);
      cur_->runs.clear();
      cur_->fkp = nullptr;
      if (pages_[q].rising) cur_->fkp = pageEntries(pages_[q].pn, para_, cur_->count, cur_->entry);
      else pageRuns(pages_[q].pn, para_, cur_->runs);
      cur_->hint = 0;
      // The walk comes to the next page after this one's runs: its bytes are
      // asked for now, to be at hand by then.
      if (cur_->page + 1 < pages_.size()) {
        const int64_t next = int64_t(pages_[cur_->page + 1].pn) * 512;
        if (Within(next, 512))
          for (int line = 0; line < 512; line += 64) __builtin_prefetch(gDoc.data() + next + line);
      }
    }
    cur_->used = ++clock_;
    return true;
  }
  // The run of rising page s that holds fc, as runAt finds it among the runs
  // read out: the run after the one found last tried first, then the others.
  // It is kept in found_ until the next ask.
  [[gnu::always_inline]] const Run* inPage(Slot& s, int64_t fc) {
    const size_t k = s.hint + 1;
    if (k < size_t(s.count)) {
      const int64_t from = pagePosition(s.fkp, int(k)), to = pagePosition(s.fkp, int(k + 1));
      if (from <= fc && fc < to) return pageRun(s, s.hint = k, from, to);
    }
    return inPageSearched(s, fc);
  }
  // The same for the run found last, then the last to start at or before fc.
  [[gnu::noinline]] const Run* inPageSearched(Slot& s, int64_t fc) {
    const uint8_t* fkp = s.fkp;
    size_t k = s.hint;
    if (!(k < size_t(s.count) && pagePosition(fkp, int(k)) <= fc && fc < pagePosition(fkp, int(k + 1)))) {
      // The last of the first count positions (the runs' starts) at or before fc.
      size_t lo = 0, len = size_t(s.count);
      while (len > 0) {
        const size_t half = len / 2;
        if (pagePosition(fkp, int(lo + half)) <= fc) lo += half + 1, len -= half + 1;
        else len = half;
      }
      if (lo == 0) return nullptr;
      k = s.hint = lo - 1;
      if (fc >= pagePosition(fkp, int(k + 1))) return nullptr;
    }
    return pageRun(s, k, pagePosition(fkp, int(k)), pagePosition(fkp, int(k + 1)));
  }
  // Run k of rising page s, from and to its positions.
  const Run* pageRun(const Slot& s, size_t k, int64_t from, int64_t to) {
    // An offset counts words, at most 255: the exception starts in the page.
    const int off = s.fkp[4 * (size_t(s.count) + 1) + size_t(s.entry) * k];
    found_ = Run{uint32_t(from), uint32_t(to), int32_t(off ? (s.fkp - gDoc.data()) + 2 * off : -1)};
    return &found_;
  }
  bool para_ = false;
  std::vector<Page> pages_;
  Slot slots_[4];
  Slot* cur_ = nullptr;
  uint64_t clock_ = 0;
  size_t next_ = 0;  // the page after the one read last
  size_t hint_ = 0;
  Run found_{};
  int64_t readLo_ = INT64_MAX, readHi_ = 0;  // the part of the stream the pages read lie in
  bool whole_ = false;
  bool lostPages_ = false;
  std::vector<Run> all_;
};
RunTable gChpRuns, gPapRuns;

// ---- Properties of a position ----
// The properties of the paragraph at fc, made in p (whose storage is used
// again: a paragraph's properties are large, and one is read for each). With
// bare, the style whose properties p holds as a paragraph of it without sprms
// has them (-1 none): such a paragraph of that style leaves p as it is, most
// paragraphs following one of their own style.
void papAt(int64_t fc, int64_t* end, Pap& p, int* bare = nullptr) {
  const int held = bare ? *bare : -1;
  if (bare) *bare = -1;
  const Run* r = gPapRuns.at(fc);
  // The style's properties are copied once, from the style the PAPX names
  // (the first style when it names none there is).
  const Style* s0 = StyleAt(0);
  auto styled = [s0, &p](const Style* s) {
    if (s) p = s->pap;
    else if (s0) p = s0->pap;
    else p = Pap{};
  };
  if (!r) {
    *end = fc + 1;
    while (*end < int64_t(gDoc.size()) && gDoc[size_t(*end - 1)] != 13) ++*end;
    return styled(nullptr);
  }
  *end = r->to;
  if (r->at < 0) return styled(nullptr);
  int64_t page = r->at - (r->at % 512);
  int cw = gDoc.data()[r->at];  // a run lies in its page, in the stream
  int64_t n = 2 * int64_t(cw) + 1;
  if (Generation == Gen::Word2) n = 2 * int64_t(cw);
  if (r->at + n > page + 511) n = page + 511 - r->at;
  // The PAPX lies within its page (checked above).
  const uint8_t* px = gDoc.data() + r->at;
  int64_t size = std::max<int64_t>(n, 0);
  // Word 6: cw, the style, then sprms; Word 2: cw, the style code, six bytes
  // of the PHE, then sprms.
  const bool word6 = Generation == Gen::Word6;
  const KvByteReader papx(px, size_t(size));
  int istd = word6 ? papx.le16AtOr(1, 0) : papx.u8AtOr(1, 0);
  if (word6 && istd >= 125) istd = 0;
  const int64_t head = word6 ? 3 : 8;
  const bool sprms = word6 ? size > 3 : size > 8 && px[8];
  if (!sprms && istd == held) {
    *bare = istd;
    return;
  }
  styled(StyleAt(istd));
  p.istd = istd;
  if (sprms) ApplyPapSprms(p, px + head, size - head, false);
  const Style* named = StyleAt(p.istd);
  if (!named || named->name.empty()) p.istd = 0;
  if (bare && !sprms) *bare = istd;
}

// The properties of the character run r (null: none holds the position) of a
// paragraph, made in c.
void chpOf(const Run* r, const Pap& pap, Chp& c) {
  static const Chp kNoStyle;
  const Style* s = StyleAt(pap.istd);
  const Chp& style = s ? s->chp : kNoStyle;
  c = style;
  if (!r || r->at < 0) return;
  int64_t page = r->at - (r->at % 512);
  int cb = gDoc.data()[r->at];  // a run lies in its page, in the stream
  int64_t n = std::min<int64_t>(cb, page + 511 - (r->at + 1));
  if (n > 0) ApplyChpx(c, style, gDoc.data() + r->at + 1, n);
}

// The properties of the character run at fc, made in c.
// The end of the character run at fc (r, null for none). Where the run table
// or its pages were left out (a file cut before them) the rest of the text is
// one run.
int64_t chpRunEnd(const Run* r, int64_t fc) {
  if (r) return int64_t(r->to);
  if (!gChpRuns.empty() && !gChpRuns.lostPages()) return fc + 1;
  return std::max(D.fcMin + D.ccpText + D.ccpFtn + D.ccpHdd + D.ccpMcr + D.ccpAtn + D.ccpEdn, fc + 1);
}

void chpAt(int64_t fc, const Pap& pap, int64_t* end, Chp& c) {
  const Run* r = gChpRuns.at(fc);
  *end = chpRunEnd(r, fc);
  chpOf(r, pap, c);
}

// The looks of the runs met, by their exceptions and the paragraph's style: the
// same exceptions over the same style give the same look. A slot is made again
// when another look takes it; exceptions longer than a key holds are not kept.
struct LookKey {
  uint64_t word[2] = {};  // the length, then the exceptions' bytes; the rest zero
  int istd = 0;
  bool operator==(const LookKey&) const = default;
};
struct LookSlot {
  bool made = false;
  LookKey key;
  ChpLook look;
};
LookSlot gLooks[64];
ChpLook gLongLook;  // the look of a run whose exceptions are not kept
uint64_t gLooksMade = 0;  // how many times a slot was made
// The slot of the last run without exceptions (most of a document's runs): such
// a run's look is its paragraph style's, taken again from there for the same
// style while no slot was made since.
struct BareLook {
  LookSlot* slot = nullptr;
  int istd = 0;
  uint64_t made = 0;
} gBareLook;

// The key of run r's exceptions (null: none holds the position), false when
// they are too long for one.
bool lookKey(const Run* r, int istd, LookKey& key) {
  key.istd = istd;
  if (!r || r->at < 0) return true;
  // As chpOf takes them: at most up to the page's count byte.
  const int64_t page = r->at - (r->at % 512);
  const uint8_t* x = gDoc.data() + r->at;
  const int64_t n = std::min<int64_t>(x[0], page + 511 - (r->at + 1));
  if (n <= 0) return true;
  if (n >= int64_t(sizeof key.word)) return false;
  if constexpr (std::endian::native == std::endian::little) {
    // Where the key's 16 bytes lie in the page, its words are loaded whole and
    // cut to the length byte and the n bytes after it (words read back from
    // bytes stored one by one wait for the stores).
    if (r->at + int64_t(sizeof key.word) <= page + 512) {
      uint64_t w[2];
      memcpy(w, x, sizeof w);
      const unsigned bits = 8 * unsigned(n + 1);  // 16 to 128
      if (bits < 64) w[0] &= (uint64_t(1) << bits) - 1;
      w[1] = bits <= 64 ? 0 : bits < 128 ? w[1] & ((uint64_t(1) << (bits - 64)) - 1) : w[1];
      key.word[0] = (w[0] & ~uint64_t(0xFF)) | uint64_t(n);
      key.word[1] = w[1];
      return true;
    }
  }
  uint8_t bytes[sizeof key.word] = {};
  bytes[0] = uint8_t(n);
  memcpy(bytes + 1, x + 1, size_t(n));  // n bytes after the length lie in the page
  memcpy(key.word, bytes, sizeof bytes);
  return true;
}

// The look of the character run at fc.
[[gnu::always_inline]] inline ChpLook& lookAt(int64_t fc, const Pap& pap, int64_t* end) {
  const Run* r = gChpRuns.at(fc);
  *end = chpRunEnd(r, fc);
  const bool bare = !r || r->at < 0;
  if (bare && gBareLook.slot && gBareLook.istd == pap.istd && gBareLook.made == gLooksMade) return gBareLook.slot->look;
  LookKey key;
  if (!lookKey(r, pap.istd, key)) {
    Chp c;
    chpOf(r, pap, c);
    MakeChpLook(c, gLongLook);
    return gLongLook;
  }
  const uint64_t h = (key.word[0] * 0x9E3779B97F4A7C15u) ^ (key.word[1] * 0xC2B2AE3D27D4EB4Fu) ^ uint64_t(key.istd);
  LookSlot& s = gLooks[(h ^ h >> 29) & 63];
  if (!s.made || !(s.key == key)) {
    Chp c;
    chpOf(r, pap, c);
    MakeChpLook(c, s.look);
    s.key = key;
    s.made = true;
    ++gLooksMade;
  }
  if (bare) gBareLook = BareLook{&s, pap.istd, gLooksMade};
  return s.look;
}

// ---- Sections ----
void putHeadControl(int kind, int usage);
void convertStory(int64_t from, int64_t to, Story story);

void endColumns() {
  if (!gInColumns) return;
  vdrl::PutBControl(COLCONT, 0);
  InColumn = 0;
  gInColumns = false;
}

void startColumns(const Sep& s) {
  InColumn = 1;
  gInColumns = true;
  Gutter = s.dxaColumns;
  Page.columns = s.columns;
  int width = int16_t((Page.rmargin - Page.lmargin) / s.columns - s.dxaColumns);
  vdrl::PutBControl(COLCLR, 0);
  vdrl::PutBControl(COLALIGN, 0);
  int x = FirstColumn;
  for (int k = 1; k <= s.columns; k++) {
    vdrl::PutBControl(COLDEF, k);
    vdrl::PutIControl(COLPOSIT, x);
    vdrl::PutIControl(COLWIDTH, width);
    x += width + s.dxaColumns;
  }
  vdrl::PutBControl(COLDEF, 0);
  if (Generation == Gen::Word6) vdrl::PutIControl(PCOLUMN, s.columns);
  else vdrl::PutBControl(COLCONT, 1);
}

void processSection(size_t i, int64_t cp) {
  endColumns();
  Sep s;
  if (i < D.secSepx.size() && D.secSepx[i] >= 0) {
    int64_t at = D.secSepx[i];
    int64_t n = Generation == Gen::Word6 ? U16(at) : U8(at);
    int64_t from = at + (Generation == Gen::Word6 ? 2 : 1);
    n = std::min<int64_t>(n, Generation == Gen::Word6 ? 512 : 48);
    if (Within(from, n)) ApplySepSprms(s, gDoc.data() + from, n);
  }
  std::vector<uint8_t> outline = OutlineWithStyles(s.olst);
  if (!outline.empty()) DefineOutline(outline);
  if (s.bkc > 1) {
    static constexpr int kBreak[5] = {0, 0, 0, 2, 1};
    BreakCode = kBreak[std::min(s.bkc, 4)];
    vdrl::PutBControl(SECTION, 1);
    if (cp > 0) PutHardPage();
  } else if (!CrFlag && cp > 0 && Generation == Gen::Word6) {
    PutHardCr();
  }
  PageNum = s.pgnStart;
  int top = s.dyaTop, bottom = s.dyaBottom;
  if (Generation == Gen::Word6) {
    if (s.grpfIhdt & 3) top = std::max(top, 1440);
    if (s.grpfIhdt & 12) bottom = std::max(bottom, 1440);
  }
  vdrl::PutIControl(PAGEWIDE, s.xaPage);
  vdrl::PutIControl(PAGEHIGH, s.yaPage);
  vdrl::PutIControl(LMARGIN, s.dxaLeft);
  if (D.mirror) vdrl::PutIControl(IN_MARG, s.dxaLeft);
  vdrl::PutIControl(RMARGIN, s.xaPage - s.dxaRight);
  if (D.mirror) vdrl::PutIControl(OUT_MARG, s.xaPage - s.dxaRight);
  vdrl::PutIControl(TMARGIN, top);
  vdrl::PutIControl(BMARGIN, s.yaPage - bottom);
  Page.width = s.xaPage;
  Page.height = s.yaPage;
  Page.lmargin = s.dxaLeft;
  Page.rmargin = s.xaPage - s.dxaRight;
  Page.tmargin = top;
  Page.bmargin = s.yaPage - bottom;
  Page.columns = 1;
  StdLastColumn = LastColumn = EndPos = Page.rmargin - Page.lmargin;
  vdrl::PutBControl(ALIGNTYP, s.orientation);
  static constexpr int kKinds[6] = {3, 5, 4, 6, 7, 8};
  for (int bit = 0; bit < 6; bit++) {
    if (!(s.grpfIhdt & (1 << bit))) continue;
    // Even and odd stories keep to their pages only in a document with facing
    // pages; without them the odd one is the header or footer of every page.
    int usage = bit < 4 ? (D.facing ? 1 : 0) : 2;
    const bool oddStory = bit == 1 || bit == 3;
    putHeadControl(oddStory && !D.facing ? kKinds[bit] - 4 : kKinds[bit], usage);
  }
  if (s.columns > 1) startColumns(s);
  if (s.bkc > 1) vdrl::PutBControl(SECTION, 0);
  if (s.columns > 1 && Generation == Gen::Word6) vdrl::PutBControl(COLCONT, 1);
}

// One header or footer: its definition and, inside it, its story.
void putHeadControl(int kind, int usage) {
  if (gHdrDefs >= kMaxHeaderStories && Generation == Gen::Word6) return;
  gHdrDefs++;
  vdrl::PutBControl(HOFDEF, kind);
  if (usage < 2) vdrl::PutBControl(HOFUSAGE, usage);
  vdrl::PutBControl(HOFCONT, kind);
  size_t k = gHdrNext++;
  if (k + 1 < D.hddCp.size()) {
    int64_t base = D.ccpText + D.ccpFtn;
    int64_t from = base + D.hddCp[k], to = base + D.hddCp[k + 1];
    to = std::min(to, base + D.ccpHdd);
    if (from < to) {
      SaveFlags();
      Header = 1;
      convertStory(from, to, Story::Header);
      Header = 0;
      RestoreFlags();
      TabsSetBack();
    }
  }
  vdrl::PutBControl(HOFCONT, 0);
}

// A note at its reference: the records that open it, its story, its end.
void putNote(bool endnote) {
  size_t& next = endnote ? gEdnNext : gFtnNext;
  const std::vector<int64_t>& txt = endnote ? D.ednTxtCp : D.ftnTxtCp;
  int64_t base = endnote ? D.ccpText + D.ccpFtn + D.ccpHdd + D.ccpMcr + D.ccpAtn : D.ccpText;
  int64_t length = endnote ? D.ccpEdn : D.ccpFtn;
  vdrl::PutIControl(FTNREFER, gNote);
  vdrl::PutIControl(FTNCONT, gNote);
  gNote++;
  vdrl::PutBControl(FTNNUMB, 2);
  vdrl::PutBControl(FTNPOSIT, endnote ? 2 : 0);
  size_t k = next++;
  if (k + 1 < txt.size() && int(k) < kMaxNotes) {
    int64_t from = base + txt[k], to = std::min(base + txt[k + 1], base + length);
    if (from < to) {
      SaveFlags();
      Footnote = 1;
      convertStory(from, to, endnote ? Story::Endnote : Story::Footnote);
      Footnote = 0;
      RestoreFlags();
      TabsSetBack();
    }
  }
  vdrl::PutBControl(FTNCONT, 0);
}

int gStoryDepth = 0;
size_t gBookmark = 0;  // the next bookmark to reach
// Where it begins (none: past every position), for the text loop to test at
// each span without going to the table.
int64_t gBookmarkCp = INT64_MAX;
void nextBookmark(size_t k) {
  gBookmark = k;
  gBookmarkCp = k < D.bookmarks.size() ? D.bookmarks[k].cp : INT64_MAX;
}

// The bookmarks that begin here become cross-reference targets; those the walk
// passed over (inside a field, say) are left behind.
void putBookmarks(int64_t cp) {
  while (gBookmark < D.bookmarks.size() && D.bookmarks[gBookmark].cp <= cp) {
    const Doc::Bookmark& b = D.bookmarks[gBookmark];
    nextBookmark(gBookmark + 1);
    if (b.cp < cp || b.name.empty()) continue;
    vdrl::PutSControl(X_REF, b.name.c_str());
    vdrl::PutBControl(X_REF, 1);
    vdrl::PutBControl(X_REF, 0);
  }
}

}  // namespace

// The flags word of the bookmark passed most recently (a reference's kind).
int LastBookmarkFlags() { return gBookmark > 0 ? D.bookmarks[gBookmark - 1].flags : 0; }

// ---- Tables ----
// A row is written when its first paragraph is reached: its definition comes
// from the row-end paragraph further on, so that the table head, the row and
// each cell's rules and shading stand before the cell text.
// The row's definition made sound: boundaries in order, borders inherited,
// merged runs counted.
struct RowCells {
  int left[32], right[32], merge[32];
  uint16_t brc[32][4];
};

struct TableState {
  bool tableOpen = false, rowOpen = false, cellOpen = false, cellMark = false;
  int cell = 0;
  // The open row's definition and the last row's, in two slots that change
  // places when a row ends (not copied from one to the other).
  TableDef defs[2];
  int rowSlot = 0;
  TableDef& row() { return defs[rowSlot]; }
  TableDef& last() { return defs[rowSlot ^ 1]; }
  bool hasLast = false;
  // The row's cells as decodeRow makes them from row and last, made once a row
  // (each of its cells opens with them).
  RowCells cells;
  bool cellsMade = false;
};
TableState gTable;

constexpr int kTableColorMap[17] = {0, 0, 9, 11, 10, 13, 12, 14, 15, 1, 3, 2, 5, 4, 6, 8, 7};

int lineStyle(uint16_t b) {
  int type = (b >> 3) & 3;
  return type == 0 ? 6 : type == 3 ? 8 : 7;
}

void ruleGroup(int side, uint16_t b) {
  VdRecordBlock out(7 * 7);
  out.number(TBLRULE, 1, 1);
  out.number(RULEDRAW, uint32_t((b & 7) * 25 / 4), 2);  // 6.25 a unit, the fraction dropped
  out.number(RULETYPE, uint32_t(side + 2), 1);
  out.number(RULETYPE, uint32_t(lineStyle(b)), 1);
  out.number(COLOR, 0x42000000u, 4);
  out.number(PATTERN, 17, 1);
  out.number(TBLRULE, 0, 1);
}

// Only the row's own cells are made: no one reads those past them.
void decodeRow(const TableDef& t, const TableDef* prev, RowCells& r) {
  int first = -1;
  for (int i = 0; i < t.cells; i++) {
    r.merge[i] = 0;
    r.left[i] = std::max(0, t.bound[i]);
    r.right[i] = std::max(r.left[i], t.bound[i + 1]);
    uint16_t top = t.brc[i][0];
    if (top == 0 && prev && i < prev->cells) top = prev->brc[i][2];
    if (top == 0xFFFF) top = 0;
    r.brc[i][0] = top;
    for (int s = 1; s < 4; s++) r.brc[i][s] = int16_t(t.brc[i][s]) > 0 ? t.brc[i][s] : 0;
    if (i > 0 && r.brc[i - 1][3] > r.brc[i][1]) r.brc[i][1] = r.brc[i - 1][3];
    int m = t.merge[i] & 3;
    if (m == 1) {
      first = i;
      r.merge[i] = 1;
    } else if (m == 2 && first >= 0) {
      r.merge[first]++;
      r.brc[i][0] = r.brc[i][1] = 0;
    } else {
      first = -1;
    }
  }
}

void openCell() {
  const TableDef& t = gTable.row();
  if (!gTable.cellsMade) decodeRow(t, gTable.hasLast ? &gTable.last() : nullptr, gTable.cells), gTable.cellsMade = true;
  const RowCells& r = gTable.cells;
  int c = gTable.cell;
  if (gTable.cellOpen) {
    CloseHidden();
    vdrl::PutBControl(TBLCELL, 0);
  }
  vdrl::PutBControl(TBLCELL, 1);
  vdrl::PutBControl(STRADCOL, c < t.cells && r.merge[c] > 1 ? r.merge[c] : 0);
  for (int s = 0; s < 4; s++) ruleGroup(s, c < t.cells ? r.brc[c][s] : 0);
  // The cell's shading: foreground colour (bits 0-4), background (5-9, 0 for
  // white) and pattern (10-15).
  uint16_t shd = c < t.cells ? t.shd[c] : 0;
  int fore = shd & 31, back = (shd >> 5) & 31, pattern = shd >> 10;
  if (fore > 16) fore = 0;
  if (back == 0 || back > 16) back = 8;
  vdrl::PutBControl(TBLFILL, 1);
  vdrl::PutLControl(COLOR, long(uint32_t(kTableColorMap[fore]) | 0x41000000u));
  vdrl::PutLControl(COLOR, long(uint32_t(kTableColorMap[back]) + 0x48000000u));
  vdrl::PutBControl(PATTERN, PatternOf(pattern));
  vdrl::PutExtBControl(XFPATTRN, PatternXfOf(pattern));
  vdrl::PutBControl(TBLFILL, 0);
  gTable.cellOpen = true;
  gTable.cell++;
  IPos = FirstColumn;
  CrFlag = 1;
}

void endTable() {
  if (!gTable.tableOpen) return;
  CloseHidden();
  vdrl::PutBControl(TBLOBJ, 0);
  PutHardCr();
  gTable.tableOpen = false;
}

// The paragraphs a row's look ahead read after its first, kept for the walk
// that comes to them next (their storage is kept from row to row).
struct AheadPara {
  int64_t fc = 0, end = 0;
  Pap pap;
};
constexpr size_t kMostAhead = 64;
std::vector<AheadPara> gAhead;
size_t gAheadCount = 0, gAheadNext = 0;

// The properties of the paragraph at fc as the look ahead read them; false
// when it did not.
bool takeAhead(int64_t fc, int64_t* end, Pap& p) {
  for (size_t k = gAheadNext; k < gAheadCount; k++)
    if (gAhead[k].fc == fc) {
      p = gAhead[k].pap;
      *end = gAhead[k].end;
      gAheadNext = k + 1;
      return true;
    }
  return false;
}

// The row-end paragraph of the row whose first paragraph is first, at fc and
// ending at end: its table definition, where the paragraph's properties are
// kept (until the next look ahead); null when it has none.
const TableDef* findRowDef(int64_t fc, int64_t end, const Pap& first, int64_t limit) {
  gAheadCount = gAheadNext = 0;
  for (int guard = 0; fc < limit && guard < 100000; guard++) {
    static Pap scratch;  // past the paragraphs kept, for its storage
    const Pap* p = &first;
    if (guard > 0) {
      if (gAheadCount < kMostAhead) {
        if (gAhead.size() <= gAheadCount) gAhead.emplace_back();
        AheadPara& a = gAhead[gAheadCount++];
        papAt(fc, &end, a.pap);
        a.fc = fc;
        a.end = end;
        p = &a.pap;
      } else {
        papAt(fc, &end, scratch);
        p = &scratch;
      }
    }
    if (!p->inTable) return nullptr;
    if (p->rowEnd) return p->hasTableDef ? &p->table() : nullptr;
    if (end <= fc) return nullptr;
    fc = end;
  }
  return nullptr;
}

// A row starts at its first paragraph (at fc, ending at end, with the properties p).
void startRow(int64_t fc, int64_t end, const Pap& p, int64_t limit) {
  static const TableDef kNoDef;
  const TableDef* found = findRowDef(fc, end, p, limit);
  const TableDef& def = found ? *found : kNoDef;
  if (def.cells > 32) {
    ReportError(VD_ERR_READ);
    return;
  }
  // The cells are made where the row keeps them (from def and the row before,
  // neither of which they overlap).
  decodeRow(def, gTable.hasLast ? &gTable.last() : nullptr, gTable.cells);
  const RowCells& r = gTable.cells;
  const TableDef& last = gTable.last();
  bool same = gTable.tableOpen && gTable.hasLast && def.cells == last.cells;
  for (int i = 0; same && i < def.cells; i++)
    if (std::max(0, def.bound[i]) != std::max(0, last.bound[i])) same = false;
  if (!same) {
    endTable();
    vdrl::PutBControl(ALIGNTYP, 0);
    vdrl::PutBControl(PARSTART, 0);
    vdrl::PutBControl(TBLOBJ, 1);
    gTable.tableOpen = true;
    if (def.cells > 0 && r.left[0] > 0) vdrl::PutIControl(LBLKIND, r.left[0]);
    int lastCell = std::max(0, def.cells - 1);
    ruleGroup(0, def.cells ? r.brc[0][0] : 0);
    ruleGroup(1, def.cells ? r.brc[0][1] : 0);
    ruleGroup(2, def.cells ? r.brc[lastCell][2] : 0);
    ruleGroup(3, def.cells ? r.brc[lastCell][3] : 0);
    for (int i = 0; i < def.cells; i++) {
      int w = (r.right[i] - r.left[i]) / 10 * 7;
      if (r.merge[i] > 1) w -= 100 * (r.merge[i] - 1);
      if (w <= 0) w = 100;
      vdrl::PutBControl(TBLCOL, i + 1);
      vdrl::PutIControl(TBLWIDE, w);
      vdrl::PutBControl(TBLCOL, 0);
    }
  }
  vdrl::PutBControl(TBLPROP, def.header && def.cells > 1 ? 5 : 7);
  gTable.row() = def;
  gTable.cellsMade = true;
  gTable.rowOpen = true;
  gTable.cellOpen = false;
  gTable.cell = 0;
  vdrl::PutBControl(TBLROW, 1);
  if (def.height) {
    vdrl::PutIControl(TBLHIGH, def.height);
    vdrl::PutBControl(TBLPROP, 4);
  }
  openCell();
}

void endRow() {
  if (!gTable.rowOpen) return;
  CloseHidden();
  if (gTable.cellOpen) vdrl::PutBControl(TBLCELL, 0);
  vdrl::PutBControl(TBLROW, 0);
  vdrl::PutBControl(TBLPROP, 0);
  gTable.rowSlot ^= 1;  // the row is the last one now
  gTable.hasLast = true;
  gTable.cellsMade = false;  // the next row's cells inherit from this one
  gTable.rowOpen = gTable.cellOpen = gTable.cellMark = false;
  CrFlag = 1;
  IPos = FirstColumn;
}

// ---- Positioned paragraphs ----
bool gFrameOpen = false;

void closeFrame() {
  if (!gFrameOpen) return;
  vdrl::PutBControl(CALLOUT, 0);
  vdrl::PutBControl(GROUPTYP, 0);
  vdrl::PutBControl(FRAMETYP, 0);
  PutHardCr();
  gFrameOpen = false;
}

// A positioned paragraph becomes a text box (right of the left margin, or not
// placed on the page) or a side head, framed in a group of its own.
void putParaFrame(const Pap& p, const Chp& chp) {
  if (gFrameOpen || Header || Footer) return;
  static constexpr int kHorz[4] = {2, 1, 3, 3}, kVert[4] = {1, 3, 2, 2};
  int pcHorz = kHorz[p.pcHorz & 3], pcVert = kVert[p.pcVert & 3];
  int dxa = p.dxaAbs, dya = p.dyaAbs;
  if (dxa < 0) dxa = 0;  // -4 centred, -8 right: the offset itself is 0
  if (dya < 0) dya = 0;
  int lm = Page.lmargin;
  int right = pcHorz != 3 ? Page.rmargin - lm : Page.rmargin;
  bool box = dxa > lm || pcHorz != 3;
  int L = CurPtSize / 4;
  int wrap = p.wrap ? 4 : 3;
  vdrl::PutIControl(ENDBLSPC, 0);
  vdrl::PutIControl(NORMLSPC, 0);
  vdrl::PutBControl(PARSTART, 0);
  vdrl::PutSControl(FRAMETYP, box ? "textbox" : "sidehead");
  bool anchored = box && (pcVert == 3 || pcVert == 1);
  vdrl::PutBControl(ALIGNTYP, anchored ? 9 : 10);
  vdrl::PutExtBControl(ANCHTYPE, anchored ? 3 : 2);
  const uint8_t wrapArgs[4] = {WRAP, 1, uint8_t(wrap), 0};
  vdrl::PutControl(0xFF, 4, wrapArgs);
  vdrl::PutExtBControl(VERTREF, pcVert);
  vdrl::PutExtBControl(HORIZREF, pcHorz);
  vdrl::PutBControl(ALIGNTYP, box ? 4 : 5);
  vdrl::PutBControl(ALIGNTYP, 0);
  vdrl::PutXYControl(GRPOINT, (dxa + 1) * 25 / 36, (dya + 1) * 25 / 36);
  vdrl::PutExtBControl(CLIPPING, 1);
  for (int side : {1, 2, 4, 8}) vdrl::PutExtXYControl(CLIPSIDE, side, 0);
  if (box) vdrl::PutXYControl(GRSIZE, (right - dxa + 1) * 25 / 36, (L + 1) * 625 / 36);
  else vdrl::PutXYControl(GRSIZE, (lm - dxa + 1) * 125 / 162, (L + 1) * 55 / 36);
  vdrl::PutBControl(GROUPTYP, 1);
  vdrl::PutBControl(CALLOUT, 3);
  vdrl::PutXYControl(GRPOINT, 50, 50);
  vdrl::PutBControl(PATTERN, 0);
  vdrl::PutExtBControl(XFPATTRN, 13);
  vdrl::PutLControl(COLOR, long(0x81FFFFFFu));
  vdrl::PutBControl(LINEPROP, 8);
  vdrl::PutIControl(GRTHICK, 0);
  vdrl::PutBControl(BORDER, 0);
  vdrl::PutExtBControl(XLPATTRN, 13);
  vdrl::PutLControl(COLOR, 0x82000000L);
  int high = box ? L * 25 : L * 2, wide = box ? right - dxa : (lm - dxa) * 9 / 10;
  vdrl::PutIControl(PAGEHIGH, high);
  vdrl::PutIControl(PAGEWIDE, wide);
  vdrl::PutIControl(TMARGIN, 0);
  vdrl::PutIControl(BMARGIN, high);
  vdrl::PutIControl(LMARGIN, 0);
  vdrl::PutIControl(RMARGIN, wide);
  vdrl::PutBControl(CALLOUT, 2);
  vdrl::PutBControl(HYPHMODE, box ? 1 : 0);
  vdrl::PutBControl(ALIGNTYP, 0);
  WriteChp(chp);
  gFrameOpen = true;
}

// ---- The work stream ----
// A value outside the stream (or cut by its end) reads as 0.
namespace {
KvByteReader stream() { return KvByteReader(gDoc.data(), gDoc.size()); }
}  // namespace
uint8_t U8(int64_t at) { return at < 0 ? 0 : stream().u8AtOr(size_t(at), 0); }
uint16_t U16(int64_t at) { return at < 0 ? 0 : stream().le16AtOr(size_t(at), 0); }
uint32_t U32(int64_t at) { return at < 0 ? 0 : stream().le32AtOr(size_t(at), 0); }
int16_t S16(int64_t at) { return int16_t(U16(at)); }
const uint8_t* StreamData() { return gDoc.data(); }
bool Within(int64_t at, int64_t length) { return at >= 0 && length >= 0 && at + length <= int64_t(gDoc.size()); }
int64_t StreamSize() { return int64_t(gDoc.size()); }

// ---- The text ----
namespace {

struct Walk {
  Story story;
  int64_t end;
  int64_t paraEnd = -1, chpEnd = -1;
  Pap pap;
  Chp chp;
  bool plainChp = true;   // PlainChp(chp), kept with it
  bool symbolic = false;  // the look of the run started last has a symbol font
  bool skipPara = false;  // a row-end paragraph: its mark ends the row
  int bareStyle = -1;     // pap is this style's as a paragraph without sprms has it (papAt)
  size_t sec = 0;         // the first section boundary at or after the walk's position
};

// The first section boundary at or after cp. The walk only goes forward, so
// along boundaries in order it steps on from the one it found last.
size_t sectionAtOrAfter(Walk& w, int64_t cp) {
  if (!D.secSorted) return size_t(std::lower_bound(D.secCp.begin(), D.secCp.end(), cp) - D.secCp.begin());
  while (w.sec < D.secCp.size() && D.secCp[w.sec] < cp) w.sec++;
  return w.sec;
}

void paraStart(Walk& w, int64_t cp) {
  int64_t fc = D.fcMin + cp;
  if (takeAhead(fc, &w.paraEnd, w.pap)) w.bareStyle = -1;
  else papAt(fc, &w.paraEnd, w.pap, &w.bareStyle);
  if (w.story != Story::Header) {
    if (w.pap.inTable && w.pap.rowEnd) {
      endRow();
      w.chpEnd = -1;
      w.skipPara = true;
      return;
    }
    if (w.pap.inTable) {
      if (!gTable.rowOpen) startRow(fc, w.paraEnd, w.pap, D.fcMin + w.end);
      else if (gTable.cellMark) openCell();
      gTable.cellMark = false;
    } else if (gTable.tableOpen) {
      endRow();
      endTable();
    }
  }
  w.skipPara = false;
  if (gFrameOpen && !w.pap.dxaAbs && !w.pap.dyaAbs) closeFrame();
  WritePap(w.pap, false);
  w.chpEnd = -1;
}

void runStart(Walk& w, int64_t cp) {
  int64_t fc = D.fcMin + cp;
  ChpLook& look = lookAt(fc, w.pap, &w.chpEnd);
  w.chp = look.chp;
  w.plainChp = look.plain;
  w.symbolic = look.symbolic;
  WriteChpLook(look);
}

int64_t convertRange(Walk& w, int64_t cp);

}  // namespace

// Converts a range of character positions of a story, with its own property state.
void ConvertText(int64_t from, int64_t to, Story story) {
  Walk w;
  w.story = story;
  w.end = to;
  w.sec = size_t(std::lower_bound(D.secCp.begin(), D.secCp.end(), from) - D.secCp.begin());
  // Every megabyte of text, the pages read for it are given back: the text
  // this walk went over since, and the formatting pages read. What else was
  // read (a note's text from a walk of its own, the tables) goes at every
  // 32nd time, when the whole stream is given back.
  constexpr int64_t kResidentText = int64_t(1) << 20;
  int64_t walked = from;  // the start of the text walked since the last drop
  for (int64_t cp = from; cp < to && !ErrType;) {
    const int64_t next = convertRange(w, cp);
    D.textSinceDrop += next - cp;
    if (D.textSinceDrop >= kResidentText) {
      if (++D.drops % 32 == 0) {
        gDoc.dropResident();
      } else {
        gDoc.dropResident(D.fcMin + walked, D.fcMin + next);
        gChpRuns.dropRead();
        gPapRuns.dropRead();
      }
      walked = next;
      D.textSinceDrop = 0;
    }
    cp = next;
  }
}

namespace {

void convertStory(int64_t from, int64_t to, Story story) {
  if (++gStoryDepth > 4) {
    --gStoryDepth;
    return;  // a story does not hold another story's anchor more than this deep
  }
  CrFlag = 1;
  // A story's tables are its own: the table around its anchor waits.
  TableState outer = gTable;
  bool outerFrame = gFrameOpen;
  gTable = TableState{};
  gFrameOpen = false;
  ConvertText(from, to, story);
  endRow();
  endTable();
  closeFrame();
  gTable = outer;
  gFrameOpen = outerFrame;
  --gStoryDepth;
}

void putSpecialRun(Walk& w, int64_t cp, int c) {
  switch (c) {
    case 0: vdrl::PutBControl(MERGTYPE, 0); break;
    case 2:
      if (w.story == Story::Main) {
        if (std::binary_search(D.ftnRefCp.begin(), D.ftnRefCp.end(), cp)) putNote(false);
        else if (std::binary_search(D.ednRefCp.begin(), D.ednRefCp.end(), cp)) putNote(true);
      }
      break;
    case 10: case 29: case 30: case 39: if (Generation == Gen::Word6) vdrl::PutBControl(MERGTYPE, 1); break;
    case 11: case 27: case 28: case 38: if (Generation == Gen::Word6) vdrl::PutBControl(MERGTYPE, 2); break;
    case 40:
      if (Generation == Gen::Word6) {
        int keep = CurFont;
        if (w.chp.symbolFont >= 0) CurFont = w.chp.symbolFont;
        PutSpecialChar(w.chp.symbol);
        CurFont = keep;
      }
      break;
    case 1:
      if (w.chp.picture >= 0) {
        PicPlace place;
        place.x = std::max(0, w.pap.dxaAbs);
        place.y = std::max(0, w.pap.dyaAbs);
        place.wrap = w.pap.wrap ? 4 : 3;
        PutOutGraphic(w.chp.picture, place);
      }
      break;
    default: break;  // the other marks write nothing
  }
}

// The field of a tab at from: the characters up to the next control byte (1 to
// 13) and those before its first full stop, which right, centred and decimal
// stops align; a field longer than the room left on the line has no known end.
void findTabEnd(int64_t from, int64_t end) {
  TabDataWid = TabDecimal = 0;
  TabEndPtr = -1;
  int64_t room = ColTwips > 0 ? (int64_t(LastColumn) - IPos) / ColTwips : 0;
  int count = 0, decimal = 0;
  bool dot = false;
  const uint8_t* text = gDoc.data() + D.fcMin;  // the story's range was checked before the walk
  for (int64_t k = from; k < end && count <= room; k++) {
    // Printable bytes other than a full stop each count one: as many at once
    // as the room takes.
    const size_t run = VdTextRun<32, 127, '.'>(text + k, size_t(std::min(end - k, room - count + 1)));
    count += int(run);
    k += int64_t(run);
    if (k == end || count > room) break;
    int b = text[k];
    if (b >= 1 && b <= 13) {
      TabDataWid = count;
      TabDecimal = decimal;
      TabEndPtr = long(D.fcMin + k);
      return;
    }
    if (b == 0xAE || b == 0xAF) continue;
    if (b == '.' && !dot) decimal = count, dot = true;
    count++;
  }
}

void putTab(int64_t from, int64_t end) {
  findTabEnd(from, end);
  WriteTab();
}

// The last blank of the n bytes at p, null for none.
const uint8_t* lastBlank(const uint8_t* p, size_t n) {
  return static_cast<const uint8_t*>(memrchr(p, ' ', n));
}

// The n bytes of a line's span at p out. Most spans are shorter than a block of
// 64: such a span goes as one fixed copy of the block when the buffer has room
// for it below its limit and the stream holds it (the bytes past the span are
// the next ones' to cover), not through a copy of its own length.
inline void putSpan(const uint8_t* p, size_t n) {
  constexpr size_t kBlock = 64;
  if (n <= kBlock && VdOutFits(long(kBlock)) && size_t(gDoc.data() + gDoc.size() - p) >= kBlock) {
    memcpy(OutBuf + OWrite, p, kBlock);
    OWrite += long(n);
    return;
  }
  PutOutBytes(p, n);
}

// The length of the leading run of printable bytes (32 to 127) of the n bytes at
// p, with its last blank in blank (null for none).
size_t printableRun(const uint8_t* p, size_t n, const uint8_t*& blank) {
  const size_t take = VdTextRun<32, 127>(p, n);
  blank = take ? lastBlank(p, take) : nullptr;
  return take;
}

// The length of the word at p that runs on past a line's end: the bytes up to
// the first blank, byte outside 32 to 127, or n.
inline size_t crossingWord(const uint8_t* p, size_t n) {
  return VdTextRun<33, 127>(p, n);
}

// n / d for 32-bit numbers by a multiply with d's reciprocal, kept for the last
// d asked for (a line's room is divided by the same column width line after
// line, and a division costs many times a multiply): with m = 2^64 / d rounded
// up, m's error times n stays below 2^64, so the product's top word is exact.
uint32_t divideBy(uint32_t n, uint32_t d) {
  static uint32_t divisor = 1;
  static uint64_t reciprocal = 0;  // none for 1
  if (d != divisor) {
    divisor = d;
    reciprocal = d > 1 ? ~uint64_t(0) / d + 1 : 0;
  }
  if (d <= 1) return n;
  return uint32_t((static_cast<unsigned __int128>(n) * reciprocal) >> 64);
}

// Converts from cp up to the next boundary; returns the position reached.
int64_t convertRange(Walk& w, int64_t cp) {
  int64_t fc = D.fcMin + cp;
  // The section boundaries from cp on: the first at or after it, the first after it.
  size_t secAt = 0, secAfter = 0;
  if (w.story == Story::Main && D.secSorted && (w.sec == D.secCp.size() || cp < D.secCp[w.sec])) {
    // Before the next boundary, as the walk mostly is: none starts here.
    secAt = secAfter = w.sec;
  } else if (w.story == Story::Main) {
    secAt = secAfter = sectionAtOrAfter(w, cp);
    if (!D.secSorted) secAfter = size_t(std::upper_bound(D.secCp.begin(), D.secCp.end(), cp) - D.secCp.begin());
    else
      while (secAfter < D.secCp.size() && D.secCp[secAfter] <= cp) secAfter++;
    if (secAt < D.secCp.size() && D.secCp[secAt] == cp && secAt + 1 < D.secCp.size()) {
      processSection(secAt, cp);
      gFirstSection = false;
      if (gParaAfterSection) {
        vdrl::PutBControl(PARSTART, 0);
        CrFlag = 0;
      }
    }
    gParaAfterSection = false;
  }
  if (fc >= w.paraEnd) paraStart(w, cp);
  // The runs of one paragraph go out in one pass: where a run ends inside its
  // paragraph, with nothing else starting there, the next is started at the
  // top of the pass (see its end) and its text goes on in the same loop.
  int64_t paraStop = std::min(w.end, w.paraEnd - D.fcMin);
  if (w.story == Story::Main && secAfter < D.secCp.size()) paraStop = std::min(paraStop, D.secCp[secAfter]);
  // Where a pass stops taking runs: the paragraph's end, the walk's, the next
  // section boundary (none where a boundary lies at the start or the boundaries
  // are out of order), and a bounded stretch of text, so that the walk's drops
  // of what it read come as often as range by range.
  constexpr int64_t kPassText = int64_t(1) << 16;
  int64_t passEnd = std::min(std::min(w.end, w.paraEnd - D.fcMin), cp + kPassText);
  if (w.story == Story::Main) {
    if (!D.secSorted) passEnd = cp;
    else if (w.sec < D.secCp.size()) passEnd = std::min(passEnd, D.secCp[w.sec]);
  }
  for (bool newRun = fc >= w.chpEnd;; newRun = true) {
    if (newRun) runStart(w, cp);
    int64_t stop = std::min(paraStop, w.chpEnd - D.fcMin);
    if (stop <= cp) stop = cp + 1;
    // At a paragraph start.
    if (CrFlag) {
      int next = U8(fc);
      if (w.skipPara) {
        CrFlag = 0;
      } else if (w.pap.inTable) {
        vdrl::PutBControl(PARSTART, 0);
        CrFlag = 0;
      } else if (Generation == Gen::Word6 && w.story != Story::Header && (w.pap.dxaAbs || w.pap.dyaAbs) &&
                 !w.chp.special && !gFrameOpen) {
        putParaFrame(w.pap, w.chp);
        if (next == 13 || next == 7) CrFlag = 0;
        else InitPara();
      } else if (next == 13 || next == 7 || (Generation == Gen::Word2 && next == 13 && U8(fc + 1) == 7)) {
        CrFlag = 0;
      } else {
        InitPara();
        // An outline-numbered paragraph starts with its number and a tab.
        if (Generation == Gen::Word6 && w.story == Story::Main &&
            (w.pap.lvl >= 1 && w.pap.lvl <= 9 ? PutOutlineNumber(w.pap.lvl) : PutParaNumber(w.pap)))
          putTab(cp, w.end);
      }
    }
    // A run just started has its look's font; text after another boundary
    // has the font written last.
    const bool symbolic = newRun ? w.symbolic : Generation == Gen::Word6 && FontAt(CurFont).symbol;
    // Plain text goes out a span at a time: printable bytes, and blanks while the
    // line has room (the text range was checked against the stream before the walk).
    bool plain = w.plainChp && !symbolic && !UnicodeOn;
    const uint8_t* text = gDoc.data() + D.fcMin;
    for (; cp < stop && !ErrType; cp++) {
      fc = D.fcMin + cp;
      int c = text[cp];
      if (TabType && TabEndPtr >= 0 && fc >= TabEndPtr) EndTab();  // the aligned field ends here
      if (w.story == Story::Main && gBookmarkCp <= cp) putBookmarks(cp);
      if (plain && c >= 32 && c <= 127) {
        int64_t limit = stop;
        if (w.story == Story::Main) limit = std::min(limit, gBookmarkCp);
        bool spanned = false;
        // One span a line: after a line's breaking blank the next span starts
        // at once, unless what follows is other than text or an aligned field
        // ends there (no bookmark starts before limit).
        for (;;) {
          int64_t k = cp;
          int ipos = IPos, lastSpace = LastSpace;
          // The words and blanks that fit on the line go at once with the word that
          // crosses its end; the last blank is where the line may break.
          if (ColTwips >= 0 && ipos <= LastIPos) {
            const size_t left = size_t(limit - k);
            // The room is at most 2^32 - 1 twips: it is divided in 32 bits.
            const size_t room = ColTwips > 0 ? size_t(divideBy(uint32_t(int64_t(LastIPos) - ipos), uint32_t(ColTwips))) : left;
            const size_t window = std::min(left, room);
            const uint8_t* blank;
            size_t take = printableRun(text + k, window, blank);
            if (blank && take) lastSpace = ipos + int(blank - (text + k) + 1) * ColTwips;
            if (take == window && window < left) {
              // The line is full: a blank right at its end still goes (the last
              // byte before it fits), and the word after the last blank that goes
              // crosses the line's end and goes whole, up to the byte after it.
              const size_t at = window + (text[k + int64_t(window)] == ' ');
              if (at > window) lastSpace = ipos + int(at) * ColTwips;
              take = at + crossingWord(text + k + int64_t(at), left - at);
            }
            ipos += int(take) * ColTwips;
            k += int64_t(take);
          } else {
            // Past the line's end already, or columns of negative width: word by word.
            while (k < limit) {
              size_t word = VdTextRun<33, 127>(text + k, size_t(limit - k));
              k += int64_t(word);
              ipos += int(word) * ColTwips;
              if (k == limit || text[k] != 32 || ipos > LastIPos) break;
              ipos += ColTwips;
              lastSpace = ipos;
              k++;
            }
          }
          if (k == cp) break;  // nothing here goes as a span: the byte's own case takes it
          putSpan(text + cp, size_t(k - cp));
          IPos = ipos;
          LastSpace = lastSpace;
          const auto fieldEnds = [&](int64_t at) { return TabType && TabEndPtr >= 0 && D.fcMin + at >= TabEndPtr; };
          // A span stops at a blank only past the line's end: the blank breaks
          // the line, unless an aligned field ends at it first.
          if (k < limit && text[k] == ' ' && !ErrType && !fieldEnds(k)) {
            SpaceOrCr();
            k++;
            if (k < limit && !ErrType && text[k] >= 32 && text[k] <= 127 && !fieldEnds(k)) {
              cp = k;
              fc = D.fcMin + cp;
              c = text[cp];
              continue;
            }
          }
          cp = k - 1;
          spanned = true;
          break;
        }
        if (spanned) continue;
      }
      if (w.chp.hidden && w.chp.ico == 5 && c == '<') {
        // Hidden magenta text in angle brackets is an HTML tag.
        std::string tag;
        for (; cp < w.end && tag.size() < 255; cp++) {
          tag += char(U8(D.fcMin + cp));
          if (tag.back() == '>') break;
        }
        vdrl::PutSControl(HTML_TAG, tag.c_str());
        return cp + 1;
      }
      if (w.chp.caps && c >= 'a' && c <= 'z') c -= 32;
      if (c == 19 && (w.chp.special || Generation == Gen::Word2)) {
        int64_t after = ProcessField(cp, w.end, w.story);
        w.chpEnd = -1;  // the run after the field is written again
        if (after > w.paraEnd - D.fcMin) w.paraEnd = -1;
        return std::max(after, cp + 1);
      }
      if (w.chp.special && Generation == Gen::Word6) {
        if (c <= 40) putSpecialRun(w, cp, c);
        continue;
      }
      if (w.chp.special && Generation == Gen::Word2 && (c == 2 || c == 1)) {
        putSpecialRun(w, cp, c);
        continue;
      }
      if (c >= 33 && c <= 127) {
        if (symbolic) PutSpecialChar(c);
        else PutChar(c);
        continue;
      }
      switch (c) {
        case 32: SpaceOrCr(); break;
        case 13:
          if (Generation == Gen::Word2) {
            // Word 2 ends a paragraph with 13 10: two 13s in a row are no Word 2 text.
            if (w.story != Story::Header && cp + 1 < w.end && text[cp + 1] == 13) ReportError(VD_ERR_TYPE);
            break;
          }
          PutHardCr();
          if (cp + 1 < stop) {
            if (w.story == Story::Main && text[cp + 1] == 12 &&
                std::binary_search(D.secCp.begin(), D.secCp.end(), cp + 2)) {
              gParaAfterSection = true;
            } else {
              vdrl::PutBControl(PARSTART, 0);
              CrFlag = 0;
            }
          }
          break;
        case 10:
          if (Generation == Gen::Word2) PutHardCr();
          break;
        case 0xAB:
          // A merge field's result («name»): everything up to the next 0xBB is
          // left out; the boundaries inside are still taken.
          while (cp < w.end && U8(D.fcMin + cp) != 0xBB) {
            cp++;
            int64_t f = D.fcMin + cp;
            if (f >= w.paraEnd && cp < w.end) papAt(f, &w.paraEnd, w.pap, &w.bareStyle), WritePap(w.pap, false), w.chpEnd = -1;
            if (f >= w.chpEnd && cp < w.end)
              chpAt(f, w.pap, &w.chpEnd, w.chp), w.plainChp = PlainChp(w.chp), WriteChp(w.chp);
          }
          return cp + 1;
        case 0x97: PutChar(12); break;
        case 9: putTab(cp + 1, w.end); break;
        case 11:
          PutOut(10);
          IPos = Lindent ? Lindent : FirstColumn;
          TabPtr = TabIPos = 0;
          break;
        case 12:
          if (!std::binary_search(D.secCp.begin(), D.secCp.end(), cp + 1) || w.story != Story::Main) {
            PutHardPage();
            InitPara();
          }
          break;
        case 30: PutChar(30); break;
        case 31: PutOut(29); break;
        case 0xA0: PutChar(31); break;
        case 7:
          CrFlag = 1;
          if (!w.skipPara) gTable.cellMark = true;
          break;
        case 0: case 14: case 19: case 20: case 21: break;
        default:
          if (c >= 0x80) {
            // Quotation marks of the Macintosh character set.
            if (w.chp.mac && c >= 0xD2 && c <= 0xD5) c = "\x93\x94\x91\x92"[c - 0xD2] & 0xFF;
            PutSpecialChar(c);
          } else if ((c >= 1 && c <= 6) || c == 8 || (c >= 15 && c <= 18) || (c >= 22 && c <= 29)) {
            PutSpecialChar(c);
          }
          break;
      }
    }
    // The pass goes on to the next run only where a range's start would do no
    // more than the pass does (start the run, and what a paragraph's start
    // left pending writes): the run ends before the pass's end. A field, a
    // merge field's result or a tag leaves the pass from inside the loop.
    fc = D.fcMin + cp;
    if (ErrType || cp >= passEnd || fc != w.chpEnd) return cp;
  }
}

// ---- File check ----
bool readAll(FILE* f) { return gDoc.map(f); }

// Where the root's WordDocument stream lies in the mapped compound file when its
// sectors follow each other in the file, as writers lay out a stream written at
// once: the document is then read in place, not copied out of the file twice
// (by the storage library and into the document's buffer). Any other layout, and
// any count, sector or chain that does not check, leaves it to the storage
// library.
bool contiguousWordStreamIn(const KvByteReader& f, size_t* at, size_t* size) {
  const size_t n = f.size();
  if (n < 512) return false;
  const uint32_t shift = f.le16At(0x1E);
  if (shift != 9 && shift != 12) return false;
  const size_t sector = size_t(1) << shift, perSector = sector / 4;
  constexpr uint32_t kEnd = 0xFFFFFFFE;
  // The file offset of a sector, 0 when it is not a whole sector of the file.
  auto offsetOf = [&](uint32_t s) -> size_t {
    if (s >= 0xFFFFFFFA) return 0;
    const size_t o = (size_t(s) + 1) << shift;
    return o <= n && n - o >= sector ? o : 0;
  };
  // The FAT sector holding entry k: the header's 109, then the DIFAT chain.
  const uint32_t fatSectors = f.le32At(0x2C);
  auto fatSector = [&](size_t k) -> uint32_t {
    if (k >= fatSectors) return 0xFFFFFFFF;
    if (k < 109) return f.le32At(0x4C + 4 * k);
    k -= 109;
    uint32_t d = f.le32At(0x44);
    for (uint32_t hops = 0; k >= perSector - 1; k -= perSector - 1) {
      const size_t o = offsetOf(d);
      if (!o || ++hops > fatSectors) return 0xFFFFFFFF;
      d = f.le32At(o + 4 * (perSector - 1));
    }
    const size_t o = offsetOf(d);
    return o ? f.le32At(o + 4 * k) : 0xFFFFFFFF;
  };
  auto next = [&](uint32_t s) -> uint32_t {
    const size_t o = offsetOf(fatSector(s / perSector));
    return o ? f.le32At(o + 4 * (s % perSector)) : 0xFFFFFFFF;
  };
  // The directory's entries, sector by sector along its chain.
  std::vector<size_t> entries;
  const size_t maxSectors = n / sector;
  for (uint32_t d = f.le32At(0x30); d != kEnd; d = next(d)) {
    const size_t o = offsetOf(d);
    if (!o || entries.size() / (sector / 128) > maxSectors) return false;
    for (size_t e = 0; e < sector; e += 128) entries.push_back(o + e);
  }
  if (entries.empty() || f.u8At(entries[0] + 0x42) != 5) return false;
  // The root's children: a tree of siblings from its child.
  static const char kName[] = "WORDDOCUMENT";
  std::vector<uint32_t> todo = {f.le32At(entries[0] + 0x4C)};
  size_t found = 0;
  for (size_t steps = 0; !todo.empty() && !found; ++steps) {
    const uint32_t id = todo.back();
    todo.pop_back();
    if (id >= entries.size()) continue;
    if (steps > entries.size()) return false;
    const size_t e = entries[id];
    if (f.le16At(e + 0x40) == 26 && f.u8At(e + 0x42) == 2) {
      bool same = true;
      for (int i = 0; i < 12 && same; ++i)
        same = f.u8At(e + 2 * i + 1) == 0 && std::toupper(f.u8At(e + 2 * i)) == kName[i];
      if (same) found = e;
    }
    todo.push_back(f.le32At(e + 0x44));
    todo.push_back(f.le32At(e + 0x48));
  }
  if (!found || (shift == 12 && f.le32At(found + 0x7C) != 0)) return false;
  const size_t length = f.le32At(found + 0x78);
  if (length < f.le32At(0x38) || length < 0x200 || length >= kMaxSource) return false;
  const uint32_t first = f.le32At(found + 0x74);
  const size_t start = offsetOf(first), count = (length + sector - 1) / sector;
  if (!start || n - start < count * sector) return false;
  // Each sector of the chain names the next, the last the end: the entries are
  // read along each FAT sector that holds them, the sector found once.
  uint32_t s = first;
  for (size_t i = 0; i < count;) {
    const size_t o = offsetOf(fatSector(s / perSector));
    if (!o) return false;
    for (size_t k = s % perSector; k < perSector && i < count; ++k, ++i, ++s)
      if (f.le32At(o + 4 * k) != (i + 1 < count ? s + 1 : kEnd)) return false;
  }
  *at = start;
  *size = length;
  return true;
}

bool contiguousWordStream(const uint8_t* f, size_t n, size_t* at, size_t* size) {
  try {
    return contiguousWordStreamIn(KvByteReader(f, n), at, size);
  } catch (const KvByteError&) {
    return false;  // a table or entry past the file's end
  }
}

// The Word document stream of a compound file, in place when its sectors follow
// each other, else taken by name through the storage library, which checks the
// container's sectors, tables and chains.
int fromCompound() {
  size_t at = 0, length = 0;
  if (contiguousWordStream(gDoc.data(), gDoc.size(), &at, &length)) {
    gDoc.narrow(at, length);
    return 0;
  }
  std::u16string name;
  for (const char* p = InFileName ? InFileName : ""; *p; ++p) name.push_back(char16_t(uint8_t(*p)));
  IStorage* root = nullptr;
  if (StgOpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root) != S_OK || !root) {
    message(8, "Document is not a WW6/7 file, or is corrupted.");
    return ErrType;
  }
  IStream* s = nullptr;
  HRESULT hr = root->OpenStream(u"WordDocument", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s);
  if (hr != S_OK || !s) {
    root->Release();
    message(8, "Document is not a WW6/7 file, or is corrupted.");
    return ErrType;
  }
  STATSTG st{};
  size_t size = 0;
  // The stream goes straight into the document's own buffer.
  if (s->Stat(&st, STATFLAG_NONAME) == S_OK && st.cbSize < kMaxSource && st.cbSize >= 0x200) {
    size = size_t(st.cbSize);
    uint32_t got = 0;
    if (s->Read(gDoc.room(size), uint32_t(size), &got) != S_OK || got != size) size = 0;
  }
  s->Release();
  root->Release();
  if (size < 0x200) {
    gDoc.clear();
    message(8, "Document is not a WW6/7 file, or is corrupted.");
    return ErrType;
  }
  return 0;
}

bool isRtf() {
  return gDoc.size() >= 4 && gDoc[0] == '{' && gDoc[1] == '\\' && toupper(gDoc[2]) == 'R' && toupper(gDoc[3]) == 'T';
}

int identify() {
  if (!readAll(InFile)) return ReportError(VD_ERR_READ);
  if (isRtf()) {
    message(8, Generation == Gen::Word6 ? "This is an RTF file, not a Word 6/7 file." : "This is an RTF file, not a Word 2 file.");
    return ErrType;
  }
  static constexpr uint8_t kOle[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (Generation == Gen::Word6) {
    if (U8(512) == 0xEC && U8(513) == 0xA5) {
      message(8, "This is a WordWin 97 file, not a Word 6/7 file.");
      return ErrType;
    }
    if (U8(0) == 0xDC && U8(1) == 0xA5) {
      if (U8(512) == 0xDC && U8(513) == 0xA5) gDoc.skip(512);
    } else if (gDoc.size() >= 8 && memcmp(gDoc.data(), kOle, 8) == 0) {
      if (fromCompound()) return ErrType;
      if (U8(0) == 0xEC && U8(1) == 0xA5) {
        message(8, "This is a WordWin 97 file, not a Word 6/7 file.");
        return ErrType;
      }
      if (!(U8(0) == 0xDC && U8(1) == 0xA5)) {
        message(8, "Document is not a WW6/7 file, or is corrupted.");
        return ErrType;
      }
    } else {
      return ReportError(VD_ERR_TYPE);
    }
  } else {
    if (U8(128) == 0xDB && U8(129) == 0xA5 && !(U8(0) == 0xDB && U8(1) == 0xA5))
      gDoc.skip(128);
    if (!(U8(0) == 0xDB && U8(1) == 0xA5)) return ReportError(VD_ERR_TYPE);
  }
  if (gDoc.size() < (Generation == Gen::Word6 ? 0x1E2u : 0x120u)) return ReportError(VD_ERR_TYPE);
  if (U16(0x0A) & 0x0004) {
    message(8, "Document has been Fast-Saved.  Must be Full-Saved before filtering.");
    return ErrType;
  }
  return 0;
}

void readFib() {
  D = Doc{};
  D.lid = U16(6);
  D.fcMin = U32(0x18);
  if (Generation == Gen::Word6) {
    D.ccpText = U32(0x34);
    D.ccpFtn = U32(0x38);
    D.ccpHdd = U32(0x3C);
    D.ccpMcr = U32(0x40);
    D.ccpAtn = U32(0x44);
    D.ccpEdn = U32(0x48);
    D.sty = range(0x60, 0);
    D.ftnRef = range(0x68, 0);
    D.ftnTxt = range(0x70, 0);
    D.sed = range(0x88, 0);
    D.hdd = range(0xB0, 0);
    D.bteChp = range(0xB8, 0);
    D.btePap = range(0xC0, 0);
    D.ffn = range(0xD0, 0);
    D.fldMom = range(0xD8, 0);
    D.fldHdr = range(0xE0, 0);
    D.fldFtn = range(0xE8, 0);
    D.dop = range(0x150, 0);
    D.bkName = range(0x100, 0);
    D.bkBegin = range(0x108, 0);
    D.bkEnd = range(0x110, 0);
    D.ednRef = range(0x1D2, 0);
    D.ednTxt = range(0x1DA, 0);
  } else {
    D.ccpText = U32(0x34);
    D.ccpFtn = U32(0x38);
    D.ccpHdd = U32(0x3C);
    D.sty = range2(0x5E);
    D.ftnRef = range2(0x64);
    D.ftnTxt = range2(0x6A);
    D.sed = range2(0x7C);
    D.hdd = range2(0x9A);
    D.bteChp = range2(0xA0);
    D.btePap = range2(0xA6);
    D.ffn = range2(0xB2);
    D.fldMom = range2(0xB8);
    D.fldHdr = range2(0xBE);
    D.fldFtn = range2(0xC4);
    D.dop = Range{int64_t(U32(0x112)), 8};
  }
  if (D.ccpFtn == 1) D.ccpFtn = 0;
  if (D.ccpEdn == 1) D.ccpEdn = 0;
  // DOP: the note separator stories at the head of the header table, the first
  // note number, mirrored margins.
  if (Within(D.dop.fc, 8)) {
    int bits = U8(D.dop.fc + 1);
    if (Generation == Gen::Word2) bits &= 7;
    D.dopHdrBits = __builtin_popcount(unsigned(bits));
    D.firstNote = Generation == Gen::Word6 ? U16(D.dop.fc + 2) >> 2 : (U8(D.dop.fc + 2) >> 1) & 0x7F;
    if (D.firstNote < 1) D.firstNote = 1;
    D.mirror = U8(D.dop.fc + 6) & 0x20;
    D.facing = U8(D.dop.fc) & 0x01;
  }
}

bool textFits() {
  int64_t all = D.ccpText + D.ccpFtn + D.ccpHdd + D.ccpMcr + D.ccpAtn + D.ccpEdn;
  return D.fcMin >= 0 && Within(D.fcMin, all);
}

// A file cut short keeps what it holds: the stories up to the cut, in their
// order in the text, and each table that the cut took read as none (the text
// then stands in the document's first style). Null for a file that holds all
// its header names; else where the cut fell, as the run's note names it.
const char* keepWhatTheCutLeft() {
  const char* where = nullptr;
  const int64_t size = StreamSize();
  if (!textFits() && D.fcMin >= 0 && D.fcMin < size) {
    int64_t room = size - D.fcMin;
    for (int64_t* ccp : {&D.ccpText, &D.ccpFtn, &D.ccpHdd, &D.ccpMcr, &D.ccpAtn, &D.ccpEdn}) {
      *ccp = std::clamp<int64_t>(*ccp, 0, room);
      room -= *ccp;
    }
    where = "inside its text";
  }
  for (Range* r : {&D.bkName, &D.bkBegin, &D.bkEnd, &D.sty, &D.ftnRef, &D.ftnTxt, &D.ednRef, &D.ednTxt, &D.sed,
                   &D.hdd, &D.bteChp, &D.btePap, &D.ffn, &D.fldMom, &D.fldHdr, &D.fldFtn, &D.dop})
    if (r->lcb > 0 && r->fc >= 0 && r->fc < (int64_t(1) << 32) && r->fc + r->lcb > size) {
      *r = Range{};
      if (!where) where = "inside the tables after its text";
    }
  return where;
}

void loadTables() {
  gAheadCount = gAheadNext = 0;
  gChpRuns.load(D.bteChp, false);
  gPapRuns.load(D.btePap, true);
  // The formatting pages were all read to find their starts: the walk reads
  // them again one at a time, so they need not stay resident.
  gDoc.dropResident();
  int sedSize = Generation == Gen::Word6 ? 12 : 6;
  D.secCp = plcPositions(D.sed, sedSize);
  for (size_t i = 0; i + 1 < D.secCp.size(); i++) {
    int64_t sepx = int64_t(U32(plcData(D.sed, sedSize, int64_t(i)) + 2));
    D.secSepx.push_back(sepx == 0xFFFFFFFF || !Within(sepx, 2) ? -1 : sepx);
  }
  if (D.secCp.size() < 2) {
    D.secCp = {0, D.ccpText};
    D.secSepx = {-1};
  }
  // A section table that does not start at 0 still starts the first section there.
  D.secCp[0] = 0;
  D.secCp.back() = std::max<int64_t>(D.secCp.back(), D.ccpText);
  D.secSorted = std::is_sorted(D.secCp.begin(), D.secCp.end());
  auto refs = [](const Range& r, int cb, int64_t limit) {
    std::vector<int64_t> p = plcPositions(r, cb);
    if (!p.empty()) p.pop_back();
    std::vector<int64_t> out;
    for (int64_t v : p)
      if (v < limit) out.push_back(v);
    std::sort(out.begin(), out.end());
    return out;
  };
  if (D.ccpFtn >= 3) {
    D.ftnRefCp = refs(D.ftnRef, 2, D.ccpText);
    D.ftnTxtCp = plcPositions(D.ftnTxt, 0);
  }
  if (D.ccpEdn >= 3) {
    D.ednRefCp = refs(D.ednRef, 2, D.ccpText);
    D.ednTxtCp = plcPositions(D.ednTxt, 0);
  }
  if (D.ccpHdd >= 3) {
    std::vector<int64_t> h = plcPositions(D.hdd, 0);
    size_t skip = size_t(D.dopHdrBits);
    if (h.size() > skip) D.hddCp.assign(h.begin() + long(skip), h.end());
  }
  // Bookmarks: the names, then their begin positions and descriptors.
  if (Generation == Gen::Word6 && Within(D.bkName.fc, D.bkName.lcb) && D.bkName.lcb > 2) {
    std::vector<std::string> names;
    int64_t at = D.bkName.fc + 2, end = D.bkName.fc + D.bkName.lcb;
    while (at < end && names.size() < 3000) {
      int len = U8(at);
      if (at + 1 + len > end) break;
      names.emplace_back(reinterpret_cast<const char*>(gDoc.data() + at + 1), size_t(len));
      at += 1 + len;
    }
    std::vector<int64_t> begins = plcPositions(D.bkBegin, 4);
    for (size_t i = 0; i + 1 < begins.size() && i < names.size(); i++)
      D.bookmarks.push_back({begins[i], names[i], U16(plcData(D.bkBegin, 4, int64_t(i)) + 2)});
    std::stable_sort(D.bookmarks.begin(), D.bookmarks.end(),
                     [](const Doc::Bookmark& a, const Doc::Bookmark& b) { return a.cp < b.cp; });
  }
  nextBookmark(0);
  // Field types by the cp of their begin characters.
  auto fields = [](const Range& r, int64_t base) {
    std::vector<int64_t> p = plcPositions(r, 2);
    for (size_t i = 0; i + 1 < p.size(); i++) {
      int64_t at = plcData(r, 2, int64_t(i));
      if ((U8(at) & 0x1F) == 19) D.fieldType[base + p[i]] = U8(at + 1);
    }
  };
  fields(D.fldMom, 0);
  fields(D.fldFtn, D.ccpText);
  fields(D.fldHdr, D.ccpText + D.ccpFtn);
}

}  // namespace

int FieldTypeAt(int64_t cp) {
  auto it = D.fieldType.find(cp);
  return it == D.fieldType.end() ? -1 : it->second;
}
int64_t TextFc(int64_t cp) { return D.fcMin + cp; }
const VdCpEntry* CodePageList() { return gCharList; }

int ReadWord(Gen gen) {
  Generation = gen;
  gSourceName = InFileName;
  gDoc.clear();
  D = Doc{};
  ResetWriters();
  ResetFields();
  ResetPictures();
  gNote = 1;
  gFtnNext = gEdnNext = gHdrNext = 0;
  gHdrDefs = 0;
  gFirstSection = true;
  gParaAfterSection = false;
  gInColumns = false;
  gCrLfTwice = false;
  gStoryDepth = 0;
  nextBookmark(0);
  for (LookSlot& s : gLooks) s.made = false;  // another document's
  gBareLook = BareLook{};
  gTable = TableState{};
  gFrameOpen = false;
  Progname = gen == Gen::Word6 ? 41 : 33;
  InitOutBuf(4096);
  if (identify()) return ErrType;
  readFib();
  const char* cut = keepWhatTheCutLeft();
  if (!textFits()) return ReportError(VD_ERR_READ);
  gNote = D.firstNote;
  int lid = D.lid;
  int page = 437;
  if (lid > 998) {
    switch (lid & 0xFF) {
      case 9: page = 437; break;
      case 12: page = 863; break;
      case 20: page = 865; break;
      case 22: page = 860; break;
      default: page = 850; break;
    }
  }
  gCharList = VdCpList(page);
  // The stream head.
  InitControl();
  InitEsp();
  for (int v : {2, 6, 3, 0}) vdrl::PutExtBControl(SUPPORT, v);
  if (gen == Gen::Word6) vdrl::PutSControl(MVERSION, kVdVersion);
  vdrl::PutBControl(FONTNAME, 0);
  vdrl::PutIControl(FONTSIZE, 1200);
  if (gen == Gen::Word6) vdrl::PutBControl(PAGEPROP, 27);
  // The page before the first section.
  Page = {12240, 15840, 10440, 1800, 1440, 14400, 1};
  StdFirstColumn = FirstColumn = IPos = 0;
  StdLastColumn = LastColumn = EndPos = ColTwips * 60;
  TabPtr = TabIPos = 0;
  WritePtSize(24);
  PadOutTabs(1);
  if (!LoadFonts(D.ffn) || !LoadStyles(D.sty)) return ErrType ? ErrType : ReportError(VD_ERR_READ);
  loadTables();
  if (!cut && (gChpRuns.lostPages() || gPapRuns.lostPages())) cut = "inside the tables after its text";
  DefineStyles();
  if (ErrType) return ErrType;
  if (const Style* s = StyleAt(0)) {
    WritePap(s->pap, false);
    WriteChp(s->chp);
  }
  CrFlag = 1;
  ConvertText(0, D.ccpText, Story::Main);
  endRow();
  endTable();
  closeFrame();
  endColumns();
  CloseHidden();
  gDoc.clear();
  if (cut && !ErrType) ReportCutSource(cut);
  return ErrType;
}

}  // namespace ww
