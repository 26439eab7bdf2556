/*
 * Maps tag and attribute ids to HtmlEvent numbers through a dense table built once from
 * kTagEvents, and fires those events from the tokenizer's state after each token. AfterToken reads
 * State() and fires start, attribute, closed and end events. It also switches text collection to
 * the title or the anchor, feeding OnText into a TextCollector. An attribute value reaches
 * OnAttribute only when no event handler set Handled. Attribute slots carry a generation:
 * incrementing generation_ in NewTag makes every slot written for an earlier tag read as absent,
 * without clearing the array.
 */
#include "web/html_event_parser.h"

namespace {

struct AttrEvent {
  int32_t attrId;
  int32_t event;
};

struct TagEvents {
  int32_t tagId;
  int32_t start;
  int32_t closed;
  // A closed event of 0 means the tag has none (html); an empty list means no attribute events.
  std::initializer_list<AttrEvent> attributes;
};

const TagEvents kTagEvents[] = {
    {kTagHtml, kEvHtml, 0, {}},
    {kTagHead, kEvHead, kEvHeadClosed, {{kAttrFiletype, kEvHeadFiletype}}},
    {kTagMeta, kEvMeta, kEvMetaClosed, {}},
    {kTagTitle, kEvTitle, kEvTitleClosed, {}},
    {kTagA, kEvA, kEvAClosed, {{kAttrHref, kEvAHref}, {kAttrTarget, kEvATarget}}},
    {kTagImg, kEvImg, kEvImgClosed, {{kAttrSrc, kEvImgSrc}, {kAttrUsemap, kEvImgUsemap}}},
    {kTagInput, kEvInput, kEvInputClosed, {{kAttrSrc, kEvInputSrc}}},
    {kTagFrameset, kEvFrameset, kEvFramesetClosed, {}},
    {kTagFrame, kEvFrame, kEvFrameClosed, {{kAttrSrc, kEvFrameSrc}, {kAttrName, kEvFrameName}}},
    {kTagIframe, kEvIframe, kEvIframeClosed,
     {{kAttrSrc, kEvIframeSrc},
      {kAttrName, kEvIframeName},
      {kAttrWidth, kEvIframeWidth},
      {kAttrHeight, kEvIframeHeight},
      {kAttrTimer, kEvIframeTimer}}},
    {kTagTable, kEvTable, kEvTableClosed, {{kAttrBackground, kEvTableBackground}}},
    {kTagTh, kEvTh, kEvThClosed, {{kAttrBackground, kEvThBackground}}},
    {kTagTr, kEvTr, kEvTrClosed, {{kAttrBackground, kEvTrBackground}}},
    {kTagTd, kEvTd, kEvTdClosed, {{kAttrBackground, kEvTdBackground}}},
    {kTagBody, kEvBody, kEvBodyClosed, {{kAttrBackground, kEvBodyBackground}, {kAttrTimer, kEvBodyTimer}}},
    {kTagLink, kEvLink, kEvLinkClosed, {{kAttrHref, kEvLinkHref}}},
    {kTagArea, kEvArea, kEvAreaClosed, {{kAttrHref, kEvAreaHref}, {kAttrTarget, kEvAreaTarget}}},
    {kTagBase, kEvBase, kEvBaseClosed, {{kAttrHref, kEvBaseHref}}},
    {kTagApplet, kEvApplet, kEvAppletClosed,
     {{kAttrCode, kEvAppletCode}, {kAttrCodebase, kEvAppletCodebase}, {kAttrArchive, kEvAppletArchive}}},
    {kTagScript, kEvScript, kEvScriptClosed, {{kAttrSrc, kEvScriptSrc}}},
    {kTagEmbed, kEvEmbed, kEvEmbedClosed, {{kAttrSrc, kEvEmbedSrc}}},
    {kTagObject, kEvObject, kEvObjectClosed,
     {{kAttrData, kEvObjectData},
      {kAttrCodebase, kEvObjectCodebase},
      {kAttrClassid, kEvObjectClassid},
      {kAttrUsemap, kEvObjectUsemap}}},
    {kTagBgsound, kEvBgsound, kEvBgsoundClosed, {{kAttrSrc, kEvBgsoundSrc}}},
    {kTagMap, kEvMap, kEvMapClosed, {}},
};

// Dense lookup: start and closed events by tag id, attribute events by tag
// id and attribute id.
struct EventTable {
  // A zero entry means no event; tags and attributes that kTagEvents does not list stay zero.
  int32_t start[kTagCount]{};
  int32_t closed[kTagCount]{};
  int32_t attribute[kTagCount][kAttrCount]{};

  EventTable() {
    for (const TagEvents& t : kTagEvents) {
      start[t.tagId] = t.start;
      closed[t.tagId] = t.closed;
      for (const AttrEvent& a : t.attributes) attribute[t.tagId][a.attrId] = a.event;
    }
  }
};

const EventTable& Events() {
  // A function-local static, built on the first call; C++ makes its initialisation thread-safe.
  static const EventTable table;
  return table;
}

bool InTagRange(int32_t tagId) { return tagId >= 0 && tagId < kTagCount; }

const DString& EmptyText() {
  static const DString empty;
  return empty;
}

}  // namespace

void TextCollector::Append(int32_t kind, std::string_view text) {
  // A blank or line end only marks a pending blank, and only once text exists, so leading blanks
  // are dropped. A pending blank is written only when more text follows, so trailing blanks are
  // dropped. Example: " a \n b " gives "a b".
  if (kind == kClassBlank || kind == kClassNewline) {
    if (!text_.IsEmpty()) pendingBlank_ = true;
    return;
  }
  // Empty text leaves the pending blank in place for the next word.
  if (text.empty()) return;  // the end of input adds nothing
  std::string& s = text_.str();
  if (pendingBlank_) s.push_back(' ');
  s.append(text);
  pendingBlank_ = false;
}

