// SiteContext: what every writer of the local site works with: the project,
// its res file table, the message texts and the product link, and the paths
// of the generated files inside the project folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/dstring.h"
#include "base/message_table.h"
#include "site/res_file_table.h"

class C_ProjectDoc;
class DProjectNode;
class DResearch;

// The product link that generated pages end with.
struct ProductLink {
  DString address = DString("https://orvalis.example/");
  DString name = DString("Orvalis");
};

class SiteContext {
 public:
  explicit SiteContext(C_ProjectDoc& doc, ResFileTable& res = ResFileTable::Global(),
                       const DMessageTable& messages = DMessageTable::Global())
      : doc(doc), res(res), messages(messages) {}

  // The project folder, "\" as separator; empty when the project has none
  // yet (then nothing is written).
  DString ProjectFolder() const;
  // The project name of the map file names (short name of the document).
  const DString& ProjectName() const;
  const DString& LanguageCode() const { return res.LanguageCode(); }

  // The page's local file relative to the project folder: its local path,
  // with "\_index.htm" when that names an existing directory.
  DString LocalFileOf(int32_t page) const;
  // project name + "\p" + research id + ".htm"
  DString ResearchPageName(int32_t researchId) const;
  // project name + ".htm"
  DString OverviewPageName() const;

  // Copies the res file the first time it is needed.
  void NeedResFile(int32_t row) const;

  // Text 1063, then " <a target=\"_blank\" href=\"", the address, "\">", the
  // name, "</a>".
  void AppendProductLink(DString& out) const;

  C_ProjectDoc& doc;
  ResFileTable& res;
  const DMessageTable& messages;
  ProductLink product;
};

// Creates the project folder and clears the res table's copied flags, so
// the next pages copy their res files into it again. False when the project
// has no folder or it cannot be made.
bool PrepareProjectFolder(const SiteContext& site);

// Makes the folders of a file in the project folder: during a run only those
// the run has not made or met yet (see LocalFileMemory), else like MakePath.
bool MakeFoldersOf(const SiteContext& site, std::string_view file);

// The research a node belongs to: the nearest ancestor of class DResearch,
// or null.
DResearch* ResearchOfNode(const DProjectNode* node);
