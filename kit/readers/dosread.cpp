// The DOS readers' common start and paragraph loop.
#include "dosread.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vdkit.h"

bool DosEnd;

bool DosStart(int progNum, bool (*check)()) {
  vdcol::Reset();
  vdcol::InstallHelpers();
  DosEnd = false;
  Progname = progNum;
  OldInStart(1024);
  vdrl::InitOutBuf(2048);
  if (ErrType) return false;
  if (!check()) {
    ReportError(VD_ERR_TYPE);
    return false;
  }
  OldInSeek(0);
  vdcol::InitControl();
  vdcol::InitEsp();
  return true;
}

int DosRead(void (*para)()) {
  while (!ErrType && !DosEnd && !OldInAtEnd()) {
    long before = OldInTell();
    para();
    // A routine that read nothing steps over one byte, so that reading ends.
    if (OldInTell() == before && !DosEnd) OldInNext();
  }
  return ErrType;
}

void DosCheckEndMark() {
  if (!DosEnd && !ErrType) ReportCutSource("before the mark that ends its text");
}

int DosByteAtSlow(long offset) {
  if (offset < 0 || offset >= OldInSize()) return -1;
  if (long idx = OldInIndexOf(offset, ILast + 1); idx >= 0) return InBuf[idx];
  long at = OldInTell();
  if (offset == at) return OldInPeek();
  OldInSeek(offset);
  int c = OldInNext();
  OldInSeek(at);
  return c;
}

bool DosSeek(long offset) {
  if (offset < 0 || offset > OldInSize()) {
    ReportError(VD_ERR_READ);
    return false;
  }
  if (long idx = OldInIndexOf(offset, ILimit); idx >= 0 && offset < OldInSize()) {
    OldInSkip(idx - IRead);
    return true;
  }
  OldInSeek(offset);
  return true;
}

bool DosReadBytes(long offset, long n, uint8_t* out) {
  if (offset < 0 || n < 0 || offset + n > OldInSize() || !DosSeek(offset)) {
    ReportError(VD_ERR_READ);
    return false;
  }
  for (long k = 0; k < n && !ErrType;) {
    if (long avail = std::min(OldInAvail(), n - k); avail > 0) {
      memcpy(out + k, OldInRunStart(), size_t(avail));
      OldInSkip(avail);
      k += avail;
      continue;
    }
    int c = OldInNext();
    if (c < 0) {
      ReportError(VD_ERR_READ);
      return false;
    }
    out[k++] = uint8_t(c);
  }
  return !ErrType;
}

void DosStartNote(int posit) {
  using namespace vdcol;
  SaveFlags();
  vdrl::PutIControl(FTNREFER, S.FntNumber);
  vdrl::PutIControl(FTNCONT, S.FntNumber);
  vdrl::PutBControl(FTNNUMB, 2);
  vdrl::PutBControl(FTNPOSIT, posit);
  S.FntNumber++;
  S.Footnote = 1;
}

void DosHardCr() {
  using namespace vdcol;
  PutHardCr();
  KillIndents();
  if (S.Alignment != 0 && S.Alignment != 3) CancelAlignment();
}

void DosFiveTabs() {
  using namespace vdcol;
  for (int c = 1; c < kOldColTabs; c++) S.TabArray[c] = {0, c >= 6 && c <= 251 && c % 5 == 1, TABLEFT, 0};
  SetTabs();
}

int DosBlanks(long& p) {
  int n = 0;
  while (DosByteAt(p) == ' ') n++, p++;
  return n;
}

bool DosCrBeforeLf(long n) {
  n = std::min(OldInSize(), n);
  for (long p = 0; p < n; p++) {
    if (DosByteAt(p) == 0x0D) return true;
    if (DosByteAt(p + 1) == 0x0A) return false;
  }
  return false;
}

