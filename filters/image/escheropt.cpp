// The Office-drawing property table: which ids may stand where, and what each
// handled id records in the shape's property record.
#include "escher.h"

namespace {

// Both ends are inclusive. Several ranges may share one group, and an id in the gap between them
// belongs to none: 0x0080 and 0x00BF are both group 2, but 0x0090 is in no group.
struct IdRange {
  int16_t first, last;
  int8_t group;
};

// The property groups of the published format, each one or more id ranges. The
// geometry group runs on to 0x0159: connection sites, handles, guides and the
// inscribed rectangle stand between the adjust values and the fill, and a
// custom shape (a triangle, a freeform) carries them before its fill and line.
constexpr IdRange kGroups[] = {
    {0x0004, 0x0004, 0},  {0x0077, 0x007F, 1},  {0x0080, 0x008B, 2},  {0x00BB, 0x00BF, 2},
    {0x00C0, 0x00C5, 3},  {0x00F0, 0x00FF, 3},  {0x0100, 0x0111, 4},  {0x013C, 0x013F, 4},
    {0x0140, 0x0159, 5},  {0x017A, 0x017F, 5},  {0x0180, 0x019C, 6},  {0x01BB, 0x01BF, 6},
    {0x01C0, 0x01D7, 7},  {0x01FB, 0x01FF, 7},  {0x0200, 0x0211, 8},  {0x023E, 0x023F, 8},
    {0x0240, 0x024B, 9},  {0x027F, 0x027F, 9},  {0x0280, 0x0288, 10}, {0x02BC, 0x02BF, 10},
    {0x02C0, 0x02DA, 11}, {0x02FB, 0x02FF, 11}, {0x0301, 0x0301, 12}, {0x0303, 0x0306, 12},
    {0x033A, 0x033C, 12}, {0x033E, 0x033F, 12}, {0x0340, 0x0345, 13}, {0x0379, 0x037F, 13},
    {0x0380, 0x0388, 14}, {0x03B9, 0x03BF, 14},
};

// Scans the table for the first range holding the id. The ranges do not overlap, so their order
// does not affect the result. Group 0 is a real group, so callers must test for a negative result,
// not for zero.
int groupOf(int32_t id) {
  for (const IdRange& r : kGroups)
    if (id >= r.first && id <= r.last) return r.group;
  return -1;
}

// The signed whole part of a 16.16 fixed-point value. The int16_t cast extends the sign:
// 0xFFA60000 gives -90, where a plain shift would give 65446.
int32_t high16(uint32_t v) { return int16_t(uint16_t(v >> 16)); }

// Bits 0-3 of a boolean property against their "use" bits 16-19.
bool usedEqual(uint32_t v) { return (v & 0xF) == ((v >> 16) & 0xF); }

}  // namespace

// Accepts a known id that does not fall below the previous one, or that falls back within the same
// group: 0x0181 after 0x01BF passes (both group 6), 0x0104 after 0x0181 does not. The id is not
// masked here, so one still carrying bit 14 or 15 matches no range.
int escher_validate_opt_pid(int32_t id, int32_t previous) {
  const int group = groupOf(id);
  if (group < 0) return 0;
  return id >= previous || groupOf(previous) == group ? 1 : 0;
}

