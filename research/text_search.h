// Text search in the stored pages of a subtree of the project tree.
//
// A search runs as a sequence of steps, one node per step, so that the
// window can run it from its event loop and stop it at any time. Each page
// node whose final page has content is searched in its local copy (or, with
// source files on, in the local file that its file URL names); a frameset
// page is searched through its frame pages and the matches are counted on
// the frameset's node. Nodes with at least one match become result rows.
//
// The visible text of a page is read as blocks: the text between two tags
// that break the text flow (inline tags such as b, i, a, font do not), with
// every run of blanks and line ends folded into one blank. A token is a
// blank-separated piece of a block, so punctuation written next to a word is
// part of its token ("Haus." is not the token "Haus"). Without whole words
// the matches are the occurrences of the search text in a block; with whole
// words, the occurrences that begin and end at token boundaries. For a search
// text without blanks these are the occurrences inside single tokens and the
// tokens equal to the text; a text with blanks finds phrases.
//
// Text inside applet, iframe, noembed, noframes, noscript, script, select and
// style is never visible text. Letter case is ignored (unless the search is
// case sensitive) for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic
// letters.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/dstring.h"
#include "base/message_table.h"
#include "storage/dobject.h"

class C_ProjectDoc;
class DProjectNode;
class EntityResolver;

constexpr int32_t kClassSearchSettings = 1096;
constexpr int32_t kClassSearchResultList = 1190;

// The command that starts (or, while a search runs, stops) a search.
constexpr int32_t kCmdSearch = 1095;

// Message texts of the search.
enum TextSearchMessage : int32_t {
  kMsgTextSearchStopped = 1021,     // status pane: a running search was stopped
  kMsgTextSearchFinished = 1043,    // status pane: %0 = number of result rows
  kMsgTextSearchColumnPage = 1044,  // result list headings
  kMsgTextSearchColumnTotal = 1045,
  kMsgTextSearchColumnTitle = 1046,
  kMsgTextSearchColumnText = 1047,
};

// Where the search looks.
enum class SearchArea : int32_t {
  VisibleText = 0,
  LinkAttributes = 1,  // href, src, background, codebase, archive, usemap, dynsrc
  AllAttributes = 2,
  NamedAttribute = 3,  // the attribute named by the settings
};

// Region bits while a page is read: a start tag sets its bit, the end tag
// clears it. From kRegionApplet on the text is not visible.
enum SearchRegion : uint32_t {
  kRegionTitle = 1,
  kRegionApplet = 1024,
  kRegionIframe = 2048,
  kRegionNoembed = 4096,
  kRegionNoframes = 8192,
  kRegionNoscript = 0x4000,
  kRegionScript = 0x8000,
  kRegionSelect = 0x10000,
  kRegionStyle = 0x20000,
};
// The region bit of a tag id, 0 for tags that open no region.
uint32_t SearchRegionOfTag(int32_t tagId);

// The search settings (one object while the program runs).
class DSearchSettings : public DObject {
 public:
  static constexpr size_t kMaxTextChars = 100;

  int32_t classId() const override { return kClassSearchSettings; }
  // The attribute name is shown only with area 3; it is always stored.
  void exchange(DExchange& ex) override;

  DString text;              // 71, at most 100 characters
  bool caseSensitive = false;  // 77
  bool wholeWords = false;     // 222
  bool sourceFiles = false;    // 1221
  int32_t area = 0;            // 1218, 0..3
  DString attributeName;       // 1219, used with area 3
};

// One page searched: the counts a result row shows.
struct SearchCounts {
  int32_t title = 0;
  int32_t text = 0;  // attribute matches count here too
  int32_t Total() const { return title + text; }
};

// What one search compares: the settings prepared once per run.
class SearchMatcher {
 public:
  // Text cut to 100 characters, blanks folded and trimmed, lower-cased when
  // not case sensitive; attribute name lower-cased.
  explicit SearchMatcher(const DSearchSettings& settings);

  // False when there is nothing to search for.
  bool Usable() const { return !text_.empty(); }
  const std::string& Text() const { return text_; }

  // Counts the matches of the page's bytes into counts.
  void SearchHtml(std::string_view bytes, SearchCounts& counts, const EntityResolver* entities = nullptr) const;