namespace {

// The stops last asked for (each reader passes one string): a byte table, and
// for the sixteen-byte scan the stops among the text bytes 20 to 7F (a blank
// counting only where blanks are not handled apart), unused slots 0 (which the
// scan stops at anyway).
struct Stops {
  bool stop[256];
  uint8_t extra[2];
  bool scan;  // false: too many stops for the scan
#if defined(__SSE2__)
  __m128i e0, e1;  // the extras in every lane
#endif
};

template <bool Blanks, int Soft>
const Stops& stopsOf(const char* stops) {
  static const char* tableOf = nullptr;
  static Stops t;
  if (stops != tableOf) {
    for (int b = 0; b < 256; b++) t.stop[b] = (b < 0x20 || b > 0x7F) && b != Soft;
    for (const char* c = stops; *c; c++) t.stop[uint8_t(*c)] = true;
    size_t extras = 0;
    t.extra[0] = t.extra[1] = 0;
    t.scan = true;
    for (int b = 0x20; b <= 0x7F; b++) {
      if (!t.stop[b] || (Blanks && b == ' ')) continue;
      if (extras == sizeof t.extra) t.scan = false;
      else t.extra[extras++] = uint8_t(b);
    }
#if defined(__SSE2__)
    t.e0 = _mm_set1_epi8(char(t.extra[0]));
    t.e1 = _mm_set1_epi8(char(t.extra[1]));
#endif
    tableOf = stops;
  }
  return t;
}

// Soft: a byte from 80 on that the run takes in too (-1 none), written as
// `as` in its place.
template <int Soft = -1>
long putRun(const char* stops, uint8_t as = 0) {
  if (Done || ErrType || IRead < 0) return 0;
  const Stops& st = stopsOf<false, Soft>(stops);
  const bool* stop = st.stop;
  long room = std::min(long(ILimit) - IRead - 1, OldInEnd - OldInPos - 1);
  const uint8_t* run = OldInRunStart();
  if (room <= 0 || stop[run[0]]) return 0;
  long n = 0;
  bool ended = false;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the first stop ends the run there; the bytes
  // short of a whole block go on one by one. As signed bytes, those below 20
  // and those from 80 on are all below 20.
  if (st.scan) {
    const __m128i blank = _mm_set1_epi8(0x20), e0 = st.e0, e1 = st.e1, soft = _mm_set1_epi8(char(Soft));
    for (; n + 16 <= room; n += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + n));
      __m128i low = _mm_cmplt_epi8(a, blank);
      if constexpr (Soft >= 0) low = _mm_andnot_si128(_mm_cmpeq_epi8(a, soft), low);
      if (const unsigned stopBits = unsigned(
              _mm_movemask_epi8(_mm_or_si128(low, _mm_or_si128(_mm_cmpeq_epi8(a, e0), _mm_cmpeq_epi8(a, e1)))))) {
        n += std::countr_zero(stopBits);
        ended = true;
        break;
      }
    }
  }
#endif
  while (!ended && n < room && !stop[run[n]]) n++;
  if (n <= 0) return 0;
  if constexpr (Soft >= 0) {
    // The run goes into the output buffer with each soft byte replaced.
    uint8_t* out = VdOutRoom(size_t(n));
    long k = 0;
#if defined(__SSE2__)
    // Whole blocks of sixteen while both buffers have them: the last may read
    // past the run and write past it into the output buffer's free part, which
    // later bytes overwrite.
    if (out && IRead + n + 16 <= kVdBufSize && (out - OutBuf) + n + 16 <= kVdBufSize) {
      const __m128i soft = _mm_set1_epi8(char(Soft)), to = _mm_set1_epi8(char(as));
      for (; k < n; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + k));
        const __m128i m = _mm_cmpeq_epi8(a, soft);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_or_si128(_mm_andnot_si128(m, a), _mm_and_si128(m, to)));
      }
    }
#endif
    for (; k < n; k++) {
      const uint8_t c = run[k] == Soft ? as : run[k];
      if (out) out[k] = c;
      else PutOut(c);
    }
  } else {
    PutOutBytes(run, size_t(n));
  }
  OldInSkip(n);
  vdcol::S.IPos += int(n);
  return n;
}

