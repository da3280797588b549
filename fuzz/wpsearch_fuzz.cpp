// Fuzz target of the text that editing takes from outside: the first byte picks
// what the rest is: a search pattern (searched both ways and replaced
// everywhere), a line-difference listing (read for change bars after a
// comparison write), plain text from the clipboard, or a Dedir document from the
// clipboard (pasted at the cursor). Nothing may crash or trip the sanitizers,
// neither the operation nor the legality check's walk of the document after it.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over its corpus.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "wpapp.h"
#include "wpassert.h"
#include "wpcompare.h"
#include "wphost.h"
#include "wplegal.h"
#include "wpmarks.h"
#include "wpmatch.h"
#include "wppaste.h"
#include "wpread.h"
#include "wptempfile.h"
#include "kvselection.h"
#include "wpclip.h"
#include "wpundo.h"

namespace {

const char* const kDoc =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n"
    "<Globals levelIndent:0 hyphMethod:0 changeBarPos:0>\n<start_styles>\n<style \"Normal\" >\n<end_styles>\n"
    "<start_flow>\n<text \"The quick brown fox. It jumps, over the lazy dog!\">\n<para \"Normal\">\n"
    "<text \"Second line of text; and more\">\n<para \"Normal\">\n"
    "<end_flow>\n<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  KvServeHostTempFiles();
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, kDoc) == 0) {
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
    try {
      switch (data[0] % 5) {
        case 0:
          EdTextSearch(wp, rest.c_str(), false, true, nullptr, nullptr, false);
          wp->selStart = wp->selEnd = {wp->flowEnd - 1, 0};
          EdTextSearch(wp, rest.c_str(), true, false, nullptr, nullptr, false);
          {
            // The same bytes under a bold filter and a centred-paragraph filter.
            WpTextFilter bold{};
            bold.attrs.textFlags = WP_TF_BOLD;
            bold.flags = WP_TM_BOLD;
            WpParaFilter centred{};
            centred.flags = WP_PM_JUSTIFY;
            wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
            EdTextSearch(wp, rest.c_str(), false, true, &centred, &bold, false);
            wp->selStart = wp->selEnd = {wp->flowEnd - 1, 0};
            EdTextSearch(wp, rest.c_str(), false, false, nullptr, &bold, false);
          }
          WpReplaceAll(wp, rest.c_str(), false, "x\\py", true);
          break;
        case 1: {
          WpTempFile doc, listing;
          if (!doc.path.empty() && !listing.path.empty() && WpChangeBarsWrite(wp, doc.path.c_str(), 2, false) == 0 &&
              listing.write(rest.data(), rest.size()))
            WpChangeBarsDisplay(wp, listing.path.c_str(), 1);
          WpInitialBeadOfLine(wp, false);
          break;
        }
        case 2:
          wpPasteAscii(wp, rest);
          break;
        case 3: {
          // The rest as data delivered in one of the targets a document takes.
          if (!KvXA_WP_FILE) {
            intptr_t next = 100;
            for (intptr_t* atom : {&KvXA_WP_FILE, &KvXA_INSET, &KvXA_GEGE_FILE, &KvXA_SS_FILE, &KvXA_EQN_FILE,
                                   &KvXA_QUERY_DATA, &KvXA_KEL_TABLE, &KvXA_KEL_DATA})
              *atom = next++;
          }
          const intptr_t targets[] = {KvXA_WP_FILE,    KvXA_INSET,     KvXA_GEGE_FILE, KvXA_SS_FILE, KvXA_EQN_FILE,
                                      KvXA_QUERY_DATA, KvXA_KEL_TABLE, KvXA_KEL_DATA,  KvXA_STRING};
          KvXferRequest request{};
          request.target = rest.empty() ? KvXA_STRING : targets[static_cast<unsigned char>(rest[0]) % 9];
          FSWriteFileObj(&request.file, rest.data(), rest.size());
          WpXferIn(wp, &request);
          break;
        }
        default: {
          WpTempFile file;
          if (!file.path.empty() && file.write(rest.data(), rest.size())) WpInsertWpFile(wp, file.path.c_str(), true);
          break;
        }
      }
    } catch (const WpAssertion&) {
      // An internal error ends the operation, as in the task.
    }
    int errors = 0;
    char** lines = nullptr;
    WpCheckDocumentLegality(wp, 0, false, 0, nullptr, &errors, &lines);
    WpFreeLegalityLines(wp, lines);
  }
  WpDeleteAllNamedMarks(wp);
  WpUndoClear(wp);
  WpFreeGlobalStruct(wp);
  return 0;
}
