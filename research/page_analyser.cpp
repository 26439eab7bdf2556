#include "research/page_analyser.h"

#include <cstring>

#include "research/file_category.h"
#include "research/page.h"
#include "research/page_table.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "research/relative_path.h"

namespace {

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

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void SkipBlanks(std::string_view s, size_t& i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
}

bool Expect(std::string_view s, size_t& i, std::string_view word) {
  if (s.substr(i, word.size()) != word) return false;
  i += word.size();
  return true;
}

// Reads the seconds and the address of a refresh: "%d ; URL = %s" or, when
// that does not match, "%d URL = %s" (blanks optional around the marks, the
// letters of URL as written). The address is the run up to the next blank.
bool ParseRefresh(std::string_view s, long& seconds, std::string_view& url) {
  size_t i = 0;
  SkipBlanks(s, i);
  size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == digits) return false;
  seconds = 0;
  bool negative = s[start] == '-';
  for (size_t k = digits; k < i; ++k) {
    seconds = seconds * 10 + (s[k] - '0');
    if (seconds > 2147483647L) seconds = 2147483647L;
  }
  if (negative) seconds = -seconds;
  const size_t afterNumber = i;
  for (int form = 0; form < 2; ++form) {
    i = afterNumber;
    SkipBlanks(s, i);
    if (form == 0 && !Expect(s, i, ";")) continue;
    SkipBlanks(s, i);
    if (!Expect(s, i, "URL")) continue;
    SkipBlanks(s, i);
    if (!Expect(s, i, "=")) continue;
    SkipBlanks(s, i);
    size_t from = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i == from) continue;
    url = s.substr(from, i - from);
    return true;
  }
  return false;
}

bool IsDocumentKind(UrlKind k) { return k == UrlKind::Relative || k == UrlKind::File || k == UrlKind::Http; }

}  // namespace

bool HasNonHtmlSignature(std::string_view content) {
  for (const Signature& s : kSignatures)
    if (content.size() >= s.size && std::memcmp(content.data(), s.bytes, s.size) == 0) return true;
  return false;
}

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

bool PageAnalyser::AnalysePage(int32_t page, std::string_view content, DString* out, const DLinkNode* node) {
  if (!Begin(page, content, out, node, /*reserveCopy=*/true)) return false;
  while (!Continue(SIZE_MAX)) {
  }
  return End();
}

bool PageAnalyser::Begin(int32_t page, std::string_view content, DString* out, const DLinkNode* node,
                         bool reserveCopy) {
  reading_ = false;
  cut_ = false;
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
  ResetLink(hyperlink_);
  ResetLink(frameLink_);
  ResetLink(iframeLink_);
  ResetLink(areaLink_);
  ResetLink(objectData_);
  ResetLink(objectCodebase_);
  objectCodebaseText_.Clear();
  map_ = nullptr;
  ++linkedStamp_;
  if (linkedStamp_ == 0) {
    linked_.assign(linked_.size(), 0);
    linkedStamp_ = 1;
  }

  base_.Parse(p->url.view());
  base_.BuildFull();
  onlineByKey_.clear();
  asked_.clear();

  input_ = content;
  SetInput(content);
  Reset();
  if (out_ && reserveCopy) out_->str().reserve(out_->Size() + content.size() + content.size() / 16 + 256);
  // Text is copied from the input itself, in runs as long as possible: a
  // cursor follows every token through the input (the scanner reads a
  // carriage return and line feed as one line feed, so line ends stay as
  // they were). Should the cursor ever lose the input, tokens are written
  // as the scanner gives them.
  synced_ = true;
  cursor_ = 0;
  hasCr_ = input_.find('\r') != std::string_view::npos;
  spanFrom_ = spanTo_ = 0;
  reading_ = true;
  return true;
}

bool PageAnalyser::Continue(size_t tokens) {
  if (!reading_) return true;
  bool ended;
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
  if (ended) reading_ = false;
  return ended;
}

void PageAnalyser::Cut(std::string_view* rest) {
  if (rest) *rest = {};
  if (!reading_) return;
  reading_ = false;
  cut_ = true;
  if (!out_) return;
  // The rest of the page is copied as it stands.
  FlushSpan();
  std::string& out = out_->str();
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
  if (synced_ && cursor_ < input_.size()) {
    if (rest)
      *rest = input_.substr(cursor_);
    else
      out.append(input_.substr(cursor_));
  }
}

