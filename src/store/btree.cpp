/*
 * Keeps a key's fixed-length entries sorted in a paged file, as a tree whose chained leaves hold
 * the entries and whose interior pages hold child page numbers with lower bounds. KeyTree works on
 * pages pinned in a PageCache: searches descend from the root, and changes mark pages dirty until
 * checkpoint has them written, then the header in page 0. Opening compares the file id, generation
 * and entry count in that header to tell whether the key is in step. KeyBuilder writes such a file
 * from sorted entries without the cache: start, add for each entry, then finish.
 */
#include "store/btree.h"

#include <algorithm>
#include <cstring>

#include "store/checksum.h"
#include "store/format.h"
#include "store/errors.h"

namespace store {

using namespace format;

namespace {

// Also the size of the arrays in Path. A descent passes height_ - 1 interior pages, 31 at most, so
// they cannot overflow as long as open_file refuses a taller tree and insert refuses to grow one.
constexpr std::uint32_t kMaxHeight = 32;

std::uint8_t kind_of(const std::uint8_t* p) { return p[tree_page::kKind]; }
void set_kind(std::uint8_t* p, std::uint8_t kind) { p[tree_page::kKind] = kind; }
std::uint32_t count_of(const std::uint8_t* p) { return get16(p + tree_page::kCount); }
// The count is stored in 16 bits, so a page layout with room for more than 65535 entries would
// lose the high part here.
void set_count(std::uint8_t* p, std::uint32_t n) {
  put16(p + tree_page::kCount, static_cast<std::uint16_t>(n));
}
// In both links 0 means no neighbour, as page 0 is the header. A free page uses its next link for
// the following page of the free list.
std::uint32_t prev_of(const std::uint8_t* p) { return get32(p + tree_page::kPrevious); }
std::uint32_t next_of(const std::uint8_t* p) { return get32(p + tree_page::kNext); }
void set_prev(std::uint8_t* p, std::uint32_t v) { put32(p + tree_page::kPrevious, v); }
void set_next(std::uint8_t* p, std::uint32_t v) { put32(p + tree_page::kNext, v); }
void set_page_number(std::uint8_t* p, std::uint32_t page) {
  put32(p + tree_page::kPageNumber, page);
}

// The checksum of a page (tree or header page, both at offset 0).
std::uint32_t page_checksum(const std::uint8_t* p) {
  // The sum leaves out its own field, so sealing an unchanged page again gives the same value.
  return crc32c(p + kChecksumSize, kPageSize - kChecksumSize);
}
// Must follow the last change to the page: a byte altered afterwards makes check_page or open_file
// refuse it.
void seal_page(std::uint8_t* p) { put32(p + tree_page::kChecksum, page_checksum(p)); }


void encode_header(std::uint8_t* p, std::uint32_t entry_length, std::uint32_t signature,
                   std::uint64_t file_id, std::uint64_t generation, std::uint32_t root,
                   std::uint32_t height, std::uint32_t page_count, std::uint32_t free_head,
                   std::uint32_t entries) {
  // The checksum covers bytes that belong to no field as well, and callers pass uninitialised
  // stack buffers, so the whole page is cleared first.
  std::memset(p, 0, kPageSize);
  std::memcpy(p + key_header::kMagic, kKeyMagic, kMagicSize);
  put32(p + key_header::kEntryLength, entry_length);
  put32(p + key_header::kSignature, signature);
  put64(p + key_header::kFileId, file_id);
  put64(p + key_header::kGeneration, generation);
  put32(p + key_header::kRoot, root);
  put32(p + key_header::kHeight, height);
  put32(p + key_header::kPageCount, page_count);
  put32(p + key_header::kFreeHead, free_head);
  put32(p + key_header::kEntryCount, entries);
  // seal_page stores the sum at the tree page's offset, while open_file looks for it at the
  // header's; the two must be the same place.
  static_assert(key_header::kChecksum == tree_page::kChecksum);
  seal_page(p);
}

}  // namespace

// A pinned page of the cache: not replaced while a PageRef holds it.
class KeyTree::PageRef {
 public:
  PageRef() = default;
  ~PageRef() { reset(); }
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
  void bind(PageCache* cache, int frame) {
    reset();
    cache_ = cache;
    frame_ = frame;
    // Each bind adds one pin and reset takes one away, so a PageRef accounts for one pin at most.
    cache_->pin(frame_);
  }
  // Takes over the page other holds.
  void take(PageRef& other) {
    reset();
    cache_ = other.cache_;
    frame_ = other.frame_;
    // The pin passes over together with the frame. Clearing other.cache_ keeps its destructor from
    // unpinning a page that is now in use here.
    other.cache_ = nullptr;
  }
  void reset() {
    if (cache_) cache_->unpin(frame_);
    cache_ = nullptr;
  }
  // Needs a bound page. The pointer is to be used only while the pin is held, since an unpinned
  // frame may be given to another page.
  std::uint8_t* data() const { return cache_->data(frame_); }
  std::uint32_t number() const { return cache_->page(frame_); }
  void dirty() const { cache_->mark_dirty(frame_); }

