/*
 * Builds a KeymapNode tree from the lexer's tokens with a recursive-descent parser that holds one
 * cursor into the token list. ParseTop reads the top-level forms, ParseBody and ParseItem read
 * node bodies level by level, and ParseDeletion removes what earlier text added. Text order
 * therefore matters: a later node of the same name is reopened, and a later property replaces the
 * earlier one. Any hard error goes through Fail and ends the whole read; only an unreadable
 * property value is reported and passed over.
 */
#include "keyboard/keymap_syntax.h"

#include <algorithm>

#include <optional>
#include <utility>

namespace fg {

// Keeps the last match rather than stopping at the first, so when names repeat the later one wins.
const NodeProperty* KeymapNode::FindProperty(std::string_view property_name) const {
  const NodeProperty* found = nullptr;
  for (const NodeProperty& property : properties) {
    if (property.name == property_name) found = &property;
  }
  return found;
}

// Empty when there is no compatible property, when it has no values, or when its first value is
// not a string.
std::string_view KeymapNode::Compatible() const {
  const NodeProperty* compatible = FindProperty("compatible");
  if (compatible == nullptr || compatible->values.empty() || !compatible->values[0].is_string()) return {};
  return compatible->values[0].text;
}

namespace {

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, int end_line, std::vector<std::string>* diagnostics)
      : tokens_(tokens), end_line_(end_line), diagnostics_(diagnostics) {}

  // Only "/ {", "&label {" and "/delete-node/" may stand at the top. A lone "&" is no reference,
  // since a character must follow it. A reference body is read into a local node, so its errors
  // count but nothing from it reaches root.
  bool ParseTop(KeymapNode* root) {
    while (index_ < tokens_.size()) {
      const Token& token = tokens_[index_];
      const bool is_root = token.kind == TokenKind::kWord && token.text == "/";
      const bool is_reference =
          token.kind == TokenKind::kWord && token.text.size() >= 2 && token.text[0] == '&';
      if (token.text == "/delete-node/" && token.kind == TokenKind::kWord) {
        ++index_;
        if (!ParseDeletion(root, token)) return false;
        continue;
      }
      if (!is_root && !is_reference) return Fail("一番上に読めない物 " + token.text);
      ++index_;
      if (!Take('{')) return Fail("{ が無い");
      if (is_root) {
        if (!ParseBody(root, 1)) return false;
      } else {
        KeymapNode reference;
        reference.name = token.text.substr(1);
        reference.is_reference = true;
        reference.line = token.line;
        if (!ParseBody(&reference, 1)) return false;
      }
    }
    return true;
  }

 private:
  const Token* Current() const { return index_ < tokens_.size() ? &tokens_[index_] : nullptr; }
  int CurrentLine() const { return index_ < tokens_.size() ? tokens_[index_].line : end_line_; }

  bool Take(char punctuation) {
    const Token* token = Current();
    if (token == nullptr || !token->Is(punctuation)) return false;
    ++index_;
    return true;
  }

  // Returns false so that return Fail(...) unwinds every level; past the last token the line is
  // end_line_.
  bool Fail(std::string_view message) {
    diagnostics_->push_back(AtLine(CurrentLine(), message));
    return false;
  }

  // After "{": items up to "}" and the ";" after it.
  bool ParseBody(KeymapNode* node, int depth) {
    // Running out of tokens inside a body is reported as an unreadable item at end_line_.
    while (true) {
      const Token* token = Current();
      if (token != nullptr && token->Is('}')) {
        ++index_;
        return Take(';') || Fail("; が無い");
      }
      if (token == nullptr || token->kind != TokenKind::kWord) return Fail("節の中に読めない物");
      if (!ParseItem(node, depth)) return false;
    }
  }

  // "/delete-property/ name;" and "/delete-node/ name;" take back what was written before.
  bool ParseDeletion(KeymapNode* node, const Token& keyword) {
    const Token* name = Current();
    if (name == nullptr || name->kind != TokenKind::kWord) return Fail("消す物の名前が無い " + keyword.text);
    ++index_;
    if (!Take(';')) return Fail("; が無い");
    if (keyword.text == "/delete-property/") {
      std::erase_if(node->properties, [&](const NodeProperty& p) { return p.name == name->text; });
    } else if (name->text.starts_with('&')) {
      // A "&label" name removes labelled nodes at any depth below this node; a plain name removes
      // only direct children.
      EraseLabelled(node, std::string_view(name->text).substr(1));
    } else {
      std::erase_if(node->children, [&](const KeymapNode& child) { return child.name == name->text; });
    }
    return true;
  }

