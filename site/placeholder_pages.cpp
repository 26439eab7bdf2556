/*
 * Writes the small HTML pages that stand in the project folder for pages without a stored copy:
 * redirect, substitute, missing, filtered and available pages. Each page marks its head with a
 * filetype value that ReadPageState recognises. After writing, its kind is recorded in the page
 * table's local file memory, so later decisions about replacing the file need not read it again.
 * Whether a placeholder is written depends on the job's options and on the kind of file already
 * present.
 */
#include "site/placeholder_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "base/native_path.h"
#include "platform/file_system.h"
#include "research/file_category.h"
#include "research/project_doc.h"
#include "research/relative_path.h"
#include "site/html_text.h"
#include "site/page_state.h"
#include "site/research_banner.h"
#include "site/site_context.h"

namespace {

// The local file name of the page with its folders made; empty when the
// project has no folder or the page does not exist.
DString PrepareFile(const SiteContext& site, int32_t page) {
  // The folders are made here, before callers check the job's options.
  if (site.ProjectFolder().IsEmpty() || !site.doc.pages.Page(page)) return DString();
  DString file = site.doc.LocalFileName(page);
  MakeFoldersOf(site, file.view());
  return file;
}

bool CanOpenForReading(const DString& file) {
  // O_CLOEXEC keeps the descriptor out of child processes; the file is closed at once, since only
  // whether it opens matters.
  int fd = ::open(NativePath(file.view()).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Whether the page has a local file: from what the run knows, else from the
// disk (and then remembered).
bool HasFile(const SiteContext& site, int32_t page, const DString& file) {
  LocalFileMemory& known = site.doc.pages.localFiles;
  switch (known.Of(page)) {
    case LocalFileMemory::Known::Absent:
      return false;
    case LocalFileMemory::Known::Exists:
    case LocalFileMemory::Known::Kind:
      return true;
    case LocalFileMemory::Known::Nothing:
      break;
  }
  // A file for which InFolderOfRun holds counts as absent without touching the disk. A file found
  // absent is recorded as kind None.
  const bool exists = !known.InFolderOfRun(file.view()) && CanOpenForReading(file);
  if (exists) {
    known.SetExists(page);
  } else {
    known.SetKind(page, PageState::None);
  }
  return exists;
}

// The kind of the page's local file: from what the run knows, else read
// from the file (and then remembered).
PageState KindOfFile(const SiteContext& site, int32_t page, const DString& file) {
  LocalFileMemory& known = site.doc.pages.localFiles;
  // Only a recorded kind is reused; a page known merely to exist still has its file read.
  if (known.Of(page) == LocalFileMemory::Known::Kind) return known.KindOf(page);
  const PageState kind = ReadPageState(file.view());
  known.SetKind(page, kind);
  return kind;
}

// Missing, filtered and available pages replace only files that are not
// stored, filtered or redirect pages.
bool MayReplace(const SiteContext& site, int32_t page, const DString& file) {
  switch (KindOfFile(site, page, file)) {
    case PageState::None:
    case PageState::Substitute:
    case PageState::Missing:
    case PageState::Available:
      return true;
    default:
      return false;
  }
}

// Writes a generated page and remembers its kind.
bool WriteKnownFile(const SiteContext& site, int32_t page, const DString& file, std::string_view bytes,
                    PageState kind) {
  // On a failed write the memory for the page is dropped, so the next query looks at the disk
  // again.
  if (WriteWholeFile(file.view(), bytes)) {
    site.doc.pages.localFiles.SetKind(page, kind);
    return true;
  }
  site.doc.pages.localFiles.Forget(page);
  return false;
}

void AppendUrlLink(DString& out, const DString& url) {
  out.AppendBulk("<a href=\"");
  AppendEscaped(out, url.view());
  out.AppendBulk("\">");
  AppendEscaped(out, url.view());
  out.AppendBulk("</a>");
}

struct PlaceholderKind {
  PageState state;     // what the written file is
  const char* head;    // filetype value
  const char* line;    // the line above the address
  int32_t imageRow;    // res file shown beside the address
  bool closeCenter;    // "</center>" after the address line
};

bool WritePlaceholder(const SiteContext& site, const DString& file, int32_t page, const DLinkNode* node,
                      const PlaceholderKind& kind) {
  // p is not null here: every caller first got a non-empty name from PrepareFile, which checks
  // that the page exists.
  const DPage* p = site.doc.pages.Page(page);
  const DString local = site.LocalFileOf(page);
  const DString& image = site.res.FileName(kind.imageRow);
  site.NeedResFile(kind.imageRow);

  DString out;
  out.AppendBulk("<head filetype=\"");
  out.AppendBulk(kind.head);
  out.AppendBulk("\">\n");
  out.AppendBulk(kCharsetLine);
  out.AppendBulk("</head>\n");
  out.AppendBulk("<body bgcolor=\"#FFFFFF\">\n<center>\n");
  out.AppendBulk(kind.line);
  out.AppendBulk("<h4><img src=\"");
  // One "../" is added per folder level of the local file, so the image path reaches the project's
  // res folder; e.g. depth 2 gives "../../res/".
  for (int32_t i = PathDepth(local.view()); i > 0; --i) out.AppendBulk("../");
  out.AppendBulk("res/");
  out.AppendBulk(image.view());
  out.AppendBulk("\" vspace=3 hspace=4 align=texttop>");
  AppendUrlLink(out, p->url);
  out.AppendBulk("</h4>\n");
  if (kind.closeCenter) out.AppendBulk("</center>\n");
  AppendResearchBanner(site, out, local.view(), node);
  out.AppendBulk("<HR noShade SIZE=1>\n");
  out.AppendBulk("<div align=\"right\">");
  site.AppendProductLink(out);
  out.AppendBulk("</div>\n");
  out.AppendBulk("</body>");
  return WriteKnownFile(site, page, file, out.view(), kind.state);
}

}  // namespace

bool WriteRedirectPage(const SiteContext& site, const PlaceholderJob& job, int32_t source, int32_t target) {
  const DPage* s = site.doc.pages.Page(source);
  const DPage* t = site.doc.pages.Page(target);
  // Both pages must exist and the source must get a file name. A page redirecting to itself gets
  // no placeholder, since its refresh would only reload itself.
  if (!s || !t) return false;
  DString file = PrepareFile(site, source);
  if (file.IsEmpty()) return false;
  if (!job.storePages || !job.writePlaceholders || source == target) return false;

  // The refresh and the mirror link both use the path from the source's local file to the
  // target's, relative, so the copy keeps working wherever the folder is moved.
  DString link = RelativePath(site.LocalFileOf(source).view(), site.LocalFileOf(target).view());
  DString out;
  out.AppendBulk("<head filetype=\"redirect\">\n");
  out.AppendBulk(kCharsetLine);
  out.AppendBulk("<meta http-equiv=\"refresh\" content=\"0; URL=");
  AppendEscaped(out, link.view());
  out.AppendBulk("\">\n</head>\n");
  out.AppendBulk("<body bgcolor=\"#FFFFFF\">\n<center>\n");
  out.AppendBulk("<h4>\n");
  AppendUrlLink(out, s->url);
  out.AppendBulk("<br><br>\n");
  out.AppendBulk("redirect to<br><br>\n");
  AppendUrlLink(out, t->url);
  out.AppendBulk("<br>\n");
  out.AppendBulk("<a href=\"");
  AppendEscaped(out, link.view());
  out.AppendBulk("\">Mirror Page</a><br>\n");
  out.AppendBulk("</h4>\n");
  site.AppendProductLink(out);
  out.AppendBulk("\n");
  out.AppendBulk("</center>\n</body>");
  return WriteKnownFile(site, source, file, out.view(), PageState::Redirect);
}

bool WriteSubstitutePage(const SiteContext& site, int32_t page, const DLinkNode* node) {
  DString file = PrepareFile(site, page);
  // A substitute is written only where no local file exists, whatever that file's kind, and it
  // ignores the job's options.
  if (file.IsEmpty() || HasFile(site, page, file)) return false;
  return WritePlaceholder(site, file, page, node, {PageState::Substitute, "substitude", "Substitude Page for<br>\n", kResPage, true});
}

bool WriteMissingPage(const SiteContext& site, const PlaceholderJob& job, int32_t page, const DLinkNode* node) {
  DString file = PrepareFile(site, page);
  if (file.IsEmpty() || !job.storePages || !MayReplace(site, page, file)) return false;
  const char* line = "Missing Page<br>\n";
  // A failed transfer replaces the generic line: "aborted" when the job was stopped, otherwise a
  // download error.
  if (job.status == kTransferStatusFailed)
    line = job.stopped ? "Download Aborted<br>\n" : "Download Error<br>\n";
  return WritePlaceholder(site, file, page, node, {PageState::Missing, "missing", line, kResMissing, false});
}

bool WriteFilteredPage(const SiteContext& site, const PlaceholderJob& job, int32_t page, const DLinkNode& node) {
  DString file = PrepareFile(site, page);
  if (file.IsEmpty() || !job.storePages || !MayReplace(site, page, file)) return false;
  // The filtered page shows its category's icon, falling back to the unknown icon when the res
  // table has no row for it.
  int32_t row = site.res.RowOf(CategoryImage(node.category));
  if (row < 0) row = kResUnknown;
  return WritePlaceholder(site, file, page, &node, {PageState::Filtered, "filtered", "Filtered Page<br>\n", row, false});
}

bool WriteAvailablePage(const SiteContext& site, const PlaceholderJob& job, int32_t page, const DLinkNode* node) {
  DString file = PrepareFile(site, page);
  if (file.IsEmpty() || !job.storePages || !MayReplace(site, page, file)) return false;
  return WritePlaceholder(site, file, page, node, {PageState::Available, "available", "Available Page<br>\n", kResUnknown, false});
}
