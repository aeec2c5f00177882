#include "shell/shorten_path.h"

#include <cstddef>
#include <cstring>

#include "platform/code_page.h"

namespace {
constexpr size_t kBufferSize = 1024;
thread_local char buffer[kBufferSize];

void CopyCut(const char* from, size_t n, size_t at) {
  if (at + n > kBufferSize - 1) n = at < kBufferSize - 1 ? kBufferSize - 1 - at : 0;
  memcpy(buffer + at, from, n);
  buffer[at + n] = '\0';
}
}  // namespace

const char* ShortenPath(const char* path, int budget) {
  size_t count = CharCount(path);
  if (budget < 0 || count <= static_cast<size_t>(budget)) {
    CopyCut(path, strlen(path), 0);
    return buffer;
  }
  size_t keep = budget >= 4 ? static_cast<size_t>(budget - 4) / 2 : 0;
  const char* head = path;
  for (size_t i = 0; i < keep; ++i) head = CharNext(head);
  const char* tail = path;
  for (size_t i = 0; i < count - keep; ++i) tail = CharNext(tail);
  size_t headBytes = head - path;
  CopyCut(path, headBytes, 0);
  static const char kGap[] = " ..... ";
  CopyCut(kGap, sizeof kGap - 1, strlen(buffer));
  CopyCut(tail, strlen(tail), strlen(buffer));
  return buffer;
}
