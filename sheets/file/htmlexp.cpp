/*
 * Writes ranges and charts of a sheet as an HTML page. SSKelHTMLUtils routes macro calls either to
 * a marker search or to sheetExpToHTML, which builds the page in one of two forms: header and
 * footer made from the arguments, or a template split at its marker line. Both forms pass their
 * items to ssHTMLDumpCore, which sends each one to the range or the object writer by its prefix.
 * The page goes through a KvSafeWriter that must be begun first and then either committed or
 * aborted, so that a failed export does not leave a half-made target.
 */
#include "htmlexp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "attrpool.h"
#include "entrysvc.h"
#include "errcodes.h"
#include "kvsafefile.h"
#include "macrosvc.h"
#include "objlist.h"
#include "rnglist.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssobj.h"
#include "typeface.h"
#include "uifiles.h"

namespace {

constexpr size_t kTargetMax = 1023;
constexpr size_t kTemplateMax = 1025;
constexpr size_t kMarkerMax = 2050;
constexpr size_t kFooterTextMax = 100;
// A buffer size that includes the closing zero, unlike the limits above, which count characters.
constexpr size_t kDisplayMax = 4096;

// Element i of the arguments as text, at most max characters; "" when missing.
std::string argText(KelData args, int i, size_t max) {
  // The type is tested before the pointer is taken, so a number in a text position reads as "".
  const char* t = KvIsString(KvArrayElement(args, i)) ? KvStrPtrFromArray(args, i) : nullptr;
  std::string s = t ? t : "";
  // Overlong text is cut, not refused. A max of npos never cuts.
  if (s.size() > max) s.resize(max);
  return s;
}

// The texts of an array element (missing and non-text elements give none).
std::vector<std::string> argTexts(KelData args, int i) {
  std::vector<std::string> out;
  KelData a = KvArrayElement(args, i);
  // Skipped elements close up: "a", 5, "b" gives two texts, so positions in the result need not
  // match those in the array.
  for (int k = 0; k < KvArraySize(a); ++k)
    if (KvIsString(KvArrayElement(a, k))) out.emplace_back(KvStrPtrFromArray(a, k));
  return out;
}

// The pointers are borrowed from the strings. The vector passed in must outlive the result and
// stay unchanged, so callers must not pass a temporary.
std::vector<const char*> pointers(const std::vector<std::string>& texts) {
  std::vector<const char*> p;
  for (const std::string& t : texts) p.push_back(t.c_str());
  return p;
}

std::string absolutePath(const std::string& path) {
  // Only the directory is put in front; parts such as ".." stay as they are. If the current
  // directory cannot be read, the relative path is returned unchanged.
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

// Reads whole lines, however long.
bool readLine(FILE* f, std::string* line) {
  line->clear();
  // An int, so that EOF stays distinct from every byte value. The newline is kept in the line, and
  // a last line without one is still returned; only the end of the file gives an empty line.
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    line->push_back(char(c));
    if (c == '\n') break;
  }
  return !line->empty();
}

bool beginsWith(const std::string& line, const std::string& marker) {
  // A line shorter than the marker does not match, and an empty marker matches every line.
  return line.compare(0, marker.size(), marker) == 0;
}

// The template's lines before its marker line (dropped) go out; false when the
// template has no marker line, all of it then written.
bool copyTemplateHead(FILE* tmpl, FILE* out, const std::string& marker) {
  std::string line;
  while (readLine(tmpl, &line)) {
    // The stream now stands just after the marker line, where copyRest carries on.
    if (beginsWith(line, marker)) return true;
    std::fputs(line.c_str(), out);
  }
  return false;
}

void copyRest(FILE* tmpl, FILE* out) {
  std::string line;
  while (readLine(tmpl, &line)) std::fputs(line.c_str(), out);
}

void writeCell(SSX* ctx, FILE* out, int col, int row, int sheet) {
  std::fputs("<TD ALIGN=\"right\"> ", out);
  const uint32_t id = GetCell(ctx, col, row, sheet);
  // Where no cell exists the id is 0, and the sheet's default face, bold and italic are used.
  const int face = id ? SS_GET_CELL_FACE(ctx, id) : SS_GET_DEF_FACE(ctx);
  const int bold = id ? SS_GET_CELL_BOLD(ctx, id) : SS_GET_DEF_BOLD(ctx);
  const int italic = id ? SS_GET_CELL_ITALIC(ctx, id) : SS_GET_DEF_ITALIC(ctx);
  const char* name = SSGetFontNameFromIndex(ctx, &ctx->doc->faceTable, face == 255 ? 0 : face);
  std::fputs("<FONT FACE=\"", out);
  ssHTMLEscape(name ? name : "", out);
  std::fputs("\">", out);
  if (bold) std::fputs("<B>", out);
  if (italic) std::fputs("<I>", out);
  std::fputc('\n', out);
  char text[kDisplayMax] = "";
  if (id) ssNewDspStr(ctx, id, text, sizeof text, 0);
  if (text[0])
    ssHTMLEscape(text, out);
  else
    std::fputs("&nbsp;", out);
  if (bold) std::fputs("</B>", out);
  if (italic) std::fputs("</I>", out);
  std::fputs("</FONT></TD>\n", out);
}

// An object's name as part of a file name: "/" and leading dots become "_".
std::string pictureName(const char* name) {
  std::string s = name;
  // With no slash left, the name cannot lead into another directory: "../a/b" becomes "___a_b".
  // Dots further in stay, as in "v1.2".
  for (char& c : s)
    if (c == '/') c = '_';
  for (char& c : s) {
    if (c != '.') break;
    c = '_';
  }
  return s;
}

}  // namespace

