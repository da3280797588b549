// Typing into a graphics text box against the text engine alone, in one run: 10,000
// characters typed one by one through grType (the macro function the keys reach:
// level rules, attributes, layout, the box's frame kept up) into a bounded text box,
// beside the same characters put in with insChars and laid out after each one.
// Target: at most 2 times.
#include <cstdio>
#include <cstring>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "cvt_text.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "getextedit.h"
#include "geshell.h"
#include "grkeys.h"
#include "kvfont.h"
#include "kvtext.h"
#include "kvvalue.h"

namespace {

constexpr int kChars = 10000;

char typed(int i) { return i % 7 == 6 ? ' ' : char('a' + i % 26); }

// A document with a new bounded text box, not yet edited.
GE* newDocument(thing** box) {
  GE* ge = grMainInit(83, 0, 1);
  initGE(ge, 1);
  const int32_t r[4] = {1000, 1000, 7000, 9000};
  createNewTxtbox(ge, 13, r);
  *box = ge->activeText;
  ge->activeText = nullptr;
  return ge;
}

double throughTyping() {
  thing* t = nullptr;
  GE* ge = newDocument(&t);
  tAddToPaintList(ge, t, -1, 0);
  textEditThing(ge, t, 0, 0, 0);
  KelData one = KvMakeArray(1);
  const double s = bestOf(1, [&] {
    for (int i = 0; i < kChars; i++) {
      const char c[2] = {typed(i), 0};
      one = KvWriteArray(one, 0, KvMakeStrData(1, c));
      KelData result = KV_NULL;
      grType(ge, one, &result);
    }
  });
  if (ge->textEdit.length != kChars) std::fprintf(stderr, "typed %d of %d\n", ge->textEdit.length, kChars);
  KvFreeData(one);
  terminateTextEdit(ge);
  grFreeGraphic(ge);
  return s;
}

double throughEngine() {
  thing* t = nullptr;
  GE* ge = newDocument(&t);
  Kvtext text{};
  tInitTextEdit(ge, t, &text, 1, 0);
  const double s = bestOf(1, [&] {
    for (int i = 0; i < kChars; i++) {
      const uint16_t c = uint16_t(typed(i));
      insChars(&text, &c, i, 1);
      if (char* err = constructForPrint(&text)) freeErrString(err);
    }
  });
  dkvtext(&text);
  disposeThing(ge, t, 1);
  grFreeGraphic(ge);
  return s;
}

}  // namespace

const char kUsage[] =
    "usage: gtype_bench\n"
    "  Typing into a graphics text box against the text engine alone, in one run:\n"
    "  10,000 characters typed one by one through grType (the macro function the keys\n"
    "  reach: level rules, attributes, layout, the box's frame kept up) into a bounded\n"
    "  text box, beside the same characters put in with insChars and laid out after\n"
    "  each one.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!startTestFontLayer()) {
    std::fprintf(stderr, "gtype_bench: no font layer\n");
    return 1;
  }
  const double engine = throughEngine();
  const double typing = throughTyping();
  std::printf("%d characters: grType %.3f s, insChars and layout %.3f s, ratio %.2f (target at most 2)\n", kChars,
              typing, engine, typing / engine);
  return 0;
}
