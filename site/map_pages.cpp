/*
 * Builds the project map as HTML text in memory and writes each page as a whole file into the
 * project folder. The overview page links each research to its own page by research id. Each
 * research page links back to the overview at an anchor carrying that same id. Research pages
 * render the research's link nodes recursively as nested definition lists, pointing at local
 * copies or at online addresses depending on whether the research stores pages. Sibling researches
 * supply the previous and next buttons, which is why adding a research also rewrites the page of
 * the one before it.
 */
#include "site/map_pages.h"

#include <vector>

#include "platform/file_system.h"
#include "research/file_category.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "site/html_text.h"
#include "site/site_context.h"
#include "web/url.h"

namespace {

// Formats the number through a temporary string and appends it; used for ids, counts and anchor
// names.
void AppendNumber(DString& out, long long n) {
  DString s;
  s.AppendNumber(n);
  out.AppendBulk(s.view());
}

// Gives the full file name by plain concatenation of the project folder and name, with no
// separator added between them.
DString FileInFolder(const SiteContext& site, const DString& name) {
  DString file = site.ProjectFolder();
  file.Append(name.view());
  return file;
}

// The caption of an entry whose node has no own title and whose page has no
// content: the address without scheme, port and query.
DString AddressCaption(const DString& url) {
  // The address is reassembled from its parsed parts, leaving out the scheme, port and query.
  Url u;
  u.Parse(url.view());
  DString out;
  if (u.Kind == UrlKind::File) {
    if (u.Host.IsEmpty()) {
      // A path from the root without drive.
      if (!u.Path.StartsWith("/")) out.Append('/');
    } else {
      // A file address with a host writes it as a drive prefix, e.g. host "c" gives "c:/" before
      // the path and file name.
      out.Append(u.Host.view());
      out.Append(":/");
    }
    out.Append(u.Path.view());
    out.Append(u.File.view());
  } else if (u.Kind == UrlKind::Http) {
    out.Append(u.Host.view());
    out.Append('/');
    out.Append(u.Path.view());
    out.Append(u.File.view());
  } else {
    // Any address that is neither file nor http is used as it stands.
    out = url;
  }
  return out;
}

void AppendEntry(const SiteContext& site, DString& out, const DLinkNode& node, bool stores) {
  const DPageTable& pages = site.doc.pages;
  // The entry describes the page the node's page finally leads to, so a redirected node shows and
  // links its target. f is null when that page does not exist; the href and caption then stay
  // empty.
  const int32_t finalPage = pages.FinalPage(node.page);
  const DPage* f = pages.Page(finalPage);

  out.AppendBulk("<dl><dt><img src=\"../res/");
  // Icon precedence: a node on another server wins over a page with content, which wins over the
  // icon of the node's category.
  if (node.Has(kNodeOtherServer))
    out.AppendBulk("extproject.gif");
  else if (f && f->content)
    out.AppendBulk("page.gif");
  else
    out.AppendBulk(CategoryImage(node.category));
  out.AppendBulk("\">");

  out.AppendBulk("&nbsp;<a name=");
  // The anchor name is the node id, so other pages can jump to this entry.
  AppendNumber(out, node.id);
  out.AppendBulk(" href=\"");
  if (f) {
    // Stored researches link the local copy: backslashes become slashes for the browser, and "../"
    // climbs from the research page's subfolder into the project folder. Otherwise the online
    // address is linked.
    if (stores) {
      DString local = site.LocalFileOf(finalPage);
      for (size_t i = 0; i < local.Size(); ++i)
        if (local[i] == '\\') local[i] = '/';
      out.AppendBulk("../");
      AppendEscaped(out, local.view());
    } else {
      AppendEscaped(out, f->url.view());
    }
  }
  out.AppendBulk("\"><b>");
  // Caption precedence: the node's own title, then the fetched page's title, then a caption built
  // from the address.
  if (node.Has(kNodeOwnTitle))
    AppendEscapedNbsp(out, node.ownTitle.view());
  else if (f && f->content)
    AppendEscapedNbsp(out, f->content->title.view());
  else if (f)
    AppendEscapedNbsp(out, AddressCaption(f->url).view());
  out.AppendBulk("</b></a>");
  // Stored researches also get a small second link to the online address beside the local one.
  if (stores && f) {
    out.AppendBulk("&nbsp;<a href=\"");
    AppendEscaped(out, f->url.view());
    out.AppendBulk("\"><font size=-1>online</font></a>");
  }
  out.AppendBulk("</dt>");
  if (!node.comment.IsEmpty()) {
    out.AppendBulk("<br><dd>");
    AppendEscaped(out, node.comment.view());
    out.AppendBulk("</dd>");
  }
  out.AppendBulk("\n");
  // Only link node children are recursed into, each opening its own dl inside this one. The
  // nesting therefore follows the node tree, and this entry's closing tag comes after all its
  // descendants.
  for (const auto& child : node.children)
    if (child->classId() == kClassLinkNode) AppendEntry(site, out, static_cast<const DLinkNode&>(*child), stores);
  out.AppendBulk("</dl>");
}

// The researches before and after r among its siblings.
void Neighbours(const DResearch& r, const DResearch*& prev, const DResearch*& next) {
  // prev ends as the last research before r and next as the first research after it. Siblings of
  // other classes are skipped, and a research without a parent has neither.
  prev = next = nullptr;
  if (!r.parent) return;
  bool seen = false;
  for (const auto& c : r.parent->children) {
    // r itself is matched by address before the class check; it marks where the part before r
    // ends.
    if (c.get() == &r) {
      seen = true;
      continue;
    }
    if (c->classId() != kClassResearch) continue;
    if (!seen) {
      prev = static_cast<const DResearch*>(c.get());
    } else {
      next = static_cast<const DResearch*>(c.get());
      break;
    }
  }
}

}  // namespace

