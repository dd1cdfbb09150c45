// clrmamepro's text DATs: the tokens, then the blocks, then the games and their roms.
//
// The grammar, all of it:
//   file    = { key value }
//   value   = string | word | block
//   block   = "(" { key value } ")"          (a block skipped is read as any tokens, nested)
//   key     = word | string
//   string  = '"' { any byte but '"' and a line end } '"'   (no escapes: clrmamepro has none)
//   word    = one or more bytes other than white space, '(', ')' and '"'
//   comment = "//" to the line's end, where a token could start
// What it means: the "clrmamepro" block holds the list's "name"; each "game", "machine" or
// "resource" block is a game, with its "name", its "description" and its "rom" blocks, whose
// "name", "size", "crc", "md5", "sha1" and "status" (or "flags") make one entry. Every other key
// is skipped with its value, so the parts of a DAT no entry needs (an "emulator" block, "disk",
// "sample", ...) cost nothing.
// A game block that breaks this grammar (an unquoted name holding parentheses, a string broken
// across lines, ...) is left out with a warning, and the reading goes on at the next line that
// opens a block ("game (", "machine (", "resource (" or "clrmamepro (" at its start); the same
// breaks outside a game leave nothing sure to go on from, and refuse the file.
#include "dat/clrmamepro.h"

#include <cstring>

namespace d88music::dat {

namespace {

enum class TokenKind { kEnd, kOpen, kClose, kString, kWord };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  const char* text = nullptr;
  size_t length = 0;
  uint64_t line = 0;
};

// True for a word or string token that is `word`.
bool Is(const Token& token, const char* word) {
  return (token.kind == TokenKind::kWord || token.kind == TokenKind::kString) &&
         token.length == std::strlen(word) && std::memcmp(token.text, word, token.length) == 0;
}

std::string TextOf(const Token& token) { return {token.text, token.length}; }

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool EndsWord(char c) { return IsSpace(c) || c == '(' || c == ')' || c == '"'; }

class Tokenizer {
 public:
  Tokenizer(const char* text, size_t length) : at_(text), end_(text + length) {}

  // The next token; false, with the fault, for a string that is never closed.
  bool Next(Token& token, Error& error) {
    SkipSpaceAndComments();
    token = Token{TokenKind::kEnd, at_, 0, line_};
    if (at_ == end_) return true;
    if (*at_ == '(' || *at_ == ')') {
      token.kind = *at_ == '(' ? TokenKind::kOpen : TokenKind::kClose;
      token.length = 1;
      ++at_;
      return true;
    }
    if (*at_ == '"') return ReadString(token, error);
    token.kind = TokenKind::kWord;
    while (at_ != end_ && !EndsWord(*at_)) ++at_;
    token.length = static_cast<size_t>(at_ - token.text);
    return true;
  }

  // To the start of the next line, past what is left of this one; false at the end.
  bool NextLine() {
    while (at_ != end_ && *at_ != '\n') ++at_;
    if (at_ == end_) return false;
    ++at_;
    ++line_;
    return true;
  }

  // Whether the line from here, past blanks, begins with `word` and then a blank or a '('.
  bool LineBeginsWith(const char* word) const {
    const char* at = at_;
    while (at != end_ && (*at == ' ' || *at == '\t')) ++at;
    const size_t length = std::strlen(word);
    if (static_cast<size_t>(end_ - at) <= length || std::memcmp(at, word, length) != 0) {
      return false;
    }
    return IsSpace(at[length]) || at[length] == '(';
  }

 private:
  void SkipSpaceAndComments() {
    while (at_ != end_) {
      if (*at_ == '\n') ++line_;
      if (IsSpace(*at_)) {
        ++at_;
      } else if (end_ - at_ >= 2 && at_[0] == '/' && at_[1] == '/') {
        while (at_ != end_ && *at_ != '\n') ++at_;
      } else {
        return;
      }
    }
  }

  bool ReadString(Token& token, Error& error) {
    const char* start = ++at_;
    while (at_ != end_ && *at_ != '"' && *at_ != '\n') ++at_;
    if (at_ == end_ || *at_ != '"') {
      error.fault = Fault::kUnclosedString;
      error.line = line_;
      error.detail.assign(start, static_cast<size_t>(at_ - start));
      return false;
    }
    token = Token{TokenKind::kString, start, static_cast<size_t>(at_ - start), line_};
    ++at_;
    return true;
  }

  const char* at_;
  const char* end_;
  uint64_t line_ = 1;
};

class Parser {
 public:
  Parser(const char* text, size_t length, const std::string& file, Set& set, Error& error)
      : tokens_(text, length), file_(file), set_(set), error_(error) {}

  bool ReadFile() {
    const size_t first = set_.BeginFile();
    std::string listName = NameFromPath(file_);
    for (;;) {
      Token key;
      if (!Next(key)) return false;
      if (key.kind == TokenKind::kEnd) break;
      if (key.kind == TokenKind::kOpen || key.kind == TokenKind::kClose) return Stray(key);
      Token value;
      if (!ReadValueOf(key, value)) return false;
      if (value.kind != TokenKind::kOpen) continue;
      bool read = true;
      if (Is(key, "clrmamepro")) {
        read = ReadHeader(value, listName);
      } else if (Is(key, "game") || Is(key, "machine") || Is(key, "resource")) {
        read = ReadGame(value) || LeftOut();
      } else {
        read = SkipBlock(value);
      }
      if (!read) return false;
    }
    return set_.EndFile(first, listName, file_, error_);
  }

