// The atom catalogue: each atom's body decoded field by field through the bounded
// reader and handed to its conversion handler. Atoms without an entry are passed
// over; so is an atom too short for the fields it is read by, and the document is
// then reported damaged.
#include <algorithm>
#include <vector>

#include "escher.h"
#include "kvbytes.h"
#include "pptstate.h"

namespace {

// Bytes left in the body after the cursor.
int left(const KvByteReader& in) { return int(in.remaining()); }
// Passes over up to n bytes the format leaves unused, as many as the body holds.
void skipUnused(KvByteReader& in, int n) { in.skip(std::min<size_t>(size_t(n), in.remaining())); }

PptDocumentAtom readDocumentAtom(KvByteReader& in) {
  PptDocumentAtom a;
  a.slideX = in.sle32();
  a.slideY = in.sle32();
  a.notesX = in.sle32();
  a.notesY = in.sle32();
  in.seek(32);
  a.slideCount95 = in.le32();
  a.fontBase95 = in.le32();
  return a;
}

// The paragraph properties of one run, in the order the mask gives them.
void readParaProperties(KvByteReader& in, PptParaRun& r) {
  const uint32_t m = r.mask;
  if (m & 0xF) r.bulletFlags = in.le16();
  if (m & 0x80) r.bulletChar = in.le16();
  if (m & 0x10) r.bulletFont = in.le16();
  if (m & 0x40) r.bulletSize = in.le16();
  if (m & 0x20) r.bulletColor = in.le32();
  if (m & 0x800) r.alignment = in.sle16();
  if (m & 0x1000) r.lineSpacing = in.sle16();
  if (m & 0x2000) r.spaceBefore = in.sle16();
  if (m & 0x4000) r.spaceAfter = in.sle16();
  if (m & 0x100) in.sle16();  // left margin
  if (m & 0x400) in.sle16();  // indent
  if (m & 0x8000) in.le16();  // default tab
  if (m & 0x100000) {
    // Tab stops: as many pairs as the count says and the body holds.
    const int count = in.le16();
    const int pairs = std::min(count, left(in) / 4);
    in.skip(size_t(pairs) * 4);
  }
  if (m & 0x10000) in.le16();   // font alignment
  if (m & 0xE0000) in.le16();   // wrap flags
  if (m & 0x200000) in.le16();  // text direction
}

void readCharProperties(KvByteReader& in, PptCharRun& r) {
  const uint32_t m = r.mask;
  if (m & 0xFFFF) r.style = in.le16();
  if (m & 0x10000) r.font = in.le16();
  if (m & 0x200000) in.le16();
  if (m & 0x400000) in.le16();
  if (m & 0x800000) in.le16();
  if (m & 0x20000) r.size = in.le16();
  if (m & 0x40000) r.color = in.le32();
  if (m & 0x80000) r.escapement = in.sle16();
}

// The PowerPoint 95 run lists of an ArrayElementAtom: each run a length, 16
// bytes passed over and its format, until the text is covered or the body ends.
template <typename Run, typename ReadFormat>
std::vector<Run> readRuns95(KvByteReader& in, int32_t textLength, ReadFormat readFormat) {
  std::vector<Run> runs;
  int64_t offset = 0;
  while (offset < textLength && left(in) >= 4) {
    Run r;
    const uint32_t length = in.le32();
    r.first = int32_t(offset);
    skipUnused(in, 16);
    if (left(in) < 4) break;
    readFormat(in, r);
    r.count = int32_t(std::min<int64_t>(length, textLength - offset));
    offset += length;
    runs.push_back(r);
    if (length == 0) break;
  }
  return runs;
}

// 24 bytes: font, size, a word, the style, the colour, two words and a flag word.
void readCharFormat95(KvByteReader& in, PptCharRun95& r) {
  r.font = in.sle16();
  r.size = in.sle16();
  in.sle32();
  r.style = in.le16();
  r.color = in.le32();
  in.sle32();
  in.sle32();
  in.le16();
}

// 52 bytes: the packed flags (regrouped: bits 0-1 to 6-7, 2 to 4, 4-5 to 2-3, 6
// to 0), the bullet colour and character, the indent and the bullet size, nine
// words and four bytes.
void readParaFormat95(KvByteReader& in, PptParaRun95& r) {
  const uint8_t f = in.u8();
  in.u8();
  r.flags = uint8_t(((f & 0x03) << 6) | ((f & 0x04) << 2) | ((f & 0x30) >> 2) | ((f & 0x40) >> 6));
  r.bulletColor = in.le32();
  in.le16();
  r.indent = in.sle16();
  in.sle16();
  skipUnused(in, 9 * 4 + 4);
}

}  // namespace

