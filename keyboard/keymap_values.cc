/*
 * Turns cell-list property values into bindings and numbers, replacing preprocessor-defined words
 * as the preprocessor would. SplitCellWordsAt cuts a list into words with their lines and keeps
 * parenthesised calls whole. DefinitionTable::Expand replaces each word by its expansion, within
 * limits on nesting depth, word count and characters. BindingReader then groups the words into
 * bindings: each "&" word starts one, and the words after it become its parameters.
 * ParseNumberList expands words the same way and reads each result as a bounded decimal number.
 */
#include "keyboard/keymap_values.h"

#include "keyboard/keymap_macros.h"

#include <algorithm>
#include <utility>

namespace fg {
namespace {

// Replacements nest at most this deep in Resolve and ExpandInto, which also ends a cycle such as A
// defined as B and B as A in Resolve.
constexpr int kMaxDefinitionDepth = 8;
// Larger numbers are refused, which also keeps value * 10 + digit far below int overflow.
constexpr int kMaxNumber = 100000;
// Definitions that double at every level could make a small file expand into millions of words;
// no real keymap comes near this.
constexpr size_t kMaxExpandedWords = 100000;
// Nor in characters: a call's arguments may be long, and bodies that repeat them multiply them.
constexpr size_t kMaxExpandedChars = size_t{4} << 20;

// Appends the words of cell lists to the bindings, definitions expanded.
class BindingReader {
 public:
  BindingReader(const DefinitionTable& definitions, std::vector<Binding>* bindings,
                std::vector<std::string>* diagnostics)
      : definitions_(definitions), bindings_(bindings), diagnostics_(diagnostics) {}

  void Read(std::string_view cells, int first_line) {
    for (CellWord& word : SplitCellWordsAt(cells, first_line)) {
      if (word.text[0] == '&') {
        // The name after "&" may itself be a definition.
        const std::string_view named = definitions_.ResolveBehavior(std::string_view(word.text).substr(1));
        if (named != std::string_view(word.text).substr(1) && !named.empty() &&
            named.find_first_of(" \t&") == std::string_view::npos) {
          word.text = "&" + std::string(named);
        }
        Add(std::move(word));
        continue;
      }
      expanded_.clear();
      // When the expansion went past the limits, the part already expanded is still added before
      // the diagnostic.
      const bool whole = definitions_.Expand(word, &expanded_);
      for (CellWord& part : expanded_) Add(std::move(part));
      if (!whole) diagnostics_->push_back(AtLine(word.line, "#define の展開が大きすぎる " + word.text));
    }
  }

 private:
  void Diagnose(int line, std::string_view message) { diagnostics_->push_back(AtLine(line, message)); }

  void Add(CellWord word) {
    // skipping_ is set by a lone "&" and cleared by the next named behaviour. Because the reader
    // is shared across cell lists, the skip can continue into the next list.
    if (word.text[0] == '&') {
      // A lone "&" names no behaviour: its key cannot be read, and the words after it are its
      // parameters, which must not be handed to the binding before it.
      skipping_ = word.text.size() == 1;
      if (skipping_) {
        Diagnose(word.line, "& の後に behavior が無い");
        return;
      }
      bindings_->push_back(Binding{word.text.substr(1), {}, word.line});
      return;
    }
    // A call that is still whole after expansion did not fit its function-like definition; it is
    // reported and dropped, not taken as a parameter.
    if (definitions_.IsMacroCall(word.text)) {
      Diagnose(word.line, "引数つき #define は読めない " + word.text);
      return;
    }
    if (skipping_) return;
    if (bindings_->empty()) {
      Diagnose(word.line, "& の前に引数 " + word.text);
      return;
    }
    bindings_->back().params.push_back(std::move(word.text));
  }

  const DefinitionTable& definitions_;
  std::vector<Binding>* bindings_;
  std::vector<std::string>* diagnostics_;
  std::vector<CellWord> expanded_;
  bool skipping_ = false;
};

void SplitPlain(std::string_view text, int line, std::vector<CellWord>* words) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsKeymapSpace(text[i])) {
      if (text[i] == '\n') ++line;
      ++i;
    }
    const size_t start = i;
    while (i < text.size() && !IsKeymapSpace(text[i])) ++i;
    if (i > start) words->push_back(CellWord{std::string(text.substr(start, i - start)), line});
  }
}

// Strips enclosing parenthesis pairs, so "((3))" gives 3. "(1)(2)" becomes "1)(2" and fails, as do
// empty text, "()", a sign and anything over kMaxNumber.
std::optional<int> ParseDigits(std::string_view text) {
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

}  // namespace

