// Every class of the project model through the container writer and reader.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "research/project_doc.h"
#include "storage/dreader.h"
#include "storage/dwriter.h"

namespace {

// Link lists must have the same length, then match entry by entry in page, type and text.
void ExpectSameLinks(const DPtrArray<DLinkEntry>& a, const DPtrArray<DLinkEntry>& b, const std::string& where) {
  ASSERT_EQ(a.Size(), b.Size()) << where;
  for (size_t i = 0; i < a.Size(); ++i) {
    EXPECT_EQ(a[i]->page, b[i]->page) << where << " link " << i;
    EXPECT_EQ(a[i]->type, b[i]->type) << where << " link " << i;
    EXPECT_EQ(a[i]->text, b[i]->text) << where << " link " << i;
  }
}

void ExpectSamePage(const DPage& a, const DPage& b) {
  std::string w = "page " + a.url.str();
  EXPECT_EQ(a.number, b.number) << w;
  EXPECT_EQ(a.url, b.url) << w;
  // The reader gives back sizes clamped to the 32-bit range, so big.zip's 2^33 comes back as
  // INT32_MAX.
  EXPECT_EQ(std::clamp<int64_t>(a.size, INT32_MIN, INT32_MAX), b.size) << w;
  EXPECT_EQ(a.modified, b.modified) << w;
  EXPECT_EQ(a.checksum, b.checksum) << w;
  EXPECT_EQ(a.queryNumber, b.queryNumber) << w;
  EXPECT_EQ(a.localPath, b.localPath) << w;
  EXPECT_EQ(a.category, b.category) << w;
  EXPECT_EQ(a.runStamp, b.runStamp) << w;
  EXPECT_EQ(a.redirect, b.redirect) << w;
  EXPECT_EQ(a.flags, b.flags) << w;
  // Content must be present on both sides or on neither. When present, its title, links, frame set
  // and image maps are compared in order.
  ASSERT_EQ(a.content != nullptr, b.content != nullptr) << w;
  if (!a.content) return;
  EXPECT_EQ(a.content->title, b.content->title) << w;
  ExpectSameLinks(a.content->links, b.content->links, w);
  ASSERT_EQ(a.content->frameSet != nullptr, b.content->frameSet != nullptr) << w;
  if (a.content->frameSet) ExpectSameLinks(a.content->frameSet->frames, b.content->frameSet->frames, w + " frames");
  ASSERT_EQ(a.content->maps.Size(), b.content->maps.Size()) << w;
  for (size_t i = 0; i < a.content->maps.Size(); ++i) {
    EXPECT_EQ(a.content->maps[i]->name, b.content->maps[i]->name) << w;
    ExpectSameLinks(a.content->maps[i]->links, b.content->maps[i]->links, w + " map");
  }
}

// Rows are compared in order, down to each extension's load flag.
void ExpectSameRules(DRuleTable& a, DRuleTable& b) {
  ASSERT_EQ(a.rows.Size(), b.rows.Size());
  for (size_t i = 0; i < a.rows.Size(); ++i) {
    EXPECT_EQ(a.rows[i]->name, b.rows[i]->name);
    EXPECT_EQ(a.rows[i]->category, b.rows[i]->category);
    EXPECT_EQ(a.rows[i]->sizeLimitOn, b.rows[i]->sizeLimitOn);
    EXPECT_EQ(a.rows[i]->sizeLimit, b.rows[i]->sizeLimit);
    EXPECT_EQ(a.rows[i]->loadState, b.rows[i]->loadState);
    ASSERT_EQ(a.rows[i]->extensions.Size(), b.rows[i]->extensions.Size());
    for (size_t k = 0; k < a.rows[i]->extensions.Size(); ++k) {
      EXPECT_EQ(a.rows[i]->extensions[k]->extension, b.rows[i]->extensions[k]->extension);
      EXPECT_EQ(a.rows[i]->extensions[k]->load, b.rows[i]->extensions[k]->load);
    }
  }
}

// Compares two trees recursively. The class must match first, then the members of each facet the
// node has (crawl, link, research base, and the class-specific ones), then the children in order.
void ExpectSameNode(DProjectNode& a, DProjectNode& b) {
  std::string w = "node " + std::to_string(a.id);
  ASSERT_EQ(a.classId(), b.classId()) << w;
  EXPECT_EQ(a.id, b.id) << w;
  EXPECT_EQ(a.baseFlag, b.baseFlag) << w;
  // The root has no parent, so the parent check is skipped for it.
  if (a.parent) {
    EXPECT_EQ(a.parent->id, b.parent ? b.parent->id : -1) << w;
  }
  if (DCrawlNode* ca = a.AsCrawl()) {
    DCrawlNode* cb = b.AsCrawl();
    EXPECT_EQ(ca->flags, cb->flags) << w;
    EXPECT_EQ(ca->remainingDepth, cb->remainingDepth) << w;
    EXPECT_EQ(ca->runStamp, cb->runStamp) << w;
  }
  if (DLinkNode* la = a.AsLink()) {
    DLinkNode* lb = b.AsLink();
    EXPECT_EQ(la->page, lb->page) << w;
    EXPECT_EQ(la->ownTitle, lb->ownTitle) << w;
    EXPECT_EQ(la->comment, lb->comment) << w;
    EXPECT_EQ(la->category, lb->category) << w;
  }
  if (DResearchBase* ra = a.AsResearchBase()) {
    DResearchBase* rb = b.AsResearchBase();
    EXPECT_EQ(ra->store.storePages, rb->store.storePages) << w;
    EXPECT_EQ(ra->store.writePlaceholders, rb->store.writePlaceholders) << w;
  }
  if (a.classId() == kClassResearch) {
    auto& ra = static_cast<DResearch&>(a);
    auto& rb = static_cast<DResearch&>(b);
    EXPECT_EQ(ra.name, rb.name);
    EXPECT_EQ(ra.text, rb.text);
    EXPECT_EQ(ra.startUrl, rb.startUrl);
    EXPECT_EQ(ra.description, rb.description);
    ExpectSameRules(ra.rules, rb.rules);
    ASSERT_EQ(ra.servers.rows.Size(), rb.servers.rows.Size());
    for (size_t i = 0; i < ra.servers.rows.Size(); ++i) {
      EXPECT_EQ(ra.servers.rows[i]->server, rb.servers.rows[i]->server);
      EXPECT_EQ(ra.servers.rows[i]->mode, rb.servers.rows[i]->mode);
    }
  }
  if (a.classId() == kClassPagesNode) {
    EXPECT_EQ(static_cast<DPagesNode&>(a).switch1216, static_cast<DPagesNode&>(b).switch1216);
  }
  if (a.classId() == kClassNoteNode) {
    EXPECT_EQ(static_cast<DNoteNode&>(a).name, static_cast<DNoteNode&>(b).name);
    EXPECT_EQ(static_cast<DNoteNode&>(a).text, static_cast<DNoteNode&>(b).text);
  }
  ASSERT_EQ(a.children.size(), b.children.size()) << w;
  for (size_t i = 0; i < a.children.size(); ++i) ExpectSameNode(*a.children[i], *b.children[i]);
}

// A project that uses every class and member.
void Fill(C_ProjectDoc& doc) {
  // afterLoad(0) must come first so that Root() and PagesNode() exist.
  doc.afterLoad(0);
  doc.SetPath("/tmp/orvalis-never-written/proj.orx");
  doc.baseFlag = true;
  doc.description = DString("Beschreibung des Projekts");
  doc.runNumber = 5;
  doc.title = DString("Titel");
  doc.folderText = DString("D:/mirror");
  doc.text1187 = DString("not stored");
  doc.folderMode = 1;
  doc.updateMapPages = false;
  doc.browsedByBanner = false;
  doc.linkMode = 1;

  DPagesNode* pn = doc.PagesNode();
  pn->switch1216 = true;
  pn->store.writePlaceholders = false;
  pn->flags = 0x20 | 0x10 | 0x400;
  pn->remainingDepth = 4;
  pn->runStamp = 3;

  auto* folder = doc.MakeNode<DFolderNode>(doc.Root());
  folder->baseFlag = true;
  auto* note = doc.MakeNode<DNoteNode>(*folder);
  note->name = DString("Notiz");
  note->text = DString("Zeile 1\nZeile 2");
  // The research is inserted inside the folder, after the note.
  DResearch* r = static_cast<DResearch*>(doc.InsertNode(*folder, std::make_unique<DResearch>()));
  r->name = DString("Forschung");
  r->text = DString("zweiter Text");
  r->startUrl = DString("http://host/dir/");
  r->description = DString("über alles");
  r->store.storePages = false;
  r->flags = 0xFFFF;
  r->remainingDepth = -2;
  r->runStamp = 4;
  r->rules.rows[3]->extensions[0]->load = false;
  // UpdateLoadState recomputes the row's loadState after one extension stops loading, so the
  // stored state differs from the default.
  r->rules.rows[3]->UpdateLoadState();
  r->rules.rows[1]->sizeLimitOn = true;
  r->rules.rows[1]->sizeLimit = 12345;
  r->rules.rows.Add(std::make_unique<DCategoryRow>("Eigene", 11))->AddExtension("dat", false);
  r->servers.Add("host/dir/", 0);
  r->servers.Add("other/", 2);
  DResearch* r2 = doc.AddResearch("http://second/");

  int32_t a = doc.FindOrAdd("http://host/dir/", 0);
  int32_t b = doc.FindOrAdd("http://host/dir/b.htm?x=1", 0);
  int32_t c = doc.FindOrAdd("http://host/dir/c.htm", 0);
  int32_t big = doc.FindOrAdd("http://host/big.zip", 0);
  // The second argument of FindOrAdd is nonzero here, unlike every other row.
  int32_t mail = doc.FindOrAdd("mailto:someone@host", 12);
  int32_t img = doc.FindOrAdd("http://host/i.gif", 0);
  // Two rows whose URLs differ only in a space and an underscore.
  doc.FindOrAdd("http://host/a b.htm", 0);
  doc.FindOrAdd("http://host/a_b.htm", 0);
  ASSERT_TRUE(doc.SetRedirect(a, c));
  doc.SetPageIdentity(c, 2048, 99);
  // A size that does not fit in 32 bits and a negative checksum.
  doc.SetPageIdentity(big, int64_t(1) << 33, -5);
  DPage* pc = doc.pages.Page(c);
  pc->modified = 1700000000;
  pc->runStamp = 5;
  pc->flags = 0x1D;
  pc->content = std::make_unique<DPageContent>();
  pc->content->title = DString("Seite C");
  pc->content->links.Add(std::make_unique<DLinkEntry>(b, LinkType::Hyperlink, "_blank"));
  pc->content->links.Add(std::make_unique<DLinkEntry>(mail, LinkType::Mail));
  // A link with no page (-1) that names the image map "karte" added below.
  pc->content->links.Add(std::make_unique<DLinkEntry>(-1, LinkType::MapUse, "karte"));
  pc->content->frameSet = std::make_unique<DFrameSet>();
  pc->content->frameSet->Add(b, "links");
  pc->content->frameSet->Add(img, "rechts");
  auto* map = pc->content->maps.Add(std::make_unique<DImageMap>());
  map->name = DString("karte");
  map->links.Add(std::make_unique<DLinkEntry>(img, LinkType::Hyperlink, "oben"));
  DPage* pb = doc.pages.Page(b);
  // Empty content, as opposed to none, must survive the round trip.
  pb->content = std::make_unique<DPageContent>();  // empty content

  DLinkNode* n1 = r->AddChild(a);
  n1->ownTitle = DString("Eigener Titel");
  n1->comment = DString("Kommentar");
  n1->flags = 0x1FFF;
  n1->baseFlag = true;
  DLinkNode* n2 = n1->AddChild(b);
  n2->flags = 0x1000 | 0x08;
  DLinkNode* n3 = n2->AddChild(big);
  // A category set by hand, not taken from the rule table.
  n3->category = 6;
  r->AddChild(mail);
  r2->AddChild(img);
  pn->AddChild(c);
}

// Saves with a version record, checks the header and which text is left out, loads into a new
// document, compares everything, checks the rebuilt indexes, then saves again.
TEST(RoundTrip, EveryClassAndMember) {
  C_ProjectDoc doc;
  Fill(doc);
  ASSERT_FALSE(HasFailure());
  DVersionRecord version{DString("Orvalis"), 100};
  DWriter w;
  std::string bytes = w.SaveToMemory(doc, &version);
  // rfind with position 0 succeeds only when the bytes start with the header.
  ASSERT_EQ(bytes.rfind("Orvalis 1.0 HDM 1.0", 0), 0u);
  EXPECT_EQ(bytes.find("orvalis-never-written"), std::string::npos) << "the path is never stored";
  EXPECT_EQ(bytes.find("not stored"), std::string::npos) << "member 1187 is never stored";

  C_ProjectDoc back;
  DReader r;
  ASSERT_TRUE(r.LoadFromMemory(back, bytes)) << r.ErrorText().str();

  EXPECT_EQ(back.baseFlag, doc.baseFlag);
  EXPECT_EQ(back.description, doc.description);
  EXPECT_EQ(back.runNumber, doc.runNumber);
  EXPECT_EQ(back.title, doc.title);
  EXPECT_EQ(back.folderText, doc.folderText);
  EXPECT_EQ(back.text1187.str(), "");
  EXPECT_EQ(back.pages.QueryCounter(), doc.pages.QueryCounter());
  EXPECT_EQ(back.folderMode, doc.folderMode);
  EXPECT_EQ(back.updateMapPages, doc.updateMapPages);
  EXPECT_EQ(back.browsedByBanner, doc.browsedByBanner);
  EXPECT_EQ(back.linkMode, doc.linkMode);
  // The path is not stored, so the loaded document has none.
  EXPECT_EQ(back.Path().str(), "");

  ASSERT_EQ(back.pages.Size(), doc.pages.Size());
  for (int32_t i = 0; i < int32_t(doc.pages.Size()); ++i) ExpectSamePage(*doc.pages.Page(i), *back.pages.Page(i));
  ExpectSameNode(doc.Root(), back.Root());

  // The model around the stored members is rebuilt.
  ASSERT_NE(back.PagesNode(), nullptr);
  EXPECT_EQ(back.PagesNode()->id, doc.PagesNode()->id);
  for (DProjectNode* n : {static_cast<DProjectNode*>(&doc.Root()), static_cast<DProjectNode*>(doc.PagesNode())})
    EXPECT_NE(back.NodeById(n->id), nullptr);
  // Only one research is listed here. The one inside the folder is reached by position: the folder
  // comes after the pages node, and the research after the note.
  std::vector<DResearch*> researches = back.Researches();
  ASSERT_EQ(researches.size(), 1u);
  int32_t c = back.Find("http://host/dir/c.htm");
  DResearch* inFolder = static_cast<DResearch*>(back.Root().children[1]->children[1].get());
  // The index is rebuilt with redirects: n1 stands for the directory page, which redirects to c.
  EXPECT_NE(back.NodeFor(*inFolder, c), nullptr) << "through the redirect of the directory page";
  // The identity index of the pages node is rebuilt too: c's size 2048 and checksum 99 lead to its
  // one child.
  EXPECT_EQ(back.NodeWithIdentity(*back.PagesNode(), 2048, 99), back.PagesNode()->children[0].get());
  // Find matches the URL regardless of letter case.
  EXPECT_EQ(back.Find("HTTP://HOST/DIR/C.HTM"), c);

  // New nodes do not take stored numbers.
  DLinkNode* fresh = back.PagesNode()->AddChild(c);
  // If the new number clashed with a loaded one, the lookup would not return fresh.
  EXPECT_EQ(back.NodeById(fresh->id), fresh);
  // The node is deleted again so the re-save below can match the original bytes.
  back.DeleteNode(fresh);

  // Saving what was read gives the same bytes.
  DWriter w2;
  // Saving what was read gives exactly the same bytes.
  EXPECT_EQ(w2.SaveToMemory(back, &version), bytes);
}

TEST(RoundTrip, DamagedReferencesAreRepaired) {
  // Rows that redirect in a circle and nodes that share a number or name a
  // page that does not exist.
  C_ProjectDoc doc;
  doc.afterLoad(0);
  int32_t a = doc.FindOrAdd("http://h/a.htm", 0);
  int32_t b = doc.FindOrAdd("http://h/b.htm", 0);
  // The redirects are written straight into the rows, not through SetRedirect.
  doc.pages.Page(a)->redirect = b;
  doc.pages.Page(b)->redirect = a;  // only a damaged file can hold this
  DResearch* r = doc.AddResearch();
  r->store.writePlaceholders = false;
  DLinkNode* n1 = r->AddChild(a);
  DLinkNode* n2 = r->AddChild(b);
  DLinkNode* n3 = r->AddChild(b);
  // Page 1000 has no row, and n2 is given n1's number.
  n3->page = 1000;
  n2->id = n1->id;
  DWriter w;
  // Saved without a version record.
  std::string bytes = w.SaveToMemory(doc);

  C_ProjectDoc back;
  DReader rd;
  ASSERT_TRUE(rd.LoadFromMemory(back, bytes)) << rd.ErrorText().str();
  // On load the redirect cycle is broken, so at least one of the two rows no longer redirects and
  // a's chain has an end.
  EXPECT_NE(back.FinalPage(a), -1);
  EXPECT_TRUE(back.pages.Page(a)->redirect == -1 || back.pages.Page(b)->redirect == -1);
  DResearch* r2 = back.Researches()[0];
  ASSERT_EQ(r2->children.size(), 3u);
  // The shared number is split again, and each node is found under its own number.
  EXPECT_NE(r2->children[0]->id, r2->children[1]->id);
  EXPECT_EQ(back.NodeById(r2->children[0]->id), r2->children[0].get());
  EXPECT_EQ(back.NodeById(r2->children[1]->id), r2->children[1].get());
  // A node whose page has no row stays in the tree but not in the index, while a tree walk still
  // matches its raw page number.
  EXPECT_EQ(back.NodeFor(*r2, 1000), nullptr);
  EXPECT_EQ(r2->FindPage(1000), r2->children[2].get()) << "the walk still finds its own number";
}

}  // namespace
