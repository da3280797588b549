// The text of a shape inside a drawing: its range of the text-box story becomes a
// graphics text box of the drawing, one text run per character run, so that the
// words travel with the shape instead of being lost with the drawing's picture.
#include "w8drawout.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cvtcmap.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "escher.h"
#include "w6attr.h"
#include "w6chp.h"
#include "w6global.h"
#include "w6pap.h"
#include "w6stsh.h"
#include "w6write.h"

void add_text_attrs_to_graphic(FilterGlobal* g, GE* ge, CvtState* st, const CHP& chp, ThingAttr* attr) {
  if (chp.hps) taSet(*attr, TA_SIZE, static_cast<int32_t>(chp.hps / 2) * 10000);
  // The first of the three fonts a run can name (ASCII, Far East, other).
  for (const uint16_t ftc : chp.rgftc) {
    if (ftc == 0xFFFF) continue;
    char* face = GetFontface(g, ftc);
    taSet(*attr, TA_FONT, CvtAddFont(ge, st, face));
    std::free(face);
    break;
  }
  const unsigned ico = chpIco(chp);
  int r = 0, gr = 0, b = 0;
  if (ico > 0 && ico < g->colours.size()) {
    const W6Colour& c = g->colours[ico];
    r = c.red, gr = c.green, b = c.blue;
  }
  taSet(*attr, TA_FILL_FG, NoDupLoadRGBCmapEntry(ge, nullptr, 0, 0, r, gr, b, 0));
  taSet(*attr, TA_BOLD, (chp.flags1 & CHP_BOLD) ? 1 : 0);
  taSet(*attr, TA_ITALICS, (chp.flags1 & CHP_ITALIC) ? 1 : 0);
  const unsigned kul = chpKul(chp);
  taSet(*attr, TA_UNDERLINE, kul == 1 ? 1 : kul == 3 ? 2 : 0);
  taSet(*attr, TA_THRU, (chp.flags2 & CHP_STRIKE) ? 1 : 0);
  // Embossed wins over shadowed.
  if (chp.flags3 & CHP_EMBOSS)
    taSet(*attr, TA_SHADOW_TYPE, 3);
  else if (chp.flags2 & CHP_SHADOW)
    taSet(*attr, TA_SHADOW_TYPE, 1);
}

namespace {

// A character run's text in its graphic attributes.
struct Run {
  ThingAttr attr;
  std::vector<uint16_t> text;
};

// The runs of one paragraph of the range fc..fcEnd, gathered for the box.
void W8GetTextAttrs(FilterGlobal* g, GE* ge, CvtState* st, int32_t fc, int32_t fcEnd, const W6Papx& holder,
                    const PieceEntry* startPiece, const PieceEntry* endPiece, thing* box, bool first,
                    std::vector<Run>* out) {
  PAP pap;
  W6ConstructPap(g, &pap, &holder, endPiece);
  const size_t istd = pap.istd < g->styles.size() ? pap.istd : 0;
  const W6Style* style = istd < g->styles.size() && g->styles[istd].present ? &g->styles[istd] : nullptr;
  const CHP* styleChp = style ? &style->resolved : nullptr;
  if (first) {
    int32_t jc = pap.jc;
    if (!papSet(pap, PAPM_JC) && style && style->hasPapx) {
      PAP own;
      W6ConstructPap(g, &own, &style->papx, nullptr);
      jc = own.jc;
    }
    taSet(box->attr, TA_HOR_JUST, jc);
  }
  const int version = GetWordVersion(g);
  auto runs = [&](int32_t from, int32_t to, const PieceEntry* piece) {
    const bool wide = (version == 2 && piece && piece->isUnicode) || g->isFarEast;
    while (from < to) {
      W6Chpx chpx;
      CHP chp;
      const int32_t runEnd = W6RunProperties(g, from, to, piece, styleChp, &chp, &chpx);
      CHP merged;
      MergeChp(styleChp, &chp, &merged);
      // Hidden text, field instructions and the characters that stand for
      // pictures, objects and fields show nothing in a text box.
      std::vector<uint16_t> text;
      if (!(merged.flags1 & (CHP_VANISH | CHP_FLDVANISH)) && !(merged.flags2 & CHP_SPEC)) {
        std::string converted;
        for (const unsigned c : W6RunChars(g, from, runEnd, wide)) {
          if (c == 9 || c == 11 || c == 13) {
            text.push_back(static_cast<uint16_t>(c));
            continue;
          }
          if (c < 0x20) continue;
          converted.clear();
          W6ConvertChar(g, c, (merged.flags1 & CHP_CAPS) != 0, converted);
          for (const char k : converted) text.push_back(static_cast<unsigned char>(k));
        }
      }
      if (!text.empty()) {
        Run run{box->attr, std::move(text)};
        add_text_attrs_to_graphic(g, ge, st, merged, &run.attr);
        out->push_back(std::move(run));
      }
      from = runEnd;
    }
  };
  if (!startPiece || !endPiece) {
    runs(fc, fcEnd, nullptr);
    return;
  }
  for (const PieceEntry* p = startPiece; p <= endPiece; ++p)
    runs(p == startPiece ? fc : p->fc, p == endPiece ? fcEnd : p->fcLim, p);
}

}  // namespace