  static void EraseLabelled(KeymapNode* node, std::string_view label) {
    std::erase_if(node->children, [&](const KeymapNode& child) { return child.label == label; });
    for (KeymapNode& child : node->children) EraseLabelled(&child, label);
  }

  static bool IsDeletion(const Token& token) {
    return token.kind == TokenKind::kWord && (token.text == "/delete-property/" || token.text == "/delete-node/");
  }

  bool ParseItem(KeymapNode* node, int depth) {
    const Token& first = tokens_[index_++];
    if (IsDeletion(first)) return ParseDeletion(node, first);
    std::string label;
    const Token* name = &first;
    // For "label: name {" the "{" is only checked here and taken below, so a label before a
    // property is an error.
    if (Take(':')) {
      const Token* after = Current();
      if (after == nullptr || after->kind != TokenKind::kWord) return Fail("label の後に節の名前が無い");
      label = first.text;
      name = after;
      ++index_;
      const Token* brace = Current();
      if (brace == nullptr || !brace->Is('{')) return Fail("label の後に { が無い");
    }
    if (Take('{')) {
      // depth is that of the body holding this item (the root's is 1). Refusing here stops the
      // recursion before a body would open at kMaxNodeDepth + 1, and the error is reported on the
      // node's own line.
      if (depth >= kMaxNodeDepth) {
        diagnostics_->push_back(AtLine(name->line, "節が深すぎる"));
        return false;
      }
      // A node written again is the same node, as the helper macros write "keymap" once per layer:
      // what is written later adds to it and replaces its properties.
      auto same = std::find_if(node->children.begin(), node->children.end(),
                               [&](const KeymapNode& child) { return child.name == name->text; });
      // The reopened node keeps its old label unless a new one is written.
      if (same != node->children.end()) {
        if (!label.empty()) same->label = std::move(label);
        return ParseBody(&*same, depth + 1);
      }
      KeymapNode child;
      child.name = name->text;
      child.label = std::move(label);
      child.line = name->line;
      if (!ParseBody(&child, depth + 1)) return false;
      node->children.push_back(std::move(child));
      return true;
    }
    NodeProperty property;
    property.name = name->text;
    property.line = name->line;
    if (Take('=')) {
      do {
        const Token* value = Current();
        const std::optional<ValueKind> kind = value ? KindOf(*value) : std::nullopt;
        // One unreadable value gives up on the whole property, dropping any values already read.
        if (!kind) return SkipProperty(property);
        property.values.push_back(PropertyValue{*kind, value->text, value->line});
        ++index_;
      } while (Take(','));
    }
    if (!Take(';')) return Fail("; が無い");
    // Removing before appending makes a reassignment replace the old value and moves the property
    // to the end.
    std::erase_if(node->properties, [&](const NodeProperty& p) { return p.name == property.name; });
    node->properties.push_back(std::move(property));
    return true;
  }

  static std::optional<ValueKind> KindOf(const Token& token) {
    if (token.kind == TokenKind::kCells) return ValueKind::kCells;
    if (token.kind == TokenKind::kString) return ValueKind::kString;
    if (token.kind == TokenKind::kWord && token.text.size() >= 2 && token.text[0] == '&') return ValueKind::kReference;
    return std::nullopt;
  }

  // Devicetree has value forms no keymap question needs (byte strings, "/bits/"); such a property
  // is passed over to its ";". A brace before that means the text is broken, not just unusual.
  bool SkipProperty(const NodeProperty& property) {
    // On reaching ";" the property is dropped with a diagnostic at its own line, and reading
    // resumes after it. At a brace or the end of the tokens, the cursor returns to the unreadable
    // value so the hard error carries that value's line.
    const size_t start = index_;
    while (const Token* token = Current()) {
      if (token->Is('{') || token->Is('}')) break;
      ++index_;
      if (token->Is(';')) {
        diagnostics_->push_back(AtLine(property.line, "値が読めない " + property.name));
        return true;
      }
    }
    index_ = start;
    return Fail("値が読めない " + property.name);
  }

  // Held by reference: the tokens must outlive the parser, which lasts for one ParseKeymapSyntax
  // call.
  const std::vector<Token>& tokens_;
  size_t index_ = 0;
  int end_line_;
  std::vector<std::string>* diagnostics_;
};

}  // namespace

bool ParseKeymapSyntax(const std::vector<Token>& tokens, int end_line, KeymapNode* root,
                       std::vector<std::string>* diagnostics) {
  return Parser(tokens, end_line, diagnostics).ParseTop(root);
}

}  // namespace fg
