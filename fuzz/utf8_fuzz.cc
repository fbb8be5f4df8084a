// Device strings and file names arrive as arbitrary bytes: conversion must accept anything and
// produce valid text that converts back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string once = fg::Utf16ToUtf8(fg::Utf8ToUtf16(bytes));
  if (!fg::IsValidUtf8(once)) std::abort();
  if (fg::Utf16ToUtf8(fg::Utf8ToUtf16(once)) != once) std::abort();
  if (fg::IsValidUtf8(bytes) && once != bytes) std::abort();
  if (fg::WideToUtf8(fg::Utf8ToWide(bytes)) != once) std::abort();
  return 0;
}