DefinitionTable::DefinitionTable(const Definitions& definitions, const std::vector<MacroFunction>& macro_functions) {
  for (const auto& [name, value] : definitions) values_.insert_or_assign(name, value);  // keeps the last
  for (const MacroFunction& function : macro_functions) macro_functions_.insert_or_assign(function.name, function);
}

namespace {

// The text between the parentheses of "NAME(a, LS(b), c)"; nothing when they do not close at
// the end.
std::optional<std::string_view> CallInside(std::string_view word, size_t open) {
  // For "NAME(a, LS(b), c)" the ")" after b takes depth back to 0, and the last ")", met at depth
  // 0, closes the call, giving "a, LS(b), c". "F(x)y" gives nothing, since text follows the close.
  int depth = 0;
  for (size_t i = open + 1; i < word.size(); ++i) {
    if (word[i] == '(') ++depth;
    if (word[i] == ')' && depth-- == 0) {
      if (i + 1 != word.size()) return std::nullopt;
      return word.substr(open + 1, i - open - 1);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string_view DefinitionTable::Resolve(std::string_view word) const {
  // With "#define A B" and "#define B 3", "A" becomes "B", then "3", which is undefined, so "3" is
  // returned. The view points into values_ or into the argument.
  for (int depth = 0; depth < kMaxDefinitionDepth; ++depth) {
    const auto found = values_.find(word);
    if (found == values_.end()) break;
    word = found->second;
  }
  return word;
}

bool DefinitionTable::Expand(const CellWord& word, std::vector<CellWord>* out) const {
  // active holds the names being expanded and chars the character budget left, both shared by
  // every level. The word limit is checked again here because the inner check runs before each
  // part is added, not after it.
  std::vector<std::string_view> active;
  const size_t before = out->size();
  size_t chars = kMaxExpandedChars;
  return ExpandInto(word, 0, &active, &chars, out) && out->size() - before <= kMaxExpandedWords;
}

bool DefinitionTable::ExpandInto(const CellWord& word, int depth, std::vector<std::string_view>* active, size_t* chars,
                                 std::vector<CellWord>* out) const {
  std::string_view name = word.text;
  std::optional<std::string> call_body;
  const auto is_active = [&](std::string_view key) { return std::find(active->begin(), active->end(), key) != active->end(); };
  if (depth < kMaxDefinitionDepth) {
    const size_t open = name.find('(');
    const auto function = open == std::string_view::npos ? macro_functions_.end() : macro_functions_.find(name.substr(0, open));
    const std::optional<std::string_view> inside =
        function == macro_functions_.end() || is_active(function->first) ? std::nullopt : CallInside(name, open);
    if (inside) {
      // Arguments are expanded before they are put in place, as the preprocessor does, so that
      // F(F(x)) expands both calls.
      std::vector<std::string> arguments = SplitCallArguments(*inside);
      // Each argument is split, expanded one level deeper and joined back with single spaces
      // before substitution.
      for (std::string& argument : arguments) {
        std::vector<CellWord> expanded;
        for (const CellWord& part : SplitCellWordsAt(argument, word.line)) {
          if (!ExpandInto(part, depth + 1, active, chars, &expanded)) return false;
        }
        argument.clear();
        for (const CellWord& part : expanded) argument += (argument.empty() ? "" : " ") + part.text;
      }
      call_body = SubstituteCall(function->second, arguments);
      // When SubstituteCall gives nothing, name keeps its parentheses, and the whole word is then
      // looked up among object-like definitions.
      if (call_body) name = name.substr(0, open);
    }
  }
  const auto found = depth < kMaxDefinitionDepth && !call_body ? values_.find(name) : values_.end();
  const bool defined = call_body || found != values_.end();
  // key points into a map's own key, so the entry pushed on active stays valid for the whole
  // expansion.
  const std::string_view key = call_body ? macro_functions_.find(name)->first : defined ? found->first : name;
  // An undefined word, or a name already being expanded, is emitted as it stands and charged to
  // the budget; running out fails the whole expansion.
  if (!defined || is_active(key)) {
    if (word.text.size() > *chars) return false;
    *chars -= word.text.size();
    out->push_back(word);
    return true;
  }
  // A call's body is checked against the budget before it is split; an object-like value is
  // charged only through the words it yields.
  if (call_body && call_body->size() > *chars) return false;
  active->push_back(key);
  bool whole = true;
  // Every word of the replacement takes the line of the word it replaces.
  for (const CellWord& part : SplitCellWordsAt(call_body ? *call_body : found->second, word.line)) {
    if (out->size() > kMaxExpandedWords || !ExpandInto(CellWord{part.text, word.line}, depth + 1, active, chars, out)) {
      whole = false;
      break;
    }
  }
  active->pop_back();
  return whole;
}

bool DefinitionTable::IsMacroCall(std::string_view word) const {
  const size_t paren = word.find('(');
  // True for any word with "(" whose prefix is a function-like name; after Expand, only calls that
  // did not fit are left.
  return paren != std::string_view::npos && macro_functions_.find(word.substr(0, paren)) != macro_functions_.end();
}

std::optional<int> ParseNumber(std::string_view text, const DefinitionTable& definitions) {
  return ParseDigits(definitions.Resolve(text));
}

std::optional<int> ParseNumber(std::string_view text, const Definitions& definitions) {
  // The model asks this for every layer key; most parameters are plain numbers already.
  if (const std::optional<int> plain = ParseDigits(text)) return plain;
  if (definitions.empty()) return std::nullopt;
  return ParseNumber(text, DefinitionTable(definitions));
}

std::string ResolveDefinition(std::string_view word, const Definitions& definitions) {
  // Copied because the view from Resolve may point into the temporary table.
  return std::string(DefinitionTable(definitions).Resolve(word));
}

std::vector<CellWord> SplitCellWordsAt(std::string_view cells, int first_line) {
  std::vector<CellWord> words;
  int line = first_line;
  size_t i = 0;
  while (i < cells.size()) {
    while (i < cells.size() && IsKeymapSpace(cells[i])) {
      if (cells[i] == '\n') ++line;
      ++i;
    }
    if (i == cells.size()) break;
    const size_t start = i;
    int depth = 0;
    int newlines = 0;
    // Spaces and newlines inside parentheses belong to the word, which keeps its starting line;
    // its inner newlines are added afterwards. A stray ")" leaves depth at 0.
    while (i < cells.size() && (depth > 0 || !IsKeymapSpace(cells[i]))) {
      if (cells[i] == '(') ++depth;
      if (cells[i] == ')' && depth > 0) --depth;
      if (cells[i] == '\n') ++newlines;
      ++i;
    }
    // For an unclosed "(", the rest of the list from this word on is split at every space, and the
    // loop ends.
    if (depth > 0) {
      SplitPlain(cells.substr(start), line, &words);
      break;
    }
    words.push_back(CellWord{std::string(cells.substr(start, i - start)), line});
    line += newlines;
  }
  return words;
}

std::vector<std::string> SplitCellWords(std::string_view cells) {
  std::vector<std::string> words;
  for (CellWord& word : SplitCellWordsAt(cells, 1)) words.push_back(std::move(word.text));
  return words;
}

std::vector<Binding> ParseBindings(const NodeProperty* property, const DefinitionTable& definitions,
                                   std::vector<std::string>* diagnostics) {
  std::vector<Binding> bindings;
  if (property == nullptr) return bindings;
  // One reader for all values: a binding's parameters may continue in the next cell list.
  BindingReader reader(definitions, &bindings, diagnostics);
  for (const PropertyValue& value : property->values) {
    // Strings and bare references give no bindings; they are reported on their value's line.
    if (value.kind == ValueKind::kString) {
      diagnostics->push_back(AtLine(value.line, "bindings に文字列"));
    } else if (value.kind == ValueKind::kReference) {
      diagnostics->push_back(AtLine(value.line, "bindings に < > の外の参照 " + value.text));
    } else {
      reader.Read(value.text, value.line);
    }
  }
  return bindings;
}

std::vector<int> ParseNumberList(const NodeProperty* property, const DefinitionTable& definitions,
                                 std::vector<std::string>* diagnostics, bool* complete) {
  std::vector<int> numbers;
  if (complete != nullptr) *complete = true;
  if (property == nullptr) return numbers;
  const auto fail = [&](int line, std::string_view message) {
    diagnostics->push_back(AtLine(line, message));
    if (complete != nullptr) *complete = false;
  };
  std::vector<CellWord> expanded;
  for (const PropertyValue& value : property->values) {
    for (const CellWord& word : SplitCellWordsAt(value.text, value.line)) {
      expanded.clear();
      // A word whose expansion went past the limits still has its expanded part read. A word that
      // is no number is reported and left out, so the list goes on either way.
      if (!definitions.Expand(word, &expanded)) fail(word.line, "#define の展開が大きすぎる " + word.text);
      for (const CellWord& part : expanded) {
        if (const std::optional<int> number = ParseNumber(part.text, definitions)) {
          numbers.push_back(*number);
        } else {
          fail(part.line, "数が読めない " + part.text);
        }
      }
    }
  }
  return numbers;
}

}  // namespace fg
