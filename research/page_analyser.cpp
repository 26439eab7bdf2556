/*
 * Analyses one fetched page as HTML. An event parser calls the hooks here, which collect the
 * page's links, frames, maps and title into a fresh DPageContent. When a copy is asked for, the
 * hooks rewrite link attributes to local relative paths while the rest of the input is copied byte
 * for byte. Begin resets every per-page field, Continue feeds tokens in slices, and Cut stops
 * early. End finishes the title, drops the hyperlinks of frame sets and decides whether the page
 * was HTML. Link targets become page-table rows through FindOrAdd, and a stamp vector keeps each
 * target once per page.
 */
#include "research/page_analyser.h"

#include <cstring>

#include "research/file_category.h"
#include "research/page.h"
#include "research/page_table.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "research/relative_path.h"
#include "web/attribute_text.h"
#include "web/text_encoding.h"

namespace {

// A leading byte pattern with its explicit length, because some patterns contain zero bytes and
// can't be measured as C strings.
struct Signature {
  const char* bytes;
  size_t size;
};

// Formats whose files are never analysed, tested in this order.
const Signature kSignatures[] = {
    {"GIF87a", 6},
    {"GIF89a", 6},
    {"%PDF", 4},
    {"\xFF\xD8\xFF\xE0\x00\x10JFIF", 10},
    {"RIFF", 4},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8},
    {"{\\rtf", 5},
    {"PK\x03\x04\x14", 5},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void SkipBlanks(std::string_view s, size_t& i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
}

// ASCII case-insensitive test of the character at i, false past the end. lower must be a
// lower-case letter.
bool IsLetter(std::string_view s, size_t i, char lower) {
  return i < s.size() && (s[i] == lower || s[i] == lower - 'a' + 'A');
}

// Reads the seconds and the address of a refresh as browsers do: digits (and
// dots, ignored), then ";", "," or a blank, then optionally "url" in any
// case and "=" (blanks around each), then the address, optionally in quotes
// (it ends at the closing quote). False when there are no seconds or no
// address.
bool ParseRefresh(std::string_view s, long& seconds, std::string_view& url) {
  // For "5; url='a.htm'": the seconds are 5, the ";" and blank are skipped, "url=" is consumed,
  // and the quotes are removed, giving a.htm.
  size_t i = 0;
  SkipBlanks(s, i);
  const size_t digits = i;
  seconds = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    seconds = seconds * 10 + (s[i] - '0');
    // Saturates at the int32 maximum, so a long digit run can't overflow.
    if (seconds > 2147483647L) seconds = 2147483647L;
    ++i;
  }
  // A value that starts with a dot, like ".5;x", passes with zero seconds. A value with neither a
  // digit nor a dot has no seconds and fails.
  if (i == digits && (i >= s.size() || s[i] != '.')) return false;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
  // Seconds alone, like "5", have no address and fail.
  if (i >= s.size()) return false;
  if (s[i] != ';' && s[i] != ',' && !IsBlank(s[i])) return false;
  SkipBlanks(s, i);
  if (i < s.size() && (s[i] == ';' || s[i] == ',')) ++i;
  SkipBlanks(s, i);
  if (i >= s.size()) return false;
  const size_t urlStart = i;
  bool skipQuotes = false;
  // An address that starts with "u" but is not "url =" is taken whole from urlStart with its
  // quotes kept, e.g. "5;u.htm" gives "u.htm". Any other first character goes through quote
  // removal.
  if (IsLetter(s, i, 'u')) {
    if (IsLetter(s, i + 1, 'r') && IsLetter(s, i + 2, 'l')) {
      size_t k = i + 3;
      SkipBlanks(s, k);
      if (k < s.size() && s[k] == '=') {
        ++k;
        SkipBlanks(s, k);
        i = k;
        skipQuotes = true;
      }
    }
  } else {
    skipQuotes = true;
  }
  std::string_view rest = s.substr(urlStart);
  if (skipQuotes) {
    rest = s.substr(i);
    if (!rest.empty() && (rest[0] == '\'' || rest[0] == '"')) {
      const char quote = rest[0];
      rest.remove_prefix(1);
      // Without a closing quote, find returns npos and the rest of the value is kept.
      rest = rest.substr(0, rest.find(quote));
    }
  }
  url = rest;
  return !url.empty();
}

// head must be lower case already; only s is lowered.
bool StartsWithNoCase(std::string_view s, std::string_view head) {
  if (s.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (AsciiLower(s[i]) != head[i]) return false;
  return true;
}

// The space-separated words of a rel value, lower case.
std::vector<std::string> RelWords(std::string_view rel) {
  // For " Next  Stylesheet" the words are "next" and "stylesheet".
  std::vector<std::string> words;
  size_t i = 0;
  while (i < rel.size()) {
    SkipBlanks(rel, i);
    const size_t from = i;
    while (i < rel.size() && !IsBlank(rel[i])) ++i;
    // i == from means only blanks were left.
    if (i == from) break;
    std::string w(rel.substr(from, i - from));
    for (char& c : w) c = AsciiLower(c);
    words.push_back(std::move(w));
  }
  return words;
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> list) {
  for (const char* l : list)
    if (word == l) return true;
  return false;
}

bool IsDocumentKind(UrlKind k) { return k == UrlKind::Relative || k == UrlKind::File || k == UrlKind::Http; }

}  // namespace

