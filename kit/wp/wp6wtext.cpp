// Text, fonts and attributes of the WordPerfect 6 writer: characters and blanks,
// font face and size codes against the fixed font descriptors, text colour, the
// attribute on and off codes, and the attribute and column state kept around
// nested text.
#include <algorithm>
#include <cstring>

#include "ominternal.h"
#include "towp6.h"
#include "vdkit.h"
#include "vdunits.h"
#include "wp6w.h"

namespace {

// Descriptor packet ID by the stream's font family (index 0 to 15).
constexpr uint8_t wp6FontMap[16] = {0, 14, 4, 5, 4, 10, 13, 9, 6, 6, 9, 9, 9, 12, 11, 7};
// Character-width factor by descriptor ID 4 to 14.
constexpr int charWidthMap[11] = {101, 139, 70, 105, 209, 105, 105, 105, 87, 115, 93};

// Attribute kinds and their WordPerfect attribute numbers.
enum AttrKind { ATTR_ITALIC = 1, ATTR_BOLD = 2, ATTR_SHADOW = 4, ATTR_OUTLINE = 5, ATTR_UNDER = 6,
                ATTR_DUNDER = 7, ATTR_STRIKE = 8, ATTR_REDLINE = 9, ATTR_SUPER = 10, ATTR_SUB = 11 };
constexpr uint8_t wp6FontAttrs[12] = {0, 8, 12, 0, 9, 7, 14, 11, 13, 10, 5, 6};

enum : int { REC_FONTATTR = 0x10, REC_SUPERSUB = 0x30, REC_UNDERSCR = 0xB0, REC_STRIKOUT = 0xB1,
             REC_MARKINS = 0xD3, REC_MARKDEL = 0xD4 };

bool InGraphicText() { return om.status & kOmGraphicText; }

int DescriptorId(OmFont* font) {
  if (font->family == 16) font->family = 1;
  if (font->family == 0) return 0;
  return font->family < 16 ? wp6FontMap[font->family] : 9;
}

void WriteAttrCode(bool on, int kind) {
  uint8_t code = on ? 0xF2 : 0xF3;
  const uint8_t attr[3] = {code, uint8_t(wp6FontAttrs[kind] & 0x1F), code};
  Om_PutOutBlock(3, attr);
}

// The flag of an attribute kind that a record selects, or null.
uint8_t* AttrFlag(int kind, int code, int value) {
  switch (kind) {
    case ATTR_ITALIC: return &wp6w.italicOn;
    case ATTR_BOLD: return &wp6w.boldOn;
    case ATTR_SHADOW: return &wp6w.shadowOn;
    case ATTR_OUTLINE: return &wp6w.outlineOn;
    case ATTR_SUPER: return &wp6w.supScriptOn;
    case ATTR_SUB: return &wp6w.subScriptOn;
    case ATTR_UNDER: return code == REC_UNDERSCR && value == 3 ? &wp6w.underDashOn : &wp6w.underOneOn;
    case ATTR_DUNDER: return &wp6w.underTwoOn;
    case ATTR_STRIKE: return &wp6w.strikeOn;
    case ATTR_REDLINE: return &wp6w.markinsOn;
  }
  return nullptr;
}

// The attribute kind of a record and value; 0 none.
int AttrKindOf(int code, int value, bool on) {
  switch (code) {
    case REC_FONTATTR:
      switch (value) {
        case 1: case 3: return ATTR_ITALIC;
        case 2: return ATTR_BOLD;
        case 4: return ATTR_SHADOW;
        case 5: return ATTR_OUTLINE;
      }
      return 0;
    case REC_SUPERSUB:
      if (value == 1 || value == 2 || value == 4 || value == 6) return ATTR_SUPER;
      if (value == 3 || value == 5 || value == 7) return ATTR_SUB;
      return 0;
    case REC_UNDERSCR:
      if (value == 1 || value == 3) return ATTR_UNDER;
      return value == 2 ? ATTR_DUNDER : 0;
    case REC_STRIKOUT: return value || !on ? ATTR_STRIKE : 0;
    case REC_MARKINS: return value || !on ? ATTR_REDLINE : 0;
  }
  return 0;
}

void SwitchAttr(int value, int code, bool on) {
  if (code == REC_FONTATTR && value == 3) {
    // The bold half of bold italic.
    if ((on ? !wp6w.boldOn : wp6w.boldOn) && (om.status & (OMS_PARA_OPEN | OMS_NO_TEXT_YET)))
      WriteAttrCode(on, ATTR_BOLD);
    wp6w.boldOn = on;
  }
  int kind = AttrKindOf(code, value, on);
  uint8_t* flag = AttrFlag(kind, code, value);
  if (!flag) return;
  if ((om.status & OMS_NO_TEXT_YET) && bool(*flag) == on) return;
  WriteAttrCode(on, kind);
  *flag = on;
  if (!on && kind == ATTR_UNDER && flag == &wp6w.underOneOn) wp6w.underTwoOn = 0;
}

uint8_t* AttrFlags(int i) {
  uint8_t* flags[11] = {&wp6w.boldOn, &wp6w.italicOn, &wp6w.shadowOn, &wp6w.outlineOn, &wp6w.underOneOn,
                        &wp6w.underTwoOn, &wp6w.underDashOn, &wp6w.strikeOn, &wp6w.markinsOn,
                        &wp6w.supScriptOn, &wp6w.subScriptOn};
  return flags[i];
}

}  // namespace

