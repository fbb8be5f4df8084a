/*
 * Evaluates a preprocessor condition to its value, to nothing when the value depends on a name the
 * keymap does not define, and to nothing when the text is no expression. Evaluator is a
 * recursive-descent parser whose levels, lowest precedence first, are Or, And, Compare, Sum, Unary
 * and Primary; each returns an optional value and advances the shared position pos_. Syntax errors
 * set broken_, and Run then drops any value; an unknown operand only makes its operator's result
 * unknown, except where one side decides || or &&. A defined name is expanded by a fresh Evaluator
 * over its value text with depth one higher.
 */
#include "keyboard/keymap_conditions.h"

#include <cctype>
#include <vector>

namespace fg {
namespace {

// A definition's value is itself an expression; one that refers back to itself ends here.
constexpr int kMaxDepth = 8;
// Each unary operator and each parenthesised group passes through Unary, so this bounds recursion
// within one text: 100 '!' before a number break it, while 40 still evaluate.
constexpr int kMaxNesting = 64;

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// Recursive descent over the text; each level returns its value or nothing (unknown), and
// `broken_` says the text is no expression at all.
class Evaluator {
 public:
  Evaluator(std::string_view text, const DefinedValue& defined, int depth)
      : text_(text), defined_(defined), depth_(depth) {}

