/*
 * Counts where a search text occurs in the stored HTML pages below a project node. SearchMatcher
 * normalizes the text once (cut, blanks folded, case folded unless case matters) and counts hits
 * in text blocks or attribute values. PageScanner drives the HTML tokenizer over one page: it
 * builds blocks of visible text outside the excluded regions, or hands over attribute values.
 * DTextSearch queues node ids in StartSearch; each SearchStep then searches one link node through
 * its final page, following framesets into their frames, and keeps a row for nodes with matches.
 * The status text is set when the last node is done or when Stop ends a run.
 */
#include "research/text_search.h"

#include <algorithm>
#include <utility>

#include <sys/stat.h>

#include "base/byte_stream.h"
#include "base/native_path.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "storage/dexchange.h"
#include "web/html_tables.h"
#include "web/html_tokenizer.h"

namespace {

// Lower case of a code point below U+0800 (see FoldCase).
char32_t LowerCodePoint(char32_t c) {
  // Latin-1 capitals sit 0x20 below their small letters, except 0xD7. For example Ä is C3 84 in
  // UTF-8: FoldCase decodes it to 0xC4, this lowers it to 0xE4, and it is written back as C3 A4.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  // In these Latin Extended-A ranges capital and small letter are neighbours. The capital is the
  // even code point (or the odd one, in two ranges) and maps to the next one; 0x130 is left
  // unchanged.
  if (c >= 0x100 && c <= 0x137 && c != 0x130) return (c % 2 == 0) ? c + 1 : c;
  if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return (c % 2 == 0) ? c + 1 : c;
  // 0x178 maps outside its block, to 0xFF.
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
  // Greek and Cyrillic capitals: 0x391..0x3A9 and 0x410..0x42F sit 0x20 below their small letters
  // and 0x400..0x40F sit 0x50 below, while 0x3A2 is left as is.
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  return c;
}

// A UTF-8 continuation byte has the bit pattern 10xxxxxx.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsFoldBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Runs of blanks become one blank; none at either end.
std::string FoldBlanks(std::string_view text) {
  // Leading blanks are dropped because pending is set only once out holds a character. Trailing
  // blanks are dropped because a pending blank is written only before a following character; for
  // example " a \n b " gives "a b".
  std::string out;
  bool pending = false;
  for (char c : text) {
    if (IsFoldBlank(c)) {
      pending = !out.empty();
      continue;
    }
    if (pending) out.push_back(' ');
    pending = false;
    out.push_back(c);
  }
  return out;
}

// substr clamps, so a URL shorter than seven bytes simply fails the compare.
bool IsFileUrl(std::string_view url) { return url.substr(0, 7) == "file://"; }

// Reads a regular file whole; devices, pipes and folders are refused.
bool ReadRegularFile(std::string_view path, std::string& out) {
  struct stat st;
  // stat must succeed and report a regular file before anything is read, so a device such as
  // /dev/zero, a folder or a missing path returns false.
  if (path.empty() || ::stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ReadWholeFile(path, out);
}

// The tokenizer as the search reads a page: visible text as blocks under the
// region bits, or attribute values.
class PageScanner : public HtmlTokenizer {
 public:
  // The area is fixed per scanner: visible text builds blocks, and any other area looks only at
  // attribute values.
  PageScanner(const SearchMatcher& matcher, SearchCounts& counts, const EntityResolver* entities)
      : HtmlTokenizer(entities), matcher_(matcher), counts_(counts),
        visibleText_(matcher.Area() == SearchArea::VisibleText) {}

  // Each token, the last one included, reaches AfterToken before the loop stops on kind -1; the
  // final FinishBlock counts text still collected at the end of the input.
  void Run(std::string_view bytes) {
    SetInput(bytes);
    Reset();
    for (;;) {
      const int32_t kind = NextToken();
      // An attribute value is taken right after the tokenizer has read it, while still inside the
      // tag.
      if (!visibleText_ && State() == kInTag && AttrState() == kAttrValueRead) TakeValue();
      AfterToken();
      if (kind == -1) break;
    }
    FinishBlock();
  }

 protected:
  void AfterToken() override {
    const int32_t state = State();
    if (state == kTagName || state == kEndTagName) {
      // A tag that is not inline ends the current block, so text on either side of it is never
      // matched as one phrase; inline tags keep a phrase whole.
      if (!IsInlineTag(TagId())) FinishBlock();
      // A start tag sets the tag's region bit and an end tag clears it; the bit goes on the first
      // end tag even when the same tag was nested.
      if (const uint32_t bit = SearchRegionOfTag(TagId()))
        region_ = state == kTagName ? (region_ | bit) : (region_ & ~bit);
    }
    // The base AfterToken runs last, so State and TagId above still describe the token just read.
    HtmlTokenizer::AfterToken();
  }

  void OnText(int32_t kind, std::string_view text) override {
    if (!visibleText_) return;
    // Blanks, newlines and the end class only set a pending blank, mirroring FoldBlanks. A phrase
    // split across a line end therefore still matches, and a block never starts with a blank.
    if (kind == kClassBlank || kind == kClassNewline || kind == kClassEnd || text.empty()) {
      pendingBlank_ = !block_.empty();
      return;
    }
    if (pendingBlank_) block_.push_back(' ');
    pendingBlank_ = false;
    block_.append(text);
  }

 private:
  void FinishBlock() {
    // A block counts only while region_ compares below kRegionApplet. The tests show script,
    // style, noscript and comment text left out, while text inside title counts under the title.
    if (!block_.empty() && region_ < kRegionApplet) {
      const int32_t n = matcher_.CountInBlock(block_);
      if (region_ & kRegionTitle)
        counts_.title += n;
      else
        counts_.text += n;
    }
    // Clearing pendingBlank_ as well keeps the next block from starting with a blank.
    block_.clear();
    pendingBlank_ = false;
  }

  void TakeValue() {
    // Each taken value adds at most one match, however often the text occurs in it.
    if (matcher_.TakesAttribute(AttrId(), LowerName().view()) && matcher_.MatchesValue(TokenText().view()))
      ++counts_.text;
  }

  const SearchMatcher& matcher_;
  SearchCounts& counts_;
  const bool visibleText_;
  uint32_t region_ = 0;
  std::string block_;
  bool pendingBlank_ = false;
};

}  // namespace

// Tags without a region give 0, which AfterToken treats as no region change.
uint32_t SearchRegionOfTag(int32_t tagId) {
  switch (tagId) {
    case kTagTitle: return kRegionTitle;
    case kTagApplet: return kRegionApplet;
    case kTagIframe: return kRegionIframe;
    case kTagNoembed: return kRegionNoembed;
    case kTagNoframes: return kRegionNoframes;
    case kTagNoscript: return kRegionNoscript;
    case kTagScript: return kRegionScript;
    case kTagSelect: return kRegionSelect;
    case kTagStyle: return kRegionStyle;
    default: return 0;
  }
}

// The attribute name is a normal persisted member only with the NamedAttribute area. Otherwise it
// is marked file-only, so enumerate walks skip it while written images keep it.
void DSearchSettings::exchange(DExchange& ex) {
  ex.String(text, 71, kMaskPersist);
  ex.Bool(caseSensitive, 77, kMaskPersist);
  ex.Bool(wholeWords, 222, kMaskPersist);
  ex.Bool(sourceFiles, 1221, kMaskPersist);
  ex.Int32(area, 1218, kMaskPersist);
  ex.String(attributeName, 1219, area == int32_t(SearchArea::NamedAttribute) ? kMaskPersist : kMaskFileOnly);
}

// Only ASCII A–Z and two-byte UTF-8 sequences are lowered; longer sequences and malformed bytes
// pass through unchanged. The result therefore always has the same byte length as the input.
std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = char(c + 32);
    } else if (c >= 0xC2 && c <= 0xDF && i + 1 < out.size() && IsContinuation(static_cast<unsigned char>(out[i + 1]))) {
      const char32_t cp = (char32_t(c & 0x1F) << 6) | char32_t(static_cast<unsigned char>(out[i + 1]) & 0x3F);
      const char32_t lower = LowerCodePoint(cp);
      if (lower != cp) {  // always two bytes again: U+0080..U+07FF
        out[i] = char(0xC0 | (lower >> 6));
        out[i + 1] = char(0x80 | (lower & 0x3F));
      }
      // Skips the continuation byte just handled.
      ++i;
    }
  }
  return out;
}

