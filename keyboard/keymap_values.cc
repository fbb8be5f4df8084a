#include "keyboard/keymap_values.h"

#include <utility>

namespace fg {
namespace {

constexpr int kMaxDefinitionDepth = 8;
constexpr int kMaxNumber = 100000;

// Appends the words of one cell list to the bindings. Words that come from a definition's value
// are not looked up again, so a definition that names itself cannot loop.
class BindingReader {
 public:
  BindingReader(const NodeProperty& property, const DefinitionTable& definitions,
                std::vector<Binding>* bindings, std::vector<std::string>* diagnostics)
      : property_(property), definitions_(definitions), bindings_(bindings), diagnostics_(diagnostics) {}

  void Read(std::string_view cells) {
    for (std::string& word : SplitCellWords(cells)) {
      if (word[0] != '&' && definitions_.IsMacroCall(word)) {
        Diagnose("引数つき #define は読めない " + word);
        continue;
      }
      const std::string_view value = word[0] == '&' ? std::string_view() : definitions_.Resolve(word);
      if (value != word && TrimKeymapSpace(value).starts_with('&')) {
        for (std::string& expanded : SplitCellWords(value)) Add(std::move(expanded));
      } else {
        Add(std::move(word));
      }
    }
  }

 private:
  void Diagnose(std::string_view message) { diagnostics_->push_back(AtLine(property_.line, message)); }

  void Add(std::string word) {
    if (word[0] == '&') {
      // A lone "&" names no behaviour: its key cannot be read, and the words after it are its
      // parameters, which must not be handed to the binding before it.
      skipping_ = word.size() == 1;
      if (skipping_) {
        Diagnose("& の後に behavior が無い");
        return;
      }
      bindings_->push_back(Binding{word.substr(1), {}});
      return;
    }
    if (skipping_) return;
    if (bindings_->empty()) {
      Diagnose("& の前に引数 " + word);
      return;
    }
    bindings_->back().params.push_back(std::move(word));
  }

  const NodeProperty& property_;
  const DefinitionTable& definitions_;
  std::vector<Binding>* bindings_;
  std::vector<std::string>* diagnostics_;
  bool skipping_ = false;
};

void SplitPlain(std::string_view text, std::vector<std::string>* words) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsKeymapSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsKeymapSpace(text[i])) ++i;
    if (i > start) words->emplace_back(text.substr(start, i - start));
  }
}

}  // namespace

DefinitionTable::DefinitionTable(const Definitions& definitions,
                                 const std::vector<std::string>& macro_functions) {
  for (const auto& [name, value] : definitions) values_.emplace(name, value);  // keeps the first
  for (const std::string& name : macro_functions) macro_functions_.insert(name);
}

std::string_view DefinitionTable::Resolve(std::string_view word) const {
  for (int depth = 0; depth < kMaxDefinitionDepth; ++depth) {
    const auto found = values_.find(word);
    if (found == values_.end()) break;
    word = found->second;
  }
  return word;
}

bool DefinitionTable::IsMacroCall(std::string_view word) const {
  const size_t paren = word.find('(');
  return paren != std::string_view::npos && macro_functions_.find(word.substr(0, paren)) != macro_functions_.end();
}

std::optional<int> ParseNumber(std::string_view text, const DefinitionTable& definitions) {
  text = definitions.Resolve(text);
  while (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kMaxNumber) return std::nullopt;
  }
  return value;
}

std::optional<int> ParseNumber(std::string_view text, const Definitions& definitions) {
  return ParseNumber(text, DefinitionTable(definitions));
}

std::string ResolveDefinition(std::string_view word, const Definitions& definitions) {
  return std::string(DefinitionTable(definitions).Resolve(word));
}

std::vector<std::string> SplitCellWords(std::string_view cells) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < cells.size()) {
    while (i < cells.size() && IsKeymapSpace(cells[i])) ++i;
    if (i == cells.size()) break;
    const size_t start = i;
    int depth = 0;
    while (i < cells.size() && (depth > 0 || !IsKeymapSpace(cells[i]))) {
      if (cells[i] == '(') ++depth;
      if (cells[i] == ')' && depth > 0) --depth;
      ++i;
    }
    if (depth > 0) {
      SplitPlain(cells.substr(start), &words);
      break;
    }
    words.emplace_back(cells.substr(start, i - start));
  }
  return words;
}

std::vector<Binding> ParseBindings(const NodeProperty* property, const DefinitionTable& definitions,
                                   std::vector<std::string>* diagnostics) {
  std::vector<Binding> bindings;
  if (property == nullptr) return bindings;
  // One reader for all values: a binding's parameters may continue in the next cell list.
  BindingReader reader(*property, definitions, &bindings, diagnostics);
  for (const PropertyValue& value : property->values) {
    if (!value.is_cells) {
      diagnostics->push_back(AtLine(property->line, "bindings に文字列"));
      continue;
    }
    reader.Read(value.text);
  }
  return bindings;
}

std::vector<int> ParseNumberList(const NodeProperty* property, const DefinitionTable& definitions,
                                 std::vector<std::string>* diagnostics) {
  std::vector<int> numbers;
  if (property == nullptr) return numbers;
  for (const PropertyValue& value : property->values) {
    for (const std::string& word : SplitCellWords(value.text)) {
      const std::optional<int> number = ParseNumber(word, definitions);
      if (number) {
        numbers.push_back(*number);
      } else {
        diagnostics->push_back(AtLine(property->line, "数が読めない " + word));
      }
    }
  }
  return numbers;
}

}  // namespace fg