 private:
  PageCache* cache_ = nullptr;
  int frame_ = 0;
};

KeyTree::KeyTree() = default;
KeyTree::~KeyTree() { close(); }

void KeyTree::close() {
  // Detaching comes before own_cache_.reset(), because cache_ may point at the very cache owned
  // here. With owner_ at -1 it is skipped, so close can run on a tree that was never opened or is
  // already closed.
  if (cache_ && owner_ >= 0) cache_->detach(owner_);
  owner_ = -1;
  cache_ = nullptr;
  own_cache_.reset();
  file_.reset();
  root_ = height_ = free_head_ = entries_ = 0;
  // A closed tree counts one page, the header, so fetch refuses any page number.
  page_count_ = 1;
  stale_ = false;
  ++version_;
}

// Opens the key with a cache of its own, of at least 16 pages: an operation keeps several pages
// pinned at once and needs further frames beside them.
int KeyTree::open(Env& env, const std::string& path, std::uint32_t entry_length,
                  std::uint32_t signature, std::uint64_t file_id, std::uint64_t generation,
                  std::uint32_t live_count, std::size_t cache_pages) {
  close();
  own_cache_ = std::make_unique<PageCache>(cache_pages < 16 ? 16 : cache_pages);
  int rc = open_file(env, path, entry_length, signature, file_id, generation, live_count,
                     own_cache_.get());
  if (rc) close();
  return rc;
}

// Opens the key on a cache shared with other users. The tree keeps only a pointer to it, so the
// cache must outlive the tree or at least its close().
int KeyTree::open(Env& env, const std::string& path, std::uint32_t entry_length,
                  std::uint32_t signature, std::uint64_t file_id, std::uint64_t generation,
                  std::uint32_t live_count, PageCache& cache) {
  close();
  int rc = open_file(env, path, entry_length, signature, file_id, generation, live_count, &cache);
  if (rc) close();
  return rc;
}

// Tells two failures apart: kInvalidKeyFile for a file that is damaged or of another layout,
// kKeyFileMustBeRebuilt for one that is absent or out of step with the data. Once the members are
// set, a later failure relies on the callers' close() to undo them.
int KeyTree::open_file(Env& env, const std::string& path, std::uint32_t entry_length,
                       std::uint32_t signature, std::uint64_t file_id, std::uint64_t generation,
                       std::uint32_t live_count, PageCache* cache) {
  std::unique_ptr<EnvFile> file;
  int rc = env.open(path, Env::Mode::kExisting, file);
  if (rc == err::kFileNotFound) return err::kKeyFileMustBeRebuilt;
  if (rc == err::kNotAFile) return err::kInvalidKeyFile;
  if (rc) return rc;
  std::uint8_t head[kPageSize];
  std::size_t got = 0;
  if ((rc = file->read(0, head, kPageSize, got))) return rc;
  std::uint64_t size = 0;
  if ((rc = file->size(size))) return rc;
  // The length read is tested first, because after a short read the rest of head is uninitialised.
  if (got != kPageSize || get32(head + key_header::kChecksum) != page_checksum(head) ||
      std::memcmp(head + key_header::kMagic, kKeyMagic, kMagicSize) != 0 ||
      get32(head + key_header::kEntryLength) != entry_length ||
      get32(head + key_header::kSignature) != signature)
    return err::kInvalidKeyFile;
  // A key not in step is rebuilt whatever its shape (a rebuild cut short
  // leaves one of generation 0).
  if (get64(head + key_header::kFileId) != file_id ||
      get64(head + key_header::kGeneration) != generation ||
      get32(head + key_header::kEntryCount) != live_count)
    return err::kKeyFileMustBeRebuilt;
  std::uint32_t root = get32(head + key_header::kRoot);
  std::uint32_t height = get32(head + key_header::kHeight);
  std::uint32_t pages = get32(head + key_header::kPageCount);
  std::uint32_t free_head = get32(head + key_header::kFreeHead);
  // Root 0 and height 0 go together and mean an empty key; root 5 with height 0 is refused. The
  // product is taken in 64 bits so that a large page count does not wrap and match a wrong size.
  if (pages == 0 || size != std::uint64_t{pages} * kPageSize || root >= pages ||
      free_head >= pages || height > kMaxHeight || (root == 0) != (height == 0))
    return err::kInvalidKeyFile;

  env_ = &env;
  file_ = std::move(file);
  file_size_ = size;
  entry_length_ = entry_length;
  signature_ = signature;
  file_id_ = file_id;
  leaf_capacity_ = (kPageSize - kPageHeader) / entry_length;
  // Each interior cell is a child page number followed by that child's bound, so fewer cells than
  // leaf entries fit on a page.
  interior_capacity_ = (kPageSize - kPageHeader) / (kChildSize + entry_length);
  root_ = root;
  height_ = height;
  page_count_ = pages;
  free_head_ = free_head;
  entries_ = live_count;
  cache_ = cache;
  // Must precede the first fetch, which looks pages up under owner_.
  owner_ = cache_->attach(this);
  if (root_) {
    PageRef ref;
    if ((rc = fetch(root_, ref))) return rc;
    // With height 1 the root is itself the leaf; above that it must be an interior page.
    std::uint8_t want = height_ == 1 ? kPageLeaf : kPageInterior;
    if (kind_of(ref.data()) != want) return err::kInvalidKeyFile;
  }
  return err::kOk;
}

// ---- Pages through the cache ----

// Changed pages go back sealed; a run of consecutive pages in one write.
int KeyTree::write_pages(std::uint32_t first, std::uint8_t* const* pages, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) seal_page(pages[i]);
  const std::uint64_t at = std::uint64_t{first} * kPageSize;
  int rc = write_page_run(*file_, at, pages, count, std::size_t{count} * kPageSize, staging_);
  // file_size_ only grows here, even when pages arrive out of order; checkpoint compares it with
  // the page count to see whether the file needs cutting.
  if (rc == err::kOk) file_size_ = std::max(file_size_, at + std::uint64_t{count} * kPageSize);
  return rc;
}

