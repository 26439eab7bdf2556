/*
 * Maps project nodes to Qt model indexes by storing each node pointer as the index's internal
 * pointer, with the invalid index standing for the document root, so index, parent and rowCount
 * read the node tree directly. Data derives captions, cached icons, fonts, colours and tooltips
 * from node flags, the page table and a per-node cache of page file states. Project events become
 * row insert, change and remove notifications. A removal is opened in NodeRemoving and closed by
 * the next event or by a zero-delay timer.
 */
#include "ui/qt/research_tree_model.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "research/file_category.h"
#include "research/page.h"
#include "research/project_node.h"
#include "site/page_state.h"

namespace {

QString Text(const DString& s) { return QString::fromUtf8(s.c_str()); }

// Row of node in its parent; nodes are mostly appended, so the last child is
// tried first.
int RowOf(const DProjectNode& node) {
  if (!node.parent) return 0;
  const auto& c = node.parent->children;
  // Checking the last child first avoids the IndexInParent search for a freshly appended node.
  if (!c.empty() && c.back().get() == &node) return int(c.size() - 1);
  return node.IndexInParent();
}

const char* ThemeName(int32_t category) {
  switch (FileCategory(category)) {
    case FileCategory::Html: return "text-html";
    case FileCategory::Image: return "image-x-generic";
    case FileCategory::Text: return "text-x-generic";
    case FileCategory::Archive: return "package-x-generic";
    case FileCategory::Sound: return "audio-x-generic";
    case FileCategory::Video: return "video-x-generic";
    case FileCategory::Program: return "application-x-executable";
    case FileCategory::Mail: return "mail-message";
    default: return "text-x-generic";
  }
}

QColor CategoryColour(int32_t category) {
  switch (FileCategory(category)) {
    case FileCategory::Html: return QColor(60, 110, 180);
    case FileCategory::Image: return QColor(60, 150, 80);
    case FileCategory::Archive: return QColor(150, 110, 50);
    case FileCategory::Sound:
    case FileCategory::Video: return QColor(140, 70, 150);
    case FileCategory::Program: return QColor(170, 60, 60);
    default: return QColor(120, 120, 120);
  }
}

// The category's icon with a mark for the view state: a green dot while the
// transfer runs, a grey ring while queued, a tick once finished in this run.
QIcon MakeIcon(int32_t category, int32_t viewState, bool folder) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The theme icon is used when present; otherwise a plain coloured shape is drawn in its place.
  const QIcon base = folder ? QIcon::fromTheme("folder") : QIcon::fromTheme(ThemeName(category));
  if (!base.isNull()) {
    base.paint(&p, 0, 0, 16, 16);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(folder ? QColor(210, 170, 60) : CategoryColour(category));
    if (folder)
      p.drawRoundedRect(1, 3, 14, 11, 2, 2);
    else
      p.drawRect(3, 1, 10, 14);
  }
  switch (NodeViewState(viewState)) {
    case NodeViewState::Running:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(30, 180, 30));
      p.drawEllipse(QRectF(9, 9, 7, 7));
      break;
    case NodeViewState::Queued:
      p.setPen(QPen(QColor(110, 110, 110), 1.5));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(9.5, 9.5, 6, 6));
      break;
    case NodeViewState::Finished:
      p.setPen(QPen(QColor(20, 120, 20), 2));
      p.drawLine(QPointF(9, 12), QPointF(11, 14));
      p.drawLine(QPointF(11, 14), QPointF(15, 9));
      break;
    default: break;
  }
  return QIcon(pm);
}

}  // namespace

void ResearchTreeModel::SetDocument(C_ProjectDoc* doc) {
  FinishRemoval();
  beginResetModel();
  doc_ = doc;
  fileStates_.clear();
  endResetModel();
}

DProjectNode* ResearchTreeModel::NodeAt(const QModelIndex& index) const {
  // The invalid index is the root, which has no row of its own; with no document there is no root.
  if (!index.isValid()) return doc_ ? &doc_->Root() : nullptr;
  return static_cast<DProjectNode*>(index.internalPointer());
}

