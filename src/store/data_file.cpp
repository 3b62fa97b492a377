// The data file: its record slots, its pages through the cache and its
// header copies.
#include <algorithm>
#include <climits>
#include <cstring>

#include "store/checksum.h"
#include "store/file_impl.h"
#include "store/format.h"

namespace store {

using namespace format;

// A slot never crosses a page boundary: the division rounds down and the rest of a page stays
// unused.
FileImpl::FileImpl(int index)
    : index_(index),
      def_(schema::file_def(index)),
      buffer_(schema::buffer_of(index)),
      slot_size_(schema::file_def(index).length + kSlotOverhead),
      slots_per_page_(kPageSize / (schema::file_def(index).length + kSlotOverhead)),
      record_(schema::file_def(index).length) {
  schema::clear_record(def_, buffer_);
}

std::string FileImpl::path(const std::string& name) const { return directory() + "/" + name; }

// Name CAMPER, suffix ALPHA and ending .KEY give CAMPER.ALPHA.KEY in the data folder.
std::string FileImpl::key_path(int key, const char* ending) const {
  return path(std::string(def_.name) + "." + schema::key_suffix(def_.keys[key]) + ending);
}

// A null record makes a free slot linked to next_free; a live slot stores 0 as its link whatever
// was passed.
void FileImpl::encode_slot(Position slot, const std::uint8_t* record, std::uint32_t next_free,
                           std::uint8_t* out) const {
  std::memset(out, 0, slot_size_);
  out[data_slot::kStatus] = record ? kSlotLive : kSlotFree;
  put32(out + data_slot::kNextFree, record ? 0 : next_free);
  if (record) std::memcpy(out + data_slot::kRecord, record, def_.length);
  std::uint8_t number[4];
  put32(number, slot);
  // The checksum starts with the slot's own number, which is not stored in the slot, so that sound
  // bytes landing at another position fail in decode_slot(). The bytes of the checksum field
  // itself are left out.
  std::uint32_t c = crc32c(number, sizeof number);
  c = crc32c(out, data_slot::kBeforeChecksum, c);
  c = crc32c(out + data_slot::kRecord, def_.length, c);
  put32(out + data_slot::kChecksum, c);
}

// Tells live, free and damaged slots apart. The record is copied out only for a live slot and the
// link given only for a free one; either pointer may be null.
int FileImpl::decode_slot(Position slot, const std::uint8_t* raw, bool& live,
                          std::uint8_t* record, std::uint32_t* next_free) const {
  live = false;
  if (next_free) *next_free = 0;
  if (raw[data_slot::kStatus] == 0) {
    // Never written when all zero; no slot written has status 0.
    for (std::uint32_t i = 1; i < slot_size_; ++i)
      if (raw[i]) return err::kInvalidDataFile;
    return err::kOk;
  }
  std::uint8_t number[4];
  put32(number, slot);
  std::uint32_t c = crc32c(number, sizeof number);
  c = crc32c(raw, data_slot::kBeforeChecksum, c);
  c = crc32c(raw + data_slot::kRecord, def_.length, c);
  if (c != get32(raw + data_slot::kChecksum)) return err::kInvalidDataFile;
  if (raw[data_slot::kStatus] == kSlotLive) {
    live = true;
    if (record) std::memcpy(record, raw + data_slot::kRecord, def_.length);
    return err::kOk;
  }
  // A status that is neither live nor free is refused even when its checksum matches.
  if (raw[data_slot::kStatus] != kSlotFree) return err::kInvalidDataFile;
  if (next_free) *next_free = get32(raw + data_slot::kNextFree);
  return err::kOk;
}


namespace {

// The table of data pages missed once lately (missed_): each page has the
// entry its number hashes to.
std::size_t missed_index(std::uint32_t page) {
  // The product wraps at 32 bits and its top 12 bits are kept: page 1 gives 0x9E3, or 2531, before
  // the mask. The mask works as a remainder only while kMissedPages is a power of two.
  return static_cast<std::size_t>((page * 0x9E3779B1u) >> 20) & (FileImpl::kMissedPages - 1);
}

}  // namespace

// A data page into the cache: what the file holds of it, zeros past its end.
int FileImpl::load_data_page(std::uint32_t page, int& frame) {
  if (int rc = cache_->take(data_owner_, page, frame)) return rc;
  std::uint8_t* p = cache_->data(frame);
  std::size_t got = 0;
  const std::uint64_t at = std::uint64_t{page} * kPageSize;
  int rc = at < data_size_ ? data_->read(at, p, kPageSize, got) : err::kOk;
  if (rc) {
    // The frame was already taken for this page, so it must be given up, or a later find could
    // return a page that was never read.
    cache_->forget(frame);
    frame = -1;
    return rc;
  }
  // A page at the file's end may be read short or not at all; without this its tail would keep
  // whatever the frame held.
  std::memset(p + got, 0, kPageSize - got);
  return err::kOk;
}

int FileImpl::read_slot(Position slot, bool& live, std::uint8_t* record,
                        std::uint32_t* next_free) {
  live = false;
  // Slot 0 and slots past the header's count are no error: they read as not live, with next_free
  // left untouched.
  if (slot == 0 || slot > header_.slot_count) return err::kOk;
  const std::uint32_t page = page_of(slot);
  const std::size_t at = std::size_t{index_in_page(slot)} * slot_size_;
  int f = cache_->find(data_owner_, page);
  if (f < 0) {
    // A second miss of the same page loads it whole, so scattered reads do not fill the cache but
    // repeated ones do. A page sharing the entry overwrites it, and the first page then counts as
    // newly missed.
    std::uint32_t& missed = missed_[missed_index(page)];
    if (missed != page || data_->cheap_reads()) {
      // Just the slot: at a page's first miss lately, and always from a
      // mapped file, where the cache would only copy the page once more.
      missed = page;
      scratch_.resize(slot_size_);
      std::size_t got = 0;
      if (int rc = data_->read(slot_offset(slot), scratch_.data(), slot_size_, got)) return rc;
      if (got != slot_size_) return err::kInvalidDataFile;
      return counted_slot(slot, scratch_.data(), live, record, next_free);
    }
    if (int rc = load_data_page(page, f)) return rc;
    // Only a freshly loaded page is tested against the file's size. One found in the cache may
    // rightly hold slots from write_slot() that have not reached the file yet.
    if (std::uint64_t{page} * kPageSize + at + slot_size_ > data_size_) {
      cache_->forget(f);
      return err::kInvalidDataFile;  // the header counts slots the file does not hold
    }
  }
  return counted_slot(slot, cache_->data(f) + at, live, record, next_free);
}

// A slot the header counts was written once at least, so zeros there are a
// record the data file lost, not a free slot: the record is damaged, and
// the key that names it is not to blame.
int FileImpl::counted_slot(Position slot, const std::uint8_t* raw, bool& live,
                           std::uint8_t* record, std::uint32_t* next_free) const {
  if (raw[data_slot::kStatus] == 0) {
    live = false;
    if (next_free) *next_free = 0;
    return err::kInvalidDataFile;
  }
  return decode_slot(slot, raw, live, record, next_free);
}

// Changes the page in the cache only; the file gets it when write_data_pages() writes the page
// back. The whole page is loaded first because its other slots go back with it.
int FileImpl::write_slot(Position slot, const std::uint8_t* record, std::uint32_t next_free) {
  const std::uint32_t page = page_of(slot);
  int f = cache_->find(data_owner_, page);
  if (f < 0)
    if (int rc = load_data_page(page, f)) return rc;
  encode_slot(slot, record, next_free,
              cache_->data(f) + std::size_t{index_in_page(slot)} * slot_size_);
  cache_->mark_dirty(f);
  // The header may not count a new slot yet. write_data_pages() takes the higher of the two, or it
  // would cut the slot off.
  if (slot > slot_high_) slot_high_ = slot;
  return err::kOk;
}

// Writes one slot straight to the file. A frame that already holds the page is not updated, and
// slot_high_ is not raised.
int FileImpl::write_slot_direct(Position slot, const std::uint8_t* record,
                                std::uint32_t next_free) {
  scratch_.resize(slot_size_);
  encode_slot(slot, record, next_free, scratch_.data());
  if (int rc = data_->write(slot_offset(slot), scratch_.data(), slot_size_)) return rc;
  // load_data_page() and read_slot() judge by data_size_ what the file holds, so it must grow with
  // every write past the end.
  data_size_ = std::max(data_size_, slot_offset(slot) + slot_size_);
  return err::kOk;
}

// Changed data pages go back as far as their last slot in use, so that the
// file ends with the last slot; a run of consecutive pages in one write.
int FileImpl::write_data_pages(std::uint32_t first, std::uint8_t* const* pages,
                               std::uint32_t count) {
  const Position high = std::max(header_.slot_count, slot_high_);
  const std::uint64_t end = data_length(high);
  const std::uint64_t at = std::uint64_t{first} * kPageSize;
  if (at >= end) return err::kOk;  // no slot in use there
  // Three pages whose last slot in use ends two and a half pages on are written as two and a half.
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::uint64_t>(end - at, std::uint64_t{count} * kPageSize));
  if (int rc = write_page_run(*data_, at, pages, count, length, staging_)) return rc;
  data_size_ = std::max(data_size_, at + length);
  return err::kOk;
}