int KeyTree::check_page(std::uint32_t page, const std::uint8_t* p) const {
  // The stored page number catches a page with a good checksum that lies in the wrong place in the
  // file.
  if (get32(p + tree_page::kChecksum) != page_checksum(p) ||
      get32(p + tree_page::kPageNumber) != page)
    return err::kInvalidKeyFile;
  std::uint8_t kind = kind_of(p);
  std::uint32_t n = count_of(p);
  if (kind == kPageLeaf) {
    if (n > leaf_capacity_ || prev_of(p) >= page_count_ || next_of(p) >= page_count_)
      return err::kInvalidKeyFile;
  } else if (kind == kPageInterior) {
    // An interior page without cells is refused because child_search returns at least cell 0,
    // whose child is then read.
    if (n == 0 || n > interior_capacity_) return err::kInvalidKeyFile;
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t child = get32(p + tree_page::kEntries + i * (kChildSize + entry_length_));
      if (child == 0 || child >= page_count_) return err::kInvalidKeyFile;
    }
  } else if (kind != kPageFree) {
    return err::kInvalidKeyFile;
  }
  return err::kOk;
}

// Gives the page pinned in ref. Only pages read from the file pass check_page; one found in the
// cache is taken as it is. Whatever ref held before stays pinned until the new page has been
// obtained.
int KeyTree::fetch(std::uint32_t page, PageRef& ref) {
  if (page == 0 || page >= page_count_) return err::kInvalidKeyFile;
  int f = cache_->find(owner_, page);
  if (f >= 0) {
    ref.bind(cache_, f);
    return err::kOk;
  }
  if (int rc = cache_->take(owner_, page, f)) return rc;
  std::uint8_t* p = cache_->data(f);
  std::size_t got = 0;
  int rc = file_->read(std::uint64_t{page} * kPageSize, p, kPageSize, got);
  if (rc == err::kOk && got != kPageSize) rc = err::kInvalidKeyFile;
  if (rc == err::kOk) rc = check_page(page, p);
  if (rc) {
    // The frame is already entered under this page number. Left there, its bad contents would be
    // found by the next fetch and returned without a check.
    cache_->forget(f);
    return rc;
  }
  ref.bind(cache_, f);
  return err::kOk;
}

// Returns a cleared, pinned page of the given kind, reusing the head of the free list before
// lengthening the file. Links and count start at 0 and are the caller's to set.
int KeyTree::allocate(PageRef& ref, std::uint8_t kind) {
  std::uint32_t page;
  if (free_head_) {
    page = free_head_;
    if (int rc = fetch(page, ref)) return rc;
    if (kind_of(ref.data()) != kPageFree) return err::kInvalidKeyFile;
    // The link to the rest of the free list must be read before the page is cleared below.
    free_head_ = next_of(ref.data());
  } else {
    page = page_count_++;
    int f = 0;
    if (int rc = cache_->take(owner_, page, f)) {
      // Gives the number back, or the page count would include a page that is never written.
      --page_count_;
      return rc;
    }
    ref.bind(cache_, f);
  }
  std::uint8_t* p = ref.data();
  std::memset(p, 0, kPageSize);
  set_page_number(p, page);
  set_kind(p, kind);
  ref.dirty();
  return err::kOk;
}

// Puts a page at the head of the free list. Nothing may still refer to it by the time the
// operation ends, as the next allocate hands it out again.
int KeyTree::release(std::uint32_t page) {
  PageRef ref;
  if (int rc = fetch(page, ref)) return rc;
  std::uint8_t* p = ref.data();
  // Its page number stays; all after it is cleared.
  std::memset(p + tree_page::kKind, 0, kPageSize - tree_page::kKind);
  set_kind(p, kPageFree);
  set_next(p, free_head_);
  ref.dirty();
  free_head_ = page;
  return err::kOk;
}

// ---- Searching ----