QModelIndex ResearchTreeModel::IndexOf(DProjectNode* node) const {
  // Root and parentless nodes have no row, so they map to the invalid index, the reverse of
  // NodeAt.
  if (!doc_ || !node || node == &doc_->Root() || !node->parent) return {};
  return createIndex(RowOf(*node), 0, node);
}

QModelIndex ResearchTreeModel::index(int row, int column, const QModelIndex& parent) const {
  DProjectNode* p = NodeAt(parent);
  // Only column 0 exists, and a row outside the parent's children gives an invalid index.
  if (!p || column != 0 || row < 0 || size_t(row) >= p->children.size()) return {};
  return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex ResearchTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  return IndexOf(NodeAt(child)->parent);
}

int ResearchTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column-0 items have children, as Qt expects of tree models.
  if (parent.column() > 0) return 0;
  DProjectNode* p = NodeAt(parent);
  return p ? int(p->children.size()) : 0;
}

QString ResearchTreeModel::Caption(DProjectNode& node) const {
  switch (node.classId()) {
    case kClassResearch: {
      auto& r = static_cast<DResearch&>(node);
      // A research with an empty name is captioned by its start address.
      return Text(r.name.IsEmpty() ? r.startUrl : r.name);
    }
    case kClassNoteNode: return Text(static_cast<DNoteNode&>(node).name).trimmed();
    case kClassPagesNode: return tr("Einzelne Seiten");
    case kClassFolderNode: return tr("Ordner");
    default: break;
  }
  DLinkNode* link = node.AsLink();
  if (!link) return {};
  // An own title wins when it is flagged and not empty; after that come the page's title and then
  // its address.
  if (link->Has(kNodeOwnTitle) && !link->ownTitle.IsEmpty()) return Text(link->ownTitle);
  const DPage* page = doc_->pages.Page(link->page);
  if (!page) return tr("(ohne Seite)");
  const DString& title = page->Title();
  return Text(title.IsEmpty() ? page->url : title);
}

QIcon ResearchTreeModel::Icon(DProjectNode& node) const {
  int32_t category = 0;
  int32_t state = 0;
  // Every class other than link and note nodes is drawn as a folder.
  const bool folder = node.classId() != kClassLinkNode && node.classId() != kClassNoteNode;
  if (DCrawlNode* c = node.AsCrawl()) state = c->viewState;
  if (DLinkNode* l = node.AsLink()) category = l->category;
  // Category, view state and folder flag are packed into one cache key: category 2, state 1 and no
  // folder give 512 + 2 + 0 = 514. Keys stay distinct while the state is below 128.
  const int64_t key = (int64_t(category) << 8) | (int64_t(state) << 1) | (folder ? 1 : 0);
  auto it = icons_.find(key);
  if (it == icons_.end()) it = icons_.emplace(key, MakeIcon(category, state, folder)).first;
  return it->second;
}

int32_t ResearchTreeModel::FailedState(const DLinkNode& node) const {
  auto it = fileStates_.find(node.id);
  if (it != fileStates_.end()) return it->second;
  int32_t state = int32_t(PageState::None);
  const DPage* page = doc_->pages.Page(node.page);
  // The state is read from the page's local file only when the page has a local path. The result,
  // None included, is cached by node id until NodeChanged or SetDocument drops it.
  if (page && !page->localPath.IsEmpty()) state = int32_t(ReadPageState(doc_->LocalFileName(node.page).view()));
  fileStates_[node.id] = state;
  return state;
}

QStringList ResearchTreeModel::StateTexts(DProjectNode& node) const {
  QStringList out;
  DLinkNode* link = node.AsLink();
  if (!link) return out;
  if (link->Has(kNodeNew)) out << tr("neu");
  if (link->Has(kNodeVisited)) out << tr("besucht");
  const DPage* page = doc_->pages.Page(link->page);
  // A changed page is reported only for a node not marked new, the same rule the foreground colour
  // follows.
  if (page && (page->flags & kPageChanged) && !link->Has(kNodeNew)) out << tr("geändert");
  if (link->Has(kNodeOtherServer)) out << tr("anderer Server");
  if (link->Has(kNodeQueued)) out << tr("in der Warteschlange");
  switch (PageState(FailedState(*link))) {
    case PageState::Missing: out << tr("fehlgeschlagen: die Seite wurde nicht gefunden"); break;
    case PageState::Filtered: out << tr("nicht geladen: von den Regeln ausgeschlossen"); break;
    case PageState::Available: out << tr("nicht geladen: nur als verfügbar vermerkt"); break;
    default: break;
  }
  return out;
}