HtmlEventParser::HtmlEventParser(const EntityResolver* entities, const HtmlTables& tables)
    : HtmlTokenizer(entities, tables), tag_(*this) {}

void HtmlEventParser::Reset() {
  // Slots get generation 0 with a null record, so each one reads as absent after the reset.
  AttributeSlots.fill(AttributeSlot{});
  generation_ = 0;
  collector_ = kCollectNone;
  LooksLikeHtml = false;
  Handled = false;
  TitleText.Clear();
  AnchorText.Clear();
  tag_.Clear();
  HtmlTokenizer::Reset();
}

int32_t HtmlEventParser::Advance() {
  int32_t kind = NextToken();
  // The record takes the token before its events fire, so handlers see the attribute just read.
  tag_.Record();
  AfterToken();
  return kind;
}

// An id out of range gives 0, the same as "no event", and callers fire only nonzero events.
int32_t HtmlEventParser::StartEvent(int32_t tagId) { return InTagRange(tagId) ? Events().start[tagId] : 0; }

int32_t HtmlEventParser::ClosedEvent(int32_t tagId) { return InTagRange(tagId) ? Events().closed[tagId] : 0; }

int32_t HtmlEventParser::AttributeEvent(int32_t tagId, int32_t attrId) {
  if (!InTagRange(tagId) || attrId < 0 || attrId >= kAttrCount) return 0;
  return Events().attribute[tagId][attrId];
}

void HtmlEventParser::Fire(int32_t event) {
  // These events mark the input as HTML before the handler runs; the flag stays set until Reset.
  switch (event) {
    case kEvHtml:
    case kEvHead:
    case kEvTitle:
    case kEvAHref:
    case kEvImgSrc:
    case kEvImgUsemap:
    case kEvScript:
      LooksLikeHtml = true;
      break;
    default:
      break;
  }
  OnEvent(event);
}

void HtmlEventParser::AfterToken() {
  const int32_t tagId = TagId();
  switch (State()) {
    case kTagName:
      if (int32_t ev = StartEvent(tagId)) Fire(ev);
      // Starting a title or an anchor empties its collector and makes it the active one, so later
      // text goes there.
      if (tagId == kTagTitle) {
        TitleText.Clear();
        collector_ = kCollectTitle;
      } else if (tagId == kTagA) {
        AnchorText.Clear();
        collector_ = kCollectAnchor;
      }
      break;
    case kInTag:
      // Attribute events come only once a value has been read. Handled is cleared first so that a
      // handler's earlier setting cannot hide this attribute from OnAttribute.
      if (AttrState() == kAttrValueRead) {
        Handled = false;
        if (int32_t ev = AttributeEvent(tagId, AttrId())) Fire(ev);
        if (!Handled) OnAttribute();
      }
      break;
    case kTagClosed:
      if (int32_t ev = ClosedEvent(tagId)) Fire(ev);
      break;
    case kEndTagName:
      // Only title and map have events at the end-tag name, before its ">".
      if (tagId == kTagTitle)
        Fire(kEvTitleEndName);
      else if (tagId == kTagMap)
        Fire(kEvMapEndName);
      break;
    case kEndTagClosed:
      switch (tagId) {
        case kTagTitle:
          // Collection stops before kEvTitleEnd fires, so the handler sees the final title text.
          collector_ = kCollectNone;
          Fire(kEvTitleEnd);
          break;
        case kTagA:
          // The kEvAEnd handler still sees the anchor text, which is cleared afterwards. The
          // collector stays kCollectAnchor, so later text keeps collecting into AnchorText.
          Fire(kEvAEnd);
          AnchorText.Clear();
          break;
        case kTagTr:
          Fire(kEvTrEnd);
          break;
        case kTagTd:
          Fire(kEvTdEnd);
          break;
        case kTagBody:
          Fire(kEvBodyEnd);
          break;
        default:
          break;
      }
      break;
    case kText:
      DecodeEntities();
      break;
    default:
      break;
  }
}

// Text is dropped while no collector is active.
void HtmlEventParser::OnText(int32_t kind, std::string_view text) {
  if (collector_ == kCollectTitle)
    TitleText.Append(kind, text);
  else if (collector_ == kCollectAnchor)
    AnchorText.Append(kind, text);
}

void HtmlEventParser::PointSlot(int32_t attrId, AttributeRecord* record) {
  if (attrId < 0 || attrId >= kAttrCount) return;
  // The slot is stamped with the current generation, so it counts only for the current tag.
  AttributeSlots[attrId] = {generation_, record};
}

AttributeRecord* HtmlEventParser::AttributeSlotRecord(int32_t id) {
  if (id < 0 || id >= kAttrCount) return nullptr;
  const AttributeSlot& s = AttributeSlots[id];
  // A slot with an older generation belongs to an earlier tag and gives null.
  return (s.generation == generation_ && s.record) ? s.record : nullptr;
}

const DString& HtmlEventParser::AttributeValue(int32_t id) const {
  if (id < 0 || id >= kAttrCount) return EmptyText();
  const AttributeSlot& s = AttributeSlots[id];
  return (s.generation == generation_ && s.record) ? s.record->Value : EmptyText();
}

// An attribute present with an empty value counts as absent.
bool HtmlEventParser::HasAttribute(int32_t id) const { return !AttributeValue(id).IsEmpty(); }
