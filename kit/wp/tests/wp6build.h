// Builds small WordPerfect 6 documents byte by byte for the reader's tests:
// the file header, the index of prefix packets, the packets' data and the
// document area with its function codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fromwp6_file.h"

namespace wp6t {

inline std::string le16(int v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; }
inline std::string le32(uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }
inline std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += char(b);
  return s;
}
// A word string: 16-bit characters and a 0.
inline std::string word(const std::string& s) {
  std::string out;
  for (char c : s) out += le16(uint8_t(c));
  return out + le16(0);
}

// Text with its blanks as WordPerfect's space code.
inline std::string text(const std::string& s) {
  std::string out;
  for (char c : s) out += c == ' ' ? char(0x80) : c;
  return out;
}

// A variable-length function: code, subgroup, size, flags, prefix IDs, the
// non-deletable size, the data, the size again and the code again.
inline std::string fn(int code, int sub, const std::string& data = "", std::vector<int> ids = {}) {
  std::string body;
  if (!ids.empty()) {
    body += char(ids.size());
    for (int id : ids) body += le16(id);
  }
  body += le16(int(data.size())) + data;
  int size = 4 + 1 + int(body.size()) + 3;
  return bytes({code, sub}) + le16(size) + std::string(1, char(ids.empty() ? 0 : 0x80)) + body + le16(size) +
         char(code);
}
// A fixed-length function: the code, its bytes, the code again.
inline std::string fix(int code, std::initializer_list<int> b) { return std::string(1, char(code)) + bytes(b) + char(code); }
inline std::string on(int attr) { return fix(0xF2, {attr}); }
inline std::string off(int attr) { return fix(0xF3, {attr}); }
inline const std::string kHardReturn = "\xCC";
inline const std::string kSoftReturn = "\xCF";

// Border, line style and fill style packets. A style is built in when `name`
// is empty (its number `builtIn`), else user-defined with that name.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
inline std::string rgb(Rgb c, int fourth = 0) { return bytes({c.r, c.g, c.b, fourth}); }
inline std::string styleName(int builtIn, const std::string& name) {
  return name.empty() ? le16(-builtIn & 0xFFFF) : le16(int(name.size())) + name;
}
struct BorderStyle {
  std::vector<int> ids;  // the packet's own line style IDs
  int builtIn = 1;
  std::string name;
  int flags = 0;         // bits 0-3: the IDs go to left, right, top, bottom (boxes)
  bool boxOrTable = false;
  int borderFlags = 0;   // read for boxes and tables only
  int corner = 0;
  Rgb colour;
  int shadowType = 0, shadowWidth = 0;
  Rgb shadow;
  std::string build() const {
    std::string d = le16(int(ids.size()));
    for (int id : ids) d += le16(id);
    d += std::string(6, '\0') + styleName(builtIn, name) + le16(0) + char(flags);
    if (boxOrTable) d += char(borderFlags);
    d += le16(corner) + std::string(16, '\0') + le16(0) + rgb(colour);
    d += boxOrTable ? bytes({shadowType}) + le16(shadowWidth) + rgb(shadow) : std::string(7, '\0');
    return d;
  }
};
struct LineEntry {
  int thick = 12, space = 0;
  Rgb colour;
  int flags = 0, shade = 0, style = 0;
};
struct LineStyle {
  int builtIn = 0;
  std::string name;
  std::vector<LineEntry> entries;
  int declaredSize = -1;  // the packet's data size; -1: what the entries need
  std::string build() const {
    std::string e;
    for (const LineEntry& x : entries) {
      std::string b = char(x.flags) + le16(x.thick) + le16(x.space) + rgb(x.colour) +
                      (x.flags & 1 ? bytes({0, x.shade}) : bytes({0, x.style}));
      e += le16(int(b.size())) + b;
    }
    int size = declaredSize >= 0 ? declaredSize : 4 + 7 * int(entries.size());
    return std::string(8, '\0') + styleName(builtIn, name) + le16(size) + std::string(3, '\0') +
           char(entries.size()) + e;
  }
};
struct FillStyle {
  int builtIn = 0;
  std::string name;
  Rgb fore, back;
  int percent = 0, gradient = 0, pattern = 0;
  std::string build() const {
    return std::string(8, '\0') + styleName(builtIn, name) + std::string(3, '\0') + rgb(fore, percent) + rgb(back) +
           char(gradient) + le16(gradient ? 2 : 0) + (gradient ? std::string(2, '\0') : bytes({0, pattern}));
  }
};

