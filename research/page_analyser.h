// PageAnalyser: reads a fetched page once and, in the same pass, builds the
// page's content (title, links, frame set, image maps), enters every linked
// address in the page table, and, when asked for, writes a copy of the page
// in which the links the program follows point into the local copy.
//
// The copy is the page token by token: only the attribute values that the
// analyser rewrote and the attributes it dropped (the href of a base tag)
// differ, and the research banner is added before the body's end tag (or at
// the end of the page when it has none).
//
// Addresses the program does not follow ("data:", "tel:", "javascript:",
// "#anchor", ...) are neither entered nor rewritten: they stay as they were.
// So do addresses of local files ("file:", "C:\\x") in a page that did not
// come from a local file: a web page never makes the program read the
// user's files.
//
// Attribute values are read as a browser reads them (character references
// resolved, surrounding blanks and inner line ends dropped); a rewritten
// value is written back with "&" and the quote escaped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/dstring.h"
#include "research/page_content.h"
#include "web/html_event_parser.h"
#include "web/url.h"

class C_ProjectDoc;
class DLinkNode;
class DPage;

// What the analyser asks of the site writer; the defaults do nothing.
class PageAnalyserHooks {
 public:
  virtual ~PageAnalyserHooks() = default;
  // A hyperlink of a written copy now points at the local file of page
  // (asked once per analysed page, never for the page itself): write a
  // substitute page there when it has no file yet.
  virtual void NeedLocalFile(int32_t /*page*/) {}
  // Appends the research banner of node to a copy whose local path (relative
  // to the project folder) is fromLocal.
  virtual void AppendBanner(DString& /*out*/, std::string_view /*fromLocal*/, const DLinkNode* /*node*/) {}
};

// A link met in the page: its page (-1 none) and its type.
struct AnalysedLink {
  int32_t page = -1;
  LinkType type = LinkType::None;
  UrlKind kind = UrlKind::None;
  bool set = false;        // a link was read since the last reset
  bool rewritten = false;  // the text was replaced
};

// True when the bytes begin with the signature of a file format that is
// never HTML (GIF, PDF, JPEG/JFIF, RIFF, compound document, RTF, ZIP).
bool HasNonHtmlSignature(std::string_view content);

// A style sheet by its Content-Type ("text/css", parameters ignored) or, when
// the server names none, by the ".css" at the end of the address's path.
bool IsStyleSheet(std::string_view url, std::string_view contentType);

// The server key of an absolute address: its host, "/" (http) or ":/" (a
// local file), and its folder path; a server table row covers the keys it
// begins.
DString ServerKeyOf(const Url& absolute);

class PageAnalyser : public HtmlEventParser {
 public:
  explicit PageAnalyser(C_ProjectDoc& doc, PageAnalyserHooks* hooks = nullptr,
                        const EntityResolver* entities = nullptr);
  ~PageAnalyser() override;

  // Analyses the content of page. With out, the copy is appended to it. node
  // is the research node whose banner the copy carries (none: no banner).
  // True when the content looked like HTML; false leaves the page without
  // content (and then the caller stores the bytes unchanged).
  bool AnalysePage(int32_t page, std::string_view content, DString* out, const DLinkNode* node);

  // The same in pieces, so that a large page neither holds its caller for
  // long nor needs its whole copy in memory. Begin() takes the page (false:
  // not HTML by its signature, nothing to read); each Continue() reads up to
  // `tokens` more tokens and is true once the page is read to its end;
  // between pieces the caller may take the copy written so far out of *out.
  // Cut() ends the reading early: the rest of the page is copied unchanged
  // (or, with rest, handed there for the caller to write after the copy
  // made so far) and its links are not entered. End() finishes the content and gives
  // what AnalysePage() gives. With reserveCopy, *out is made large enough
  // for the whole copy at once.
  bool Begin(int32_t page, std::string_view content, DString* out, const DLinkNode* node, bool reserveCopy = false);
  bool Continue(size_t tokens);
  void Cut(std::string_view* rest = nullptr);
  bool End();
  bool WasCut() const { return cut_; }

  // The Content-Type the server sent with the pages analysed next (empty:
  // none); its charset decides how the title is read.
  void SetContentType(std::string_view contentType);

  // Resolves text (an address as a browser reads it) against the base
  // address and gives the link's page (or -1). While a copy is written, the
  // text is replaced by the link into the local copy, or by the absolute
  // address for a hyperlink that stays online.
  AnalysedLink RewriteLink(DString& text, LinkType type);
  // RewriteLink for the address that a recorded attribute value names; a
  // replaced address is written back encoded for the value's quotes.
  AnalysedLink RewriteAttribute(AttributeRecord& rec, LinkType type);
  // Appends an entry for the link unless it has no page or the content
  // already has one for that page; returns the new entry or null.
  DLinkEntry* AddLink(const AnalysedLink& link);

  // The base address as it stands (the page's, or a base tag's).
  const DString& BaseAddress() const { return base_.Full; }

  // Analyses a style sheet: every address it loads (url(), @import) is
  // resolved against the address of page, entered as an embedded link of
  // page's new content and, with out, rewritten in the copy to the path
  // relative to the local file of filePage (page itself, or the page a
  // redirect to it started from).
  void AnalyseStyleSheet(int32_t page, int32_t filePage, std::string_view css, DString* out);