  // The whole text must be consumed: "1 2" yields 1 and stops before "2", so pos_ is short of the
  // end and the result is nothing.
  std::optional<long long> Run() {
    std::optional<long long> value = Or();
    Skip();
    if (broken_ || pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void Skip() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  // Skips blanks first, then matches op only where it is not the start of a longer operator.
  bool Take(std::string_view op) {
    Skip();
    if (text_.substr(pos_, op.size()) != op) return false;
    // "<" is not the start of "<=", nor "&" of "&&", nor "!" of "!=".
    if (op.size() == 1 && pos_ + 1 < text_.size()) {
      const char next = text_[pos_ + 1];
      if ((op == "<" || op == ">" || op == "!" || op == "=") && next == '=') return false;
      if ((op == "&" && next == '&') || (op == "|" && next == '|')) return false;
    }
    pos_ += op.size();
    return true;
  }

  // For || a nonzero side decides the result as 1; for && a zero side decides it as 0.
  std::optional<long long> Or() { return Logical("||", 1, [this] { return And(); }); }
  std::optional<long long> And() { return Logical("&&", 0, [this] { return Compare(); }); }

  // A side that decides the result ("1 ||", "0 &&") decides it even when the other is unknown.
  template <typename Operand>
  std::optional<long long> Logical(std::string_view op, long long decisive, Operand operand) {
    std::optional<long long> left = operand();
    while (Take(op)) {
      // The right side is always parsed, even when the left already decides, because the position
      // must move past it; a broken right side still breaks the whole text.
      const std::optional<long long> right = operand();
      const auto decides = [&](const std::optional<long long>& side) { return side && (*side != 0) == (decisive != 0); };
      // "0 && CONFIG_ZMK_MOUSE" is 0 because the known left side decides, and "CONFIG_ZMK_MOUSE ||
      // HOST_OS" with HOST_OS 2 is 1 because the right side decides.
      if (decides(left) || decides(right)) {
        left = decisive;
      } else if (left && right) {
        // Both known and neither deciding gives the other truth value: 0 for ||, 1 for &&; the
        // result is always 0 or 1.
        left = 1 - decisive;
      } else {
        left.reset();
      }
    }
    return left;
  }

  std::optional<long long> Compare() {
    // Comparisons chain left to right as in C: "1 < 2 < 3" compares the 0-or-1 result of "1 < 2"
    // with 3.
    std::optional<long long> left = Sum();
    for (;;) {
      int op = 0;
      if (Take("==")) op = 1;
      else if (Take("!=")) op = 2;
      else if (Take("<=")) op = 3;
      else if (Take(">=")) op = 4;
      else if (Take("<")) op = 5;
      else if (Take(">")) op = 6;
      else return left;
      const std::optional<long long> right = Sum();
      if (!left || !right) {
        left.reset();
        continue;
      }
      const long long a = *left, b = *right;
      left = op == 1 ? a == b : op == 2 ? a != b : op == 3 ? a <= b : op == 4 ? a >= b : op == 5 ? a < b : a > b;
    }
  }

  std::optional<long long> Sum() {
    std::optional<long long> left = Unary();
    for (;;) {
      const bool plus = Take("+");
      if (!plus && !Take("-")) return left;
      const std::optional<long long> right = Unary();
      // Operands beyond ±2^40 make the result unknown; any literal fits (at most 12 digits, below
      // 2^40), and two bounded operands cannot overflow long long when added.
      if (!left || !right || *right > (1LL << 40) || *right < -(1LL << 40) || *left > (1LL << 40) ||
          *left < -(1LL << 40)) {
        left.reset();
        continue;
      }
      left = plus ? *left + *right : *left - *right;
    }
  }

  std::optional<long long> Unary() {
    // Nesting this deep is no real condition, and the stack must not pay for it.
    if (++nesting_ > kMaxNesting) return Broken();
    std::optional<long long> value = UnaryOperand();
    --nesting_;
    return value;
  }

  std::optional<long long> UnaryOperand() {
    if (Take("!")) {
      const std::optional<long long> value = Unary();
      return value ? std::optional<long long>(*value == 0) : std::nullopt;
    }
    if (Take("-")) {
      const std::optional<long long> value = Unary();
      // Negation uses the same ±2^40 bound as Sum.
      return value && *value > -(1LL << 40) && *value < (1LL << 40) ? std::optional<long long>(-*value) : std::nullopt;
    }
    return Primary();
  }

  std::optional<long long> Primary() {
    Skip();
    if (pos_ >= text_.size()) return Broken();
    if (Take("(")) {
      const std::optional<long long> value = Or();
      if (!Take(")")) return Broken();
      return value;
    }
    const char c = text_[pos_];
    if (c >= '0' && c <= '9') {
      long long value = 0;
      size_t digits = 0;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        // A thirteenth digit breaks the text, so "9999999999999" is no expression; twelve digits
        // stay below 2^40.
        if (++digits > 12) return Broken();
        value = value * 10 + (text_[pos_++] - '0');
      }
      // Integer suffixes are skipped, so "10UL" is 10.
      while (pos_ < text_.size() && (text_[pos_] == 'u' || text_[pos_] == 'U' || text_[pos_] == 'l' || text_[pos_] == 'L')) {
        ++pos_;
      }
      return value;
    }
    // A quote or any other character that starts no number, group or name breaks the text.
    if (!IsNameStart(c)) return Broken();
    const size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    const std::string_view name = text_.substr(start, pos_ - start);
    if (name == "defined") {
      // Both "defined(NAME)" and "defined NAME" are read; an empty name or a missing ")" breaks
      // the text.
      const bool parenthesised = Take("(");
      Skip();
      const size_t name_start = pos_;
      while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
      const std::string_view asked = text_.substr(name_start, pos_ - name_start);
      if (asked.empty() || (parenthesised && !Take(")"))) return Broken();
      // A name defined here is known; one that is not may still come from the build.
      if (defined_(asked)) return 1;
      return std::nullopt;
    }
    const std::optional<std::string> value = defined_(name);
    // A name the keymap does not define is unknown. A name whose value refers to itself ("LOOP" as
    // "LOOP + 1") expands until kMaxDepth and then is unknown.
    if (!value || depth_ >= kMaxDepth) return std::nullopt;
    Evaluator inner(*value, defined_, depth_ + 1);
    // The inner text is judged alone: an empty value breaks only the inner Evaluator, so "EMPTY"
    // is unknown here rather than broken.
    return inner.Run();
  }

  std::optional<long long> Broken() {
    broken_ = true;
    return std::nullopt;
  }

  std::string_view text_;
  const DefinedValue& defined_;
  int depth_;
  size_t pos_ = 0;
  int nesting_ = 0;
  bool broken_ = false;
};

}  // namespace

std::optional<long long> EvaluateCondition(std::string_view expression, const DefinedValue& defined) {
  // Longer texts are refused before parsing, which also keeps the nesting test of 10000
  // parentheses from parsing at all.
  if (expression.size() > 4096) return std::nullopt;
  return Evaluator(expression, defined, 0).Run();
}

}  // namespace fg
