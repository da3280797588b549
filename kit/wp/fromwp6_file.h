// The WordPerfect 6 file structure: the prefix (file header), the index of
// prefix packets, the framing of the function codes in the document area, and
// the compound-file layout in which a document may be wrapped. Shared by the
// reader and the writer of the format; every multi-byte value is little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wp6 {

// File header (the prefix's first 16 bytes and the file size at 20).
inline constexpr int kHdrSignature = 0;   // 0xFF 'W' 'P' 'C'
inline constexpr int kHdrDocumentPtr = 4; // 32-bit offset of the document area
inline constexpr int kHdrProduct = 8;     // 1
inline constexpr int kHdrFileType = 9;    // 10: a document
inline constexpr int kHdrMajor = 10;      // 2
inline constexpr int kHdrMinor = 11;
inline constexpr int kHdrEncryption = 12; // 16-bit; non-zero: password protected
inline constexpr int kHdrIndexPtr = 14;   // 16-bit offset of the index area (below 16: 16)
inline constexpr int kHdrFileSize = 20;   // 32-bit
inline constexpr int kHdrSize = 24;
inline constexpr uint8_t kProduct = 1, kFileTypeDoc = 10, kMajorVersion = 2;
inline constexpr int kMinIndexPtr = 16;

// Index area: a header of 14 bytes (02 00, 16-bit entry count N with the header
// as entry 0, 2 bytes, a 32-bit value, 4 bytes), then N - 1 entries of 14 bytes.
inline constexpr int kIndexEntrySize = 14;
inline constexpr int kIdxFlags = 0;       // bit 0 on type 0x40: the packet lists packet IDs
inline constexpr int kIdxType = 1;
inline constexpr int kIdxUseCount = 2;
inline constexpr int kIdxSize = 6;        // 32-bit
inline constexpr int kIdxOffset = 10;     // 32-bit

// Packet types that the reader takes apart.
enum PacketType : uint8_t {
  PKT_CHARWIDTH = 0x02,     // 16-bit character width (WordPerfect units) at data + 4
  PKT_SUBDOC = 0x08,        // text of a header, footer or note
  PKT_INITIAL_FONT = 0x25,  // 16-bit font packet ID at + 2, 16-bit size at + 4
  PKT_FONT_NAMES = 0x20,    // font name pool
  PKT_FONT_DESCS = 0x22,    // font descriptor pool, entries of 123 bytes
  PKT_STYLE = 0x30,
  PKT_ID_LIST = 0x40,       // with flag bit 0: a counted list of packet IDs
  PKT_FONT = 0x55,
};
inline constexpr int kFontDescEntry = 123;
inline constexpr int kFontDescSize = 25;      // 16-bit size, 1/3600 inch
inline constexpr int kFontDescNameOff = 22;   // 16-bit offset of the name record in the pool
inline constexpr int kFontDescKey = 29;       // 16-bit
inline constexpr int kFontNameLen = 22;       // 16-bit name length, in the name record or font packet
inline constexpr int kFontNameText = 24;      // the name's word string
inline constexpr int kFontPacketDesc = 15;    // three descriptor bytes of a font packet without name

// Document area byte classes.
inline constexpr uint8_t kEndOfText = 0x00;
inline constexpr uint8_t kFirstByteCode = 0x80;
inline constexpr uint8_t kFirstVarCode = 0xD0;
inline constexpr uint8_t kFirstFixCode = 0xF0;

// Variable-length function framing (offsets from the code byte).
inline constexpr int kFnSub = 1;
inline constexpr int kFnSize = 2;          // 16-bit total size, header and trailing code included
inline constexpr int kFnFlags = 4;         // bit 7: prefix IDs follow
inline constexpr int kFnIdCount = 5;
inline constexpr int kFnIds = 6;
inline constexpr uint8_t kFnHasIds = 0x80;
inline constexpr int kFnDataNoIds = 7;     // data without prefix IDs
inline constexpr int kMaxPrefixIds = 40;   // IDs kept; the full count is passed on

// Data offset of a variable-length function with n prefix IDs.
inline constexpr int FnDataOffset(bool hasIds, int n) { return hasIds ? kFnIds + 2 * n + 2 : kFnDataNoIds; }

// Length of a fixed-length function (code byte and trailing code included).
inline constexpr int FixedLength(uint8_t code) {
  switch (code) {
    case 0xF0: return 4;
    case 0xF1: return 5;
    case 0xF2: case 0xF3: case 0xF4: case 0xF5: return 3;
    case 0xF6: case 0xF7: case 0xF8: return 4;
    case 0xF9: case 0xFA: return 5;
    case 0xFB: case 0xFC: return 6;
    case 0xFD: case 0xFE: return 8;
    default: return 2;
  }
}

// Compound-file container: the signature, the "Perfect" mark of the stream
// name in the second directory entry (UTF-16LE at 1280), that entry's stream
// size at 1272, the sector size word at 30, and the layout that the reader
// follows: 512-byte sectors, the first allocation sector at 512.
inline constexpr uint8_t kOleSignature[6] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1};
inline constexpr int kOleSectorShift = 30;
inline constexpr int kOleSector = 512;
inline constexpr int kOleFirstFat = 512;
inline constexpr int kOleDirectory = 1024;
inline constexpr int kOleNameMark = 1280;
inline constexpr int kOleStreamSize = 1272;
inline constexpr int kOleSearchFrom = 1536;
inline constexpr int kOleWorkBuffer = 80000;
inline constexpr int kOleMaxTable = 16384;
inline constexpr int32_t kOleEndOfChain = -2, kOleFree = -1, kOleFatSector = -3;

// A WordPerfect distance (1/1200 inch) in twips, toward zero for signed values.
inline int32_t ToTwips(int64_t wpu) { return int32_t(wpu * 6 / 5); }

}  // namespace wp6
