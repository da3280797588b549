// Plain-text import and export of Dedir documents.
#include "plaintext.h"

#include <cctype>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "kvunicode.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpcodepage.h"
#include "wpnames.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpwrite.h"
#include "xlt.h"
#include "widefuncs.h"

std::string AscOutputName(const std::string& input, bool exporting) {
  const size_t dot = input.rfind('.');
  std::string base = dot == std::string::npos ? input : input.substr(0, dot);
  return exporting ? base : base + ".kw";
}

int AscNormalFontSize(int size) {
  static constexpr int sizes[] = {6, 8, 10, 12, 14, 18, 24, 36};
  if (size < 6 || size > 36) return 12;
  int best = sizes[0];
  for (int s : sizes)
    if (std::abs(s - size) < std::abs(best - size)) best = s;
  return best;
}

namespace {

constexpr size_t kReadSize = 2047;      // one read of a line
constexpr size_t kTextBeadSize = 2000;  // characters of one text bead
constexpr char kFormFeed = 12;
// Beads are inserted in batches: one insertion per batch keeps the import linear.
constexpr size_t kBatch = 4096;

// The internal character of every byte of the file's code page: the first entry of
// the table whose code the byte is.
struct ImportMap {
  char of[256];
  ImportMap() {
    std::memset(of, WP_CODE_NONE, sizeof of);
    for (int k = WP_CODE_PAGE_SIZE - 1; k >= 0; --k) {
      const WpCharMapEntry& e = WpCharMapper[k];
      if (e.code >= 0 && e.code <= 255) of[e.code] = char(e.mapped > 0 && e.mapped <= 255 ? e.mapped : WP_CODE_NONE);
    }
  }
};

class Importer {
public:
  Importer(WPX* wp) : wp_(wp), normal_(WpStyleName(wp, XLT("Normal"))) {}

  // The index of the document's final paragraph end, before which everything goes.
  bool locate() {
    int end = wp_->flowEnd;
    if (end <= 0 || end >= wp_->numBeads || !wp_->beads[end] || wp_->beads[end]->beadClass != ED_FLOW_END)
      return false;
    for (int i = end - 1; i > wp_->flowStart && i > 0; --i)
      if (wp_->beads[i] && wp_->beads[i]->beadClass == ED_PARAGRAPH) {
        at_ = i;
        return true;
      }
    return false;
  }

  int at() const { return at_; }

  // Reads the whole input into the document.
  void read(FILE* in, bool paragraphs) {
    start(in, paragraphs);
    while (step()) {
    }
    flush();
  }

