/*
 * Turns the packed character property groups of Word 6/95 and Word 97 into a CHP, the formatting
 * of a text run. W6ConstructChp starts from a blank CHP and applies the run's own group, then the
 * piece's modifier; W8AddToChp layers a group onto whatever the CHP already holds. Both go through
 * ChpxPrl, which picks the walker by document version. Word 97 codes with an older counterpart are
 * translated first, so one switch serves both generations. Mask bits record which values were set
 * directly rather than left to the style.
 */
#include "w6chp.h"

#include <algorithm>
#include <cstring>

#include "kvbytes.h"
#include "w6global.h"

namespace {

// Ties a flag bit to the mask bit that marks it as set directly. The two bytes are chosen
// separately because they don't pair up: strike keeps its flag in flags2 but its mask in mask1.
struct Toggle {
  uint8_t CHP::*flags;
  uint8_t bit;
  uint8_t CHP::*mask;
  uint8_t maskBit;
};

// Below 0x80 the operand's bit 0; 0x80 (and other even values above) follows the
// style; an odd value from 0x81 on is the opposite of the base's.
void toggle(CHP* c, const CHP& base, const Toggle& t, unsigned b) {
  bool on;
  if (b < 0x80) {
    on = b & 1;
  } else if (b & 1) {
    // The opposite is taken from the base, not from the CHP being built, so repeating the property
    // doesn't flip it back. With a bold base, 0x81 clears the bold flag yet still sets its mask,
    // which makes the run explicitly not bold.
    on = !((base.*t.flags) & t.bit);
  } else {
    // Following the style means withdrawing both the value and its mask bit, undoing any earlier
    // direct setting in the same run.
    c->*t.flags &= static_cast<uint8_t>(~t.bit);
    c->*t.mask &= static_cast<uint8_t>(~t.maskBit);
    return;
  }
  c->*t.flags = static_cast<uint8_t>(on ? (c->*t.flags | t.bit) : (c->*t.flags & ~t.bit));
  c->*t.mask |= t.maskBit;
}

void setBit(uint8_t& flags, uint8_t bit, bool on) {
  flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
}

void setColourField(CHP* c, int shift, uint32_t width, unsigned value, uint8_t maskBit) {
  // Bits of the value beyond the field's width are dropped so they can't spill into a neighbour.
  // For shift 8 and width 5 the mask is 0x1F00: value 6 stores 0x0600, and 33 stores 0x0100.
  uint32_t m = ((1u << width) - 1) << shift;
  c->colour = (c->colour & ~m) | ((value << shift) & m);
  c->mask2 |= maskBit;
}

constexpr Toggle kBold{&CHP::flags1, CHP_BOLD, &CHP::mask1, CHPM_BOLD};
constexpr Toggle kItalic{&CHP::flags1, CHP_ITALIC, &CHP::mask1, CHPM_ITALIC};
constexpr Toggle kStrike{&CHP::flags2, CHP_STRIKE, &CHP::mask1, CHPM_STRIKE};
constexpr Toggle kSmallCaps{&CHP::flags1, CHP_SMALLCAPS, &CHP::mask1, CHPM_SMALLCAPS};
constexpr Toggle kCaps{&CHP::flags1, CHP_CAPS, &CHP::mask1, CHPM_CAPS};
constexpr Toggle kVanish{&CHP::flags1, CHP_VANISH, &CHP::mask1, CHPM_VANISH};
constexpr Toggle kEmboss{&CHP::flags3, CHP_EMBOSS, &CHP::mask1, CHPM_EMBOSS};
constexpr Toggle kImprint{&CHP::flags3, CHP_IMPRINT, &CHP::mask1, CHPM_IMPRINT};
constexpr Toggle kDStrike{&CHP::flags3, CHP_DSTRIKE, &CHP::mask2, CHPM_DSTRIKE};

// A word operand, or 0 when the walk gave the property fewer bytes: the group may
// end inside it.
uint16_t opWord(const uint8_t* op, int n) { return KvByteReader(op, static_cast<size_t>(n)).le16AtOr(0, 0); }

// The properties alike in both generations, by their Word 6/95 code.
bool applyCommon(CHP* c, const CHP& base, int w6code, const uint8_t* op, int n, bool w97) {
  auto u16 = [op, n]() { return opWord(op, n); };
  unsigned b = n >= 1 ? op[0] : 0;
  // The result tells the caller whether the code was handled here; false sends it on to the switch
  // for its own generation.
  switch (w6code) {
    case 65: setBit(c->flags1, CHP_RMARKDEL, b & 1); break;
    case 66: setBit(c->flags2, CHP_RMARK, b & 1); break;
    case 67: setBit(c->flags1, CHP_FLDVANISH, b & 1); break;
    // Word 97 keeps just the low byte of the word, so 0x0102 is stored as 2, while Word 6/95 keeps
    // all sixteen bits.
    case 69: c->ibstRMark = w97 ? static_cast<uint16_t>(u16() & 0xFF) : u16(); break;
    case 73:
      c->chsByte = static_cast<uint8_t>(b);
      // The word follows the first byte, so it needs three operand bytes; with fewer, chs keeps
      // its earlier value.
      if (n >= 3) c->chs = KvByteReader(op, 3).le16At(1);
      break;
    case 75: setBit(c->flags2, CHP_OLE2, b & 1); break;
    case 80: c->istd = u16(); break;
    case 83: {
      // The reset wipes every property applied so far, masks included, but the special flag has to
      // be read beforehand to survive it.
      bool special = c->flags2 & CHP_SPEC;
      *c = CHP{};
      if (special) c->flags2 = CHP_SPEC;
      break;
    }
    case 85: toggle(c, base, kBold, b); break;
    case 86: toggle(c, base, kItalic, b); break;
    case 87: toggle(c, base, kStrike, b); break;
    // Shadowed text has no set mask: once a run or its style shadows it, it stays.
    case 89: setBit(c->flags2, CHP_SHADOW, b & 1); break;
    case 90: toggle(c, base, kSmallCaps, b); break;
    case 91: toggle(c, base, kCaps, b); break;
    case 92: toggle(c, base, kVanish, b); break;
    case 93: c->ftc = u16(); break;
    case 94: setColourField(c, 13, 4, b, CHPM_KUL); break;
    case 95:
      // A zero size is ignored and leaves both the current size and its mask alone.
      if (b) {
        c->hps = static_cast<uint16_t>(b);
        c->mask2 |= CHPM_HPS;
      }
      break;
    case 96: c->dxaSpace = static_cast<int16_t>(u16()); break;
    case 97: c->lid = u16(); break;
    case 98: setColourField(c, 8, 5, b, CHPM_ICO); break;
    case 99:
      c->hps = u16();
      c->mask2 |= CHPM_HPS;
      break;
    case 101:
      // Word 6/95 has a single signed byte here, so it is sign-extended: 0xFA becomes -6. Word 97
      // has a full signed word.
      c->hpsPos = w97 ? static_cast<int16_t>(u16()) : static_cast<int16_t>(static_cast<int8_t>(b));
      c->mask2 |= CHPM_HPSPOS;
      break;
    case 104: setColourField(c, 0, 3, b, CHPM_ISS); break;
    // Any nonzero operand counts as on here, unlike the neighbouring flags, which look at bit 0
    // alone.
    case 117: setBit(c->flags2, CHP_SPEC, b != 0); break;
    case 118: setBit(c->flags2, CHP_OBJ, b & 1); break;
    default: return false;
  }
  return true;
}

// Drops direct settings by clearing values together with their masks, so the run falls back to its
// style. Size, font and position are left as they are.
void sprmDefault(CHP* c, bool w97) {
  c->flags1 &= static_cast<uint8_t>(~(CHP_BOLD | CHP_ITALIC | CHP_SMALLCAPS | CHP_CAPS | CHP_VANISH));
  c->flags2 &= static_cast<uint8_t>(~CHP_STRIKE);
  // These are the same two fields that setColourField writes at shifts 8 and 13; the three bits at
  // shift 0 stay.
  c->colour &= ~((31u << 8) | (15u << 13));
  c->mask1 &= static_cast<uint8_t>(~0x3F);
  c->mask2 &= static_cast<uint8_t>(~(CHPM_ICO | CHPM_KUL));
  if (w97) {
    c->flags3 = 0;
    c->mask1 = 0;
    c->mask2 &= static_cast<uint8_t>(~CHPM_DSTRIKE);
  }
}

// Word 97 codes of the common properties, as their Word 6/95 codes.
int w6CodeOf(int code) {
  switch (code) {
    case 0x0800: return 65;
    case 0x0801: return 66;
    case 0x0802: return 67;
    case 0x4804: return 69;
    case 0xEA08: return 73;
    case 0x080A: return 75;
    case 0x4A30: return 80;
    case 0x2A33: return 83;
    case 0x0835: return 85;
    case 0x0836: return 86;
    case 0x0837: return 87;
    case 0x0839: return 89;
    case 0x083A: return 90;
    case 0x083B: return 91;
    case 0x083C: return 92;
    case 0x4A3D: return 93;
    case 0x2A3E: return 94;
    case 0xEA3F: return 95;
    case 0x8840: return 96;
    // Two Word 97 codes share one older code, so whichever comes later in the group decides lid.
    case 0x4A41:
    case 0x486D: return 97;
    case 0x2A42: return 98;
    case 0x4A43: return 99;
    case 0x4845: return 101;
    case 0x2A48: return 104;
    case 0x0855: return 117;
    case 0x0856: return 118;
    // Zero is free to mean "no counterpart", since no property in applyCommon uses it.
    default: return 0;
  }
}

}  // namespace

