// ShortenPath: a path of more characters than the budget (a double-byte
// character counting as one) becomes its first (budget - 4) / 2
// characters, " ..... " and its last (budget - 4) / 2 characters; a path
// within the budget comes back unchanged. The result lives in a
// per-thread buffer that stays valid for the next kShortenPathBuffers - 1
// calls on the same thread.
#pragma once

constexpr int kShortenPathBuffers = 4;

const char* ShortenPath(const char* path, int budget);
