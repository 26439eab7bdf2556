/*
 * Turns command numbers from the window into actions on the ProjectSession. AppCommandContext
 * holds the actions: each checks that a project is open, asks the dialogs for input, and shows a
 * message entry when it refuses. AppInfoCommands, ProjectCommands and NodeCommands are the command
 * targets for the application, the current project and one tree node. Each declares its numbers,
 * hands unknown ones to DObject and dispatches its own to the context. A node whose project is no
 * longer the session's current one is not acted on.
 */
#include "app/commands/app_commands.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/help_pages.h"
#include "platform/internet_shortcut.h"
#include "research/project_doc.h"
#include "site/project_zip.h"
#include "site/site_context.h"
#include "ui/command_call.h"

namespace {
// Always enabled and declared with kMaskPersist.
constexpr int32_t kAppCommands[] = {158, 159, 162, 163, 1027, 1099, 1145, 1254};
// 1027 is in both lists and leads to NewResearch either way.
constexpr int32_t kProjectCommands[] = {160,  161,  245,  1027, 1055, 1095, 1097,
                                        1098, 1149, 1172, 1174, 1223, 1224, 1235};

// Message entries.
constexpr int32_t kMsgNoRun = 1029;        // nothing runs there
constexpr int32_t kMsgPageUnreadable = 1039;
constexpr int32_t kDialogStop = 20;
constexpr int32_t kTitleImport = 1016;
constexpr int32_t kMsgNoShortcutAddress = 1039;  // the file cannot be read as a page

// A linear search, enough for these short constant lists.
bool Has(const auto& ids, int32_t id) {
  for (int32_t i : ids)
    if (i == id) return true;
  return false;
}

// The nodes a run on node starts from: the node itself when it can be
// fetched, else the topmost such nodes of its subtree (a folder runs its
// researches).
void RunNodes(DProjectNode& node, std::vector<DProjectNode*>& out) {
  // A crawlable node is taken whole and its children are not visited, so a run never starts both a
  // node and one inside it.
  if (node.AsCrawl()) {
    out.push_back(&node);
    return;
  }
  // Nodes that are neither crawlable nor have children add nothing; folders are searched to any
  // depth.
  for (const auto& child : node.children) RunNodes(*child, out);
}

std::string FileAddress(const std::string& path) { return "file://" + path; }

// The project's folder as a local path ("\" of stored folder texts as "/").
std::string LocalFolder(const C_ProjectDoc& doc) {
  std::string folder = doc.ProjectFolder().str();
  for (char& c : folder)
    if (c == '\\') c = '/';
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}
}  // namespace

DProjectNode* AppCommandContext::CurrentNode() const {
  C_ProjectDoc* doc = session.Project();
  if (!doc) return nullptr;
  // currentNode is an optional callback; without one, or when it gives null, the project's root is
  // used.
  DProjectNode* node = currentNode ? currentNode() : nullptr;
  // A node of a project that is no longer the current one is never acted on.
  if (node && node->doc != doc) node = nullptr;
  return node ? node : &doc->Root();
}

bool AppCommandContext::NewProject() {
  // An open project is closed first; if the close fails, no new project is made.
  if (session.Project() && !session.CloseProject()) return false;
  return session.NewProject();
}

bool AppCommandContext::OpenProject() {
  if (!session.OpenProject()) return false;
  if (C_ProjectDoc* doc = session.Project()) dialogs.ProjectFileUsed(doc->Path().str());
  return true;
}

bool AppCommandContext::SaveProject(bool saveAs) {
  C_ProjectDoc* doc = session.Project();
  if (!doc || !session.SaveProject(saveAs)) return false;
  // Only Save As writes the map pages here.
  if (saveAs) session.WriteMapPages();
  dialogs.ProjectFileUsed(session.Project()->Path().str());
  return true;
}

bool AppCommandContext::CloseProject() {
  if (!session.Project()) return false;
  // The search is forgotten before the close and stays forgotten even if the close then fails.
  search.Forget();
  if (!session.CloseProject()) return false;
  dialogs.ShowAddress(DString("about:blank"));
  return true;
}