// Only prefixes are compared, so content shorter than an entry can't match it.
bool HasNonHtmlSignature(std::string_view content) {
  for (const Signature& s : kSignatures)
    if (content.size() >= s.size && std::memcmp(content.data(), s.bytes, s.size) == 0) return true;
  return false;
}

// Builds the server key from host and path. A file URL without a host gives "/" and the path, a
// file URL with a host gives host, ":/" and the path, and every other kind gives host, "/" and the
// path.
DString ServerKeyOf(const Url& absolute) {
  DString key = absolute.Host;
  if (absolute.Kind == UrlKind::File) {
    key.Append(absolute.Host.IsEmpty() ? "/" : ":/");
  } else {
    key.Append('/');
  }
  key.Append(absolute.Path.view());
  return key;
}

PageAnalyser::PageAnalyser(C_ProjectDoc& doc, PageAnalyserHooks* hooks, const EntityResolver* entities)
    : HtmlEventParser(entities), doc_(doc), hooks_(hooks) {}

PageAnalyser::~PageAnalyser() = default;

// Runs the whole page in one go: SIZE_MAX tokens per Continue until it reports the end. A failed
// Begin returns false without End.
bool PageAnalyser::AnalysePage(int32_t page, std::string_view content, DString* out, const DLinkNode* node) {
  if (!Begin(page, content, out, node, /*reserveCopy=*/true)) return false;
  while (!Continue(SIZE_MAX)) {
  }
  return End();
}

bool PageAnalyser::Begin(int32_t page, std::string_view content, DString* out, const DLinkNode* node,
                         bool reserveCopy) {
  inPage_ = false;
  cut_ = false;
  // The row's earlier content is dropped before the signature test. A content matching a signature
  // therefore leaves the row without content and the analyser outside a page.
  DPage* p = doc_.pages.Page(page);
  if (!p) return false;
  p->content.reset();
  if (HasNonHtmlSignature(content)) return false;

  p->content = std::make_unique<DPageContent>();
  page_ = page;
  content_ = p->content.get();
  out_ = out;
  node_ = node;
  bannerWritten_ = false;
  pending_ = {};
  stylePending_ = false;
  ResetLink(hyperlink_);
  ResetLink(frameLink_);
  ResetLink(iframeLink_);
  ResetLink(areaLink_);
  ResetLink(objectData_);
  ResetLink(objectCodebase_);
  objectCodebaseText_.Clear();
  linkHref_ = nullptr;
  map_ = nullptr;
  metaCharset_.clear();
  // A UTF-8 byte order mark fixes the title's encoding in TitleAsUtf8, ahead of the HTTP and meta
  // charsets.
  bom_ = content.substr(0, 3) == "\xEF\xBB\xBF";
  reading_.Clear();
  title_.Clear();
  hasTitle_ = false;
  // Starts a new duplicate stamp and parses the page's own URL as the base for relative links.
  StartLinks(p->url);

  input_ = content;
  SetInput(content);
  Reset();
  // Reserves the input's size plus a sixteenth plus 256 bytes beyond what out holds. For example,
  // 16 000 input bytes reserve room for 17 256 more.
  if (out_ && reserveCopy) out_->str().reserve(out_->Size() + content.size() + content.size() / 16 + 256);
  // Text is copied from the input itself, in runs as long as possible: a
  // cursor follows every token through the input (the scanner reads a
  // carriage return and line feed as one line feed, so line ends stay as
  // they were). Should the cursor ever lose the input, tokens are written
  // as the scanner gives them.
  synced_ = true;
  cursor_ = 0;
  // Only when the input holds a carriage return must Follow match CR LF against the scanner's
  // single line feed.
  hasCr_ = input_.find('\r') != std::string_view::npos;
  spanFrom_ = spanTo_ = 0;
  inPage_ = true;
  return true;
}

bool PageAnalyser::Continue(size_t tokens) {
  // Reports the end when no page is in progress, so a loop calling it after End or a failed Begin
  // stops at once.
  if (!inPage_) return true;
  bool ended;
  // With a copy, CopyPiece consumes the tokens. Without one, the parser is only advanced token by
  // token until it returns -1.
  if (out_) {
    ended = CopyPiece(tokens);
  } else {
    ended = false;
    for (size_t i = 0; i < tokens; ++i)
      if (Advance() == -1) {
        ended = true;
        break;
      }
  }
  if (ended) inPage_ = false;
  return ended;
}

void PageAnalyser::Cut(std::string_view* rest) {
  if (rest) *rest = {};
  // A second Cut, or a Cut after the end, only clears rest.
  if (!inPage_) return;
  inPage_ = false;
  cut_ = true;
  if (!out_) return;
  // The rest of the page is copied as it stands.
  FlushSpan();
  std::string& out = out_->str();
  // Inside a tag, the recorded tag is written whole. Elsewhere the held-back "<" or "</" goes out.
  switch (State()) {
    case kTagName:
    case kInTag:
    case kEndTagName:
    case kInEndTag:
      Tag().WriteTo(*out_);
      break;
    default:
      out.append(pending_);
      break;
  }
  pending_ = {};
  // While the cursor still follows the input, everything after it is either handed back through
  // rest for the caller or appended now. An unsynced copy has no position to resume from.
  if (synced_ && cursor_ < input_.size()) {
    if (rest)
      *rest = input_.substr(cursor_);
    else
      out.append(input_.substr(cursor_));
  }
}

