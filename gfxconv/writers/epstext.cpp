// Text records of the drawing stream in PostScript: the shadow and washed-out
// renditions, one font selection, move and string per piece, pieces set in a
// printer substitute font spread to their measured width, text filled through its
// glyph outlines, and underlines and strike-through lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmaps.h"
#include "epswrite.h"
#include "fontlayer.h"
#include "fsfonts.h"

namespace eps {

// The string body of a piece: printable ASCII as it is (parentheses and backslashes
// escaped), a no-break space as a blank, anything else as three octal digits; lines
// of 80 characters joined by backslash-newline, never inside an escape.
std::string escapeText(const uint16_t* chars, int n) {
  std::string body;
  for (int i = 0; i < n; i++) {
    const unsigned c = chars[i];
    if (c == '(' || c == ')' || c == '\\') body += '\\', body += char(c);
    else if (c >= 32 && c <= 126) body += char(c);
    else if (c == 160) body += ' ';
    else {
      char oct[8];
      std::snprintf(oct, sizeof oct, "\\%03o", c & 0777);
      body += oct;
    }
  }
  std::string out;
  size_t at = 0;
  while (body.size() - at > 80) {
    size_t take = 80;
    // An escape begun in the last four characters moves to the next line.
    for (size_t k = 76; k < 80; k++)
      if (body[at + k] == '\\') {
        size_t start = k;
        // A backslash that is itself escaped belongs to the escape before it.
        while (start > 0 && body[at + start - 1] == '\\') start--;
        if ((k - start) % 2 == 0) {
          take = k;
          break;
        }
      }
    out.append(body, at, take);
    out += "\\\n";
    at += take;
  }
  out.append(body, at, std::string::npos);
  return out;
}

// Shares of a piece's slack for its characters: the blanks take it (up to twice
// their width when it is positive, one and a half times when negative), the other
// characters what is left; a share of s over k items is s / k each, the last |s| mod k
// one unit more.
std::vector<int> layoutDeltas(const std::vector<uint16_t>& chars, int slack, int blankWidth) {
  const int n = int(chars.size());
  std::vector<int> d(size_t(n), 0);
  if (n == 0 || slack == 0) return d;
  auto blank = [](uint16_t c) { return c == ' ' || c == '\t'; };
  std::vector<int> blanks, letters;
  for (int i = 0; i < n - 1; i++) (blank(chars[size_t(i)]) ? blanks : letters).push_back(i);
  if (blank(chars[size_t(n - 1)]) && slack > 0 && blanks.empty()) blanks.push_back(n - 1);
  auto spread = [&](const std::vector<int>& items, int s) {
    const int k = int(items.size());
    if (k == 0) return;
    const int each = s / k, extra = std::abs(s) % k, unit = s < 0 ? -1 : 1;
    for (int i = 0; i < k; i++) d[size_t(items[size_t(i)])] += each + (i >= k - extra ? unit : 0);
  };
  if (!blanks.empty()) {
    const int total = int(blanks.size()) * blankWidth;
    const int limit = slack > 0 ? 2 * total : int(1.5 * total);
    if (std::abs(slack) > limit) {
      const int share = slack > 0 ? limit : -limit;
      spread(blanks, share);
      spread(letters, slack - share);
    } else {
      spread(blanks, slack);
    }
  } else {
    spread(letters, slack);
  }
  return d;
}

namespace {

bool none(const NamedColor& c) { return (c.key & kColorTransparent) != 0; }

int charMils(TargetMetrics* m, uint16_t c, double points) {
  if (!m || !m->font || !m->font->xfont) return 0;
  const XCharStruct* cs = getCharStruct(c, m->font->xfont);
  return cs ? mToMils(cs->width, points) : 0;
}

bool plainFill(const TextRun& r) {
  if (!r.hasFill) return true;
  const FillSlot& s = r.fill.fp.fill;
  if ((s.patternKind == 5 && s.patternIndex == 1000) || (s.patternKind == 0 && (s.patternIndex == 4 || s.patternIndex == -1)))
    return true;
  const NamedColor &f = s.foreColor, &b = s.backColor;
  return f.cyan == b.cyan && f.magenta == b.magenta && f.yellow == b.yellow && f.black == b.black &&
         none(f) == none(b);
}

struct Piece {
  int32_t x, y, width;
  std::vector<uint16_t> chars;
};

// The matrix of a run in the field at the record's zoom, y turned upwards; false
// when it is the identity.
bool segTransform(const TextRun& r, const TextField& f, Sxrt* m) {
  TxXform run{0, r.angle, r.scaleX ? r.scaleX : 10000, r.scaleY ? r.scaleY : 10000, r.shear};
  TxXform field{0, f.angle, f.scaleX ? f.scaleX : 10000, f.scaleY ? f.scaleY : 10000, f.shear};
  for (TxXform* t : {&run, &field})
    if (t->angle == 0 && t->shear == 0 && t->scaleX == 10000 && t->scaleY == 10000) t->flags = 1;
  kvtWriteTargetCtm(1000, 1000, &run, &field, m);
  if (m->flags & kSxrtIdentity) return false;
  return !(m->a == 1 && m->b == 0 && m->c == 0 && m->d == 1);
}

void selectFont(Writer& w, const std::string& name, int32_t size) {
  auto it = w.fonts.find(name);
  const int number = it == w.fonts.end() ? 0 : it->second.number;
  if (number == w.lastFont && size == w.lastSize) return;
  w.print("KVFont%dp%d SETFONT\n", number, size);
  w.lastFont = number;
  w.lastSize = size;
}

void drawPiece(Writer& w, const TextRun& r, const TextField& f, Piece p, const int32_t* clip) {
  // Leading and trailing tabs and line feeds are not drawn.
  while (!p.chars.empty() && (p.chars.front() == 9 || p.chars.front() == 10)) p.chars.erase(p.chars.begin());
  while (!p.chars.empty() && (p.chars.back() == 9 || p.chars.back() == 10)) p.chars.pop_back();
  if (p.chars.empty() || p.width < 1) return;
  setColor(w, kvCyanComponent(r.textColour), kvMagentaComponent(r.textColour), kvYellowComponent(r.textColour),
           kvBlackComponent(r.textColour), 255);
  FontRecord* rec = fontRecord(r.recordName());
  if (!rec) return;
  int32_t size = r.size;
  if (rec->flags & 0x20) {
    size = int32_t(int64_t(std::abs(f.scaleY)) * size / 10000);
    p.width = int32_t(int64_t(std::abs(f.scaleY)) * p.width / 10000);
  }
  std::string printName = r.recordName();
  FontRecord* sub = nullptr;
  if (rec->postScriptAlternate && *rec->postScriptAlternate) {
    sub = fontRecord(rec->postScriptAlternate);
    if (!sub) return;
    printName = rec->postScriptAlternate;
  }
  selectFont(w, printName, size);
  Sxrt m{};
  const bool turned = segTransform(r, f, &m);
  gsave(w);
  clipRect(w, clip);
  w.line("n");
  w.lastX = w.px(p.x);
  w.lastY = w.py(p.y);
  w.print("%d %d M\n", w.lastX, w.lastY);
  if (turned) w.print("[%.4f %.4f %.4f %.4f %d %d] concat\n", m.a, -m.b, -m.c, m.d, 0, 0);
  const bool plain = plainFill(r);
  auto show = [&](const char* op) {
    if (!sub) {
      if (std::strcmp(op, "X") == 0) w.print("(%s) %d X\n", escapeText(p.chars.data(), int(p.chars.size())).c_str(), p.width);
      else w.print("(%s) %s\n", escapeText(p.chars.data(), int(p.chars.size())).c_str(), op);
      return;
    }
    // In a substitute font the characters are moved to where the text engine set
    // them in the screen font.
    TargetMetrics* tm = targetMetrics(sub);
    const double points = size / 10000.0;
    int sum = 0;
    for (uint16_t c : p.chars) sum += charMils(tm, c, points);
    const std::vector<int> deltas = layoutDeltas(p.chars, p.width - sum, charMils(tm, ' ', points));
    const char* groupOp = std::strcmp(op, "X") == 0 ? "ST" : op;
    size_t from = 0;
    for (size_t i = 0; i < p.chars.size(); i++) {
      if (deltas[i] == 0 && i + 1 < p.chars.size()) continue;
      w.print("(%s) %s\n", escapeText(p.chars.data() + from, int(i + 1 - from)).c_str(), groupOp);
      if (deltas[i]) w.print("%d 0 MR\n", deltas[i]);
      from = i + 1;
    }
  };
  const FillSlot& s = r.fill.fp.fill;
  const int slot = s.patternKind == 0 && s.patternIndex > 26 ? 4 : s.patternIndex;
  if (plain) {
    show("X");
  } else if (s.patternKind == 0 && slot == 4) {
    if (r.fill.fp.fillFlags & 0x20) w.line("0 GRAY");
    else setColor(w, s.foreColor);
    show("X");
  } else if (s.patternKind == 5 && !none(s.foreColor)) {
    const NamedColor &fg = s.foreColor, &bg = s.backColor;
    const int level = s.patternIndex;
    auto part = [&](int a, int b) { return a + (b - a) * (1000 - level) / 1000; };
    if (r.fill.fp.fillFlags & 0x20) w.line("0 GRAY");
    else setColor(w, part(fg.cyan, bg.cyan), part(fg.magenta, bg.magenta), part(fg.yellow, bg.yellow),
                  part(fg.black, bg.black), 255);
    show("X");
  } else {
    show("Xc");
    // The fill painted inside the outlines, over the piece's box (from a quarter
    // of the type size below the baseline to the size above it) widened by 30 mils.
    const int grow = sub ? 330 : 30;
    const int32_t em = int32_t(int64_t(size) * 1000 / 720000), x0 = w.lastX - grow, y0 = w.lastY - em / 4 - grow;
    const int32_t box[8] = {x0, y0, w.lastX + p.width + grow, w.lastY + em + grow, x0, y0, p.width + 2 * grow,
                            em + em / 4 + 2 * grow};
    fill(w, r.fill.fp, box);
  }
  grestore(w);
}

void drawRuling(Writer& w, const TextRun& r, const TextField& f, const int32_t ends[4], const int32_t* clip) {
  const int offset = r.underlineOffset ? r.underlineOffset : 150;
  const int thick = r.thickness ? r.thickness : 50;
  Sxrt m{};
  const bool turned = segTransform(r, f, &m);
  auto turn = [&](int dy) {
    if (!turned) return Point{0, dy};
    int ox = 0, oy = 0;
    Sxrt linear = m;
    linear.tx = linear.ty = 0;
    forwardSXRT(0, dy, &ox, &oy, &linear);
    return Point{ox, oy};
  };
  FillPattern fp{};
  const Point t = turn(thick);
  fp.lineWidth = int(std::hypot(t.x, t.y));
  fp.lineStyle = 0;
  fp.spare[0] = 1;  // butt ends
  const FillSlot& fill = r.fill.fp.fill;
  const bool usable = r.hasFill && !(fill.patternKind == 0 && fill.patternIndex == -1);
  if (usable) {
    fp.line = fill;
    fp.fillFlags = uint8_t(((r.fill.fp.fillFlags & 0x20) ? 0x80 : 0) | 4);
    fp.fillFlags2 = (r.fill.fp.fillFlags & 0x40) ? 1 : 0;
  } else {
    fp.line.patternKind = 0;
    fp.line.patternIndex = 4;
    fp.line.foreColor = NamedColor{0, uint8_t(kvCyanComponent(r.textColour)), uint8_t(kvMagentaComponent(r.textColour)),
                                   uint8_t(kvYellowComponent(r.textColour)), uint8_t(kvBlackComponent(r.textColour)),
                                   nullptr};
    fp.fillFlags = 4;
  }
  auto rule = [&](int dy) {
    const Point d = turn(dy);
    Point pts[2] = {{ends[0] + d.x, ends[1] + d.y}, {ends[2] + d.x, ends[3] + d.y}};
    const path p{2, 0, pts, nullptr};
    writePath(w, 1, fp, &p, clip);
  };
  if (r.strike & 1) rule(r.strikeOffset);  // negative: above the baseline
  if (r.underline & 3) rule(offset);
  if (r.underline & 2) rule(offset + 3 * thick);
}

}  // namespace

void writeText(Writer& w) {
  const int rendition = w.in.int32();
  TextField field;
  readField(w.in, &field);
  int32_t clip[4];
  w.in.box(clip);
  const int32_t runs = w.in.int32();
  if (runs < 0) throw Abort{"Unexpected end of file."};
  for (int32_t i = 0; i < runs; i++) {
    TextRun run;
    readRunHead(w.in, &run);
    if (run.pieces == 0) continue;
    bool leftOut = false;
    Point shift{0, 0};
    if (rendition == 1 || rendition == 2) {
      FillPattern& fp = run.fill.fp;
      leftOut = !run.hasFill || fp.shadowKind == 0 || (rendition == 2 && field.shadow != 1) ||
                (rendition == 1 && !(field.washout && (fp.shadowKind == 3 || fp.shadowKind == 4)));
      if (!leftOut) {
        NamedColor c = fp.shadowColor;
        if (rendition == 1) {
          GetWashoutColor(&fp.shadowColor, &c);
          shift = {-fp.shadowOffsetX, -fp.shadowOffsetY};
        } else {
          shift = {fp.shadowOffsetX, fp.shadowOffsetY};
        }
        c.name = nullptr;
        fp.fill.foreColor = fp.fill.backColor = fp.line.foreColor = fp.line.backColor = c;
        run.textColour = PackedCMYK(c.cyan) << 24 | PackedCMYK(c.magenta) << 16 | PackedCMYK(c.yellow) << 8 | c.black;
      }
    }
    for (int k = 0; k < run.pieces; k++) {
      Piece p;
      p.x = w.in.int32() + shift.x;
      p.y = w.in.int32() + shift.y;
      p.width = w.in.int32();
      p.chars = w.in.charString();
      if (run.rulings()) {
        int32_t ends[4];
        for (int32_t& e : ends) e = w.in.int32();
        for (int e = 0; e < 4; e++) ends[e] += e % 2 ? shift.y : shift.x;
        if (!leftOut) drawRuling(w, run, field, ends, clip);
      }
      if (!p.chars.empty() && !leftOut) drawPiece(w, run, field, p, clip);
    }
  }
}

// The glyph of a code as the font server gave it at the target resolution: the
// letter the font keeps, else one fetched now and kept with the font.
const FsvLetter* targetLetter(XFontStruct* xf, int code) {
  FsvFontExtension* ext = kvfsvFontExtension(xf);
  if (!ext) return nullptr;
  auto it = ext->letters.find(code);
  if (it != ext->letters.end()) return it->second;
  FsvLetter* letter = kvfsvIntGetLetter(code, xf, nullptr, ext->fid, false, true);
  if (letter) ext->letters[code] = letter;
  return letter;
}

// Bitmap (font-server) fonts have no outlines a printer could know: each one, at
// each size and transform met, becomes a Type 3 font of its own drawing the
// server's glyph bitmaps through imagemask.
void writeType3Fonts(Writer& w) {
  for (const Instance& inst : w.instances) {
    FontRecord* record = fontRecord(inst.font);
    TargetMetrics* m = targetMetrics(record);
    if (!m || !m->font || !m->font->xfont) continue;
    XFontStruct* xf = m->font->xfont;
    const double S = inst.size / 10000.0, k = 300.0 * S / 72.0;
    int used = 0;
    for (uint8_t u : inst.used) used += u;
    for (const char* text : {"9 dict dup begin", " /FontType 3 def", " /FontMatrix [1 0 0 1 0 0] def",
                             " /FontBBox [0 0 0 0] def", " /Encoding 256 array def",
                             " 0 1 255 {Encoding exch /.notdef put} for", " Encoding"})
      w.line(text);
    for (int c = 0; c < 256; c++)
      if (inst.used[c]) w.print(" dup %d /c%d put\n", c, c);
    for (const char* text :
         {" pop", " /BuildChar", "  { 0 begin", "     /char exch def", "     /fontdict exch def",
          "     /charname fontdict /Encoding get char get def", "     /charinfo fontdict /CharData get charname get def",
          "     /wx charinfo 0 get def", "     /charbbox charinfo 1 4 getinterval def",
          "     wx 0 charbbox aload pop setcachedevice", "     charinfo 5 get charinfo 6 get true",
          "     fontdict /imagemaskmatrix get", "       dup 4 charinfo 7 get put", "       dup 5 charinfo 8 get put",
          "     charinfo 9 1 getinterval cvx", "     imagemask", "   end", "   } def", " /BuildChar load 0 6 dict put"})
      w.line(text);
    w.print(" /imagemaskmatrix [%f 0 0 -%f 0 0] def\n", k, k);
    w.print("  /CharData %d dict def\n", used + 1);
    w.line("  CharData begin");
    for (int c = 0; c < 256; c++) {
      if (!inst.used[c]) continue;
      const FsvLetter* letter = targetLetter(xf, c);
      const int bw = letter && letter->hasBox ? letter->box[2] : 0, rows = letter && letter->hasBox ? letter->box[3] : 0;
      const XCharStruct* cs = getCharStruct(uint16_t(c), xf);
      const XCharStruct metrics = cs ? *cs : XCharStruct{};
      const int width = std::max(bw, 1), height = std::max(rows, 1);
      w.print("  /c%d [%f %f %f %f %f %d %d %f %f\n", c, metrics.width / 1000.0, metrics.lbearing / 1000.0,
              -metrics.descent / 1000.0, metrics.rbearing / 1000.0, metrics.ascent / 1000.0, width, height,
              -mToPix(metrics.lbearing, S, 300) - 0.5, height - mToPix(metrics.descent, S, 300) - 0.5);
      const size_t bytes = size_t((width + 7) / 8) * size_t(height);
      if (bytes > 65536) {
        w.line("%% character exceeds PostScript string limit");
        w.line("  < > ] def ");
        continue;
      }
      std::fputs("  <", w.out);
      // The server's rows are padded to whole bytes, most significant bit first, as
      // imagemask reads them; a glyph it could not give is blank.
      for (size_t i = 0; i < bytes; i++) {
        w.print("%02x", letter && i < letter->bits.size() ? letter->bits[i] : 0);
        if ((i + 1) % 40 == 0 && i + 1 < bytes) std::fputs("\n   ", w.out);
      }
      w.line("> ] def");
    }
    for (const char* text : {"    /.notdef [.24 0 0 0 0 1 1 0 0 <>] def", "  end", "end"}) w.line(text);
    w.print("/%s exch definefont pop\n", sizedFontName(kvPostScriptFontName(record), inst.size).c_str());
  }
}

}  // namespace eps
