// The page analyser's part for style sheets and the media attributes of
// current HTML: style elements, style attributes, style sheet files, srcset,
// poster; and the pass that points references to files that could not be
// fetched back to their online addresses.
#include <strings.h>

#include <cstdint>
#include <cstring>

#include "research/page.h"
#include "research/page_analyser.h"
#include "research/page_table.h"
#include "research/project_doc.h"
#include "web/attribute_text.h"
#include "web/css_references.h"
#include "web/srcset.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Where a style element ends: "</style" followed by a blank, "/" or ">" (or
// the end of input), in any letter case; the end of input without one.
size_t StyleEnd(std::string_view in, size_t from) {
  for (size_t i = in.find("</", from); i != std::string_view::npos; i = in.find("</", i + 2)) {
    if (in.size() - i < 7) break;
    if (strncasecmp(in.data() + i + 2, "style", 5) != 0) continue;
    if (i + 7 == in.size() || IsBlank(in[i + 7]) || in[i + 7] == '/' || in[i + 7] == '>') return i;
  }
  return in.size();
}

}  // namespace

void PageAnalyser::AfterToken() {
  HtmlEventParser::AfterToken();
  if (State() == kTagClosed && TagId() == kTagStyle) StyleBlock();
}

void PageAnalyser::RewriteCss(std::string_view css, std::string* out) {
  auto rewrite = [&](const CssReference& ref, std::string& address) {
    // Fragments name something in the document itself.
    if (ref.address.empty() || ref.address[0] == '#') return false;
    DString text(ref.address);
    AddLink(RewriteLink(text, LinkType::Embedded));
    if (!out || text.view() == ref.address) return false;
    // A backslash would be an escape in a style sheet.
    address = text.str();
    for (char& c : address)
      if (c == '\\') c = '/';
    return true;
  };
  if (out) {
    RewriteCssReferences(css, rewrite, *out);
  } else {
    std::string unused;
    for (const CssReference& ref : FindCssReferences(css)) rewrite(ref, unused);
  }
}

void PageAnalyser::StyleBlock() {
  // The content of a style element is a style sheet, not markup: it is read
  // here at once, and the tokenizer goes on at its end tag.
  Scanner& scanner = GetScanner();
  const size_t from = scanner.NextOffset();
  if (from > input_.size()) return;
  const size_t end = StyleEnd(input_, from);
  styleCopy_.clear();
  RewriteCss(input_.substr(from, end - from), out_ ? &styleCopy_ : nullptr);
  stylePending_ = out_ != nullptr;
  styleEnd_ = end;
  scanner.SeekTo(end);
}

DString PageAnalyser::TagNameLower() const {
  std::string_view t = Tag().Text.view();
  size_t i = t.rfind('<', 0) == 0 ? 1 : 0;
  size_t j = i;
  while (j < t.size() && !IsBlank(t[j]) && t[j] != '/' && t[j] != '>') ++j;
  return DString(t.substr(i, j - i)).Lower();
}

bool PageAnalyser::ModernAttribute(AttributeRecord& rec) {
  const DString name = rec.Name.Lower();
  const std::string_view n = name.view();
  if (n == "style") {
    StyleAttribute(rec);
    return true;
  }
  if (n != "srcset" && n != "imagesrcset" && n != "poster") return false;
  const DString tag = TagNameLower();
  const std::string_view t = tag.view();
  if (n == "srcset" && (t == "img" || t == "source")) {
    Srcset(rec);
    return true;
  }
  if (n == "imagesrcset" && t == "link") {
    Srcset(rec);
    return true;
  }
  if (n == "poster" && t == "video") {
    AddLink(RewriteAttribute(rec, LinkType::Embedded));
    return true;
  }
  return false;
}

void PageAnalyser::StyleAttribute(AttributeRecord& rec) {
  // The style sheet is the value as a browser reads it; it is written back
  // only when a reference in it changed.
  const DString css = DecodeAttributeValue(rec.Value.view(), Entities());
  std::string copy;
  RewriteCss(css.view(), out_ ? &copy : nullptr);
  if (out_ && copy != css.view()) rec.Value = EncodeAttributeValue(copy, QuoteOfBetween(rec.Between.view()));
}

