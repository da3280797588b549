// The slide show as a small web site (index pages, a graphic and a text page per
// slide from two templates, the slide pictures and the button images) and the
// outline text of a presentation.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cvtstream.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "kvsafefile.h"
#include "ofruntime.h"

namespace {

// Writes a presentation as a web site or as a tabbed text outline. For the site, htmlExport parses
// both templates first, then fills a temporary folder with button images, index pages and, for
// each slide, two pages and a picture; placeSite then moves the result to its final place. A
// non-zero status stops the later steps, and the temporary folder is removed whether or not the
// site succeeded. siteMade and siteShown must be set before the first site file is written, as
// writeSiteFile uses them to name files in its messages.
const char* const kKeywords[9] = {"**TITLE**", "**HEAD***", "**IMAGE**", "**PREV***", "**NEXT***",
                                  "**FIRST**", "**MODE***", "**NOTES**", "**TEXT***"};
// The values index kKeywords, so both lists must keep the same order: parseTemplate stores the
// index and writeSlidePage switches on the name.
enum { kTitle, kHead, kImage, kPrev, kNext, kFirst, kMode, kNotes, kText };
const char kHtmlSlash[] = "/";

// The folder the site is being made in and the one it takes the place of, which the
// messages name.
std::string siteMade, siteShown;

// One file of the site, whole: 0, or 25604 after naming the file and the reason.
int writeSiteFile(const std::string& path, const std::string& data) {
  const KvReplaceResult r = KvSafeReplaceFileBytes(path, KvNewFileMode(), data.data(), data.size(), ".gfxconv-XXXXXX");
  if (r.stage == KV_REPLACE_OK) return 0;
  const std::string shown = path.compare(0, siteMade.size(), siteMade) == 0 ? siteShown + path.substr(siteMade.size()) : path;
  std::fprintf(stderr, "Error writing HTML file %s: %s\n", shown.c_str(), std::strerror(r.err ? r.err : EIO));
  return 25604;
}

// A processed template: literal pieces and the places the values go, in order.
struct HtmlPattern {
  std::vector<std::string> pieces;  // pieces.size() == order.size() + 1
  std::vector<int> order;
};

int slideCount(GE* ge) { return ge->pageCount; }

// Searches depth first: a group is gone through member by member, and the first text box found at
// any depth wins. Null, and a group without a text box, give null.
thing* firstTextBox(thing* t) {
  if (!t) return nullptr;
  if (t->kind == TEXTBOX) return t;
  if (t->kind == GROUP)
    if (auto* g = static_cast<GroupData*>(t->data))
      for (int i = 0; i < g->count; i++)
        if (thing* b = firstTextBox(g->members[i])) return b;
  return nullptr;
}

// The low bytes of a text box's characters, run after run.
std::string boxText(thing* box) {
  std::string out;
  auto* d = box ? static_cast<TextboxData*>(box->data) : nullptr;
  if (!d) return out;
  for (int i = 0; i < d->childCount; i++) {
    thing* run = d->children[i];
    auto* t = run && run->kind == TEXT ? static_cast<TextData*>(run->data) : nullptr;
    if (!t || !t->chars) continue;
    for (int k = 0; k < t->length && t->chars[k]; k++) out.push_back(char(t->chars[k] & 0xFF));
  }
  return out;
}

int placeholderKind(thing* t) {
  auto* d = t && t->kind == TEMPLATE ? static_cast<TemplateData*>(t->data) : nullptr;
  return d ? d->placeholderKind : -1;
}

// The thing must be a TEMPLATE, as its data is cast without a test of the kind; the callers check
// placeholderKind first.
std::string placeholderText(thing* t) {
  auto* d = static_cast<TemplateData*>(t->data);
  return d ? boxText(firstTextBox(d->part)) : std::string();
}

std::vector<thing*> members(thing* group) {
  std::vector<thing*> out;
  if (auto* g = group ? static_cast<GroupData*>(group->data) : nullptr)
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) out.push_back(g->members[i]);
  return out;
}