bool PageAnalyser::End() {
  // An unfinished page is cut first, so End also works after a partial run of Continue.
  if (inPage_) Cut();
  if (!content_) return false;
  // A page whose body end never came still gets its banner, after all copied text.
  if (out_ && !bannerWritten_) WriteBanner();
  DPage* p = doc_.pages.Page(page_);
  if (hasTitle_) content_->title = TitleAsUtf8();
  if (content_->title.IsEmpty()) content_->title = DString("No Title");
  if (content_->frameSet) {
    // In a frame set, the hyperlinks are removed from the back so the indexes stay valid; frames
    // and other links remain.
    for (size_t i = content_->links.Size(); i-- > 0;)
      if (content_->links[i]->Type() == LinkType::Hyperlink) content_->links.Remove(i);
  }
  // HTML by its tags, or by what the server or its first bytes say.
  const bool html = LooksLikeHtml || IsHtmlDocument(contentType_, input_);
  // A page judged not HTML loses all content collected for it, its links included, and the false
  // result tells the caller.
  if (!html && p) p->content.reset();
  content_ = nullptr;
  out_ = nullptr;
  node_ = nullptr;
  map_ = nullptr;
  return html;
}

void PageAnalyser::StartLinks(const DString& url) {
  // Each page gets a fresh stamp, so linked_ needn't be cleared. Only when the counter wraps to 0
  // is the vector zeroed and counting restarted at 1, because 0 marks rows never seen.
  ++linkedStamp_;
  if (linkedStamp_ == 0) {
    linked_.assign(linked_.size(), 0);
    linkedStamp_ = 1;
  }
  base_.Parse(url.view());
  base_.BuildFull();
  pageLocal_ = base_.Kind == UrlKind::File;
  baseRefused_ = false;
  // The online cache and the set of files already asked for hold only for this page.
  onlineByKey_.clear();
  asked_.clear();
}

bool PageAnalyser::CopyPiece(size_t tokens) {
  // Copies at most tokens tokens. Text is gathered as spans of the input and flushed only when
  // something else must be written, and tags are written from their records, which may hold
  // rewritten attributes. Returns true once the input is exhausted, false when the budget ran out
  // first.
  if (tokens == 0) return false;
  std::string& out = out_->str();
  bool& synced = synced_;
  size_t& cursor = cursor_;
  for (size_t done = 0; done < tokens; ++done) {
    const int32_t kind = NextToken();
    Tag().Record();
    AfterToken();
    // from and cursor bracket this token in the input. A token that starts where the open span
    // ends extends it, e.g. span 10–20 and token 20–25 give 10–25; otherwise the span is flushed
    // and a new one begins.
    const size_t from = cursor;
    // Once Follow fails, synced stays false for the rest of the page and text is copied from the
    // scanner's tokens.
    if (synced) synced = Follow(cursor, TokenText().view());
    if (kind == -1) break;
    switch (State()) {
      case kTagOpen:
        // The opening is held back, because the tag is written from its record when it closes.
        pending_ = "<";
        break;
      case kEndTagOpen:
        pending_ = "</";
        break;
      case kTagName:
      case kEndTagName:
        // From the tag name on the tag will come from its record, so the held-back opening is
        // discarded.
        pending_ = {};
        break;
      case kTagClosed:
      case kEndTagClosed:
        FlushSpan();
        Tag().WriteTo(*out_);
        // The style element's content has been rewritten into styleCopy_. The cursor jumps to
        // styleEnd_ so the original bytes aren't copied again.
        if (stylePending_) {  // the style element's content, rewritten
          stylePending_ = false;
          out.append(styleCopy_);
          cursor = styleEnd_;
        }
        break;
      case kInTag:
      case kInEndTag:
        break;
      default:
        // A held-back opening that didn't lead to a tag name is written as plain text before this
        // token.
        if (!pending_.empty()) {
          FlushSpan();
          out.append(pending_);
          pending_ = {};
        }
        if (!synced) {
          FlushSpan();
          out.append(TokenText().str());
        } else if (spanTo_ == from && spanTo_ > spanFrom_) {
          spanTo_ = cursor;
        } else {
          FlushSpan();
          spanFrom_ = from;
          spanTo_ = cursor;
        }
        break;
    }
    // Stopping on the budget returns false while still inside the page. The open span stays so the
    // next call can extend it.
    if (done + 1 == tokens) return false;
  }
  FlushSpan();
  // A page that ends inside a tag keeps what was read of it.
  switch (State()) {
    case kTagName:
    case kInTag:
    case kEndTagName:
    case kInEndTag:
      Tag().WriteTo(*out_);
      break;
    default:
      out.append(pending_);
      // A carriage return at the very end is no token.
      if (synced && cursor < input_.size()) out.append(input_.substr(cursor));
      break;
  }
  pending_ = {};
  return true;
}

void PageAnalyser::FlushSpan() {
  // The span is a pair of offsets into input_, so the input must stay alive until the copy is
  // finished.
  if (out_ && spanTo_ > spanFrom_) out_->str().append(input_.substr(spanFrom_, spanTo_ - spanFrom_));
  spanFrom_ = spanTo_ = 0;
}

