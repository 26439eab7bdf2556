// HtmlTokenizer: reads an HTML document as a stream of scanner tokens and
// tracks where it stands (text, start tag, end tag, attribute, comment).
//
// It builds no tree: the user drives it token by token, looks at State(),
// TagId(), AttrId() and the token, and then calls AfterToken(). Tags and
// attributes are named by the ids of html_tables.h (0 for unknown names).
// Nothing is ever rejected: markup that does not fit is delivered as text,
// and every input ends with kind -1.
//
// An attribute value is quoted with double or single quotes (a ">" inside
// does not close the tag), or unquoted: then it runs up to a blank, a line
// end or ">" ("href=a/b.htm", "src=a.gif/").
//
// Character references in text are decoded in AfterToken(): named ones through
// the EntityResolver (none decoded without one), numeric ones ("&#228;",
// "&#xE4;") directly. A decoded character is delivered as the UTF-8 encoding
// of its code point. The code points 0, the surrogates D800..DFFF and those
// above 10FFFF are delivered as U+FFFD; numeric references 128..159 name the
// characters that the Windows-1252 code page puts there, as browsers read
// them. A reference whose number is not wholly digits ("&#12a;") stays text.
//
// AfterToken() of this class is the text extractor's step: it assembles the
// visible text into runs of words or of punctuation that continue across
// inline tags (b, i, a, font, ...) and reports each finished run through
// OnTextRun().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/dstring.h"
#include "web/entity_resolver.h"
#include "web/html_tables.h"
#include "web/scanner.h"

class HtmlTokenizer {
 public:
  // State()
  static constexpr int32_t kTagOpen = 1;        // after "<"
  static constexpr int32_t kEndTagOpen = 2;     // after "</"
  static constexpr int32_t kTagName = 3;
  static constexpr int32_t kInTag = 4;
  static constexpr int32_t kTagClosed = 5;
  static constexpr int32_t kEndTagName = 6;
  static constexpr int32_t kInEndTag = 7;
  static constexpr int32_t kEndTagClosed = 8;
  static constexpr int32_t kCommentOpen = 9;
  static constexpr int32_t kCommentBody = 10;
  static constexpr int32_t kCommentClosed = 11;
  static constexpr int32_t kText = 12;

  // AttrState()
  static constexpr int32_t kAttrExpectName = 0;
  static constexpr int32_t kAttrNameRead = 1;
  static constexpr int32_t kAttrAfterName = 2;
  static constexpr int32_t kAttrAfterEquals = 3;
  static constexpr int32_t kAttrValuePending = 4;
  static constexpr int32_t kAttrValueRead = 5;
  static constexpr int32_t kAttrCloseQuoteRead = 6;

  // EntityState()
  static constexpr int32_t kEntityNone = 0;
  static constexpr int32_t kEntityAmp = 1;      // after "&"
  static constexpr int32_t kEntityHash = 2;     // after "&#"
  static constexpr int32_t kEntityDecoded = 3;  // after a decoded reference

  // Text-run kinds.
  static constexpr int32_t kRunNone = 0;
  static constexpr int32_t kRunPunct = 3;
  static constexpr int32_t kRunWord = 4;

  explicit HtmlTokenizer(const EntityResolver* entities = nullptr,
                         const HtmlTables& tables = HtmlTables::Shared());
  virtual ~HtmlTokenizer() = default;
  HtmlTokenizer(const HtmlTokenizer&) = delete;
  HtmlTokenizer& operator=(const HtmlTokenizer&) = delete;

  void SetEntityResolver(const EntityResolver* entities) { entities_ = entities; }
  const EntityResolver* Entities() const { return entities_; }

  // Input goes to the scanner before Reset(). The bytes are not copied.
  Scanner& GetScanner() { return scanner_; }
  void SetInput(std::string_view bytes) { scanner_.SetInput(bytes); }
  bool LoadFile(std::string_view path) { return scanner_.LoadFile(path); }

  // Start of a document: State Text, no pending reference, text classes,
  // scanner at the start, text run empty.
  virtual void Reset();

  // Reads one token and advances the state machine; returns the token kind
  // (-1 at the end of input, on every call after it).
  int32_t NextToken();
  // The step after each token (see the class comment).
  virtual void AfterToken();

  int32_t State() const { return state_; }
  int32_t AttrState() const { return attrState_; }
  int32_t EntityState() const { return entityState_; }
  // True while OnText() receives a decoded character reference (UTF-8)
  // rather than bytes of the page.
  bool DeliveringReference() const { return deliveringReference_; }
  int32_t TagId() const { return tagId_; }
  int32_t AttrId() const { return attrId_; }
  // Lower-cased copy of the last tag or attribute name looked up.
  const DString& LowerName() const { return lowerName_; }

  int32_t TokenKind() const { return scanner_.TokenKind(); }
  int32_t TokenId() const { return scanner_.TokenId(); }
  // The token text; the whole attribute value when AttrState() has become 5.
  const DString& TokenText() const { return scanner_.TokenText(); }

  const DString& TextRun() const { return run_; }
  int32_t TextRunKind() const { return runKind_; }

  // True for the tags that a text run continues across.
  static bool IsInlineTag(int32_t tagId);
  // The UTF-8 bytes of a code point; invalid ones give U+FFFD.
  static void AppendUtf8(std::string& out, int32_t code);
  // Kind under which a decoded character is delivered.
  int32_t KindOfCode(int32_t code) const;

 protected:
  // Overridable steps, in this order.
  // A piece of text (base: added to the text run).
  virtual void OnText(int32_t kind, std::string_view text);
  // An attribute name (base: AttrId() looked up).
  virtual void OnAttributeName(std::string_view text);
  // A tag name (base: TagId() looked up).
  virtual void OnTagName(std::string_view text);
  // "</" followed by a blank or a line end (base: TagId() = 0).
  virtual void OnEndTagWithoutName();
  // A finished text run is in TextRun() (base: nothing).
  virtual void OnTextRun() {}

  // Character-reference decoding of the current text token; what it decides
  // to deliver goes to OnText().
  void DecodeEntities();
  // Ends the current text run (OnTextRun() when it is not empty).
  void FlushTextRun();

  const HtmlTables& tables_;

 private:
  void BackToText();
  // Delivers a held-back "&" or "&#" and forgets it.
  void DeliverPendingReference();
  void DecodeInState0(int32_t kind, int32_t id, std::string_view text);
  void DeliverCode(int32_t code);
  void ReadUnquotedValue();

  Scanner scanner_;
  const EntityResolver* entities_;
  int32_t state_ = kText;
  int32_t attrState_ = kAttrExpectName;
  int32_t entityState_ = kEntityNone;
  int32_t tagId_ = 0;
  int32_t attrId_ = 0;
  DString lowerName_;
  DString run_;
  int32_t runKind_ = kRunNone;
  std::string decoded_;
  bool deliveringReference_ = false;
};