// One line's part of a word run: from the read position up to the first stop,
// the first blank that would end the line, or the end of what the buffer holds.
// Whole blocks of 32 are copied into the output buffer as they are scanned,
// while both buffers hold them (the block past the run's end lands in the
// output buffer's free part, which later bytes overwrite); the rest goes out
// through PutOutBytes. The column and the line's last blank move on; true when
// a blank that ends the line is next.
template <bool TwoExtras>
bool putLine(const Stops& st, long room) {
  const uint8_t* run = OldInRunStart();
  const int ipos = vdcol::S.IPos;
  // A blank at a run index past this one goes beyond the line's last position.
  const long late = long(vdcol::S.LastIPos) - ipos;
  long lastBlank = -1;  // run index of the last blank taken
  long n = 0, copied = 0;
  bool lineEnd = false, ended = false;
#if defined(__SSE2__)
  if (st.scan && !VdOutRedirect && OWrite >= 0 && OLimit <= kVdBufSize) {
    uint8_t* out = OutBuf + OWrite;
    const long blocks = std::min(room, OLimit - OWrite - 1);
    // As signed bytes, the text bytes 20 to 7F are those above 1F: a stop is
    // a byte that is no text byte or is one of the extras.
    const __m128i blank = _mm_set1_epi8(0x20), below = _mm_set1_epi8(0x1F), e0 = st.e0, e1 = st.e1;
    auto textMask = [&](__m128i a) {
      __m128i extra = _mm_cmpeq_epi8(a, e0);
      if constexpr (TwoExtras) extra = _mm_or_si128(extra, _mm_cmpeq_epi8(a, e1));
      return unsigned(_mm_movemask_epi8(_mm_andnot_si128(extra, _mm_cmpgt_epi8(a, below))));
    };
    for (; n + 32 <= blocks; n += 32) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + n));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + n + 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n + 16), b);
      const uint32_t stopBits = ~(textMask(a) | textMask(b) << 16);
      const uint32_t blankBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, blank))) |
                                 unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, blank))) << 16;
      const long lim = late - n;
      const uint32_t lateBits = lim >= 31 ? 0 : lim < 0 ? blankBits : blankBits & (~1u << lim);
      const uint32_t ends = stopBits | lateBits;
      if (!ends) {
        if (blankBits) lastBlank = n + (31 - std::countl_zero(blankBits));
        continue;
      }
      const int end = std::countr_zero(ends);
      if (const uint32_t used = blankBits & ((1u << end) - 1)) lastBlank = n + (31 - std::countl_zero(used));
      lineEnd = !(stopBits >> end & 1);
      n += end;
      ended = true;
      break;
    }
    copied = n;
  }
#endif
  for (; !ended && n < room; n++) {
    const uint8_t c = run[n];
    if (c == ' ') {
      if (n > late) {
        lineEnd = true;
        break;
      }
      lastBlank = n;
      continue;
    }
    if (st.stop[c]) break;
  }
  if (n <= 0) return lineEnd;
  OWrite += copied;
  if (n > copied) PutOutBytes(run + copied, size_t(n - copied));
  OldInSkip(n);
  vdcol::S.IPos = ipos + int(n);
  if (lastBlank >= 0) vdcol::S.LastSpace = ipos + int(lastBlank) + 1;
  return lineEnd;
}

}  // namespace

void DosPutRun(const char* stops) { putRun(stops); }

void DosPutWords(const char* stops) {
  const Stops& st = stopsOf<true, -1>(stops);
  // A blank that ends a line takes the soft return SpaceOrCr writes, and the
  // run goes on on the next line.
  while (!Done && !ErrType && IRead >= 0) {
    const long room = std::min(long(ILimit) - IRead - 1, OldInEnd - OldInPos - 1);
    if (room <= 0 || st.stop[OldInRunStart()[0]]) return;
    if (!(st.extra[1] ? putLine<true>(st, room) : putLine<false>(st, room))) return;
    OldInSkip(1);
    vdcol::SpaceOrCr();
  }
}
long DosPutSoftBlankRun(const char* stops, uint8_t as) { return putRun<0xA0>(stops, as); }

void DosTwoLineIndents(int (*count)(long& p), bool (*lineEnd)(int), bool (*continues)(int)) {
  using namespace vdcol;
  long p = OldInTell();
  int n = count(p);
  DosSeek(p);
  S.Pindent = n ? n + 1 : 0;
  long q = p;
  while (DosByteAt(q) >= 0 && !lineEnd(DosByteAt(q))) q++;
  if (!continues(DosByteAt(q))) return;
  q++;
  if (DosByteAt(q) == 0x0A) q++;
  int l = count(q);
  S.Lindent = l ? l + 1 : 0;
  if (S.Pindent || S.Lindent) SetSpaceIndents();
}
