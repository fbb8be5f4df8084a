#include "uf2/uf2_checks.h"

#include <algorithm>

namespace fg {
namespace {

class ProblemList {
 public:
  void Add(Uf2Problem problem) {
    if (std::find(problems_.begin(), problems_.end(), problem) == problems_.end()) problems_.push_back(problem);
  }
  std::vector<Uf2Problem> Take() { return std::move(problems_); }

 private:
  std::vector<Uf2Problem> problems_;
};

uint32_t PayloadWord(const Uf2Block& block, size_t index) { return ReadLe32(block.data.data() + 4 * index); }

}  // namespace

std::string_view Uf2ProblemName(Uf2Problem problem) {
  switch (problem) {
    case Uf2Problem::kSize: return "size";
    case Uf2Problem::kMagic: return "magic";
    case Uf2Problem::kFlags: return "flags";
    case Uf2Problem::kPayload: return "payload";
    case Uf2Problem::kBlockNumbers: return "block_numbers";
    case Uf2Problem::kFamily: return "family";
    case Uf2Problem::kAddresses: return "addresses";
    case Uf2Problem::kStart: return "start";
    case Uf2Problem::kEnd: return "end";
    case Uf2Problem::kVectors: return "vectors";
  }
  return "unknown";
}

std::string JoinUf2ProblemNames(std::span<const Uf2Problem> problems) {
  std::string joined;
  for (const Uf2Problem problem : problems) {
    if (!joined.empty()) joined += ',';
    joined += Uf2ProblemName(problem);
  }
  return joined;
}

Uf2Validation ValidateUf2(const ParsedUf2& parsed, uint32_t expected_start) {
  ProblemList problems;
  const std::vector<Uf2Block>& blocks = parsed.blocks;
  // Both are reported: a file with stray trailing bytes and a damaged block has two faults.
  if (!parsed.whole_blocks) problems.Add(Uf2Problem::kSize);
  if (std::any_of(blocks.begin(), blocks.end(), [](const Uf2Block& b) { return !b.magic_ok; })) {
    problems.Add(Uf2Problem::kMagic);
  }
  // Address sums are taken in 64 bits: a block near the top of the 32-bit space must not wrap
  // around and seem to continue its neighbour or end below the limit.
  uint64_t max_end = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Uf2Block& block = blocks[i];
    if (!block.magic_ok) problems.Add(Uf2Problem::kMagic);
    if (block.flags != kUf2FlagFamilyIdPresent) problems.Add(Uf2Problem::kFlags);
    if (block.payload_size != kFlashPageSize || block.target_addr % kFlashPageSize != 0) {
      problems.Add(Uf2Problem::kPayload);
    }
    if (block.block_no != i || block.num_blocks != blocks.size()) problems.Add(Uf2Problem::kBlockNumbers);
    if (block.family != kNrf52840FamilyId) problems.Add(Uf2Problem::kFamily);
    if (i > 0) {
      const Uf2Block& previous = blocks[i - 1];
      if (uint64_t{block.target_addr} != uint64_t{previous.target_addr} + previous.payload_size) {
        problems.Add(Uf2Problem::kAddresses);
      }
    }
    max_end = std::max(max_end, uint64_t{block.target_addr} + block.payload_size);
  }
  if (!blocks.empty()) {
    const uint32_t first = blocks.front().target_addr;
    if (first != expected_start) problems.Add(Uf2Problem::kStart);
    if (max_end > kAppAreaEnd) problems.Add(Uf2Problem::kEnd);
    // The stack grows down and the core pushes before it stores: a stack pointer at the bottom of
    // RAM would put the first push below it. The top of RAM itself is the usual initial value.
    const uint32_t stack_pointer = PayloadWord(blocks.front(), 0);
    const bool stack_ok = stack_pointer > kRamStart && stack_pointer <= kRamEnd;
    // Cortex-M runs Thumb code only: a reset vector without bit 0 set faults at every start, and
    // the half could then only be recovered through its bootloader.
    const uint32_t reset_vector = PayloadWord(blocks.front(), 1);
    const uint64_t reset_handler = reset_vector & ~uint32_t{1};
    const bool reset_ok = (reset_vector & 1) != 0 && reset_handler >= first && reset_handler + 1 <= max_end;
    if (!stack_ok || !reset_ok) problems.Add(Uf2Problem::kVectors);
  }
  Uf2Validation result;
  result.problems = problems.Take();
  result.ok = result.problems.empty();
  return result;
}

}  // namespace fg
