// Tables of the HTML tokenizer: the two character-class tables (text and tag
// context), the punctuation tokens, and the keyword tables of tag and
// attribute names. They are built once and shared by every tokenizer.
#pragma once

#include <cstdint>

#include "web/char_class_table.h"
#include "web/keyword_table.h"
#include "web/token_table.h"

// Token ids of the HTML token table, and those that the tokenizer's raw scans
// report (closing quote, end of comment).
enum HtmlTokenId : int32_t {
  kHtmlTokEquals = 2,
  kHtmlTokSemicolon = 9,
  kHtmlTokQuote = 12,
  kHtmlTokCloseQuote = 13,
  kHtmlTokCommentOpen = 15,
  kHtmlTokCommentClose = 16,
  kHtmlTokLess = 18,
  kHtmlTokGreater = 19,
  kHtmlTokSlash = 20,
  kHtmlTokAmp = 21,
  kHtmlTokHash = 29,
  kHtmlTokApostrophe = 17,  // "'", a token in tag context only
};

// Token kinds of the raw scans.
enum HtmlRawKind : int32_t {
  kHtmlKindComment = 8,
  kHtmlKindQuotedValue = 9,
};

enum HtmlTagId : int32_t {
  kTagUnknown = 0,
  kTagHtml = 1,
  kTagHead = 2,
  kTagMeta = 3,
  kTagTitle = 4,
  kTagA = 5,
  kTagImg = 6,
  kTagInput = 7,
  kTagFrameset = 8,
  kTagFrame = 9,
  kTagIframe = 10,
  kTagTable = 11,
  kTagTh = 12,
  kTagTr = 13,
  kTagTd = 14,
  kTagBody = 15,
  kTagLink = 16,
  kTagArea = 17,
  kTagBase = 18,
  kTagApplet = 19,
  kTagScript = 20,
  kTagEmbed = 21,
  kTagObject = 22,
  kTagBgsound = 23,
  kTagMap = 24,
  kTagFont = 25,
  kTagNoembed = 26,
  kTagNoframes = 27,
  kTagNoscript = 28,
  kTagSelect = 29,
  kTagStyle = 30,
  kTagB = 31,
  kTagBig = 32,
  kTagCite = 33,
  kTagCode = 34,
  kTagDfn = 35,
  kTagEm = 36,
  kTagI = 37,
  kTagKbd = 38,
  kTagS = 39,
  kTagSamp = 40,
  kTagSmall = 41,
  kTagStrike = 42,
  kTagStrong = 43,
  kTagSub = 44,
  kTagSup = 45,
  kTagTt = 46,
  kTagU = 47,
  kTagVar = 48,
  kTagCount = 49,  // ids 0..48
};

enum HtmlAttrId : int32_t {
  kAttrUnknown = 0,
  kAttrHref = 1,
  kAttrSrc = 2,
  kAttrName = 3,
  kAttrBackground = 4,
  kAttrFiletype = 5,
  kAttrTarget = 6,
  kAttrCode = 7,
  kAttrCodebase = 8,
  kAttrArchive = 9,
  kAttrData = 10,
  kAttrClassid = 11,
  kAttrUsemap = 12,
  kAttrDynsrc = 13,
  kAttrHeight = 14,
  kAttrWidth = 15,
  kAttrTimer = 16,
  kAttrContent = 17,
  kAttrHttpEquiv = 18,
  kAttrCount = 19,  // ids 0..18
};

struct HtmlTables {
  static constexpr size_t kTagSlots = 213;
  static constexpr size_t kAttrSlots = 73;

  CharClassTable textClasses;
  CharClassTable tagClasses;
  TokenTable tokens;
  KeywordTable tagNames{kTagSlots};
  KeywordTable attrNames{kAttrSlots};

  // The shared tables, built on first use (thread-safe).
  static const HtmlTables& Shared();
  static HtmlTables Build();
};

// Lower-case name of a tag or attribute id, "" for 0 or an id out of range.
const char* HtmlTagName(int32_t tagId);
const char* HtmlAttrName(int32_t attrId);