// Counts lead bytes only and returns the bytes before the n+1-th character. For ("äbc", 1), ä is
// counted at byte 0; at byte 2 the count already equals 1, so the two bytes of ä are returned.
std::string_view FirstChars(std::string_view text, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
    if (chars == n) return text.substr(0, i);
    ++chars;
  }
  return text;
}

// The area is clamped to 0..3, so an out-of-range value becomes the nearest area instead of
// failing.
SearchMatcher::SearchMatcher(const DSearchSettings& settings)
    : area_(SearchArea(std::clamp(settings.area, 0, 3))),
      caseSensitive_(settings.caseSensitive),
      wholeWords_(settings.wholeWords) {
  // The text is cut to kMaxTextChars characters before blanks are folded, and case-folded only
  // when case is ignored; CountInBlock folds each block the same way so both sides compare alike.
  text_ = FoldBlanks(FirstChars(settings.text.view(), DSearchSettings::kMaxTextChars));
  if (!caseSensitive_) text_ = FoldCase(text_);
  attribute_ = settings.attributeName.str();
  // Lowered ASCII-wise to compare with the tokenizer's lower-case attribute name.
  for (char& c : attribute_) c = AsciiLower(c);
}

int32_t SearchMatcher::CountInBlock(std::string_view block) const {
  // An empty text counts nothing.
  if (text_.empty()) return 0;
  std::string folded;
  if (!caseSensitive_) {
    folded = FoldCase(block);
    block = folded;
  }
  int32_t n = 0;
  const size_t len = text_.size();
  // A hit moves pos past itself, so hits never overlap: "aa" in "aaaa" is found at 0 and 2, giving
  // 2.
  for (size_t pos = block.find(text_); pos != std::string_view::npos; pos = block.find(text_, pos)) {
    if (wholeWords_) {
      // Word edges are only a blank or a block end. In "Haus Haus. Haus" with "haus" the hit at 5
      // is followed by a period, so pos moves to 6 and only the hits at 0 and 11 count.
      const bool starts = pos == 0 || block[pos - 1] == ' ';
      const bool ends = pos + len == block.size() || block[pos + len] == ' ';
      if (!starts || !ends) {
        ++pos;
        continue;
      }
    }
    ++n;
    pos += len;
  }
  return n;
}