bool PageAnalyser::Follow(size_t& cursor, std::string_view token) const {
  const size_t n = input_.size();
  // Without carriage returns, a token is checked by its length and first byte only, then skipped
  // whole.
  if (!hasCr_) {
    // Without carriage returns every token is its input bytes.
    if (token.size() > n - cursor || (!token.empty() && input_[cursor] != token[0])) return false;
    cursor += token.size();
    return true;
  }
  for (char c : token) {
    // A line feed in the token matches CR LF in the input, e.g. token "a\n" over "a\r\nb" moves
    // the cursor 3 bytes.
    if (c == '\n' && cursor + 1 < n && input_[cursor] == '\r' && input_[cursor + 1] == '\n') {
      cursor += 2;
    } else if (cursor < n && input_[cursor] == c) {
      ++cursor;
    } else {
      return false;
    }
  }
  return true;
}

void PageAnalyser::WriteBanner() {
  bannerWritten_ = true;
  FlushSpan();
  // The flag is set even when nothing is appended, so the banner is tried once per page.
  if (out_ && hooks_ && node_) hooks_->AppendBanner(*out_, OwnLocalPath().view(), node_);
}

// Requires page_ to name a row of the table.
const DString& PageAnalyser::OwnLocalPath() const { return doc_.pages.Page(page_)->localPath; }

bool PageAnalyser::StaysOnline(const Url& link) {
  // Only in link mode 0 may a hyperlink keep pointing at its server; in every other mode it goes
  // on to the local rewrite.
  if (doc_.linkMode != 0) return false;
  DString key;
  std::string_view full = link.Full.view();
  const size_t scheme = full.find("://");
  if (link.ResolvedKind == UrlKind::Http && scheme != std::string_view::npos) {
    // host + "/" + folder path, read from the absolute address itself.
    std::string_view rest = full.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    authority = authority.substr(0, authority.find(':'));
    key.Append(authority);
    key.Append('/');
    if (slash != std::string_view::npos) {
      std::string_view path = rest.substr(slash + 1);
      key.Append(path.substr(0, path.rfind('/') + 1));
    }
  } else {
    scratch_.Parse(full);
    key = ServerKeyOf(scratch_);
  }
  auto known = onlineByKey_.find(key.str());
  if (known != onlineByKey_.end()) return known->second;
  // A link is online unless a research directly under the root gives its key mode 0. The answer is
  // cached per key for this page.
  bool online = true;
  for (const auto& child : doc_.Root().children) {
    if (child->classId() != kClassResearch) continue;
    if (static_cast<DResearch*>(child.get())->servers.ModeOf(key.view()) == 0) {
      online = false;
      break;
    }
  }
  onlineByKey_.emplace(key.str(), online);
  return online;
}

void PageAnalyser::SetContentType(std::string_view contentType) {
  contentType_.assign(contentType);
  httpCharset_ = CharsetOfContentType(contentType);
}

bool PageAnalyser::Refused(const Url& link, std::string_view text) const {
  // A page read from a local file may link to anything. Other pages refuse file links, text
  // starting with "file:" in any case, and relative links after a refused base.
  if (pageLocal_) return false;
  return link.Kind == UrlKind::File || link.ResolvedKind == UrlKind::File || StartsWithNoCase(text, "file:") ||
         (baseRefused_ && link.Kind == UrlKind::Relative);
}

AnalysedLink PageAnalyser::RewriteAttribute(AttributeRecord& rec, LinkType type) {
  DString address = AddressOfAttribute(rec.Value.view(), Entities());
  AnalysedLink r = RewriteLink(address, type);
  // Only a rewritten address replaces the value, re-encoded with the quote the attribute already
  // used.
  if (r.rewritten) rec.Value = EncodeAttributeValue(address.view(), QuoteOfBetween(rec.Between.view()));
  return r;
}

AnalysedLink PageAnalyser::RewriteLink(DString& text, LinkType type) {
  // In restore mode the whole decision is left to RestoreLink.
  if (restore_) return RestoreLink(text);
  AnalysedLink r;
  r.set = true;
  r.type = type;
  link_.Resolve(text.view(), base_);
  r.kind = link_.Kind;
  // A refused link returns without a row, and its text stays as written.
  if (Refused(link_, text.view())) return r;
  if (link_.Kind == UrlKind::Mailto) {
    // Mail addresses become rows of the mail category and are never rewritten.
    r.page = doc_.pages.FindOrAdd(link_, int32_t(FileCategory::Mail));
    r.type = LinkType::Mail;
    return r;
  }
  if (!IsDocumentKind(link_.Kind) || link_.ResolvedKind == UrlKind::None || link_.Full.IsEmpty()) return r;
  r.page = doc_.pages.FindOrAdd(link_, 0);
  if (r.page < 0) return r;

  // An online hyperlink keeps pointing at the server. A relative one is replaced by its absolute
  // form, link_.Full plus its anchor.
  if (type == LinkType::Hyperlink && StaysOnline(link_)) {
    if (link_.Kind == UrlKind::Relative) {
      DString absolute = link_.Full;
      absolute.Append(link_.Anchor.view());
      text = std::move(absolute);
      r.rewritten = true;
    }
    return r;
  }
  // Without a copy only the page matters.
  if (!out_) return r;
  // For a redirected row the local path is taken from the end of its redirect chain.
  const int32_t target = doc_.pages.Page(r.page)->redirect >= 0 ? doc_.pages.FinalPage(r.page) : r.page;
  // Each file once per page; the page's own file is being written.
  if (type == LinkType::Hyperlink && hooks_ && target != page_ && asked_.insert(target).second)
    hooks_->NeedLocalFile(target);
  // The new value is the target's local path relative to this page's own, with the anchor kept.
  DString local = RelativePath(OwnLocalPath().view(), doc_.pages.Page(target)->localPath.view());
  local.Append(link_.Anchor.view());
  text = std::move(local);
  r.rewritten = true;
  return r;
}