thing* W8CreateGraphicTextbox(FilterGlobal* g, GE* ge, CvtState* st, bool header, int32_t cpStart, int32_t cpEnd) {
  const W6Fib& f = g->fib;
  if (header) cpStart += static_cast<int32_t>(f.ccpTxbx), cpEnd += static_cast<int32_t>(f.ccpTxbx);
  const int32_t base = static_cast<int32_t>(f.ccpText + f.ccpFtn + f.ccpHdd + f.ccpAtn + f.ccpEdn);
  const W6Complex& clx = g->clx;
  if (cpEnd <= cpStart || cpStart < 0 || clx.pieceCount < 1 ||
      clx.pieceCps.size() < static_cast<size_t>(clx.pieceCount) + 1 || base + cpStart < clx.pieceCps.front() ||
      base + cpEnd > clx.pieceCps[static_cast<size_t>(clx.pieceCount)])
    return nullptr;
  thing* box = CvtPartGenesis2(ge, st, TEXTBOX, &st->curAttrs);
  if (!box) return nullptr;
  // A story that ends the conversion midway (damaged text or formatting) takes
  // the box, which no paint list holds yet, with it.
  struct BoxScope {
    GE* ge;
    thing* box;
    ~BoxScope() {
      if (box) disposeThing(ge, box, 1);
    }
  } pending{ge, box};
  OleHandle* was = g->curStream;
  if (g->wordStream) g->curStream = g->wordStream;
  const long at = WFSeek(g, 0, SEEK_CUR);
  bool first = true;
  std::vector<Run> runs;
  W6EachStoryParagraph(g, base + cpStart, base + cpEnd, 0, 0, "doTextBox : piece number exceeds limit",
                       [&](int32_t fc, int32_t end, const W6Papx& holder, const PieceEntry* startPiece,
                           const PieceEntry* endPiece, bool) {
                         W8GetTextAttrs(g, ge, st, fc, end, holder, startPiece, endPiece, box, first, &runs);
                         first = false;
                       });
  if (at >= 0) WFSeek(g, at, SEEK_SET);
  g->curStream = was;
  // The paragraph marks that close the box's text would only add empty lines.
  while (!runs.empty() && (runs.back().text.empty() || runs.back().text.back() == 13)) {
    if (runs.back().text.empty())
      runs.pop_back();
    else
      runs.back().text.pop_back();
  }
  for (const Run& r : runs)
    if (!W8AddEscherText(ge, st, r.attr, box, r.text.data(), static_cast<int32_t>(r.text.size()), 1)) break;
  pending.box = nullptr;
  return box;
}
