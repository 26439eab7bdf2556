// SiteProjectEvents: the project's events as the site writer takes them. A
// new page node that needs a substitute page gets it; every event is also
// passed on to the listener given (the views), when there is one.
#pragma once

#include "base/message_table.h"
#include "research/project_doc.h"
#include "site/res_file_table.h"

class SiteProjectEvents : public DProjectEvents {
 public:
  explicit SiteProjectEvents(DProjectEvents* next = nullptr, ResFileTable& res = ResFileTable::Global(),
                             const DMessageTable& messages = DMessageTable::Global())
      : next_(next), res_(res), messages_(messages) {}

  void NodeInserted(DProjectNode& node) override {
    if (next_) next_->NodeInserted(node);
  }
  void NodeChanged(DProjectNode& node) override {
    if (next_) next_->NodeChanged(node);
  }
  void NodeRemoving(DProjectNode& node) override {
    if (next_) next_->NodeRemoving(node);
  }
  void WriteSubstitute(C_ProjectDoc& doc, int32_t page, DLinkNode* node) override;

 private:
  DProjectEvents* next_;
  ResFileTable& res_;
  const DMessageTable& messages_;
};
