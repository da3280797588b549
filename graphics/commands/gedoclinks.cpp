// The document's links and embedded documents as the host's links dialog sees them:
// the names of the entries, the links information read and applied back, and local
// copies that make the document self-contained.
#include "gedoclinks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cvtutl2.h"
#include "gebuildlist.h"
#include "gebuildtext.h"
#include "gedoc.h"
#include "genotice.h"
#include "kvlinks.h"
#include "kvselection.h"
#include "kvtaskmem.h"

namespace {

// The prefix of the names made by entryName: the display name when kGeKnownByName is set and one
// is present, else the path, else an empty text. Link and object keys are rebuilt from it at each
// lookup, so a key issued before this name changed no longer matches.
std::string referenceName(const GE* ge) {
  const GeFileRec& f = ge->fileRec;
  const char* name = (f.modFlags & kGeKnownByName) && f.displayName ? f.displayName : f.path;
  return name ? name : "";
}

// The number counts from 1 while the tables count from 0: for a document "a", the link at index 0
// is "a->Link_1".
std::string entryName(const GE* ge, const char* kind, int number) {
  return referenceName(ge) + "->" + kind + "_" + std::to_string(number);
}

void put(char* field, size_t size, const std::string& text) {
  // A text that does not fit its field is left out rather than cut.
  if (text.size() < size) std::memcpy(field, text.c_str(), text.size() + 1);
}

// The text of a field when it ends inside it; null when it runs past its end.
const char* fieldText(const char* field, size_t size) { return std::memchr(field, 0, size) ? field : nullptr; }

// The old text is freed before the new one is copied, so the text must not point into the slot's
// own string. A null or empty text just clears the slot, and so does a failed allocation.
void replaceText(GE* ge, char*& slot, const char* text) {
  gfree(ge, slot);
  slot = nullptr;
  if (!text || !*text) return;
  const size_t n = std::strlen(text);
  if (auto* copy = static_cast<char*>(gloc(ge, n + 1))) {
    std::memcpy(copy, text, n + 1);
    slot = copy;
  }
}

// A new owner-only file of the user's transfer directory: its path, empty on failure.
std::string tempFile() {
  // mkstemp fills in the X's of the pattern in place and creates the file. The descriptor is
  // closed at once because the callers work by path, and removing the file is left to them.
  const std::string& dir = KvXferDirectory();
  if (dir.empty()) return "";
  std::string pattern = dir + "/zzGEINSXXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return "";
  close(fd);
  return pattern;
}

// An embed's data (its stored bytes, a terminating zero counted in the length) into a
// file, and a file back as the data.
bool writeEmbed(const Embed& e, const std::string& path) {
  // Length 101 in words[1] writes 100 bytes, leaving out the counted zero; a length of 0 or
  // missing data writes an empty file.
  const size_t n = e.words[1] > 0 && e.link.name ? size_t(e.words[1] - 1) : 0;
  return KvWriteXferFile(path.c_str(), e.link.name ? e.link.name : "", n) == 0;
}
// The old data is freed after the new block is allocated and filled, so a failed read or
// allocation returns false with the embed unchanged. The caller's link.name must be null or an
// owned block.
bool readEmbed(GE* ge, Embed& e, const std::string& path) {
  KvFileObj obj;
  // The size bound keeps the length with its added zero within the int32_t stored in words[1].
  if (FSReadFileIntoFileObj(path.c_str(), &obj) != 0 || obj.data.size() >= 0x7ffffffe) return false;
  auto* data = static_cast<char*>(gloc(ge, obj.data.size() + 1));
  if (!data) return false;
  std::memcpy(data, obj.data.data(), obj.data.size());
  data[obj.data.size()] = 0;
  gfree(ge, e.link.name);
  e.link.name = data;
  e.words[1] = int32_t(obj.data.size() + 1);
  return true;
}

// The kind sits in bits 6 to 8 of the inset's flags: 0x40 is kind 1, an index into the links, and
// 0x80 is kind 2, an index into the embeds. Anything that is not an inset with data gives 0.
int kindOf(const thing* t) { return t && t->kind == INSET && t->data ? (static_cast<InsetData*>(t->data)->flags >> 6) & 7 : 0; }
void setKind(thing* t, int kind) {
  auto* in = static_cast<InsetData*>(t->data);
  in->flags = (in->flags & ~(7 << 6)) | ((kind & 7) << 6);
}

}  // namespace

