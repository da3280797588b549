// The Word filter's benches: a flat text document made into a Word 97 file by
// soffice, then converted by kvhost filter with libkvmsw beside soffice converting
// the same file to ODF, in the same run. Prints both times and their ratio.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "processtime.h"

// 0 when the filter is at least 3 times faster; describe gets the Word file's size
// in kB and the Dedir document's.
template <class Describe>
int kvmswCompare(const std::string& bin, const std::string& lib, const std::string& dir, const std::string& name,
                 const std::string& fodt, Describe describe) {
  namespace fs = std::filesystem;
  const std::string profile = "-env:UserInstallation=file://" + dir + "/profile";
  std::ofstream(dir + "/" + name + ".fodt") << fodt;
  Timing made = runOnce(
      {"soffice", "--headless", profile, "--convert-to", "doc", "--outdir", dir, dir + "/" + name + ".fodt"}, "",
      "/dev/null", true);
  const std::string doc = dir + "/" + name + ".doc", kw = dir + "/" + name + ".kw";
  if (made.status != 0 || !fs::exists(doc)) {
    std::fprintf(stderr, "soffice could not make the Word document\n");
    return 1;
  }
  Timing ours = run({bin + "/kvhost", "filter", "-nostatus", lib, doc, kw}, "");
  Timing peer = run({"soffice", "--headless", profile, "--convert-to", "odt", "--outdir", dir + "/odt", doc}, "");
  describe(double(fs::file_size(doc)) / 1e3, fs::exists(kw) ? double(fs::file_size(kw)) / 1e3 : 0.0);
  std::printf("kvhost filter libkvmsw  %.3f s (status %d, peak %ld kB)\n", ours.seconds, ours.status, ours.peakKb);
  std::printf("soffice --convert-to odt %.3f s (status %d, peak %ld kB)\n", peer.seconds, peer.status, peer.peakKb);
  std::printf("soffice / kvhost filter = %s (at least 3)\n",
              RatioText(peer.seconds, peer.status, ours.seconds, ours.status, "soffice", "kvhost filter").c_str());
  if (!std::getenv("KV_BENCH_KEEP")) fs::remove_all(dir);
  return ours.status == 0 && peer.status == 0 && peer.seconds >= 3 * ours.seconds ? 0 : 1;
}