bool AppCommandContext::NewResearch() {
  if (!session.Project()) return NewProject();
  DString address =
      dialogs.AskText(DString("Startadresse der neuen Recherche (oder Internetverknüpfung):"), DString("http://"));
  if (address.IsEmpty() || address.view() == "http://") return false;
  // An internet shortcut file (".url", or a ".desktop" link) gives its address.
  const std::filesystem::path file(address.str());
  const std::string ext = file.extension().string();
  std::error_code ec;
  // Only an existing regular file with one of the two extensions is read as a shortcut; any other
  // text is taken as the address itself.
  if ((ext == ".url" || ext == ".desktop") && std::filesystem::is_regular_file(file, ec)) {
    const std::string target = ReadInternetShortcut(address.view());
    if (target.empty()) {
      dialogs.ShowEntry(kMsgNoShortcutAddress);
      return false;
    }
    address = DString(target);
  }
  return session.AddResearch(address.view()) != nullptr;
}

bool AppCommandContext::Run(DProjectNode* node) {
  C_ProjectDoc* doc = session.Project();
  if (!doc) return false;
  // A nonzero message entry from RunRefusal blocks the run and is shown instead.
  if (const int32_t refusal = RunRefusal(*doc)) {
    dialogs.ShowEntry(refusal);
    return false;
  }
  std::vector<DProjectNode*> nodes;
  RunNodes(node ? *node : doc->Root(), nodes);
  // Entry 1040 is shown when the subtree holds no crawlable node.
  if (nodes.empty()) {
    dialogs.ShowEntry(1040);
    return false;
  }
  return session.StartRun(nodes, session.RunOptions());
}

bool AppCommandContext::Stop(DProjectNode* node) {
  C_ProjectDoc* doc = session.Project();
  if (!doc) return false;
  if (!session.RunActive()) {
    dialogs.ShowEntry(kMsgNoRun);
    return false;
  }
  if (!dialogs.Confirm(kDialogStop)) return false;
  session.StopNode(node ? *node : doc->Root());
  return true;
}

bool AppCommandContext::Import() {
  const DString path = dialogs.AskOpenFile(kTitleImport, "zip");
  if (path.IsEmpty()) return false;
  // Uses the stored ZIP options; only a finished import records the opened project file.
  const ZipImportResult r = session.ImportArchive(path.view(), session.AppInfo().zip, dialogs.ImportUi());
  if (r.done) {
    if (C_ProjectDoc* doc = session.Project()) dialogs.ProjectFileUsed(doc->Path().str());
  }
  return r.done;
}

bool AppCommandContext::Export() {
  if (!session.Project()) return false;
  DZipOptions options = session.AppInfo().zip;
  // The archive path is cleared before the export. Success requires an opened archive and a run
  // that was not stopped.
  options.archivePath = DString();
  const ZipExportResult r = session.ExportProject(options);
  return r.opened && !r.stopped;
}

bool AppCommandContext::OpenProjectPage() {
  C_ProjectDoc* doc = session.Project();
  SiteContext* site = session.Site();
  if (!doc || !site) return false;
  const std::string page = LocalFolder(*doc) + "/" + site->OverviewPageName().str();
  // The overview page is opened only if it can be read from the project folder.
  std::ifstream in(page, std::ios::binary);
  if (!in) {
    dialogs.ShowEntry(kMsgPageUnreadable);
    return false;
  }
  dialogs.OpenExternal(page);
  return true;
}

bool AppCommandContext::OpenProjectFolder() {
  C_ProjectDoc* doc = session.Project();
  if (!doc) return false;
  const std::string folder = LocalFolder(*doc);
  std::error_code ec;
  // An empty folder text fails too, since is_directory of an empty path is false.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
  dialogs.OpenExternal(folder);
  return true;
}

bool AppCommandContext::ShowHelp(int32_t command) {
  const std::string file = HelpCommandFile(command, session.ProgramFolder().view());
  if (file.empty()) return false;
  // Command 1254 shows its help page inside the window as a file address; every other help page
  // opens externally.
  if (command == 1254)
    dialogs.ShowAddress(DString(FileAddress(file)));
  else
    dialogs.OpenExternal(file);
  return true;
}

