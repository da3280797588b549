// A document's links, embedded documents and clip art as other windows name them
// ("<document>->Link_2", "->Object_1", "->ClipArt_1"), and the links information the
// host's links dialog reads, changes and makes local through the export table.
#pragma once

#include <cstddef>
#include <cstdint>

struct GE;
struct thing;
struct KvDocLinksInfo;

// The name of entry number (index + 1) into out.
char* g_create_link_name(GE* ge, int number, char* out, size_t size);
char* g_create_embed_name(GE* ge, int number, char* out, size_t size);
char* g_create_cart_name(GE* ge, int number, char* out, size_t size);
// The entry a name denotes: kind 0 or 1 searches the links (by path or link name),
// 0 or 2 the embeds; 1 with kind and index set, else 0 with both 0.
int gParseInsetName(GE* ge, const char* name, int* kind, int* index);
// Link entry i becomes a new embed of the linked file's bytes; 0 or non-zero.
int grConvertLinkToEmbed(GE* ge, int link, int* embed);
// The first inset of the thing linked through the link is embedded instead: 1 or 0.
int tEmbedLink(GE* ge, thing* t, int link);
// A sound linked through link + 1 becomes embedded (the link converted from the
// source file, or the linked file without one): 1 converted, 0 another sound, else
// the failed read's code (the sound then has no storage). A page's own sound, its
// build's and its build items' in order; a page's things, background and sounds.
struct MediaRef;
struct Page;
int gCheckAudioForLinks(GE* ge, int32_t* flags, int32_t* number, MediaRef* media, int link, const char* source);
int gCheckPageAudioForLinks(GE* ge, Page* page, int link, const char* source);
int gPageEmbedLink(GE* ge, Page* page, int link, const char* source);

struct Extent;
// A new INSET of an entry (kind 1 link, 2 embed) over the area, with scales 1000, at
// the end of the current page and recorded as an append; null when memory ran out.
thing* geNewInsetThing(GE* ge, int kind, int index, int32_t flags, const Extent& area);

extern "C" {
// Null for a document without links and embeds; the caller frees it with
// KvFreeDocLinksInfo with the document's task.
KvDocLinksInfo* GrGetDocLinksInfo(GE* ge);
// Records whose key finds nothing, or whose texts run past their fields, are
// skipped. 0.
int GrSetDocLinksInfo(GE* ge, KvDocLinksInfo* info);
int GrLocalizeDocLinks(GE* ge);
}
