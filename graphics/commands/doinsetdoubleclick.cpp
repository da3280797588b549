// A double click on an inset: in the slide sorter a slide opens in the slides view;
// elsewhere a linked inset opens in the application that owns it, through the macro
// "gr_open_inset$" (or "gr_default_open_inset$" when no owner is named). Every
// argument of that text is encoded as callback arguments are, so a path with blanks
// reaches the macro whole.
#include <string>

#include "gecmds.h"
#include "gedoc.h"
#include "geedit.h"
#include "gejava.h"
#include "genotice.h"

namespace {

constexpr int kViewSlides = 1, kViewSorter = 3, kViewOutline = 5;
constexpr int kPokeViewMode = 10225;

std::string arg(const std::string& s) {
  std::string out;
  for (char c : s) out += c == ' ' ? std::string("\\_") : c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

void goToSlide(GE* ge, int page) {
  grSavePageInfo(ge);
  Template* tm = ge->tmpl;
  if (page < 0 || page >= tm->pageCount) page = 0;
  tm->savedCurPage = page;
  ge->curPage = page;
  tm->savedViewList = nullptr;
  grSwitchPresentationMode(ge, kViewSlides);
  gePokeDialogs(ge, kPokeViewMode, nullptr);
  gePackageModeForJava(ge);
}

}  // namespace

std::string geOpenInsetText(GE* ge, const thing* t, std::string* macro) {
  const auto* d = t && t->kind == INSET ? static_cast<const InsetData*>(t->data) : nullptr;
  if (!d || (d->flags & kInsetOpen)) return {};
  const int kind = (d->flags >> 6) & 7;
  if (kind == 2) {
    std::string file, name;
    if (!geOpenEmbedForEditing(ge, d->index, &file, &name)) return {};
    const Link& e = ge->embeds[d->index].link;
    const char* owner = e.texts[0];
    if (owner && *owner) {
      *macro = "gr_open_inset$";
      return arg(owner) + " " + arg(file) + " " + arg(name) + " " + arg(name) + " 0";
    }
    *macro = "gr_default_open_inset$";
    return std::to_string(e.word) + " " + arg(file) + " " + arg(name) + " " + arg(name) + " 0";
  }
  if (kind != 1 || d->index < 0 || d->index >= ge->linkCount || !ge->links) return {};
  const Link& link = ge->links[d->index];
  const std::string file = gExpandPath(ge, link.name);
  const char* owner = link.texts[0];
  if (owner && *owner) {
    *macro = "gr_open_inset$";
    return arg(owner) + " " + arg(file) + " " + arg(file) + " " + arg(file) + " 0";
  }
  *macro = "gr_default_open_inset$";
  return std::to_string(link.word) + " " + arg(file) + " " + arg(file) + " " + arg(file) + " 0";
}

void doInsetDoubleClick(GE* ge, thing* t) {
  const auto* d = t && t->kind == INSET ? static_cast<const InsetData*>(t->data) : nullptr;
  if (!d) return;
  const int kind = (d->flags >> 6) & 7;
  if (ge->docKind == 2 && ge->presView == kViewSorter) {
    if (kind == 3 && ge->tmpl) goToSlide(ge, d->index);
    return;
  }
  // An outline slide icon names its segment, whose slide it goes to.
  if (ge->docKind == 2 && ge->presView == kViewOutline) {
    const Template* tm = ge->tmpl;
    if (kind == 4 && tm && d->index >= 0 && d->index < tm->segmentCount) goToSlide(ge, tm->segments[d->index].page);
    return;
  }
  std::string macro;
  const std::string text = geOpenInsetText(ge, t, &macro);
  if (macro.empty()) return;
  // The owner is what the document names: it is looked up like any macro it names.
  const char* owner = kind == 2 ? ge->embeds[d->index].link.texts[0] : ge->links[d->index].texts[0];
  if (owner && *owner && geIsProgramStarter(owner)) return;
  geStartNamedMacro(ge, macro.c_str(), text.c_str());
}