int KeyTree::leaf_search(const std::uint8_t* page, const std::uint8_t* probe) const {
  // Finds the first entry not below probe. With entries 10, 20, 30 a probe of 20 gives 1, 25 gives
  // 2, and 35 gives 3, the count, meaning that the place is past the end.
  int lo = 0, hi = static_cast<int>(count_of(page));
  const std::uint8_t* base = page + kPageHeader;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (compare_entries(base + mid * entry_length_, probe, entry_length_) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The cell whose child holds probe: the last with a bound not above it, the
// first cell when every bound is above.
int KeyTree::child_search(const std::uint8_t* page, const std::uint8_t* probe) const {
  std::uint32_t cell = kChildSize + entry_length_;
  const std::uint8_t* base = page + kPageHeader + kChildSize;
  // Starting at 1 leaves the bound of cell 0 uncompared, so it may hold anything and the first
  // child takes whatever is below the second bound. With bounds (any), 20, 40 a probe of 5 gives
  // cell 0, 20 and 30 give cell 1, and 40 gives cell 2.
  int lo = 1, hi = static_cast<int>(count_of(page));
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (compare_entries(base + mid * cell, probe, entry_length_) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}

// Moves from leaf `from` to its neighbour `to`, checking that the neighbour
// links back, so that a damaged chain cannot send a reader round in circles.
int KeyTree::step_to_leaf(std::uint32_t from, std::uint32_t to, bool forward, PageRef& ref) {
  if (int rc = fetch(to, ref)) return rc;
  const std::uint8_t* p = ref.data();
  // An empty leaf in the chain is also refused: erase unlinks a leaf when its last entry goes, and
  // callers index into the leaf without asking again.
  if (kind_of(p) != kPageLeaf || count_of(p) == 0 || (forward ? prev_of(p) : next_of(p)) != from)
    return err::kInvalidKeyFile;
  return err::kOk;
}

// The interior pages passed on the way down to a leaf, with the child taken
// in each, nearest the root first.
struct KeyTree::Path {
  std::uint32_t page[kMaxHeight];
  int index[kMaxHeight];
  int depth = 0;
};

// Goes down to the leaf where probe belongs and leaves it pinned. The tree must not be empty. At
// height 3 the loop passes two interior pages; path, when given, records them so that insert and
// erase can work back up, and plain searches pass null.
int KeyTree::descend(const std::uint8_t* probe, PageRef& leaf, std::uint32_t& leaf_page,
                     Path* path) {
  const std::uint32_t cell = kChildSize + entry_length_;
  std::uint32_t page = root_;
  for (std::uint32_t level = height_; level > 1; --level) {
    if (int rc = fetch(page, leaf)) return rc;
    if (kind_of(leaf.data()) != kPageInterior) return err::kInvalidKeyFile;
    int i = child_search(leaf.data(), probe);
    if (path) {
      path->page[path->depth] = page;
      path->index[path->depth] = i;
      ++path->depth;
    }
    page = get32(leaf.data() + kPageHeader + i * cell);
  }
  if (int rc = fetch(page, leaf)) return rc;
  if (kind_of(leaf.data()) != kPageLeaf) return err::kInvalidKeyFile;
  leaf_page = page;
  return err::kOk;
}

int KeyTree::lower_bound(const std::uint8_t* probe, Iter& it) {
  it = Iter{};
  if (!root_) return err::kOk;
  std::uint32_t page = 0;
  PageRef ref;
  if (int rc = descend(probe, ref, page, nullptr)) return rc;
  int pos = leaf_search(ref.data(), probe);
  if (pos < static_cast<int>(count_of(ref.data()))) {
    it = Iter{page, pos};
    return err::kOk;
  }
  // The probe can lie above the last entry of its leaf and below the next leaf's bound. With
  // leaves 10, 20 and 40, 50 a probe of 30 ends in the first at position 2, and the answer is
  // entry 0 of the second. With no next leaf the iterator stays invalid.
  std::uint32_t next = next_of(ref.data());
  if (!next) return err::kOk;
  PageRef n;
  if (int rc = step_to_leaf(page, next, true, n)) return rc;
  it = Iter{next, 0};
  return err::kOk;
}

int KeyTree::first(Iter& it) { return end_entry(false, it); }

int KeyTree::last(Iter& it) { return end_entry(true, it); }

// The first (last) entry: down the first (last) child of every interior
// page to a leaf.
int KeyTree::end_entry(bool at_last, Iter& it) {
  it = Iter{};
  if (!root_) return err::kOk;
  std::uint32_t page = root_;
  PageRef ref;
  for (std::uint32_t level = height_; level > 1; --level) {
    if (int rc = fetch(page, ref)) return rc;
    if (kind_of(ref.data()) != kPageInterior) return err::kInvalidKeyFile;
    const std::uint32_t cell = at_last ? count_of(ref.data()) - 1 : 0;
    page = get32(ref.data() + kPageHeader + cell * (kChildSize + entry_length_));
  }
  if (int rc = fetch(page, ref)) return rc;
  std::uint32_t n = count_of(ref.data());
  if (kind_of(ref.data()) != kPageLeaf || n == 0) return err::kInvalidKeyFile;
  it = Iter{page, at_last ? static_cast<int>(n - 1) : 0};
  return err::kOk;
}

int KeyTree::next(Iter& it) { return step(it, true); }

// An invalid position counts as past the end, so going back from a lower_bound that found nothing
// gives the last entry.
int KeyTree::prev(Iter& it) {
  if (!it.valid()) return last(it);
  return step(it, false);
}

// One entry on or back; invalid when there is none.
int KeyTree::step(Iter& it, bool forward) {
  // Works on a copy, so that an error leaves the caller's position as it was. walk stays on the
  // last entry when the chain ends; moved being 0 is what shows there was no further one.
  std::uint32_t moved = 0;
  Iter at = it;
  if (int rc = walk(at, 1, forward, moved)) return rc;
  it = moved ? at : Iter{};
  return err::kOk;
}

int KeyTree::advance(Iter& it, std::uint32_t count, std::uint32_t& moved) {
  return walk(it, count, true, moved);
}

int KeyTree::retreat(Iter& it, std::uint32_t count, std::uint32_t& moved) {
  return walk(it, count, false, moved);
}

// Over up to count entries forward (back), a leaf at a time along the leaf
// chain, stopping on the last (first) entry.
int KeyTree::walk(Iter& it, std::uint32_t count, bool forward, std::uint32_t& moved) {
  // moved tells how far the walk got and is less than count when the chain ends first. Going 4
  // forward from index 3 in leaves of 5: one entry is left in this leaf, the step to the next
  // leaf's index 0 is the second, and the remaining 2 end at index 2.
  moved = 0;
  PageRef ref;
  if (int rc = fetch(it.page, ref)) return rc;
  if (kind_of(ref.data()) != kPageLeaf) return err::kInvalidKeyFile;
  while (count > 0) {
    std::uint32_t n = count_of(ref.data());
    if (it.index < 0 || static_cast<std::uint32_t>(it.index) >= n) return err::kInvalidKeyFile;
    const std::uint32_t index = static_cast<std::uint32_t>(it.index);
    std::uint32_t room = forward ? n - 1 - index : index;  // entries left in this leaf
    if (count <= room) {
      it.index += forward ? static_cast<int>(count) : -static_cast<int>(count);
      moved += count;
      return err::kOk;
    }
    it.index = forward ? static_cast<int>(n - 1) : 0;
    moved += room;
    count -= room;
    std::uint32_t to = forward ? next_of(ref.data()) : prev_of(ref.data());
    if (!to) return err::kOk;
    PageRef other;
    if (int rc = step_to_leaf(it.page, to, forward, other)) return rc;
    it = Iter{to, forward ? 0 : static_cast<int>(count_of(other.data()) - 1)};
    ++moved;
    --count;
    // The position already names the new leaf; moving its pin into ref lets go of the old leaf and
    // keeps the new one for the next round.
    ref.take(other);
  }
  return err::kOk;
}

int KeyTree::entry(const Iter& it, std::uint8_t* out) {
  std::uint32_t unused = 0;
  return entry(it, out, 0, unused);
}

// Copies the entry at it and, if ahead is positive, also reads the slot number kept in the last
// bytes of the entry that many places further on. slot_ahead stays 0 when that place is beyond
// this leaf; the next leaf is not fetched for it.
int KeyTree::entry(const Iter& it, std::uint8_t* out, int ahead, std::uint32_t& slot_ahead) {
  slot_ahead = 0;
  PageRef ref;
  if (int rc = fetch(it.page, ref)) return rc;
  const std::uint8_t* p = ref.data();
  const std::uint32_t count = count_of(p);
  if (kind_of(p) != kPageLeaf || it.index < 0 || static_cast<std::uint32_t>(it.index) >= count)
    return err::kInvalidKeyFile;
  std::memcpy(out, p + kPageHeader + it.index * entry_length_, entry_length_);
  const std::uint32_t there = static_cast<std::uint32_t>(it.index + ahead);
  if (ahead > 0 && there < count)
    slot_ahead = get32be(p + kPageHeader + (there + 1) * entry_length_ - kEntrySlotSize);
  return err::kOk;
}

// ---- Changing ----

int KeyTree::insert(const std::uint8_t* entry) {
  // Counts up before anything is checked, so version_ also changes when the insert is then
  // refused.
  ++version_;
  const std::uint32_t e = entry_length_;
  const std::uint32_t cell = kChildSize + e;
  if (!root_) {
    PageRef leaf;
    if (int rc = allocate(leaf, kPageLeaf)) return rc;
    std::memcpy(leaf.data() + kPageHeader, entry, e);
    set_count(leaf.data(), 1);
    root_ = leaf.number();
    height_ = 1;
    entries_ = 1;
    return err::kOk;
  }
  Path path;
  std::uint32_t page = 0;
  PageRef leaf;
  if (int rc = descend(entry, leaf, page, &path)) return rc;
  std::uint8_t* lp = leaf.data();
  std::uint32_t n = count_of(lp);
  std::uint32_t pos = static_cast<std::uint32_t>(leaf_search(lp, entry));
  // leaf_search stops at the first entry not below the new one, so an identical entry can only be
  // at pos. A duplicate is refused before anything in the tree has changed.
  if (pos < n && std::memcmp(lp + kPageHeader + pos * e, entry, e) == 0)
    return err::kInvalidKeyFile;
  if (n < leaf_capacity_) {
    std::uint8_t* at = lp + kPageHeader + pos * e;
    std::memmove(at + e, at, (n - pos) * e);
    std::memcpy(at, entry, e);
    set_count(lp, n + 1);
    leaf.dirty();
    ++entries_;
    return err::kOk;
  }

  // Split the leaf. Adding past the end of the last leaf (ascending adds)
  // starts a new leaf with the one entry, so such leaves stay full.
  std::uint8_t merged[kPageSize + 64];
  std::memcpy(merged, lp + kPageHeader, pos * e);
  std::memcpy(merged + pos * e, entry, e);
  std::memcpy(merged + (pos + 1) * e, lp + kPageHeader + pos * e, (n - pos) * e);
  std::uint32_t total = n + 1;
  // A full leaf of 4 with the new entry at 1 makes 5 entries, split 2 and 3. Added at the end of
  // the last leaf, the split is 4 and 1.
  std::uint32_t keep = (pos == n && next_of(lp) == 0) ? n : total / 2;
  PageRef right;
  // Allocated before the old leaf is touched, so a failure here leaves the entries as they were;
  // the merged copy is only on the stack.
  if (int rc = allocate(right, kPageLeaf)) return rc;
  lp = leaf.data();
  std::uint8_t* rp = right.data();
  std::memcpy(lp + kPageHeader, merged, keep * e);
  set_count(lp, keep);
  std::memcpy(rp + kPageHeader, merged + keep * e, (total - keep) * e);
  set_count(rp, total - keep);
  std::uint32_t old_next = next_of(lp);
  set_prev(rp, page);
  set_next(rp, old_next);
  set_next(lp, right.number());
  leaf.dirty();
  // The old right neighbour must link back to the new leaf, or step_to_leaf refuses the step
  // between them.
  if (old_next) {
    PageRef nx;
    if (int rc = fetch(old_next, nx)) return rc;
    set_prev(nx.data(), right.number());
    nx.dirty();
  }
  ++entries_;
  std::uint8_t bound[kPageSize / 4];
  // The right half's first entry becomes its lower bound in the parent. The left half keeps its
  // existing bound, which is still not above its entries.
  std::memcpy(bound, rp + kPageHeader, e);
  std::uint32_t new_child = right.number();
  std::uint32_t left_child = page;
  // The pins are dropped before going up, so a tall tree does not hold a page of each level in the
  // cache.
  leaf.reset();
  right.reset();

  for (int d = path.depth - 1; d >= 0; --d) {
    PageRef par;
    if (int rc = fetch(path.page[d], par)) return rc;
    std::uint8_t* pp = par.data();
    std::uint32_t c = count_of(pp);
    // The new page holds the entries just above those of the child that split, so its cell goes
    // directly after that child's.
    std::uint32_t at = static_cast<std::uint32_t>(path.index[d]) + 1;
    if (c < interior_capacity_) {
      std::uint8_t* a = pp + kPageHeader + at * cell;
      std::memmove(a + cell, a, (c - at) * cell);
      put32(a, new_child);
      std::memcpy(a + kChildSize, bound, e);
      set_count(pp, c + 1);
      par.dirty();
      return err::kOk;
    }
    std::uint8_t cells[kPageSize + 64];
    std::memcpy(cells, pp + kPageHeader, at * cell);
    put32(cells + at * cell, new_child);
    std::memcpy(cells + at * cell + kChildSize, bound, e);
    std::memcpy(cells + (at + 1) * cell, pp + kPageHeader + at * cell, (c - at) * cell);
    std::uint32_t all = c + 1;
    // With 4 cells and the new one at 2, the 5 are split 2 and 3. When the new cell comes last,
    // the page stays full and the sibling starts with that cell alone, as with ascending leaves.
    std::uint32_t stay = at == c ? c : all / 2;
    PageRef sib;
    if (int rc = allocate(sib, kPageInterior)) return rc;
    pp = par.data();
    std::memcpy(pp + kPageHeader, cells, stay * cell);
    set_count(pp, stay);
    par.dirty();
    std::memcpy(sib.data() + kPageHeader, cells + stay * cell, (all - stay) * cell);
    set_count(sib.data(), all - stay);
    // The sibling's first bound goes up as its bound in the next parent; the copy left in its cell
    // 0 is no longer compared there.
    std::memcpy(bound, cells + stay * cell + kChildSize, e);
    new_child = sib.number();
    left_child = path.page[d];
  }

  // The root split: a new root over the two halves.
  if (height_ >= kMaxHeight) return err::kInvalidKeyFile;
  PageRef root;
  if (int rc = allocate(root, kPageInterior)) return rc;
  std::uint8_t* r = root.data();
  put32(r + kPageHeader, left_child);
  // The left half's bound can be zeros, because child_search does not look at the bound of cell 0.
  std::memset(r + kPageHeader + kChildSize, 0, e);
  put32(r + kPageHeader + cell, new_child);
  std::memcpy(r + kPageHeader + cell + kChildSize, bound, e);
  set_count(r, 2);
  root_ = root.number();
  ++height_;
  return err::kOk;
}

// Removes an entry that must match byte for byte; a missing one is an error. Pages are not merged
// when they become sparse: a page is given up only when it is empty. Removing a leaf's first entry
// leaves the parent's bound alone, since a bound lower than the first entry still directs searches
// correctly.
int KeyTree::erase(const std::uint8_t* entry) {
  ++version_;
  const std::uint32_t e = entry_length_;
  const std::uint32_t cell = kChildSize + e;
  if (!root_) return err::kInvalidKeyFile;
  Path path;
  std::uint32_t page = 0;
  PageRef leaf;
  if (int rc = descend(entry, leaf, page, &path)) return rc;
  std::uint8_t* lp = leaf.data();
  std::uint32_t n = count_of(lp);
  std::uint32_t pos = static_cast<std::uint32_t>(leaf_search(lp, entry));
  if (pos >= n || std::memcmp(lp + kPageHeader + pos * e, entry, e) != 0)
    return err::kInvalidKeyFile;
  std::uint8_t* at = lp + kPageHeader + pos * e;
  std::memmove(at, at + e, (n - pos - 1) * e);
  set_count(lp, n - 1);
  leaf.dirty();
  --entries_;
  if (n - 1 > 0) return err::kOk;

  if (path.depth == 0) {
    // The only leaf, now empty: the key has no pages in use.
    leaf.reset();
    root_ = 0;
    height_ = 0;
    return release(page);
  }
  // An empty leaf leaves the chain and its parent.
  std::uint32_t prev = prev_of(lp), next = next_of(lp);
  // Both links have been copied out by now; lp is not used once the pin is gone.
  leaf.reset();
  if (prev) {
    PageRef pr;
    if (int rc = fetch(prev, pr)) return rc;
    set_next(pr.data(), next);
    pr.dirty();
  }
  if (next) {
    PageRef nx;
    if (int rc = fetch(next, nx)) return rc;
    set_prev(nx.data(), prev);
    nx.dirty();
  }
  // By now the neighbours point past this leaf. release clears its links, so they had to be read
  // earlier.
  if (int rc = release(page)) return rc;
  for (int d = path.depth - 1; d >= 0; --d) {
    PageRef par;
    if (int rc = fetch(path.page[d], par)) return rc;
    std::uint8_t* pp = par.data();
    std::uint32_t c = count_of(pp);
    // Takes out the cell of the child just released. If it was cell 0, the next cell moves into
    // its place and its child also takes the entries below its old bound.
    std::uint8_t* a = pp + kPageHeader + path.index[d] * cell;
    std::memmove(a, a + cell, (c - path.index[d] - 1) * cell);
    set_count(pp, c - 1);
    par.dirty();
    // Only a parent left without children is released in turn, which then removes a cell one level
    // further up.
    if (c - 1 > 0) break;
    par.reset();
    if (int rc = release(path.page[d])) return rc;
    if (d == 0) {
      root_ = 0;
      height_ = 0;
      return err::kOk;
    }
  }
  // A root with one child gives way to that child.
  while (height_ > 1) {
    PageRef r;
    if (int rc = fetch(root_, r)) return rc;
    if (count_of(r.data()) != 1) break;
    std::uint32_t child = get32(r.data() + kPageHeader);
    std::uint32_t old = root_;
    r.reset();
    root_ = child;
    --height_;
    // Released once root_ no longer names it. The loop goes round again because the child may have
    // a single child too; it stops at a leaf or at a page with two or more.
    if (int rc = release(old)) return rc;
  }
  return err::kOk;
}

int KeyTree::checkpoint(std::uint64_t generation, bool sync) {
  if (stale_) return err::kOk;
  // Pages go out before the header that describes them, so a failed flush leaves the header in the
  // file as it was. A key marked out of date is passed over and reports success.
  if (int rc = cache_->flush(owner_)) return rc;
  std::uint8_t head[kPageSize];
  encode_header(head, entry_length_, signature_, file_id_, generation, root_, height_,
                page_count_, free_head_, entries_);
  if (int rc = file_->write(0, head, kPageSize)) return rc;
  // Pages freed at the end are not given back; the length must still be
  // exactly the page count (every page allocated was changed, so written).
  if (file_size_ != std::uint64_t{page_count_} * kPageSize) {
    if (int rc = file_->truncate(std::uint64_t{page_count_} * kPageSize)) return rc;
    file_size_ = std::uint64_t{page_count_} * kPageSize;
  }
  if (sync)
    if (int rc = file_->sync()) return rc;
  return err::kOk;
}

void KeyTree::mark_out_of_date(bool sync) {
  // Set before the write, so the key counts as out of date even if the write fails, and a second
  // call does nothing.
  if (stale_ || !file_) return;
  stale_ = true;
  // Best effort: when the stamp cannot be written, the next checkpoint still
  // leaves this key behind the data file's generation.
  std::uint8_t head[kPageSize];
  // Changed pages are not flushed, so root and height may not match the file. That does no harm,
  // as open_file tests the generation before it looks at them.
  encode_header(head, entry_length_, signature_, file_id_, 0, root_, height_, page_count_,
                free_head_, entries_);
  // A failed sync is dropped for the same reason: the key is left out of
  // every checkpoint from now on, so it never comes back in step.
  if (file_->write(0, head, kPageSize) == err::kOk && sync) (void)file_->sync();
}

// ---- Bulk loading ----

KeyBuilder::KeyBuilder() = default;
KeyBuilder::~KeyBuilder() = default;

// Sets the builder up for a new key; it can be used again after finish. In place, the old file is
// written over from page 1 on, otherwise the file is created.
int KeyBuilder::start(Env& env, const std::string& path, std::uint32_t entry_length,
                      std::uint32_t signature, std::uint64_t file_id, std::uint64_t generation,
                      bool in_place) {
  levels_.clear();
  next_page_ = 1;
  entries_ = 0;
  // Stays 0 for a newly created file, so finish truncates only a file that is written over in
  // place.
  old_size_ = 0;
  entry_length_ = entry_length;
  signature_ = signature;
  file_id_ = file_id;
  generation_ = generation;
  // Something that is not a file in the key's place (a FIFO, say) holds
  // nothing the records do not: it goes, and the key is written anew.
  auto create = [&] {
    int rc = env.open(path, Env::Mode::kCreate, file_);
    if (rc == err::kNotAFile && (rc = env.remove(path)) == err::kOk)
      rc = env.open(path, Env::Mode::kCreate, file_);
    return rc == err::kNotAFile ? err::kInvalidKeyFile : rc;
  };
  if (!in_place || !env.exists(path)) return create();
  if (int rc = env.open(path, Env::Mode::kExisting, file_))
    return rc == err::kNotAFile ? create() : rc;
  if (int rc = file_->size(old_size_)) return rc;
  // Generation 0 is no data file's: the key is out of date until finish().
  std::uint8_t head[kPageSize];
  encode_header(head, entry_length_, signature_, file_id_, 0, 0, 0, 1, 0, 0);
  // Written before any old page is replaced: a rebuild that stops halfway then leaves a key that
  // open_file wants rebuilt, not one that looks in step.
  return file_->write(0, head, kPageSize);
}

int KeyBuilder::write_page(Level& level) {
  std::uint8_t* p = level.page.data();
  set_page_number(p, level.number);
  set_count(p, level.count);
  seal_page(p);
  return file_->write(std::uint64_t{level.number} * kPageSize, p, kPageSize);
}

// Appends an entry to the open page of a level; level 0 is the leaves. Only that one page per
// level is in memory. With 3 entries to a leaf, the fourth writes page 1, takes page 2 for the
// next leaf, and starts level 1 on page 3 with cells for pages 1 and 2.
int KeyBuilder::push(std::size_t index, const std::uint8_t* entry, std::uint32_t child) {
  const std::uint32_t e = entry_length_;
  const bool leaf = index == 0;
  const std::uint32_t width = leaf ? e : kChildSize + e;
  const std::uint32_t capacity = (kPageSize - kPageHeader) / width;
  if (index == levels_.size()) {
    auto level = std::make_unique<Level>();
    level->page.assign(kPageSize, 0);
    set_kind(level->page.data(), leaf ? kPageLeaf : kPageInterior);
    level->number = next_page_++;
    level->first.assign(entry, entry + e);
    levels_.push_back(std::move(level));
  }
  Level* lv = levels_[index].get();
  if (lv->count == capacity) {
    // The next page's number is taken before the full page is written, because the full leaf must
    // already carry the link to it.
    std::uint32_t fresh = next_page_++;
    std::uint32_t old = lv->number;
    if (leaf) set_next(lv->page.data(), fresh);
    if (int rc = write_page(*lv)) return rc;
    // A level above is needed only once this one has a second page. Its first cell is then the
    // page just written, entered with the first entry that page held.
    if (index + 1 == levels_.size())
      if (int rc = push(index + 1, lv->first.data(), old)) return rc;
    lv = levels_[index].get();
    std::fill(lv->page.begin(), lv->page.end(), 0);
    set_kind(lv->page.data(), leaf ? kPageLeaf : kPageInterior);
    if (leaf) set_prev(lv->page.data(), old);
    lv->number = fresh;
    lv->count = 0;
    lv->first.assign(entry, entry + e);
    // The new page is entered in its parent as soon as it is opened, which may fill the parent and
    // carry the same steps further up.
    if (int rc = push(index + 1, entry, fresh)) return rc;
    lv = levels_[index].get();
  }
  std::uint8_t* at = lv->page.data() + kPageHeader + lv->count * width;
  if (leaf) {
    std::memcpy(at, entry, e);
  } else {
    put32(at, child);
    std::memcpy(at + kChildSize, entry, e);
  }
  ++lv->count;
  return err::kOk;
}

// Entries must come in ascending order without duplicates. Nothing here checks it, and since
// entries are only appended, a wrong order would mislead later searches.
int KeyBuilder::add(const std::uint8_t* entry) {
  ++entries_;
  return push(0, entry, 0);
}

int KeyBuilder::finish(bool sync) {
  // The last page of each level is still only in memory. The last leaf's next link is 0, as push
  // sets it only when another leaf follows.
  for (auto& level : levels_)
    if (int rc = write_page(*level)) return rc;
  // The top level has had just one page, or another level would have been started above it; that
  // page is the root. Without entries both root and height are 0.
  std::uint32_t root = levels_.empty() ? 0 : levels_.back()->number;
  std::uint32_t height = static_cast<std::uint32_t>(levels_.size());
  // A file written over may have been longer; its length is right before
  // the header that makes it a key in step.
  if (old_size_ > std::uint64_t{next_page_} * kPageSize)
    if (int rc = file_->truncate(std::uint64_t{next_page_} * kPageSize)) return rc;
  std::uint8_t head[kPageSize];
  encode_header(head, entry_length_, signature_, file_id_, generation_, root, height, next_page_,
                0, entries_);
  if (int rc = file_->write(0, head, kPageSize)) return rc;
  if (sync)
    if (int rc = file_->sync()) return rc;
  file_.reset();
  return err::kOk;
}

}  // namespace store
