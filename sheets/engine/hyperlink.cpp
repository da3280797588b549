/*
 * Looks up, adds, changes and removes the links of a document, held as an array of records that
 * pair a range with a string id. The cell functions that add, change or delete build a one-cell
 * range and pass it to the range functions. Get, change and delete start from findLink, so with
 * overlapping links they act on the earliest one added.
 */
#include "hyperlink.h"

#include "kvvalue.h"
#include "rngtest.h"
#include "shared.h"
#include "sshost.h"
#include "zarray.h"

namespace {

Rng cellRng(const Coord* c) { return Rng{c->row, c->row, c->col, c->sheet, c->col, c->sheet}; }

// The index of the first link whose range holds the range, -1 when none.
int findLink(SSX* ctx, const Rng* range) {
  // The link must hold the whole asked range: a link on rows 2..5 is found for rows 3..4 but not
  // for rows 3..6.
  const uint32_t table = ctx->doc->hyperlinks;
  for (int i = 0, n = zSizeArray(ctx, table); i < n; ++i) {
    const auto* rec = static_cast<const HyperlinkRec*>(ReadArrayP(ctx, table, i));
    if (rec && RngInRng(ctx, range, &rec->rng)) return i;
  }
  return -1;
}

}  // namespace

void addWebLinkToRange(SSX* ctx, const Rng* range, const char* address) {
  if (!address || !*address) return;
  // The record keeps the id that strcopy returns; change and delete give it back through strfree.
  HyperlinkRec rec{*range, strcopy(ctx, mkshared(ctx, address))};
  zWriteArray(ctx, ctx->doc->hyperlinks, -1, &rec);
}

void addWebLinkToCell(SSX* ctx, const Coord* coord, const char* address) {
  const Rng r = cellRng(coord);
  addWebLinkToRange(ctx, &r, address);
}

int getWebLinkForRange(SSX* ctx, const Rng* range, HyperlinkRec* out) {
  const int i = findLink(ctx, range);
  if (i < 0) return 0;
  out->address = static_cast<const HyperlinkRec*>(ReadArrayP(ctx, ctx->doc->hyperlinks, i))->address;
  return 1;
}

int changeWebLinkForRange(SSX* ctx, const Rng* range, const char* address) {
  const int i = findLink(ctx, range);
  if (i < 0) return 0;
  const uint32_t table = ctx->doc->hyperlinks;
  HyperlinkRec rec = *static_cast<const HyperlinkRec*>(ReadArrayP(ctx, table, i));
  // The new string is taken before the old one is freed, since the given address may be the old
  // string's own text. A null address becomes an empty text and the link stays.
  const uint32_t taken = strcopy(ctx, mkshared(ctx, address ? address : ""));
  strfree(ctx, rec.address);
  rec.address = taken;
  zWriteArray(ctx, table, i, &rec);
  return 1;
}

int changeWebLinkForCell(SSX* ctx, const Coord* coord, const char* address) {
  const Rng r = cellRng(coord);
  return changeWebLinkForRange(ctx, &r, address);
}

int delWebLinkFromRange(SSX* ctx, const Rng* range) {
  const int i = findLink(ctx, range);
  if (i < 0) return 0;
  const uint32_t table = ctx->doc->hyperlinks;
  // The id is read first because the record is gone after RmvElement.
  const uint32_t address = static_cast<const HyperlinkRec*>(ReadArrayP(ctx, table, i))->address;
  RmvElement(ctx, table, i);
  strfree(ctx, address);
  return 1;
}

int delWebLinkFromCell(SSX* ctx, const Coord* coord) {
  const Rng r = cellRng(coord);
  return delWebLinkFromRange(ctx, &r);
}

int checkCellForWebLinkAddr(SSX* ctx, int col, int row, int sheet, const char** out) {
  *out = nullptr;
  const Coord c{row, int16_t(col), int16_t(sheet)};
  const uint32_t table = ctx->doc->hyperlinks;
  for (int i = 0, n = zSizeArray(ctx, table); i < n; ++i) {
    const auto* rec = static_cast<const HyperlinkRec*>(ReadArrayP(ctx, table, i));
    if (!rec || !CoordInRng(ctx, &c, &rec->rng)) continue;
    *out = StrText(ctx, rec->address);
    return 1;
  }
  return 0;
}

int ssOpenWebLinkAddress(SSX*, const char* address) {
  if (!address || !*address) return 0;
  // The address comes from the document: it travels as a string value, never as
  // macro text.
  KelData value = KvMakeStrData(-1, address);
  const int result = KelCallByName("ss_launch_html_link@", nullptr, 1, value);
  KvFreeData(value);
  return result;
}
