// What the benches of the older readers share: a generator of words and the
// run of a reader beside cat (and a peer program, with its options) on the
// same file: whole processes, the best of three wall times, and the ratios.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "processtime.h"

inline const char* const kWords[] = {"the", "conversion", "of", "documents", "between", "formats", "keeps", "text",
                              "fonts", "and", "paragraphs", "whole,", "with", "tabs", "numbers", "1999",
                              "and", "a", "few", "longer", "words."};
inline constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

struct Words {
  unsigned seed = 12345;
  unsigned next() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; }
  const char* word() { return kWords[next() % kWordCount]; }
};

inline void measure(const std::string& label, const std::string& reader, const std::string& bin,
                    const std::string& dir, const std::string& file, const std::string& peerName = "",
                    double peerAim = 1.0, const std::vector<std::string>& peerOptions = {}) {
  double mb = double(std::filesystem::file_size(dir + "/" + file)) / 1e6;
  std::printf("%s: %.1f MB\n", label.c_str(), mb);
  std::vector<std::string> peerArgs{peerName};
  peerArgs.insert(peerArgs.end(), peerOptions.begin(), peerOptions.end());
  peerArgs.push_back(file);
  Timing peer = peerName.empty() ? Timing{} : run(peerArgs, dir);
  Timing limit = run({"cat", file}, dir, "/dev/null", kCatRuns);
  Timing ours = runWriting({bin + "/" + reader, file, "out.vif", "0"}, dir, "out.vif");
  for (const auto& [name, t] : {std::pair{peerName, peer}, {std::string("cat"), limit}, {reader, ours}})
    if (!name.empty())
      std::printf("  %-9s %8.3f s %8.1f MB/s %8.1f MB peak%s\n", name.c_str(), t.seconds, mb / t.seconds,
                t.peakKb / 1024.0, t.status ? "  (failed)" : "");
  if (!peerName.empty())
    std::printf("  ratio %s / %s: %.2f (aim: at most %.2f)\n", reader.c_str(), peerName.c_str(),
                ours.seconds / peer.seconds, peerAim);
  std::printf("  ratio %s / cat: %.1f (aim: at most 20)\n", reader.c_str(), ours.seconds / limit.seconds);
}

