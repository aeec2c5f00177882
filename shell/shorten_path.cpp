#include "shell/shorten_path.h"

#include <cstddef>
#include <cstring>

#include "platform/code_page.h"

namespace {
constexpr size_t kBufferSize = 1024;

// Appends n bytes of from to out, cut to what the buffer holds.
void Append(char* out, const char* from, size_t n) {
  size_t at = strlen(out);
  if (at + n > kBufferSize - 1) n = kBufferSize - 1 - at;
  memcpy(out + at, from, n);
  out[at + n] = '\0';
}
}  // namespace

const char* ShortenPath(const char* path, int budget) {
  // A few buffers in turn, so that a result may be passed in again and
  // two results may go into one line.
  thread_local char buffers[kShortenPathBuffers][kBufferSize];
  thread_local unsigned next = 0;
  char* out = buffers[next++ % kShortenPathBuffers];
  out[0] = '\0';

  size_t count = CharCount(path);
  if (budget < 0 || count <= static_cast<size_t>(budget)) {
    Append(out, path, strlen(path));
    return out;
  }
  size_t keep = budget >= 4 ? static_cast<size_t>(budget - 4) / 2 : 0;
  const char* head = path;
  for (size_t i = 0; i < keep; ++i) head = CharNext(head);
  const char* tail = path;
  for (size_t i = 0; i < count - keep; ++i) tail = CharNext(tail);
  static const char kGap[] = " ..... ";
  Append(out, path, head - path);
  Append(out, kGap, sizeof kGap - 1);
  Append(out, tail, strlen(tail));
  return out;
}
