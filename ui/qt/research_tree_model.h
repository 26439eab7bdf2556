// ResearchTreeModel: the project's tree (folders, notes, researches and their
// page nodes) as a Qt item model. It follows the project's events, so a run
// that adds or changes nodes updates the rows it touches without resetting
// the model.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <unordered_map>

#include "research/project_doc.h"

class ResearchTreeModel : public QAbstractItemModel, public DProjectEvents {
  Q_OBJECT
 public:
  explicit ResearchTreeModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

  // Shows doc's tree (null: an empty tree). The model does not own it; the
  // caller routes the document's events here.
  void SetDocument(C_ProjectDoc* doc);
  C_ProjectDoc* Document() const { return doc_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  QVariant data(const QModelIndex& index, int role) const override;

  DProjectNode* NodeAt(const QModelIndex& index) const;
  QModelIndex IndexOf(DProjectNode* node) const;

  // The texts a user reads about a node's state: "neu", "besucht", ...
  QStringList StateTexts(DProjectNode& node) const;

  // Project events.
  void NodeInserted(DProjectNode& node) override;
  void NodeChanged(DProjectNode& node) override;
  void NodeRemoving(DProjectNode& node) override;

 private:
  void FinishRemoval();
  QString Caption(DProjectNode& node) const;
  QIcon Icon(DProjectNode& node) const;
  int32_t FailedState(const DLinkNode& node) const;

  C_ProjectDoc* doc_ = nullptr;
  bool removing_ = false;
  mutable std::unordered_map<int64_t, QIcon> icons_;
  mutable std::unordered_map<int32_t, int32_t> fileStates_;  // by node id
};