DLinkEntry* PageAnalyser::AddLink(const AnalysedLink& link) {
  if (!content_ || !link.set || link.page < 0) return nullptr;
  if (!IsDocumentKind(link.kind) && link.kind != UrlKind::Mailto) return nullptr;
  const size_t n = size_t(link.page);
  // Grows by half again past the row, e.g. row 10 makes 16 slots.
  if (linked_.size() <= n) linked_.resize(n + 1 + n / 2, 0);
  // A row already stamped for this page is skipped, so each target enters the links once however
  // often it is named.
  if (linked_[n] == linkedStamp_) return nullptr;
  linked_[n] = linkedStamp_;
  return content_->links.Add(std::make_unique<DLinkEntry>(link.page, link.type));
}

DString PageAnalyser::LocalDirectoryOf(std::string_view absolute) {
  scratch_.Parse(absolute);
  // Only http and file addresses have a local folder; any other kind gives an empty path.
  if (scratch_.Kind != UrlKind::Http && scratch_.Kind != UrlKind::File) return DString();
  DString path = LocalNameOf(scratch_, 0);
  size_t cut = path.str().find_last_of("\\/");
  // Keeps everything up to and including the last separator of either kind, e.g. "a\b\c.htm" gives
  // "a\b\"; a name without a separator gives empty.
  path.Truncate(cut == std::string::npos ? 0 : cut + 1);
  return path;
}

void PageAnalyser::SetBase(AttributeRecord& rec) {
  // A relative base is taken against the address the page already has.
  const DString href = AddressOfAttribute(rec.Value.view(), Entities());
  link_.Resolve(href.view(), base_);
  if (Refused(link_, href.view())) {
    // The later relative links name local files and stay as written; so
    // does the tag.
    baseRefused_ = true;
    return;
  }
  baseRefused_ = false;
  // An accepted base marks its attribute not valid.
  rec.Valid = false;
  // A base that is neither http nor file leaves base_ as it was.
  if (link_.ResolvedKind != UrlKind::Http && link_.ResolvedKind != UrlKind::File) return;
  DString full = link_.Full;
  base_.Parse(full.view());
  base_.BuildFull();
}

DString PageAnalyser::Decoded(int32_t id) const { return DecodeAttributeValue(AttributeValue(id).view(), Entities()); }

AttributeRecord* PageAnalyser::NamedAttribute(std::string_view name) {
  TagRecord& tag = Tag();
  for (size_t i = 0; i < tag.AttributeCount(); ++i) {
    AttributeRecord& a = tag.Attribute(i);
    if (a.Name.EqualsNoCase(name)) return &a;
  }
  return nullptr;
}

void PageAnalyser::OnText(int32_t kind, std::string_view text) {
  HtmlEventParser::OnText(kind, text);
  if (ActiveCollector() != kCollectTitle) return;
  // Folded as the title collector folds; the page's bytes are converted
  // when the encoding is known, decoded references are UTF-8 already.
  if (kind == kClassBlank || kind == kClassNewline) {
    // Blanks and line ends collapse into one pending space, and none is kept before the first word
    // or after the last.
    if (!reading_.bytes.empty()) reading_.pendingBlank = true;
    return;
  }
  if (text.empty()) return;
  if (reading_.pendingBlank) reading_.bytes.push_back(' ');
  reading_.pendingBlank = false;
  // Text delivered from references is recorded by offset and length, so TitleAsUtf8 copies it
  // unconverted.
  if (DeliveringReference()) reading_.decoded.emplace_back(reading_.bytes.size(), text.size());
  reading_.bytes.append(text);
}

DString PageAnalyser::TitleAsUtf8() const {
  // The charset is chosen by priority: byte order mark first, then the HTTP header, then the meta
  // tag.
  std::string charset = bom_ ? std::string("utf-8") : !httpCharset_.empty() ? httpCharset_ : metaCharset_;
  // The encoding is decided once, over the page's own bytes of the title.
  std::string own;
  size_t at = 0;
  // The encoding is chosen from the title's own bytes with the reference spans cut out. For "A",
  // two decoded bytes and "B" with span (1,2), EncodingFor sees "AB".
  for (const auto& [from, size] : title_.decoded) {
    own.append(title_.bytes, at, from - at);
    at = from + size;
  }
  own.append(title_.bytes, at, std::string::npos);
  const std::string encoding = EncodingFor(charset, own);
  std::string out;
  at = 0;
  // The own runs are then converted and each decoded span is copied as is, in their original
  // order.
  for (const auto& [from, size] : title_.decoded) {
    out.append(ToUtf8(std::string_view(title_.bytes).substr(at, from - at), encoding));
    out.append(title_.bytes, from, size);
    at = from + size;
  }
  out.append(ToUtf8(std::string_view(title_.bytes).substr(at), encoding));
  return DString(std::move(out));
}

void PageAnalyser::MetaCharset() {
  // The first charset found wins. A charset attribute is tried before an http-equiv content type.
  if (!metaCharset_.empty()) return;
  if (AttributeRecord* charset = NamedAttribute("charset")) {
    const DString value = AddressOfAttribute(charset->Value.view(), Entities());
    metaCharset_ = value.Lower().str();
    return;
  }
  if (!HasAttribute(kAttrHttpEquiv)) return;
  DString equiv = AddressOfAttribute(AttributeValue(kAttrHttpEquiv).view(), Entities()).Lower();
  if (equiv == "content-type") metaCharset_ = CharsetOfContentType(Decoded(kAttrContent).view());
}