// ---- Characters ----------------------------------------------------------------

void Towp6::OmWriteTextChar(int byte) {
  if (om.status & OMS_FORMAT_CONTENT) return;
  if (byte == ' ') {
    OmWriteSpace();
    return;
  }
  Om_PutOutCh(byte & 0xFF);
}

// Blanks come inside the runs as soft spaces. A blank that ends a line is a soft
// return here, not a blank: the run stops before it, and the manager then
// handles it on its own (OmWriteSoftRtn), the position following as it would.
bool Towp6::OmBlanksAsText(int32_t* extra) {
  *extra = 0;
  return true;
}

size_t Towp6::OmWriteTextRun(const uint8_t* text, size_t length) {
  if (om.status & OMS_FORMAT_CONTENT) return 0;
  const uint8_t* blank = static_cast<const uint8_t*>(memchr(text, ' ', length));
  if (!blank) {
    Om_PutOutBlock(int(length), text);
    return length;
  }
  // The positions as the manager moves them: each character by its width, each
  // blank by 42/61 of the character unit; past the limit a blank ends the line.
  const int32_t unit = om.charUnit, blankAdvance = int32_t(long(unit) * 42 / 61);
  static int32_t advanceUnit = 0;
  static long advance[128];
  if (unit != advanceUnit) {
    for (int c = 0; c < 128; ++c) advance[c] = long(omCharWidth(c)) * unit / 61;
    advanceUnit = unit;
  }
  const long limit = long(om.rightLimit) + 4L * unit;
  const bool callout = om.status & OMS_CALLOUT_TEXT;
  int32_t position = om.position;
  uint8_t out[256];
  size_t n = 0, i = 0;
  for (; i < length; ++i) {
    uint8_t c = text[i];
    if (c == ' ') {
      position += blankAdvance;
      if (position > limit && !callout) break;
      c = 0x80;
    } else {
      position = int32_t(uint32_t(position) + uint32_t(int32_t(advance[c & 0x7F])));
    }
    out[n++] = c;
    if (n == sizeof out) {
      Om_PutOutBlock(int(n), out);
      n = 0;
    }
  }
  if (n) Om_PutOutBlock(int(n), out);
  return i;
}

void Towp6::OmWriteSpace() { Om_PutOutCh(0x80); }

void Towp6::OmWriteSoftRtn() {
  if (om.status & OMS_CALLOUT_TEXT) return;
  Om_PutOutCh(0xCF);
}

// ---- Fonts -------------------------------------------------------------------------

void Towp6::OmFontSize(int value) {
  long unit = srcUnits[1];
  long size;
  if (unit == 985) {
    // Pitch: characters per inch times ten.
    if (value <= 0) return;
    size = ((12000 / value) + 5) / 10 * 100;
  } else if (unit == 7200) {
    size = value;
  } else if (unit > 0) {
    // Sizes in other units (points, twips) are not lost but converted.
    size = VdConvertValue(value, unit, 7200);
  } else {
    return;
  }
  size = std::clamp(size, 400L, 7200L);
  om.requestedFont.size = int32_t(size);
  om.tabSlack = int32_t(size * 3 / 50);
  if (Progname == 8) om.charUnit = int32_t(size / 6);
}

static void Owp6WriteFontSize(OmFont* font, int id) {
  uint16_t ids[1] = {uint16_t(id)};
  uint16_t half = uint16_t(font->size / 2);
  // In graphic text the size is given for both axes as well.
  uint16_t values[6] = {half, 0, uint16_t(id - 4), 600, half, half};
  Wp6WriteShortsCode(0xD4, 0x1B, 0x80, values, InGraphicText() ? 6 : 4, ids, 1);
  if (id >= 4 && id <= 14) om.charUnit = int32_t(long(charWidthMap[id - 4]) * font->size / 1000);
  wp6w.writtenSize = font->size;
}

