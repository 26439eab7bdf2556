/*
 * Reads bytes one at a time with one character of look-ahead, folding a carriage return plus line
 * feed into a single line feed, and groups them into tokens by class. After each token the first
 * character not taken stays in cur_ with pushed_back_ set, so TakeChar() returns it next.
 * ScanUntil() sets mode_ 1 for one raw token, mode_ 2 then yields the terminator, and reaching the
 * end of input goes back to mode 0.
 */
#include "web/scanner.h"

#include "base/byte_stream.h"

void Scanner::SetInput(std::string_view text) {
  data_ = text.data();
  len_ = text.size();
}

bool Scanner::LoadFile(std::string_view path) {
  if (path.empty()) return false;
  if (!ReadWholeFile(path, own_)) return false;
  SetInput(own_);
  return true;
}

void Scanner::Reset(const CharClassTable* classes) {
  if (classes) classes_ = classes;
  pos_ = 0;
  mode_ = 0;
  pushed_back_ = false;
  more_ = true;
  cur_ = CharClassTable::kEndOfInput;
}

size_t Scanner::NextOffset() const {
  // With nothing pushed back the next token starts at pos_; otherwise it starts at the pushed-back
  // character. For example, "a\r\nb" after reading the folded line end has pos_ 3 and gives offset
  // 1.
  if (!pushed_back_ || cur_ == CharClassTable::kEndOfInput) return pos_;
  // A carriage return and line feed were read as one line feed.
  if (cur_ == 10 && pos_ >= 2 && data_[pos_ - 2] == 13 && data_[pos_ - 1] == 10) return pos_ - 2;
  return pos_ - 1;
}

void Scanner::SeekTo(size_t offset) {
  pos_ = offset < len_ ? offset : len_;
  pushed_back_ = false;
  mode_ = 0;
  more_ = true;
  cur_ = CharClassTable::kEndOfInput;
}

int Scanner::ReadChar() {
  if (pos_ >= len_) {
    cur_ = CharClassTable::kEndOfInput;
    mode_ = 0;
    more_ = false;
    return cur_;
  }
  unsigned char b = static_cast<unsigned char>(data_[pos_++]);
  if (b == 13) {
    if (pos_ >= len_) {  // a carriage return as the last byte ends the input
      cur_ = CharClassTable::kEndOfInput;
      mode_ = 0;
      more_ = false;
      return cur_;
    }
    // A lone carriage return stays 13; one followed by a line feed comes back as a single 10 with
    // both bytes consumed.
    if (static_cast<unsigned char>(data_[pos_]) == 10) {
      ++pos_;
      b = 10;
    }
  }
  cur_ = b;
  return cur_;
}

void Scanner::ScanUntil(std::string_view terminator, int32_t kind, int32_t terminatorId) {
  terminator_.assign(terminator);
  raw_kind_ = kind;
  terminator_id_ = terminatorId;
  mode_ = 1;
}

int32_t Scanner::ScanRaw() {
  int c = TakeChar();
  text_.Clear();
  // The end stays pushed back, so every later call also returns kEnd.
  if (ClassOf(c) == kClassEnd) {
    pushed_back_ = true;
    id_ = 0;
    return kind_ = kEnd;
  }
  std::string& t = text_.str();
  const size_t tl = terminator_.size();
  const char last = tl > 0 ? terminator_.back() : 0;
  for (;;) {
    t.push_back(static_cast<char>(c));
    // With terminator "-->" over "ab-->c", the fast copy adds "b--", ReadChar() adds ">" to
    // complete the match, and "ab" is returned with "c" unread.
    if (tl > 0 && static_cast<char>(c) == last && t.size() >= tl &&
        t.compare(t.size() - tl, tl, terminator_) == 0) {
      t.resize(t.size() - tl);
      mode_ = 2;
      id_ = 0;
      return kind_ = raw_kind_;
    }
    if (tl > 0) {
      // Bytes that can neither end the terminator nor start a line end are
      // taken straight from the buffer.
      const size_t start = pos_;
      while (pos_ < len_ && data_[pos_] != last && data_[pos_] != 13) ++pos_;
      if (pos_ > start) t.append(data_ + start, pos_ - start);
    }
    c = ReadChar();
    // ReadChar() has already reset mode_ to 0, so text without a terminator comes back as one raw
    // token and no terminator token follows.
    if (c == CharClassTable::kEndOfInput) {
      pushed_back_ = true;
      id_ = 0;
      return kind_ = raw_kind_;
    }
  }
}

int32_t Scanner::NextToken() {
  if (mode_ == 1) return ScanRaw();
  if (mode_ == 2) {
    mode_ = 0;
    text_.Assign(terminator_);
    id_ = terminator_id_;
    return kind_ = kClassPunct;
  }
  int c = TakeChar();
  int32_t cls = ClassOf(c);
  std::string& t = text_.str();
  t.clear();
  if (cls == kClassEnd) {
    pushed_back_ = true;
    id_ = 0;
    return kind_ = kEnd;
  }
  t.push_back(static_cast<char>(c));
  if (cls != kClassPunct) {
    // Runs of one class are taken straight from the buffer; a carriage return
    // is left to ReadChar() for its line-end rule.
    const size_t start = pos_;
    while (pos_ < len_) {
      unsigned char b = static_cast<unsigned char>(data_[pos_]);
      if (b == 13 || ClassOf(b) != cls) break;
      ++pos_;
    }
    if (pos_ > start) t.append(data_ + start, pos_ - start);
  }
  for (;;) {
    int n = ReadChar();
    if (ClassOf(n) != cls) break;
    // Punctuation grows only while the token table accepts the text as a prefix. The rejected
    // character leaves the text but stays in cur_ and is pushed back below. Without a table, every
    // punctuation token is one character.
    if (cls == kClassPunct) {
      t.push_back(static_cast<char>(n));
      if (!tokens_ || !tokens_->IsPrefix(t)) {
        t.pop_back();
        break;
      }
      continue;
    }
    t.push_back(static_cast<char>(n));
  }
  pushed_back_ = true;
  kind_ = cls;
  id_ = 0;
  if (cls == kClassPunct && tokens_) id_ = tokens_->IdOf(t);
  return kind_;
}