// A box style packet: its own IDs, the style (built in when `name` is empty),
// position, size, content, caption, border, fill and wrap blocks.
struct BoxStyle {
  std::vector<int> ids;
  int builtIn = 2;
  std::string name;
  int anchor = 1;   // 0 page, 2 character, other paragraph
  int width = 2400, height = 1200;  // 0: automatic
  int content = 1;  // 1 text, 3 image, other kinds as they are
  int imageWidth = 0, imageHeight = 0;  // of an image content
  bool textId = true;
  bool textStyleId = false;  // the text's style packet: the ID after the text's
  int captionPos = 0, wrap = 0;
  std::string build() const {
    std::string d = le16(int(ids.size()));
    for (int id : ids) d += le16(id);
    d += std::string(6, '\0') + (name.empty() ? le16(-builtIn & 0xFFFF) : le16(int(name.size() * 2 + 2)) + word(name));
    d += le16(1) + bytes({0});                                    // counter
    d += le16(12) + bytes({0, anchor, 0}) + le16(0) + le16(0) + bytes({0}) + le16(0);  // position
    d += width ? bytes({0}) + le16(width) : bytes({1}) + le16(0);
    d += height ? bytes({0}) + le16(height) : bytes({1}) + le16(0);
    std::string c = bytes({0, content, 0});
    if (content == 1) c += le16(0) + bytes({(textId ? 1 : 0) | (textStyleId ? 2 : 0), 0});
    if (content == 3) c += le16(0) + bytes({0}) + le16(imageWidth) + le16(imageHeight) + std::string(53, '\0');
    d += le16(int(c.size())) + c;
    d += le16(6) + bytes({0, captionPos, 0}) + le16(0) + le16(0);  // caption
    d += le16(5) + bytes({0}) + le16(0) + le16(0);                 // border
    d += le16(5) + bytes({0}) + le16(0) + le16(0);                 // fill
    d += le16(2) + bytes({0, wrap});                               // wrap
    return d;
  }
};

// A style packet with its name, whose second stretch of text is `tail`.
inline std::string stylePacket(const std::string& name, const std::string& tail = "") {
  std::string n = word(name);
  uint32_t head = 32 + uint32_t(n.size());
  return le16(1) + le16(0) + le16(0) + le32(head) + le32(0) + le32(0) + le32(uint32_t(tail.size())) + le32(0) +
         bytes({0, 0}) + le16(0) + le16(0) + n + tail;
}

// A box function: its IDs (the style first), the fixed data and the override.
inline std::string box(int anchor, std::vector<int> ids, const std::string& override = le16(2) + le16(0)) {
  return fn(0xDF, anchor, std::string(16, '\0') + override, ids);
}

// WPG 2 pictures: records (class, type, extension count, size, data) after
// the 16-byte head, and the image packet that embeds one as its data item.
inline std::string wpgCount(long v) { return v < 0xFF ? bytes({int(v)}) : bytes({0xFF}) + le16(int(v)); }
inline std::string wpgRecord(int type, const std::string& data, int children = 0) {
  return bytes({0x0F, type}) + wpgCount(children) + wpgCount(long(data.size())) + data;
}
inline std::string wpgPoint(int x, int y) { return le16(x & 0xFFFF) + le16(y & 0xFFFF); }
inline std::string wpgStart(int width, int height) {
  return wpgRecord(0x01, le16(1200) + le16(1200) + bytes({0}) + wpgPoint(0, 0) + wpgPoint(width, height) +
                             wpgPoint(0, 0) + wpgPoint(width, height) + le16(0));
}
inline std::string wpgFile(const std::string& records, int fileType = 0x16) {
  return bytes({0xFF, 'W', 'P', 'C'}) + le32(16) + bytes({1, fileType, 2, 0}) + le16(0) + le16(0) + records +
         wpgRecord(0x02, "");
}
inline std::string imagePacket(const std::string& wpg) {
  return le16(0) + le16(1) + le32(12) + le32(uint32_t(wpg.size())) + wpg;
}

struct Packet {
  int type;
  std::string data;
  int flags = 0;
};