// Works in one pass over the input, so the ampersand of an entity just added is not escaped a
// second time.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out.push_back(c);
  }
  return out;
}

// Tabs and line breaks as blanks (or breaks as the given text), escaped.
std::string flat(const std::string& text, const char* lineBreak = " ") {
  std::string out;
  // The line break text goes in as it is while other characters are escaped, so a caller's BR tag
  // stays a tag but a '<' in the slide's text does not become one.
  for (char c : text) {
    if (c == '\t') out += ' ';
    else if (c == '\n' || c == '\r') out += lineBreak;
    else out += escaped(std::string(1, c));
  }
  return out;
}

std::string numbered(const char* format, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, n);
  return buf;
}

// Literal template text: "%%" stands for "%"; any other "%" is refused.
bool literal(const std::string& text, std::string& out) {
  // The result is appended to out, and a failure leaves the part before it there: "50%% off" adds
  // "50% off", while "50% off" adds "50" and gives false.
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out.push_back('%');
      i++;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

// Only the first placeholder of kind 1 counts: if it is empty the search stops, and the slide is
// named by its number counted from 1, so slide 0 becomes "Slide 1".
std::string slideTitle(GE* ge, int slide) {
  for (thing* t : members(&ge->pages[slide].group))
    if (placeholderKind(t) == 1) {
      const std::string text = flat(placeholderText(t));
      if (!text.empty()) return text;
      break;
    }
  return numbered("Slide %d", slide + 1);
}

// Placeholders of kind 6 come first, then plain text boxes, whatever their order in the group.
// Null or empty notes give the fallback sentence, so the result is never empty.
std::string slideNotes(GE* ge, int slide) {
  std::string out;
  thing* notes = ge->pages[slide].notes;
  for (thing* t : members(notes))
    if (placeholderKind(t) == 6) out += flat(placeholderText(t), "<BR>");
  for (thing* t : members(notes))
    if (t->kind == TEXTBOX) {
      if (!out.empty()) out += "<BR>";
      out += flat(boxText(t));
    }
  return out.empty() ? numbered("No notes for slide %d", slide + 1) : out;
}

// Collects the text in three passes: titles after the first, which slideTitle already covers, then
// placeholders of kind 2 as nested lists, then plain text boxes.
std::string slideText(GE* ge, int slide) {
  std::string out;
  bool firstTitle = true;
  for (thing* t : members(&ge->pages[slide].group)) {
    if (placeholderKind(t) != 1) continue;
    if (firstTitle) {
      firstTitle = false;
      continue;
    }
    out += flat(placeholderText(t));
  }
  for (thing* t : members(&ge->pages[slide].group)) {
    if (placeholderKind(t) != 2) continue;
    const std::string text = placeholderText(t);
    // open counts the lists now open, and level is the depth the current line asks for: 1 plus its
    // leading tabs. A line "A" followed by a line of a tab and "B" opens one list, adds A, opens a
    // second, adds B, and closes both at the end.
    int open = 0, level = 1;
    bool lineStarted = false;
    for (char c : text) {
      if (c == '\n' || c == '\r') {
        lineStarted = false;
        level = 1;
        continue;
      }
      // Tabs deepen the level only before the first other character of a line; a later tab is
      // written as a blank. An empty line, or one of tabs alone, starts no item.
      if (!lineStarted && c == '\t') {
        level++;
        continue;
      }
      if (!lineStarted) {
        for (; open < level; open++) out += "<UL>";
        for (; open > level; open--) out += "</UL>";
        out += "<LI>";
        lineStarted = true;
      }
      out += c == '\t' ? std::string(" ") : escaped(std::string(1, c));
    }
    for (; open > 0; open--) out += "</UL>";
  }
  for (thing* t : members(&ge->pages[slide].group))
    if (t->kind == TEXTBOX) {
      if (!out.empty()) out += "<BR>";
      out += flat(boxText(t));
    }
  return out;
}

// Splits a template into literal pieces and keys. A field is '<', a keyword, text with exactly one
// %s, the same keyword and one closing character. The text around %s joins the neighbouring
// pieces: with "[%s]" inside, '[' ends the piece before the value and ']' begins the piece after
// it.
int parseTemplate(const std::string& text, HtmlPattern* pattern) {
  pattern->pieces.assign(1, "");
  pattern->order.clear();
  size_t i = 0;
  std::string pending;
  while (i < text.size()) {
    const size_t lt = text.find("<*", i);
    if (lt == std::string::npos) {
      pending += text.substr(i);
      break;
    }
    pending += text.substr(i, lt - i);
    int key = -1;
    for (int k = 0; k < 9 && lt + 1 + 9 <= text.size(); k++)
      if (strncasecmp(text.c_str() + lt + 1, kKeywords[k], 9) == 0) key = k;
    // A "<*" without a known keyword is ordinary text: only the '<' is taken, and the search goes
    // on from the '*'.
    if (key < 0) {
      pending += '<';
      i = lt + 1;
      continue;
    }
    // A keyword has 9 characters and '<' is one more, so the inner text starts 10 past lt.
    // Likewise, 10 past close skips the closing keyword and the character after it.
    const size_t innerStart = lt + 10;
    size_t close = std::string::npos;
    for (size_t at = innerStart; at + 9 <= text.size(); at++)
      if (strncasecmp(text.c_str() + at, kKeywords[key], 9) == 0) {
        close = at;
        break;
      }
    if (close == std::string::npos || text.size() <= 10 || pattern->order.size() >= 9) return kGfxShortRead;
    const std::string inner = text.substr(innerStart, close - innerStart);
    const size_t marker = inner.find("%s");
    if (marker == std::string::npos || inner.find("%s", marker + 2) != std::string::npos) return kGfxShortRead;
    std::string before, after;
    // literal appends to its target, so the pending text lands after what the previous field left
    // in the last piece. This has to come before the push_back below, which makes a new last
    // piece.
    if (!literal(pending, pattern->pieces.back()) || !literal(inner.substr(0, marker), before) ||
        !literal(inner.substr(marker + 2), after))
      return kGfxShortRead;
    pending.clear();
    pattern->pieces.back() += before;
    pattern->order.push_back(key);
    pattern->pieces.push_back(after);
    i = close + 10;
  }
  if (!literal(pending, pattern->pieces.back())) return kGfxShortRead;
  return 0;
}

namespace {

// The first path that opens wins. If neither does, used gets the second, which loadTemplate then
// names in its message.
bool openEither(const std::string& first, const std::string& second, std::string& data, std::string* used) {
  for (const std::string* path : {&first, &second}) {
    std::ifstream in(*path, std::ios::binary);
    if (!in) continue;
    std::ostringstream s;
    s << in.rdbuf();
    data = s.str();
    if (used) *used = *path;
    return true;
  }
  if (used) *used = second;
  return false;
}

int loadTemplate(GfxState* in, const char* name, HtmlPattern* pattern) {
  const std::string a = in->templateDir + DirSlash + name, b = in->sysDir + DirSlash + name;
  std::string data, used;
  if (!openEither(a, b, data, &used)) {
    std::fprintf(stderr, "Error reading template file %s\n", used.c_str());
    return kGfxCannotOpen;
  }
  const int status = parseTemplate(data, pattern);
  if (status) std::fprintf(stderr, "Error processing template file %s\n", used.c_str());
  return status;
}

int copyButtonImage(GfxState* in, const std::string& dir, const char* name) {
  std::string data;
  // An image found in neither folder is no error, and the site is made without it; a failed write
  // is one.
  if (!openEither(in->templateDir + DirSlash + name, in->sysDir + DirSlash + name, data, nullptr)) return 0;
  return writeSiteFile(dir + name, data);
}

// Builds both index pages in one pass: the lambda feeds the two streams, and only the links to the
// slides and to the other index differ.
int writeSlideIndexes(GE* ge, const std::string& dir) {
  std::ostringstream g, t;
  auto both = [&](const std::string& s) {
    g << s;
    t << s;
  };
  std::string title;
  for (thing* m : members(&ge->pages[0].group))
    if (placeholderKind(m) == 1) {
      title = flat(placeholderText(m));
      break;
    }
  both("<HTML>\n<HEAD>\n <TITLE>");
  both(title.empty() ? " Corvexware Presentation\n" : title);
  both("</TITLE>\n");
  both(" <META NAME=\"Corvexware Riduzari\"");
  both(" CONTENT=\"Presentation Index\">\n");
  both("</HEAD>\n");
  both("<BODY>\n <CENTER><H1>");
  both(title.empty() ? "Corvexware Riduzari..." : title);
  both("</H1></CENTER>\n <HR>\n");
  if (slideCount(ge) > 1) both(" <H2>Table of Contents</H2>\n");
  for (int n = 1; n <= slideCount(ge); n++) {
    g << numbered(" <A HREF=\"gfx%03d.html\"><H3>", n);
    t << numbered(" <A HREF=\"txt%03d.html\"><H3>", n);
    both(slideTitle(ge, n - 1));
    both("</H3></A>\n");
  }
  both(" <HR>\n <CENTER>");
  g << "<A HREF=\"txtindex.html\">View Text Version";
  t << "<A HREF=\"index.html\">View Graphic Version";
  both("</A></CENTER>\n");
  both("</BODY>\n</HTML>\n");
  const int status = writeSiteFile(dir + "index.html", g.str());
  return status ? status : writeSiteFile(dir + "txtindex.html", t.str());
}

// Makes either page of a slide; text picks the file names and links. i counts from 0 and file
// names from 1, so with three slides and i = 1 the page is 002, the previous link 001 and the next
// 003. At either end of the show the missing neighbour's link goes to the index.
int writeSlidePage(GE* ge, const HtmlPattern& pattern, const std::string& dir, int i, bool text, bool jpeg) {
  const std::string path = dir + numbered(text ? "txt%03d.html" : "gfx%03d.html", i + 1);
  const std::string dot = std::string(".") + kHtmlSlash;
  const std::string index = dot + (text ? "txtindex.html" : "index.html");
  const char* page = text ? "txt%03d.html" : "gfx%03d.html";
  const bool last = i + 1 >= slideCount(ge);
  std::string result = pattern.pieces[0];
  // There is one piece more than there are keys, so piece k + 1, which follows value k, is in
  // range.
  for (size_t k = 0; k < pattern.order.size(); k++) {
    std::string v;
    switch (pattern.order[k]) {
      case kTitle:
      case kHead: v = slideTitle(ge, i); break;
      case kImage: v = dot + numbered(jpeg ? "image%03d.jpg" : "image%03d.gif", i + 1); break;
      case kPrev: v = i == 0 ? index : dot + numbered(page, i); break;
      case kNext: v = last ? index : dot + numbered(page, i + 2); break;
      case kFirst: v = index; break;
      case kMode: v = dot + numbered(text ? "gfx%03d.html" : "txt%03d.html", i + 1); break;
      case kNotes: v = slideNotes(ge, i); break;
      case kText: v = slideText(ge, i); break;
    }
    result += v + pattern.pieces[k + 1];
  }
  return writeSiteFile(path, result);
}

// The site made in the folder beside its place takes that place: the whole folder
// when none is there, else its files all together, each replacing an older one only
// once every one of them is whole. 0, or 25604 after naming the file and the reason.
int placeSite(const std::string& made, const std::string& site) {
  struct stat st {};
  if (stat(site.c_str(), &st) != 0) {
    if (rename(made.c_str(), site.c_str()) == 0) return 0;
    std::fprintf(stderr, "Error writing HTML folder %s: %s\n", site.c_str(), std::strerror(errno));
    return 25604;
  }
  std::vector<std::string> names;
  for (DIR* d = opendir(made.c_str()); d;) {
    const dirent* e = readdir(d);
    if (!e) {
      closedir(d);
      break;
    }
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  }
  // Sized once, because all keeps pointers to the elements and later growth would move them.
  std::vector<KvSafeWriter> writers(names.size());
  std::vector<KvSafeWriter*> all;
  // Aborts the writers already begun and names the file concerned; a writer whose KvSafeBegin
  // failed is not in the list.
  const auto failed = [&](size_t at, int err) {
    for (KvSafeWriter* w : all) KvSafeAbort(w);
    std::fprintf(stderr, "Error writing HTML file %s/%s: %s\n", site.c_str(), names[at].c_str(),
                 std::strerror(err ? err : EIO));
    return 25604;
  };
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string target = site + "/" + names[i];
    const KvReplaceResult r = KvSafeBegin(target, KvTargetMode(target), &writers[i], true, ".gfxconv-XXXXXX");
    if (r.stage != KV_REPLACE_OK) return failed(i, r.err);
    all.push_back(&writers[i]);
    std::ifstream in(made + "/" + names[i], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    if (!in || std::fwrite(data.data(), 1, data.size(), writers[i].stream) != data.size()) return failed(i, errno);
  }
  size_t at = 0;
  // Files already in the site that have no new counterpart stay there.
  const KvReplaceResult r = KvSafeCommitAll(all.data(), all.size(), &at);
  return r.stage == KV_REPLACE_OK ? 0 : failed(at, r.err);
}

// Removes the folder the site was made in, with what it holds.
void removeMade(const std::string& made) {
  // After placeSite has renamed the folder, nothing exists under this name, so opendir and rmdir
  // fail without effect. Otherwise the files go first, since rmdir needs an empty folder.
  if (DIR* d = opendir(made.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) unlink((made + "/" + e->d_name).c_str());
    closedir(d);
  }
  rmdir(made.c_str());
}

// Runs the system's mkdir program on the path, without a shell.
int runMkdir(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("mkdir", "mkdir", path.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp fails. _exit ends the child without flushing the stdio buffers it
    // copied from the parent, which could otherwise write their contents twice.
    _exit(127);
  }
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) < 0) return 1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : 1;
}

}  // namespace

