/*
 * Splits a byte stream into records through one buffer that fill() replaces whenever at_ reaches
 * end_. next() scans runs of bytes straight from the buffer and uses get() and peek() where a
 * single byte decides. The checksum is taken a whole buffer at a time, so it runs ahead of the
 * record last returned. An error stays set, and next() then returns no more records.
 */
#include "app/csv_read.h"

#include "store/checksum.h"

namespace app::csv {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

Reader::Reader(std::istream& in) : in_(in), buffer_(kBufferSize) {}

bool Reader::fill() {
  // A short last read leaves the stream failed, so later calls stop here and get() and peek() keep
  // giving -1.
  if (!in_) return false;
  in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  end_ = static_cast<std::size_t>(in_.gcount());
  at_ = 0;
  checksum_ = store::crc32c(buffer_.data(), end_, checksum_);
  return end_ > 0;
}

void Reader::skip_to_end() {
  while (fill()) {
  }
}

int Reader::get() {
  if (at_ == end_ && !fill()) return -1;
  // Through unsigned char, so that a byte 0xFF is 255 and not the -1 of the end.
  return static_cast<unsigned char>(buffer_[at_++]);
}

int Reader::peek() {
  if (at_ == end_ && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[at_]);
}

bool Reader::next(std::vector<std::string>& fields) {
  if (!error_.empty()) {
    fields.clear();
    return false;
  }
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
        fields.clear();
        return false;
      }
    }
  }
  // A line break at the end of the file starts no further record, while an empty line is a record
  // of one empty field.
  if (peek() < 0) {
    fields.clear();
    return false;
  }
  record_line_ = line_;
  // The fields' strings are kept from record to record, so that their room
  // is reused.
  std::size_t count = 0;
  for (;;) {
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    int c = peek();
    if (c == '"') {
      get();
      // A quoted field, up to the quote that is not doubled.
      for (;;) {
        // Taken afresh each round, since get() and peek() may have refilled the buffer.
        const char* p = buffer_.data() + at_;
        const char* q = p;
        const char* e = buffer_.data() + end_;
        while (q < e && *q != '"' && *q != '\r' && *q != '\n') ++q;
        field.append(p, q);
        at_ += static_cast<std::size_t>(q - p);
        c = get();
        if (c < 0) {
          fields.resize(count);
          error_ = "a quoted field begun here is not closed";
          return false;
        }
        if (c == '"') {
          if (peek() != '"') break;
          get();
          field += '"';
          continue;
        }
        if (c == '\n' || peek() != '\n') ++line_;  // LF, CR LF or a lone CR
        field += static_cast<char>(c);
      }
      c = get();
      // The end of the file may follow a closing quote directly.
      if (c != ',' && c != '\r' && c != '\n' && c >= 0) {
        fields.resize(count);
        error_ = "text follows the closing quote of a field";
        // A quoted field can span lines, so the error gives the line reached, not the record's
        // first.
        record_line_ = line_;
        return false;
      }
    } else {
      for (;;) {
        if (at_ == end_ && !fill()) {
          c = -1;
          break;
        }
        const char* p = buffer_.data() + at_;
        const char* q = p;
        const char* e = buffer_.data() + end_;
        while (q < e && *q != ',' && *q != '\r' && *q != '\n') ++q;
        field.append(p, q);
        at_ += static_cast<std::size_t>(q - p);
        if (q < e) {
          c = static_cast<unsigned char>(buffer_[at_++]);
          break;
        }
      }
    }
    if (c == ',') continue;
    if (c >= 0) {
      // peek() refills if need be, so a CR LF split between two buffers still ends just one
      // record.
      if (c == '\r' && peek() == '\n') get();
      ++line_;
    }
    // Drops strings left from a longer record: three fields after five leave three.
    fields.resize(count);
    return true;
  }
}

}  // namespace app::csv
