// HtmlEventParser: the HTML tokenizer with numbered events for the tags and
// attributes that carry links or otherwise matter to page analysis (see
// HtmlEvent), the collected text of the title and of each link, and the
// attribute values of the current tag by attribute id.
//
// The user's loop is NextToken(), Tag().Record(), AfterToken() until the kind
// is -1 (Advance() does the three). Users derive and implement OnEvent() and
// OnAttribute(); an attribute event handler sets Handled when it has dealt
// with the attribute, otherwise the attribute also reaches OnAttribute().
//
// Copying a page with changed links: events come before a tag is written, so
// a handler may change CurrentAttribute()->Value or clear its Valid flag and
// the tag written by Tag().WriteTo() at kTagClosed / kEndTagClosed shows it.
// Outside tags every token is written as read; the "<" (kTagOpen) and "</"
// (kEndTagOpen) tokens are held back until a tag name follows (the record
// writes them) or the state falls back to text (then they are written before
// the token). A document that ends inside a tag leaves it unclosed: write
// Tag() then as well (without ">") to keep every byte.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/dstring.h"
#include "web/html_tokenizer.h"
#include "web/tag_record.h"

enum HtmlEvent : int32_t {
  kEvNone = 0,
  kEvHtml = 1,
  kEvHead = 2,
  kEvHeadClosed = 3,
  kEvHeadFiletype = 4,
  kEvMeta = 5,
  kEvMetaClosed = 6,
  kEvTitle = 7,
  kEvTitleClosed = 8,
  kEvTitleEndName = 9,
  kEvTitleEnd = 10,
  kEvA = 11,
  kEvAClosed = 12,
  kEvAHref = 13,
  kEvATarget = 14,
  kEvAEnd = 15,
  kEvImg = 16,
  kEvImgClosed = 17,
  kEvImgSrc = 18,
  kEvImgUsemap = 19,
  kEvInput = 20,
  kEvInputClosed = 21,
  kEvInputSrc = 22,
  kEvFrameset = 23,
  kEvFramesetClosed = 24,
  kEvFrame = 25,
  kEvFrameClosed = 26,
  kEvFrameSrc = 27,
  kEvFrameName = 28,
  kEvIframe = 29,
  kEvIframeClosed = 30,
  kEvIframeSrc = 31,
  kEvIframeName = 32,
  kEvIframeWidth = 33,
  kEvIframeHeight = 34,
  kEvIframeTimer = 35,
  kEvTable = 36,
  kEvTableClosed = 37,
  kEvTableBackground = 38,
  kEvTh = 39,
  kEvThClosed = 40,
  kEvThBackground = 41,
  kEvTr = 42,
  kEvTrClosed = 43,
  kEvTrBackground = 44,
  kEvTrEnd = 45,
  kEvTd = 46,
  kEvTdClosed = 47,
  kEvTdBackground = 48,
  kEvTdEnd = 49,
  kEvBody = 50,
  kEvBodyClosed = 51,
  kEvBodyBackground = 52,
  kEvBodyTimer = 53,
  kEvBodyEnd = 54,
  kEvLink = 55,
  kEvLinkClosed = 56,
  kEvLinkHref = 57,
  kEvArea = 58,
  kEvAreaClosed = 59,
  kEvAreaHref = 60,
  kEvAreaTarget = 61,
  kEvBase = 62,
  kEvBaseClosed = 63,
  kEvBaseHref = 64,
  kEvApplet = 65,
  kEvAppletClosed = 66,
  kEvAppletCode = 67,
  kEvAppletCodebase = 68,
  kEvAppletArchive = 69,
  kEvScript = 70,
  kEvScriptClosed = 71,
  kEvScriptSrc = 72,
  kEvEmbed = 73,
  kEvEmbedClosed = 74,
  kEvEmbedSrc = 75,
  kEvObject = 76,
  kEvObjectClosed = 77,
  kEvObjectData = 78,
  kEvObjectCodebase = 79,
  kEvObjectClassid = 80,
  kEvObjectUsemap = 81,
  kEvBgsound = 82,
  kEvBgsoundClosed = 83,
  kEvBgsoundSrc = 84,
  kEvMap = 85,
  kEvMapClosed = 86,
  kEvMapEndName = 87,
  kEvLast = 87,
};

// Collects text with white space folded: runs of blanks and line ends become
// one blank, leading and trailing ones are dropped.
class TextCollector {
 public:
  void Append(int32_t kind, std::string_view text);
  void Clear() {
    text_.Clear();
    pendingBlank_ = false;
  }
  const DString& Text() const { return text_; }

 private:
  DString text_;
  bool pendingBlank_ = false;
};

class HtmlEventParser : public HtmlTokenizer {
 public:
  // Active collector.
  static constexpr int32_t kCollectNone = 0;
  static constexpr int32_t kCollectTitle = 1;
  static constexpr int32_t kCollectAnchor = 2;

  struct AttributeSlot {
    uint32_t generation = 0;
    AttributeRecord* record = nullptr;
  };

  explicit HtmlEventParser(const EntityResolver* entities = nullptr,
                           const HtmlTables& tables = HtmlTables::Shared());

  // All attribute slots emptied, no collector, LooksLikeHtml false, then the
  // tokenizer's reset.
  void Reset() override;
  // Delivers the events of the token just read (see the class comment).
  void AfterToken() override;
  // NextToken(), Tag().Record(), AfterToken(); returns the token kind.
  int32_t Advance();

  TagRecord& Tag() { return tag_; }
  const TagRecord& Tag() const { return tag_; }

  // The value of attribute `id` on the current tag, "" when the tag has none.
  const DString& AttributeValue(int32_t id) const;
  // The current tag has attribute `id` with a value that is not empty.
  bool HasAttribute(int32_t id) const;
  // The record of attribute `id` on the current tag, or null.
  AttributeRecord* AttributeSlotRecord(int32_t id);
  // The attribute being read (during attribute events and OnAttribute()).
  AttributeRecord* CurrentAttribute() { return tag_.Current(); }

  int32_t ActiveCollector() const { return collector_; }
  uint32_t TagGeneration() const { return generation_; }

  // Events of a tag id (0 when there is none).
  static int32_t StartEvent(int32_t tagId);
  static int32_t ClosedEvent(int32_t tagId);
  static int32_t AttributeEvent(int32_t tagId, int32_t attrId);

  TextCollector TitleText;
  TextCollector AnchorText;
  bool LooksLikeHtml = false;
  bool Handled = false;

 protected:
  // Text goes to the active collector, if any.
  void OnText(int32_t kind, std::string_view text) override;
  // The event handler (base: nothing).
  virtual void OnEvent(int32_t event) { (void)event; }
  // An attribute value that no event handled (base: nothing).
  virtual void OnAttribute() {}

 private:
  friend class TagRecord;
  void Fire(int32_t event);
  void NewTag() { ++generation_; }
  void PointSlot(int32_t attrId, AttributeRecord* record);

  std::array<AttributeSlot, kAttrCount> AttributeSlots{};
  uint32_t generation_ = 0;
  int32_t collector_ = kCollectNone;
  TagRecord tag_;
};
