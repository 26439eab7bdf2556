/*
 * Reads and writes a page's analysed content (title, links, optional frame set, image maps)
 * through DExchange, and offers linear lookups over it; ForEachPage hands out page numbers by
 * reference so that callers can renumber them in place.
 */
#include "research/page_content.h"

#include "storage/dexchange.h"

void DLinkEntry::exchange(DExchange& ex) {
  ex.Number(page, 1044, kMaskPersist);
  ex.Int32(type, 1255, kMaskPersist);
  ex.String(text, 1256, kMaskPersist);
}

void DFrameSet::exchange(DExchange& ex) { ex.Container(frames, kMaskPersist); }

void DFrameSet::Add(int32_t page, std::string_view name) {
  frames.Add(std::make_unique<DLinkEntry>(page, LinkType::Frame, name));
}

bool DFrameSet::Contains(int32_t page) const {
  for (const auto& f : frames)
    if (f->page == page) return true;
  return false;
}

void DImageMap::exchange(DExchange& ex) {
  ex.String(name, 1072, kMaskPersist);
  ex.Container(links, kMaskPersist);
}

void DPageContent::exchange(DExchange& ex) {
  ex.String(title, 1043, kMaskPersist);
  ex.Container(links, kMaskPersist);
  // The frame set may be absent, so it goes through OptionalObject with its class id rather than
  // as a plain member.
  ex.OptionalObject(frameSet, kClassFrameSet, kMaskPersist);
  ex.Container(maps, kMaskPersist);
}

DLinkEntry* DPageContent::FindLink(int32_t page) const {
  for (const auto& l : links)
    if (l->page == page) return l.get();
  return nullptr;
}

DImageMap* DPageContent::FindMap(std::string_view name) const {
  for (const auto& m : maps)
    if (m->name == name) return m.get();
  return nullptr;
}

// Visits links, then frames, then each map's links; Compact uses this to turn removed pages into
// -1.
void DPageContent::ForEachPage(const std::function<void(int32_t&)>& f) {
  for (auto& l : links) f(l->page);
  if (frameSet)
    for (auto& fr : frameSet->frames) f(fr->page);
  for (auto& m : maps)
    for (auto& l : m->links) f(l->page);
}