  // Matches of the search text in a block of visible text (blanks folded).
  int32_t CountInBlock(std::string_view block) const;
  // One attribute value: true when it contains (whole words: equals) the text.
  bool MatchesValue(std::string_view value) const;
  // Whether the area takes an attribute of this id and lower-cased name.
  bool TakesAttribute(int32_t attrId, std::string_view lowerName) const;

  SearchArea Area() const { return area_; }
  bool CaseSensitive() const { return caseSensitive_; }

 private:
  std::string text_;
  std::string attribute_;
  SearchArea area_ = SearchArea::VisibleText;
  bool caseSensitive_ = false;
  bool wholeWords_ = false;
};

// Lower-cases UTF-8 text: ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic capitals; every other byte is kept. The length never changes.
std::string FoldCase(std::string_view text);

// Cuts UTF-8 text after at most n characters.
std::string_view FirstChars(std::string_view text, size_t n);

// The columns of the result list: heading text, width, right aligned.
struct SearchResultColumn {
  int32_t heading;
  int32_t width;
  bool rightAligned;
};
inline constexpr std::array<SearchResultColumn, 4> kSearchResultColumns{{
    {kMsgTextSearchColumnPage, 250, false},
    {kMsgTextSearchColumnTotal, 50, true},
    {kMsgTextSearchColumnTitle, 50, true},
    {kMsgTextSearchColumnText, 40, true},
}};

struct SearchResultRow {
  int32_t node = 0;  // node id
  DString caption;
  SearchCounts counts;
  // Column text: 0 caption, 1 all matches, 2 title matches, 3 text matches.
  DString Column(size_t column) const;
};

// The caption of a node in lists: the node's own title when it uses it, the
// title of its final page when that has content, else the page's URL.
DString NodeCaption(const C_ProjectDoc& doc, const DProjectNode& node);

class DTextSearch {
 public:
  enum class Step { GoOn, Finished };
  enum class Start { Started, Stopped, Refused };

  explicit DTextSearch(const DMessageTable& messages = DMessageTable::Global()) : messages_(messages) {}

  // When a search runs, stops it (status text 1021) and gives Stopped.
  // Otherwise collects node and its subtree in depth-first order, clears the
  // results and starts a run with the settings: Started; Refused (nothing
  // changed) when the search text is empty.
  Start StartSearch(C_ProjectDoc& doc, const DProjectNode& node, const DSearchSettings& settings);
  // Handles the next node; GoOn while nodes remain. The last step sets the
  // status text 1043 with the number of rows. Nodes that left the tree since
  // the start are passed over.
  Step SearchStep();
  // Ends a running search (status text 1021); false when none runs.
  bool Stop();
  // The project goes away: the run ends without a status text.
  void Forget();

  bool Running() const { return doc_ != nullptr; }
  size_t NodesLeft() const { return Running() ? nodes_.size() - next_ : 0; }
  const std::vector<SearchResultRow>& Rows() const { return rows_; }
  const DString& StatusText() const { return status_; }

  // The page a result row shows (AddressForView of the node's final page);
  // empty when the row's node is no page node any more (the window beeps).
  static DString ResultAddress(const C_ProjectDoc& doc, const SearchResultRow& row, bool localView);

  // Named character references in the pages (the entity table), or null.
  const EntityResolver* entities = nullptr;

 private:
  // Counts of one page node (its frames when its page is a frameset).
  SearchCounts SearchNode(const C_ProjectDoc& doc, const DProjectNode& node) const;
  // Adds the matches of page (and, for a frameset, of its frames) to counts.
  // With source files on, a frame's source file is read only when the
  // frameset's own page came from a local file (sourceAllowed).
  void SearchPage(const C_ProjectDoc& doc, int32_t page, SearchCounts& counts, std::vector<int32_t>& seen,
                  bool sourceAllowed) const;
  // The file searched for a page; empty when the page is skipped.
  DString FileOf(const C_ProjectDoc& doc, int32_t page, bool sourceAllowed) const;

  const DMessageTable& messages_;
  C_ProjectDoc* doc_ = nullptr;  // set while a run goes on
  std::unique_ptr<SearchMatcher> matcher_;
  bool sourceFiles_ = false;
  std::vector<int32_t> nodes_;
  size_t next_ = 0;
  std::vector<SearchResultRow> rows_;
  DString status_;
};

// German texts of the numbers above for tables that lack them.
void RegisterSearchMessages(DMessageTable& table = DMessageTable::Global());
