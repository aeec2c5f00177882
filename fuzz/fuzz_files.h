// What the file-loader fuzz targets share: one temporary folder for the
// process, the settings folder inside it, and writing an input there.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

// The process's folder, made once; TALLYBOX_HOME points at it, so the
// settings files the loaders look for are there.
inline const std::string& Folder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/tlbx_fuzz_XXXXXX";
    const char* made = mkdtemp(tmpl);
    std::string d = made ? made : "/tmp";
    setenv("TALLYBOX_HOME", d.c_str(), 1);
    return d;
  }();
  return dir;
}

// Drive Z: is "/", so a host path is a Windows path on Z:.
inline std::string WindowsPath(const std::string& host) {
  std::string p = "Z:" + host;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

inline bool WriteHostFile(const std::string& path, const uint8_t* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool whole = n == 0 || std::fwrite(data, 1, n, f) == n;
  return std::fclose(f) == 0 && whole;
}

inline std::string ReadHostFile(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

}  // namespace fuzz