void Towp6::OmWriteFontDef(OmFont* font) {
  int id = DescriptorId(font);
  Wp6Packet* packet = Owp6hPacketAt(id);
  if (!packet) {
    ReportError(9);
    return;
  }
  if (strcmp(font->name, wp6w.writtenFace) != 0 || InGraphicText()) {
    ++packet->useCount;
    uint16_t ids[1] = {uint16_t(id)};
    uint16_t values[4] = {600, 0, uint16_t(id - 4), 600};
    if (InGraphicText()) {
      // Graphic text carries the whole descriptor of its face after the values.
      const Wp6FontDesc& face = id >= 4 && id <= 14 && id != 8 ? kWp6Fonts[id - 4] : kWp6Fonts[10];
      int size = face.nameLength + 45;
      Om_PutOutCh(0xD4);
      Om_PutOutCh(0x1A);
      Om_PutOutShort(1, unsigned(size));
      Om_PutOutCh(0x80);
      Om_PutOutCh(1);
      Om_PutOutShort(1, ids[0]);
      Om_PutOutShort(1, 8);
      for (uint16_t v : values) Om_PutOutShort(1, v);
      const Wp6FontDesc* kept = wp6w.currentFont;
      Owp6fWriteDesiredFont(face);
      wp6w.currentFont = kept;
      Om_PutOutShort(1, unsigned(size));
      Om_PutOutCh(0xD4);
      if (om.graphic) Owp6grWriteTextAttrs(om.graphic->fill);
    } else {
      Wp6WriteShortsCode(0xD4, 0x1A, 0x80, values, 4, ids, 1);
    }
    snprintf(wp6w.writtenFace, sizeof wp6w.writtenFace, "%s", font->name);
  }
  if (font->size > 0 && font->size != wp6w.writtenSize) {
    ++packet->useCount;
    Owp6WriteFontSize(font, id);
  }
}

void Towp6::OmWriteTextColor(OmFont* font) {
  Wp6CodeBegin(0xD4, 0x18, 0, 3);
  for (int i = 0; i < 3; ++i) Om_PutOutCh(font->colour[i]);
  Wp6CodeEnd(0xD4, 0, 3);
}

void Towp6::OmWriteColor(uint32_t roles, OmColourEntry* entry) {
  if (roles & 0x04000000u)
    for (int i = 0; i < 3; ++i) om.requestedFont.colour[i] = entry->rgb[i];
}

// ---- Attributes ---------------------------------------------------------------------

int Towp6::OmSetFontAttr(int value, int code) {
  switch (code) {
    case REC_FONTATTR: case REC_SUPERSUB: case REC_UNDERSCR: case REC_STRIKOUT: case REC_MARKINS: case REC_MARKDEL:
      // A paragraph format keeps no attributes; a character format is made of them.
      return Om_IsInCodeBlock(FORMDEF, 0) && !(om.modeFlags & OMM_CFMT_DEF) ? 0 : value;
  }
  return value;
}

void Towp6::OmStartFontAttr(int value, int code) { SwitchAttr(value, code, true); }

void Owp6fWriteFontAttrsOn(const OmFont& font) {
  if (font.attribute != kOmAttrUnset && font.attribute > 0) SwitchAttr(font.attribute, REC_FONTATTR, true);
  if (font.underline != kOmUnset8 && font.underline) SwitchAttr(font.underline, REC_UNDERSCR, true);
  if (font.strikeOut != kOmUnset8 && font.strikeOut) SwitchAttr(font.strikeOut, REC_STRIKOUT, true);
  if (font.script != kOmUnset8 && font.script) SwitchAttr(font.script, REC_SUPERSUB, true);
}
void Towp6::OmEndFontAttr(int value, int code) { SwitchAttr(value, code, false); }

int Towp6::OmSetUnderlineMode(int value) {
  Wp6CodeBegin(0xD4, value == 23 || value == 24 ? 2 : 3, 0, 1);
  Om_PutOutCh(value == 23 || value == 25 ? 1 : 0);
  Wp6CodeEnd(0xD4, 0, 1);
  return value;
}

// ---- Nested text ---------------------------------------------------------------------

void Towp6::OmSaveState(int mode) {
  if (wp6w.fontNest < 16) {
    for (int i = 0; i < 11; ++i) {
      wp6w.fontAttrNest[wp6w.fontNest][i] = *AttrFlags(i);
      if (mode == 1) *AttrFlags(i) = 0;
    }
    ++wp6w.fontNest;
  }
  wp6w.colState[wp6w.wp6ColsNdx][0] = wp6w.wp6InCols;
  wp6w.colState[wp6w.wp6ColsNdx][1] = wp6w.wp6InNewsCols;
  if (mode == 1) wp6w.wp6InCols = wp6w.wp6InNewsCols = 0;
  if (wp6w.wp6ColsNdx < 15) ++wp6w.wp6ColsNdx;
}

void Towp6::OmRestoreState() {
  if (wp6w.fontNest > 0) {
    --wp6w.fontNest;
    for (int i = 0; i < 11; ++i) *AttrFlags(i) = wp6w.fontAttrNest[wp6w.fontNest][i];
  }
  if (wp6w.wp6ColsNdx > 0) {
    --wp6w.wp6ColsNdx;
    wp6w.wp6InCols = wp6w.colState[wp6w.wp6ColsNdx][0];
    wp6w.wp6InNewsCols = wp6w.colState[wp6w.wp6ColsNdx][1];
  }
}
