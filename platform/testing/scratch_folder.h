// A fresh folder for one test, removed with everything in it when the test ends.
#ifndef FINGRAIL_PLATFORM_TESTING_SCRATCH_FOLDER_H_
#define FINGRAIL_PLATFORM_TESTING_SCRATCH_FOLDER_H_

#include <string>

namespace fg::testing {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder with a trailing separator.
  const std::wstring& path() const { return path_; }
  std::wstring File(const std::wstring& name) const { return path_ + name; }

 private:
  std::wstring path_;
};

// Small file helpers for tests; failures abort the test through gtest assertions in the callers.
bool WriteTestFile(const std::wstring& path, const std::string& bytes);
std::string ReadTestFile(const std::wstring& path);

}  // namespace fg::testing

#endif  // FINGRAIL_PLATFORM_TESTING_SCRATCH_FOLDER_H_