  // The input in batches for a save that writes them (WpBeadFeed): the beads of
  // the last batch are freed first. A batch ends after a paragraph end or a page
  // break, where no text statement goes on, so the save joins texts as it would
  // in the document.
  void start(FILE* in, bool paragraphs) {
    in_ = in;
    paragraphs_ = paragraphs;
  }
  bool next(std::vector<EdBead*>* batch) {
    for (EdBead* b : *batch) EdFreeBead(wp_, b);
    batch->clear();
    for (;;) {
      while (!ended_ && pending_.size() < kBatch) ended_ = !step();
      if (ended_) {
        batch->swap(pending_);
        return !batch->empty();
      }
      // The batch ends after its last bead that is not a text (the texts after it
      // may be joined with what follows); a paragraph of texts alone reads on.
      size_t cut = pending_.size();
      while (cut > 0 && pending_[cut - 1]->beadClass == ED_TEXT) --cut;
      if (cut == 0) {
        ended_ = !step();
        continue;
      }
      batch->assign(pending_.begin(), pending_.begin() + long(cut));
      pending_.erase(pending_.begin(), pending_.begin() + long(cut));
      return true;
    }
  }
  void feedOnly() { feeding_ = true; }

private:
  // One read of the input turned into beads; false at the end of the input.
  bool step() {
    std::string_view piece;
    if (!readPiece(piece)) return false;
    if (paragraphs_) {
      if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
      while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back()))) piece.remove_suffix(1);
      if (piece.empty())
        paragraphEnd();
      else
        add(piece, true);
      return true;
    }
    if (endPending_) paragraphEnd();
    endPending_ = !piece.empty() && (piece.back() == '\n' || piece.back() == '\r');
    if (endPending_) piece.remove_suffix(1);
    add(piece, false);
    return true;
  }

  // One read: at most kReadSize bytes, up to and with a newline. The input is read
  // in large blocks; a piece is a view into the block (or into carry_ when it
  // spans two blocks), valid until the next read.
  bool readPiece(std::string_view& piece) {
    carry_.clear();
    for (;;) {
      if (pos_ == len_) {
        len_ = std::fread(block_, 1, sizeof block_, in_);
        pos_ = 0;
        if (len_ == 0) {
          piece = carry_;
          return !carry_.empty();
        }
      }
      const size_t room = kReadSize - carry_.size();
      const size_t avail = std::min(room, len_ - pos_);
      const char* start = block_ + pos_;
      const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
      const size_t take = nl ? size_t(nl - start) + 1 : avail;
      pos_ += take;
      if (carry_.empty() && (nl || take == room)) {
        piece = std::string_view(start, take);
        return true;
      }
      carry_.append(start, take);
      if (nl || carry_.size() == kReadSize) {
        piece = carry_;
        return true;
      }
    }
  }

  // Text through the code page, carriage returns dropped, split at form feeds; in
  // paragraphs mode a blank follows it.
  void add(std::string_view raw, bool blank) {
    text_.clear();
    for (char ch : raw) {
      if (ch == kFormFeed) {
        if (!text_.empty()) {
          textBeads();
          paragraphEnd();
          text_.clear();
        }
        queue(EDBeadAlloc(wp_, ED_PAGE_BREAK));
        continue;
      }
      const char mapped = map_.of[static_cast<unsigned char>(ch)];
      if (mapped != '\r') text_ += mapped;
    }
    if (blank) text_ += ' ';
    textBeads();
  }

  void textBeads() {
    if (text_.size() <= kTextBeadSize) {
      if (!text_.empty()) queue(EDBeadAllocWText(wp_, text_.c_str()));
      return;
    }
    for (size_t i = 0; i < text_.size(); i += kTextBeadSize)
      queue(EDBeadAllocWText(wp_, text_.substr(i, kTextBeadSize).c_str()));
  }

  void paragraphEnd() {
    auto* p = static_cast<EdParagraphBead*>(EDBeadAlloc(wp_, ED_PARAGRAPH));
    if (p->attrs) p->attrs->styleName = normal_;
    queue(p);
  }

  void queue(EdBead* b) {
    if (!b) return;
    // Pooled at once, so that the record a duplicate leaves is the next bead's.
    if (WpAttrsHeader* rec = EdBeadAttrs(b)) EdSetBeadAttrs(b, EdAddPooledAttrs(wp_, rec));
    pending_.push_back(b);
    if (!feeding_ && pending_.size() >= kBatch) flush();
  }

  void flush() {
    if (pending_.empty()) return;
    pending_.push_back(nullptr);
    edInsertSomeBeads(wp_, at_, pending_.data());
    at_ += int(pending_.size() - 1);
    pending_.clear();
  }

  WPX* wp_;
  const char* normal_;
  ImportMap map_;
  int at_ = 0;
  std::vector<EdBead*> pending_;
  FILE* in_ = nullptr;
  bool paragraphs_ = false, endPending_ = false, feeding_ = false, ended_ = false;
  char block_[1 << 16];
  size_t pos_ = 0, len_ = 0;
  std::string carry_, text_;
};

// The code-page byte of every internal character: printable ASCII as itself, other
// characters by the first table entry that stands for them, else "?".
constexpr unsigned kSuiteEuro = 128;

struct ExportMap {
  char of[256];
  ExportMap() {
    for (int ch = 0; ch < 256; ++ch) of[ch] = '?';
    for (int k = WP_CODE_PAGE_SIZE - 1; k >= 0; --k) {
      const WpCharMapEntry& e = WpCharMapper[k];
      if (e.mapped >= 0 && e.mapped <= 255) of[e.mapped] = char(e.code);
    }
    for (int ch = 32; ch <= 126; ++ch) of[ch] = char(ch);
  }
};

class Exporter {
public:
  Exporter(FILE* out, bool wrap, int lineLength) : out_(out), wrap_(wrap), length_(lineLength) {}

  // A text in the Symbol face is written as the characters it stands for, which
  // are the set's where it has them: its bullet (a list's label) the middle dot.
  void append(const char* beadText, bool symbolFace) {
    const char* text = WToMbOneStr(beadText);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
      unsigned ch = *p == 160 ? ' ' : *p;
      if (ch < 32 && ch != '\t' && ch != '\n' && ch != '\f') continue;
      // Every character of the face that is not the ASCII one of its byte is the
      // face's, its bullet too, whose byte is the set's middle dot: one the output
      // has no form of is named.
      if (symbolFace && ch >= 32 && KvSymbolFaceUnicode(static_cast<unsigned char>(ch)) != ch) {
        const unsigned own = KvSymbolFaceInSuiteSet(static_cast<unsigned char>(ch));
        if (own && map_.of[own] != '?') {
          gathered_ += map_.of[own];
        } else {
          ++symbols;
          gathered_ += '?';
        }
        continue;
      }
      if (ch == kSuiteEuro && map_.of[ch] == '?') ++euros;
      gathered_ += map_.of[ch];
    }
  }
  void appendRaw(char ch) { gathered_ += ch; }
  int euros = 0, symbols = 0;
  bool anything() const { return !gathered_.empty(); }

  void paragraph(bool inTable, bool final) {
    const char end = inTable ? '\t' : '\n';
    if (!wrap_) {
      std::fwrite(gathered_.data(), 1, gathered_.size(), out_);
      std::fputc(end, out_);
    } else {
      lines(end);
      if (inTable) std::fputc('\t', out_);
      else if (!final) std::fputc('\n', out_);
    }
    gathered_.clear();
  }