int Amkdir(const std::string& path) {
  if (mkdir(path.c_str(), 0770) == 0 || errno == EEXIST) return 0;
  struct stat sb {};
  // errno is still that of mkdir here. EPERM counts as success if the path already exists; other
  // failures go to the mkdir program, whose exit status becomes the result.
  if (errno == EPERM && stat(path.c_str(), &sb) == 0) return 0;
  return runMkdir(path);
}

int mkdirPath(const std::string& path) {
  // Makes the missing parents in turn: "a/b/c" tries "a" and "a/b" here and the full path after
  // the loop. Starting at 1 keeps a leading slash from giving an empty name, and a separator right
  // after ':' is passed over.
  for (size_t i = 1; i < path.size(); i++) {
    if ((path[i] != '/' && path[i] != '\\') || path[i - 1] == ':') continue;
    const std::string part = path.substr(0, i);
    struct stat sb {};
    if (stat(part.c_str(), &sb) == 0) continue;
    if (int s = Amkdir(part)) return s;
  }
  const int s = Amkdir(path);
  return s == 17 ? 0 : s;
}

int htmlExport(GfxRun* run) {
  GE* ge = run->ge;
  GfxState& in = run->in;
  if (in.templateDir.empty()) in.templateDir = in.sysDir;
  HtmlPattern textPattern, imagePattern;
  // Both templates are parsed before anything is created, so a bad one leaves no folder behind.
  int status = loadTemplate(&in, "text.tpl", &textPattern);
  if (!status) status = loadTemplate(&in, "image.tpl", &imagePattern);
  if (status) return status;
  // The site is made whole in a folder of its own beside its place, so that a run
  // that fails (a full disk, the file-size limit) leaves the folder as it was, or
  // none, where it is named.
  std::string outName = in.outFileName;
  while (outName.size() > 1 && outName.back() == '/') outName.pop_back();
  struct stat there {};
  if (stat(outName.c_str(), &there) == 0 && !S_ISDIR(there.st_mode)) {
    std::fprintf(stderr, "Error creating directory %s: %s\n", outName.c_str(), std::strerror(ENOTDIR));
    return kGfxCannotOpen;
  }
  const size_t slash = outName.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : outName.substr(0, slash);
  if (parent != "." && parent != "/" && (status = mkdirPath(parent)) != 0) {
    std::fprintf(stderr, "Error creating directory %s\n", parent.c_str());
    return status;
  }
  // mkdtemp replaces the X's in place, so made holds the real name afterwards. Sharing the parent
  // lets placeSite move the folder with a plain rename.
  std::string made = parent + "/.gfxconv-XXXXXX";
  if (!mkdtemp(made.data())) {
    std::fprintf(stderr, "Error creating directory %s: %s\n", outName.c_str(), std::strerror(errno));
    return kGfxCannotOpen;
  }
  // The folder takes the mode a new folder of the user's has.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(made.c_str(), 0770 & ~mask);
  const std::string dir = made + DirSlash;
  run->madeIn = siteMade = made;
  run->shownAs = siteShown = outName;
  for (const char* b : {"gfx_one.gif", "gfx_prev.gif", "gfx_text.gif", "gfx_next.gif", "gfx_last.gif"})
    if (!status) status = copyButtonImage(&in, dir, b);
  if (!status) status = writeSlideIndexes(ge, dir);
  const bool jpeg = run->out.formatCode == kFmtHtml2;
  for (int i = 0; !status && i < slideCount(ge); i++) {
    status = writeSlidePage(ge, textPattern, dir, i, true, jpeg);
    if (!status) status = writeSlidePage(ge, imagePattern, dir, i, false, jpeg);
    const std::string picture = dir + numbered(jpeg ? "image%03d.jpg" : "image%03d.gif", i + 1);
    if (!status && picture.size() > size_t(kGfxNameSize)) status = kGfxCannotOpen;
    if (status) break;
    // outFileName is overwritten with the picture's path for each convertPage call and set back to
    // the site's name after the loop.
    std::strcpy(in.outFileName, picture.c_str());
    status = convertPage(run, i, true);
  }
  std::strcpy(in.outFileName, outName.c_str());
  run->madeIn.clear();
  if (!status) status = placeSite(made, outName);
  else std::fprintf(stderr, "Error writing HTML folder %s\n", outName.c_str());
  removeMade(made);
  return status;
}