char* g_create_link_name(GE* ge, int number, char* out, size_t size) {
  std::snprintf(out, size, "%s", entryName(ge, "Link", number).c_str());
  return out;
}
char* g_create_embed_name(GE* ge, int number, char* out, size_t size) {
  std::snprintf(out, size, "%s", entryName(ge, "Object", number).c_str());
  return out;
}
// gParseInsetName builds no ClipArt names to compare with, so a name made here does not lead back
// to an entry the way the Link and Object names do.
char* g_create_cart_name(GE* ge, int number, char* out, size_t size) {
  std::snprintf(out, size, "%s", entryName(ge, "ClipArt", number).c_str());
  return out;
}

// On entry *kind limits the search: 1 to links, 2 to embeds, 0 to both with links first. On return
// it holds the kind found and *index the place in its table counted from 0, so "a->Object_3" gives
// kind 2 and index 2. Both are 0 when the result is 0, which makes the return value, not the
// index, the sign of a match.
int gParseInsetName(GE* ge, const char* name, int* kind, int* index) {
  const int wanted = *kind;
  *kind = *index = 0;
  if (!name) return 0;
  // A link is also found by its stored path. When two links share a path, that path leads to the
  // first of them, while the numbered name tells them apart.
  if (wanted == 0 || wanted == 1)
    for (int i = 0; i < ge->linkCount; i++)
      if ((ge->links[i].name && std::strcmp(ge->links[i].name, name) == 0) ||
          entryName(ge, "Link", i + 1) == name) {
        *kind = 1, *index = i;
        return 1;
      }
  if (wanted == 0 || wanted == 2)
    for (int i = 0; i < ge->embedCount; i++)
      if (entryName(ge, "Object", i + 1) == name) {
        *kind = 2, *index = i;
        return 1;
      }
  return 0;
}

// Gives the host one record for each link and embed, allocated for the task ge->pid. Null means
// either no entries or no memory. The key of a record is what GrSetDocLinksInfo later uses to find
// the entry again.
extern "C" KvDocLinksInfo* GrGetDocLinksInfo(GE* ge) {
  if (ge->linkCount <= 0 && ge->embedCount <= 0) return nullptr;
  auto* info = static_cast<KvDocLinksInfo*>(TaskCalloc(ge->pid, 1, sizeof(KvDocLinksInfo)));
  if (!info) return nullptr;
  info->linkCount = ge->linkCount > 0 ? ge->linkCount : 0;
  info->embedCount = ge->embedCount > 0 ? ge->embedCount : 0;
  if (info->linkCount)
    info->links = static_cast<KvDocLinkInfo*>(TaskCalloc(ge->pid, size_t(info->linkCount), sizeof(KvDocLinkInfo)));
  if (info->embedCount)
    info->embeds = static_cast<KvDocEmbedInfo*>(TaskCalloc(ge->pid, size_t(info->embedCount), sizeof(KvDocEmbedInfo)));
  // One array may have been allocated before the other failed, so the whole structure is released
  // rather than handed out half filled.
  if ((info->linkCount && !info->links) || (info->embedCount && !info->embeds)) {
    KvFreeDocLinksInfo(ge->pid, info);
    return nullptr;
  }
  for (int i = 0; i < info->linkCount; i++) {
    const Link& l = ge->links[i];
    KvDocLinkInfo& r = info->links[i];
    put(r.newPath, sizeof r.newPath, l.name ? l.name : "");
    put(r.path, sizeof r.path, l.name ? l.name : "");
    r.docType = l.word;
    if (l.texts[1]) put(r.viewName, sizeof r.viewName, l.texts[1]);
    if (l.texts[0]) put(r.ownerName, sizeof r.ownerName, l.texts[0]);
    const std::string name = entryName(ge, "Link", i + 1);
    put(r.name, sizeof r.name, name);
    put(r.key, sizeof r.key, name);
    // A link whose path expands to nothing is still listed, with linked set to 0 instead of asking
    // the host about an empty path.
    const std::string expanded = gExpandPath(ge, l.name);
    r.linked = expanded.empty() ? 0 : KvGetDocLinksInfo(expanded.c_str(), l.word);
  }
  for (int i = 0; i < info->embedCount; i++) {
    const Embed& e = ge->embeds[i];
    KvDocEmbedInfo& r = info->embeds[i];
    const std::string name = entryName(ge, "Object", i + 1);
    put(r.name, sizeof r.name, name);
    put(r.name2, sizeof r.name2, name);
    put(r.key, sizeof r.key, name);
    r.docType = e.link.word;
    if (e.link.texts[1]) put(r.viewName, sizeof r.viewName, e.link.texts[1]);
    if (e.link.texts[0]) put(r.ownerName, sizeof r.ownerName, e.link.texts[0]);
    // KvGetDocLinksInfo takes a path, so the embed's bytes are put into a temporary file for the
    // question and the file is removed right after. Without a file the record keeps its texts and
    // the loop goes on.
    const std::string file = tempFile();
    if (file.empty()) continue;
    if (writeEmbed(e, file)) r.linked = KvGetDocLinksInfo(file.c_str(), e.link.word);
    unlink(file.c_str());
  }
  return info;
}