QVariant ResearchTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !doc_) return {};
  DProjectNode& node = *NodeAt(index);
  DLinkNode* link = node.AsLink();
  switch (role) {
    case Qt::DisplayRole: return Caption(node);
    case Qt::DecorationRole: return Icon(node);
    case Qt::ToolTipRole: {
      QString tip;
      if (link)
        if (const DPage* page = doc_->pages.Page(link->page)) tip = Text(page->url);
      const QStringList states = StateTexts(node);
      // The tooltip is the page address, then the state texts joined by commas on a second line;
      // either part may be absent.
      if (!states.isEmpty()) tip += (tip.isEmpty() ? "" : "\n") + states.join(", ");
      return tip;
    }
    case Qt::FontRole: {
      // Among non-link nodes only researches are bold; other containers get the default font.
      if (!link) return node.classId() == kClassResearch ? QVariant(QFont(QString(), -1, QFont::Bold)) : QVariant();
      QFont f;
      f.setBold(link->Has(kNodeNew));
      f.setItalic(link->Has(kNodeOtherServer));
      return f;
    }
    case Qt::ForegroundRole: {
      if (!link) return {};
      // Colours follow a priority: a missing page is red, then filtered, available-only or queued
      // is grey, then changed is orange, then visited is purple.
      const PageState s = PageState(FailedState(*link));
      if (s == PageState::Missing) return QColor(190, 30, 30);
      if (s == PageState::Filtered || s == PageState::Available || link->Has(kNodeQueued)) return QColor(120, 120, 120);
      const DPage* page = doc_->pages.Page(link->page);
      // Changed since the user last opened it (a new node is all news).
      if (page && (page->flags & kPageChanged) && !link->Has(kNodeNew)) return QColor(170, 90, 0);
      if (link->Has(kNodeVisited)) return QColor(100, 40, 140);
      return {};
    }
    default: return {};
  }
}

void ResearchTreeModel::FinishRemoval() {
  // Closes at most one open removal. Every event handler and SetDocument call this first, so Qt's
  // begin and end calls never nest.
  if (!removing_) return;
  removing_ = false;
  endRemoveRows();
}

void ResearchTreeModel::NodeInserted(DProjectNode& node) {
  FinishRemoval();
  if (!doc_ || !node.parent) return;
  // The node is in its parent already: announce the row after the fact.
  const int row = RowOf(node);
  // Begin and end follow each other directly because the node is already attached; views then
  // query the new row.
  beginInsertRows(IndexOf(node.parent), row, row);
  endInsertRows();
}

void ResearchTreeModel::NodeChanged(DProjectNode& node) {
  FinishRemoval();
  if (!doc_) return;
  // Dropping the cached file state makes the next data call read it again.
  fileStates_.erase(node.id);
  const QModelIndex i = IndexOf(&node);
  if (i.isValid()) emit dataChanged(i, i);
}

void ResearchTreeModel::NodeRemoving(DProjectNode& node) {
  FinishRemoval();
  if (!doc_ || !node.parent) return;
  const int row = RowOf(node);
  // Begin runs while the node still sits at row, so views see it at its old position.
  beginRemoveRows(IndexOf(node.parent), row, row);
  // The flag marks the open removal so that it ends exactly once, from a later event or from the
  // zero-delay timer; a timer that finds it already ended does nothing.
  removing_ = true;
  // The node leaves its parent right after this call; the rows are final
  // once control is back in the event loop.
  QTimer::singleShot(0, this, [this] { FinishRemoval(); });
}
