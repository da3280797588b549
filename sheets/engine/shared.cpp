// Sharing of texts and compiled formulas by content, their reference counts and
// release, the array constants that formulas hold, and the stable item numbers of
// real-time names.
#include "shared.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kvvalue.h"
#include "objtable.h"
#include "sheetstore.h"
#include "tokens.h"
#include "undo.h"
#include "verify.h"
#include "zarray.h"

namespace {

// The text hash keeps its 32 bucket lists, whose ids and order other code reads; a
// text index over them finds a text in constant time however many distinct texts
// a bucket holds. A text is in the index exactly while its id is in its bucket.
// The same record keeps the array constants of formulas: a KEL value is a 64-bit
// handle, and the token that names it has a 32-bit field, so the token holds the
// constant's number here (from 1).
// Looked up by the text as it lies: a load shares a text for every text cell, and a
// key made for each look-up would cost an allocation.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
struct SharedIndex {
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> texts;
  std::vector<KelData> consts;
  std::vector<uint32_t> freeConsts;
};

SharedIndex& sharedIndex(SSX* ctx) {
  if (!ctx->sharedIndex) ctx->sharedIndex = new SharedIndex;
  return *static_cast<SharedIndex*>(ctx->sharedIndex);
}

uint32_t bucketOf(SSX* ctx, uint32_t hash, int n) {
  return zReadArray(ctx, hash, nullptr, n, nullptr);
}

// The text's position in its bucket, searched from the end: a text made for one
// computation and let go after it (a part of a joined text) is the bucket's last.
int positionInBucket(SSX* ctx, uint32_t bucket, uint32_t id) {
  zArrayHdr* h = ArrayHdr(ctx, bucket);
  if (!h || h->sorted || !h->idFlag) return zSrchArray(ctx, bucket, &id);
  const uint32_t* ids = ArrayIds(h);
  for (int i = h->count - 1; i >= 0; --i)
    if (ids[i] == id) return i;
  return -1;
}

// During the undo replay releases wait in a list that the replay works off.
int deferRelease(SSX* ctx, uint32_t id) {
  if (!ctx->deferredFree) ctx->deferredFree = xMakeArray(ctx, 4, 0, 0, 0, 1, 0);
  zAppendId(ctx, ctx->deferredFree, id);
  return zSizeArray(ctx, ctx->deferredFree);
}

// The formula's hash with both reference counts taken as 0.
int formHash(SSX* ctx, FormObj* f) {
  int32_t refs = f->refs;
  int16_t rt = f->rtRefs;
  f->refs = 0;
  f->rtRefs = 0;
  int h = HashForm(ctx, f, f->size);
  f->refs = refs;
  f->rtRefs = rt;
  return h;
}

FormObj* formPtr(SSX* ctx, uint32_t id) {
  if (!IsValidObj(ctx, id) || ObjType(ctx, id) != SS_TYPE_FORM) return nullptr;
  return static_cast<FormObj*>(ObjPtr(ctx, id));
}

// Releases what the tokens of a formula hold: the strings of comments and text
// constants.
void releaseTokens(SSX* ctx, uint32_t id) {
  int32_t at = FORM_TOKENS_AT;
  for (;;) {
    FormObj* f = formPtr(ctx, id);
    if (!f || at + 4 > f->size) break;
    const auto* bytes = reinterpret_cast<const unsigned char*>(f);
    int16_t kind;
    std::memcpy(&kind, bytes + at, 2);
    if (kind == ZTK_END) break;
    if (kind < 0 || kind >= ZTK_KINDS) {
      SSFault(ctx, __FILE__, __LINE__);
      break;
    }
    int size = kind == ZTK_PART ? 4 : ZtkSizes[kind];
    if (at + size > f->size) {
      SSFault(ctx, __FILE__, __LINE__);
      break;
    }
    if (kind == ZTK_COMMENT || kind == ZTK_TEXT || kind == ZTK_ARRAY) {
      uint32_t ref;
      std::memcpy(&ref, bytes + at + 4, 4);
      if (kind == ZTK_ARRAY) ssFreeArrayConst(ctx, ref);
      else strfree(ctx, ref);
    }
    at += size;
  }
}

}  // namespace