bool AppCommandContext::Search(DProjectNode* node) {
  C_ProjectDoc* doc = session.Project();
  // The command toggles: while a search runs, calling it again stops it and shows the status.
  if (search.Running()) {
    search.Stop();
    dialogs.ShowStatus(search.StatusText());
    return true;
  }
  if (!doc || !dialogs.EditSearchSettings(searchSettings)) return false;
  if (search.StartSearch(*doc, node ? *node : doc->Root(), searchSettings) != DTextSearch::Start::Started)
    return false;
  // Remembered so that SearchStep can stop when another project becomes current.
  searchDoc = doc;
  dialogs.SearchStarted();
  return true;
}

bool AppCommandContext::SearchStep() {
  if (!search.Running()) return false;
  // Continues only while the same project is open and the step gives GoOn. Any other outcome ends
  // the search and returns false, so the caller stops stepping.
  if (session.Project() == searchDoc && search.SearchStep() == DTextSearch::Step::GoOn) return true;
  if (search.Running()) search.Forget();
  dialogs.ShowStatus(search.StatusText());
  return false;
}

// ---- application info ----

int32_t AppInfoCommands::classId() const { return kClassAppInfo; }
int32_t AppInfoCommands::modeMask() const { return context_.session.AppInfo().modeMask(); }
void AppInfoCommands::exchange(DExchange& ex) { context_.session.AppInfo().exchange(ex); }

void AppInfoCommands::declareCommands(DCommandDeclarer& d) {
  context_.session.AppInfo().declareCommands(d);
  for (int32_t id : kAppCommands) d.Function(id, kMaskPersist);
}

int32_t AppInfoCommands::execute(CommandCall& call) {
  const int32_t id = call.CurrentId();
  // Numbers outside the list go to DObject; those in it return 1 whether or not the action
  // succeeded.
  if (!Has(kAppCommands, id)) return DObject::execute(call);
  switch (id) {
    case 158: context_.NewProject(); break;
    case 159: context_.OpenProject(); break;
    case 162: context_.dialogs.RequestExit(); break;
    case 163: context_.ShowHelp(1189); break;
    case 1027: context_.NewResearch(); break;
    case 1099: context_.Import(); break;
    case 1145: context_.dialogs.OpenExternal(kLinksPageAddress); break;
    case 1254: context_.ShowHelp(1254); break;
    default: break;
  }
  return 1;
}

int32_t AppInfoCommands::isEnabled(CommandCall& call) {
  if (Has(kAppCommands, call.CurrentId())) return 1;
  return DObject::isEnabled(call);
}

// ---- project ----

int32_t ProjectCommands::classId() const { return kClassProjectDoc; }

int32_t ProjectCommands::modeMask() const {
  C_ProjectDoc* doc = context_.session.Project();
  // Without a project the mask is 0.
  return doc ? doc->modeMask() : 0;
}

void ProjectCommands::exchange(DExchange& ex) {
  if (C_ProjectDoc* doc = context_.session.Project()) doc->exchange(ex);
}

void ProjectCommands::declareCommands(DCommandDeclarer& d) {
  C_ProjectDoc* doc = context_.session.Project();
  if (!doc) return;
  doc->declareCommands(d);
  for (int32_t id : kProjectCommands) d.Function(id, kMaskPersist);
}

int32_t ProjectCommands::execute(CommandCall& call) {
  const int32_t id = call.CurrentId();
  C_ProjectDoc* doc = context_.session.Project();
  // Without a project every number falls back to DObject, those in the list included.
  if (!doc || !Has(kProjectCommands, id)) return DObject::execute(call);
  // With a project open this is never null, since it falls back to the root, so every case below
  // may dereference it.
  DProjectNode* node = context_.CurrentNode();
  switch (id) {
    case 160: context_.SaveProject(false); break;
    case 161: context_.SaveProject(true); break;
    case 245: context_.CloseProject(); break;
    case 1027: context_.NewResearch(); break;
    case 1055: context_.Run(node); break;
    case 1095: context_.Search(node); break;
    case 1097: context_.session.WriteMapPages(); break;
    case 1098: context_.Export(); break;
    case 1149: context_.Stop(node); break;
    case 1172: context_.OpenProjectPage(); break;
    case 1174:
      // The same overview page as OpenProjectPage, but shown inside the window and not checked for
      // readability first.
      if (SiteContext* site = context_.session.Site())
        context_.dialogs.ShowAddress(DString(FileAddress(LocalFolder(*doc) + "/" + site->OverviewPageName().str())));
      break;
    case 1223: MarkVisited(*doc, *node); break;
    case 1224: MarkNotVisited(*doc, *node); break;
    case 1235: context_.OpenProjectFolder(); break;
    default: break;
  }
  return 1;
}