std::string pptCStringText(const char* body, int length, int version) {
  if (version == 7) return std::string(body, size_t(std::max(length, 0)));
  std::string out;
  const size_t n = size_t(std::max(length, 0) / 2);
  for (int i = 0; i < length && out.size() < n; ++i) {
    const auto c = static_cast<unsigned char>(body[i]);
    if (c == 0) continue;
    out.push_back(char(c));
    if (c < 32) ++i;
  }
  return out;
}

// The runs of a StyleTextPropAtom: paragraph runs until the text is covered,
// then character runs the same way. A run's count includes the paragraph end
// that follows the text, so a run is clipped to the text; a run the body cannot
// hold is not kept.
void pptReadStyleRuns(KvByteReader& in, int32_t textLength, uint32_t, std::vector<PptParaRun>& paras,
                      std::vector<PptCharRun>& chars) {
  int64_t covered = 0;
  while (covered < textLength && left(in) >= 10) {
    PptParaRun r;
    r.first = int32_t(covered);
    const uint32_t count = in.le32();
    r.indentLevel = in.le16();
    r.mask = in.le32();
    readParaProperties(in, r);
    r.count = int32_t(std::min<int64_t>(count, textLength - covered));
    covered += count;
    paras.push_back(r);
    if (count == 0) break;
  }
  covered = 0;
  while (covered < textLength && left(in) >= 8) {
    PptCharRun r;
    r.first = int32_t(covered);
    const uint32_t count = in.le32();
    r.mask = in.le32();
    readCharProperties(in, r);
    r.count = int32_t(std::min<int64_t>(count, textLength - covered));
    covered += count;
    chars.push_back(r);
    if (count == 0) break;
  }
}

std::vector<PptMasterLevel> pptReadMasterLevels(KvByteReader& in, uint32_t textType) {
  const int count = std::min<int>(in.le16(), 5);
  std::vector<PptMasterLevel> levels;
  // One level record serves all levels: a level sets the properties its masks
  // name and keeps the others from the level before it.
  PptMasterLevel l;
  for (int i = 0; i < count && left(in) >= 8; ++i) {
    // The centred body, half body and quarter body (5, 7, 8) start each level
    // with an indent level word. The centred title (6) has nothing of its own
    // to set, yet the decks LibreOffice writes carry the word for it too: read
    // without it, its levels would be misread and the atom found too short.
    if (textType >= 5 && textType <= 8) l.para.indentLevel = in.le16();
    l.para.mask = in.le32();
    readParaProperties(in, l.para);
    l.chars.mask = in.le32();
    readCharProperties(in, l.chars);
    levels.push_back(l);
  }
  return levels;
}

PptRuler pptReadRuler(KvByteReader& in) {
  PptRuler r;
  r.mask = in.le32();
  if (r.mask & 0x02) r.levels = in.le16();
  if (r.mask & 0x01) r.defaultTab = in.le16();
  if (r.mask & 0x04) {
    const int count = std::min(int(in.le16()), left(in) / 4);
    for (int i = 0; i < count; ++i) {
      const int32_t position = in.le16();
      r.tabs.emplace_back(position, in.le16());
    }
  }
  for (int i = 0; i < 5; ++i) {
    if (r.mask & (0x08u << i)) r.margins[i] = in.le16();
    if (r.mask & (0x100u << i)) r.indents[i] = in.le16();
  }
  return r;
}

