// The WordPerfect 6 writer's own state and helpers: the prefix packets (their
// records, numbering and search), the framing of the variable-length function
// codes, and the output channels in which the parts of the document are
// collected until OmTerminate joins them. The file layout itself is the one the
// reader knows (fromwp6_file.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "om.h"
#include "vdlist.h"

// Output channels of the writer.
enum Wp6Channel : int {
  WP6_CH_TARGET = 0, WP6_CH_WPG = 1, WP6_CH_BODY = 2, WP6_CH_PACKETS = 3, WP6_CH_NOTE = 4,
  WP6_CH_HOF = 5, WP6_CH_STYLE = 6, WP6_CH_GRTEXT = 7, WP6_CH_ROWS = 8, WP6_CH_NEST = 9,
};

inline constexpr int kWp6PacketLink = 101;

// One prefix packet; its data is already on the packet channel.
struct Wp6Packet {
  VdLink link;
  char name[80];     // empty: none
  uint8_t* data;     // a private copy of the data (malloc'd, owned), or null
  uint8_t flags;     // index flags
  uint8_t type;
  uint32_t size;
  uint16_t useCount;
};

// A desired font descriptor: 22 fixed bytes and a UTF-16LE name of L bytes.
struct Wp6FontDesc {
  const char* packetName;
  uint8_t bytes[22];
  const char* face;  // null: no name
  uint16_t nameLength;
};

struct Wp6Writer {
  VdLList* packetLIST = nullptr;
  VdLList* packNestLL = nullptr;
  uint16_t wp6PID = 1;
  uint16_t wp6PrnFormatPID = 0;
  bool WpgExternal = false;
  int ProgVer = 61;
  // Margin codes written once only in columns and tables.
  bool innerLeftOnce = false, leftOnce = false, colMarginOnce = false, innerMarginsOn = false;
  bool hasHeader = false, hasFooter = false;
  int graphicsProduced = 0;
  const Wp6FontDesc* currentFont = nullptr;
  // Attribute flags.
  uint8_t boldOn = 0, italicOn = 0, shadowOn = 0, outlineOn = 0, underOneOn = 0, underTwoOn = 0,
          underDashOn = 0, strikeOn = 0, markinsOn = 0, supScriptOn = 0, subScriptOn = 0;
  uint8_t fontAttrNest[16][11] = {};
  int fontNest = 0;
  uint8_t wp6InCols = 0, wp6InNewsCols = 0;
  uint8_t colState[16][2] = {};
  int wp6ColsNdx = 0;
  char writtenFace[81] = "";
  int32_t writtenSize = 0;
  uint32_t lastSpacing = 0x10000;  // the line spacing last written, as D3 01 has it
  bool writingFormat = false;      // a paragraph format's codes are being written for its style
  // Column counts last written in the main text, graphic text, headers and
  // footers, and tables; the main text's column type.
  int32_t docCols = 1, grCols = 1, hofCols = 1, tblCols = 1;
  uint8_t docColType = 255;
  uint16_t curFormatPID = 0;  // the paragraph style in force, 0 none
  Wp6Packet* curStyPckt = nullptr;
  uint16_t noteTextId = 0;  // while a note is collected: the ID reserved for its text packet
};
extern Wp6Writer wp6w;

// The twelve fixed descriptors, in the order of the fixed prefix after "default".
extern const Wp6FontDesc kWp6DefaultFont;
extern const Wp6FontDesc kWp6Fonts[11];

// Packets.
Wp6Packet* Owp6hAddPacket(uint8_t type, uint32_t size, uint8_t flags, const char* name, uint8_t* data);
Wp6Packet* Owp6hAddPacketNest(uint8_t type, uint32_t size, uint8_t flags, const char* name, uint8_t* data);
void Owp6hAddNestToPacketsLL();
Wp6Packet* Owp6hPacketSearch(const char* name, uint8_t type);
Wp6Packet* Owp6hPacketSearchNext(const char* name, uint8_t type);
VdLList* Owp6hDestroyPacketLL(VdLList* list);
// The packet of an ID (1-based), or null.
Wp6Packet* Owp6hPacketAt(int id);
void Owp6hInitFilePrefix();
void Owp6fInitFonts();
void Owp6hWriteHeader();
void Owp6fWriteDesiredFont(const Wp6FontDesc& font);
void Owp6WriteWordString(const char* text);
void Owp6WriteMarginDef(long value, int group, int subgroup, int side);