int32_t ProjectCommands::isEnabled(CommandCall& call) {
  const int32_t id = call.CurrentId();
  if (!Has(kProjectCommands, id)) return DObject::isEnabled(call);
  if (!context_.session.Project()) return 0;
  // Stop is enabled only while a run is active; the others are enabled whenever a project is open.
  if (id == 1149) return context_.session.RunActive() ? 1 : 0;
  return 1;
}

// ---- tree nodes ----

namespace {
constexpr int32_t kNodeCommands[] = {1055, 1073, 1095, 1149, 1223, 1224};
}  // namespace

// Without a node the target acts as a folder node with no mode or state flags.
int32_t NodeCommands::classId() const { return node ? node->classId() : kClassFolderNode; }
int32_t NodeCommands::modeMask() const { return node ? node->modeMask() : 0; }
int32_t NodeCommands::stateFlags() const { return node ? node->stateFlags() : 0; }

void NodeCommands::exchange(DExchange& ex) {
  if (node) node->exchange(ex);
}

bool NodeCommands::Handles(int32_t id) const {
  if (!node) return false;
  if (Has(kNodeCommands, id)) return true;
  // 1052 and 1053 apply only to research and pages nodes, and 1174 only to note nodes; the
  // static_cast in execute relies on this check.
  if (id == 1052 || id == 1053) return node->AsResearchBase() != nullptr || node->classId() == kClassPagesNode;
  if (id == 1174) return node->classId() == kClassNoteNode;
  return false;
}

void NodeCommands::declareCommands(DCommandDeclarer& d) {
  if (!node) return;
  node->declareCommands(d);
  // Each candidate number is declared only where Handles accepts it for this node.
  for (int32_t id : {1052, 1053, 1055, 1073, 1095, 1149, 1174, 1223, 1224})
    if (Handles(id)) d.Function(id, kMaskPersist);
}

int32_t NodeCommands::execute(CommandCall& call) {
  const int32_t id = call.CurrentId();
  C_ProjectDoc* doc = context_.session.Project();
  if (!Handles(id)) return node ? DObject::execute(call) : 0;
  // A node from a project that is no longer current is refused with 0.
  if (!doc || node->doc != doc) return 0;
  switch (id) {
    case 1052:
    // Both marking numbers go to one call, which gets id to tell them apart.
    case 1053: context_.marked.Mark(*doc, *node, id); break;
    case 1055: context_.Run(node); break;
    case 1073: AddNoteNode(*doc, *node); break;
    case 1095: context_.Search(node); break;
    case 1149: context_.Stop(node); break;
    case 1174:
      context_.dialogs.ShowAddress(NoteViewAddress(static_cast<const DNoteNode&>(*node)));
      break;
    case 1223: MarkVisited(*doc, *node); break;
    case 1224: MarkNotVisited(*doc, *node); break;
    default: break;
  }
  return 1;
}

int32_t NodeCommands::isEnabled(CommandCall& call) {
  const int32_t id = call.CurrentId();
  // These three are decided before Handles: enabled only for a crawl node where
  // NodeMemberAvailable agrees, and disabled for every other node.
  if (node && (id == 1077 || id == 1161 || id == 1214)) {
    const DCrawlNode* crawl = node->AsCrawl();
    return crawl && NodeMemberAvailable(*crawl, id) ? 1 : 0;
  }
  if (!Handles(id)) return node ? DObject::isEnabled(call) : 0;
  if (id == 1149) return context_.session.RunActive() ? 1 : 0;
  return 1;
}