// Visits positions 1 to slots in order, free ones included, as raw bytes that are not decoded or
// checked. It reads the file itself, so changes still waiting in the cache are not seen. The bytes
// are valid only during the call, as the next chunk reuses the buffer, and the first non-zero
// result ends the walk.
int FileImpl::each_slot(std::uint32_t slots,
                        const std::function<int(Position, const std::uint8_t*)>& visit) {
  if (slots == 0) return err::kOk;
  constexpr std::uint32_t kChunkPages = 256;
  const std::uint32_t last_page = page_of(slots);
  // As large as a chunk or the file, whichever is less; not cleared, as
  // every byte used is read first.
  std::unique_ptr<std::uint8_t[]> buf(
      new std::uint8_t[std::size_t{std::min(kChunkPages, last_page)} * kPageSize]);
  for (std::uint32_t page = 1; page <= last_page; page += kChunkPages) {
    // With 300 pages the first chunk takes pages 1 to 256 and the second the remaining 44.
    const std::uint32_t n = std::min(kChunkPages, last_page - page + 1);
    const std::uint64_t at = std::uint64_t{page} * kPageSize;
    // The file ends with its last slot, not at a page boundary, so the last chunk asks for no more
    // than that; fewer bytes than asked mean slots are lost.
    const std::uint64_t want = std::min<std::uint64_t>(std::uint64_t{n} * kPageSize,
                                                       data_length(slots) - at);
    std::size_t got = 0;
    if (int rc = data_->read(at, buf.get(), static_cast<std::size_t>(want), got)) return rc;
    if (got != want) return err::kInvalidDataFile;
    for (std::uint32_t i = 0; i < n; ++i) {
      // Pages count from 1 here: at 10 slots a page, page 2 has base 10 and holds positions 11 to
      // 20.
      Position base = (page + i - 1) * slots_per_page_;
      for (std::uint32_t k = 0; k < slots_per_page_ && base + k < slots; ++k)
        if (int rc = visit(base + k + 1,
                           buf.get() + std::size_t{i} * kPageSize + std::size_t{k} * slot_size_))
          return rc;
    }
  }
  return err::kOk;
}

