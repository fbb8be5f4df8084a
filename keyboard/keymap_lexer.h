// The lexical layer of the keymap reader: keymap source text becomes tokens, the preprocessor
// lines it understands become definitions, conditional blocks it can decide are kept or skipped,
// and everything it cannot read becomes a line-numbered diagnostic. Comments are dropped
// everywhere, also inside cell lists, where real keymaps put their row comments.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_LEXER_H_
#define FINGRAIL_KEYBOARD_KEYMAP_LEXER_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/keymap_includes.h"

namespace fg {

enum class TokenKind : int {
  kWord = 0,         // letters, digits and # & + , - . / @ _ ("&kp", "/", "#binding-cells")
  kString = 1,       // text between quotation marks, without them, escapes read
  kCells = 2,        // text between < and >, without them, comments replaced by white space that
                     // keeps their newlines, so that a word's line can still be counted
  kPunctuation = 3,  // one of { } ; = : ,
};

struct Token {
  TokenKind kind = TokenKind::kWord;
  std::string text;
  int line = 0;  // where the token began

  bool Is(char punctuation) const {
    return kind == TokenKind::kPunctuation && text.size() == 1 && text[0] == punctuation;
  }
};

struct LexedKeymap {
  std::vector<Token> tokens;
  Definitions definitions;                    // "#define NAME VALUE", in text order, outside skipped blocks
  std::vector<MacroFunction> macro_functions;  // "#define NAME(...)", in text order
  // Included files that are not the firmware's own ("<locale/keys_de.h>", "\"mine.h\""), by line and
  // as written: whatever only they define is not known here.
  std::vector<std::pair<int, std::string>> unknown_includes;
  std::vector<std::string> diagnostics;
  int end_line = 1;  // the line where reading ended: the last line, or where an unclosed item began
};

// With `includes`, #include "…" reads the user's file there, and the lines of included files are
// numbered after the keymap's own (see IncludedFile); without, it is a header not read.
LexedKeymap LexKeymap(std::string_view text, IncludeResolver* includes = nullptr);

// "12 行: message": how every line-numbered diagnostic of the reader is written.
std::string AtLine(int line, std::string_view message);
// The line of such a diagnostic, and its message; nothing, and the whole text, for one without.
std::optional<int> DiagnosticLine(std::string_view diagnostic);
std::string_view DiagnosticMessage(std::string_view diagnostic);

// The C "isspace" set, independent of the locale and safe for bytes above 127.
inline bool IsKeymapSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimKeymapSpace(std::string_view text);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_LEXER_H_
