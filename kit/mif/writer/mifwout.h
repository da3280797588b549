// The output layer of the kit's MIF writers: statement brackets with their
// indentation, string arguments with MIF's escapes, the three kinds of measure
// (integers, inches, points), the switch between the target and the writer's
// temporary file, and the conversion of stream measures into twips and
// thousandths of an inch. Other writers of the kit link these instead of copying
// them; the state they share is the writer's column size and temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <bit>
#include <cstdio>
#include <string>
#include <string_view>

namespace mifw {

// Nesting depth of open statements, characters on the current output line and
// the last character written.
extern int CommandLevel;
extern int Column;
extern int LastChOut;
// 1 while output goes to TempFile.
extern int OutToTemp;
extern FILE* TempFile;
// The end-of-statement comment: "  #End of " and the name of the last top-level
// statement opened.
extern char mifCommands[121];
// 0: top-level statements close without the end-of-statement comment (the
// earlier generation of the format).
extern int EndComments;
// Size of one column unit (stream unit codes 0 and 9) in twips and thousandths.
extern int ColTwips;
extern int TabColSize;

// Output to the temporary file is buffered: FlushTemp writes it out (before the
// file's position is taken or the file is read). SetOutStd flushes as well.
void FlushTemp();
// The body's temporary file, made for a document: the first 64 MB written to
// it are held in memory and only the bytes past them reach the file. It is
// made the temporary file; false when it cannot be made.
bool OpenBodyTemp();
// Makes f the temporary file, the output buffered so far written to the one it
// was for.
void UseTempFile(FILE* f);
// How many bytes have been written to the temporary file (held ones included).
long TempSize();
// Bytes from to to of what was written to the temporary file, to the target;
// last: they are not wanted again, and what held them is given back as they
// go out.
void CopyTemp(long from, long to, bool last = false);
// Closes the temporary file (output not yet written is dropped) and gives up
// what the body held: the next document starts afresh.
void CloseTemp();
// Gives back the blocks set aside for the temporary file past what it holds,
// once it is written: the target, written next, may need them.
void ReleaseTempReserve();
void SetOutStd();
void SetOutTemp();
void PutOutCh(int c);
void PutOutString(const char* s);
// n characters that need no escape, as they are.
void PutOutRun(const uint8_t* s, size_t n);
// Whole lines written before: the column restarts after them.
void PutOutLines(std::string_view lines);
// Where the next byte goes in the temporary file's buffer, with room for n bytes
// after it (the buffer is written out first when they would not fit); TempSince
// gives what was written to it from that mark on, or nothing when the buffer
// has been written out since.
struct TempPos {
  size_t at;
  unsigned flushes;
};
TempPos TempMark(size_t n);
std::string_view TempSince(TempPos mark);

// Exactly n newlines (none for n below 1); the column count restarts.
void PutLineEnd(int n);
void ResetEndComment();

// "<name " and the text after it; what comes before the ">" that closes the
// statement.
void StartCommand(std::string_view name, std::string_view after = {});
void EndCommand(std::string_view before = {});
// What EndCommand(before) and then n - 1 times EndCommand() write: n statements
// closed.
void EndCommands(int n, std::string_view before = {});
// What StartCommand("String", " `") and EndCommand("'") write: a String
// statement opened for text and closed after it.
void StartStringStatement();
void EndStringStatement();
// What EndCommand("'") and StartCommand("String", " `") write in turn, inside
// a statement: the open String statement closed and the next opened on a line
// of its own.
void PutStringBreak();
// Text of an open String statement on a line of a paragraph, taken from the n
// bytes at p (no more than an input buffer's) into the temporary file's buffer
// (output must go there, at a depth of 2 to 64): runs MIF takes as they are,
// each up to the first blank at or past the line's room of lineMax columns, and
// where such a blank has a character after it that goes out as it is, the
// blank, a new String statement and that character, and the next run; with
// quotes set a double quote goes as it is too. Returns the bytes taken: the
// text stops at a byte that needs more (a record, an escape) or where a blank
// is written otherwise.
size_t PutStringRuns(const uint8_t* p, size_t n, int lineMax, bool quotes);
// PutStringRuns takes thirty-two bytes a step where vd_scan::wideBlocks says so,
// sixteen otherwise.
// How far a look-ahead over the n bytes at p passes (the bytes from p on up to
// held lie in the buffer): over text up to the first 13 (the paragraph's end),
// and over records that lie whole below held, whose code is none of stops
// (256 entries) and whose code and length lie below n. Where it stops, at a 13,
// at such a record's 0 or at n; past n where a record it passed ends there.
size_t ParaLookAheadSpan(const uint8_t* p, size_t n, size_t held, const bool* stops);
// " `s'" with a backslash before every greater-than sign.
void PutStringArg(const char* s);
// One character of a String statement with MIF's escapes; others dropped.
void PutTextChar(int c);
void PutOutNum(int32_t n);
void PutOutThous(int32_t v);  // thousandths of an inch, written in inches
void PutOutTwips(int32_t t);  // twips, written in points
void PutOutPts(int32_t h);    // hundredths of a point
void PutYesNo(int b);

// The current record's value converted from the unit code to twips or thousandths.
int32_t SetTwipsValue(int unit);
int32_t SetThousValue(int unit);

// A statement of one argument, written whole: a keyword, text as it stands
// (its leading blank included), a string, a number, inches, points from twips
// and from hundredths of a point. The names need not end in a null.
void PutKeyword(std::string_view name, std::string_view word);
void PutArgText(std::string_view name, std::string_view text);
void PutNamedArg(std::string_view statement, std::string_view name);
void PutNumArg(std::string_view statement, int32_t v);
void PutThousArg(std::string_view statement, int32_t v);
// Two measures in inches, as a point's statement has them.
void PutThousPairArg(std::string_view statement, int32_t a, int32_t b);
void PutTwipsArg(std::string_view statement, int32_t t);
void PutPtsArg(std::string_view statement, int32_t h);

// Whole statements written lately, kept by what they were made from (a key,
// hashed by the caller, that compares with and is set from what put is given)
// and the depth they stand at: text switches
// among a few fonts and paragraph forms over and over, and the statements of
// each are made once and then copied. Put writes those met again and makes
// (make() writes them from the line's start, and does nothing else; the
// statements it leaves open and the column it ends at come back with the
// copy) and keeps the others; only what went to the temporary file's buffer is
// kept, whole as it was written. Forget before each document.
template <class Key, size_t Slots>
class LinesKept {
  static_assert(std::has_single_bit(Slots), "the slot is the hash's top bits");
  static constexpr int kMaxLevel = 64;       // deeper statements are made every time
  static constexpr size_t kRoom = 8192;      // more than the longest statements kept

