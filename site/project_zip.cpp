/*
 * Plans the files a project export packs, writes them one by one into a ZIP archive, and unpacks
 * an archive back into a project folder. PlanExport fixes the entries and their order from the
 * options; CountExportFiles and ExportProject both call it, so the number shown before the run
 * comes from the same planning. ExportRun turns each planned entry into an archive entry, counting
 * a step per entry and throwing SmStopZipping when the progress display asks to stop, which
 * ExportProject catches before closing the archive. ImportArchive scans, confirms, unpacks and may
 * open the unpacked project file.
 */
#include "site/project_zip.h"

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "base/native_path.h"
#include "platform/file_system.h"
#include "research/page_content.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "site/map_pages.h"
#include "site/project_io.h"
#include "site/site_context.h"
#include "storage/dwriter.h"
#include "storage/zip_options.h"
#include "storage/zip_paths.h"
#include "storage/zip_progress.h"
#include "storage/zip_writer.h"

namespace {

// One planned entry of an export.
struct PlannedFile {
  // The kind selects how ExportRun adds the entry: ProjectFile is written fresh from the document,
  // GeneratedPage gets the run's time and a comment, File keeps its own modification time.
  enum Kind { ProjectFile, GeneratedPage, File } kind;
  DString relative;      // to the project folder; the entry name of the project file
  int32_t comment = 0;   // message-table entry, 0 none
};

// Pre-order walk without recursion; children are pushed in reverse so they leave the stack in
// stored order, e.g. top with children A and B visits top, A, A's subtree, then B.
template <class F>
void ForEachNode(DProjectNode& top, F f) {
  std::vector<DProjectNode*> stack{&top};
  while (!stack.empty()) {
    DProjectNode* n = stack.back();
    stack.pop_back();
    f(*n);
    for (size_t i = n->children.size(); i-- > 0;) stack.push_back(n->children[i].get());
  }
}

DString ResEntry(const SiteContext& site, int32_t row) {
  DString name("res\\");
  name.Append(site.res.FileName(row).view());
  return name;
}

// Rows past the end of the res table are dropped: with 3 rows, from 0 to 4 adds rows 0, 1 and 2.
void AddResRows(const SiteContext& site, int32_t from, int32_t to, std::vector<PlannedFile>& plan) {
  for (int32_t row = from; row < to && size_t(row) < site.res.Size(); ++row)
    plan.push_back({PlannedFile::File, ResEntry(site, row)});
}

// The pages a link node brings into the archive: its own page and every
// page its content links to, except mail addresses and map uses; each as
// its final page.
void LinkNodePages(const C_ProjectDoc& doc, const DLinkNode& node, std::vector<int32_t>& out) {
  // out may hold a page more than once; PlanExport drops repeats through its packed flags.
  out.clear();
  if (node.page < 0) return;
  out.push_back(doc.FinalPage(node.page));
  const DPage* p = doc.pages.Page(node.page);
  if (!p || !p->content) return;
  auto add = [&](const DLinkEntry& l) {
    if (l.page < 0 || l.Type() == LinkType::Mail || l.Type() == LinkType::MapUse) return;
    out.push_back(doc.FinalPage(l.page));
  };
  for (size_t i = 0; i < p->content->links.Size(); ++i) add(*p->content->links[i]);
  if (p->content->frameSet)
    for (size_t i = 0; i < p->content->frameSet->frames.Size(); ++i) add(*p->content->frameSet->frames[i]);
  for (size_t m = 0; m < p->content->maps.Size(); ++m)
    for (size_t i = 0; i < p->content->maps[m]->links.Size(); ++i) add(*p->content->maps[m]->links[i]);
  // The files that the page's style sheets load (images, fonts, imported
  // sheets), and theirs in turn.
  std::vector<int32_t> sheets;
  std::vector<bool> seen(doc.pages.Size(), false);
  auto addEmbedded = [&](const DPageContent& c) {
    for (size_t i = 0; i < c.links.Size(); ++i)
      if (c.links[i]->Type() == LinkType::Embedded && c.links[i]->page >= 0) sheets.push_back(c.links[i]->page);
  };
  addEmbedded(*p->content);
  // Walks style sheets depth-first; seen keeps a sheet reached again through a cycle from being
  // read twice, and the node's own page is skipped since its links were listed above. The page's
  // direct embedded links are already in out from the links loop, so only files found inside
  // sheets are appended here.
  while (!sheets.empty()) {
    const int32_t s = doc.FinalPage(sheets.back());
    sheets.pop_back();
    const DPage* sp = doc.pages.Page(s);
    if (!sp || seen[size_t(s)]) continue;
    seen[size_t(s)] = true;
    if (!sp->content || s == doc.FinalPage(node.page)) continue;
    const size_t before = sheets.size();
    addEmbedded(*sp->content);
    for (size_t i = before; i < sheets.size(); ++i) out.push_back(doc.FinalPage(sheets[i]));
  }
}

// A relative path that stays below its folder: no root, no drive, no "..".
bool InsideProjectFolder(std::string_view local) {
  if (local.empty() || local[0] == '/' || local[0] == '\\' || local.find(':') != std::string_view::npos) return false;
  size_t start = 0;
  // Checks each segment between separators: "a/../b" fails on its middle segment, "pages/x.html"
  // passes, and the loop ends once start passes the end after the last segment.
  while (start <= local.size()) {
    size_t end = local.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = local.size();
    if (local.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// Plan order: project file, overview page, research pages, res rows used only by map pages, local
// copies, then the res rows every page needs.
std::vector<PlannedFile> PlanExport(const SiteContext& site, const DZipOptions& options) {
  std::vector<PlannedFile> plan;
  C_ProjectDoc& doc = site.doc;
  if (options.includeProject) {
    DString name = doc.ShortName();
    name.Append(".orx");
    plan.push_back({PlannedFile::ProjectFile, name});
  }
  if (options.includeMapPages) {
    plan.push_back({PlannedFile::GeneratedPage, site.OverviewPageName(), kMsgZipProjectPageComment});
    ForEachNode(doc.Root(), [&](DProjectNode& n) {
      if (n.classId() == kClassResearch)
        plan.push_back({PlannedFile::GeneratedPage, site.ResearchPageName(n.id), kMsgZipResearchPageComment});
    });
    AddResRows(site, kResRowsForEveryPage, int32_t(site.res.Size()), plan);
  }
  if (options.includeLocalCopies) {
    // Indexed by page row, so each page enters the plan once even when several link nodes reach
    // it.
    std::vector<bool> packed(doc.pages.Size(), false);
    std::vector<int32_t> pages;
    ForEachNode(doc.Root(), [&](DProjectNode& n) {
      if (n.classId() != kClassLinkNode) return;
      LinkNodePages(doc, static_cast<DLinkNode&>(n), pages);
      for (int32_t page : pages) {
        if (page < 0 || size_t(page) >= packed.size() || packed[size_t(page)]) continue;
        packed[size_t(page)] = true;
        DString local = site.LocalFileOf(page);
        if (!local.IsEmpty()) plan.push_back({PlannedFile::File, local});
      }
    });
    // Files of the copy that no node stands for but links in it lead to:
    // the placeholders of pages reached through a redirect, a merge or a
    // query number. Every page row whose local file lies in the project
    // folder and exists goes in, so the imported copy keeps its links.
    for (size_t page = 0; page < packed.size(); ++page) {
      const DPage* p = doc.pages.Page(int32_t(page));
      if (packed[page] || !p || p->localPath.IsEmpty()) continue;
      const DString local = site.LocalFileOf(int32_t(page));
      if (!InsideProjectFolder(local.view())) continue;
      std::error_code ec;
      // Existence is checked at planning time; a file gone before the run is later skipped by
      // AddFile without an entry.
      if (!std::filesystem::is_regular_file(NativePath(site.ProjectFolder().view()) + "/" + NativePath(local.view()), ec))
        continue;
      packed[page] = true;
      plan.push_back({PlannedFile::File, local});
    }
  }
  // Rows 0 up to kResRowsForEveryPage go in once, whether one or both parts are packed.
  if (options.includeLocalCopies || options.includeMapPages)
    AddResRows(site, 0, kResRowsForEveryPage, plan);
  return plan;
}

std::string FullPath(const DString& folder, const DString& relative) {
  std::string path = NativePath(folder.view());
  if (!path.empty() && path.back() != '/') path += '/';
  path += NativePath(relative.view());
  return path;
}

// A temporary file for the project's container.
std::string TempProjectFile() {
  const char* dir = std::getenv("TMPDIR");
  // mkstemp creates the file; it is closed at once so the writer can open it by name, and an empty
  // result makes AddProject skip the project entry.
  std::string templ = std::string(dir && *dir ? dir : "/tmp") + "/orvalis-export-XXXXXX";
  int fd = ::mkstemp(templ.data());
  if (fd < 0) return {};
  ::close(fd);
  return templ;
}

class ExportRun {
 public:
  ExportRun(const SiteContext& site, ZipWriter& zip, ZipProgress* progress, ZipExportResult& result)
      : site_(site), zip_(zip), progress_(progress), result_(result),
        folder_(site.ProjectFolder()), now_(int64_t(std::time(nullptr))) {}

  void Add(const PlannedFile& f, const DVersionRecord& version) {
    // The step is counted before the entry is tried, so steps also counts skipped entries, while
    // entries counts only those added.
    Step();
    switch (f.kind) {
      case PlannedFile::ProjectFile: AddProject(f.relative, version); break;
      case PlannedFile::GeneratedPage:
        AddFile(f.relative, now_, site_.messages.Text(f.comment).view());
        break;
      case PlannedFile::File: AddFile(f.relative, INT64_MIN, {}); break;
    }
  }

 private:
  void Step() {
    ++result_.steps;
    if (progress_) {
      progress_->SetPosition(result_.steps);
      // The throw leaves the whole plan loop; ExportProject catches it and still closes the
      // archive with the entries written so far.
      if (progress_->StopRequested()) throw SmStopZipping();
    }
  }

  void AddProject(const DString& entryName, const DVersionRecord& version) {
    std::string temp = TempProjectFile();
    if (temp.empty()) return;
    DWriter writer;
    std::string bytes;
    // The project is saved to the temporary file and read back as bytes for the archive; the
    // temporary file is removed whether or not the entry was added.
    if (writer.SaveToFile(site_.doc, temp, &version) && ReadWholeFile(temp, bytes) &&
        zip_.AddEntry(entryName.view(), bytes, now_))
      ++result_.entries;
    ::unlink(temp.c_str());
  }

  // time INT64_MIN: the file's own modification time.
  void AddFile(const DString& relative, int64_t time, std::string_view comment) {
    std::string path = FullPath(folder_, relative);
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return;  // skipped without a message
    // INT64_MIN marks a file that keeps its own time; if its status cannot be read, the writer's
    // unknown-time value is used.
    if (time == INT64_MIN) {
      FileStatus st;
      time = ReadFileStatus(path, st) ? st.modificationTime : ZipWriter::kUnknownTime;
    }
    if (zip_.AddEntry(relative.view(), bytes, time, comment)) ++result_.entries;
  }

  const SiteContext& site_;
  ZipWriter& zip_;
  ZipProgress* progress_;
  ZipExportResult& result_;
  DString folder_;
  // Taken once when the run is built, so the project file and every generated page carry the same
  // time.
  int64_t now_;
};

}  // namespace

DString ExportArchivePathFor(const C_ProjectDoc& doc, std::string_view projectsFolder) {
  return ExportArchivePath(projectsFolder, doc.ShortName().view());
}

int32_t CountExportFiles(const SiteContext& site, const DZipOptions& options) {
  return int32_t(PlanExport(site, options).size());
}

bool TestArchivePath(std::string_view path) {
  ZipWriter zip;
  if (!zip.Open(path)) return false;
  zip.Close();
  // A successful test leaves no archive behind.
  DeleteFile(path);
  return true;
}

ZipExportResult ExportProject(const SiteContext& site, const DZipOptions& options,
                              const DVersionRecord& version, ZipProgress* progress) {
  ZipExportResult result;
  std::vector<PlannedFile> plan = PlanExport(site, options);
  // The range is set even if the archive then fails to open; the result then has opened false and
  // no steps.
  if (progress) progress->SetRange(int32_t(plan.size()) + 1);
  ZipWriter zip;
  if (!zip.Open(options.archivePath.view())) return result;
  result.opened = true;
  ExportRun run(site, zip, progress, result);
  try {
    bool pagesWritten = false;
    for (const PlannedFile& f : plan) {
      // Map pages are written just before the first generated-page entry, and once; an export
      // without map pages never rewrites them.
      if (f.kind == PlannedFile::GeneratedPage && !pagesWritten) {
        // The project brings its map pages up to date first.
        WriteAllMapPages(site);
        pagesWritten = true;
      }
      run.Add(f, version);
    }
  } catch (const SmStopZipping&) {
    result.stopped = true;
  }
  zip.Close();
  return result;
}

ZipExportCommandResult ExportCommand(const SiteContext& site, std::string_view projectsFolder,
                                     DZipOptions& options, ZipExportUi& ui, const DVersionRecord& version) {
  ZipExportCommandResult result;
  options.archivePath = ExportArchivePathFor(site.doc, projectsFolder);
  int32_t count = CountExportFiles(site, options);
  if (!ui.ConfirmExport(options, count)) return result;
  result.done = true;
  result.run = ExportProject(site, options, version, ui.Progress());
  return result;
}

ZipImportResult ImportArchive(std::string_view archivePath, std::string_view projectsFolder,
                              DZipOptions& options, ZipImportUi& ui, ProjectDocuments* documents,
                              const DMessageTable& messages) {
  ZipImportResult result;
  if (!ScanArchive(archivePath, result.scan)) {
    ui.ShowMessage(kMsgImportCannotOpen, messages.Text(kMsgImportCannotOpen));
    return result;
  }
  options.archivePath = DString(archivePath);
  options.summary = ImportSummary(result.scan, messages);
  options.targetFolder = ImportTargetFolder(projectsFolder, archivePath);
  if (!ui.ConfirmImport(options)) return result;
  ZipProgress* progress = ui.Progress();
  if (progress) progress->SetRange(result.scan.entries);
  result.unpack = UnpackArchive(archivePath, options.targetFolder.view(), options.keepNewerFiles, progress);
  // done follows only whether the archive could be opened for unpacking; a stop during unpacking
  // still counts as done.
  result.done = result.unpack.opened;
  // Entries refused for their size are named; the others are unpacked.
  const std::string refused = UnpackRefusals(result.unpack);
  if (!refused.empty()) ui.ShowMessage(0, DString(refused));
  if (!result.done || result.unpack.stopped || !options.openAfterImport ||
      result.scan.projectFile.empty() || !documents)
    return result;
  std::string rel;
  // The project file's entry name must pass SafeEntryPath, else nothing is opened.
  if (!SafeEntryPath(result.scan.projectFile, rel)) return result;
  // Trailing slashes are trimmed so one separator joins folder and entry: "proj/site//" and
  // "site.orx" give "proj/site/site.orx".
  std::string path = NativePath(options.targetFolder.view());
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  path += '/';
  path += rel;
  FileStatus st;
  // Opened only when the unpacked file exists; Open may still refuse when the current document
  // cannot be closed.
  if (!ReadFileStatus(path, st)) return result;
  result.projectOpened = documents->Open(path);
  return result;
}
