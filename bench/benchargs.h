// The command line of a bench program: --help or -help first prints its usage and
// ends it with 0, as every program of the build does (kvusage.h, which the benches
// do not link: several link the host's own socket calls); an option it does not
// know, or an argument more than it takes, is named with the usage and ends it
// with 2, so that no word meant as an option is taken for a folder, a file or a
// count.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The arguments after the program's name (at most `most`); usage is the whole
// text printed, ending in a new line.
inline std::vector<std::string> BenchArguments(int argc, char** argv, const char* usage, size_t most) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string program = argc > 0 ? argv[0] : "bench";
  const std::string name = program.substr(program.rfind('/') + 1);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-help")) {
    std::fputs(usage, stdout);
    std::exit(0);
  }
  for (const std::string& a : args)
    if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "%s: unknown option %s\n%s", name.c_str(), a.c_str(), usage);
      std::exit(2);
    }
  if (args.size() > most) {
    std::fprintf(stderr, "%s: one argument too many: %s\n%s", name.c_str(), args[most].c_str(), usage);
    std::exit(2);
  }
  return args;
}

// The two optional arguments of a bench whose usage is "[bin directory] [second]",
// the second the Word filter library or the graphics converter's suite folder:
// the built ones when not given; the bin directory, and the second when it is a
// folder, made absolute.
struct BenchPaths {
  std::string bin, second;
};
inline BenchPaths BenchPathArguments(int argc, char** argv, const char* usage, const char* bin, const char* second,
                                     bool secondFolder) {
  const std::vector<std::string> args = BenchArguments(argc, argv, usage, 2);
  const std::string given = args.size() > 1 ? args[1] : second;
  return {std::filesystem::absolute(args.size() > 0 ? args[0] : bin).string(),
          secondFolder ? std::filesystem::absolute(given).string() : given};
}

// The count (megabytes, frames or pictures) and the absolute programs folder of a
// bench whose usage is "[count] [program directory]": the defaults when not given.
inline std::pair<long, std::string> BenchCountArguments(int argc, char** argv, const char* usage, long count,
                                                        const char* bin) {
  const std::vector<std::string> args = BenchArguments(argc, argv, usage, 2);
  return {args.size() > 0 ? std::atol(args[0].c_str()) : count,
          std::filesystem::absolute(args.size() > 1 ? args[1] : bin).string()};
}
