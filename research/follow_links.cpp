// DCrawl::FollowLinks: the links of a fetched page become child nodes and
// page jobs (hyperlinks, within the depth and server rules), frame jobs and
// embedded-file jobs.
#include "base/arrays.h"
#include "research/crawl_control.h"
#include "research/page_analyser.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "web/url.h"

void DCrawl::FollowLinks(DCrawlNode& node, const DPtrArray<DLinkEntry>& links, bool startNow) {
  DResearchBase* r = node.Research();
  if (!r) return;
  const int32_t nodeId = node.id;
  // Entries are copied first: following may add rows and replace contents.
  struct Link {
    int32_t page;
    LinkType type;
    DString text;
  };
  std::vector<Link> list;
  list.reserve(links.Size());
  for (const auto& e : links) list.push_back({e->page, e->Type(), e->text});

  // Only a page that came from a local file may lead to local files (the
  // analyser enters no others; a project written before may hold some).
  Url u;
  bool localSource = true;
  if (const DLinkNode* self = node.AsLink())
    if (const DPage* own = doc.pages.Page(doc.FinalPage(self->page))) {
      u.Parse(own->url.view());
      localSource = u.Kind == UrlKind::File;
    }

  for (const Link& e : list) {
    if (doc.NodeById(nodeId) != &node) return;  // the node went away
    if (!localSource && e.page >= 0) {
      const DPage* target = doc.pages.Page(e.page);
      if (!target) continue;
      u.Parse(target->url.view());
      if (u.Kind == UrlKind::File) continue;
    }
    switch (e.type) {
      case LinkType::Hyperlink: {
        if (startNow || e.page < 0 || !node.MayFollowLinks() || doc.NodeFor(*r, e.page) ||
            node.Has(kNodeOtherServer))
          break;
        const DPage* target = doc.pages.Page(e.page);
        if (!target) break;
        u.Parse(target->url.view());
        bool other = false;
        if (u.Kind == UrlKind::Http || u.Kind == UrlKind::File) {
          DServerTable* servers = r->Servers();
          if (!servers || r->classId() != kClassResearch) break;
          const int32_t mode = servers->ModeOf(ServerKeyOf(u).view());
          if (mode == 0) {
            other = false;
          } else if ((mode == 1 || mode == -1) && node.Has(kNodeFollowOther)) {
            other = true;
          } else {
            if (doc.linkMode == 1 && r->store.WritesPlaceholders()) site.WriteSubstitutePage(e.page, nullptr);
            break;
          }
        } else if (u.Kind != UrlKind::Relative) {
          break;
        }
        if (DLinkNode* self = node.AsLink()) {
          const DPage* own = doc.pages.Page(doc.FinalPage(self->page));
          if (own && own->content && own->content->frameSet && own->content->frameSet->Contains(e.page)) break;
        }
        DLinkNode* child = doc.AddChild(node, e.page);
        if (!child) break;
        child->Set(kNodeOtherServer, other);
        QueuePageJob(*child, false);
        break;
      }
      case LinkType::Embedded:
        if (r->store.storePages && e.page >= 0) QueueEmbeddedJob(e.page, node, startNow);
        break;
      case LinkType::MapUse: {
        if (e.page >= 0) break;
        const DLinkNode* self = node.AsLink();
        const DPage* own = self ? doc.pages.Page(doc.FinalPage(self->page)) : nullptr;
        if (!own || !own->content) break;
        if (const DImageMap* map = own->content->FindMap(e.text.view())) FollowLinks(node, map->links, false);
        break;
      }
      case LinkType::Frame:
      case LinkType::InlineFrame:
      case LinkType::Refresh:
        if (e.page >= 0) QueueFrameJob(e.page, node, startNow);
        break;
      default:
        break;
    }
  }
}
