#include "keyboard/keymap_lexer.h"

#include "keyboard/keymap_conditions.h"
#include "keyboard/keymap_helpers.h"
#include "keyboard/keymap_macros.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace fg {
namespace {

// The firmware's own headers, which define nothing a keymap reader needs beyond what it knows:
// behaviours, the keycode and command names, and the input and LED bindings.
bool IsFirmwareHeader(std::string_view argument) {
  if (argument.size() < 3 || argument.front() != '<' || argument.back() != '>') return false;
  const std::string_view name = argument.substr(1, argument.size() - 2);
  const auto under = [&](std::string_view folder, std::string_view extension) {
    return name.size() > folder.size() + extension.size() && name.starts_with(folder) && name.ends_with(extension) &&
           name.find("..") == std::string_view::npos;
  };
  return name == "behaviors.dtsi" || name == "input/processors.dtsi" ||
         name == "zephyr/dt-bindings/input/input-event-codes.h" || name == "dt-bindings/led/led.h" ||
         name == "behaviors/mouse_keys.dtsi" || under("dt-bindings/zmk/", ".h");
}

constexpr std::array<std::string_view, 8> kDirectives = {
    "#include", "#define", "#if", "#endif", "#else", "#undef", "#elif", "#pragma",
};

constexpr std::string_view kPunctuation = "{};=:,";

// Calls outside cell lists nest a few deep (a helper calls a helper); together they never need
// more text than this.
constexpr size_t kMaxCallDepth = 16;
constexpr size_t kMaxCallExpansionChars = 4 * 1024 * 1024;
constexpr std::string_view kHelperKindPrefix = "FG_HELPER_";

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsWordChar(char c) {
  return IsAsciiAlnum(c) || c == '#' || c == '&' || c == '+' || c == ',' || c == '-' || c == '.' ||
         c == '/' || c == '@' || c == '_';
}

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// What the keymap's text and the files it includes build together: one stream of tokens, one set
// of definitions.
struct LexState {
  LexedKeymap out;
  std::map<std::string, std::string, std::less<>> defined;  // name -> last value, for #ifdef
  IncludeResolver* includes = nullptr;
  std::vector<std::string> missing;  // includes reported missing, each named once
  std::vector<std::string> calls;    // the definitions being expanded, outermost first
  size_t expansion_budget = kMaxCallExpansionChars;
  bool builtins = false;  // the reader's own definitions are being read
};

// Reads one file; an included file is read by a lexer of its own, since its conditional blocks
// must close within it, as with the C preprocessor.
class Lexer {
 public:
  // An expansion is one line of words: no directives, nothing after it to continue.
  Lexer(std::string_view text, LexState& state, int first_line, bool expansion = false)
      : text_(text),
        line_(first_line),
        at_line_start_(!expansion),
        expansion_(expansion),
        out_(state.out),
        defined_(state.defined),
        state_(state) {}

  // The line where reading ended.
  int Run() {
    // Editors on Windows like to start UTF-8 files with a byte-order mark; it carries no meaning.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    while (pos_ < text_.size()) {
      if (!(Skipping() ? StepSkipped() : Step())) break;
    }
    SayPendingGuard();
    for (const Conditional& open : conditionals_) {
      out_.diagnostics.push_back(AtLine(open.line, "閉じない条件 " + open.directive));
    }
    return line_;
  }

 private:
  char At(size_t index) const { return index < text_.size() ? text_[index] : '\0'; }

  bool CommentAt(size_t index) const {
    return At(index) == '/' && (At(index + 1) == '/' || At(index + 1) == '*');
  }

  void Diagnose(std::string_view message) { out_.diagnostics.push_back(AtLine(line_, message)); }

  void Emit(TokenKind kind, std::string text, int line) {
    SayPendingGuard();
    out_.tokens.push_back(Token{kind, std::move(text), line});
    at_line_start_ = false;
  }

