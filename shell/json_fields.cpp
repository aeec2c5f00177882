#include "shell/json_fields.h"

#include <cstdint>

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : t_(text) {}

  void Blanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  bool Take(char c) {
    Blanks();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool AtEnd() {
    Blanks();
    return i_ == t_.size();
  }
  char Peek() {
    Blanks();
    return i_ < t_.size() ? t_[i_] : '\0';
  }

  bool String(std::string* out) {
    if (!Take('"')) return false;
    out->clear();
    while (i_ < t_.size()) {
      const char c = t_[i_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (i_ >= t_.size()) return false;
      const char e = t_[i_++];
      switch (e) {
        case '"': case '\\': case '/': *out += e; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(&cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (i_ + 1 >= t_.size() || t_[i_] != '\\' || t_[i_ + 1] != 'u') return false;
            i_ += 2;
            if (!Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
          }
          Utf8(cp, out);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  // Any other value, as its text.
  bool Other(std::string* out) {
    Blanks();
    const size_t start = i_;
    int depth = 0;
    while (i_ < t_.size()) {
      const char c = t_[i_];
      if (c == '"') {
        std::string ignored;
        if (!String(&ignored)) return false;
        continue;
      }
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}') {
        if (depth == 0) break;
        --depth;
      }
      if (c == ',' && depth == 0) break;
      ++i_;
    }
    if (depth != 0) return false;
    size_t end = i_;
    while (end > start && (t_[end - 1] == ' ' || t_[end - 1] == '\t')) --end;
    *out = std::string(t_.substr(start, end - start));
    return !out->empty();
  }

 private:
  bool Hex4(uint32_t* cp) {
    if (i_ + 4 > t_.size()) return false;
    *cp = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = t_[i_++];
      *cp <<= 4;
      if (h >= '0' && h <= '9') *cp |= h - '0';
      else if (h >= 'a' && h <= 'f') *cp |= h - 'a' + 10;
      else if (h >= 'A' && h <= 'F') *cp |= h - 'A' + 10;
      else return false;
    }
    return true;
  }
  static void Utf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
      *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      *out += static_cast<char>(0xC0 | (cp >> 6));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out += static_cast<char>(0xE0 | (cp >> 12));
      *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (cp >> 18));
      *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::string_view t_;
  size_t i_ = 0;
};

}  // namespace

bool ReadJsonFields(std::string_view line, JsonFields* fields) {
  fields->clear();
  Reader r(line);
  if (!r.Take('{')) return false;
  if (r.Take('}')) return r.AtEnd();
  for (;;) {
    std::string key;
    std::string value;
    if (!r.String(&key) || !r.Take(':')) return false;
    if (r.Peek() == '"') {
      if (!r.String(&value)) return false;
    } else if (!r.Other(&value)) {
      return false;
    }
    (*fields)[key] = value;
    if (r.Take(',')) continue;
    if (r.Take('}')) return r.AtEnd();
    return false;
  }
}

std::string FieldOr(const JsonFields& fields, std::string_view key, std::string_view fallback) {
  auto it = fields.find(key);
  return it == fields.end() ? std::string(fallback) : it->second;
}
