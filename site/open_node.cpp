/*
 * Turns an opened page node into an instruction for the browser view, and maps an address shown by
 * the view back to a project node. OpenNode resolves the node's final page and chooses one of
 * three views: plain navigation, navigation inside an ancestor frameset, or generated HTML when
 * the page is an opaque file or its local copy cannot be read. NodeForAddress converts a file
 * address to a backslash path relative to the project folder, then matches it against stored pages
 * and the generated map pages; http addresses are looked up in the page table instead. Both
 * lookups end in NodeSearch, which walks the tree in order.
 */
#include "site/open_node.h"

#include <cstdio>

#include "base/native_path.h"
#include "platform/file_system.h"
#include "research/file_category.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "site/html_text.h"
#include "web/url.h"

namespace {

// Categories 6 through 9 are shown through a one-link page when the page has no content.
bool IsOpaqueFileCategory(int32_t category) { return category >= 6 && category <= 9; }

bool CanOpenForReading(const DString& file) {
  // The file is opened and closed at once; only whether it opens matters.
  FILE* f = std::fopen(NativePath(file.view()).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%20" and the like, as a browser shows them in file addresses.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // A valid escape needs two hex digits after the percent sign. "a%20b" becomes "a b", while
    // "%zz", or a percent sign too close to the end, is kept as it is.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(char(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// ASCII letters only; all other bytes compare unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view head) {
  if (s.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (Lower(s[i]) != Lower(head[i])) return false;
  return true;
}

// Equal length plus a case-insensitive prefix match means the whole strings match.
bool SameNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// Walks the tree in order; after passing start (or from the beginning),
// gives the first page node whose page, or a page of whose redirect chain,
// is page.
class NodeSearch {
 public:
  NodeSearch(const C_ProjectDoc& doc, int32_t page, const DProjectNode* start)
      : doc_(doc), page_(page), start_(start), searching_(start == nullptr) {}

  // Pre-order: a node is tested before its children. The start node itself is never a match, but
  // the nodes below it are searched, because the flag turns on before its children are visited.
  DLinkNode* From(DProjectNode& node) {
    if (searching_) {
      if (DLinkNode* l = node.AsLink(); l && doc_.pages.LeadsTo(l->page, page_)) return l;
    } else if (&node == start_) {
      searching_ = true;
    }
    for (auto& c : node.children)
      if (DLinkNode* found = From(*c)) return found;
    return nullptr;
  }

 private:
  const C_ProjectDoc& doc_;
  int32_t page_;
  const DProjectNode* start_;
  bool searching_;
};

// A negative page, as from a failed lookup, finds no node.
DLinkNode* FirstNodeOf(C_ProjectDoc& doc, int32_t page, const DProjectNode* start) {
  if (page < 0) return nullptr;
  NodeSearch search(doc, page, start);
  return search.From(doc.Root());
}

// The local file of an address, "\" as separator, or empty when the
// address is no local file.
DString LocalFileOfAddress(std::string_view address) {
  Url url;
  // A single leading slash is parsed as a bare path; "//" begins a full address and is parsed
  // normally.
  if (!address.empty() && address[0] == '/' && (address.size() < 2 || address[1] != '/'))
    url.ParsePath(address);
  else
    url.Parse(address);
  if (url.Kind != UrlKind::File) return DString();
  std::string path;
  if (url.Host.IsEmpty()) {
    path.push_back('/');
  } else {
    path.append(url.Host.str());
    path.append(":/");
  }
  path.append(url.Path.str());
  path.append(url.File.str());
  // Percent escapes are decoded only after the whole path is assembled, and before slashes become
  // backslashes.
  path = PercentDecoded(path);
  for (char& c : path)
    if (c == '/') c = '\\';
  return DString(std::move(path));
}

}  // namespace

NodeView OpenNode(C_ProjectDoc& doc, DLinkNode& node, const ViewOptions& options,
                  const std::function<void(DLinkNode&)>& openNow, const DMessageTable& messages) {
  // The flags change and openNow runs before the view is decided, even when the page then turns
  // out not to exist.
  node.Set(kNodeVisited, true);
  node.Set(kNodeNew, false);
  if (openNow) openNow(node);

  NodeView view;
  // Redirects are followed; a node whose final page does not exist gives a view of kind None.
  const int32_t page = doc.FinalPage(node.page);
  const DPage* p = doc.pages.Page(page);
  if (!p) return view;
  view.page = page;

  // A page with content, or any category outside 6 to 9, is navigated to.
  if (p->content || !IsOpaqueFileCategory(p->category)) {
    int32_t shown = page;
    if (options.frames) {
      // Climbs from the nearest ancestor upward. The first link ancestor whose final page is a
      // frameset with a frame leading finally to this page wins. The view then shows that frameset
      // and loads this page into the named frame.
      for (DProjectNode* up = node.parent; up; up = up->parent) {
        DLinkNode* above = up->AsLink();
        if (!above) continue;
        const DPage* f = doc.pages.Page(doc.FinalPage(above->page));
        if (!f || !f->content || !f->content->frameSet) continue;
        const DLinkEntry* frame = nullptr;
        for (const auto& e : f->content->frameSet->frames)
          if (doc.FinalPage(e->page) == page) {
            frame = e.get();
            break;
          }
        if (!frame) continue;
        view.kind = NodeView::Kind::Frameset;
        view.frame = frame->text;
        view.frameAddress = doc.AddressForView(page, options.localView);
        shown = f->number;
        break;
      }
    }
    if (view.kind == NodeView::Kind::None) view.kind = NodeView::Kind::Address;
    view.page = shown;
    view.address = doc.AddressForView(shown, options.localView);
    // In local view the address is a file name. If the file cannot be opened, message 1026 with
    // the escaped name is shown instead, and the frame data is cleared.
    if (options.localView && !CanOpenForReading(view.address)) {
      view.kind = NodeView::Kind::Html;
      view.html = messages.Text(1026);
      view.html.Append("<br>");
      AppendEscaped(view.html, view.address.view());
      view.frame.Clear();
      view.frameAddress.Clear();
    }
    return view;
  }

  // An archive, sound, video or program file: a page with one link to it.
  // The address is written as text, whatever characters the URL holds.
  const DString address = doc.AddressForView(page, options.localView);
  view.kind = NodeView::Kind::Html;
  view.html.Append("<a href=\"");
  AppendEscaped(view.html, address.view());
  view.html.Append("\">");
  AppendEscaped(view.html, address.view());
  view.html.Append("</a>");
  // The same HTML is also given as an "about:" address, so the view can use either form.
  view.address = DString("about:");
  view.address.Append(view.html.view());
  return view;
}

DProjectNode* NodeForAddress(C_ProjectDoc& doc, std::string_view address, const DProjectNode* start) {
  const DString file = LocalFileOfAddress(address);
  if (!file.IsEmpty()) {
    const DString folder = doc.ProjectFolder();
    // A local file outside the project folder, compared case-insensitively, belongs to no node.
    if (folder.IsEmpty() || !StartsWithNoCase(file.view(), folder.view())) return nullptr;
    std::string_view rest = file.view().substr(folder.Size());
    int32_t page = doc.pages.FindLocalPath(rest);
    if (page < 0) {
      // A directory shown through its index file.
      constexpr std::string_view kIndex = "\\_index.htm";
      // The remainder must be longer than the suffix, so a bare "\_index.htm" is never looked up
      // as an empty path.
      if (rest.size() > kIndex.size() && SameNoCase(rest.substr(rest.size() - kIndex.size()), kIndex))
        page = doc.pages.FindLocalPath(rest.substr(0, rest.size() - kIndex.size()));
    }
    if (page >= 0) return FirstNodeOf(doc, page, start);
    // A local file that is not a stored page may still be a map page: the overview is matched by
    // name, and a research page by the id read after "p".
    const DString& name = doc.ShortName();
    if (name.IsEmpty()) return nullptr;
    DString overview = name;
    overview.Append(".htm");
    if (SameNoCase(rest, overview.view())) return &doc.Root();
    DString folderPrefix = name;
    folderPrefix.Append('\\');
    if (StartsWithNoCase(rest, folderPrefix.view())) {
      std::string tail(rest.substr(folderPrefix.Size()));
      int id = 0;
      // sscanf reads the digits after "p" and ignores the ".htm" after them. The id must name a
      // research, otherwise the result is null.
      if (std::sscanf(tail.c_str(), "p%d", &id) == 1) {
        DProjectNode* n = doc.NodeById(id);
        if (n && n->classId() == kClassResearch) return n;
      }
    }
    return nullptr;
  }

  Url url;
  url.Parse(address);
  if (url.Kind != UrlKind::Http) return nullptr;
  // The full address is rebuilt from its parsed parts before the lookup. An unknown address gives
  // a negative page and therefore no node.
  url.BuildFull();
  return FirstNodeOf(doc, doc.Find(url.Full.view()), start);
}
