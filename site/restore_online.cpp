/*
 * Finds embedded pages that were not fetched and have no local file, for either the page or its
 * final page. It then scans every stored page with content for embedded links to those pages. For
 * each such page, it maps the relative paths of the missing files to their online URLs, and
 * PageAnalyser rewrites the stored copy with that map. A copy is written back only when the text
 * changed, and it keeps its page time.
 */
#include "site/restore_online.h"

#include <string>
#include <unordered_map>

#include "base/byte_stream.h"
#include "platform/file_system.h"
#include "research/page_analyser.h"
#include "research/project_doc.h"
#include "research/relative_path.h"
#include "site/site_context.h"

namespace {

// An empty name counts as absent without asking the file system.
bool HasFile(const DString& file) {
  FileStatus status;
  return !file.IsEmpty() && ReadFileStatus(file.view(), status);
}

// Map keys use "/" so they match relative references whether the stored paths use "\" or "/".
std::string SlashPath(std::string_view path) {
  std::string s(path);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

}  // namespace

int32_t RestoreOnlineReferences(const SiteContext& site, const std::unordered_set<int32_t>& unfetched,
                                const std::unordered_set<int32_t>& styleSheets) {
  C_ProjectDoc& doc = site.doc;
  if (site.ProjectFolder().IsEmpty() || unfetched.empty()) return 0;
  std::unordered_set<int32_t> missing;
  for (int32_t q : unfetched) {
    if (!doc.pages.Page(q)) continue;
    // Missing only when neither the page's own file nor its final page's file exists.
    if (!HasFile(doc.LocalFileName(q)) && !HasFile(doc.LocalFileName(doc.FinalPage(q)))) missing.insert(q);
  }
  if (missing.empty()) return 0;

  int32_t changed = 0;
  PageAnalyser analyser(doc);
  for (size_t i = 0; i < doc.pages.Size(); ++i) {
    const int32_t page = int32_t(i);
    const DPage* p = doc.pages.Page(page);
    if (!p || !p->content) continue;
    std::unordered_map<std::string, std::string> online;
    for (const auto& e : p->content->links) {
      if (e->Type() != LinkType::Embedded || !missing.count(e->page)) continue;
      // Not null: missing only holds pages that Page() found.
      const DPage* target = doc.pages.Page(e->page);
      // Both names of the file, its own and its final page's, map to the same online URL, so a
      // reference to either is restored.
      for (int32_t q : {e->page, doc.FinalPage(e->page)}) {
        const DPage* local = doc.pages.Page(q);
        if (local)
          online.emplace(SlashPath(RelativePath(p->localPath.view(), local->localPath.view()).view()),
                         target->url.str());
      }
    }
    if (online.empty()) continue;
    const DString file = doc.LocalFileName(page);
    std::string stored;
    if (file.IsEmpty() || !ReadWholeFile(file.view(), stored)) continue;
    DString copy;
    analyser.RestoreOnline(page, stored, styleSheets.count(page) != 0, online, copy);
    // Identical output means no reference matched, so the file and its time are left alone.
    if (copy.view() == stored) continue;
    if (!WriteWholeFile(file.view(), copy.view())) continue;
    // INT32_MIN means no time is known, so the write time is kept.
    if (p->modified != INT32_MIN) SetFileTimes(file.view(), p->modified);
    ++changed;
  }
  return changed;
}