// Decides from rel whether a link tag names a page or a file. An embedded word returns at once,
// while page words only mark. Without a page word, an address whose extension is in the HTML
// category counts as a page, and anything else as an embedded file.
LinkType PageAnalyser::LinkTagType(std::string_view address) {
  bool page = false;
  if (AttributeRecord* rel = NamedAttribute("rel")) {
    AttributeRecord* typeAttr = NamedAttribute("type");
    const DString type = typeAttr ? DecodeAttributeValue(typeAttr->Value.view(), Entities()) : DString();
    // Words ending in "icon", like "shortcut icon" or "apple-touch-icon", count as files too.
    for (const std::string& w : RelWords(DecodeAttributeValue(rel->Value.view(), Entities()).view())) {
      // Style sheets, icons and resources a page loads are files of it.
      if (IsOneOf(w, {"stylesheet", "preload", "modulepreload", "prefetch", "manifest", "dns-prefetch",
                      "preconnect", "pingback"}) ||
          (w.size() >= 4 && w.compare(w.size() - 4, 4, "icon") == 0))
        return LinkType::Embedded;
      // Pages of the same work: the next, the previous, the start page, ...
      if (IsOneOf(w, {"next", "prev", "previous", "home", "up", "contents", "toc", "index", "start", "first",
                      "last", "begin", "end", "chapter", "section", "subsection", "appendix", "glossary",
                      "help"}))
        page = true;
      // Another form of the page, unless it is announced as another kind
      // of file (a feed).
      if (w == "alternate" && (type.IsEmpty() || IsHtmlMediaType(type.view()))) page = true;
    }
  }
  // alternate with a type that isn't an HTML media type sets nothing and falls through to the
  // extension test.
  if (page) return LinkType::Hyperlink;
  scratch_.Resolve(address, base_);
  if (IsDocumentKind(scratch_.Kind) &&
      CategoryOfExtension(scratch_.Extension.view()) == int32_t(FileCategory::Html))
    return LinkType::Hyperlink;
  return LinkType::Embedded;
}

void PageAnalyser::LinkClosed() {
  // The href is taken and cleared first, so a second close without a new href adds nothing.
  AttributeRecord* href = linkHref_;
  linkHref_ = nullptr;
  if (!href) return;
  const DString address = AddressOfAttribute(href->Value.view(), Entities());
  // Decided only at the tag's close, because rel and type may follow href.
  AddLink(RewriteAttribute(*href, LinkTagType(address.view())));
}

