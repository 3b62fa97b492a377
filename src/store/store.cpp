// The record store's outcome and settings, and the File and Key handles
// the program holds, each passing its call to the open file's working state
// (file_impl.h) and keeping its outcome.
#include "store/store.h"

#include "store/file_impl.h"

namespace store {

// ---- Outcome of the last operation, and settings ----

namespace {

// One outcome serves all files, so an operation on any file replaces what the one before it left.
struct Outcome {
  int code = 0;
  std::string text;
};

// Built on first call, so it is ready even for code that runs while other globals are still being
// constructed.
Outcome& outcome() {
  static Outcome o;
  return o;
}

// The code and text that error_code() and error_text() tell.
void set_outcome(int code) {
  Outcome& o = outcome();
  o.code = code;
  o.text = code ? std::string(error_text_for(code)) : std::string();
}

std::string& folder() {
  static std::string dir = ".";
  return dir;
}

bool& durable_flag() {
  static bool on = true;
  return on;
}

}  // namespace

int error_code() { return outcome().code; }
const std::string& error_text() { return outcome().text; }

// An empty name falls back to the current folder.
void set_directory(std::string dir) { folder() = dir.empty() ? std::string(".") : std::move(dir); }
const std::string& directory() { return folder(); }
void set_durable(bool on) { durable_flag() = on; }
bool durable() { return durable_flag(); }

Tuning& tuning() {
  static Tuning t;
  return t;
}

void close_all() {
  // Files not open are skipped; afterwards the outcome is that of the last file closed here.
  for (int i = 0; i < kFileCount; ++i)
    if (all_files()[i]->is_open()) all_files()[i]->close();
}

// ---- File and Key ----

File::File(int index) : index_(index), impl_(std::make_unique<FileImpl>(index)) {}
// Defined here, where FileImpl is complete; store.h only declares it, and unique_ptr needs the
// full type to delete it.
File::~File() = default;

const char* File::name() const { return impl_->def().name; }
const char* File::data_file_name() const { return impl_->def().data_file; }
const char* File::prefix() const { return impl_->def().prefix; }
std::size_t File::record_length() const { return impl_->def().length; }
unsigned char* File::buffer() const { return schema::buffer_of(index_); }
int File::key_count() const { return impl_->def().key_count; }
Key& File::key(int i) const { return schema::key_object(index_, i); }
bool File::is_open() const { return impl_->is_open(); }

void File::open() { set_outcome(impl_->open()); }
void File::create() { set_outcome(impl_->create()); }
void File::build() { set_outcome(impl_->build()); }
void File::close() { set_outcome(impl_->close()); }

void File::set_order(Key& key) {
  // Only the key's index is passed on, so a key of another file would silently pick whichever key
  // of this file has that number.
  if (&key.file() != this) {
    set_outcome(err::kInvalidRecordDecl);
    return;
  }
  // The order is handed on even when the file is closed, but the outcome then tells kFileNotOpen.
  impl_->set_order(key.index(), false);
  set_outcome(impl_->is_open() ? err::kOk : err::kFileNotOpen);
}
void File::set_order(Key& key, FromBuffer) {
  if (&key.file() != this) {
    set_outcome(err::kInvalidRecordDecl);
    return;
  }
  impl_->set_order(key.index(), true);
  set_outcome(impl_->is_open() ? err::kOk : err::kFileNotOpen);
}
void File::set_order(Key& key, Position record) {
  if (&key.file() != this) {
    set_outcome(err::kInvalidRecordDecl);
    return;
  }
  // The flag again starts from the buffer's key fields; the record number picks out one entry
  // among equal key values.
  impl_->set_order(key.index(), true, record);
  set_outcome(impl_->is_open() ? err::kOk : err::kFileNotOpen);
}
void File::set_order() {
  // -1 stands for no key, which is record order.
  impl_->set_order(-1, false);
  set_outcome(impl_->is_open() ? err::kOk : err::kFileNotOpen);
}

void File::next() { set_outcome(impl_->next()); }
void File::previous() { set_outcome(impl_->previous()); }
bool File::end_of_file() const {
  // Starts as true so that a loop running until the end also stops when at_edge() fails without
  // setting it; the outcome tells the two apart.
  bool at = true;
  set_outcome(impl_->at_edge(true, at));
  return at;
}
bool File::beginning_of_file() const {
  bool at = true;
  set_outcome(impl_->at_edge(false, at));
  return at;
}
void File::skip(long count) { set_outcome(impl_->skip(count)); }
void File::get(Key& key) {
  if (&key.file() != this) {
    set_outcome(err::kInvalidRecordDecl);
    return;
  }
  set_outcome(impl_->get(key.index()));
}
void File::get(Position position) { set_outcome(impl_->get(position)); }
// This and records() leave the outcome alone, so the code of an earlier operation can still be
// read after them.
Position File::position() const { return impl_->position(); }
std::uint32_t File::records() const { return impl_->records(); }
void File::add() { set_outcome(impl_->add()); }
void File::put() { set_outcome(impl_->put()); }
void File::remove() { set_outcome(impl_->remove()); }
void File::clear() {
  impl_->clear();
  set_outcome(err::kOk);
}

// The index is used unchecked, so a Key must be made with one below its file's key_count.
const char* Key::name() const { return file_->impl()->def().keys[index_].name; }
bool Key::unique() const { return file_->impl()->def().keys[index_].unique; }
std::uint32_t Key::records() const { return file_->impl()->key_entries(index_); }

}  // namespace store