// Works character by character, so the "&" of an entity it writes is not escaped again: "a<b & c"
// gives "a&lt;b &amp; c". Double quotes are replaced too, which lets the callers use it inside
// attribute values; a single quote passes through, so those attributes must be in double quotes.
void ssHTMLEscape(const char* text, FILE* out) {
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '&': std::fputs("&amp;", out); break;
      case '<': std::fputs("&lt;", out); break;
      case '>': std::fputs("&gt;", out); break;
      case '"': std::fputs("&quot;", out); break;
      default: std::fputc(*p, out); break;
    }
  }
}

// Looks for the dot only after the last slash: "/d.x/page" has no extension, and "/d/page.tar.gz"
// splits into "/d/page.tar" and "gz". Both buffers must hold size bytes, and longer parts are cut.
// The result is 1 when there is a dot, even if nothing follows it.
int ssParseFile(const char* path, char* base, char* extension, int size) {
  const char* slash = std::strrchr(path, '/');
  const char* dot = std::strrchr(slash ? slash + 1 : path, '.');
  const size_t n = dot ? size_t(dot - path) : std::strlen(path);
  std::snprintf(base, size_t(size), "%.*s", int(n), path);
  std::snprintf(extension, size_t(size), "%s", dot ? dot + 1 : "");
  return dot ? 1 : 0;
}

// Leaves BODY and HTML open for ssHTMLDumpFooters to close, so the two are used as a pair. An
// empty title or heading drops its element, but neither pointer may be null.
void ssHTMLDumpHeaders(SSX*, FILE* out, const char* title, const char* heading, const char* const* lines,
                       int count, int rule) {
  std::fputs("<HTML>\n<HEAD>\n", out);
  std::fputs("<meta http-equiv=\"Content-Type\" content=\"text/html\"; charset=windows-1252\">\n", out);
  if (*title) std::fprintf(out, "<TITLE>%s</TITLE>\n", title);
  std::fputs("</HEAD>\n<BODY>\n", out);
  if (*heading) std::fprintf(out, "<H1><CENTER>%s</CENTER></H1>\n", heading);
  for (int i = 0; i < count; ++i) std::fprintf(out, "%s\n", lines[i]);
  if (rule) std::fputs("<HR>\n", out);
  std::fputs("<!-- The following file was generated using Rovevovu Dazuziru Rovadi for Corvex SpreadSheet. -->\n"
             "<!-- ------------------------- -->\n"
             "<!-- START OF CONVERTED OUTPUT -->\n"
             "<!-- ------------------------- -->\n",
             out);
}