// A pages node counts nothing and its subtree is skipped. Each link node counts one, and any other
// node counts only its descendants. Example: a research holding two link nodes, one of them with a
// link child, gives 3.
int32_t CountPageNodes(const DProjectNode& node) {
  if (node.classId() == kClassPagesNode) return 0;
  int32_t n = node.classId() == kClassLinkNode ? 1 : 0;
  for (const auto& c : node.children) n += CountPageNodes(*c);
  return n;
}

bool WriteOverviewPage(const SiteContext& site) {
  // Without a project folder, nothing is written and false is returned.
  if (site.ProjectFolder().IsEmpty()) return false;
  C_ProjectDoc& doc = site.doc;
  const DString& name = site.ProjectName();
  const DString& language = site.LanguageCode();
  // These researches are listed below; their count and the page nodes under the whole root fill
  // message 1076.
  std::vector<DResearch*> researches = doc.Researches();

  DString out;
  out.AppendBulk("<HTML>\n");
  out.AppendBulk("<HEAD filetype=\"research\">\n");
  out.AppendBulk(kCharsetLine);
  out.AppendBulk("<LINK rel=\"stylesheet\" type=\"text/css\" href=\"res/orvalis.css\">\n");
  out.AppendBulk("<TITLE>");
  AppendEscaped(out, doc.title.view());
  out.AppendBulk("</TITLE>\n");
  out.AppendBulk("</HEAD>\n");
  out.AppendBulk("<BODY bgcolor=\"#FFFFFF\">\n");
  out.AppendBulk("<table border=0 cellpadding=0 cellspacing=0 width=100%%>\n");
  out.AppendBulk("<th width=100%></th>\n");
  out.AppendBulk("<th width=0%></th>\n");
  out.AppendBulk("<tr>\n");
  out.AppendBulk("<td class=top height=30 >\n");
  out.AppendBulk("<center>\n");
  out.AppendBulk("<img src=res/research.gif vspace=3 hspace=4 align=texttop><b>");
  AppendEscaped(out, doc.title.view());
  out.AppendBulk("</b>\n");
  out.AppendBulk("</center></td>\n");
  out.AppendBulk("<td><a href=\"res/info_");
  out.AppendBulk(language.view());
  out.AppendBulk(".htm\"><img alt=\"Information\" border=0 src=\"res/nav_info.gif\"></a></td>\n");
  out.AppendBulk("</tr>\n");
  out.AppendBulk("</table>\n");
  if (!doc.description.IsEmpty()) {
    out.AppendBulk("<br>");
    AppendEscaped(out, doc.description.view());
    out.AppendBulk("<br>&nbsp;\n");
  }
  DString escapedName;
  // The escaped project name serves both as the message parameter and as the folder part of each
  // research link below.
  AppendEscaped(escapedName, name.view());
  out.AppendBulk(site.messages
                     .Format(1076, {escapedName, MessageParam(static_cast<long long>(researches.size())),
                                    MessageParam(CountPageNodes(doc.Root()))})
                     .view());
  out.AppendBulk("<hr noshade size=1>\n");
  out.AppendBulk("<table border=0 cellpadding=2 cellspacing=0 width=100%>\n");
  out.AppendBulk("<th width=0%%></th>\n");
  out.AppendBulk("<th width=100%%></th>\n");
  out.AppendBulk("<tr>\n");
  out.AppendBulk("<td bgcolor=#F0f0f0 valign=bottom><img border=0 src=res/orvalisg.gif></td>\n");
  out.AppendBulk("<td>\n");
  for (const DResearch* r : researches) {
    const int32_t count = CountPageNodes(*r);
    // The anchor name is the research id; a research page's up button links back to this anchor.
    out.AppendBulk("<dl><dt><img src=res/project.gif vspace=3 hspace=4 align=texttop>&nbsp;<a name=\"");
    AppendNumber(out, r->id);
    out.AppendBulk("\" href=\"");
    out.AppendBulk(escapedName.view());
    out.AppendBulk("/p");
    AppendNumber(out, r->id);
    out.AppendBulk(".htm\"><b>");
    AppendEscapedNbsp(out, r->name.view());
    out.AppendBulk("</b></a>");
    out.AppendBulk("<i>");
    // Each research shows its page-node count followed by the text of message 1077, or a fixed
    // word when it has no page nodes.
    if (count > 0) {
      out.AppendBulk("&nbsp;");
      AppendNumber(out, count);
      out.AppendBulk("&nbsp;");
      out.AppendBulk(site.messages.Text(1077).view());
    } else {
      out.AppendBulk("&nbsp;leer");
    }
    out.AppendBulk("</i></dt>\n");
    out.AppendBulk("<dd>");
    if (!r->description.IsEmpty()) {
      AppendEscaped(out, r->description.view());
      out.AppendBulk("<br>\n");
    }
    out.AppendBulk("</dd></dl>\n");
  }
  out.AppendBulk("</td></tr></table>\n");
  out.AppendBulk("<hr noshade size=1>\n");
  out.AppendBulk("\n");
  out.AppendBulk("<table width=100%% class=left>\n");
  out.AppendBulk("<td align=right class=left>");
  site.AppendProductLink(out);
  out.AppendBulk("</td>\n");
  out.AppendBulk("</table>\n");
  out.AppendBulk("\n");
  out.AppendBulk("\n");
  out.AppendBulk("</BODY>\n");
  out.AppendBulk("</HTML>\n");
  // The page replaces the file named by OverviewPageName in the project folder, and the write's
  // result is returned.
  return WriteWholeFile(FileInFolder(site, site.OverviewPageName()).view(), out.view());
}