bool SearchMatcher::MatchesValue(std::string_view value) const {
  if (text_.empty()) return false;
  std::string folded;
  if (!caseSensitive_) {
    folded = FoldCase(value);
    value = folded;
  }
  // With whole words the whole value must equal the text; otherwise any occurrence inside it is
  // enough.
  return wholeWords_ ? value == text_ : value.find(text_) != std::string_view::npos;
}

bool SearchMatcher::TakesAttribute(int32_t attrId, std::string_view lowerName) const {
  // The link-attribute area takes only the attributes listed; a named attribute needs a non-empty
  // name equal to the tag's lower-cased attribute name.
  switch (area_) {
    case SearchArea::VisibleText:
      return false;
    case SearchArea::LinkAttributes:
      return attrId == kAttrHref || attrId == kAttrSrc || attrId == kAttrBackground || attrId == kAttrCodebase ||
             attrId == kAttrArchive || attrId == kAttrUsemap || attrId == kAttrDynsrc;
    case SearchArea::AllAttributes:
      return true;
    case SearchArea::NamedAttribute:
      return !attribute_.empty() && lowerName == attribute_;
  }
  return false;
}

void SearchMatcher::SearchHtml(std::string_view bytes, SearchCounts& counts, const EntityResolver* entities) const {
  // A new scanner per page adds into the caller's counts, so the frames of a frameset sum up on
  // one node.
  PageScanner scanner(*this, counts, entities);
  scanner.Run(bytes);
}

