// The reading position: set_order, next, previous, skip and get.
#include <climits>
#include <cstring>

#include "store/file_impl.h"
#include "store/format.h"

namespace store {

using namespace format;

namespace {

// Records fetched ahead while reading in key order from a mapped data file.
constexpr int kReadAhead = 4;

}  // namespace

void FileImpl::set_order(int key, bool from_buffer, Position record) {
  order_ = key;
  pos_ = ReadPos{};
  if (key >= 0 && from_buffer) {
    // Entries of equal key values follow in slot order, and slot 0 comes
    // before every record: the gap lies before the first entry of the value,
    // or, with a record named, just before that record's own entry.
    pos_.kind = ReadPos::kGap;
    make_entry(key, buffer_, record, pos_.bytes);
  }
}

// The entry next to the position, forward or back; an invalid Iter when
// there is none. From the start, forward is the first entry and back the
// last.
int FileImpl::step_from(bool forward, KeyTree::Iter& it) {
  KeyTree& tree = *keys_[order_];
  it = KeyTree::Iter{};
  if (pos_.kind == ReadPos::kStart) return forward ? tree.first(it) : tree.last(it);
  if (pos_.kind == ReadPos::kEntry && pos_.version == tree.version() && pos_.it.valid()) {
    it = pos_.it;
    return forward ? tree.next(it) : tree.prev(it);
  }
  if (int rc = tree.lower_bound(pos_.bytes, it)) return rc;
  if (!forward) return tree.prev(it);
  if (pos_.kind == ReadPos::kGap || !it.valid()) return err::kOk;
  std::uint8_t found[schema::kMaxEntry];
  if (int rc = tree.entry(it, found)) return rc;
  if (std::memcmp(found, pos_.bytes, tree.entry_length()) == 0) return tree.next(it);
  return err::kOk;
}

// The live slot after (before) `after`, 0 when none. A damaged slot stands
// in record order as the record it held: a step lands on it and reading it
// tells the damage, so that the records beyond it can still be reached.
int FileImpl::next_live(Position after, bool forward, Position& slot) {
  slot = 0;
  Position s = after;
  while (forward ? s < header_.slot_count : s > 1) {
    s = forward ? s + 1 : s - 1;
    if (s > header_.slot_count) break;
    bool live = false;
    const int rc = read_slot(s, live, nullptr, nullptr);
    if (rc == err::kInvalidDataFile) live = true;
    else if (rc) return rc;
    if (live) {
      slot = s;
      return err::kOk;
    }
  }
  return err::kOk;
}

int FileImpl::slot_step_from(bool forward, Position& slot) {
  if (pos_.kind == ReadPos::kStart)
    return next_live(forward ? 0 : header_.slot_count + 1, forward, slot);
  Position at = get32be(pos_.bytes);
  if (pos_.kind == ReadPos::kGap && forward) at = at ? at - 1 : 0;
  return next_live(at, forward, slot);
}

int FileImpl::land(const KeyTree::Iter& it) {
  KeyTree& tree = *keys_[order_];
  if (int rc = tree.entry(it, pos_.bytes)) return rc;
  pos_.kind = ReadPos::kEntry;
  pos_.it = it;
  pos_.version = tree.version();
  return err::kOk;
}

int FileImpl::read_entry_record(const KeyTree::Iter& it) {
  std::uint8_t e[schema::kMaxEntry];
  KeyTree& tree = *keys_[order_];
  // Records read in key order lie anywhere in the data file. When it is
  // mapped, the record a few entries on is fetched from memory while this
  // one is read, so that a run of reads waits for memory once, not each.
  Position ahead = 0;
  if (int rc = tree.entry(it, e, data_->cheap_reads() ? kReadAhead : 0, ahead)) return rc;
  if (ahead && ahead <= header_.slot_count) data_->prefetch(slot_offset(ahead), slot_size_);
  Position slot = get32be(e + tree.entry_length() - kEntrySlotSize);
  bool live = false;
  if (int rc = read_slot(slot, live, record_.data(), nullptr)) return rc;
  if (!live) return err::kInvalidKeyFile;  // the key names a record that is not there
  std::memcpy(buffer_, record_.data(), def_.length);
  current_ = slot;
  std::memcpy(pos_.bytes, e, tree.entry_length());
  pos_.kind = ReadPos::kEntry;
  pos_.it = it;
  pos_.version = tree.version();
  return err::kOk;
}

// A key met damaged while reading is marked out of date at once, so that
// the next start rebuilds it; the read reports the damage.
int FileImpl::next() { return key_fault(order_, read_step(true)); }

int FileImpl::previous() { return key_fault(order_, read_step(false)); }

// Reads the record after (forward) or before the reading position.
int FileImpl::read_step(bool forward) {
  if (int rc = ready()) return rc;
  if (order_ < 0) {
    Position slot = 0;
    if (int rc = slot_step_from(forward, slot)) return rc;
    if (!slot) return err::kRecordNotAvailable;
    bool live = false;
    if (int rc = read_slot(slot, live, buffer_, nullptr)) return rc;
    current_ = slot;
    pos_.kind = ReadPos::kEntry;
    put32be(pos_.bytes, slot);
    return err::kOk;
  }
  KeyTree::Iter it;
  if (int rc = step_from(forward, it)) return rc;
  if (!it.valid()) return err::kRecordNotAvailable;
  return read_entry_record(it);
}

// Whether no entry (record) follows the reading position, forward, or
// precedes it.
int FileImpl::at_edge(bool forward, bool& at) {
  at = true;
  if (int rc = ready()) return rc;
  if (order_ < 0) {
    Position slot = 0;
    int rc = slot_step_from(forward, slot);
    at = slot == 0;
    return rc;
  }
  KeyTree::Iter it;
  int rc = key_fault(order_, step_from(forward, it));
  at = !it.valid();
  return rc;
}

int FileImpl::skip(long count) { return key_fault(order_, skip_by(count)); }

int FileImpl::skip_by(long count) {
  if (int rc = ready()) return rc;
  if (count == 0) return err::kOk;
  const bool forward = count > 0;
  std::uint64_t magnitude = forward ? static_cast<std::uint64_t>(count)
                                    : 0 - static_cast<std::uint64_t>(count);
  std::uint32_t steps = magnitude > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(magnitude);
  // From the start, a backward skip counts from the last entry: skip(-k)
  // leaves next() to read the k-th entry from the end.
  const bool from_last = !forward && pos_.kind == ReadPos::kStart;

  if (order_ < 0) {
    Position slot = 0;
    if (int rc = slot_step_from(forward, slot)) return rc;
    std::uint32_t left = from_last ? steps : steps - 1;
    if (!slot) {
      if (forward) {
        // Past the end: rest on the last record, if there is one.
        if (int rc = next_live(header_.slot_count + 1, false, slot)) return rc;
        if (slot) {
          pos_.kind = ReadPos::kEntry;
          put32be(pos_.bytes, slot);
        }
      } else {
        pos_.kind = ReadPos::kGap;
        put32be(pos_.bytes, 0);
      }
      return err::kOk;
    }
    while (left > 0) {
      Position s = 0;
      if (int rc = next_live(slot, forward, s)) return rc;
      if (!s) break;
      slot = s;
      --left;
    }
    if (!forward && left > 0) {
      pos_.kind = ReadPos::kGap;
      put32be(pos_.bytes, 0);
    } else {
      pos_.kind = ReadPos::kEntry;
      put32be(pos_.bytes, slot);
    }
    return err::kOk;
  }

  KeyTree& tree = *keys_[order_];
  KeyTree::Iter it;
  if (int rc = step_from(forward, it)) return rc;
  if (!it.valid()) {
    if (forward) {
      if (int rc = tree.last(it)) return rc;
      if (it.valid()) return land(it);
    } else {
      pos_ = ReadPos{};
      pos_.kind = ReadPos::kGap;  // before the first entry
    }
    return err::kOk;
  }
  std::uint32_t left = from_last ? steps : steps - 1;
  std::uint32_t moved = 0;
  if (left) {
    if (int rc = forward ? tree.advance(it, left, moved) : tree.retreat(it, left, moved))
      return rc;
  }
  if (!forward && moved < left) {
    pos_ = ReadPos{};
    pos_.kind = ReadPos::kGap;
    return err::kOk;
  }
  return land(it);
}

int FileImpl::get(int key) { return key_fault(key, get_by(key)); }

int FileImpl::get_by(int key) {
  if (int rc = ready()) return rc;
  KeyTree& tree = *keys_[key];
  std::size_t kb = schema::key_bytes(def_, def_.keys[key]);
  std::uint8_t probe[schema::kMaxEntry];
  make_entry(key, buffer_, 0, probe);
  KeyTree::Iter it;
  if (int rc = tree.lower_bound(probe, it)) return rc;
  if (!it.valid()) return err::kRecordNotFound;
  std::uint8_t found[schema::kMaxEntry];
  if (int rc = tree.entry(it, found)) return rc;
  if (std::memcmp(found, probe, kb) != 0) return err::kRecordNotFound;
  Position slot = get32be(found + kb);
  bool live = false;
  if (int rc = read_slot(slot, live, record_.data(), nullptr)) return rc;
  if (!live) return err::kInvalidKeyFile;
  std::memcpy(buffer_, record_.data(), def_.length);
  current_ = slot;
  return err::kOk;
}

int FileImpl::get(Position position) {
  if (int rc = ready()) return rc;
  bool live = false;
  if (int rc = read_slot(position, live, record_.data(), nullptr)) return rc;
  if (!live) return err::kRecordNotFound;
  std::memcpy(buffer_, record_.data(), def_.length);
  current_ = position;
  return err::kOk;
}

}  // namespace store