  // Counts the newlines of text_[from, to) into the current line.
  void CountLines(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (text_[i] == '\n') ++line_;
    }
  }

  // Reads one item at pos_; false when the rest of the text is to be ignored.
  bool Step() {
    const char c = text_[pos_];
    if (c == '\n') {
      ++line_;
      at_line_start_ = true;
      ++pos_;
      return true;
    }
    if (IsKeymapSpace(c)) {
      ++pos_;
      return true;
    }
    if (c == '/' && At(pos_ + 1) == '/') {
      SkipToLineEnd();
      return true;
    }
    if (c == '/' && At(pos_ + 1) == '*') return SkipBlockComment();
    if (c == '#' && at_line_start_ && DirectiveAt()) {
      ReadDirective();
      return true;
    }
    if (c == '"') return ReadString();
    if (c == '<') return ReadCells();
    if (kPunctuation.find(c) != std::string_view::npos) {
      Emit(TokenKind::kPunctuation, std::string(1, c), line_);
      ++pos_;
      return true;
    }
    if (IsWordChar(c)) {
      ReadWord();
      return true;
    }
    ReportUnreadable();
    return true;
  }

  // Inside a block that is left out only comments, newlines and directives count: a "#endif"
  // inside a comment must not close the block, and nested blocks must be tracked.
  bool StepSkipped() {
    const char c = text_[pos_];
    if (c == '\n') {
      ++line_;
      at_line_start_ = true;
      ++pos_;
      return true;
    }
    if (IsKeymapSpace(c)) {
      ++pos_;
      return true;
    }
    if (c == '/' && At(pos_ + 1) == '/') {
      SkipToLineEnd();
      return true;
    }
    if (c == '/' && At(pos_ + 1) == '*') return SkipBlockComment();
    if (c == '#' && at_line_start_ && DirectiveAt()) {
      ReadDirective();
      return true;
    }
    at_line_start_ = false;
    ++pos_;
    return true;
  }

  void SkipToLineEnd() {
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  }

  // pos_ is at "/*". The diagnostic carries the line where the comment opened.
  bool SkipBlockComment() {
    const size_t close = text_.find("*/", pos_ + 2);
    if (close == std::string_view::npos) {
      Diagnose("閉じないコメント");
      return false;
    }
    CountLines(pos_, close);
    pos_ = close + 2;
    return true;
  }

  bool DirectiveAt() const {
    const std::string_view rest = text_.substr(pos_);
    for (const std::string_view word : kDirectives) {
      if (rest.starts_with(word)) return true;
    }
    return false;
  }

  // A directive runs to the end of its line, joined with the next line after a backslash (long
  // function-like macros are written that way), with its comments dropped as the C preprocessor
  // does; otherwise a trailing "// note" would become part of a definition's value.
  void ReadDirective() {
    const int start_line = line_;
    std::string line;
    while (pos_ < text_.size() && text_[pos_] != '\n') {
      const char c = text_[pos_];
      if (c == '\\' && (At(pos_ + 1) == '\n' || (At(pos_ + 1) == '\r' && At(pos_ + 2) == '\n'))) {
        pos_ += At(pos_ + 1) == '\r' ? 3 : 2;
        ++line_;
        line += ' ';
        continue;
      }
      if (c == '/' && At(pos_ + 1) == '/') {
        SkipToLineEnd();
        break;
      }
      if (c == '/' && At(pos_ + 1) == '*') {
        const size_t close = text_.find("*/", pos_ + 2);
        if (close == std::string_view::npos) break;  // the main loop reports it
        CountLines(pos_, close);
        pos_ = close + 2;
        line += ' ';
        continue;
      }
      line += c;
      ++pos_;
    }
    // Its diagnostics name the line where it began, not where its continuation ended.
    const int end_line = line_;
    line_ = start_line;
    HandleDirective(TrimKeymapSpace(line));
    line_ = end_line;
  }

  void HandleDirective(std::string_view directive) {
    const std::string_view keyword = DirectiveKeyword(directive);
    const std::string_view argument = TrimKeymapSpace(directive.substr(1 + keyword.size()));
    // "#ifndef NAME" then "#define NAME" guards a file against being read twice: nothing to say.
    if (pending_guard_ && keyword == "define" &&
        (argument.starts_with(pending_guard_->name + " ") || argument == pending_guard_->name)) {
      pending_guard_.reset();
    }
    SayPendingGuard();
    if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef") return OpenConditional(keyword, argument, directive);
    if (keyword == "elif" || keyword == "else" || keyword == "endif") return ContinueConditional(keyword, argument, directive);
    if (Skipping()) return;
    if (keyword == "include") return Include(argument);
    if (keyword == "pragma" && argument == "once") {
      if (state_.includes != nullptr) state_.includes->ReadOnce();
      return;
    }
    if (keyword == "define") return Define(argument, directive);
    if (keyword == "undef") return Undefine(argument, directive);
    Diagnose("読めない前処理 " + std::string(directive));
  }

  void Include(std::string_view argument) {
    if (IsFirmwareHeader(argument)) return;
    const bool quoted = argument.size() >= 2 && argument.front() == '"' && argument.back() == '"';
    std::string missing;
    if (quoted && state_.includes != nullptr) {
      const std::string_view name = argument.substr(1, argument.size() - 2);
      const IncludeResolver::Opened opened = state_.includes->Open(name);
      if (opened.file != nullptr) {
        Lexer(opened.file->text, state_, opened.file->first_line).Run();
        state_.includes->Close();
        return;
      }
      if (opened.skipped) return;
      if (!opened.missing) return Diagnose(opened.error);
      missing = opened.error;
    }
    // The helper module lives outside the keymap's folder; what it defines is known here.
    if (IsHelperMacroHeader(argument)) return ReadBuiltIn(HelperMacroDefinitions());
    if (IsKeyLabelHeader(argument)) return ReadBuiltIn(KeyLabelDefinitions());
    if (missing.empty()) {
      Diagnose("読めない #include " + std::string(argument));
    } else {
      // Whatever the missing file defines is unknown, as with a header that is not read.
      if (std::find(state_.missing.begin(), state_.missing.end(), argument) != state_.missing.end()) return;
      state_.missing.emplace_back(argument);
      Diagnose(missing);
    }
    out_.unknown_includes.emplace_back(line_, std::string(argument));
  }

  // What the reader's own definitions have to say (one replacing the user's) is said at the
  // #include that brought them.
  void ReadBuiltIn(std::string_view definitions) {
    const size_t before = out_.diagnostics.size();
    state_.builtins = true;
    Lexer(definitions, state_, line_).Run();
    state_.builtins = false;
    for (size_t i = before; i < out_.diagnostics.size(); ++i) {
      std::string& diagnostic = out_.diagnostics[i];
      if (DiagnosticLine(diagnostic)) diagnostic = AtLine(line_, DiagnosticMessage(diagnostic));
    }
  }

  // The word after "#": "ifdef" of "#ifdef NAME", "include" of "#include<x.h>".
  static std::string_view DirectiveKeyword(std::string_view directive) {
    size_t end = 1;
    while (end < directive.size() && directive[end] >= 'a' && directive[end] <= 'z') ++end;
    return directive.substr(1, end - 1);
  }

  void Define(std::string_view rest, std::string_view directive) {
    size_t name_end = 0;
    while (name_end < rest.size() && !IsKeymapSpace(rest[name_end]) && rest[name_end] != '(') ++name_end;
    const std::string_view name = rest.substr(0, name_end);
    if (name.empty()) {
      Diagnose("読めない前処理 " + std::string(directive));
      return;
    }
    if (name_end < rest.size() && rest[name_end] == '(') {
      // Parameters follow the name at once; the body is the rest of the line.
      const size_t close = rest.find(')', name_end);
      if (close == std::string_view::npos) {
        Diagnose("読めない #define（引数つき） " + std::string(rest));
        return;
      }
      MacroFunction function{std::string(name), {}, std::string(TrimKeymapSpace(rest.substr(close + 1))),
                             state_.builtins};
      std::string_view params = rest.substr(name_end + 1, close - name_end - 1);
      while (!TrimKeymapSpace(params).empty()) {
        const size_t comma = params.find(',');
        function.params.emplace_back(TrimKeymapSpace(params.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        params = params.substr(comma + 1);
      }
      std::erase_if(out_.macro_functions, [&](const MacroFunction& f) { return f.name == name; });
      out_.macro_functions.push_back(std::move(function));
      defined_.insert_or_assign(std::string(name), std::string());
      return;
    }
    std::string value(TrimKeymapSpace(rest.substr(name_end)));
    // The preprocessor lets a later definition replace an earlier one; saying so helps when the
    // second one was not meant.
    const auto [earlier, added] = defined_.emplace(std::string(name), value);
    if (!added) {
      if (earlier->second != value) Diagnose("二度目の #define " + std::string(name) + "（後の値を使う）");
      earlier->second = value;
    }
    out_.definitions.emplace_back(std::string(name), std::move(value));
  }

  void Undefine(std::string_view name, std::string_view directive) {
    if (name.empty() || name.find_first_of(" \t(") != std::string_view::npos) {
      Diagnose("読めない前処理 " + std::string(directive));
      return;
    }
    defined_.erase(std::string(name));
    std::erase_if(out_.definitions, [&](const auto& d) { return d.first == name; });
    std::erase_if(out_.macro_functions, [&](const MacroFunction& f) { return f.name == name; });
  }

  // A block is kept only while every enclosing block is kept.
  bool Skipping() const { return !conditionals_.empty() && !conditionals_.back().taking; }

  void OpenConditional(std::string_view keyword, std::string_view argument, std::string_view directive) {
    Conditional block;
    block.line = line_;
    block.directive = std::string(directive);
    block.outer_taking = !Skipping();
    if (block.outer_taking) block.taking = Decide(keyword, argument, directive);
    block.taken = block.taking;
    conditionals_.push_back(std::move(block));
  }

  void ContinueConditional(std::string_view keyword, std::string_view argument, std::string_view directive) {
    if (conditionals_.empty()) {
      Diagnose("対になる #if が無い " + std::string(directive));
      return;
    }
    Conditional& block = conditionals_.back();
    if (keyword == "endif") {
      conditionals_.pop_back();
      return;
    }
    if (block.seen_else) {
      if (block.outer_taking) Diagnose("#else の後の " + std::string(directive));
      block.taking = false;
      return;
    }
    if (keyword == "else") {
      block.seen_else = true;
      block.taking = block.outer_taking && !block.taken;
    } else {
      block.taking = block.outer_taking && !block.taken && Decide("if", argument, directive);
    }
    block.taken = block.taken || block.taking;
  }

  // "#if" with a number, "#ifdef" and "#ifndef" with a name this file defines are decided as the
  // preprocessor would. Anything else may depend on headers or on the build, so it is read as if
  // untrue (or, for "#ifndef", as if the name were not defined) and the user is told.
  bool Decide(std::string_view keyword, std::string_view argument, std::string_view directive) {
    // "#if defined(NAME)" and "#if !defined NAME" ask what "#ifdef" and "#ifndef" ask.
    if (keyword == "if") {
      if (const std::optional<std::pair<bool, std::string_view>> asked = DefinedQuestion(argument)) {
        keyword = asked->first ? "ifdef" : "ifndef";
        argument = asked->second;
      }
    }
    if (keyword == "if") {
      const std::optional<long long> value = EvaluateCondition(argument, [&](std::string_view name) {
        const auto found = defined_.find(name);
        return found == defined_.end() ? std::nullopt : std::optional<std::string>(found->second);
      });
      if (value) return *value != 0;
    } else if (!argument.empty() && argument.find_first_of(" \t(") == std::string_view::npos &&
               defined_.count(argument) != 0) {
      return keyword == "ifdef";
    }
    const bool taken = keyword == "ifndef" && argument.find_first_of(" \t(") == std::string_view::npos;
    std::string message = AtLine(line_, "決められない条件 " + std::string(directive) +
                                            (taken ? "（成り立つものとして読んだので、違うかもしれない）"
                                                   : "（成り立たないものとして読んだので、違うかもしれない）"));
    if (taken && !argument.empty()) {
      pending_guard_ = PendingGuard{std::string(argument), std::move(message)};
    } else {
      out_.diagnostics.push_back(std::move(message));
    }
    return taken;
  }

  // "defined NAME", "defined(NAME)", "!defined NAME": whether it asks for the name to be defined,
  // and the name; nothing for any other expression.
  static std::optional<std::pair<bool, std::string_view>> DefinedQuestion(std::string_view expression) {
    bool negated = false;
    if (expression.starts_with('!')) {
      negated = true;
      expression = TrimKeymapSpace(expression.substr(1));
    }
    if (!expression.starts_with("defined")) return std::nullopt;
    expression = TrimKeymapSpace(expression.substr(7));
    if (expression.starts_with('(') && expression.ends_with(')')) {
      expression = TrimKeymapSpace(expression.substr(1, expression.size() - 2));
    }
    if (expression.empty() || expression.find_first_of(" \t()!&|") != std::string_view::npos) return std::nullopt;
    return std::make_pair(!negated, expression);
  }

  // An undecidable "#ifndef NAME" is said once it is clear that it is no include guard.
  void SayPendingGuard() {
    if (!pending_guard_) return;
    out_.diagnostics.push_back(std::move(pending_guard_->diagnostic));
    pending_guard_.reset();
  }

  // Newlines inside strings are counted so that later line numbers stay right. A backslash
  // escapes the next character, so "Base \"main\"" is one string.
  bool ReadString() {
    const int line = line_;
    std::string value;
    for (size_t i = pos_ + 1; i < text_.size(); ++i) {
      char c = text_[i];
      if (c == '"') {
        Emit(TokenKind::kString, std::move(value), line);
        pos_ = i + 1;
        return true;
      }
      if (c == '\\' && i + 1 < text_.size()) {
        c = text_[++i];
        if (c == 'n') c = '\n';
        if (c == 't') c = '\t';
        if (c == 'r') c = '\r';
      }
      if (text_[i] == '\n') ++line_;
      value += c;
    }
    line_ = line;
    Diagnose("閉じない文字列");
    return false;
  }

  // A cell list keeps its text, but its comments become spaces: a row comment holding "&" or ">"
  // must neither add bindings nor end the list.
  bool ReadCells() {
    const int start_line = line_;
    std::string cells;
    size_t i = pos_ + 1;
    while (i < text_.size()) {
      const char c = text_[i];
      if (c == '>') {
        Emit(TokenKind::kCells, std::move(cells), start_line);
        pos_ = i + 1;
        return true;
      }
      if (c == '/' && At(i + 1) == '/') {
        while (i < text_.size() && text_[i] != '\n') ++i;
        cells += ' ';
        continue;
      }
      if (c == '/' && At(i + 1) == '*') {
        const size_t close = text_.find("*/", i + 2);
        if (close == std::string_view::npos) {
          Diagnose("閉じないコメント");
          return false;
        }
        cells += ' ';
        for (size_t j = i; j < close; ++j) {
          if (text_[j] == '\n') {
            ++line_;
            cells += '\n';
          }
        }
        i = close + 2;
        continue;
      }
      if (c == '\n') ++line_;
      cells += c;
      ++i;
    }
    line_ = start_line;
    Diagnose("閉じない < >");
    return false;
  }

  // Trailing commas belong to the value list, not to the word ("<1>, <2>" and "a,").
  void ReadWord() {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsWordChar(text_[pos_]) && !CommentAt(pos_)) ++pos_;
    std::string_view word = text_.substr(start, pos_ - start);
    size_t commas = 0;
    while (!word.empty() && word.back() == ',') {
      word.remove_suffix(1);
      ++commas;
    }
    if (commas == 0 && CallMacro(word)) return;
    if (!word.empty()) Emit(TokenKind::kWord, std::string(word), line_);
    for (size_t i = 0; i < commas; ++i) Emit(TokenKind::kPunctuation, ",", line_);
  }

  const MacroFunction* FindMacroFunction(std::string_view name) const {
    for (auto f = out_.macro_functions.rbegin(); f != out_.macro_functions.rend(); ++f) {
      if (f->name == name) return &*f;
    }
    return nullptr;
  }

  // A call of a definition with parameters outside cell lists (the helper macros build whole
  // nodes that way): its expansion is read in its place, on the call's line. False when `name`
  // is no such call. An expansion that ends in a definition's name calls it with the arguments
  // that follow, as the preprocessor rescans ("PICK(…)(…)"); such calls one after another are a
  // loop here, not a recursion, so that no length of "F(1)(2)(3)…" can exhaust the stack.
  bool CallMacro(std::string_view first_name) {
    std::string name(first_name);
    for (bool first = true;; first = false) {
      const MacroFunction* function = FindMacroFunction(name);
      // The helper definitions name one definition per kind of behaviour; another kind is said
      // as the user wrote it, not as the definition it would have been.
      const bool unknown_kind = function == nullptr && name.starts_with(kHelperKindPrefix);
      size_t open = pos_;
      while (open < text_.size() && IsKeymapSpace(text_[open])) ++open;
      if (function != nullptr && open == text_.size() && expansion_) {
        dangling_ = name;  // its arguments may follow this expansion
        return true;
      }
      if ((function == nullptr && !unknown_kind) || At(open) != '(') {
        if (first) return false;
        Emit(TokenKind::kWord, name, line_);
        return true;
      }
      const int line = line_;
      const std::optional<std::string> inside = CallArgumentsAt(open);
      if (!inside) {
        out_.diagnostics.push_back(AtLine(line, "閉じない ( " + name));
        pos_ = text_.size();
        return true;
      }
      if (unknown_kind) {
        out_.diagnostics.push_back(AtLine(line, "ZMK_BEHAVIOR の知らない種類 " + name.substr(kHelperKindPrefix.size())));
        return true;
      }
      name = Expand(*function, *inside, line);
      if (name.empty()) return true;
    }
  }

  // The text between the parentheses that open at `open`, with comments dropped and lines joined;
  // pos_ and line_ move past the closing one. Nothing when they do not close.
  std::optional<std::string> CallArgumentsAt(size_t open) {
    std::string inside;
    int depth = 0, lines = 0;
    bool quoted = false;
    for (size_t i = open + 1; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '\n') {
        ++lines;
        inside += ' ';
        continue;
      }
      if (quoted) {
        if (c == '\\' && i + 1 < text_.size() && text_[i + 1] != '\n') inside += text_[i++];
        else if (c == '"') quoted = false;
        inside += text_[i];
        continue;
      }
      if (c == '/' && At(i + 1) == '/') {
        while (i + 1 < text_.size() && text_[i + 1] != '\n') ++i;
        inside += ' ';
        continue;
      }
      if (c == '/' && At(i + 1) == '*') {
        const size_t close = text_.find("*/", i + 2);
        if (close == std::string_view::npos) return std::nullopt;
        lines += static_cast<int>(std::count(text_.begin() + i, text_.begin() + close, '\n'));
        i = close + 1;
        inside += ' ';
        continue;
      }
      if (c == '"') quoted = true;
      if (c == '(') ++depth;
      if (c == ')' && depth-- == 0) {
        pos_ = i + 1;
        line_ += lines;
        return inside;
      }
      inside += c;
    }
    return std::nullopt;
  }

  // Reads the call's expansion in its place; the name it ends in when that is a definition whose
  // arguments follow it, else "".
  std::string Expand(const MacroFunction& function, std::string_view inside, int line) {
    const std::string name = function.name;
    const auto say = [&](std::string_view message) {
      out_.diagnostics.push_back(AtLine(line, std::string(message) + name));
      return std::string();
    };
    if (state_.calls.size() >= kMaxCallDepth) return say("#define の展開が深すぎる ");
    if (std::find(state_.calls.begin(), state_.calls.end(), name) != state_.calls.end()) {
      return say("#define が自分の展開の中で呼ばれている ");
    }
    std::optional<std::string> body = SubstituteCall(function, SplitCallArguments(inside));
    if (!body) return say("引数の数が合わない ");
    if (body->size() > state_.expansion_budget) return say("#define の展開が大きすぎる ");
    state_.expansion_budget -= body->size();
    std::replace(body->begin(), body->end(), '\n', ' ');
    state_.calls.push_back(name);
    Lexer nested(*body, state_, line, true);
    nested.Run();
    state_.calls.pop_back();
    return nested.dangling_;
  }

  // Printable characters are shown as they are; control bytes and broken UTF-8 as hexadecimal,
  // so that the diagnostic itself stays valid, visible UTF-8.
  void ReportUnreadable() {
    const unsigned char byte = static_cast<unsigned char>(text_[pos_]);
    size_t length = 1;
    std::string shown;
    if (byte >= 0x80) length = Utf8SequenceLength(text_.substr(pos_));
    if (byte >= 0x20 && byte < 0x7F) {
      shown = std::string(1, static_cast<char>(byte));
    } else if (byte >= 0x80 && length > 0) {
      shown = std::string(text_.substr(pos_, length));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", byte);
      shown = hex;
      length = 1;
    }
    // A file in another encoding (UTF-16 puts a NUL after every letter) would otherwise give one
    // diagnostic per byte; the first hundred say all there is to say.
    if (unreadable_reports_ < kMaxUnreadableReports) {
      ++unreadable_reports_;
      Diagnose("読めない字 " + shown);
    }
    at_line_start_ = false;
    pos_ += length;
  }

  static constexpr int kMaxUnreadableReports = 100;

  struct Conditional {
    int line = 0;
    std::string directive;
    bool outer_taking = true;  // every enclosing block is kept
    bool taking = false;       // the current branch is kept
    bool taken = false;        // some branch so far was kept
    bool seen_else = false;
  };

  std::string_view text_;
  size_t pos_ = 0;
  int unreadable_reports_ = 0;
  int line_ = 1;
  bool at_line_start_ = true;
  const bool expansion_ = false;
  std::string dangling_;  // an expansion's last word, a definition whose arguments follow it
  std::vector<Conditional> conditionals_;
  struct PendingGuard {
    std::string name;
    std::string diagnostic;
  };
  std::optional<PendingGuard> pending_guard_;
  LexedKeymap& out_;
  std::map<std::string, std::string, std::less<>>& defined_;
  LexState& state_;
};

}  // namespace