std::vector<PptNumbering> pptReadNumbering(KvByteReader& in) {
  std::vector<PptNumbering> entries;
  // An entry is kept only whole; one cut short ends the list, which still serves
  // the paragraphs before it.
  try {
    while (left(in) >= 12) {
      PptNumbering e;
      const uint32_t para = in.le32();
      if (para & 0x800000) in.le16();  // a picture bullet's reference
      bool autoNumber = false;
      if (para & 0x2000000) autoNumber = in.le16() != 0;
      if (para & 0x1000000) {
        e.scheme = in.le16();
        e.start = in.sle16();
      }
      e.numbered = autoNumber;
      if (in.le32() & 0x100000) in.le32();  // characters: the later format's run number
      const uint32_t other = in.le32();
      // Spelling, language, other language and direction, then the later format's
      // run number, then smart tags.
      for (uint32_t bit : {0x1u, 0x2u, 0x4u, 0x40u})
        if (other & bit) in.le16();
      if (other & 0x20) in.le32();
      if (other & 0x200) in.skip(size_t(in.le32()) * 4);
      entries.push_back(e);
    }
  } catch (const KvByteError&) {
  }
  return entries;
}

void pptAtom::processAtom() {
  if (!header || !info) return;
  KvByteReader in(getRecDataFromBuffer(), size_t(std::max(length, 0)));
  try {
    convertAtom(in);
  } catch (const KvByteError&) {
    info->damaged = true;
  }
}

