#include "research/page_table.h"

#include "platform/file_system.h"
#include "research/file_category.h"
#include "research/file_name_chars.h"
#include "storage/dexchange.h"
#include "web/url.h"

namespace {

bool HasLocalPathRule(UrlKind k) {
  return k == UrlKind::File || k == UrlKind::Http || k == UrlKind::Ftp;
}

constexpr uint32_t kLoadFactor = 3;

size_t BucketsFor(size_t rows) { return 6 * rows + 10; }

}  // namespace

uint32_t HashNoCase(std::string_view text) {
  uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= uint8_t(AsciiLower(c));
    h *= 16777619u;
  }
  return h;
}

DString LocalNameOf(const Url& url, int32_t n) {
  DString out;
  if (HasLocalPathRule(url.Kind)) {
    DString path;
    url.LocalPath(path, n);
    if (path.IsEmpty() || path[path.Size() - 1] == '/') path.Append("_index.htm");
    // Every byte of a name goes through the file-name table; "/" separates.
    for (char c : path.view()) out.AppendBulk(c == '/' ? '\\' : FileNameChar(uint8_t(c)));
    return out;
  }
  // Any other address keeps its text, as one file name: separators and other
  // bytes unsafe in a name become "_", so it cannot leave the project folder.
  for (char c : url.Input.view()) out.AppendBulk(FileNameChar(uint8_t(c)));
  if (out.IsEmpty() || out == "." || out == "..") out = DString("_");
  if (out.Size() > Url::kMaxComponent - 16) {
    // Too long for one file name: a readable prefix and a hash of the text.
    static constexpr char kHex[] = "0123456789ABCDEF";
    const uint32_t h = HashNoCase(url.Input.view());
    out.Truncate(120);
    out.AppendBulk('~');
    for (int shift = 28; shift >= 0; shift -= 4) out.AppendBulk(kHex[(h >> shift) & 15]);
  }
  if (n >= 1) {
    out.Append('_');
    out.AppendNumber(n);
  }
  return out;
}

DPageTable::DPageTable()
    : heads_(BucketsFor(0)), pathHeads_(BucketsFor(0), -1), scratch_(std::make_unique<Url>()),
      parse_(std::make_unique<Url>()) {}

DPageTable::~DPageTable() = default;

void DPageTable::exchange(DExchange& ex) {
  rowCountMember_ = int32_t(rows_.Size());
  ex.Int32(rowCountMember_, 4, kMaskUiOnly);
  ex.Container(rows_, kMaskPersist);
}

void DPageTable::afterLoad(int32_t arg) {
  if (arg == 1) Rebuild();
}

int32_t DPageTable::Find(std::string_view url) const {
  if (rows_.IsEmpty()) return -1;
  uint32_t h = HashNoCase(url);
  const Head* at = &heads_[h % heads_.size()];
  while (at->first.row >= 0) {
    if (KeyEquals(at->first, h, url)) return at->first.row;
    if (at->next < 0) break;
    at = &links_[size_t(at->next)];
  }
  return -1;
}

int32_t DPageTable::FindLocalPath(std::string_view path) const {
  if (pathEntries_ == 0) return -1;
  uint32_t h = HashNoCase(path);
  for (int32_t i = pathHeads_[h % pathHeads_.size()]; i >= 0; i = pathNext_[size_t(i)])
    if (pathHash_[size_t(i)] == h && EqualsNoCase(rows_[size_t(i)]->localPath.view(), path))
      return i;
  return -1;
}

void DPageTable::PushFront(int32_t number, uint32_t hash) {
  std::string_view url = rows_[size_t(number)]->url.view();
  Entry e{number, hash, uint32_t(url.size()), keys_.size()};
  keys_.insert(keys_.end(), url.begin(), url.end());
  Head& head = heads_[hash % heads_.size()];
  // A row's link holds its own entry and the row after it; the head is a
  // copy of its first row's link.
  Head link{e, head.first.row};
  links_[size_t(number)] = link;
  head = link;
}

void DPageTable::AddToUrlIndex(int32_t number) {
  if (links_.size() <= size_t(number)) links_.resize(size_t(number) + 1);
  PushFront(number, HashNoCase(rows_[size_t(number)]->url.view()));
  // Rebuilt with 6 x rows + 10 buckets once it holds three entries a bucket.
  if (rows_.Size() >= kLoadFactor * heads_.size()) RebuildUrlIndex(true);
}

void DPageTable::RebuildUrlIndex(bool reuseHashes) {
  std::vector<uint32_t> hashes(rows_.Size());
  for (size_t i = 0; i < rows_.Size(); ++i)
    hashes[i] = reuseHashes && i < links_.size() && links_[i].first.row == int32_t(i)
                    ? links_[i].first.hash
                    : HashNoCase(rows_[i]->url.view());
  heads_.assign(BucketsFor(rows_.Size()), Head{});
  links_.assign(rows_.Size(), Head{});
  keys_.clear();
  // Entered from the last row to the first, so that a chain holds rows in
  // their order and the first row of equal URLs is found first.
  for (size_t i = rows_.Size(); i-- > 0;) PushFront(int32_t(i), hashes[i]);
}

