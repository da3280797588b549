// Merging things of another document into this one: each reference to the source's
// tables is rewritten to an equal entry of the target, added when missing.
#pragma once

#include "gedoc.h"

struct NamedColor;

// The document point at the middle of the window.
int geGetCenter(GE* ge, int* x, int* y);
// A colour's index in the target's document map: the first entry of the same value
// and transparency (and, unless transparent, CMYK bytes), else one added under the
// source's name ("+" appended while the name is taken).
int mergeColor(GE* source, GE* target, const NamedColor* entry);
int mergeCmap(GE* source, GE* target, const cmap* map);
// A document without colour maps gets an empty document map.
void geEnsureDocumentMap(GE* ge);
int mergeFill(GE* source, GE* target, int index);
int mergeGradient(GE* source, GE* target, int index);
// The target page's colour scheme and background fill become the source page's,
// every colour, custom colour, named fill and gradient the target's equal.
void grMergeColorScheme(GE* source, const Page* from, GE* target, Page* to);
// Links and embeds are always appended; the new index, or -1.
int mergeLink(GE* source, GE* target, int index);
int mergeEmbed(GE* source, GE* target, int index);
// A placeholder's build record: the link or embed entry its sound names is
// appended to the target's and the record names the copy (0: none). 0.
int mergeBuildInfo(GE* source, GE* target, BuildInfo* build);
int mergeAttr(GE* source, GE* target, ThingAttr* attr);
// A thing already copied into the target, with its children; its layer becomes 0.
int mergeThing(GE* source, GE* target, thing* t);
// Copies of the source's paint list appended to the target's, shifted (and with the
// centre flag moved to the window's middle), each recorded as an append unless
// noUndo. The copies are not marked.
int mergeGE(GE* target, GE* source, int dy, int dx, int centre, int noMark, int noUndo);
// A library part of the source appended to the target with its thing merged and
// its name made free ("+" appended while taken); the new index, or -1.
int mergeUDPart(GE* source, GE* target, int index);