private:
  void lines(char end) {
    const std::string& t = gathered_;
    size_t start = 0;
    // Blanks left over at the paragraph's end make no line of their own.
    size_t used = t.size();
    while (used > 0 && (t[used - 1] == ' ' || t[used - 1] == '\n')) --used;
    while (start < used) {
      size_t i = start, brk = std::string::npos;
      int col = 0;
      bool newline = false;
      while (i < t.size() && col < length_) {
        const char ch = t[i];
        if (ch == '\n') {
          newline = true;
          break;
        }
        if (ch == '\t') col += 4;
        else {
          if (ch == ' ' && col > 0) brk = i;
          col += 1;
        }
        ++i;
      }
      size_t stop = i, next = i;
      if (newline) next = i + 1;
      else if (i < t.size() && brk != std::string::npos) stop = brk, next = brk + 1;
      size_t last = stop;
      while (last > start && (t[last - 1] == ' ' || t[last - 1] == '\n')) --last;
      std::fwrite(t.data() + start, 1, last - start, out_);
      std::fputc(end, out_);
      start = next;
    }
  }

  FILE* out_;
  bool wrap_;
  int length_;
  ExportMap map_;
  std::string gathered_;
};

}  // namespace

bool AscImportText(WPX* wp, FILE* in, bool paragraphs) {
  Importer imp(wp);
  if (!imp.locate()) return false;
  imp.read(in, paragraphs);
  return true;
}

int AscImportTextToFile(WPX* wp, FILE* in, bool paragraphs, const WpDocFile* file, const char* path,
                        std::string* message) {
  // Large: the reader's block buffer.
  auto imp = std::make_unique<Importer>(wp);
  if (!imp->locate()) return -1;
  imp->feedOnly();
  imp->start(in, paragraphs);
  WpBeadFeed feed{imp->at(), [](void* c, std::vector<EdBead*>* batch) { return static_cast<Importer*>(c)->next(batch); },
                  imp.get()};
  return WpWriteWpDocFed(wp, file, path, &feed, message);
}

AscExportLosses AscExportText(WPX* wp, FILE* out, bool wrap, int lineLength) {
  AscExportLosses lost;
  int start = 0, end = 0, finalPara = 0;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (!wp->beads[i]) continue;
    const int cls = wp->beads[i]->beadClass;
    if (cls == ED_FLOW_START && !start) start = i;
    if (cls == ED_FLOW_END) end = i;
  }
  for (int i = end - 1; i > start; --i)
    if (wp->beads[i] && wp->beads[i]->beadClass == ED_PARAGRAPH) {
      finalPara = i;
      break;
    }
  Exporter ex(out, wrap, lineLength);
  bool inTable = false;
  for (int i = start + 1; i < end; ++i) {
    EdBead* b = wp->beads[i];
    if (!b) continue;
    switch (b->beadClass) {
      case ED_TEXT: {
        WpTextAttrs resolved{};
        WpResolveTextAttrs(wp, &resolved, i);
        ex.append(EdBeadText(static_cast<EdTextBead*>(b)), resolved.face && !std::strcmp(resolved.face, "Symbol"));
        break;
      }
      case ED_PARAGRAPH: ex.paragraph(inTable, i == finalPara); break;
      case ED_PAGE_BREAK: ex.appendRaw('\f'); break;
      case ED_EQUATION: ++lost.equations; break;
      case ED_BITMAP: ++lost.pictures; break;
      case ED_ROW_START: inTable = true; break;
      case ED_CELL_END:
        // A cell end closes the cell's last paragraph as a paragraph end would; the
        // row's last cell also ends the row's line.
        ex.paragraph(true, false);
        if (static_cast<EdCellEndBead*>(b)->cellFlags & ED_CELL_LASTINROW) {
          inTable = false;
          ex.paragraph(false, false);
        }
        break;
      case ED_FIELD_START: {
        // Only a field's result is written: a footnote reference has none to write.
        const bool footnote = static_cast<EdFieldStartBead*>(b)->fieldType == 4;
        lost.notes += footnote;
        int depth = 0, j = i + 1;
        for (; j < end; ++j) {
          const int cls = wp->beads[j] ? wp->beads[j]->beadClass : 0;
          if (cls == ED_FIELD_START) ++depth;
          else if (cls == ED_FIELD_END && depth-- == 0) break;
          else if (cls == ED_FIELD_SPLIT && depth == 0 && !footnote) break;
        }
        i = j;
        break;
      }
      default: break;
    }
  }
  if (ex.anything()) ex.paragraph(false, false);
  lost.euros = ex.euros;
  lost.symbols = ex.symbols;
  return lost;
}
