/*
 * Tokenizes HTML one scanner token at a time and extracts its visible text. NextToken() moves a
 * state machine through text, start tags, end tags, attributes and comments, and switches the
 * scanner between the text and tag character-class tables as it goes. AfterToken() then ends the
 * current text run at a tag that is not inline, or passes a text token to DecodeEntities().
 * DecodeEntities() holds back "&" and "&#" until the next token shows whether a character
 * reference follows. Runs are built in OnText() and reported through OnTextRun().
 */
#include "web/html_tokenizer.h"

namespace {

constexpr char32_t kReplacementChar = 0xFFFD;

// The characters that the Windows-1252 code page puts at 128..159, where
// Unicode has control codes; 0 where that code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Zero fails the first test, so "&#0;" is delivered as U+FFFD, and so are the surrogates and
// anything above 10FFFF.
bool IsValidCodePoint(int32_t code) {
  return code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number of a numeric reference's word: "x" or "X" and hexadecimal
// digits, or decimal digits. The whole word must be the number. Values too
// large for a code point are capped just above the valid range.
bool ParseReferenceNumber(std::string_view word, int32_t& code) {
  // For example "x1F" gives base 16 and 31, and "228" gives 228. "", a lone "x" and "12a" all
  // return false.
  int base = 10;
  if (!word.empty() && (word[0] == 'x' || word[0] == 'X')) {
    base = 16;
    word.remove_prefix(1);
  }
  if (word.empty()) return false;
  int64_t value = 0;
  for (char c : word) {
    int d = base == 16 ? HexDigit(c) : ((c >= '0' && c <= '9') ? c - '0' : -1);
    if (d < 0) return false;
    value = value * base + d;
    // The cap stops long digit strings from overflowing and keeps the result out of
    // IsValidCodePoint's range.
    if (value > 0x110000) value = 0x110000;
  }
  code = static_cast<int32_t>(value);
  return true;
}

}  // namespace

HtmlTokenizer::HtmlTokenizer(const EntityResolver* entities, const HtmlTables& tables)
    : tables_(tables), scanner_(&tables.tokens, &tables.textClasses), entities_(entities) {}

// The scanner is rewound here, so its input must already be set.
void HtmlTokenizer::Reset() {
  state_ = kText;
  attrState_ = kAttrExpectName;
  entityState_ = kEntityNone;
  tagId_ = 0;
  attrId_ = 0;
  lowerName_.Clear();
  scanner_.Reset(&tables_.textClasses);
  run_.Clear();
  runKind_ = kRunNone;
}

void HtmlTokenizer::BackToText() {
  state_ = kText;
  entityState_ = kEntityNone;
  scanner_.SetClassTable(&tables_.textClasses);
}

// Called when "<" arrives in text, so that a held-back "&" reaches the run before the tag. For
// example "a&<b>" delivers "&" as punctuation.
void HtmlTokenizer::DeliverPendingReference() {
  if (entityState_ == kEntityAmp)
    OnText(kClassPunct, "&");
  else if (entityState_ == kEntityHash)
    OnText(kClassPunct, "&#");
  entityState_ = kEntityNone;
}

// Widens the current token over every byte up to a blank, a line end, the end or ">". In
// "href=a/b.htm>" the value is one token, and the slash does not split it.
void HtmlTokenizer::ReadUnquotedValue() {
  const CharClassTable& classes = tables_.tagClasses;
  scanner_.ExtendToken([&classes](int c) {
    int32_t k = classes.Of(c);
    return k != kClassBlank && k != kClassNewline && k != kClassEnd && c != '>';
  });
}

int32_t HtmlTokenizer::NextToken() {
  // Only punctuation tokens carry an id; every other kind gets 0, so the id tests below never
  // match them.
  const int32_t kind = scanner_.NextToken();
  const int32_t id = kind == kClassPunct ? scanner_.TokenId() : 0;

  if (kind == Scanner::kEnd) {
    // A "<" or "</" at the very end is text; a closed tag or comment hands
    // the end over to text so that the last run is finished.
    switch (state_) {
      case kTagOpen:
        BackToText();
        OnText(kRunWord, "<");
        break;
      case kEndTagOpen:
        BackToText();
        OnText(kRunWord, "</");
        break;
      case kTagClosed:
      case kEndTagClosed:
      case kCommentClosed:
        BackToText();
        break;
      // Inside a tag the end moves on like any token that is neither a name
      // nor a value, so that nothing read before it is reported twice.
      case kTagName:
        state_ = kInTag;
        attrState_ = kAttrExpectName;
        break;
      case kEndTagName:
        state_ = kInEndTag;
        attrState_ = kAttrExpectName;
        break;
      case kInTag:
      case kInEndTag:
        if (attrState_ == kAttrNameRead)
          attrState_ = kAttrAfterName;
        else if (attrState_ == kAttrValueRead || attrState_ == kAttrCloseQuoteRead)
          attrState_ = kAttrExpectName;
        break;
      default:
        break;
    }
    return kind;
  }

  // A ">" closes a tag only in the name or attribute states. In those states the text classes are
  // restored at once, so the next token is read as text. In any other state ">" falls into the
  // switch below; in kTagOpen, for example, "<>" stays text.
  if (id == kHtmlTokGreater) {
    if (state_ == kTagName || state_ == kInTag) {
      state_ = kTagClosed;
      scanner_.SetClassTable(&tables_.textClasses);
      return kind;
    }
    if (state_ == kEndTagName || state_ == kInEndTag) {
      state_ = kEndTagClosed;
      scanner_.SetClassTable(&tables_.textClasses);
      return kind;
    }
  }

  // The view points into the scanner's token, so it is valid only until the next scanner call.
  const std::string_view text = scanner_.TokenText().view();
  switch (state_) {
    // A closed state lasts for one token only. The token after ">" or "-->" is handled as text at
    // once.
    case kTagClosed:
    case kEndTagClosed:
    case kCommentClosed:
      BackToText();
      [[fallthrough]];
    case kText:
      // In text only "<" changes the state. Every other token is left to AfterToken().
      if (id == kHtmlTokLess) {
        DeliverPendingReference();
        state_ = kTagOpen;
      }
      break;

    case kTagOpen:
      if (kind == kClassBlank || id == kHtmlTokGreater) {
        // "a < b" and "<>" stay text.
        BackToText();
        OnText(kRunWord, "<");
      } else if (id == kHtmlTokCommentOpen) {
        state_ = kCommentOpen;
        scanner_.ScanUntil("-->", kHtmlKindComment, kHtmlTokCommentClose);
      } else if (id == kHtmlTokSlash) {
        state_ = kEndTagOpen;
      } else {
        state_ = kTagName;
        scanner_.SetClassTable(&tables_.tagClasses);
        OnTagName(text);
      }
      break;

    case kEndTagOpen:
      // "</" followed by a blank or a line end is a nameless end tag. A word names the tag, and
      // anything else makes "</" plain text.
      if (kind == kClassBlank || kind == kClassNewline) {
        state_ = kEndTagName;
        scanner_.SetClassTable(&tables_.tagClasses);
        OnEndTagWithoutName();
        attrState_ = kAttrExpectName;
      } else if (kind == kClassWord) {
        state_ = kEndTagName;
        scanner_.SetClassTable(&tables_.tagClasses);
        OnTagName(text);
        attrState_ = kAttrExpectName;
      } else {
        BackToText();
        OnText(kRunWord, "</");
      }
      break;

    // The name state lasts one token, which is the step in which AfterToken() checks whether the
    // tag is inline.
    case kTagName:
      state_ = kInTag;
      attrState_ = kAttrExpectName;
      break;

    case kEndTagName:
      state_ = kInEndTag;
      attrState_ = kAttrExpectName;
      break;

    case kInTag:
    case kInEndTag:
      // For the input href = "x": the word moves to NameRead, the blank to AfterName, "=" to
      // AfterEquals, the blank to ValuePending, and the quote starts ScanUntil. The quoted value
      // token then moves to ValueRead, the closing quote to CloseQuoteRead, and the next token
      // back to ExpectName.
      switch (attrState_) {
        case kAttrExpectName:
          if (kind == kClassWord) {
            OnAttributeName(text);
            attrState_ = kAttrNameRead;
          }
          break;
        case kAttrNameRead:
        case kAttrAfterName:
          if (id == kHtmlTokEquals) {
            attrState_ = kAttrAfterEquals;
          } else if (kind == kClassWord) {
            OnAttributeName(text);
            attrState_ = kAttrNameRead;
          } else {
            // Any other token after a name keeps AfterName, so a later "=" still binds to that
            // name.
            attrState_ = kAttrAfterName;
          }
          break;
        case kAttrAfterEquals:
        case kAttrValuePending:
          if (kind == kClassBlank || kind == kClassNewline) {
            attrState_ = kAttrValuePending;
          } else if (id == kHtmlTokQuote || id == kHtmlTokApostrophe) {
            scanner_.ScanUntil(id == kHtmlTokQuote ? "\"" : "'", kHtmlKindQuotedValue,
                               kHtmlTokCloseQuote);
            attrState_ = kAttrValuePending;
          } else if (kind == kHtmlKindQuotedValue) {
            attrState_ = kAttrValueRead;
          } else {
            ReadUnquotedValue();
            attrState_ = kAttrValueRead;
          }
          break;
        case kAttrValueRead:
          if (id == kHtmlTokCloseQuote) {
            attrState_ = kAttrCloseQuoteRead;
            break;
          }
          // After a value, any token except the closing quote starts over as if a name were
          // expected. A word here is therefore a new attribute.
          [[fallthrough]];
        case kAttrCloseQuoteRead:
        default:
          attrState_ = kAttrExpectName;
          if (kind == kClassWord) {
            OnAttributeName(text);
            attrState_ = kAttrNameRead;
          }
          break;
      }
      break;

    case kCommentOpen:
      state_ = kCommentBody;
      break;
    case kCommentBody:
      state_ = kCommentClosed;
      break;
    default:
      break;
  }
  return kind;
}

// OnTagName() has just set tagId_, so a tag that is not inline ends the current run. Tokens in any
// other tag or comment state never reach the run.
void HtmlTokenizer::AfterToken() {
  switch (state_) {
    case kTagName:
    case kEndTagName:
      if (!IsInlineTag(tagId_)) FlushTextRun();
      break;
    case kText:
      DecodeEntities();
      break;
    default:
      break;
  }
}

bool HtmlTokenizer::IsInlineTag(int32_t tagId) {
  switch (tagId) {
    case kTagHtml:
    case kTagHead:
    case kTagMeta:
    case kTagA:
    case kTagFrameset:
    case kTagFrame:
    case kTagBody:
    case kTagLink:
    case kTagArea:
    case kTagBase:
    case kTagObject:
    case kTagBgsound:
    case kTagMap:
    case kTagFont:
      return true;
    default:
      // Every tag id from kTagB to kTagVar also counts as inline.
      return tagId >= kTagB && tagId <= kTagVar;
  }
}

void HtmlTokenizer::OnText(int32_t kind, std::string_view text) {
  // Letters are merged into word runs. A change between word and punctuation ends the old run, so
  // "foo," reports "foo" before "," starts a new run. Any other kind, such as a blank, ends the
  // run without being appended.
  if (kind == kClassLetter) kind = kClassWord;
  if (kind == kClassPunct || kind == kClassWord) {
    if (kind != runKind_) {
      FlushTextRun();
      runKind_ = kind;
    }
    run_.AppendBulk(text);
    return;
  }
  FlushTextRun();
}

void HtmlTokenizer::FlushTextRun() {
  // OnTextRun() reads run_ before it is cleared.
  if (!run_.IsEmpty()) OnTextRun();
  run_.Clear();
  runKind_ = kRunNone;
}

void HtmlTokenizer::OnAttributeName(std::string_view text) {
  std::string& lower = lowerName_.str();
  lower.assign(text);
  for (char& c : lower) c = AsciiLower(c);
  // lowerName_ is reused for each lookup. An unknown name gives id 0.
  attrId_ = tables_.attrNames.FindOr(lower, 0);
}

void HtmlTokenizer::OnTagName(std::string_view text) {
  std::string& lower = lowerName_.str();
  lower.assign(text);
  for (char& c : lower) c = AsciiLower(c);
  tagId_ = tables_.tagNames.FindOr(lower, 0);
}

void HtmlTokenizer::OnEndTagWithoutName() { tagId_ = 0; }

// For example 228 (0xE4) takes the two-byte branch: 0xC0|3 gives 0xC3, and 0x80|0x24 gives 0xA4.
void HtmlTokenizer::AppendUtf8(std::string& out, int32_t code) {
  char32_t c = IsValidCodePoint(code) ? static_cast<char32_t>(code) : kReplacementChar;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

int32_t HtmlTokenizer::KindOfCode(int32_t code) const {
  if (!IsValidCodePoint(code)) return kClassLetter;  // U+FFFD
  // ASCII code points use the text class table, so "&#32;" counts as a blank and "&#44;" as
  // punctuation. Code 160 also counts as a blank.
  if (code < 128) return tables_.textClasses.Of(code);
  if (code == 160) return kClassBlank;  // no-break space
  return kClassLetter;
}

void HtmlTokenizer::DeliverCode(int32_t code) {
  decoded_.clear();
  AppendUtf8(decoded_, code);
  // The flag is set only around this OnText() call, so an override can tell decoded characters
  // from page bytes.
  deliveringReference_ = true;
  OnText(KindOfCode(code), decoded_);
  deliveringReference_ = false;
}

void HtmlTokenizer::DecodeInState0(int32_t kind, int32_t id, std::string_view text) {
  // The "&" is not delivered here; the next token decides whether it starts a reference.
  if (id == kHtmlTokAmp) {
    entityState_ = kEntityAmp;
    return;
  }
  OnText(kind, text);
}

void HtmlTokenizer::DecodeEntities() {
  const int32_t kind = scanner_.TokenKind();
  const int32_t id = kind == kClassPunct ? scanner_.TokenId() : 0;
  const std::string_view text = scanner_.TokenText().view();
  switch (entityState_) {
    case kEntityNone:
      DecodeInState0(kind, id, text);
      break;
    case kEntityAmp:
      // A named reference needs a resolver and a word token; a negative code means the name is
      // unknown.
      if (kind == kClassWord && entities_) {
        int32_t code = entities_->EntityCode(text);
        if (code >= 0) {
          DeliverCode(code);
          entityState_ = kEntityDecoded;
          break;
        }
      }
      if (id == kHtmlTokHash) {
        entityState_ = kEntityHash;
        break;
      }
      // No reference follows, so the "&" is delivered and the current token is handled afresh. It
      // may itself be another "&".
      entityState_ = kEntityNone;
      OnText(kClassPunct, "&");
      DecodeInState0(kind, id, text);
      break;
    case kEntityHash: {
      int32_t code = 0;
      if (kind == kClassWord && ParseReferenceNumber(text, code)) {
        // Only numbers from 128 to 159 are mapped, through the table at code minus 128. A zero
        // entry leaves the number unchanged.
        if (code >= 128 && code < 160 && kCp1252High[code - 128] != 0) code = kCp1252High[code - 128];
        DeliverCode(code);
        entityState_ = kEntityDecoded;
        break;
      }
      entityState_ = kEntityNone;
      OnText(kClassPunct, "&#");
      DecodeInState0(kind, id, text);
      break;
    }
    case kEntityDecoded:
    default:
      entityState_ = kEntityNone;
      // A ";" right after a decoded reference is dropped, so "&amp;" delivers only the decoded
      // character. Without the ";" the token is handled as ordinary text.
      if (id == kHtmlTokSemicolon) break;
      DecodeInState0(kind, id, text);
      break;
  }
}