std::string AtLine(int line, std::string_view message) {
  std::string text = std::to_string(line);
  text += " 行: ";
  text += message;
  return text;
}

namespace {

constexpr std::string_view kLineMark = " 行: ";

// The digits before " 行: " at the start, or 0.
size_t LineDigits(std::string_view diagnostic) {
  size_t digits = 0;
  while (digits < diagnostic.size() && digits < 9 && diagnostic[digits] >= '0' && diagnostic[digits] <= '9') ++digits;
  return digits > 0 && diagnostic.substr(digits).starts_with(kLineMark) ? digits : 0;
}

}  // namespace

std::optional<int> DiagnosticLine(std::string_view diagnostic) {
  const size_t digits = LineDigits(diagnostic);
  if (digits == 0) return std::nullopt;
  int line = 0;
  for (size_t i = 0; i < digits; ++i) line = line * 10 + (diagnostic[i] - '0');
  return line;
}

std::string_view DiagnosticMessage(std::string_view diagnostic) {
  const size_t digits = LineDigits(diagnostic);
  return digits == 0 ? diagnostic : diagnostic.substr(digits + kLineMark.size());
}

std::string_view TrimKeymapSpace(std::string_view text) {
  while (!text.empty() && IsKeymapSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsKeymapSpace(text.back())) text.remove_suffix(1);
  return text;
}

LexedKeymap LexKeymap(std::string_view text, IncludeResolver* includes) {
  LexState state;
  state.includes = includes;
  state.out.end_line = Lexer(text, state, 1).Run();
  return std::move(state.out);
}

}  // namespace fg