void FileImpl::encode_header(const Header& h, std::uint8_t* copy) const {
  std::memset(copy, 0, kHeaderCopySize);
  std::memcpy(copy + data_header::kMagic, kDataMagic, kMagicSize);
  put32(copy + data_header::kRecordLength, def_.length);
  put32(copy + data_header::kSlotSize, slot_size_);
  put32(copy + data_header::kSignature, schema::layout_signature(def_));
  put64(copy + data_header::kFileId, h.file_id);
  put64(copy + data_header::kGeneration, h.generation);
  put32(copy + data_header::kSlotCount, h.slot_count);
  put32(copy + data_header::kLiveCount, h.live);
  put32(copy + data_header::kFreeHead, h.free_head);
  // The copy was cleared first, so a shorter name ends in zeros; one that fills the field has no
  // terminator.
  std::strncpy(reinterpret_cast<char*>(copy + data_header::kName), def_.name,
               data_header::kNameSize);
  copy[data_header::kSessionOpen] = h.session_open ? 1 : 0;
  // Must come last, as it covers everything after the checksum field.
  put32(copy + data_header::kChecksum,
        crc32c(copy + kChecksumSize, kHeaderCopySize - kChecksumSize));
}

int FileImpl::write_header(const Header& h, bool both) {
  std::uint8_t copy[kHeaderCopySize];
  encode_header(h, copy);
  if (both) {
    std::uint8_t region[kDataStart];
    std::memset(region, 0, sizeof region);
    std::memcpy(region, copy, kHeaderCopySize);
    std::memcpy(region + kHeaderCopySize, copy, kHeaderCopySize);
    return data_->write(0, region, kDataStart);
  }
  // A closed header of generation 6 goes to copy 0, an open one of generation 6 to copy 1, and a
  // closed one of generation 7 to copy 1 again. A write cut short while marking generation 6 open
  // thus leaves its closed copy whole.
  const std::uint64_t at = (h.generation + (h.session_open ? 1 : 0)) & 1;
  return data_->write(at * kHeaderCopySize, copy, kHeaderCopySize);
}