 public:
  template <class Made, class Make>
  void put(const Made& key, uint32_t hash, Make make) {
    const size_t at = (hash * 2654435761u) >> (32 - std::countr_zero(Slots));
    const Slot& s = slots_[at];
    if (s.holds(key, hash)) return copy(s);
    missed(at, key, hash, make);
  }
  void forget() {
    for (Slot& s : slots_) s.level = -1;
  }

 private:
  struct Slot;
  static void copy(const Slot& s) {
    if (Column) PutLineEnd(1);  // what the first statement would write first
    PutOutLines(s.lines);
    CommandLevel = s.levelAfter, Column = s.columnAfter;
  }
  // A key not in its slot may be in the slot's neighbour, so that two keys of
  // one slot met by turns do not put each other out: out of line, the copy of
  // those in their own slot is only a few steps. A key in neither goes into
  // its own slot while that is empty, else into the neighbour.
  template <class Made, class Make>
  [[gnu::noinline]] void missed(size_t at, const Made& key, uint32_t hash, Make& make) {
    const Slot& other = slots_[at ^ 1];
    if (other.holds(key, hash)) return copy(other);
    made(slots_[slots_[at].level < 0 ? at : at ^ 1], key, hash, make);
  }
  // The statements not met before, made and kept.
  template <class Made, class Make>
  void made(Slot& s, const Made& key, uint32_t hash, Make& make) {
    const bool keep = OutToTemp && CommandLevel >= 1 && CommandLevel <= kMaxLevel;
    if (keep && Column) PutLineEnd(1);
    const int level = CommandLevel;
    const TempPos mark = keep ? TempMark(kRoom) : TempPos{};
    make();
    if (!keep) return;
    const std::string_view lines = TempSince(mark);
    if (lines.empty()) return;
    s.key = key, s.level = level, s.hash = hash;
    s.levelAfter = CommandLevel, s.columnAfter = Column;
    s.lines.assign(lines);
  }
  struct Slot {
    Key key{};
    int level = -1;  // none kept
    uint32_t hash = 0;  // the key's, compared before the key itself
    int levelAfter = 0, columnAfter = 0;  // where make() left the output
    std::string lines;
    template <class Made>
    bool holds(const Made& k, uint32_t h) const { return level == CommandLevel && hash == h && key == k; }
  };
  Slot slots_[Slots];
};

}  // namespace mifw