// Applies the records one by one and skips those that cannot be read or matched, so the result is
// 0 even when nothing was changed. Empty view and owner texts leave the entry's old ones, while
// docType is stored for each matched record.
extern "C" int GrSetDocLinksInfo(GE* ge, KvDocLinksInfo* info) {
  if (!info) return 0;
  for (int i = 0; info->links && i < info->linkCount; i++) {
    const KvDocLinkInfo& r = info->links[i];
    const char* key = fieldText(r.key, sizeof r.key);
    const char* path = fieldText(r.newPath, sizeof r.newPath);
    const char* view = fieldText(r.viewName, sizeof r.viewName);
    const char* owner = fieldText(r.ownerName, sizeof r.ownerName);
    const char* change = fieldText(r.changeFile, sizeof r.changeFile);
    // A record whose texts run past their fields is refused whole, never cut.
    if (!key || !path || !view || !owner || !change) continue;
    // Kind 1 keeps the key from matching an embed, so the index is valid for ge->links.
    int kind = 1, index = 0;
    if (!gParseInsetName(ge, key, &kind, &index)) continue;
    Link& l = ge->links[index];
    // An empty path would leave the link pointing nowhere: the old one stays.
    if (*path) replaceText(ge, l.name, path);
    l.word = r.docType;
    if (*view) replaceText(ge, l.texts[1], view);
    if (*owner) replaceText(ge, l.texts[0], owner);
    if (r.linked) {
      // This runs after the path was replaced, so without a change file the nested links are
      // changed in the file the link now names. Source and target are the same path: the file is
      // changed in place.
      const std::string target = gExpandPath(ge, *change ? change : l.name);
      KvChangeDocLinksInfo(target.c_str(), target.c_str(), int(r.linked));
    }
  }
  for (int i = 0; info->embeds && i < info->embedCount; i++) {
    const KvDocEmbedInfo& r = info->embeds[i];
    const char* key = fieldText(r.key, sizeof r.key);
    const char* view = fieldText(r.viewName, sizeof r.viewName);
    const char* owner = fieldText(r.ownerName, sizeof r.ownerName);
    if (!key || !view || !owner) continue;
    int kind = 2, index = 0;
    if (!gParseInsetName(ge, key, &kind, &index)) continue;
    Embed& e = ge->embeds[index];
    e.link.word = r.docType;
    if (*view) replaceText(ge, e.link.texts[1], view);
    if (*owner) replaceText(ge, e.link.texts[0], owner);
    if (!r.linked) continue;
    // The nested links of an embed are changed in a temporary copy, which is read back when both
    // the writing and the host's change succeeded; otherwise the embed keeps its bytes.
    const std::string file = tempFile();
    if (file.empty()) continue;
    if (writeEmbed(e, file) && KvChangeDocLinksInfo(file.c_str(), file.c_str(), int(r.linked)) == 0)
      readEmbed(ge, e, file);
    unlink(file.c_str());
  }
  return 0;
}

