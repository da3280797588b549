// In-text constructs of the Interleaf writers that are not plain characters:
// merge fields, index entries (held back between paragraphs), cross-references
// and hypertext links written as Ref commands, Unicode runs, cell contents.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "oil.h"
#include "vdio.h"
#include "vifrec.h"

namespace oilw {

namespace {

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

void putChars(const char* s) {
  for (; *s; ++s) PutOutCh(uint8_t(*s));
}

// Cuts hour and minute from the ctime text around its first colon: "Wed Jun 30 21:49:08 1993"
// gives 21 and 49. With form 0 and a colon as separator this is written as "09:49 pm". A timeSep
// of 0 leaves the separators out.
void putTime() {
  time_t now = time(nullptr);
  const char* ct = ctime(&now);
  const char* colon = ct ? strchr(ct, ':') : nullptr;
  if (!colon || colon - ct < 2 || strlen(colon) < 3) {
    putChars("time");
    return;
  }
  int hour = atoi(std::string(colon - 2, 2).c_str());
  int min = atoi(std::string(colon + 1, 2).c_str());
  int form = oil.timeForm;
  bool twelve = !(form == 1 || form == 2);
  bool space = form == 0 || form == 3 || form == 4 || form > 6;
  bool seconds = form == 1;
  const char* mark = "";
  if (twelve) {
    // Chosen before 12 is subtracted, while the hour still tells morning from afternoon.
    mark = hour > 11 ? "pm" : "am";
    if (hour > 12) hour -= 12;
  }
  char b[48];
  char sep = char(oil.timeSep);
  if (seconds)
    sep ? snprintf(b, sizeof b, "%02d%c%02d%c%02d", hour, sep, min, sep, 0) : snprintf(b, sizeof b, "%02d%02d%02d", hour, min, 0);
  else
    sep ? snprintf(b, sizeof b, "%02d%c%02d", hour, sep, min) : snprintf(b, sizeof b, "%02d%02d", hour, min);
  putChars(b);
  if (twelve) {
    if (space) PutOutCh(' ');
    putChars(mark);
  }
}

void putDate() {
  int form = oil.dateForm;
  bool abbreviated = form == 4 || form == 12 || form == 14;
  if (!abbreviated) {
    // putenv keeps the pointer itself, so the string must be static. The setting lasts for the
    // process and also governs later ctime calls, such as the one in putTime.
    static char tz[] = "TZ=PST8PDT";
    putenv(tz);
    tzset();
  }
  time_t now = time(nullptr);
  const char* ctp = ctime(&now);
  std::string ct = ctp ? ctp : "";
  const struct tm* g = gmtime(&now);
  // The offsets below need the full 24 characters; a shorter text would make substr(19, 5) come up
  // short or throw.
  if (ct.size() < 24 || !g) {
    putChars("date");
    return;
  }
  // In "Wed Jun 30 21:49:08 1993" offset 8 holds the day, offset 4 "Jun 30" and offset 19 " 1993".
  // That last piece brings its own space, which is why the formats have none after the comma.
  std::string day = ct.substr(8, 2);
  char b[64];
  char sep = char(oil.dateSep);
  int year4 = g->tm_year <= 49 ? g->tm_year + 2000 : g->tm_year + 1900;
  int year2 = (g->tm_year + 1900) % 100;
  int month = g->tm_mon + 1;
  switch (form) {
    case 1: case 2: case 3: case 11: case 13:
      snprintf(b, sizeof b, "%s %s,%s", kMonths[g->tm_mon], day.c_str(), ct.substr(19, 5).c_str());
      break;
    case 4: case 12: case 14:
      snprintf(b, sizeof b, "%s,%s", ct.substr(4, 6).c_str(), ct.substr(19, 5).c_str());
      break;
    case 9:
      sep ? snprintf(b, sizeof b, "%4d%c%02d%c%2s", year4, sep, month, sep, day.c_str())
          : snprintf(b, sizeof b, "%4d%02d%2s", year4, month, day.c_str());
      break;
    case 5: case 7:
      sep ? snprintf(b, sizeof b, "%2s%c%02d%c%4d", day.c_str(), sep, month, sep, year4)
          : snprintf(b, sizeof b, "%2s%02d%4d", day.c_str(), month, year4);
      break;
    case 6:
      sep ? snprintf(b, sizeof b, "%02d%c%2s%c%02d", month, sep, day.c_str(), sep, year2)
          : snprintf(b, sizeof b, "%02d%2s%02d", month, day.c_str(), year2);
      break;
    case 8:
      sep ? snprintf(b, sizeof b, "%2s%c%02d%c%02d", day.c_str(), sep, month, sep, year2)
          : snprintf(b, sizeof b, "%2s%02d%02d", day.c_str(), month, year2);
      break;
    default:
      sep ? snprintf(b, sizeof b, "%02d%c%02d%c%2s", year2, sep, month, sep, day.c_str())
          : snprintf(b, sizeof b, "%02d%02d%2s", year2, month, day.c_str());
      break;
  }
  putChars(b);
}

// The visible text of a reference: the first text of its group (or "?"), the
// rest of the group passed over.
std::string GetRefValue(int code) {
  std::string text;
  while (!Done && !ErrType) {
    int c = GetIn();
    if (c == 0) {
      if (Done) break;
      GetControl();
      if (Control[0] == 0x16) {
        // The length test comes after the read, so hitting the limit leaves u nonzero and the rest
        // of the run still has to be skipped. A character without a code becomes a question mark.
        unsigned u;
        while ((u = GetUnicode()) != 0 && text.size() < 120) text += char(BControl ? BControl : '?');
        if (u) SkipUnicode();
        break;
      }
      // The group closed before any text came. Its closing record is already read, so the skip at
      // the end must not run.
      if (Control[0] == code && VifIsZeroRecord()) return "?";
      continue;
    }
    if (c >= 32) {
      text += char(c);
      while (!Done && text.size() < 120) {
        int d = GetIn();
        if (d < 32) {
          PutBackIn();
          break;
        }
        text += char(d);
      }
      break;
    }
  }
  // The rest of the group up to its closing record.
  Control[0] = uint8_t(code);
  Control[1] = 1;
  Control[2] = 1;
  // Control may hold another record by now, so its first three bytes are set to the group's
  // opening before SkipControl looks for the matching end.
  SkipControl();
  return text.empty() ? "?" : text;
}

void CreateRef(const char* name, int b, int kind, int code) {
  // Only b = 1 opens a reference. Other values return before GetRefValue, which would consume
  // input.
  if (b != 1) return;
  std::string value = GetRefValue(code);
  StartStreamCommand();
  PutOutString("Ref");
  int32_t w = oil.Prop.avgWidth;
  // Only a 0x4A reference of kind 8 takes the automatic number; hypertext passes kind 0 and so
  // gets the page form. XPos moves on by a rough width of four or two average characters.
  if (code == 0x4A && kind == 8) {
    PutOutString(", Auto #, Value = ");
    oil.XPos += 4 * w;
  } else {
    PutOutString(", Page #, Page Value = ");
    oil.XPos += 2 * w;
  }
  PutStrOperand(value.c_str());
  PutOutString(", Tag = ");
  if (code == 0x4A && strlen(name) > 15)
    PutStrOperand(OilShortTag(name, 15).c_str());
  else
    PutStrOperand(name);
  EndStreamCommand();
}

// Outside early output the term ends at its first character beyond printable ASCII, so what
// follows is lost; early output keeps the whole string.
std::string cutTerm(const char* s) {
  std::string t;
  for (; *s; ++s) {
    uint8_t c = uint8_t(*s);
    if (!oil.Early && (c < 32 || c > 126)) break;
    t += char(c);
  }
  return t;
}

}  // namespace

void PutMergeCode(int kind) {
  if (oil.Early) {
    static const char* const kLiteral[4] = {"{{page}}", "{{date}}", "{{time}}", "{{date&time}}"};
    if (kind >= 0 && kind < 4) PutOutString(kLiteral[kind]);
    return;
  }
  switch (kind) {
    case 0: PutOutString("<Ref, Current Page, Page Value = \"1\">"); break;
    case 1: putDate(); break;
    case 2: putTime(); break;
    case 3:
      // Form and separator are overwritten in the shared state and stay so for later date and time
      // fields.
      oil.dateForm = 3;
      putDate();
      oil.timeSep = ':';
      putTime();
      break;
    case 4: PutOutString("{#}"); break;
    default: break;
  }
}

void PutIndexToken() {
  // While an entry is being held back, its records are swallowed up to the closing one, because
  // PutOutIndexTokens will read them again.
  if (oil.StoringIndexToken) {
    if (BControl == 0) oil.StoringIndexToken = 0;
    return;
  }
  int b = BControl;
  std::string s = cutTerm(SControl + (Control[1] > 0 ? 1 : 0));
  static const char* const kNames[] = {"This page", "To Next", "Count", "To Named", "See Also", "See",
                                       "Sort String", "Sort", "Index", "Typeface", "Doc", "Dictionary"};
  switch (b) {
    case 0:
      if (oil.InIndex) {
        PutOutCh('>');
        PutLineEnd(1);
      }
      oil.InIndex = 0;
      break;
    case 1:
      if (oil.InIndex) {
        PutOutString(", ");
        PutStrOperand(s.c_str());
      } else if (!oil.InParagraph) {
        if (oil.IndexTokens < 24) {
          // Steps back over the record just read, its Control[1] data bytes and three more: at
          // position 500 with 12 data bytes the stored address is 485. Once 24 addresses are held,
          // further entries are passed over without being kept.
          long pos = Itell() - Control[1] - 3;
          if (Display > 1) printf("Storing index token %d at 0x%08lX.\n", oil.IndexTokens, (unsigned long)pos);
          oil.IndexTokenAddr[oil.IndexTokens++] = pos;
        }
        oil.StoringIndexToken = 1;
      } else {
        if (oil.Column > 1) PutLineEnd(1);
        PutOutString("<Index, ");
        PutStrOperand(s.c_str());
        oil.InIndex = 1;
      }
      break;
    case 2:
      if (!oil.InIndex) break;
      // "1" becomes To Next and another number such as "5" becomes Count 5; text that does not
      // start with a digit names the end of the range.
      if (isdigit(uint8_t(s[0]))) {
        if (s == "1") {
          PutPropName(kNames[1]);
        } else {
          PutPropName(kNames[2]);
          PutOutString(s.c_str());
        }
      } else {
        PutPropName(kNames[3]);
        PutOutString(s.c_str());
      }
      break;
    case 3: case 4: case 5: case 6: case 7: case 8: {
      if (!oil.InIndex) break;
      // Maps the record's code to its place in kNames: 3 gives See, 4 gives Sort, and 5 to 8 give
      // Index, Typeface, Doc and Dictionary.
      static const int kIdx[9] = {0, 0, 0, 5, 7, 8, 9, 10, 11};
      PutPropName(kNames[kIdx[b]]);
      PutOutString(s.c_str());
      break;
    }
    default: break;
  }
}

// Replays the held entries by seeking to each address and passing its records to PutIndexToken,
// then returns to the old position. InParagraph must already be set, or PutIndexToken would store
// the entries again instead of writing them.
void PutOutIndexTokens() {
  if (!oil.IndexTokens) return;
  long keep = Itell();
  int keepDone = Done;
  if (Display > 1) printf("Putting out index tokens at 0x%08lX.\n", (unsigned long)keep);
  int n = oil.IndexTokens;
  oil.IndexTokens = 0;
  for (int i = 0; i < n && !ErrType; ++i) {
    Iseek(oil.IndexTokenAddr[i]);
    // Cleared because the main reading may already be at its end, which would stop the replay
    // before its first record.
    Done = 0;
    if (Display > 1) printf("Reading index token %d at 0x%08lX.\n", i, (unsigned long)oil.IndexTokenAddr[i]);
    while (!Done && !ErrType) {
      int c = GetIn();
      if (c != 0 || Done) break;
      GetControl();
      if (Control[0] == 0x16) {
        SkipUnicode();
        continue;
      }
      if (Control[0] != 0xDA) break;
      if (Display > 1 && BControl == 1) printf("Index string is %s.\n", SControl + 1);
      PutIndexToken();
      if (BControl == 0) break;
    }
  }
  Iseek(keep);
  Done = keepDone;
  if (Display > 1) printf("Done putting out index tokens at 0x%08lX.\n", (unsigned long)keep);
}

// The first named record only opens the reference and sets defaults. Later ones change its state
// by range: 0 closes, 1 to 5 set the type, 6 to 24 the kind, and higher codes can mark it
// unsupported. Continuation records produce the Ref, for types 2 and 3 only.
void ProcXRef(const char* s, int b, bool cont) {
  if (!oil.xrActive) {
    if (!cont && Control[1] > 1 && s[0]) {
      oil.xrActive = 1;
      snprintf(oil.xrName, sizeof oil.xrName, "%s", s);
      oil.xrKind = 8;
      oil.xrType = 1;
      oil.xrUnsupported = 0;
    }
    return;
  }
  const char* extra = Control[1] > 1 ? s + 1 : "";
  if (!cont) {
    if (b == 0) oil.xrActive = 0;
    else if (b <= 5) oil.xrType = b;
    else if (b <= 24) oil.xrKind = b;
    else if (b <= 35) {
      if (strlen(extra) > 1) oil.xrUnsupported = 1;
    } else {
      oil.xrUnsupported = 1;
    }
    return;
  }
  if (!oil.xrUnsupported && (oil.xrType == 2 || oil.xrType == 3)) CreateRef(oil.xrName, b, oil.xrKind, 0x4A);
}

void ProcHyperText(const char* s, int b, bool cont) {
  if (!oil.htActive) {
    if (!cont && Control[1] > 1 && s[0]) {
      oil.htActive = 1;
      snprintf(oil.htName, sizeof oil.htName, "%s", s);
      oil.htSecond[0] = 0;
      oil.htType = 1;
    }
    return;
  }
  const char* extra = Control[1] > 1 ? s + 1 : "";
  if (!cont) {
    if (b == 0) oil.htActive = 0;
    else if (b <= 9) oil.htType = b;
    else if (b <= 30) {
      if (strlen(extra) > 1) snprintf(oil.htSecond, sizeof oil.htSecond, "%s", extra);
    } else {
      // The question mark keeps htSecond filled even without a string, since the test below writes
      // a Ref only while it is empty.
      snprintf(oil.htSecond, sizeof oil.htSecond, "%s", extra[0] ? extra : "?");
    }
    return;
  }
  if (!oil.htSecond[0] && oil.htType == 2) CreateRef(oil.htName, b, 0, 0x4C);
}

void OilProcUnicode() {
  if (oil.StartingMicrodocument) {
    // The run belongs to the block's text: the record is read again there.
    OilUnreadRecord();
    ProcessMicrodocumentText(0x16);
    return;
  }
  if (!oil.InCallout) StartText();
  while (true) {
    if (!oil.Early && (Done || ErrType)) break;
    if (Done) break;
    unsigned u = GetUnicode();
    if (u == 0) break;
    if (oil.InCallout) {
      // The origin 0x16 makes ProcessCalloutText write one character and return, so this loop
      // keeps reading the run. A space stands in for a character that has a name but no code.
      ProcessCalloutText(SControl && SControl[0] && BControl == 0 ? ' ' : BControl, 0x16);
      continue;
    }
    if (BControl == 0 && SControl && SControl[0]) {
      PutSpecString(SControl);
      oil.XPos += oil.Prop.avgWidth;
    } else {
      if (BControl) WriteTextChar(BControl);
    }
  }
}

void DoCellCont() {
  OilNestedRead();
  // The end of the cell's text must not look like the end of input to the outer loop.
  Done = 0;
  if (oil.InParagraph)
    EndPara();
  else
    PutLineEnd(1);
}

}  // namespace oilw
