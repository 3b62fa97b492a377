// A reader of comma-separated values as spreadsheets save them (RFC 4180):
// fields separated by commas, records ended by CR LF, LF or a lone CR, a
// field in double quotes holding commas, line breaks and doubled double
// quotes, and a UTF-8 byte-order mark before the first record passed over.
// The bytes of a field are handed on as they are; the reader knows nothing
// of their encoding.
//
// Records are read one at a time from a stream, so that a file of any size
// is read in a buffer's room.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace app::csv {

class Reader {
 public:
  explicit Reader(std::istream& in);

  // Reads the next record into `fields`. False at the end of the file, or
  // when the file breaks the rules (error() says how, line() where): a
  // quoted field not closed before the end, or text between a closing
  // quote and the next comma or line end.
  bool next(std::vector<std::string>& fields);

  // The line of the file (from 1) that the record last read began on.
  int line() const { return record_line_; }
  const std::string& error() const { return error_; }
  // CRC-32C of every byte read so far.
  std::uint32_t checksum() const { return checksum_; }
  // Reads the rest of the stream without taking it apart into records, so
  // that checksum() covers every byte of it.
  void skip_to_end();

 private:
  int get();   // the next byte, -1 at the end
  int peek();
  bool fill();

  std::istream& in_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool started_ = false;
  int line_ = 1;
  int record_line_ = 0;
  std::string error_;
  std::uint32_t checksum_ = 0;
};

}  // namespace app::csv
