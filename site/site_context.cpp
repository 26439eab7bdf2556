/*
 * Derives the names and paths of generated files from the project document. It routes res file
 * requests to the shared table and adds the free helpers that writers use when they prepare
 * folders. The paths are relative to the project folder and use "\" between parts. When the
 * project has no folder, nothing is copied or created.
 */
#include "site/site_context.h"

#include "platform/file_system.h"
#include "research/project_doc.h"
#include "research/project_node.h"

DString SiteContext::ProjectFolder() const { return doc.ProjectFolder(); }

const DString& SiteContext::ProjectName() const { return doc.ShortName(); }

DString SiteContext::LocalFileOf(int32_t page) const {
  const DPage* p = doc.pages.Page(page);
  if (!p) return DString();
  DString local = p->localPath;
  DString full = ProjectFolder();
  full.Append(local.view());
  // The run's record of folders is asked first; the disk is checked only when that record is
  // unsure.
  const LocalFileMemory::Folder folder = doc.pages.localFiles.IsFolder(full.view());
  if (!full.IsEmpty() && (folder == LocalFileMemory::Folder::Yes ||
                          (folder == LocalFileMemory::Folder::Unsure && IsDirectory(full.view())))) {
    char last = local.IsEmpty() ? 0 : local[local.Size() - 1];
    // For example, a local path "http\h\site" that is a directory becomes
    // "http\h\site\_index.htm".
    if (last != '\\' && last != '/') local.Append('\\');
    local.Append("_index.htm");
  }
  return local;
}

DString SiteContext::ResearchPageName(int32_t researchId) const {
  DString name = ProjectName();
  name.Append("\\p");
  // Project "proj" and research 7 give "proj\p7.htm".
  name.AppendNumber(researchId);
  name.Append(".htm");
  return name;
}

DString SiteContext::OverviewPageName() const {
  DString name = ProjectName();
  name.Append(".htm");
  return name;
}

void SiteContext::NeedResFile(int32_t row) const {
  DString folder = ProjectFolder();
  // Without a folder the flag stays clear, so a later request, once a folder exists, still copies
  // the file.
  if (!folder.IsEmpty()) res.EnsureResFile(row, folder.view());
}

void SiteContext::AppendProductLink(DString& out) const {
  out.AppendBulk(messages.Text(1063).view());
  out.AppendBulk(" <a target=\"_blank\" href=\"");
  out.AppendBulk(product.address.view());
  out.AppendBulk("\">");
  out.AppendBulk(product.name.view());
  out.AppendBulk("</a>");
}

bool MakeFoldersOf(const SiteContext& site, std::string_view file) {
  LocalFileMemory& known = site.doc.pages.localFiles;
  return known.Active() ? known.MakeFoldersOf(file) : MakePath(file);
}

DResearch* ResearchOfNode(const DProjectNode* node) {
  // Starts at the parent, so a research node does not count as its own research.
  for (DProjectNode* n = node ? node->parent : nullptr; n; n = n->parent)
    if (n->classId() == kClassResearch) return static_cast<DResearch*>(n);
  return nullptr;
}

bool PrepareProjectFolder(const SiteContext& site) {
  DString folder = site.ProjectFolder();
  if (folder.IsEmpty()) return false;
  // The flags are cleared even if creating the folder then fails.
  site.res.ClearFlags();
  return MakePath(folder.view());
}
