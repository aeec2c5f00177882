// Basic types and constants shared by the platform layer and the engine.
// Paths above the layer are Windows paths in the ANSI code page (drive letter,
// colon, backslashes, at most 259 bytes plus NUL).
#pragma once
#include <cstdint>

constexpr int kMaxPath = 260;

// 100-ns units since 1601-01-01 UTC.
using FileTime = uint64_t;

constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

struct SystemTime {
  uint16_t year;
  uint16_t month;      // 1-12
  uint16_t dayOfWeek;  // 0 = Sunday
  uint16_t day;        // 1-31
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
};
