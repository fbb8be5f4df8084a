// The process-wide corpus and the queries over it.
#include "practice/text/corpus.h"

#include <mutex>

namespace fg {
namespace {

// The loader is installed by start-up and read once by the first Get(); the mutex only keeps a
// late install from racing with that read.
std::mutex& LoaderMutex() {
  static std::mutex mutex;
  return mutex;
}

CorpusLoader& InstalledLoader() {
  static CorpusLoader loader;
  return loader;
}

}  // namespace

void InstallCorpusLoader(CorpusLoader loader) {
  const std::lock_guard<std::mutex> lock(LoaderMutex());
  InstalledLoader() = std::move(loader);
}

TextCorpus TextCorpus::Load(const CorpusLoader& loader) {
  if (!loader) return TextCorpus();
  // No exception leaves this module: a loader that throws counts as one that found nothing.
  std::optional<std::string> bytes;
  try {
    bytes = loader();
  } catch (...) {
    return TextCorpus();
  }
  if (!bytes) return TextCorpus();
  std::optional<std::vector<CorpusEntry>> entries = ParseCorpus(*bytes);
  if (!entries) return TextCorpus();
  return TextCorpus(std::move(*entries));
}

const TextCorpus& TextCorpus::Get() {
  // Never destroyed: pointers handed out by CorpusQuery stay valid until the process ends, even
  // for work that runs during static destruction.
  static TextCorpus* corpus = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    CorpusLoader loader;
    {
      const std::lock_guard<std::mutex> lock(LoaderMutex());
      loader = InstalledLoader();
    }
    corpus = new TextCorpus(Load(loader));
  });
  return *corpus;
}

std::vector<const CorpusEntry*> CorpusQuery(const TextCorpus& corpus, CorpusSet set, std::string_view tag,
                                            Difficulty max_difficulty) {
  std::vector<const CorpusEntry*> found;
  for (const CorpusEntry& entry : corpus.entries()) {
    if (entry.set != set || entry.difficulty > max_difficulty) continue;
    if (!tag.empty() && entry.tag != tag) continue;
    found.push_back(&entry);
  }
  return found;
}

std::vector<const CorpusEntry*> CorpusQuery(CorpusSet set, std::string_view tag, Difficulty max_difficulty) {
  return CorpusQuery(TextCorpus::Get(), set, tag, max_difficulty);
}

size_t CorpusCount(const TextCorpus& corpus, CorpusSet set) {
  size_t count = 0;
  for (const CorpusEntry& entry : corpus.entries()) {
    if (entry.set == set) ++count;
  }
  return count;
}

size_t CorpusCount(CorpusSet set) { return CorpusCount(TextCorpus::Get(), set); }

}  // namespace fg
