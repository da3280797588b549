// Fuzz target of what other windows deliver: the first byte picks the engine (a
// native document, plain text, a table value pasted into an empty page; a drop's
// data; an inset description; a links record applied to a document with a link and an embed), the rest is
// its data. Nothing may crash; bad data pastes and changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "gedoc.h"
#include "gedoclinks.h"
#include "gedrop.h"
#include "gexfer.h"
#include "geshell.h"
#include "kvlinks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  GE* ge = grMainInit(79, 0, 0);
  if (!ge) return 0;
  if (initGE(ge, 1) == 0) {
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 6) {
      case 0: nativePaste(ge, bytes, data[0] & 0x10); break;
      case 1: asciiPaste(ge, bytes); break;
      case 2: qdPaste(ge, bytes, data[0] & 0x10); break;
      case 5: insetPaste(ge, bytes); break;
      case 3: {
        std::string text;
        geDropText(reinterpret_cast<const guchar*>(bytes.data()), int(bytes.size()), 8, &text);
        break;
      }
      default: {
        ge->links = static_cast<Link*>(gloc(ge, sizeof(Link)));
        ge->embeds = static_cast<Embed*>(gloc(ge, sizeof(Embed)));
        if (!ge->links || !ge->embeds) break;
        std::memset(ge->links, 0, sizeof(Link));
        std::memset(ge->embeds, 0, sizeof(Embed));
        ge->linkCount = ge->embedCount = 1;
        KvDocLinksInfo info{};
        KvDocLinkInfo link{};
        KvDocEmbedInfo embed{};
        std::memcpy(&link, bytes.data(), std::min(bytes.size(), sizeof link));
        link.linked = 0;
        if (bytes.size() > sizeof link)
          std::memcpy(&embed, bytes.data() + sizeof link, std::min(bytes.size() - sizeof link, sizeof embed));
        embed.linked = 0;
        info.linkCount = info.embedCount = 1;
        info.links = &link;
        info.embeds = &embed;
        GrSetDocLinksInfo(ge, &info);
        break;
      }
    }
  }
  grFreeGraphic(ge);
  return 0;
}