void W6ChpxPrl(CHP* chp, const uint8_t* group, int length, const CHP* base) {
  if (!group || !length) return;
  const CHP zero{};
  const CHP& b = base ? *base : zero;
  W6WalkSprms(false, group, length, 1, [&](int code, const uint8_t* op, int n) {
    if (applyCommon(chp, b, code, op, n, false)) return true;
    switch (code) {
      case 68:  // a count byte, then the position
        if (n >= 5) chp->fcPic = KvByteReader(op, 5).le32At(1);
        // The run is marked special even when the operand was too short to give a position.
        chp->flags2 |= CHP_SPEC;
        break;
      case 74:  // a count byte, the font, the character
        if (n >= 4) {
          const KvByteReader r(op, 4);
          chp->ftcSym = r.le16At(1);
          chp->chSym = r.u8At(3);
        }
        chp->flags2 |= CHP_SPEC;
        break;
      case 82: sprmDefault(chp, false); break;
      case 110: chp->condHyphen = opWord(op, n); break;
      default: break;
    }
    return true;
  });
}

void W8ChpxPrl(CHP* chp, const uint8_t* group, int length, const CHP* base) {
  if (!group || !length) return;
  const CHP zero{};
  const CHP& b = base ? *base : zero;
  W6WalkSprms(true, group, length, 1, [&](int code, const uint8_t* op, int n) {
    // Translation is tried first; codes it doesn't know fall through to the switch of properties
    // handled for Word 97 alone.
    if (int w6 = w6CodeOf(code); w6 && applyCommon(chp, b, w6, op, n, true)) return true;
    unsigned v = n >= 1 ? op[0] : 0;
    switch (code) {
      case 0x6A03:
        if (n >= 4) chp->fcPic = KvByteReader(op, 4).le32At(0);
        chp->flags2 |= CHP_SPEC;
        break;
      case 0x6A09:
        if (n >= 4) {
          const KvByteReader r(op, 4);
          chp->ftcSym = r.le16At(0);
          // The character is a full word here, where the Word 6/95 form stores one byte; there is
          // no leading count byte either, so offsets start at 0.
          chp->chSym = r.le16At(2);
        }
        chp->flags2 |= CHP_SPEC;
        break;
      case 0x2A32: sprmDefault(chp, true); break;
      case 0x0858: toggle(chp, b, kEmboss, v); break;
      case 0x0854: toggle(chp, b, kImprint, v); break;
      case 0x2A53: toggle(chp, b, kDStrike, v); break;
      case 0x4A4F:
      case 0x4A50:
      // The three codes are consecutive, so the difference is the slot: 0x4A51 gives index 2.
      case 0x4A51: chp->rgftc[code - 0x4A4F] = opWord(op, n); break;
      case 0x480B: chp->w480B = opWord(op, n); break;
      default: break;  // skipped by its operand's length
    }
    return true;
  });
}