const char* StrText(SSX* ctx, uint32_t id) {
  if (!IsValidObj(ctx, id) || ObjType(ctx, id) != SS_TYPE_STRING) return nullptr;
  return static_cast<StrObj*>(ObjPtr(ctx, id))->text;
}

int HashStr(SSX*, const char* text) {
  uint8_t sum = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    sum = uint8_t(sum + *p);
  return sum % STR_HASH_BUCKETS;
}

int HashForm(SSX*, const void* bytes, int length) {
  uint8_t sum = 0;
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (int i = 0; i < length; ++i) sum = uint8_t(sum + p[i]);
  return sum & 0x7F;
}

uint32_t mkshared(SSX* ctx, const char* text) {
  SharedIndex& x = sharedIndex(ctx);
  auto found = x.texts.find(std::string_view(text));
  if (found != x.texts.end()) {
    // An entry whose object went without strfree (a freed document part) is dropped.
    const char* t = StrText(ctx, found->second);
    if (t && std::strcmp(t, text) == 0) return found->second;
    x.texts.erase(found);
  }
  uint32_t bucket = bucketOf(ctx, ctx->doc->strHash, HashStr(ctx, text));
  uint32_t id = mkstr(ctx, text);
  if (!id) return 0;
  zAppendId(ctx, bucket, id);
  x.texts.emplace(text, id);
  return id;
}

uint32_t strcopy(SSX* ctx, uint32_t id) {
  if (StrText(ctx, id)) ++static_cast<StrObj*>(ObjPtr(ctx, id))->refs;
  return id;
}

int strfree(SSX* ctx, uint32_t id) {
  if (ctx->undoReplay) return deferRelease(ctx, id);
  const char* text = StrText(ctx, id);
  if (!text) return -1;
  // A text the index holds under this id is in its bucket: a release that leaves it
  // referenced (a recalculated text result, the same text again) need not look for
  // it among the bucket's texts.
  SharedIndex& x = sharedIndex(ctx);
  const auto indexed = x.texts.find(std::string_view(text));
  auto* s = static_cast<StrObj*>(ObjPtr(ctx, id));
  if (indexed != x.texts.end() && indexed->second == id && s->refs > 1) {
    --s->refs;
    return 0;
  }
  uint32_t bucket = bucketOf(ctx, ctx->doc->strHash, HashStr(ctx, text));
  int at = positionInBucket(ctx, bucket, id);
  if (at < 0) return -1;
  s = static_cast<StrObj*>(ObjPtr(ctx, id));
  if (s->refs-- != 1) return at;
  NoteObject(ctx, UNDO_STRING, id, s, s->size);
  const auto found = x.texts.find(std::string_view(static_cast<StrObj*>(ObjPtr(ctx, id))->text));
  if (found != x.texts.end()) x.texts.erase(found);
  objFree(ctx, id);
  return RmvElement(ctx, bucket, at);
}

uint32_t shareform(SSX* ctx, uint32_t id) {
  FormObj* f = formPtr(ctx, id);
  if (!f) return id;
  uint32_t bucket = bucketOf(ctx, ctx->doc->formHash, formHash(ctx, f));
  int n = zSizeArray(ctx, bucket);
  for (int i = 0; i < n; ++i) {
    uint32_t other = zReadArray(ctx, bucket, nullptr, i, nullptr);
    FormObj* o = formPtr(ctx, other);
    f = formPtr(ctx, id);
    if (!o || o == f || o->size != f->size) continue;
    int32_t refs = o->refs;
    int16_t rt = o->rtRefs;
    o->refs = f->refs;
    o->rtRefs = f->rtRefs;
    bool same = std::memcmp(o, f, size_t(f->size)) == 0;
    o->refs = refs;
    o->rtRefs = rt;
    if (same) {
      // The duplicate's texts were referenced for it: give them back with it.
      releaseTokens(ctx, id);
      objFree(ctx, id);
      return other;
    }
  }
  zAppendId(ctx, bucket, id);
  return id;
}

