// Scanner: turns bytes into tokens by a class table and a token table.
//
// A token is a run of characters of one class; runs of punctuation (class 3)
// only grow while the text stays a prefix of a multi-character token. The end
// of input is reported as kind -1 on every call after it. ScanUntil() switches
// to a raw mode for one token: everything up to a terminator, then the
// terminator itself as a punctuation token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/dstring.h"
#include "web/char_class_table.h"
#include "web/token_table.h"

class Scanner {
 public:
  static constexpr int kEnd = -1;

  explicit Scanner(const TokenTable* tokens = nullptr, const CharClassTable* classes = nullptr)
      : tokens_(tokens), classes_(classes) {}

  void SetTokenTable(const TokenTable* tokens) { tokens_ = tokens; }
  void SetClassTable(const CharClassTable* classes) { classes_ = classes; }

  // The bytes are not copied: they must outlive the scan.
  void SetInput(std::string_view text);
  void SetInput(const char* bytes, size_t length) { SetInput(std::string_view(bytes, length)); }
  // Reads a whole file into the scanner's own buffer; false when the path is
  // empty or the file cannot be opened.
  bool LoadFile(std::string_view path);

  void Reset(const CharClassTable* classes);

  int32_t NextToken();
  void ScanUntil(std::string_view terminator, int32_t kind, int32_t terminatorId);
  // Appends the following characters to the current token text for as long
  // as keep(c) holds (c is 256 at the end of input); the first character not
  // taken stays current for the next token. Kind and id are left as they are.
  template <class Keep>
  void ExtendToken(Keep keep);

  int32_t TokenKind() const { return kind_; }
  int32_t TokenId() const { return id_; }
  const DString& TokenText() const { return text_; }
  bool MoreInput() const { return more_; }
  // Byte offset of the next unread byte.
  size_t Position() const { return pos_; }
  // Byte offset where the next token begins (the character read ahead and
  // pushed back counts as unread).
  size_t NextOffset() const;
  // Goes on reading at the byte offset (at most the end of input), in the
  // normal mode.
  void SeekTo(size_t offset);

 private:
  int ReadChar();
  int TakeChar() {
    if (pushed_back_) {
      pushed_back_ = false;
      return cur_;
    }
    return ReadChar();
  }
  int32_t ClassOf(int c) const { return classes_->Of(c); }
  int32_t ScanRaw();

  const TokenTable* tokens_;
  const CharClassTable* classes_;
  const char* data_ = nullptr;
  size_t len_ = 0;
  size_t pos_ = 0;
  int cur_ = CharClassTable::kEndOfInput;
  bool more_ = false;
  bool pushed_back_ = false;
  std::string own_;

  DString text_;
  int32_t kind_ = kEnd;
  int32_t id_ = 0;

  int mode_ = 0;
  std::string terminator_;
  int32_t raw_kind_ = 0;
  int32_t terminator_id_ = 0;
};

template <class Keep>
void Scanner::ExtendToken(Keep keep) {
  std::string& t = text_.str();
  for (;;) {
    int c = TakeChar();
    if (c == CharClassTable::kEndOfInput || !keep(c)) {
      pushed_back_ = true;
      return;
    }
    t.push_back(static_cast<char>(c));
  }
}