void DPageTable::AddToPathIndex(int32_t number) {
  DPage& p = *rows_[size_t(number)];
  if (pathNext_.size() < rows_.Size()) {
    pathNext_.resize(rows_.Size(), -1);
    pathHash_.resize(rows_.Size(), 0);
  }
  uint32_t h = HashNoCase(p.localPath.view());
  pathHash_[size_t(number)] = h;
  size_t b = h % pathHeads_.size();
  pathNext_[size_t(number)] = pathHeads_[b];
  pathHeads_[b] = number;
  ++pathEntries_;
  if (pathEntries_ >= kLoadFactor * pathHeads_.size()) {
    // Re-enter the owners into more buckets.
    std::vector<int32_t> owners;
    owners.reserve(pathEntries_);
    for (int32_t head : pathHeads_)
      for (int32_t i = head; i >= 0; i = pathNext_[size_t(i)]) owners.push_back(i);
    pathHeads_.assign(BucketsFor(rows_.Size()), -1);
    for (int32_t i : owners) {
      size_t b2 = pathHash_[size_t(i)] % pathHeads_.size();
      pathNext_[size_t(i)] = pathHeads_[b2];
      pathHeads_[b2] = i;
    }
  }
}

void DPageTable::RebuildPathIndex() {
  pathHeads_.assign(BucketsFor(rows_.Size()), -1);
  pathNext_.assign(rows_.Size(), -1);
  pathHash_.assign(rows_.Size(), 0);
  pathEntries_ = 0;
  for (size_t i = 0; i < rows_.Size(); ++i)
    if (FindLocalPath(rows_[i]->localPath.view()) < 0) AddToPathIndex(int32_t(i));
}

int32_t StableQueryNumber(std::string_view url, uint32_t attempt) {
  uint32_t h = HashNoCase(url);
  // Mix in the attempt, so that a second try gives an unrelated number.
  h ^= attempt * 0x9E3779B9u;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  return int32_t(h % uint32_t(kMaxQueryNumber)) + 1;
}

void DPageTable::CountQueryNumber(int32_t n) {
  if (n >= queryCounter_) queryCounter_ = n < kMaxQueryNumber ? n + 1 : kMaxQueryNumber;
}

void DPageTable::AssignLocalPath(DPage& page, bool fresh) {
  // scratch_ holds the parsed URL of the row.
  const Url& u = *scratch_;
  bool fileRule = u.Kind == UrlKind::File || u.Kind == UrlKind::Http;
  uint32_t attempt = 0;
  if (fresh) {
    page.queryNumber = fileRule && !u.Query.IsEmpty() ? StableQueryNumber(page.url.view(), attempt) : 0;
    CountQueryNumber(page.queryNumber);
  }
  page.indexName = fileRule && page.queryNumber < 1 &&
                   (u.File.IsEmpty() || EqualsNoCase(u.File.view(), "_index.htm"));
  DString path = LocalNameOf(u, page.queryNumber);
  for (;;) {
    int32_t owner = FindLocalPath(path.view());
    if (owner < 0) {
      page.localPath = std::move(path);
      AddToPathIndex(page.number);
      return;
    }
    if (owner == page.number) {
      page.localPath = std::move(path);
      return;
    }
    if (page.indexName && rows_[size_t(owner)]->indexName) {
      // A directory URL and its explicit "_index.htm": one file.
      page.localPath = std::move(path);
      return;
    }
    // Another row owns this file: take a number, as a query would (the
    // next number of this URL's own sequence).
    page.indexName = false;
    page.queryNumber = StableQueryNumber(page.url.view(), ++attempt);
    CountQueryNumber(page.queryNumber);
    path = LocalNameOf(u, page.queryNumber);
  }
}

int32_t DPageTable::FindOrAdd(const Url& url, int32_t category) {
  std::string_view key;
  DString built;
  if (IsFollowable(url.Kind)) {
    if (!url.Full.IsEmpty()) {
      key = url.Full.view();
    } else {
      parse_->Parse(url.Input.view());
      parse_->BuildFull();
      built = parse_->Full;
      key = built.view();
    }
  } else {
    key = url.Input.view();
  }
  // Documents and mail addresses have pages; other kinds are not followed.
  if (key.empty() || !(IsFollowable(url.Kind) || url.Kind == UrlKind::Mailto)) return -1;
  int32_t found = Find(key);
  if (found >= 0) return found;

  auto page = std::make_unique<DPage>();
  page->url = DString(key);
  page->number = int32_t(rows_.Size());
  page->table = this;
  scratch_->Parse(page->url.view());
  if (category == 0 && IsFollowable(scratch_->Kind))
    category = CategoryOfExtension(scratch_->Extension.view());
  page->category = category;
  DPage* p = rows_.Add(std::move(page));
  AssignLocalPath(*p, true);
  AddToUrlIndex(p->number);
  return p->number;
}

int32_t DPageTable::FindOrAdd(std::string_view text, int32_t category) {
  parse_->Parse(text);
  if (IsFollowable(parse_->Kind)) parse_->BuildFull();
  return FindOrAdd(*parse_, category);
}