void PageAnalyser::OnEvent(int32_t event) {
  if (restore_) {
    RestoreEvent(event);
    return;
  }
  switch (event) {
    case kEvMetaClosed:
      MetaCharset();
      Refresh();
      break;
    case kEvTitle:
      reading_.Clear();
      break;
    case kEvTitleEnd:
      // The parser's own text is stored now. End replaces it with the converted reading when
      // hasTitle_ is set.
      content_->title = TitleText.Text();
      // The reading moves into title_, and a later title element starts afresh, so the last title
      // element wins.
      title_ = std::move(reading_);
      reading_.Clear();
      hasTitle_ = true;
      break;
    case kEvA:
      ResetLink(hyperlink_);
      break;
    case kEvAHref:
      if (AttributeRecord* rec = CurrentAttribute()) hyperlink_ = RewriteAttribute(*rec, LinkType::Hyperlink);
      Handled = true;
      break;
    case kEvAClosed:
      // The decoded target attribute becomes the entry's text, only for an entry newly added.
      if (DLinkEntry* e = AddLink(hyperlink_)) e->text = Decoded(kAttrTarget);
      break;
    case kEvFrameset:
      // Nested frame sets share one DFrameSet.
      if (!content_->frameSet) content_->frameSet = std::make_unique<DFrameSet>();
      break;
    case kEvFrame:
      ResetLink(frameLink_);
      break;
    case kEvFrameSrc:
      if (AttributeRecord* rec = CurrentAttribute()) frameLink_ = RewriteAttribute(*rec, LinkType::Frame);
      Handled = true;
      break;
    case kEvFrameClosed:
      FrameClosed(frameLink_);
      break;
    case kEvIframe:
      ResetLink(iframeLink_);
      break;
    case kEvIframeSrc:
      if (AttributeRecord* rec = CurrentAttribute()) iframeLink_ = RewriteAttribute(*rec, LinkType::InlineFrame);
      Handled = true;
      break;
    case kEvIframeClosed:
      FrameClosed(iframeLink_);
      break;
    case kEvBodyEnd:
      // In a copy, the banner goes in just before the body ends.
      if (out_ && !bannerWritten_) WriteBanner();
      break;
    case kEvLink:
      linkHref_ = nullptr;
      break;
    // Only the first href of a link tag is kept.
    case kEvLinkHref:
      // Whether it names a page or a file is known when the tag closes.
      if (!linkHref_) linkHref_ = CurrentAttribute();
      Handled = true;
      break;
    case kEvLinkClosed:
      LinkClosed();
      break;
    case kEvArea:
      ResetLink(areaLink_);
      break;
    case kEvAreaHref:
      if (AttributeRecord* rec = CurrentAttribute()) areaLink_ = RewriteAttribute(*rec, LinkType::Hyperlink);
      Handled = true;
      break;
    case kEvAreaClosed:
      // Areas go straight into the current map's list, not through AddLink, so they bypass the
      // duplicate stamp and stay out of the page's own links.
      if (map_ && areaLink_.set && areaLink_.page >= 0)
        map_->links.Add(std::make_unique<DLinkEntry>(areaLink_.page, areaLink_.type, Decoded(kAttrTarget).view()));
      break;
    case kEvBaseHref:
      if (AttributeRecord* rec = CurrentAttribute()) SetBase(*rec);
      Handled = true;
      break;
    case kEvAppletCode:
      if (AttributeRecord* rec = CurrentAttribute()) {
        // The code is lower-cased and given a .class ending, e.g. "Foo" becomes "foo.class".
        DString code = AddressOfAttribute(rec->Value.view(), Entities()).Lower();
        if (!code.EndsWith(".class")) code.Append(".class");
        rec->Value = EncodeAttributeValue(code.view(), QuoteOfBetween(rec->Between.view()));
      }
      Handled = true;
      break;
    case kEvAppletCodebase:
      if (AttributeRecord* rec = CurrentAttribute()) {
        DString codebase = AddressOfAttribute(rec->Value.view(), Entities());
        // The trailing "/" makes class names resolve inside the codebase. An accepted http or file
        // codebase is written absolute, which Applet relies on; a refused one stays as written.
        if (!codebase.EndsWith("/")) codebase.Append('/');
        link_.Resolve(codebase.view(), base_);
        if (!Refused(link_, codebase.view())) {
          if (link_.ResolvedKind == UrlKind::Http || link_.ResolvedKind == UrlKind::File) codebase = link_.Full;
          rec->Value = EncodeAttributeValue(codebase.view(), QuoteOfBetween(rec->Between.view()));
        }
      }
      Handled = true;
      break;
    case kEvAppletClosed:
      Applet();
      break;
    case kEvObject:
      ResetLink(objectData_);
      ResetLink(objectCodebase_);
      objectCodebaseText_.Clear();
      break;
    case kEvObjectData:
      if (AttributeRecord* rec = CurrentAttribute()) objectData_ = RewriteAttribute(*rec, LinkType::Embedded);
      Handled = true;
      break;
    case kEvObjectCodebase:
      if (AttributeRecord* rec = CurrentAttribute()) {
        objectCodebaseText_ = AddressOfAttribute(rec->Value.view(), Entities());
        objectCodebase_ = RewriteAttribute(*rec, LinkType::Embedded);
      }
      Handled = true;
      break;
    case kEvObjectClosed:
      ObjectClosed();
      break;
    case kEvMap:
      // Areas that follow belong to this map until its end tag.
      map_ = content_->maps.Add(std::make_unique<DImageMap>());
      break;
    case kEvMapClosed:
      // The map's name is read when the map tag closes.
      if (map_) map_->name = Decoded(kAttrName);
      break;
    case kEvMapEndName:
      // Areas after the end of a map belong to no map.
      map_ = nullptr;
      break;
    default:
      break;
  }
}

void PageAnalyser::OnAttribute() {
  AttributeRecord* rec = CurrentAttribute();
  if (!rec) return;
  // An unknown attribute that ModernAttribute handles goes no further.
  if (AttrId() == kAttrUnknown && ModernAttribute(*rec)) return;
  switch (AttrId()) {
    case kAttrSrc:
    case kAttrBackground:
    case kAttrDynsrc:
      AddLink(RewriteAttribute(*rec, LinkType::Embedded));
      break;
    case kAttrUsemap: {
      // Restore mode skips usemap entirely.
      if (restore_) break;
      AnalysedLink l = RewriteAttribute(*rec, LinkType::MapUse);
      // The anchor names the map with its "#" dropped, e.g. "#nav" gives "nav". The entry is added
      // directly, and FollowLinks later finds the map by this text.
      std::string_view anchor = link_.Anchor.view();
      if (!anchor.empty()) anchor.remove_prefix(1);
      content_->links.Add(std::make_unique<DLinkEntry>(l.page, LinkType::MapUse, anchor));
      break;
    }
    default:
      break;
  }
}

void PageAnalyser::FrameClosed(const AnalysedLink& link) {
  AddLink(link);
  // A frame joins the frame set only when it has both src and name, and it is filed under its
  // decoded name.
  if (link.set && link.page >= 0 && content_->frameSet && HasAttribute(kAttrSrc) && HasAttribute(kAttrName))
    content_->frameSet->Add(link.page, Decoded(kAttrName).view());
}

void PageAnalyser::Refresh() {
  if (!HasAttribute(kAttrHttpEquiv)) return;
  // http-equiv need only contain "refresh", in any case.
  if (Decoded(kAttrHttpEquiv).Lower().str().find("refresh") == std::string::npos) return;
  AttributeRecord* content = AttributeSlotRecord(kAttrContent);
  if (!content) return;
  const DString value = DecodeAttributeValue(content->Value.view(), Entities());
  long seconds = 0;
  std::string_view url;
  if (!ParseRefresh(value.view(), seconds, url)) return;
  // Decoded already: only the blanks and line ends are dropped.
  DString target = AddressOfDecoded(url);
  const AnalysedLink link = RewriteLink(target, LinkType::Refresh);
  AddLink(link);
  // A link that wasn't rewritten leaves the content attribute as written.
  if (!link.rewritten) return;
  DString written;
  // Rewritten as the seconds, "; URL=" and the new address, e.g. 5 and a/b.htm give "5;
  // URL=a/b.htm".
  written.AppendNumber(seconds);
  written.Append("; URL=");
  written.Append(target.view());
  content->Value = EncodeAttributeValue(written.view(), QuoteOfBetween(content->Between.view()));
}