void form_in_use(SSX* ctx, uint32_t id) {
  if (FormObj* f = formPtr(ctx, id)) ++f->refs;
}

int formfree(SSX* ctx, uint32_t id) {
  if (ctx->undoReplay) return deferRelease(ctx, id);
  FormObj* f = formPtr(ctx, id);
  if (!f) return -1;
  uint32_t bucket = bucketOf(ctx, ctx->doc->formHash, formHash(ctx, f));
  int at = zSrchArray(ctx, bucket, &id);
  if (at < 0) return -1;
  if (f->refs-- != 1) return at;
  NoteFormula(ctx, id);
  releaseTokens(ctx, id);
  objFree(ctx, id);
  return RmvElement(ctx, bucket, at);
}

int formIsShared(SSX* ctx, uint32_t id) {
  FormObj* f = formPtr(ctx, id);
  return f && f->refs != 0 ? 1 : 0;
}

uint32_t ssAddArrayConst(SSX* ctx, KelData value) {
  SharedIndex& x = sharedIndex(ctx);
  if (!x.freeConsts.empty()) {
    uint32_t n = x.freeConsts.back();
    x.freeConsts.pop_back();
    x.consts[n - 1] = value;
    return n;
  }
  x.consts.push_back(value);
  return uint32_t(x.consts.size());
}

KelData ssArrayConst(SSX* ctx, uint32_t number) {
  SharedIndex& x = sharedIndex(ctx);
  return number >= 1 && number <= x.consts.size() ? x.consts[number - 1] : 0;
}

void ssFreeArrayConst(SSX* ctx, uint32_t number) {
  SharedIndex& x = sharedIndex(ctx);
  if (number < 1 || number > x.consts.size() || !x.consts[number - 1]) {
    SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  KvFreeData(x.consts[number - 1]);
  x.consts[number - 1] = 0;
  x.freeConsts.push_back(number);
}

void ssFreeSharedIndex(SSX* ctx) {
  auto* x = static_cast<SharedIndex*>(ctx->sharedIndex);
  if (!x) return;
  for (KelData v : x->consts)
    if (v) KvFreeData(v);
  delete x;
  ctx->sharedIndex = nullptr;
}

namespace {

uint32_t rtBucket(SSX* ctx, const std::string& text) {
  return bucketOf(ctx, ctx->doc->rtHash, HashForm(ctx, text.data(), int(text.size())));
}

void addRtName(SSX* ctx, uint32_t bucket, const std::string& text, uint32_t number) {
  uint32_t tid = objAlloc(ctx, long(text.size() + 1), SS_TYPE_CELL);
  if (!tid) return;
  std::memcpy(ObjPtr(ctx, tid), text.c_str(), text.size() + 1);
  RtNameRec rec{tid, number};
  zWriteArray(ctx, bucket, -1, &rec);
}

}  // namespace

int mksharedRtName(SSX* ctx, const char* feed, const char* item) {
  std::string text = std::string(feed) + "*" + item;
  uint32_t bucket = rtBucket(ctx, text);
  int n = zSizeArray(ctx, bucket);
  for (int i = 0; i < n; ++i) {
    RtNameRec rec;
    zReadArray(ctx, bucket, nullptr, i, &rec);
    const char* t = static_cast<const char*>(ObjPtr(ctx, rec.textId));
    if (t && text == t) return int(rec.item);
  }
  // A new item takes the next row of the real-time sheet.
  int number = zSizeArray(ctx, mkplate(ctx, SS_RT_SHEET));
  addRtName(ctx, bucket, text, uint32_t(number));
  return number;
}

int ssMakeSharedRtName(SSX* ctx, const char* text, int number) {
  std::string t(text);
  addRtName(ctx, rtBucket(ctx, t), t, uint32_t(number));
  return number;
}
