// What the browser view shows when the user opens a page node, and which
// node an address shown by the view belongs to. Both work on the model only;
// the view acts on the result.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/dstring.h"
#include "base/message_table.h"

class C_ProjectDoc;
class DLinkNode;
class DProjectNode;

struct ViewOptions {
  bool localView = false;  // view mode 2: the local copies
  bool frames = false;     // show a frame page inside its frameset
};

struct NodeView {
  enum class Kind {
    None,      // nothing to show
    Address,   // navigate to address
    Frameset,  // navigate to address, then frameAddress into the frame named frame
    Html,      // show html; address is the same as an "about:" address
  };
  Kind kind = Kind::None;
  int32_t page = -1;  // the page shown (the node's final page, or the frameset's)
  DString address;
  DString frame;
  DString frameAddress;
  DString html;
};

// Marks the node visited (flag 0x08 set, 0x04 cleared), calls openNow (which
// lets a queued node be fetched at once), and decides what the view shows:
// the page at its address for the view (inside the nearest frameset above it
// when the frames option is on), a one-link page for an archive, sound,
// video or program file without content, or text 1026 with the file name
// when a local file cannot be opened.
NodeView OpenNode(C_ProjectDoc& doc, DLinkNode& node, const ViewOptions& options,
                  const std::function<void(DLinkNode&)>& openNow = {},
                  const DMessageTable& messages = DMessageTable::Global());

// The node an address shown by the view belongs to, searched in tree order
// after start (from the beginning when start is null): for a local file
// inside the project folder, the first node of the stored page, the root
// for the overview page, the research of a research page; for an http
// address, the first node of its page. Null for anything else.
DProjectNode* NodeForAddress(C_ProjectDoc& doc, std::string_view address, const DProjectNode* start = nullptr);