// Column 0 is the caption, 1 the total, 2 the title count and 3 the text count; any other index
// gives an empty string.
DString SearchResultRow::Column(size_t column) const {
  switch (column) {
    case 0: return caption;
    case 1: return MessageParam(counts.Total());
    case 2: return MessageParam(counts.title);
    case 3: return MessageParam(counts.text);
    default: return DString();
  }
}

// A link node shows its own title when flagged. Otherwise it shows the title of its final page
// when that page has content, else that page's URL; research and note nodes show their name.
DString NodeCaption(const C_ProjectDoc& doc, const DProjectNode& node) {
  switch (node.classId()) {
    case kClassLinkNode: {
      const auto& link = static_cast<const DLinkNode&>(node);
      if (link.flags & kNodeOwnTitle) return link.ownTitle;
      const DPage* p = doc.pages.Page(doc.FinalPage(link.page));
      if (!p) return DString();
      return p->content ? p->Title() : p->url;
    }
    case kClassResearch:
      return static_cast<const DResearch&>(node).name;
    case kClassNoteNode:
      return static_cast<const DNoteNode&>(node).name;
    default:
      return DString();
  }
}

DTextSearch::Start DTextSearch::StartSearch(C_ProjectDoc& doc, const DProjectNode& node,
                                            const DSearchSettings& settings) {
  // Starting while a run is active only stops that run and reports Stopped; a new start is needed
  // afterwards.
  if (Stop()) return Start::Stopped;
  auto matcher = std::make_unique<SearchMatcher>(settings);
  // The matcher is checked before anything is replaced, so a refused start keeps the previous rows
  // and status.
  if (!matcher->Usable()) return Start::Refused;
  matcher_ = std::move(matcher);
  sourceFiles_ = settings.sourceFiles;
  nodes_.clear();
  // Children are pushed in reverse so they pop in their own order, giving a depth-first,
  // parent-first list. Ids are stored rather than pointers, so a node deleted during the run fails
  // the lookup in SearchStep.
  std::vector<const DProjectNode*> stack{&node};
  while (!stack.empty()) {
    const DProjectNode* n = stack.back();
    stack.pop_back();
    nodes_.push_back(n->id);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
  }
  next_ = 0;
  rows_.clear();
  status_.Clear();
  // doc_ is set last and is cleared again by Stop and by the step that finishes.
  doc_ = &doc;
  return Start::Started;
}

DTextSearch::Step DTextSearch::SearchStep() {
  if (!Running()) return Step::Finished;
  if (next_ < nodes_.size()) {
    // Only link nodes whose final page has stored content are searched; other nodes still use up a
    // step.
    const DProjectNode* node = doc_->NodeById(nodes_[next_++]);
    if (node && node->classId() == kClassLinkNode) {
      const DPage* p = doc_->pages.Page(doc_->FinalPage(static_cast<const DLinkNode*>(node)->page));
      if (p && p->content) {
        const SearchCounts counts = SearchNode(*doc_, *node);
        if (counts.Total() > 0) rows_.push_back({node->id, NodeCaption(*doc_, *node), counts});
      }
    }
  }
  // GoOn while ids remain; the step that handles the last id also ends the run, formats the status
  // with the row count and clears doc_.
  if (next_ < nodes_.size()) return Step::GoOn;
  status_ = messages_.Format(kMsgTextSearchFinished, {MessageParam(static_cast<long long>(rows_.size()))});
  doc_ = nullptr;
  return Step::Finished;
}