void pptAtom::convertAtom(KvByteReader& in) {
  GE* ge = info->geState;
  CvtState* st = info->cvtState;
  char* body = getRecDataFromBuffer();
  switch (header->recType) {
    case kPptDocumentAtom:
      doDocumentAtom(ge, st, readDocumentAtom(in));
      break;
    case kPptSlidePersistAtom:
      in.seek(12);
      doSlidePersistAtom(ge, st, in.sle32());
      break;
    case kPptSlideAtom: {
      if (info->version == 7) {
        const uint32_t first = in.le32(), second = in.le32();
        doSlideAtom95(ge, st, first, second);
        int index = 0;
        if (ppt_get_slide_index(ge, st, &index)) pptReportStatusf(XLT("Reading Slide %d ..."), index);
      } else {
        const int32_t geometry = in.sle32();
        uint8_t placeholders[8];
        for (uint8_t& p : placeholders) p = in.u8();
        const uint32_t masterId = in.le32();
        in.le32();  // notes id
        const uint32_t flags = in.le16();
        doSlideAtom(ge, st, geometry, placeholders, masterId, flags);
        int index = 0;
        if (ppt_get_slide_index(ge, st, &index)) pptReportStatusf(XLT("Reading Slide %d ..."), index);
        else if (index == 1) pptReportStatus(XLT("Processing Title Master..."));
      }
      break;
    }
    case kPptNotesAtom: {
      if (info->version != 7) doNotesAtom(ge, st, in.sle32());
      int index = 0;
      if (ppt_get_notes_index(ge, st, &index)) pptReportStatusf(XLT("Reading Notes %d ..."), index);
      else pptReportStatus(XLT("Reading Notes..."));
      break;
    }
    case kPptOEPlaceholderAtom: {
      uint32_t placement = 0;
      int32_t id = 0, size = 0;
      if (info->version == 7) {
        id = in.u8();
        size = in.u8();
        in.le16();
        placement = in.le32();
      } else {
        placement = in.le32();
        id = in.u8();
        size = in.u8();
      }
      doOEPlaceholderAtom(ge, st, placement, id, size, parentType);
      break;
    }
    case kPptSSlideLayoutAtom:
      if (length == 12) {
        const int32_t geometry = in.sle32();
        uint8_t placeholders[8];
        for (uint8_t& p : placeholders) p = in.u8();
        doSSlideLayoutAtom(ge, st, geometry, placeholders);
      }
      break;
    case kPptArrayElementAtom:
      // The text of a PowerPoint 95 text container; the style runs of its other
      // instances are the run conversion's.
      if (header->recInstance == 53 && length > 0) doArrayElementAtom(ge, st, body, length, parentType);
      if (header->recInstance == 47)
        doStyleTextCharAtom95(ge, st, readRuns95<PptCharRun95>(in, pptGetActiveText(ge, st), readCharFormat95));
      if (header->recInstance == 48)
        doStyleTextParaAtom95(ge, st, readRuns95<PptParaRun95>(in, pptGetActiveText(ge, st), readParaFormat95));
      break;
    case kPptOESingleAtom:
      if (info->version == 7 && length >= 44) {
        int32_t m[21] = {};
        for (int i : {0, 1, 2, 3}) m[i] = in.u8();
        m[4] = int32_t(in.le32());
        m[5] = int32_t(in.le32());
        m[6] = in.u8();
        m[7] = in.u8();
        in.le16();
        m[8] = in.sle32();
        m[10] = int32_t(in.le32());
        m[11] = int32_t(in.le32());
        m[12] = in.u8();
        m[13] = in.u8();
        m[14] = int32_t(in.le32());
        in.le16();
        m[15] = in.sle32();
        m[16] = in.sle32();
        doOESingleAtom(ge, st, m);
      }
      break;
    case kPptOEShapeAtom:  // an object reference in PowerPoint 97
      if (info->version != 7 && length >= 4) doExObjRefAtom(ge, st, in.le32());
      if (info->version == 7 && length >= 28) {
        const int32_t kind = in.sle32();
        in.seek(12);
        const int32_t left = in.sle32(), top = in.sle32(), right = in.sle32(), bottom = in.sle32();
        doOEShapeAtom(ge, st, parentType, kind,
                      Extent{ppt_convert_xcoord95(left), ppt_convert_ycoord95(top), ppt_convert_xcoord95(right),
                             ppt_convert_ycoord95(bottom)});
      }
      break;
    case kPptOEPolyAtom:
      if (length >= 16) {
        const int32_t left = in.sle32(), top = in.sle32(), right = in.sle32(), bottom = in.sle32();
        doOEPolyAtom(ge, st, Extent{left, top, right, bottom}, parentType);
      }
      break;
    case kPptGPointArray:
      if (info->version == 7 && length >= 2) {
        // The count is cut to the points the body holds.
        const int n = std::min<int>(std::max<int>(in.sle16(), 0), (length - 2) / 8);
        std::vector<Point> points(static_cast<size_t>(n));
        for (Point& p : points) {
          const int32_t x = int32_t(in.le32());
          p = {ppt_convert_coord(ge, st, x), ppt_convert_coord(ge, st, int32_t(in.le32()))};
        }
        doGPointArray(ge, st, points, parentType);
      }
      break;
    case kPptCString: {
      const uint32_t instance = info->version == 7 ? header->recInstance : header->recInstance / 16;
      const std::string text = pptCStringText(body, length, info->version);
      // A program tag's name says what its data is.
      if (parentType == kPptProgBinaryTag) info->scratch.tagName = text;
      doCString(ge, st, text, getPrevType(), parentType, instance);
      break;
    }
    case kPptBinaryTagData: {
      // The later format's extension of a shape's text: the numbering of its
      // paragraphs, in the StyleTextProp9Atom among its records; the document's
      // gives the numbering of the slide lists' texts, each after a header naming
      // the slide and the text's place in its list.
      if (parentType != kPptProgBinaryTag || info->scratch.tagName != "___PPT9") break;
      // Each record's header: its instance, type and length, when the body holds it.
      const auto next = [&in](uint32_t& instance, uint16_t& type, uint32_t& n) {
        if (left(in) < 8) return false;
        instance = in.le16() >> 4;
        type = in.le16();
        n = in.le32();
        return n <= uint32_t(left(in));
      };
      uint32_t instance = 0, n = 0;
      uint16_t type = 0;
      while (next(instance, type, n)) {
        in.pushLimit(n);
        if (type == kPptStyleTextProp9Atom) info->scratch.numbering = pptReadNumbering(in);
        if (type == kPptOutlineTextProps9) {
          std::pair<int32_t, int32_t> text{-1, -1};
          while (next(instance, type, n)) {
            in.pushLimit(n);
            if (type == kPptOutlineTextPropsHeader9 && n >= 4) text = {in.sle32(), int32_t(instance)};
            if (type == kPptStyleTextProp9Atom && text.first >= 0)
              info->scratch.outlineNumbering[text] = pptReadNumbering(in);
            in.skip(size_t(left(in)));
            in.popLimit();
          }
        }
        in.skip(size_t(left(in)));
        in.popLimit();
      }
      break;
    }
    case kPptRecolorInfoAtom:
      if (length >= 12) {
        PptRecolorInfo r;
        r.flags = in.le16() & 0x803F;
        r.colorCount = in.le16();
        r.fillCount = in.le16();
        for (uint16_t& m : r.more) m = in.le16();
        // The counts are signed; entries beyond the body are not there.
        const int stated = std::max(0, int(int16_t(r.colorCount)) + int16_t(r.fillCount));
        const int n = std::min(stated, (length - 12) / 44);
        r.entries.resize(size_t(n));
        const auto high = [&in] { return uint16_t(in.le16() >> 8); };
        for (PptRecolorEntry& e : r.entries) {
          uint16_t* v = e.slot;
          v[0] = in.le16();
          for (int i = 1; i <= 3; ++i) v[i] = high();
          v[4] = in.le16();
          v[5] = in.le16();
          if (v[5] == 0) {
            for (int i = 6; i <= 8; ++i) v[i] = high();
            in.skip(26);
          } else {
            v[6] = in.le16();
            for (int i = 7; i <= 9; ++i) v[i] = high();
            v[10] = in.le16();
            for (int i = 11; i <= 16; ++i) v[i] = high();
            v[17] = in.le16();
            v[18] = in.u8();
            in.skip(7);
          }
        }
        doRecolorInfoAtom(ge, st, &r, 0, nullptr);
      }
      break;
    case kPptExOleObjAtom: {
      uint32_t words[6];
      for (uint32_t& w : words) w = in.le32();
      doExOleObjAtom(ge, st, words);
      break;
    }
    case kPptSlideNumberMCAtom:  // PowerPoint 95's meta-character atom: not a field
      if (info->version != 7) doSlideNumberMCAtom(ge, st);
      break;
    case kPptDateTimeMCAtom:
    case kPptGenericDateMCAtom:
    case kPptHeaderMCAtom:
    case kPptFooterMCAtom: {
      using FieldFn = void (*)(GE*, CvtState*);
      static constexpr FieldFn fields[] = {doDateTimeMCAtom, doGenericDateMCAtom, doHeaderMCAtom, doFooterMCAtom};
      fields[header->recType - kPptDateTimeMCAtom](ge, st);
      break;
    }
    case kPptHeadersFootersAtom:
      if (length >= 4) {
        const int32_t format = in.sle16();
        const uint32_t f = in.le16();
        const uint32_t settings[8] = {f & 1, (f >> 1) & 1, uint32_t(format), (f >> 2) & 1,
                                      (f >> 3) & 1, (f >> 4) & 1, (f >> 5) & 1, 0};
        doHeadersFootersAtom(ge, st, settings);
      }
      break;
    case kPptColorSchemeAtom:
      if (length >= 32) {
        uint32_t rgb[8];
        for (uint32_t& c : rgb) c = in.le32() & 0xFFFFFF;
        // The scheme in use was given to the template before the walk; a master
        // met without one found gives its first scheme.
        const bool master = parentType == kPptMainMaster || parentType == kPptScheme95;
        doColorSchemeAtom(ge, st, rgb, parentType, master && !info->schemeFound ? 1 : 0);
        if (master) info->schemeFound = 1;
      }
      break;
    case kPptSlideViewInfoAtom:
      doSlideViewInfoAtom(ge, st, in.u8() != 0);
      break;
    case kPptTextHeaderAtom:
      doTextHeaderAtom(ge, st, in.sle32(), parentType);
      break;
    case kPptTextCharsAtom: {
      if (info->version == 7) break;  // the text-info atom of PowerPoint 95
      std::u16string text(size_t(length / 2), u'\0');
      for (char16_t& c : text) c = in.le16();
      doTextCharsAtom(ge, st, text.data(), int(text.size()), parentType);
      break;
    }
    case kPptTextBytesAtom:
      doTextBytesAtom(ge, st, body, length, parentType);
      break;
    case kPptStyleTextPropAtom: {
      std::vector<PptParaRun> paras;
      std::vector<PptCharRun> chars;
      pptReadStyleRuns(in, pptGetActiveText(ge, st), parentType, paras, chars);
      doStyleTextParaAtom(ge, st, paras, parentType);
      doStyleTextCharAtom(ge, st, chars, parentType);
      break;
    }
    case kPptFontEntityAtom: {
      char16_t name[33] = {};
      int n = 0;
      if (info->version == 7) {
        in.seek(28);
        for (; n < 32; ++n) name[n] = in.u8();
        n = int(std::find(name, name + 32, u'\0') - name);
      } else {
        for (; n < 32; ++n) {
          name[n] = in.le16();
          if (!name[n]) break;
        }
      }
      doFontEntityAtom(ge, st, name, n);
      break;
    }
    case kPptTxMasterStyleAtom:
      doTxMasterStyleAtom(ge, st, header->recInstance / 16, pptReadMasterLevels(in, header->recInstance / 16));
      break;
    case kPptOutlineTextRefAtom:
      doOutlineTextRefAtom(ge, st, in.sle32());
      break;
    case kPptTextRulerAtom:
      doTextRulerAtom(ge, st, pptReadRuler(in));
      break;
    case kPptDefaultRulerAtom:
      doDefaultRulerAtom(ge, st, pptReadRuler(in));
      break;
    case kPptClientAnchor:
      if (length >= 16) {
        const int32_t top = in.sle32(), left = in.sle32(), right = in.sle32(),
                      bottom = in.sle32();
        doAnchorAtom(ge, st, left, top, right, bottom);
      } else {
        const int32_t top = in.sle16(), left = in.sle16(), right = in.sle16(),
                      bottom = in.sle16();
        doAnchorAtom(ge, st, left, top, right, bottom);
      }
      break;
    case kPptChildAnchor: {
      const int32_t left = in.sle32(), top = in.sle32(), right = in.sle32(),
                    bottom = in.sle32();
      doAnchorAtom(ge, st, left, top, right, bottom, true);
      break;
    }
    case kPptDRAWSp: {
      const int32_t id = in.sle32();
      const uint32_t flags = in.le32();
      doDRAWSp(ge, st, int32_t(header->recInstance / 16), id, flags);
      break;
    }
    case kPptCorePictAtom:
      if (info->version == 7) {
        in.seek(4);
        const int32_t left = in.sle32(), top = in.sle32(), right = in.sle32(),
                      bottom = in.sle32();
        const Extent r{ppt_convert_xcoord95(left), ppt_convert_ycoord95(top), ppt_convert_xcoord95(right),
                       ppt_convert_ycoord95(bottom)};
        info->pictures95.emplace_back(r, std::vector<char>{});
      }
      break;
    case kPptMetaFile:
      if (!info->pictures95.empty()) info->pictures95.back().second.assign(body, body + length);
      break;
    case kPptPictReferenceAtom: {
      // References count from 2.
      const uint32_t r = in.le32();
      if (info->version == 7 && r >= 2 && r - 2 < info->pictures95.size())
        doPictReferenceAtom(ge, st, info->pictures95[r - 2].first, info->pictures95[r - 2].second);
      break;
    }
    case kPptDRAWSpgr: {
      const int32_t left = in.sle32(), top = in.sle32(), right = in.sle32(),
                    bottom = in.sle32();
      doDRAWSpgr(ge, st, left, top, right, bottom);
      break;
    }
    case kPptDRAWBSE: {
      PptBlipStoreEntry e;
      in.u8();  // the picture types for Windows and the Macintosh
      in.u8();
      for (uint8_t& b : e.uid) b = in.u8();
      in.le16();  // tag
      in.le32();  // size
      e.refCount = in.le32();
      doDRAWBSE(ge, st, e);
      break;
    }
    case kPptDRAWOPT:
      // Applied when the shape's objects are made.
      info->optBuffer.assign(body, body + length);
      break;
    default:
      processUnknown(body);
      break;
  }
}