// Function-code framing: group, subgroup, total size, flags, the packet IDs when
// flags has bit 7, the non-deletable size; then the caller's data; then the end.
void Wp6CodeBegin(int group, int subgroup, int flags, int dataSize, const uint16_t* ids = nullptr, int idCount = 0);
void Wp6CodeEnd(int group, int flags, int dataSize, int idCount = 0);
// Total size of a code with that much data and that many IDs.
inline int Wp6CodeSize(int flags, int dataSize, int idCount) {
  return 1 + 1 + 2 + 1 + ((flags & 0x80) ? 1 + 2 * idCount : 0) + 2 + dataSize + 2 + 1;
}
// A code whose data is 16-bit values only.
void Wp6WriteShortsCode(int group, int subgroup, int flags, const uint16_t* values, int count,
                        const uint16_t* ids = nullptr, int idCount = 0);

// The head of a style packet (type 0x30): kind 2 for a character format, 3 for
// a paragraph format or a level style; usage byte; the length of its codes;
// a level style is named "LEVn".
void Owp6WriteStylePacketHead(const char* name, int kind, int usage, uint32_t codeLength, bool level);
// A character format's own codes: its face and size, colour and attributes.
void Owp6fWriteCharFmtContents(OmCharFormat* entry);
// The attribute on-codes of a font's set attributes.
void Owp6fWriteFontAttrsOn(const OmFont& font);
void Owp6fResetCharFormats();
// The column definition D2 02, when the column count changed.
void Owp6WriteColumnDef();
// Ends the paragraph style in force.
void Owp6TurnOffFormat();
// The ID of a packet of the list (its place, from 1), 0 when it is not there.
int Owp6hPacketId(const Wp6Packet* packet);
// Makes the manager's autonumber definition the outline in force, writing its
// level styles, outline packet and definition code when needed.
void Owp6VerifyOutlineDef();
// A number value: value + 1 in decimal, at most three digits.
void Owp6WriteAnumValue(int style, long value);
void Owp6fResetOutlines();
void Owp6fResetTables();
// The paragraph border code when the border changed.
void Owp6WriteParaBorder();
// The channel on which packet data is written: the nest channel inside a note.
int Owp6PacketChannel();
void Owp6fResetFields();
// Adds a packet used once whose data was just written, selects channel
// `back` and gives the packet's ID (0, error 22, without memory).
uint16_t Owp6hAddUsedPacket(uint8_t type, uint32_t size, uint8_t flags, const char* name, uint8_t* data, int back);
// Fill pattern numbers of the extended patterns 0-47 and of the patterns 0-12.
extern const uint8_t wp6xFill[48];
extern const uint8_t wp6Fill[13];
void Owp6fResetBoxes();
// WPG 2 records: the head (class 4) and an object's characterization.
void Owp6grWriteRecHdr(int type, int extensions, unsigned long size);
void Owp6grWriteCharData(unsigned flags, int angle);
// The text attribute codes of a call-out, written once after its first face.
void Owp6grWriteTextAttrs(const OmFillAttr& fill);
// The centre about which the current object's rotation turns it.
void Owp6grSetObjCenter(OmPoint centre);
// A row of a bitmap in WPG 2 run-length code (run unit 1), appended to out.
void Owp6grCodeRow(const uint8_t* row, size_t length, std::vector<uint8_t>& out);
// Characters of the call-out text from the stream's position up to its end
// (CALLOUT 0); the position is put back.
long Owp6grGetStringLength();
// Embedding an existing WPG 2 file in the current drawing: the file's name (the
// target's, with the extension "wpg"), its checked bytes, the object capsule
// and object image records, and all in one.
bool Owp6grExtWpgName(char* name, size_t size);
bool Owp6grReadWpgFile(FILE* file, std::vector<uint8_t>& bytes);
void Owp6grOBJ_CAPSULE_Rec(int32_t x, int32_t y, int32_t width, int32_t height);
void Owp6grOBJ_IMAGE_Rec(const std::vector<uint8_t>& bytes);
bool Owp6grReadExtWpg(int32_t x, int32_t y, int32_t width, int32_t height);
void Owp6grResetBitmaps();
// The text packet of the text collected on a channel, which is removed; its ID.
uint16_t Owp6hAddTextPacket(int channel);