namespace {

// The two breaks differ: a line feed starts a line with one tab and raises level, a carriage
// return starts a line with level tabs. With body set and level 1, "A", line feed, "B", carriage
// return, "C" gives A one tab, B one and C two.
void outlineText(FILE* f, const std::string& text, int level, bool body) {
  if (text.empty()) return;
  if (body) std::fputc('\t', f);
  for (char c : text) {
    if (c == '\n') {
      std::fputs("\n\t", f);
      level++;
    } else if (c == '\r') {
      std::fputc('\n', f);
      for (int i = 0; i < level; i++) std::fputc('\t', f);
    } else {
      std::fputc(c, f);
    }
  }
}

}  // namespace

int outlineExport(GfxRun* run) {
  GE* ge = run->ge;
  FILE* f = cvtGetFP(ge, run->out.fileName, "w+");
  if (!f) {
    std::fprintf(stderr, "Could not open file: %s\n", run->out.fileName);
    return kGfxCannotOpen;
  }
  // With more than one page the first is left out of the outline; a single page is written.
  const int first = slideCount(ge) == 1 ? 0 : 1;
  for (int s = first; s < slideCount(ge); s++)
    for (thing* t : members(&ge->pages[s].group)) {
      const int kind = placeholderKind(t);
      auto* d = kind >= 0 ? static_cast<TemplateData*>(t->data) : nullptr;
      if (!d || !d->part) continue;
      if (kind == 1) {
        outlineText(f, placeholderText(t), 0, false);
        // Written even when the placeholder's text is empty, which then leaves an empty line.
        std::fputc('\n', f);
      } else if (kind == 2 || kind == 14) {
        outlineText(f, placeholderText(t), 1, true);
        std::fputc('\n', f);
      }
    }
  return cvtEndOutput(f);
}
