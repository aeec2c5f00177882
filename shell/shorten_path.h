// ShortenPath: a path of more characters than the budget (a double-byte
// character counting as one) becomes its first (budget - 4) / 2
// characters, " ..... " and its last (budget - 4) / 2 characters; a path
// within the budget comes back unchanged. The result lives in one buffer
// per thread, overwritten by the next call.
#pragma once

const char* ShortenPath(const char* path, int budget);
