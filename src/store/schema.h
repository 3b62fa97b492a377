// The declarations of the eight files: fields, keys and how a record's key
// values become the bytes a key file orders by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace store {
class Key;
}

namespace store::schema {

enum class FieldType : std::uint8_t { kText, kPacked };

struct FieldDef {
  const char* name;  // "LAST"; the full name is prefix, colon, name
  FieldType type;
  std::uint16_t offset;
  std::uint16_t bytes;
  std::uint8_t digits;  // packed decimal only
};

constexpr int kMaxComponents = 3;
constexpr int kMaxKeys = 6;
constexpr std::size_t kMaxKeyBytes = 40;    // longest key value: 30 (STF:ASSIGNMENT)
constexpr std::size_t kMaxEntry = kMaxKeyBytes + 4;

struct KeyDef {
  const char* name;  // "CPR:ALPHA"
  bool unique;
  std::uint8_t component_count;
  std::uint8_t components[kMaxComponents];  // field indices
};

struct FileDef {
  const char* name;       // "CAMPER"
  const char* data_file;  // "CAMPER.DAT"
  const char* prefix;     // "CPR"
  std::uint16_t length;
  const FieldDef* fields;
  std::uint8_t field_count;
  const KeyDef* keys;
  std::uint8_t key_count;
};

const FileDef& file_def(int file);
unsigned char* buffer_of(int file);
Key& key_object(int file, int key);

// Bytes of the normalised value of a key (the key bytes of its entries
// without the record number).
std::size_t key_bytes(const FileDef& file, const KeyDef& key);
// Writes the normalised key value of a record into out (key_bytes() bytes):
// text with a..z as A..Z; packed decimal as value + 2^(8B-1), big-endian.
void normalise(const FileDef& file, const KeyDef& key, const unsigned char* record,
               std::uint8_t* out);
// The value of a packed decimal field of the given bytes.
std::int64_t packed_value(const unsigned char* p, std::size_t bytes);
// Text fields to blanks, packed decimal fields to zero.
void clear_record(const FileDef& file, unsigned char* record);
// Checksums of the declarations, stored in the files so that a file written
// for another layout is recognised.
std::uint32_t layout_signature(const FileDef& file);
std::uint32_t key_signature(const FileDef& file, const KeyDef& key);
// "ALPHA" of "CPR:ALPHA": the part of the key file name after the file name.
std::string key_suffix(const KeyDef& key);

}  // namespace store::schema
