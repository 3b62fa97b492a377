#include "app/csv_read.h"

#include "store/checksum.h"

namespace app::csv {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

Reader::Reader(std::istream& in) : in_(in), buffer_(kBufferSize) {}

bool Reader::fill() {
  if (!in_) return false;
  in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  end_ = static_cast<std::size_t>(in_.gcount());
  at_ = 0;
  checksum_ = store::crc32c(buffer_.data(), end_, checksum_);
  return end_ > 0;
}

int Reader::get() {
  if (at_ == end_ && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[at_++]);
}

int Reader::peek() {
  if (at_ == end_ && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[at_]);
}

bool Reader::next(std::vector<std::string>& fields) {
  fields.clear();
  if (!error_.empty()) return false;
  if (!started_) {
    started_ = true;
    // The byte-order mark some spreadsheets put before UTF-8.
    if (peek() == 0xEF) {
      get();
      if (peek() == 0xBB) {
        get();
        if (peek() == 0xBF) get();
        else error_ = "begins with a broken byte-order mark";
      } else {
        error_ = "begins with a broken byte-order mark";
      }
      if (!error_.empty()) {
        record_line_ = 1;
        return false;
      }
    }
  }
  if (peek() < 0) return false;
  record_line_ = line_;
  std::string field;
  auto line_end = [&](int c) {
    if (c == '\r' && peek() == '\n') get();
    ++line_;
  };
  for (;;) {
    int c = get();
    if (c == '"' && field.empty()) {
      // A quoted field, up to the quote that is not doubled.
      for (;;) {
        c = get();
        if (c < 0) {
          error_ = "a quoted field begun here is not closed";
          return false;
        }
        if (c == '"') {
          if (peek() == '"') {
            get();
            field += '"';
            continue;
          }
          break;
        }
        if (c == '\n' || (c == '\r' && peek() != '\n')) ++line_;
        field += static_cast<char>(c);
      }
      c = get();
      if (c != ',' && c != '\r' && c != '\n' && c >= 0) {
        error_ = "text follows the closing quote of a field";
        record_line_ = line_;
        return false;
      }
    } else {
      while (c >= 0 && c != ',' && c != '\r' && c != '\n') {
        field += static_cast<char>(c);
        c = get();
      }
    }
    fields.push_back(std::move(field));
    field.clear();
    if (c == ',') continue;
    if (c >= 0) line_end(c);
    return true;
  }
}

}  // namespace app::csv