  // Writes to out the stored copy of page (HTML, or CSS with styleSheet) in
  // which every embedded reference whose text (without anchor, "/" for
  // "\") is a key of online is replaced by its value. The page table and
  // the page's content stay as they are.
  void RestoreOnline(int32_t page, std::string_view stored, bool styleSheet,
                     const std::unordered_map<std::string, std::string>& online, DString& out);

  // The tokenizer's step; a style element's content is read as a style
  // sheet here.
  void AfterToken() override;

 protected:
  void OnEvent(int32_t event) override;
  void OnAttribute() override;
  void OnText(int32_t kind, std::string_view text) override;

 private:
  // Starts the per-document link state: a new link stamp, the base address
  // from `url`, and empty per-page caches.
  void StartLinks(const DString& url);
  // Copies up to `tokens` tokens; true at the end of the page.
  bool CopyPiece(size_t tokens);
  // Writes the input bytes waiting in the span.
  void FlushSpan();
  // Moves cursor over the input bytes that gave the token; false when they
  // do not match.
  bool Follow(size_t& cursor, std::string_view token) const;
  void WriteBanner();
  void Refresh();
  void Applet();
  void ObjectClosed();
  void FrameClosed(const AnalysedLink& link);
  // A link tag: a hyperlink when it names a page, else an embedded file.
  void LinkClosed();
  LinkType LinkTagType(std::string_view address);
  // The charset of a meta tag, taken when none is known yet.
  void MetaCharset();
  // The title as UTF-8, read in the page's encoding.
  DString TitleAsUtf8() const;
  // A local file named by a page that did not come from one.
  bool Refused(const Url& link, std::string_view text) const;
  // The decoded value of attribute id of the current tag.
  DString Decoded(int32_t id) const;
  // The record of the attribute named name (any case) of the current tag.
  AttributeRecord* NamedAttribute(std::string_view name);
  void SetBase(AttributeRecord& rec);
  // A hyperlink stays online: link mode 0 and no research owns its server.
  bool StaysOnline(const Url& link);
  // Local directory (relative to the project folder, "\" separators, with
  // its trailing separator) of an absolute address.
  DString LocalDirectoryOf(std::string_view absolute);
  const DString& OwnLocalPath() const;
  static void ResetLink(AnalysedLink& l) { l = AnalysedLink{}; }
  // Style sheets and the attributes of today's media (srcset, poster,
  // style); in page_analyser_styles.cpp.
  void StyleBlock();
  bool ModernAttribute(AttributeRecord& rec);
  void StyleAttribute(AttributeRecord& rec);
  void Srcset(AttributeRecord& rec);
  void RewriteCss(std::string_view css, std::string* out);
  DString TagNameLower() const;
  AnalysedLink RestoreLink(DString& text);
  void RestoreEvent(int32_t event);

  C_ProjectDoc& doc_;
  PageAnalyserHooks* hooks_;
  int32_t page_ = -1;
  DPageContent* content_ = nullptr;
  DString* out_ = nullptr;
  const DLinkNode* node_ = nullptr;
  bool bannerWritten_ = false;
  std::unordered_map<std::string, bool> onlineByKey_;  // StaysOnline by server key, for one page
  std::unordered_set<int32_t> asked_;  // pages whose local file was asked for, for one page
  std::string_view input_;
  bool inPage_ = false;   // between Begin() and the end of the page or Cut()
  bool cut_ = false;
  bool synced_ = true;    // the copy's cursor follows the input
  size_t cursor_ = 0;
  bool hasCr_ = false;
  size_t spanFrom_ = 0;  // input bytes copied but not yet written
  size_t spanTo_ = 0;
  std::string_view pending_;  // "<" or "</" read but not yet written
  std::vector<uint32_t> linked_;  // by page number: linkedStamp_ when linked
  uint32_t linkedStamp_ = 0;

  AnalysedLink hyperlink_;
  AnalysedLink frameLink_;
  AnalysedLink iframeLink_;
  AnalysedLink areaLink_;
  AnalysedLink objectData_;
  AnalysedLink objectCodebase_;
  DString objectCodebaseText_;  // the address the codebase of the object names
  AttributeRecord* linkHref_ = nullptr;  // the href of the link tag being read
  bool pageLocal_ = false;  // the page came from a local file
  bool baseRefused_ = false;  // a base tag named a local file: relative links do too

  // Encoding: the server's charset, else the first meta tag's.
  std::string contentType_;
  std::string httpCharset_;
  std::string metaCharset_;
  bool bom_ = false;  // the page begins with a UTF-8 byte order mark
  // The title as read: page bytes with the decoded references (UTF-8) at
  // the ranges listed; blanks folded as the title collector folds them.
  struct RawTitle {
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> decoded;  // offset, length
    bool pendingBlank = false;
    void Clear() {
      bytes.clear();
      decoded.clear();
      pendingBlank = false;
    }
  };
  RawTitle reading_;
  RawTitle title_;
  bool hasTitle_ = false;
  DImageMap* map_ = nullptr;

  // A style element read ahead: its copy and where the page goes on.
  bool stylePending_ = false;
  size_t styleEnd_ = 0;
  std::string styleCopy_;
  // Restoring online addresses in a stored copy (RestoreOnline).
  const std::unordered_map<std::string, std::string>* restore_ = nullptr;

  Url base_;
  Url link_;
  Url scratch_;
  DString text_;
};