void PageAnalyser::Applet() {
  if (!HasAttribute(kAttrCode)) return;
  const DString code = Decoded(kAttrCode);
  AttributeRecord* codebase = AttributeSlotRecord(kAttrCodebase);
  const bool hasCodebase = codebase && !codebase->Value.IsEmpty();
  // The codebase was made absolute when it was read (or stays as written).
  const DString codebaseUrl = hasCodebase ? AddressOfAttribute(codebase->Value.view(), Entities()) : DString();

  // The class file.
  DString classText = codebaseUrl;
  classText.Append(code.view());
  link_.Resolve(classText.view(), base_);
  const bool classRefused = Refused(link_, classText.view());
  if (!classRefused && IsDocumentKind(link_.Kind) && link_.ResolvedKind != UrlKind::None) {
    AnalysedLink l;
    l.set = true;
    l.kind = link_.Kind;
    l.type = LinkType::Embedded;
    l.page = doc_.pages.FindOrAdd(link_, 3);
    AddLink(l);
  }

  // The codebase points at its folder in the local copy.
  DString codebaseDir;
  if (hasCodebase && !classRefused) {
    // An accepted codebase is pointed at its folder in the local copy, relative to this page.
    codebaseDir = LocalDirectoryOf(codebaseUrl.view());
    if (!codebaseDir.IsEmpty())
      codebase->Value = EncodeAttributeValue(RelativePath(OwnLocalPath().view(), codebaseDir.view()).view(),
                                             QuoteOfBetween(codebase->Between.view()));
  }

  AttributeRecord* archive = AttributeSlotRecord(kAttrArchive);
  if (!archive || archive->Value.IsEmpty()) return;
  Url against;
  if (hasCodebase) {
    against.Parse(codebaseUrl.view());
    against.BuildFull();
  }
  const DString archiveText = AddressOfAttribute(archive->Value.view(), Entities());
  // The archive resolves against the codebase when there is one, else against the page's base. A
  // refused codebase refuses the archive too.
  link_.Resolve(archiveText.view(), hasCodebase ? against : base_);
  if (Refused(link_, archiveText.view()) || (hasCodebase && Refused(against, codebaseUrl.view()))) return;
  if (!IsDocumentKind(link_.Kind) || link_.ResolvedKind == UrlKind::None) return;
  AnalysedLink l;
  l.set = true;
  l.kind = link_.Kind;
  l.type = LinkType::Embedded;
  l.page = doc_.pages.FindOrAdd(link_, 0);
  if (l.page < 0) return;
  // The archive's local path is written relative to the codebase folder when one was found, else
  // relative to this page.
  const DString& from = hasCodebase && !codebaseDir.IsEmpty() ? codebaseDir : OwnLocalPath();
  archive->Value = EncodeAttributeValue(RelativePath(from.view(), doc_.pages.Page(l.page)->localPath.view()).view(),
                                        QuoteOfBetween(archive->Between.view()));
  AddLink(l);
}

void PageAnalyser::ObjectClosed() {
  AddLink(objectData_);
  const DString classid = Decoded(kAttrClassid);
  // Only a "java:" classid names a class. Otherwise the codebase is an ordinary embedded link.
  if (!classid.StartsWith("java:")) {
    AddLink(objectCodebase_);
    return;
  }
  // "java:Foo" becomes "Foo.class"; unlike the applet code, the case is kept.
  DString cls(classid.view().substr(5));
  if (!cls.EndsWith(".class")) cls.Append(".class");
  DString classText;
  DString codebaseUrl;
  if (!objectCodebaseText_.IsEmpty()) {
    classText = objectCodebaseText_;
    if (!classText.EndsWith("/")) classText.Append('/');
    link_.Resolve(classText.view(), base_);
    if (Refused(link_, classText.view())) return;
    if (link_.ResolvedKind == UrlKind::Http || link_.ResolvedKind == UrlKind::File) codebaseUrl = link_.Full;
  }
  classText.Append(cls.view());
  link_.Resolve(classText.view(), base_);
  if (Refused(link_, classText.view())) return;
  if (IsDocumentKind(link_.Kind) && link_.ResolvedKind != UrlKind::None) {
    AnalysedLink l;
    l.set = true;
    l.kind = link_.Kind;
    l.type = LinkType::Embedded;
    l.page = doc_.pages.FindOrAdd(link_, 3);
    AddLink(l);
  }
  // The codebase names a folder: it points at that folder in the local copy.
  AttributeRecord* codebase = AttributeSlotRecord(kAttrCodebase);
  if (codebase && !codebaseUrl.IsEmpty()) {
    DString dir = LocalDirectoryOf(codebaseUrl.view());
    // When no local folder is found, the codebase keeps its original text.
    codebase->Value = EncodeAttributeValue(
        dir.IsEmpty() ? objectCodebaseText_.view() : RelativePath(OwnLocalPath().view(), dir.view()).view(),
        QuoteOfBetween(codebase->Between.view()));
  }
}