bool WriteResearchPage(const SiteContext& site, const DResearch& research) {
  if (site.ProjectFolder().IsEmpty()) return false;
  const DString& language = site.LanguageCode();
  DString escapedName;
  AppendEscaped(escapedName, site.ProjectName().view());
  const DResearch* prev = nullptr;
  const DResearch* next = nullptr;
  // Previous and next buttons link to sibling research pages by id. A missing neighbour gets a
  // blank image so the buttons keep their places.
  Neighbours(research, prev, next);
  // Decides for the whole tree whether entries link to local copies or to online addresses.
  const bool stores = research.store.storePages;

  DString out;
  out.AppendBulk("<HTML>\n");
  out.AppendBulk("<HEAD>\n");
  out.AppendBulk(kCharsetLine);
  out.AppendBulk("<LINK rel=\"stylesheet\" type=\"text/css\" href=\"../res/orvalis.css\">\n");
  out.AppendBulk("<TITLE>");
  AppendEscaped(out, research.name.view());
  out.AppendBulk("</TITLE>\n");
  out.AppendBulk("</HEAD>\n");
  out.AppendBulk("<BODY bgcolor=#FFFFFF>\n");
  out.AppendBulk("<a name=top>\n");
  out.AppendBulk("<table border=0 cellpadding=0 cellspacing=0 width=100%>\n");
  out.AppendBulk("<th width=0%></th>\n");
  out.AppendBulk("<th width=100%></th>\n");
  out.AppendBulk("<tr>\n");
  out.AppendBulk("<td>");
  // The up button goes to the overview page one folder up, at this research's anchor.
  out.AppendBulk("<a href=\"../");
  out.AppendBulk(escapedName.view());
  out.AppendBulk(".htm#");
  AppendNumber(out, research.id);
  out.AppendBulk("\"><img alt=\"");
  out.AppendBulk(site.messages.Text(1079).view());
  out.AppendBulk("\" border=0 src=\"../res/nav_up.gif\"></a>");
  if (prev) {
    out.AppendBulk("<a href=\"p");
    AppendNumber(out, prev->id);
    out.AppendBulk(".htm\"><img alt=\"");
    out.AppendBulk(site.messages.Text(1080).view());
    out.AppendBulk("\" border=0 src=\"../res/nav_prev.gif\"></a>");
  } else {
    out.AppendBulk("<img border=0 src=\"../res/blank.gif\">");
  }
  if (next) {
    out.AppendBulk("<a href=\"p");
    AppendNumber(out, next->id);
    out.AppendBulk(".htm\"><img alt=\"");
    out.AppendBulk(site.messages.Text(1081).view());
    out.AppendBulk("\" border=0 src=\"../res/nav_next.gif\"></a></td>\n");
  } else {
    out.AppendBulk("<img border=0 src=\"../res/blank.gif\">");
    out.AppendBulk("</td>\n");
  }
  out.AppendBulk("<td class=\"top\">\n");
  out.AppendBulk("<center>\n");
  out.AppendBulk("<img src=\"../res/project.gif\" vspace=3 hspace=4 align=texttop><b>");
  AppendEscaped(out, research.name.view());
  out.AppendBulk("</b>\n");
  out.AppendBulk("</center>\n");
  out.AppendBulk("</td>\n");
  out.AppendBulk("<td><a href=\"../res/info_");
  out.AppendBulk(language.view());
  out.AppendBulk(".htm\"><img alt=\"");
  out.AppendBulk(site.messages.Text(1082).view());
  out.AppendBulk("\" border=0 src=\"../res/nav_info.gif\"></a></td>\n");
  out.AppendBulk("</tr>\n");
  out.AppendBulk("</table>\n");
  out.AppendBulk("\n");
  if (!research.description.IsEmpty()) {
    out.AppendBulk("<br>");
    AppendEscaped(out, research.description.view());
    out.AppendBulk("<br>&nbsp;\n");
  }
  // With no page nodes, the list table is left out and a fixed text is shown instead.
  const int32_t count = CountPageNodes(research);
  if (count > 0) {
    out.AppendBulk("<br><i>");
    out.AppendBulk(site.messages.Text(1077).view());
    out.AppendBulk(": </i>");
    AppendNumber(out, count);
    out.AppendBulk("<hr noshade size=1>\n");
    out.AppendBulk("<table border=0 cellpadding=2 cellspacing=0 width=100%>\n");
    out.AppendBulk("<th width=0%></th>\n");
    out.AppendBulk("<th width=100%></th>\n");
    out.AppendBulk("<tr>\n");
    out.AppendBulk("<td bgcolor=#F0f0f0 valign=bottom><img border=0 src=\"../res/orvalisg.gif\"></td>\n");
    out.AppendBulk("<td>\n");
    out.AppendBulk("\n");
    // Only top-level link nodes start entries here; AppendEntry descends from each of them.
    for (const auto& c : research.children)
      if (c->classId() == kClassLinkNode) AppendEntry(site, out, static_cast<const DLinkNode&>(*c), stores);
    out.AppendBulk("\n");
    out.AppendBulk("</td></tr></table>\n");
  } else {
    out.AppendBulk("<hr noshade size=1>\n");
    out.AppendBulk("leeres Projekt");
  }
  out.AppendBulk("<hr noshade size=1>\n");
  out.AppendBulk("\n");
  out.AppendBulk("<table width=100% class=left>\n");
  out.AppendBulk("<td align=right class=left>");
  site.AppendProductLink(out);
  out.AppendBulk("</td>\n");
  out.AppendBulk("</table>\n");
  out.AppendBulk("\n");
  out.AppendBulk("</BODY>\n");
  out.AppendBulk("</HTML>\n");

  // MakePath creates the page's folder first, since the research page sits in a subfolder that may
  // not exist yet.
  DString file = FileInFolder(site, site.ResearchPageName(research.id));
  MakePath(file.view());
  return WriteWholeFile(file.view(), out.view());
}

DString WriteMapPagesForNewResearch(const SiteContext& site, const DResearch& research) {
  // With the project's option off, nothing is written and an empty name comes back.
  if (!site.doc.updateMapPages) return DString();
  // The overview's result is not checked; only the new research page's write decides the returned
  // name.
  WriteOverviewPage(site);
  const bool written = WriteResearchPage(site, research);
  const DResearch* prev = nullptr;
  const DResearch* next = nullptr;
  Neighbours(research, prev, next);
  // The previous research's next button must now point to the new research, so its page is
  // rewritten. The following research's page is not rewritten.
  if (prev) WriteResearchPage(site, *prev);
  return written ? FileInFolder(site, site.ResearchPageName(research.id)) : DString();
}

void WriteAllMapPages(const SiteContext& site) {
  DString folder = site.ProjectFolder();
  // Without a project folder, nothing is copied or written.
  if (folder.IsEmpty()) return;
  // The res files are copied first so the images the pages refer to are in place.
  site.res.CopyAllResFiles(folder.view());
  WriteOverviewPage(site);
  for (const DResearch* r : site.doc.Researches()) WriteResearchPage(site, *r);
}