struct Doc {
  std::vector<Packet> packets;  // packet IDs from 1
  std::string body;
  int minor = 0, major = 2, fileType = 10, encryption = 0;
  int indexPtr = 16;
  std::string beforeIndex;  // garbage between the header and the index

  int add(int type, const std::string& data, int flags = 0) {
    packets.push_back({type, data, flags});
    return int(packets.size());
  }
  // A font packet with its face name.
  int font(const std::string& face) {
    std::string d(wp6::kFontNameLen, '\0');
    std::string name = word(face);
    return add(wp6::PKT_FONT, d + le16(int(name.size())) + name);
  }
  // A sub-document packet (header, footer or note text).
  int subdoc(const std::string& content) {
    return add(wp6::PKT_SUBDOC, le16(1) + le32(10) + le32(uint32_t(content.size())) + content, 2);
  }
  std::string build() const {
    int n = int(packets.size()) + 1;
    int headerEnd = 16;
    int indexAt = headerEnd + int(beforeIndex.size());
    int dataAt = indexAt + 14 * n;
    std::string data, index;
    for (const Packet& p : packets) {
      index += std::string{char(p.flags), char(p.type)} + le16(1) + le16(0) + le32(uint32_t(p.data.size())) +
               le32(uint32_t(dataAt + int(data.size())));
      data += p.data;
    }
    uint32_t docPtr = uint32_t(dataAt + int(data.size()));
    uint32_t total = docPtr + uint32_t(body.size());
    std::string h = bytes({0xFF, 'W', 'P', 'C'}) + le32(docPtr) + bytes({1, fileType, major, minor}) +
                    le16(encryption) + le16(indexPtr);
    // The index header: 02 00, the entry count, then the file size where a
    // reader that searches a container for the document looks for it.
    std::string ih = bytes({2, 0}) + le16(n) + le32(total) + le32(0) + le16(0);
    return h + beforeIndex + ih + index + data + body;
  }
};

// The main flow of a wpd2text listing: the lines of the notes (after their
// "[n] " mark) and of the headers and footers given are left out, and so are
// the empty lines that set the notes apart and the "[n]" marks in the text.
inline std::vector<std::string> wpdFlow(const std::vector<std::string>& lines,
                                        const std::vector<std::string>& containerTexts) {
  std::vector<std::string> out;
  for (std::string l : lines) {
    if (l.empty() || (l.size() > 3 && l[0] == '[' && l.find("] ") != std::string::npos)) continue;
    bool nested = false;
    for (const std::string& t : containerTexts) nested = nested || l == t;
    if (nested) continue;
    for (size_t at; (at = l.find('[')) != std::string::npos && l.find(']', at) != std::string::npos;)
      l.erase(at, l.find(']', at) - at + 1);
    out.push_back(l);
  }
  return out;
}

// A figure box holding the picture (of the image size given, else of none).
inline Doc figure(const std::string& wpg, int flags = 1, int imageWidth = 0, int imageHeight = 0) {
  Doc d;
  int img = d.add(0x6F, flags & 1 ? imagePacket(wpg) : wpg, flags);
  BoxStyle st;
  st.builtIn = 0, st.content = imageWidth ? 3 : 0, st.textId = false;
  st.imageWidth = imageWidth, st.imageHeight = imageHeight;
  int style = d.add(0x31, st.build());
  d.body = text("Picture") + box(1, {style, img}) + text("after") + kHardReturn;
  return d;
}

// A picture of one bitmap: its palette (red, green, blue per entry) and its
// data child (width, height, depth code, compression and the data).
inline std::string bitmapPicture(int w, int h, int depth, int rle, const std::string& data,
                                 const std::vector<Rgb>& palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}) {
  std::string pal = le16(0) + le16(int(palette.size()));
  for (const Rgb& c : palette) pal += rgb(c);
  std::string children = wpgRecord(0x0C, pal) + wpgRecord(0x0E, le16(w) + le16(h) + bytes({depth, rle}) + data);
  return wpgFile(wpgStart(1200, 1200) +
                 wpgRecord(0x1B, le16(0) + wpgPoint(0, 0) + wpgPoint(w * 100, h * 100) + le16(0) + le16(0), 2) +
                 children);
}

}  // namespace wp6t
