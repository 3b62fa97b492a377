/*
 * Keeps pages in a pool of frames and finds them through a hash index keyed by owner id and page
 * number. A caller tries find first and, on -1, calls take and fills the frame's bytes itself;
 * forget undoes a take whose page could not be read. Frames are named by their position in
 * frames_, which stays fixed while the vector grows, and the index stores those positions. A
 * frame's owner and page decide its index slot, so it must leave the index before either changes.
 * Write-backs go through the Owner pointer that attach registered.
 */
#include "store/page_cache.h"

#include <algorithm>
#include <cstring>

#include "store/env.h"
#include "store/format.h"
#include "store/errors.h"

namespace store {

int write_page_run(EnvFile& file, std::uint64_t at, std::uint8_t* const* pages,
                   std::uint32_t count, std::size_t length, std::vector<std::uint8_t>& staging) {
  if (count == 1) return file.write(at, pages[0], length);
  // Whole pages are gathered even when length ends inside the last one; length must not exceed
  // count pages, or the write would read past staging.
  staging.resize(std::size_t{count} * format::kPageSize);
  for (std::uint32_t i = 0; i < count; ++i)
    std::memcpy(staging.data() + std::size_t{i} * format::kPageSize, pages[i], format::kPageSize);
  return file.write(at, staging.data(), length);
}

PageCache::PageCache(std::size_t capacity) : capacity_(capacity < 8 ? 8 : capacity) {
  // Frames are made on demand by new_frame, so 1024 limits this early reservation and not the
  // cache.
  frames_.reserve(std::min<std::size_t>(capacity_, 1024));
  rehash(64);
}

PageCache::~PageCache() = default;

int PageCache::attach(Owner* owner) {
  // A freed id is reused; detach has already dropped its frames, so the new owner cannot find the
  // former owner's pages.
  for (std::size_t i = 0; i < owners_.size(); ++i)
    if (!owners_[i]) {
      owners_[i] = owner;
      return static_cast<int>(i);
    }
  owners_.push_back(owner);
  return static_cast<int>(owners_.size() - 1);
}

void PageCache::detach(int owner) {
  for (std::size_t f = 0; f < frames_.size(); ++f) {
    Frame& fr = frames_[f];
    if (fr.owner != owner) continue;
    index_erase(static_cast<int>(f));
    fr.owner = -1;
    fr.dirty = false;
    fr.pins = 0;
    free_.push_back(static_cast<int>(f));
  }
  if (owner >= 0 && static_cast<std::size_t>(owner) < owners_.size()) owners_[owner] = nullptr;
}

// ---- The index: open addressing with linear probing ----

void PageCache::rehash(std::size_t table_size) {
  int bits = 0;
  while ((std::size_t{1} << bits) < table_size) ++bits;
  index_.assign(std::size_t{1} << bits, -1);
  // slot_of keeps the top bits of its product: a table of 64 gives bits 6 and shift 58, so slots
  // run from 0 to 63.
  shift_ = 64 - bits;
  for (std::size_t f = 0; f < frames_.size(); ++f)
    if (frames_[f].owner >= 0) index_insert(static_cast<int>(f));
}

void PageCache::index_insert(int frame) {
  const std::size_t mask = index_.size() - 1;
  std::size_t i = slot_of(name(frames_[frame].owner, frames_[frame].page));
  while (index_[i] >= 0) i = (i + 1) & mask;
  index_[i] = frame;
}

void PageCache::index_erase(int frame) {
  const std::size_t mask = index_.size() - 1;
  std::size_t i = slot_of(name(frames_[frame].owner, frames_[frame].page));
  while (index_[i] != frame) {
    if (index_[i] < 0) return;  // not indexed
    i = (i + 1) & mask;
  }
  // Close the gap: move later entries of the probe run back where their
  // search would pass it.
  std::size_t gap = i;
  for (std::size_t j = (i + 1) & mask; index_[j] >= 0; j = (j + 1) & mask) {
    const Frame& fr = frames_[index_[j]];
    std::size_t home = slot_of(name(fr.owner, fr.page));
    // The second form handles a run that wraps past the table's end. With gap 5 and j 7, an entry
    // with home 4 moves and one with home 6 stays; with gap 62 and j 1, home 60 moves and home 63
    // stays.
    bool passes_gap = gap <= j ? (home <= gap || home > j) : (home <= gap && home > j);
    if (passes_gap) {
      index_[gap] = index_[j];
      gap = j;
    }
  }
  index_[gap] = -1;
}

int PageCache::find(int owner, std::uint32_t page) {
  const std::uint64_t want = name(owner, page);
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = slot_of(want);; i = (i + 1) & mask) {
    int f = index_[i];
    // The probe ends because new_frame keeps at least half of the slots empty.
    if (f < 0) return -1;
    Frame& fr = frames_[f];
    if (fr.page == page && fr.owner == owner) {
      fr.used = true;
      return f;
    }
  }
}

