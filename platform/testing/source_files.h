// Reading files of the source tree (resources, test data) from tests, fuzzers and benchmarks.
// The including target defines FINGRAIL_SOURCE_DIR.
#ifndef FINGRAIL_PLATFORM_TESTING_SOURCE_FILES_H_
#define FINGRAIL_PLATFORM_TESTING_SOURCE_FILES_H_

#include <fstream>
#include <iterator>
#include <string>

namespace fg::testing {

// The whole file; empty when it cannot be read.
inline std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(FINGRAIL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadResource(const std::string& name) { return ReadSourceFile("resources/" + name); }

}  // namespace fg::testing

#endif  // FINGRAIL_PLATFORM_TESTING_SOURCE_FILES_H_