namespace {

// The link becomes an embed of the file's bytes (the linked file, or a localized
// copy of it).
int convertFrom(GE* ge, int link, const char* source, int* embed) {
  // Returns 0 on success and 1 on failure. With a null source the bytes come from the link's own
  // expanded path.
  if (link < 0 || link >= ge->linkCount) return 1;
  const std::string path = source ? source : gExpandPath(ge, ge->links[link].name);
  if (path.empty()) return 1;
  // The grown table is stored at once because the old block may have moved. embedCount rises after
  // the bytes are read, so a failed read leaves an uncounted spare slot and not a broken entry.
  auto* grown = static_cast<Embed*>(regloc(ge, ge->embeds, sizeof(Embed) * size_t(ge->embedCount + 1)));
  if (!grown) return 1;
  ge->embeds = grown;
  Embed& e = ge->embeds[ge->embedCount];
  // The new slot holds undefined bytes, and readEmbed frees link.name before setting it, so the
  // slot must be emptied first.
  e = Embed{};
  if (!readEmbed(ge, e, path)) return 1;
  Link& l = ge->links[link];
  // The inset information moves over with the owner's data.
  e.link.texts[0] = l.texts[0], e.link.texts[1] = l.texts[1];
  // Texts and insetData change owner here without being copied. The link is therefore reset to an
  // empty Link before gReduceLinked takes it out, or two entries would hold the same blocks. The
  // path alone is freed, since the embed's link.name holds the file's bytes instead.
  e.link.insetData = l.insetData;
  e.link.word = l.word;
  e.link.flags = l.flags & 1;
  *embed = ge->embedCount++;
  gfree(ge, l.name);
  l = Link{};
  gReduceLinked(ge, link);
  return 0;
}

// Searches depth first through placeholders and groups and stops at the first inset that uses the
// link, so one call converts at most one. The result 1 tells the caller that the link table has
// shrunk and that link indexes it holds are out of date.
int embedFrom(GE* ge, thing* t, int link, const char* source) {
  if (!t) return 0;
  if (t->kind == TEMPLATE) return t->data ? embedFrom(ge, static_cast<TemplateData*>(t->data)->part, link, source) : 0;
  if (t->kind == GROUP) {
    const GroupData* g = geMembers(t);
    for (int i = 0; g && i < g->count; i++)
      if (embedFrom(ge, g->members[i], link, source)) return 1;
    return 0;
  }
  if (kindOf(t) != 1 || static_cast<InsetData*>(t->data)->index != link) return 0;
  setKind(t, 0);
  int embed = 0;
  if (convertFrom(ge, link, source, &embed) != 0) return 0;
  // Kind and index must change as a pair: the same number means a link under kind 1 and an embed
  // under kind 2.
  setKind(t, 2);
  static_cast<InsetData*>(t->data)->index = embed;
  return 1;
}

// A sound's words follow its table reference, which the table's shrinking lowered.
void followReference(int32_t* flags, int32_t* number, const MediaRef& media) {
  // Bits 1 and 2 of the flags tell the table: 1 for links, 2 for embeds. The number is copied when
  // both sides name the same table and that table is not 0; otherwise it stays.
  if (((media.flags >> 1) & 3) == ((*flags >> 1) & 3) && (media.flags & 6)) *number = media.index;
}

// Covers the three places a page keeps sounds: its own audio, its build, and the builds of
// placeholders directly in its group.
void followPageReferences(Page& page) {
  followReference(&page.audio[0], &page.audio[1], page.media[0]);
  followReference(&page.build.words[kBuildAudioFlagsWord], &page.build.words[kBuildAudioLinkWord], page.build.media);
  const GroupData* g = geMembers(&page.group);
  for (int i = 0; g && i < g->count; i++)
    if (TemplateData* td = gePlaceholder(g->members[i]); td && td->build)
      followReference(&td->build->words[kBuildAudioFlagsWord], &td->build->words[kBuildAudioLinkWord], td->build->media);
}

}  // namespace

int gCheckAudioForLinks(GE* ge, int32_t* flags, int32_t* number, MediaRef* media, int link, const char* source) {
  // Sounds count their table entries from 1, unlike insets, so link index 0 is number 1. A sound
  // without a link, or with another one, is left alone. For a match, flags 0x03 become 0x01 during
  // the conversion and 0x05 after it, with embed index 2 stored as number 3.
  if (((*flags >> 1) & 3) != 1 || *number != link + 1) return 0;
  *flags &= ~0x06;
  if (media) media->flags &= uint8_t(~0x06);
  int embed = 0;
  if (const int code = convertFrom(ge, link, source, &embed)) return code;
  *flags |= 2 << 1;
  *number = embed + 1;
  if (media) {
    media->flags = uint8_t((media->flags & ~0x06) | 2 << 1);
    media->index = embed + 1;
  }
  // The removed link may have shifted the entries behind it, so the sounds of all pages take their
  // numbers again from their media references, not just the sound converted here.
  for (int p = 0; p < ge->pageCount; p++) followPageReferences(ge->pages[p]);
  return 1;
}

// Tries the page's sound, its build's sound, then those of the placeholders in the build list, and
// returns at the first nonzero result, because by then the link index may mean another entry.
int gCheckPageAudioForLinks(GE* ge, Page* page, int link, const char* source) {
  if (int r = gCheckAudioForLinks(ge, &page->audio[0], &page->audio[1], &page->media[0], link, source)) return r;
  BuildInfo& b = page->build;
  if (int r = gCheckAudioForLinks(ge, &b.words[kBuildAudioFlagsWord], &b.words[kBuildAudioLinkWord], &b.media, link, source))
    return r;
  grUseBuildList(ge, page);
  for (int i = 0; i < page->buildCount; i++) {
    TemplateData* td = gePlaceholder(page->buildList[i]);
    if (!td || !td->build) continue;
    BuildInfo& own = *td->build;
    if (int r = gCheckAudioForLinks(ge, &own.words[kBuildAudioFlagsWord], &own.words[kBuildAudioLinkWord], &own.media, link,
                                    source))
      return r;
  }
  return 0;
}