void PageAnalyser::Srcset(AttributeRecord& rec) {
  const DString decoded = DecodeAttributeValue(rec.Value.view(), Entities());
  const std::string_view value = decoded.view();
  std::string copy;
  size_t copied = 0;
  bool changed = false;
  for (const SrcsetCandidate& c : SrcsetCandidates(value)) {
    const std::string_view written = value.substr(c.begin, c.end - c.begin);
    DString text(written);
    AddLink(RewriteLink(text, LinkType::Embedded));
    copy.append(value.substr(copied, c.begin - copied));
    const std::string_view now = text.view();
    changed = changed || now != written;
    // A blank or a comma at either end would split the candidate.
    for (size_t k = 0; k < now.size(); ++k) {
      const char ch = now[k];
      if (ch == ' ')
        copy += "%20";
      else if (ch == ',' && (k == 0 || k + 1 == now.size()))
        copy += "%2C";
      else
        copy.push_back(ch);
    }
    copied = c.end;
  }
  copy.append(value.substr(copied));
  if (out_ && changed) rec.Value = EncodeAttributeValue(copy, QuoteOfBetween(rec.Between.view()));
}

void PageAnalyser::AnalyseStyleSheet(int32_t page, int32_t filePage, std::string_view css, DString* out) {
  DPage* p = doc_.pages.Page(page);
  if (!p || !doc_.pages.Page(filePage)) {
    if (out) out->Append(css);
    return;
  }
  p->content = std::make_unique<DPageContent>();
  content_ = p->content.get();
  page_ = filePage;
  out_ = out;
  node_ = nullptr;
  StartLinks(p->url);
  std::string copy;
  RewriteCss(css, out ? &copy : nullptr);
  if (out) out->Append(copy);
  content_ = nullptr;
  out_ = nullptr;
}

void PageAnalyser::RestoreOnline(int32_t page, std::string_view stored, bool styleSheet,
                                 const std::unordered_map<std::string, std::string>& online, DString& out) {
  const DPage* p = doc_.pages.Page(page);
  if (!p) {
    out.Append(stored);
    return;
  }
  restore_ = &online;
  page_ = page;
  content_ = nullptr;
  out_ = &out;
  node_ = nullptr;
  base_.Parse(p->url.view());
  base_.BuildFull();
  pageLocal_ = base_.Kind == UrlKind::File;
  baseRefused_ = false;
  linkHref_ = nullptr;
  map_ = nullptr;
  if (styleSheet) {
    std::string copy;
    RewriteCss(stored, &copy);
    out.Append(copy);
  } else {
    pending_ = {};
    stylePending_ = false;
    input_ = stored;
    SetInput(stored);
    Reset();
    synced_ = true;
    cursor_ = 0;
    hasCr_ = input_.find('\r') != std::string_view::npos;
    spanFrom_ = spanTo_ = 0;
    while (!CopyPiece(SIZE_MAX)) {
    }
  }
  restore_ = nullptr;
  out_ = nullptr;
}

AnalysedLink PageAnalyser::RestoreLink(DString& text) {
  std::string key = text.str();
  std::string anchor;
  const size_t hash = key.find('#');
  if (hash != std::string::npos) {
    anchor = key.substr(hash);
    key.resize(hash);
  }
  for (char& c : key)
    if (c == '\\') c = '/';
  auto found = restore_->find(key);
  if (found == restore_->end()) {
    // srcset writes blanks as %20.
    std::string plain;
    for (size_t i = 0; i < key.size(); ++i) {
      if (key.compare(i, 3, "%20") == 0) {
        plain.push_back(' ');
        i += 2;
      } else {
        plain.push_back(key[i]);
      }
    }
    found = restore_->find(plain);
  }
  AnalysedLink r;
  if (found != restore_->end()) {
    text = DString(found->second + anchor);
    r.rewritten = true;
  }
  return r;
}

void PageAnalyser::RestoreEvent(int32_t event) {
  // Only the attributes that load embedded files; everything else of the
  // stored copy stays as it is.
  switch (event) {
    case kEvLinkHref:
    case kEvObjectData:
      if (AttributeRecord* rec = CurrentAttribute()) RewriteAttribute(*rec, LinkType::Embedded);
      Handled = true;
      break;
    case kEvAHref:
    case kEvFrameSrc:
    case kEvIframeSrc:
    case kEvAreaHref:
    case kEvBaseHref:
    case kEvAppletCode:
    case kEvAppletCodebase:
    case kEvObjectCodebase:
      Handled = true;
      break;
    default:
      break;
  }
}

bool IsStyleSheet(std::string_view url, std::string_view contentType) {
  std::string_view type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && IsBlank(type.front())) type.remove_prefix(1);
  while (!type.empty() && IsBlank(type.back())) type.remove_suffix(1);
  if (!type.empty()) return type.size() == 8 && strncasecmp(type.data(), "text/css", 8) == 0;
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  return path.size() >= 4 && strncasecmp(path.data() + path.size() - 4, ".css", 4) == 0;
}