// Returns whether a run was active; the rows found so far stay readable.
bool DTextSearch::Stop() {
  if (!Running()) return false;
  doc_ = nullptr;
  status_ = messages_.Text(kMsgTextSearchStopped);
  return true;
}

// Unlike Stop, this also drops the queue, the rows and the status text.
void DTextSearch::Forget() {
  doc_ = nullptr;
  nodes_.clear();
  next_ = 0;
  rows_.clear();
  status_.Clear();
}

// The node's final page is put in seen first, so a frameset naming itself is not searched again.
SearchCounts DTextSearch::SearchNode(const C_ProjectDoc& doc, const DProjectNode& node) const {
  SearchCounts counts;
  const int32_t page = doc.FinalPage(static_cast<const DLinkNode&>(node).page);
  std::vector<int32_t> seen{page};
  SearchPage(doc, page, counts, seen, true);
  return counts;
}

void DTextSearch::SearchPage(const C_ProjectDoc& doc, int32_t page, SearchCounts& counts,
                             std::vector<int32_t>& seen, bool sourceAllowed) const {
  const DPage* p = doc.pages.Page(page);
  if (!p) return;
  // A frameset with frames is searched only through its frames; its own file, and with it any
  // noframes text, is not read.
  if (p->content && p->content->frameSet && p->content->frameSet->frames.Size() > 0) {
    // A local frameset may name local source files; one from the web may not.
    const bool framesAllowed = sourceAllowed && IsFileUrl(p->url.view());
    for (const auto& frame : p->content->frameSet->frames) {
      const int32_t f = doc.FinalPage(frame->page);
      // A frame with a negative page or one already seen is skipped, which ends loops between
      // framesets and counts each frame page once.
      if (f < 0 || std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
      seen.push_back(f);
      SearchPage(doc, f, counts, seen, framesAllowed);
    }
    return;
  }
  // A missing file name or an unreadable file leaves the counts unchanged.
  const DString file = FileOf(doc, page, sourceAllowed);
  std::string bytes;
  if (file.IsEmpty() || !ReadRegularFile(file.view(), bytes)) return;
  matcher_->SearchHtml(bytes, counts, entities);
}

DString DTextSearch::FileOf(const C_ProjectDoc& doc, int32_t page, bool sourceAllowed) const {
  const DPage* p = doc.pages.Page(page);
  if (!p) return DString();
  // Without source files the page's local copy in the project folder is read, whatever its URL.
  if (!sourceFiles_) return doc.LocalFileName(page);
  if (!sourceAllowed || !IsFileUrl(p->url.view())) return DString();
  return DString(p->url.view().substr(7));
}

DString DTextSearch::ResultAddress(const C_ProjectDoc& doc, const SearchResultRow& row, bool localView) {
  const DProjectNode* node = doc.NodeById(row.node);
  // A row whose node was deleted or is not a link node gives an empty address.
  if (!node || node->classId() != kClassLinkNode) return DString();
  const int32_t page = doc.FinalPage(static_cast<const DLinkNode*>(node)->page);
  if (!doc.pages.Page(page)) return DString();
  return doc.AddressForView(page, localView);
}

void RegisterSearchMessages(DMessageTable& table) {
  static constexpr std::pair<int32_t, std::string_view> kTexts[] = {
      {kMsgTextSearchStopped, "Suche abgebrochen"},
      {kMsgTextSearchFinished, "%0 Seiten mit Treffern gefunden"},
      {kMsgTextSearchColumnPage, "Seite"},
      {kMsgTextSearchColumnTotal, "Treffer"},
      {kMsgTextSearchColumnTitle, "Titel"},
      {kMsgTextSearchColumnText, "Text"},
  };
  // Existing entries are kept, so a table filled beforehand overrides these default texts.
  for (const auto& [number, text] : kTexts)
    if (!table.Has(number)) table.Set(number, text);
}