// Things come before sounds, and the first hit ends the search. The background may be null, which
// embedFrom takes as not found.
int gPageEmbedLink(GE* ge, Page* page, int link, const char* source) {
  if (embedFrom(ge, &page->group, link, source)) return 1;
  if (embedFrom(ge, page->background, link, source)) return 1;
  return gCheckPageAudioForLinks(ge, page, link, source);
}

// Works on the tables and gives the new index in *embed; pointing an inset at it is done by
// embedFrom, which tEmbedLink goes through.
int grConvertLinkToEmbed(GE* ge, int link, int* embed) { return convertFrom(ge, link, nullptr, embed); }

int tEmbedLink(GE* ge, thing* t, int link) { return embedFrom(ge, t, link, nullptr); }

// Existing embeds are localized first, in place. Embeds made from links in the second loop need no
// such pass, as they are read from copies already localized.
extern "C" int GrLocalizeDocLinks(GE* ge) {
  const std::string reference = referenceName(ge);
  for (int i = 0; i < ge->embedCount; i++) {
    const std::string file = tempFile();
    if (file.empty()) continue;
    if (writeEmbed(ge->embeds[i], file) && KvLocalizeDocLinks(file.c_str(), file.c_str(), 0) == 0)
      readEmbed(ge, ge->embeds[i], file);
    unlink(file.c_str());
  }
  // Each pass converts at most one link. One that cannot be localized, or that nothing on the
  // pages or the paint list uses, stays a link and is passed over.
  for (int i = 0; i < ge->linkCount;) {
    bool converted = false;
    const std::string file = tempFile();
    if (!file.empty()) {
      const std::string path = gExpandPath(ge, ge->links[i].name);
      // The inset takes the host's localized copy, whose links are local too.
      if (KvLocalizeDocLinks(path.c_str(), file.c_str(), 0) == 0) {
        for (int p = 0; p < ge->pageCount && !converted; p++)
          converted = gPageEmbedLink(ge, &ge->pages[p], i, file.c_str()) == 1;
        // The paint list is searched after the pages, and just when none of them took the link,
        // since after a conversion index i no longer stands for it.
        if (!converted && ge->paintList) converted = embedFrom(ge, ge->paintList, i, file.c_str());
      }
      unlink(file.c_str());
    }
    // A conversion shrinks the table: the search starts again at the first link.
    i = converted ? 0 : i + 1;
  }
  return 0;
}

thing* geNewInsetThing(GE* ge, int kind, int index, int32_t flags, const Extent& area) {
  thing* t = makeThing(ge, INSET, &ge->curAttr);
  if (!t) return nullptr;
  auto* in = static_cast<InsetData*>(t->data);
  // The kind replaces whatever bits 6 to 8 the given flags carry: kind 2 with flags 0x41 gives
  // 0x81. The index is stored unchecked and counts from 0, as embedFrom compares it.
  in->flags = int32_t((kind & 7) << 6) | (flags & ~(7 << 6));
  in->index = index;
  in->spare[0] = in->spare[1] = 1000;
  in->area = area;
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
  if (!t->paths || !pts) {
    // The points are not attached to the thing yet, so they are freed separately before it is
    // disposed of.
    gfree(ge, pts);
    disposeThing(ge, t, 1);
    return nullptr;
  }
  // Five points for four corners: the first is repeated to close the outline.
  const Point corners[5] = {{area.left, area.top}, {area.right, area.top}, {area.right, area.bottom},
                            {area.left, area.bottom}, {area.left, area.top}};
  std::memcpy(pts, corners, sizeof corners);
  t->paths[0] = {5, 0, pts, nullptr};
  t->npaths = 1;
  t->id = ge->nextThingId++;
  // The outline and its count are complete before the extents are worked out and the thing joins
  // the paint list.
  calcExtents(ge, t);
  tAddToPaintList(ge, t, -1, 0);
  addThingToUndoList(ge, 1, nullptr);
  // Queued for the window's next redraw; a graphic without one draws nothing.
  if (ge->shell) setSHOWN(ge, t);
  return t;
}