// Judges each copy on its own and leaves the choice between them to the caller. A sound copy with
// another record layout ends it at once with kLayoutMismatch, and the remaining entries of copies
// and valid may then be unset, so the result must be looked at first.
int FileImpl::decode_headers(const std::uint8_t* region, Header copies[2], bool valid[2]) const {
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t* c = region + i * kHeaderCopySize;
    copies[i] = Header{};
    valid[i] = get32(c + data_header::kChecksum) ==
                   crc32c(c + kChecksumSize, kHeaderCopySize - kChecksumSize) &&
               std::memcmp(c + data_header::kMagic, kDataMagic, kMagicSize) == 0;
    if (!valid[i]) continue;
    if (get32(c + data_header::kRecordLength) != def_.length ||
        get32(c + data_header::kSlotSize) != slot_size_ ||
        get32(c + data_header::kSignature) != schema::layout_signature(def_))
      return err::kLayoutMismatch;
    copies[i].file_id = get64(c + data_header::kFileId);
    copies[i].generation = get64(c + data_header::kGeneration);
    copies[i].slot_count = get32(c + data_header::kSlotCount);
    copies[i].live = get32(c + data_header::kLiveCount);
    copies[i].free_head = get32(c + data_header::kFreeHead);
    copies[i].session_open = c[data_header::kSessionOpen] == 1;
    // A matching checksum does not make the counts possible: more live records than slots, or a
    // free list starting past the last slot, rules the copy out.
    if (copies[i].live > copies[i].slot_count || copies[i].free_head > copies[i].slot_count ||
        c[data_header::kSessionOpen] > 1)
      valid[i] = false;
  }
  return err::kOk;
}

// Counts whole slots only: at 10 slots a page, three full pages and two and a half slots more give
// 32. A size that reaches no further than the headers gives 0.
Position FileImpl::slots_that_fit(std::uint64_t size) const {
  if (size <= kDataStart) return 0;
  const std::uint64_t pages = (size - kDataStart) / kPageSize;
  const std::uint64_t rest = (size - kDataStart) % kPageSize;
  const std::uint64_t n =
      pages * slots_per_page_ + std::min<std::uint64_t>(slots_per_page_, rest / slot_size_);
  return static_cast<Position>(std::min<std::uint64_t>(n, UINT32_MAX));
}

}  // namespace store