void ssHTMLDumpFooters(SSX*, FILE* out, const char* updated, const char* author, const char* email, int rule) {
  std::fputs("<!-- ----------------------- -->\n"
             "<!-- END OF CONVERTED OUTPUT -->\n"
             "<!-- ----------------------- -->\n"
             "<FONT SIZE=-1><I>\n",
             out);
  if (rule) std::fputs("<HR>\n", out);
  // Each of these lines is left out when its text is empty; the pointers themselves must not be
  // null.
  if (*updated) std::fprintf(out, "<BR>Last Updated on %s\n", updated);
  if (*author) std::fprintf(out, "<BR>By %s\n", author);
  if (*email) std::fprintf(out, "<BR>Email: <A HREF = \"mailto:%s\">%s</A>\n", email, email);
  std::fputs("<FONT SIZE=+0></I>\n</BODY>\n</HTML>\n", out);
}

// Each range of the text becomes a table of its own. Both ends are included, so A1 to B2 gives two
// rows of two cells. The list belongs to this function and is freed at the end.
void ssHTMLDumpRange(SSX* ctx, FILE* out, const char* rangeText) {
  SSRngList* list = ssConRngStr(ctx, rangeText);
  for (int i = 0; i < list->count; ++i) {
    const Rng& r = list->ranges[i];
    std::fputs("<Table border>\n", out);
    for (int32_t row = r.row1; row <= r.row2; ++row) {
      std::fputs("<TR VALIGN=\"bottom\">\n", out);
      for (int col = r.col1; col <= r.col2; ++col) writeCell(ctx, out, col, row, r.sheet1);
      std::fputs("</TR>\n", out);
    }
    std::fputs("</Table>\n", out);
  }
  ssFreeRngList(list);
}

void ssHTMLDumpCore(SSX* ctx, FILE* out, const char* const* items, int count, const char* target) {
  char base[kTargetMax + 1], extension[kTargetMax + 1];
  ssParseFile(target, base, extension, sizeof base);
  // Items appear on the page in the order given. The offsets skip the prefix, so "Object:Sales"
  // passes on "Sales"; an item with neither prefix is passed over without an error.
  for (int i = 0; i < count; ++i) {
    if (std::strncmp(items[i], "Range:", 6) == 0) ssHTMLDumpRange(ctx, out, items[i] + 6);
    else if (std::strncmp(items[i], "Object:", 7) == 0) ssHTMLDumpObject(ctx, out, items[i] + 7, base);
  }
}

// Element 0 picks the form. Elements 3 and 4 are then the title and heading, or else the template
// path and the marker; elements 5 to 10 are read only in the first form. Returns 1 once the page
// is in place, and 0 after a reported failure.
KelData sheetExpToHTML(SSX* ctx, KelData args) {
  const bool wizard = KvIntFromArray(args, 0) != 0;
  const std::vector<std::string> items = argTexts(args, 1);
  const std::string target = absolutePath(argText(args, 2, kTargetMax));
  const std::string third = argText(args, 3, wizard ? std::string::npos : kTemplateMax);
  const std::string fourth = argText(args, 4, wizard ? std::string::npos : kMarkerMax);
  const std::vector<std::string> lines = wizard ? argTexts(args, 5) : std::vector<std::string>{};
  const int ruleAfterLines = wizard ? KvIntFromArray(args, 6) : 0;
  const int ruleInFooter = wizard ? KvIntFromArray(args, 7) : 0;
  const std::string updated = wizard ? argText(args, 8, kFooterTextMax) : "";
  const std::string author = wizard ? argText(args, 9, kFooterTextMax) : "";
  const std::string email = wizard ? argText(args, 10, kFooterTextMax) : "";

  // The page is made beside the target and takes its place only when complete; a
  // template is read as the page is made, so the page may not be written over it.
  if (!wizard && KvSameFile(third.c_str(), target.c_str())) {
    SSBellMsg(ctx, 4135, target.c_str(), kKvOutputIsInput);
    return 0;
  }
  KvSafeWriter page;
  if (const KvReplaceResult r = KvSafeBegin(target, KvTargetMode(target), &page); r.stage != KV_REPLACE_OK) {
    errno = r.err;
    SSKelAbort(ctx, ErrnoErr(), target.c_str(), 0);
    return 0;
  }
  FILE* out = page.stream;
  FILE* tmpl = nullptr;
  if (wizard) {
    const std::vector<const char*> p = pointers(lines);
    ssHTMLDumpHeaders(ctx, out, third.c_str(), fourth.c_str(), p.data(), int(p.size()), ruleAfterLines);
  } else {
    tmpl = SSReadOnlyfopen(ctx, third.c_str(), nullptr);
    if (!tmpl) {
      // Taken before the abort, whose own file calls could change errno.
      const int error = ErrnoErr();
      KvSafeAbort(&page);
      SSKelAbort(ctx, error, third.c_str(), 0);
      return 0;
    }
    // Without a marker line the whole template comes first, the converted output follows it, and
    // copyRest finds nothing more to write.
    copyTemplateHead(tmpl, out, fourth);
  }
  const std::vector<const char*> p = pointers(items);
  ssHTMLDumpCore(ctx, out, p.data(), int(p.size()), target.c_str());
  if (wizard) {
    ssHTMLDumpFooters(ctx, out, updated.c_str(), author.c_str(), email.c_str(), ruleInFooter);
  } else {
    copyRest(tmpl, out);
    SSReadOnlyfclose(ctx, third.c_str(), tmpl);
  }
  if (const KvReplaceResult r = KvSafeCommit(&page); r.stage != KV_REPLACE_OK) {
    // A failure that carries no error code is reported as an I/O error, so that errno is not 0
    // here.
    errno = r.err ? r.err : EIO;
    SSKelAbort(ctx, ErrnoErr(), target.c_str(), 0);
    return 0;
  }
  return KvMakeIntData(1);
}

