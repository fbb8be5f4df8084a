// A minimal PNG encoder for test screenshots: 8-bit RGB, stored (uncompressed) deflate blocks.
// Big files, but no library to depend on and nothing to get wrong.
#ifndef FINGRAIL_APPS_FINGRAIL_TESTING_PNG_WRITER_H_
#define FINGRAIL_APPS_FINGRAIL_TESTING_PNG_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace fg::testing {

// `rgb` holds width × height × 3 bytes, rows top to bottom.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace fg::testing

#endif  // FINGRAIL_APPS_FINGRAIL_TESTING_PNG_WRITER_H_