// Stores one property and sets its bit in the matching bits field, so that shape creation can tell
// a given zero from an absent value. Every path returns 0, whether or not the id was handled.
int EscherProcessOPT(GE* ge, CvtState* st, int32_t id, uint32_t value, int isBlip, int isComplex) {
  EscherState* es = st->escher.state;
  if (!es || !es->opt) return 0;
  EscherOptRecord& o = *es->opt;
  // The top two bits of the 16-bit id are flags, which arrive here as isBlip and isComplex: 0x4104
  // becomes 0x0104.
  id &= 0x3FFF;
  const int32_t v = int32_t(value);
  const int32_t vh = high16(value);
  const bool picture = isBlip && !isComplex;
  // Ten adjust values map to slots 0 to 9. The given mark keeps escher_default_adjusts from
  // overwriting them, even when the value is 0.
  if (id >= 0x0147 && id <= 0x0150) {
    o.adjust[id - 0x0147] = v;
    o.adjustGiven[id - 0x0147] = 1;
    return 0;
  }
  switch (id) {
    case 0x0004:
      o.xform.flags |= kRotationPending;
      // Only whole degrees are kept, and a negative angle gains one turn: -90 becomes 270.
      o.xform.angle = vh < 0 ? vh + 360 : vh;
      break;
    case 0x0081: o.textBits |= 1u << 2, o.dxTextLeft = v; break;
    case 0x0082: o.textBits |= 1u << 3, o.dyTextTop = v; break;
    case 0x0083: o.textBits |= 1u << 4, o.dxTextRight = v; break;
    case 0x0084: o.textBits |= 1u << 5, o.dyTextBottom = v; break;
    case 0x0085: o.textBits |= 1u << 6, o.wrapText = v; break;
    case 0x0087: o.textBits |= 1u << 0, o.anchorText = v; break;
    case 0x0088: o.textBits |= 1u << 7, o.txflTextFlow = v; break;
    case 0x00BD: o.textBits |= 1u << 8, o.rotateText = v; break;
    case 0x00BF:
      o.textBits |= 1u << 9;
      o.fitShapeToText = v & 2;
      // Fitting the shape to its text also sets the anchor, replacing one stored earlier by
      // 0x0087. Slot 10 lies past the ten adjust ids and travels with the whole array when a
      // shape's data is filled.
      if (o.fitShapeToText) {
        o.adjust[10] = 1;
        o.textBits |= 1u << 0;
        o.anchorText = 1;
      }
      o.textBooleansSeen = 1;
      break;
    case 0x00C2: o.gtextBits |= kGtextAlign, o.gtextAlign = v; break;
    case 0x00C3: o.gtextBits |= kGtextSize, o.gtextSize = vh; break;
    case 0x0100:
    case 0x0101:
    case 0x0102:
    case 0x0103: o.pictureBits |= kPictureCrop, o.cropFrom[id - 0x0100] = int32_t(value); break;
    case 0x0104:
      o.pictureBits |= kPicturePib, o.pib = v;
      if (picture && es->hooks.readBlip) es->hooks.readBlip(ge, st, v);
      break;
    case 0x0106: o.pictureBits |= kPictureFlags, o.pibFlags = v; break;
    // freeForm takes 0 or 21600 for an edge whose bit is clear, so the bit matters as much as the
    // value.
    case 0x0140: o.geoBits |= kGeoLeft, o.geoLeft = v; break;
    case 0x0141: o.geoBits |= kGeoTop, o.geoTop = v; break;
    case 0x0142: o.geoBits |= kGeoRight, o.geoRight = v; break;
    case 0x0143: o.geoBits |= kGeoBottom, o.geoBottom = v; break;
    case 0x0180: o.fillBits |= kFillType, o.fillType = v; break;
    case 0x0181: o.fillBits |= kFillColor, o.fillColor = v; break;
    case 0x0182: o.fillBits |= kFillOpacity, o.fillOpacity = v; break;
    case 0x0183: o.fillBits |= kFillBackColor, o.fillBackColor = v; break;
    case 0x0186:
      if (picture && es->hooks.readFillBlip) {
        const int index = es->hooks.readFillBlip(ge, st, v);
        // A negative index means no picture; 0 is a valid one.
        if (index >= 0) o.fillBits |= kFillPicture, o.fillPicture = index;
      }
      break;
    case 0x0188: o.fillBits |= kFillBlipFlags, o.fillBlipFlags = v; break;
    case 0x018B: o.fillBits |= kFillAngle, o.fillAngle = v; break;
    case 0x018C: o.fillBits |= kFillFocus, o.fillFocus = v; break;
    // The flag is the lowest bit of the whole part, so 1.0 (0x00010000) gives 1 and 0.5
    // (0x00008000) gives 0; fillToGiven keeps the full value.
    case 0x018D: o.fillBits |= kFillToLeft, o.fillToLeft = vh & 1, o.fillToGiven[0] = v; break;
    case 0x018E: o.fillBits |= kFillToTop, o.fillToTop = vh & 1, o.fillToGiven[1] = v; break;
    case 0x018F: o.fillBits |= kFillToRight, o.fillToRight = vh & 1, o.fillToGiven[2] = v; break;
    case 0x0190: o.fillBits |= kFillToBottom, o.fillToBottom = vh & 1, o.fillToGiven[3] = v; break;
    case 0x0197: o.fillBits |= kFillShadeColors, o.fillShadeColors = v; break;
    case 0x019C: o.fillBits |= kFillShadeType, o.fillShadeType = v & 0xFF; break;
    // The four single booleans sit in the value in the reverse order of fillFlags: value bits 4,
    // 3, 2 and 1 go to flag bits 0, 1, 2 and 3. Each case masks out only its own flag.
    case 0x01BB: o.fillBits |= kFillFilled, o.fillFlags = (o.fillFlags & ~1u) | ((value >> 4) & 1); break;
    case 0x01BC: o.fillBits |= kFillHitTest, o.fillFlags = (o.fillFlags & ~2u) | (((value >> 3) & 1) << 1); break;
    case 0x01BD: o.fillBits |= kFillShape, o.fillFlags = (o.fillFlags & ~4u) | (((value >> 2) & 1) << 2); break;
    case 0x01BE: o.fillBits |= kFillUseRect, o.fillFlags = (o.fillFlags & ~8u) | (((value >> 1) & 1) << 3); break;
    case 0x01BF:
      o.fillBits |= kFillBooleans;
      // The flag is inverted: a clear bit 4 marks the shape as not filled, and
      // escher_create_object then makes no fill rectangle behind a picture.
      o.fillFlags = (value & 0x10) ? o.fillFlags & ~kFillFlagNotFilled : o.fillFlags | kFillFlagNotFilled;
      break;
    case 0x01C0: o.lineBits |= kLineColor, o.lineColor = v; break;
    case 0x01C2: o.lineBits |= kLineBackColor, o.lineBackColor = v; break;
    case 0x01C4: o.lineBits |= kLineType, o.lineType = v; break;
    case 0x01C5:
      if (picture && es->hooks.readFillBlip) {
        const int index = es->hooks.readFillBlip(ge, st, v);
        if (index >= 0) o.lineBits |= kLinePicture, o.linePicture = index;
      }
      break;
    case 0x01C7: o.lineBits |= kLineFillBlipFlags, o.lineFillBlipFlags = v; break;
    case 0x01CB: o.lineBits |= kLineWidth, o.lineWidth = v; break;
    case 0x01CE: o.lineBits |= kLineDashing, o.lineDashing = v; break;
    case 0x01D0: o.lineBits |= kLineStartArrow, o.lineStartArrowhead = v; break;
    case 0x01D1: o.lineBits |= kLineEndArrow, o.lineEndArrowhead = v; break;
    case 0x01FF: {
      o.lineBits |= kLineBooleans;
      const EscherObjectRecord* obj = st->escher.object;
      // For a frame, bit 3 alone decides; otherwise the low four bits must match their use bits. A
      // value of 0 thus removes a frame's line but keeps another shape's, while 0x00080000 removes
      // both.
      const bool off = obj && obj->frame ? !(value & 8) : !usedEqual(value);
      if (off) {
        o.lineFlags |= kLineFlagNoLine;
        // Arrowhead ids sort before this one, so their bits may already be set and are withdrawn
        // with the line.
        o.lineBits &= ~(kLineStartArrow | kLineEndArrow);
      } else {
        o.lineFlags &= ~kLineFlagNoLine;
      }
      break;
    }
    case 0x0201: o.shadowBits |= kShadowColor, o.shadowColor = v; break;
    case 0x0202: o.shadowBits |= kShadowHighlight, o.shadowHighlight = v; break;
    case 0x0205: o.shadowBits |= kShadowOffsetX, o.shadowOffsetX = v; break;
    case 0x0206: o.shadowBits |= kShadowOffsetY, o.shadowOffsetY = v; break;
    case 0x0207: o.shadowBits |= kShadowSecondX, o.shadowSecondOffsetX = v; break;
    case 0x0208: o.shadowBits |= kShadowSecondY, o.shadowSecondOffsetY = v; break;
    case 0x023E:
    case 0x023F:
      // A value whose "use" bits are all clear says nothing: the shadow stays off.
      o.shadowBits |= kShadowSwitch;
      // 0x00020002 turns the shadow on; 0x00020000 turns it off, since the used bit is clear.
      o.shadowOn = usedEqual(value) && ((value >> 16) & 0xF) ? 1 : 0;
      break;
    default: break;
  }
  return 0;
}