// ---- Taking frames ----

int PageCache::new_frame() {
  frames_.emplace_back();
  // The bytes have their own allocation, so a pointer from data() survives growth of frames_,
  // while a Frame reference does not.
  frames_.back().data = std::make_unique<std::uint8_t[]>(format::kPageSize);
  if (frames_.size() * 2 > index_.size()) rehash(index_.size() * 2);
  return static_cast<int>(frames_.size() - 1);
}

int PageCache::write_back(int frame) {
  Frame& fr = frames_[frame];
  std::uint8_t* p = fr.data.get();
  if (int rc = owners_[fr.owner]->write_pages(fr.page, &p, 1)) return rc;
  fr.dirty = false;
  return err::kOk;
}

int PageCache::take(int owner, std::uint32_t page, int& frame) {
  frame = -1;
  int f = -1;
  if (!free_.empty()) {
    f = free_.back();
    free_.pop_back();
  } else if (frames_.size() < capacity_) {
    f = new_frame();
  } else {
    // Two passes of the hand clear every mark; a third finds no victim only
    // when every frame is pinned.
    const std::size_t n = frames_.size();
    for (std::size_t step = 0; step < 2 * n + 1 && f < 0; ++step) {
      std::size_t at = hand_;
      hand_ = (hand_ + 1) % n;
      Frame& fr = frames_[at];
      if (fr.pins) continue;
      if (fr.used) {
        fr.used = false;
        continue;
      }
      // If the write-back fails, the victim stays indexed and dirty, so its changes are not lost,
      // and the caller gets frame -1.
      if (fr.dirty)
        if (int rc = write_back(static_cast<int>(at))) return rc;
      index_erase(static_cast<int>(at));
      f = static_cast<int>(at);
    }
    // Every frame pinned: cannot happen with the few pages one operation
    // holds, but growing is safe.
    if (f < 0) f = new_frame();
  }
  Frame& fr = frames_[f];
  fr.owner = owner;
  fr.page = page;
  fr.pins = 0;
  fr.dirty = false;
  fr.used = true;
  index_insert(f);
  frame = f;
  return err::kOk;
}

void PageCache::forget(int frame) {
  Frame& fr = frames_[frame];
  if (fr.owner < 0) return;
  index_erase(frame);
  fr.owner = -1;
  fr.dirty = false;
  fr.pins = 0;
  free_.push_back(frame);
}

int PageCache::flush(int owner) {
  std::vector<int> dirty;
  for (std::size_t f = 0; f < frames_.size(); ++f)
    if (frames_[f].owner == owner && frames_[f].dirty) dirty.push_back(static_cast<int>(f));
  std::sort(dirty.begin(), dirty.end(),
            [&](int a, int b) { return frames_[a].page < frames_[b].page; });
  constexpr std::size_t kRun = 64;
  std::uint8_t* pages[kRun];
  // Changed pages 3, 4, 5 and 9 go out as a run of three from page 3 and a run of one from page 9.
  // A failed run stays dirty, so a later flush tries it again; the runs before it are already
  // marked unchanged.
  for (std::size_t i = 0; i < dirty.size();) {
    std::size_t n = 1;
    while (i + n < dirty.size() && n < kRun &&
           frames_[dirty[i + n]].page == frames_[dirty[i]].page + n)
      ++n;
    for (std::size_t k = 0; k < n; ++k) pages[k] = frames_[dirty[i + k]].data.get();
    if (int rc = owners_[owner]->write_pages(frames_[dirty[i]].page, pages,
                                             static_cast<std::uint32_t>(n)))
      return rc;
    for (std::size_t k = 0; k < n; ++k) frames_[dirty[i + k]].dirty = false;
    i += n;
  }
  return err::kOk;
}

}  // namespace store
