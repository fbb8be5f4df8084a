// Reads the keymaps of a folder of users' configurations and says how many read cleanly, how many
// with diagnostics and how many were refused, with the diagnostics met most often: a measure of
// how well the reader knows what people really write. The keymaps are named in the folder's
// MANIFEST.tsv (folder, commit, path per line); the files they include are read beside them.
//
//   keymap_survey FOLDER [-v]     (-v: the first diagnostics of each keymap too)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "keyboard/keymap.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// "12 行: 読めないキーコード SV_SQT" is counted as "読めないキーコード".
std::string KindOf(const std::string& diagnostic) {
  std::string text = diagnostic;
  const size_t line = text.find(" 行: ");
  if (line != std::string::npos) text = text.substr(line + std::string(" 行: ").size());
  const size_t space = text.find(' ');
  return space == std::string::npos ? text : text.substr(0, space);
}

}  // namespace

int main(int argc, char** argv) {
  const bool verbose = argc == 3 && std::string(argv[2]) == "-v";
  if (argc != 2 && !verbose) {
    std::fprintf(stderr, "usage: keymap_survey FOLDER [-v]\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::ifstream manifest(folder + "/MANIFEST.tsv");
  if (!manifest) {
    std::fprintf(stderr, "keymap_survey: no %s/MANIFEST.tsv\n", folder.c_str());
    return 2;
  }
  int clean = 0, noted = 0, refused = 0;
  std::map<std::string, int> kinds;
  double slowest_ms = 0;
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() < 3 || fields[0] == "folder") continue;  // the heading line
    const std::string path = folder + "/" + fields[0] + "/" + fields[2];
    const std::string text = ReadAll(path);
    // The files it includes are read beside it, as the program reads them.
    const fg::KeymapFiles files{path, [](const std::string& included) -> std::optional<std::string> {
                                  std::ifstream in(included, std::ios::binary);
                                  if (!in) return std::nullopt;
                                  std::ostringstream out;
                                  out << in.rdbuf();
                                  return out.str();
                                }};
    const auto start = std::chrono::steady_clock::now();
    const fg::Keymap keymap = fg::ParseKeymap(text, &files);
    slowest_ms = std::max(slowest_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    const char* verdict = !keymap.ok ? "refused" : keymap.diagnostics.empty() ? "clean" : "diagnostics";
    (!keymap.ok ? refused : keymap.diagnostics.empty() ? clean : noted)++;
    std::printf("%-12s %3zu  %s\n", verdict, keymap.diagnostics.size(), fields[0].c_str());
    for (const std::string& diagnostic : keymap.diagnostics) ++kinds[KindOf(diagnostic)];
    if (verbose) {
      for (size_t i = 0; i < keymap.diagnostics.size() && i < (verbose ? 40u : 0u); ++i) std::printf("    %s\n", keymap.diagnostics[i].c_str());
    }
  }
  std::printf("\n%d clean, %d with diagnostics, %d refused; slowest %.1f ms\n", clean, noted, refused, slowest_ms);
  std::vector<std::pair<int, std::string>> common;
  for (const auto& [kind, count] : kinds) common.emplace_back(count, kind);
  std::sort(common.rbegin(), common.rend());
  for (size_t i = 0; i < common.size() && i < 20; ++i) std::printf("%5d  %s\n", common[i].first, common[i].second.c_str());
  return 0;
}