void ChpxPrl(FilterGlobal* g, CHP* chp, const uint8_t* group, int length, const CHP* base) {
  // Versions 0 and 1 share the Word 6/95 format. An unknown version is reported and no property is
  // applied.
  switch (GetWordVersion(g)) {
    case 0:
    case 1: W6ChpxPrl(chp, group, length, base); break;
    case 2: W8ChpxPrl(chp, group, length, base); break;
    default: W6Error(g, "Word Version could not determined in ChpxPrl");
  }
}

void W6ConstructChp(FilterGlobal* g, CHP* chp, const W6Chpx* chpx, const PieceEntry* piece, const CHP* base) {
  *chp = CHP{};
  // Marks the font slots as not yet set, with a value distinct from font index 0.
  for (uint16_t& f : chp->rgftc) f = 0xFFFF;
  const CHP zero{};
  const CHP* b = base ? base : &zero;
  // The length is capped by the bytes actually held: a stated length of 10 with 6 bytes stored
  // walks 6.
  if (chpx && chpx->length && !chpx->group.empty())
    ChpxPrl(g, chp, chpx->group.data(), std::min<int>(chpx->length, static_cast<int>(chpx->group.size())), b);
  // The piece's modifier must come after the run's own group so that it wins where both set a
  // property. Its toggles are resolved against the same base.
  W6ApplyPieceModifier(
      g, piece, [&](const uint8_t* grp, int n) { ChpxPrl(g, chp, grp, n, b); }, "W6ConstructChpx: bad igrpprl for pcd",
      true);
}

void W8AddToChp(FilterGlobal* g, CHP* chp, const W6Chpx* chpx) {
  // With no style to consult, toggles resolve against an all-off base, so 0x81 turns a property
  // on. The CHP isn't cleared, and properties absent from the group keep their values.
  const CHP zero{};
  if (chpx && chpx->length && !chpx->group.empty())
    ChpxPrl(g, chp, chpx->group.data(), std::min<int>(chpx->length, static_cast<int>(chpx->group.size())), &zero);
}
