// The analysis result of an HTML page: title, links in document order, the
// frame set and the image maps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/arrays.h"
#include "base/dstring.h"
#include "storage/dobject.h"

constexpr int32_t kClassPageContent = 1090;
constexpr int32_t kClassLinkEntry = 1091;
constexpr int32_t kClassFrameSet = 1092;
constexpr int32_t kClassImageMap = 1093;

// Stored as numbers.
enum class LinkType : int32_t {
  None = 0,
  Hyperlink = 1,    // href of a and area
  InlineFrame = 2,  // src of iframe
  Frame = 3,        // src of frame
  Embedded = 4,     // images, style sheets, scripts, sounds, objects, applets
  Mail = 5,         // mailto address
  MapUse = 6,       // usemap of an image
  Refresh = 7,      // target of a meta refresh
};

// One link: target page (-1 when the link has no page), type and a text
// (target frame name, frame name or map name).
class DLinkEntry : public DObject {
 public:
  DLinkEntry() = default;
  DLinkEntry(int32_t page, LinkType type, std::string_view text = {})
      : page(page), type(int32_t(type)), text(text) {}
  int32_t classId() const override { return kClassLinkEntry; }
  void exchange(DExchange& ex) override;
  LinkType Type() const { return LinkType(type); }

  int32_t page = -1;
  int32_t type = 0;
  DString text;
};

// The frames of a frameset page: page numbers with the frame names.
class DFrameSet : public DObject {
 public:
  int32_t classId() const override { return kClassFrameSet; }
  void exchange(DExchange& ex) override;
  void Add(int32_t page, std::string_view name);
  bool Contains(int32_t page) const;

  DPtrArray<DLinkEntry> frames;  // type Frame, text = frame name
};

class DImageMap : public DObject {
 public:
  int32_t classId() const override { return kClassImageMap; }
  void exchange(DExchange& ex) override;

  DString name;
  DPtrArray<DLinkEntry> links;
};

class DPageContent : public DObject {
 public:
  int32_t classId() const override { return kClassPageContent; }
  void exchange(DExchange& ex) override;

  // The first entry for the page, or null.
  DLinkEntry* FindLink(int32_t page) const;
  DImageMap* FindMap(std::string_view name) const;
  // Calls f with every page number the content names (links, frames, map
  // areas); f may change the number it is given.
  void ForEachPage(const std::function<void(int32_t&)>& f);

  DString title;
  DPtrArray<DLinkEntry> links;
  std::unique_ptr<DFrameSet> frameSet;
  DPtrArray<DImageMap> maps;
};