 private:
  bool Next(Token& token) {
    if (tokens_.Next(token, error_)) return true;
    error_.file = file_;
    return false;
  }

  bool Fail(Fault fault, uint64_t line, std::string detail) {
    error_ = Error{fault, file_, line, std::move(detail)};
    return false;
  }

  // After a game that cannot be read: its fault kept as a warning, and on to the next line
  // that opens a block. False for a fault that is no game's own (the names past 4 GiB).
  bool LeftOut() {
    if (error_.fault == Fault::kTooLarge) return false;
    set_.LeaveOut(error_);
    error_ = Error{};
    while (tokens_.NextLine()) {
      for (const char* key : {"game", "machine", "resource", "clrmamepro"}) {
        if (tokens_.LineBeginsWith(key)) return true;
      }
    }
    return true;
  }

  bool Stray(const Token& token) { return Fail(Fault::kStrayParenthesis, token.line, ""); }

  // The value after `key`: a string, a word or the "(" of a block.
  bool ReadValueOf(const Token& key, Token& value) {
    if (!Next(value)) return false;
    if (value.kind == TokenKind::kEnd || value.kind == TokenKind::kClose) {
      return Fail(Fault::kMissingValue, key.line, TextOf(key));
    }
    return true;
  }

  // Past the ")" that closes `open`, whatever the block holds.
  bool SkipBlock(const Token& open) {
    size_t depth = 1;
    while (depth > 0) {
      Token token;
      if (!Next(token)) return false;
      if (token.kind == TokenKind::kEnd) return Fail(Fault::kUnclosedBlock, open.line, "");
      if (token.kind == TokenKind::kOpen) ++depth;
      if (token.kind == TokenKind::kClose) --depth;
    }
    return true;
  }

  // The key and value pairs of the block `open` through `onPair`, which reads or skips the
  // block a value opens.
  template <typename OnPair>
  bool ReadPairs(const Token& open, OnPair onPair) {
    for (;;) {
      Token key;
      if (!Next(key)) return false;
      if (key.kind == TokenKind::kClose) return true;
      if (key.kind == TokenKind::kEnd) return Fail(Fault::kUnclosedBlock, open.line, "");
      if (key.kind == TokenKind::kOpen) return Stray(key);
      Token value;
      if (!ReadValueOf(key, value) || !onPair(key, value)) return false;
    }
  }

  // A value kept as text: a block in its place is skipped and keeps nothing.
  bool Keep(const Token& value, std::string& text) {
    if (value.kind == TokenKind::kOpen) return SkipBlock(value);
    text = TextOf(value);
    return true;
  }

  bool Keep(const Token& value, Field& field) {
    field.given = value.kind != TokenKind::kOpen;
    field.line = value.line;
    return Keep(value, field.text);
  }

  bool Ignore(const Token& value) { return value.kind != TokenKind::kOpen || SkipBlock(value); }

  bool ReadHeader(const Token& open, std::string& listName) {
    return ReadPairs(open, [&](const Token& key, const Token& value) {
      return Is(key, "name") ? Keep(value, listName) : Ignore(value);
    });
  }

  bool ReadGame(const Token& open) {
    game_.name.clear();
    game_.description.clear();
    game_.roms.clear();
    const bool read = ReadPairs(open, [&](const Token& key, const Token& value) {
      if (Is(key, "name")) return Keep(value, game_.name);
      if (Is(key, "description")) return Keep(value, game_.description);
      if (Is(key, "rom") && value.kind == TokenKind::kOpen) return ReadRom(value);
      return Ignore(value);
    });
    return read && set_.AddGame(game_, file_, error_);
  }

  bool ReadRom(const Token& open) {
    RomText rom;
    rom.name.line = open.line;
    const bool read = ReadPairs(open, [&](const Token& key, const Token& value) {
      if (Is(key, "name")) return Keep(value, rom.name);
      if (Is(key, "size")) return Keep(value, rom.size);
      if (Is(key, "crc")) return Keep(value, rom.crc32);
      if (Is(key, "sha1")) return Keep(value, rom.sha1);
      if (Is(key, "md5")) return Keep(value, rom.md5);
      if (Is(key, "status") || Is(key, "flags")) return Keep(value, rom.status);
      return Ignore(value);
    });
    if (read) game_.roms.push_back(std::move(rom));
    return read;
  }

  Tokenizer tokens_;
  const std::string& file_;
  Set& set_;
  Error& error_;
  GameText game_;  // kept between games, to spare allocations
};

}  // namespace

bool ReadClrMamePro(const char* text, size_t length, const std::string& file, Set& set,
                    Error& error) {
  // A byte-order mark would otherwise begin the first key, and hide the block it names.
  static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  constexpr size_t kMarkLength = sizeof kByteOrderMark - 1;
  if (length >= kMarkLength && std::memcmp(text, kByteOrderMark, kMarkLength) == 0) {
    text += kMarkLength;
    length -= kMarkLength;
  }
  return Parser(text, length, file, set, error).ReadFile();
}

}  // namespace d88music::dat