int32_t DPageTable::FinalPage(int32_t page) const {
  // Chains never loop (SetRedirect and Rebuild see to it); the bound keeps
  // the walk finite whatever the rows hold.
  size_t steps = 0;
  while (DPage* p = Page(page)) {
    if (p->redirect < 0 || !Page(p->redirect) || ++steps > rows_.Size()) break;
    page = p->redirect;
  }
  return page;
}

bool DPageTable::LeadsTo(int32_t target, int32_t page) const {
  size_t steps = 0;
  for (int32_t q = target; Page(q) && steps <= rows_.Size(); q = Page(q)->redirect, ++steps)
    if (q == page) return true;
  return false;
}

bool DPageTable::SetRedirect(int32_t page, int32_t target) {
  DPage* p = Page(page);
  if (!p) return false;
  if (target >= 0) {
    if (!Page(target) || target == page || LeadsTo(target, page)) return false;
  } else {
    target = -1;
  }
  int32_t old = p->redirect;
  if (old == target) return true;
  p->redirect = target;
  if (listener) listener->RedirectChanged(page, old);
  return true;
}

void DPageTable::SetIdentity(int32_t page, int64_t size, int32_t checksum) {
  DPage* p = Page(page);
  if (!p) return;
  int64_t oldSize = p->size;
  int32_t oldSum = p->checksum;
  p->size = size;
  p->checksum = checksum;
  if (listener && (oldSize != size || oldSum != checksum))
    listener->IdentityChanged(page, oldSize, oldSum);
}

DString DPageTable::LocalFileName(int32_t page) const {
  DPage* p = Page(page);
  if (!p) return DString();
  DString name = ProjectFolder();
  name.Append(p->localPath.view());
  const LocalFileMemory::Folder folder = localFiles.IsFolder(name.view());
  if (folder == LocalFileMemory::Folder::Yes ||
      (folder == LocalFileMemory::Folder::Unsure && IsDirectory(name.view()))) {
    char last = name.IsEmpty() ? 0 : name[name.Size() - 1];
    if (last != '\\' && last != '/') name.Append('\\');
    name.Append("_index.htm");
  }
  return name;
}

std::vector<int32_t> DPageTable::Compact(const std::vector<bool>& keep) {
  localFiles.ForgetRows();
  std::vector<int32_t> map(rows_.Size(), -1);
  DPtrArray<DPage> kept;
  for (size_t i = 0; i < rows_.Size(); ++i) {
    if (i < keep.size() && keep[i]) {
      map[i] = int32_t(kept.Size());
      kept.Add(std::move(rows_.Slot(i)));
    }
  }
  rows_ = std::move(kept);
  auto remap = [&map](int32_t& n) { n = n >= 0 && size_t(n) < map.size() ? map[size_t(n)] : -1; };
  for (size_t i = 0; i < rows_.Size(); ++i) {
    DPage& p = *rows_[i];
    p.number = int32_t(i);
    p.table = this;
    remap(p.redirect);
    if (p.content) p.content->ForEachPage(remap);
  }
  RebuildUrlIndex(false);
  RebuildPathIndex();
  return map;
}

void DPageTable::Rebuild() {
  for (size_t i = 0; i < rows_.Size(); ++i) {
    DPage& p = *rows_[i];
    p.number = int32_t(i);
    p.table = this;
    if (!Page(p.redirect)) p.redirect = -1;
    if (p.queryNumber < 0 || p.queryNumber > kMaxQueryNumber) p.queryNumber = 0;
    CountQueryNumber(p.queryNumber);
    // Rows of older files may hold an address in another spelling: keep
    // the one text a link resolves to, so that the link finds the row.
    scratch_->Parse(p.url.view());
    if (IsFollowable(scratch_->Kind) && scratch_->BuildFull() && !scratch_->Full.IsEmpty())
      p.url = scratch_->Full;
  }
  // Cut redirect loops a damaged file may hold: walk each chain once,
  // colouring rows (1 on the current walk, 2 done).
  std::vector<uint8_t> colour(rows_.Size(), 0);
  for (size_t i = 0; i < rows_.Size(); ++i) {
    size_t q = i;
    while (colour[q] == 0) {
      colour[q] = 1;
      int32_t t = rows_[q]->redirect;
      if (t < 0) break;
      if (colour[size_t(t)] == 1) {
        rows_[q]->redirect = -1;
        break;
      }
      q = size_t(t);
    }
    for (size_t r = i; colour[r] == 1;) {
      colour[r] = 2;
      int32_t t = rows_[r]->redirect;
      if (t < 0) break;
      r = size_t(t);
    }
  }
  RebuildUrlIndex(false);
  pathHeads_.assign(BucketsFor(rows_.Size()), -1);
  pathNext_.assign(rows_.Size(), -1);
  pathHash_.assign(rows_.Size(), 0);
  pathEntries_ = 0;
  for (size_t i = 0; i < rows_.Size(); ++i) {
    scratch_->Parse(rows_[i]->url.view());
    AssignLocalPath(*rows_[i], false);
  }
}