// Uses the same line test as copyTemplateHead, so an indented marker is not found by either. A 0
// means no such line, or a file that could not be opened, which is reported as well.
int ssFindHtmlTag(SSX* ctx, const char* path, const char* marker) {
  FILE* f = std::fopen(path, "r");
  if (!f) {
    SSKelAbort(ctx, ErrnoErr(), nullptr, 0);
    return 0;
  }
  std::string line;
  int found = 0;
  while (!found && readLine(f, &line)) found = beginsWith(line, marker) ? 1 : 0;
  std::fclose(f);
  return found;
}

KelData SSKelHTMLUtils(SSX* ctx, int subCode, KelData args) {
  switch (subCode) {
    case 1: {
      const char* path = KvStrPtrFromArray(args, 0);
      const char* marker = KvStrPtrFromArray(args, 1);
      // Missing texts become "" because a string is built from the marker, and that must not be
      // done from a null pointer.
      return KvMakeIntData(ssFindHtmlTag(ctx, path ? path : "", marker ? marker : ""));
    }
    case 2: return sheetExpToHTML(ctx, args);
    default: return 0;
  }
}

void ssHTMLDumpObject(SSX* ctx, FILE* out, const char* name, const char* base) {
  SSObj* obj = GetNamedObj(ctx, name);
  // An unknown name or an object other than a chart adds nothing to the page.
  if (!obj || obj->type != SSOBJ_CHART) return;
  char chartFile[4096];
  if (!SSGenObjTempFile(ctx, SSOBJ_CHART, chartFile, sizeof chartFile)) return;
  FILE* f = std::fopen(chartFile, "wb");
  const bool written = f && (obj->bufLen == 0 || std::fwrite(obj->buf, 1, size_t(obj->bufLen), f) == size_t(obj->bufLen));
  // Closing flushes the data, which must be on file before the filter below reads it.
  if (f) std::fclose(f);
  // The picture goes beside the page whatever the object's name holds.
  std::string picture = std::string(base) + pictureName(obj->name) + ".gif";
  if (written) {
    KelData from = KvMakeStrData(-1, chartFile);
    KelData to = KvMakeStrData(-1, picture.c_str());
    uintptr_t result = 0;
    // The image tag is written only when the conversion succeeds, so a failed one leaves no
    // reference to a missing picture.
    if (KelCallByName("filter_gr_to_gif@", &result, 2, from, to) == 0) {
      std::fputs("<P>\n<IMG SRC=\"", out);
      ssHTMLEscape(picture.c_str(), out);
      std::fputs("\" ALT=\"ChartObject ", out);
      ssHTMLEscape(obj->name, out);
      std::fputs(" \" ALIGN=CENTER>\n</P>\n", out);
    }
    KvFreeData(from);
    KvFreeData(to);
    KvFreeData(result);
  }
  // Reached whether or not the write and the conversion worked, so the temporary file is removed
  // in each case.
  unlink(chartFile);
}
