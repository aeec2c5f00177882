// Save-set streams written field by field from the format, independently
// of the engine's writer, for tests that feed the readers crafted or
// damaged input.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_time.h"
#include "tests/support/reference_check_code.h"

namespace support {

// 2021-03-04 05:06:07 UTC plus the given seconds, as a FILETIME.
inline FileTime ReferenceTime(int64_t plusSeconds = 0) { return FileTimeFromUnix(1614834367 + plusSeconds, 0); }

struct FileEntry {
  std::string name;
  std::vector<uint8_t> data;  // as stored (after compression)
  uint32_t size = 0;          // uncompressed
  uint16_t method = 0;
  uint32_t attributes = 0x20;
  FileTime creation = ReferenceTime(-100);
  FileTime lastAccess = ReferenceTime(-50);
  FileTime lastWrite = ReferenceTime();
  int checkCode = -1;  // -1: the right one
};

class SaveSetBytes {
 public:
  SaveSetBytes& Header(uint8_t second = 0x02) {
    Put16(static_cast<uint16_t>(second << 8));
    Put16(1);
    Put32(0);
    return *this;
  }
  SaveSetBytes& Dir(const std::string& name) {
    Put16(0x2000);
    Put16(static_cast<uint16_t>(name.size() + 1));
    PutName(name);
    return *this;
  }
  SaveSetBytes& File(const FileEntry& e) {
    Put16(0x1000);
    Put16(static_cast<uint16_t>(e.name.size() + 1));
    PutName(e.name);
    Put32(e.attributes);
    Put32(e.size);
    Put64(e.creation);
    Put64(e.lastAccess);
    Put64(e.lastWrite);
    Put16(e.method);
    Put16(0);
    Put32(static_cast<uint32_t>(e.data.size()));
    dataAt.push_back(bytes.size());
    bytes.insert(bytes.end(), e.data.begin(), e.data.end());
    Put16(e.checkCode < 0 ? ReferenceCheckCode(e.data) : static_cast<uint16_t>(e.checkCode));
    return *this;
  }
  // A stored file: size = data size.
  SaveSetBytes& Stored(const std::string& name, const std::string& content, uint32_t attributes = 0x20) {
    FileEntry e;
    e.name = name;
    e.data.assign(content.begin(), content.end());
    e.size = static_cast<uint32_t>(content.size());
    e.attributes = attributes;
    return File(e);
  }
  SaveSetBytes& End() {
    Put16(0xFFFF);
    Put16(0);
    return *this;
  }
  // A block head of any id and name length.
  SaveSetBytes& Head(uint16_t id, uint16_t length) {
    Put16(id);
    Put16(length);
    return *this;
  }
  SaveSetBytes& Raw(const std::string& raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
  }

  void Put16(uint16_t v) { PutLe(v, 2); }
  void Put32(uint32_t v) { PutLe(v, 4); }
  void Put64(uint64_t v) { PutLe(v, 8); }
  void PutName(const std::string& name) {
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
  }

  std::string String() const { return std::string(bytes.begin(), bytes.end()); }

  std::vector<uint8_t> bytes;
  std::vector<size_t> dataAt;  // offset of each file entry's data in the stream

 private:
  void PutLe(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
};

}  // namespace support