bool PageAnalyser::End() {
  if (reading_) Cut();
  if (!content_) return false;
  if (out_ && !bannerWritten_) WriteBanner();
  DPage* p = doc_.pages.Page(page_);
  if (content_->title.IsEmpty()) content_->title = DString("No Title");
  if (content_->frameSet) {
    for (size_t i = content_->links.Size(); i-- > 0;)
      if (content_->links[i]->Type() == LinkType::Hyperlink) content_->links.Remove(i);
  }
  const bool html = LooksLikeHtml;
  if (!html && p) p->content.reset();
  content_ = nullptr;
  out_ = nullptr;
  node_ = nullptr;
  map_ = nullptr;
  return html;
}

bool PageAnalyser::CopyPiece(size_t tokens) {
  if (tokens == 0) return false;
  std::string& out = out_->str();
  bool& synced = synced_;
  size_t& cursor = cursor_;
  for (size_t done = 0; done < tokens; ++done) {
    const int32_t kind = NextToken();
    Tag().Record();
    AfterToken();
    const size_t from = cursor;
    if (synced) synced = Follow(cursor, TokenText().view());
    if (kind == -1) break;
    switch (State()) {
      case kTagOpen:
        pending_ = "<";
        break;
      case kEndTagOpen:
        pending_ = "</";
        break;
      case kTagName:
      case kEndTagName:
        pending_ = {};
        break;
      case kTagClosed:
      case kEndTagClosed:
        FlushSpan();
        Tag().WriteTo(*out_);
        break;
      case kInTag:
      case kInEndTag:
        break;
      default:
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
  if (out_ && spanTo_ > spanFrom_) out_->str().append(input_.substr(spanFrom_, spanTo_ - spanFrom_));
  spanFrom_ = spanTo_ = 0;
}

bool PageAnalyser::Follow(size_t& cursor, std::string_view token) const {
  const size_t n = input_.size();
  if (!hasCr_) {
    // Without carriage returns every token is its input bytes.
    if (token.size() > n - cursor || (!token.empty() && input_[cursor] != token[0])) return false;
    cursor += token.size();
    return true;
  }
  for (char c : token) {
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
  if (out_ && hooks_ && node_) hooks_->AppendBanner(*out_, OwnLocalPath().view(), node_);
}

const DString& PageAnalyser::OwnLocalPath() const { return doc_.pages.Page(page_)->localPath; }

bool PageAnalyser::StaysOnline(const Url& link) {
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

AnalysedLink PageAnalyser::RewriteLink(DString& text, LinkType type) {
  AnalysedLink r;
  r.set = true;
  r.type = type;
  link_.Resolve(text.view(), base_);
  r.kind = link_.Kind;
  if (link_.Kind == UrlKind::Mailto) {
    r.page = doc_.pages.FindOrAdd(link_, int32_t(FileCategory::Mail));
    r.type = LinkType::Mail;
    return r;
  }
  if (!IsDocumentKind(link_.Kind) || link_.ResolvedKind == UrlKind::None || link_.Full.IsEmpty()) return r;
  r.page = doc_.pages.FindOrAdd(link_, 0);
  if (r.page < 0) return r;

  if (type == LinkType::Hyperlink && StaysOnline(link_)) {
    if (link_.Kind == UrlKind::Relative) {
      DString absolute = link_.Full;
      absolute.Append(link_.Anchor.view());
      text = std::move(absolute);
    }
    return r;
  }
  // Without a copy only the page matters.
  if (!out_) return r;
  const int32_t target = doc_.pages.Page(r.page)->redirect >= 0 ? doc_.pages.FinalPage(r.page) : r.page;
  // Each file once per page; the page's own file is being written.
  if (type == LinkType::Hyperlink && hooks_ && target != page_ && asked_.insert(target).second)
    hooks_->NeedLocalFile(target);
  DString local = RelativePath(OwnLocalPath().view(), doc_.pages.Page(target)->localPath.view());
  local.Append(link_.Anchor.view());
  text = std::move(local);
  return r;
}

DLinkEntry* PageAnalyser::AddLink(const AnalysedLink& link) {
  if (!content_ || !link.set || link.page < 0) return nullptr;
  if (!IsDocumentKind(link.kind) && link.kind != UrlKind::Mailto) return nullptr;
  const size_t n = size_t(link.page);
  if (linked_.size() <= n) linked_.resize(n + 1 + n / 2, 0);
  if (linked_[n] == linkedStamp_) return nullptr;
  linked_[n] = linkedStamp_;
  return content_->links.Add(std::make_unique<DLinkEntry>(link.page, link.type));
}

DString PageAnalyser::LocalDirectoryOf(std::string_view absolute) {
  scratch_.Parse(absolute);
  if (scratch_.Kind != UrlKind::Http && scratch_.Kind != UrlKind::File) return DString();
  DString path = LocalNameOf(scratch_, 0);
  size_t cut = path.str().find_last_of("\\/");
  path.Truncate(cut == std::string::npos ? 0 : cut + 1);
  return path;
}

void PageAnalyser::SetBase(std::string_view href) {
  // A relative base is taken against the address the page already has.
  link_.Resolve(href, base_);
  if (link_.ResolvedKind != UrlKind::Http && link_.ResolvedKind != UrlKind::File) return;
  DString full = link_.Full;
  base_.Parse(full.view());
  base_.BuildFull();
}

void PageAnalyser::OnEvent(int32_t event) {
  switch (event) {
    case kEvMetaClosed:
      Refresh();
      break;
    case kEvTitleEnd:
      content_->title = TitleText.Text();
      break;
    case kEvA:
      ResetLink(hyperlink_);
      break;
    case kEvAHref:
      if (AttributeRecord* rec = CurrentAttribute()) hyperlink_ = RewriteLink(rec->Value, LinkType::Hyperlink);
      Handled = true;
      break;
    case kEvAClosed:
      if (DLinkEntry* e = AddLink(hyperlink_)) e->text = AttributeValue(kAttrTarget);
      break;
    case kEvFrameset:
      if (!content_->frameSet) content_->frameSet = std::make_unique<DFrameSet>();
      break;
    case kEvFrame:
      ResetLink(frameLink_);
      break;
    case kEvFrameSrc:
      if (AttributeRecord* rec = CurrentAttribute()) frameLink_ = RewriteLink(rec->Value, LinkType::Frame);
      Handled = true;
      break;
    case kEvFrameClosed:
      FrameClosed(frameLink_);
      break;
    case kEvIframe:
      ResetLink(iframeLink_);
      break;
    case kEvIframeSrc:
      if (AttributeRecord* rec = CurrentAttribute()) iframeLink_ = RewriteLink(rec->Value, LinkType::InlineFrame);
      Handled = true;
      break;
    case kEvIframeClosed:
      FrameClosed(iframeLink_);
      break;
    case kEvBodyEnd:
      if (out_ && !bannerWritten_) WriteBanner();
      break;
    case kEvLinkHref:
      if (AttributeRecord* rec = CurrentAttribute()) AddLink(RewriteLink(rec->Value, LinkType::Embedded));
      Handled = true;
      break;
    case kEvArea:
      ResetLink(areaLink_);
      break;
    case kEvAreaHref:
      if (AttributeRecord* rec = CurrentAttribute()) areaLink_ = RewriteLink(rec->Value, LinkType::Hyperlink);
      Handled = true;
      break;
    case kEvAreaClosed:
      if (map_ && areaLink_.set && areaLink_.page >= 0)
        map_->links.Add(std::make_unique<DLinkEntry>(areaLink_.page, areaLink_.type, AttributeValue(kAttrTarget).view()));
      break;
    case kEvBaseHref:
      if (AttributeRecord* rec = CurrentAttribute()) {
        SetBase(rec->Value.view());
        rec->Valid = false;
      }
      Handled = true;
      break;
    case kEvAppletCode:
      if (AttributeRecord* rec = CurrentAttribute()) {
        rec->Value = rec->Value.Lower();
        if (!rec->Value.EndsWith(".class")) rec->Value.Append(".class");
      }
      Handled = true;
      break;
    case kEvAppletCodebase:
      if (AttributeRecord* rec = CurrentAttribute()) {
        if (!rec->Value.EndsWith("/")) rec->Value.Append('/');
        link_.Resolve(rec->Value.view(), base_);
        if (link_.ResolvedKind == UrlKind::Http || link_.ResolvedKind == UrlKind::File) rec->Value = link_.Full;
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
      if (AttributeRecord* rec = CurrentAttribute()) objectData_ = RewriteLink(rec->Value, LinkType::Embedded);
      Handled = true;
      break;
    case kEvObjectCodebase:
      if (AttributeRecord* rec = CurrentAttribute()) {
        objectCodebaseText_ = rec->Value;
        objectCodebase_ = RewriteLink(rec->Value, LinkType::Embedded);
      }
      Handled = true;
      break;
    case kEvObjectClosed:
      ObjectClosed();
      break;
    case kEvMap:
      map_ = content_->maps.Add(std::make_unique<DImageMap>());
      break;
    case kEvMapClosed:
      if (map_) map_->name = AttributeValue(kAttrName);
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
  switch (AttrId()) {
    case kAttrSrc:
    case kAttrBackground:
    case kAttrDynsrc:
      AddLink(RewriteLink(rec->Value, LinkType::Embedded));
      break;
    case kAttrUsemap: {
      AnalysedLink l = RewriteLink(rec->Value, LinkType::MapUse);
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
  if (link.set && link.page >= 0 && content_->frameSet && HasAttribute(kAttrSrc) && HasAttribute(kAttrName))
    content_->frameSet->Add(link.page, AttributeValue(kAttrName).view());
}

void PageAnalyser::Refresh() {
  if (!HasAttribute(kAttrHttpEquiv)) return;
  if (AttributeValue(kAttrHttpEquiv).Lower().str().find("refresh") == std::string::npos) return;
  AttributeRecord* content = AttributeSlotRecord(kAttrContent);
  if (!content) return;
  long seconds = 0;
  std::string_view url;
  if (!ParseRefresh(content->Value.view(), seconds, url)) return;
  DString target(url);
  AddLink(RewriteLink(target, LinkType::Refresh));
  DString value;
  value.AppendNumber(seconds);
  value.Append("; URL=");
  value.Append(target.view());
  content->Value = std::move(value);
}

void PageAnalyser::Applet() {
  if (!HasAttribute(kAttrCode)) return;
  const DString code = AttributeValue(kAttrCode);
  AttributeRecord* codebase = AttributeSlotRecord(kAttrCodebase);
  const bool hasCodebase = codebase && !codebase->Value.IsEmpty();
  const DString codebaseUrl = hasCodebase ? codebase->Value : DString();

  // The class file.
  DString classText = codebaseUrl;
  classText.Append(code.view());
  link_.Resolve(classText.view(), base_);
  if (IsDocumentKind(link_.Kind) && link_.ResolvedKind != UrlKind::None) {
    AnalysedLink l;
    l.set = true;
    l.kind = link_.Kind;
    l.type = LinkType::Embedded;
    l.page = doc_.pages.FindOrAdd(link_, 3);
    AddLink(l);
  }

  // The codebase points at its folder in the local copy.
  DString codebaseDir;
  if (hasCodebase) {
    codebaseDir = LocalDirectoryOf(codebaseUrl.view());
    if (!codebaseDir.IsEmpty()) codebase->Value = RelativePath(OwnLocalPath().view(), codebaseDir.view());
  }

  AttributeRecord* archive = AttributeSlotRecord(kAttrArchive);
  if (!archive || archive->Value.IsEmpty()) return;
  Url against;
  if (hasCodebase) {
    against.Parse(codebaseUrl.view());
    against.BuildFull();
  }
  link_.Resolve(archive->Value.view(), hasCodebase ? against : base_);
  if (!IsDocumentKind(link_.Kind) || link_.ResolvedKind == UrlKind::None) return;
  AnalysedLink l;
  l.set = true;
  l.kind = link_.Kind;
  l.type = LinkType::Embedded;
  l.page = doc_.pages.FindOrAdd(link_, 0);
  if (l.page < 0) return;
  const DString& from = hasCodebase && !codebaseDir.IsEmpty() ? codebaseDir : OwnLocalPath();
  archive->Value = RelativePath(from.view(), doc_.pages.Page(l.page)->localPath.view());
  AddLink(l);
}

void PageAnalyser::ObjectClosed() {
  AddLink(objectData_);
  const DString& classid = AttributeValue(kAttrClassid);
  if (!classid.StartsWith("java:")) {
    AddLink(objectCodebase_);
    return;
  }
  DString cls(classid.view().substr(5));
  if (!cls.EndsWith(".class")) cls.Append(".class");
  DString classText;
  DString codebaseUrl;
  if (!objectCodebaseText_.IsEmpty()) {
    classText = objectCodebaseText_;
    if (!classText.EndsWith("/")) classText.Append('/');
    link_.Resolve(classText.view(), base_);
    if (link_.ResolvedKind == UrlKind::Http || link_.ResolvedKind == UrlKind::File) codebaseUrl = link_.Full;
  }
  classText.Append(cls.view());
  link_.Resolve(classText.view(), base_);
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
    codebase->Value = dir.IsEmpty() ? objectCodebaseText_ : RelativePath(OwnLocalPath().view(), dir.view());
  }
}
