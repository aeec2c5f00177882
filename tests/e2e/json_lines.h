// A strict reader of JSON text lines for the tests of tlbx --json: each
// line must be exactly one JSON object (RFC 8259: strings with their
// escapes and valid UTF-8, numbers, literals, arrays and objects, no
// trailing text); its top-level members are kept by name.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// One parsed value as a tagged record: kind says which of the fields below it carry meaning.
// Numbers and literals keep their spelling instead of being converted, so a test can compare
// "20000" exactly. An object found inside a value leaves only its kind here; its members are
// checked and then dropped.
struct JsonValue {
  enum Kind { kString, kNumber, kBool, kNull, kArray, kObject } kind = kNull;
  std::string text;                 // a string's value (unescaped), a number's or literal's spelling
  std::vector<JsonValue> elements;  // an array's
};

// Recursive descent over one line: ReadObject resets the state, and Value, String and Number each
// move i_ past what they accept. A false return travels straight up, and the message set first is
// the one kept.
class JsonReader {
 public:
  // False, with Error() saying where, unless `line` is one JSON object.
  bool ReadObject(const std::string& line, std::map<std::string, JsonValue>* members) {
    // Everything is reset here, so one reader can serve many lines in turn. After a failure,
    // members holds whatever was read before it.
    s_ = line;
    i_ = 0;
    error_.clear();
    members->clear();
    Space();
    if (!Expect('{')) return false;
    Space();
    if (Peek() == '}') {
      ++i_;
    } else {
      for (;;) {
        Space();
        JsonValue key;
        if (Peek() != '"' || !String(&key)) return Fail("a member name");
        Space();
        if (!Expect(':')) return false;
        JsonValue value;
        if (!Value(&value, 0)) return false;
        if (members->count(key.text)) return Fail("a member given twice: " + key.text);
        (*members)[key.text] = value;
        Space();
        if (Peek() == ',') {
          // The loop then demands a quote, which is why a trailing comma as in {"a":1,} fails as a
          // missing member name.
          ++i_;
          continue;
        }
        if (!Expect('}')) return false;
        break;
      }
    }
    Space();
    if (i_ != s_.size()) return Fail("text after the object");
    return true;
  }
  const std::string& Error() const { return error_; }

 private:
  // At the end of the text this gives NUL, which matches no character the grammar asks for, so
  // callers need no bounds check of their own.
  char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  // Just spaces and tabs are skipped: a carriage return left at the end of a line is reported as
  // text after the object.
  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool Fail(const std::string& what) {
    // The innermost failure comes first and is the most exact, so later calls on the way out don't
    // replace it.
    if (error_.empty()) error_ = what + " at " + std::to_string(i_);
    return false;
  }
  bool Expect(char c) {
    if (Peek() != c) return Fail(std::string("'") + c + "'");
    ++i_;
    return true;
  }
  bool Value(JsonValue* v, int depth) {
    // depth counts the arrays entered since the enclosing member, whose own value has depth 0: a
    // value inside 32 arrays is read, inside 33 refused.
    if (depth > 32) return Fail("nesting");
    Space();
    const char c = Peek();
    if (c == '"') return String(v);
    if (c == '-' || (c >= '0' && c <= '9')) return Number(v);
    for (const char* literal : {"true", "false", "null"}) {
      const size_t n = std::char_traits<char>::length(literal);
      // Only the prefix is compared; in "trueX" the X is left for the caller, which finds neither
      // a comma nor a closing bracket there.
      if (s_.compare(i_, n, literal) == 0) {
        v->kind = literal[0] == 'n' ? JsonValue::kNull : JsonValue::kBool;
        v->text = literal;
        i_ += n;
        return true;
      }
    }
    if (c == '[') {
      ++i_;
      v->kind = JsonValue::kArray;
      Space();
      if (Peek() == ']') {
        ++i_;
        return true;
      }
      for (;;) {
        JsonValue e;
        if (!Value(&e, depth + 1)) return false;
        v->elements.push_back(e);
        Space();
        if (Peek() == ',') {
          ++i_;
          continue;
        }
        return Expect(']');
      }
    }
    if (c == '{') {
      std::map<std::string, JsonValue> inner;
      JsonReader nested;
      // An object inside: read it from here to its end.
      size_t depthCount = 0, j = i_;
      bool inString = false;
      for (; j < s_.size(); ++j) {
        if (inString) {
          if (s_[j] == '\\') ++j;
          else if (s_[j] == '"') inString = false;
        } else if (s_[j] == '"') {
          inString = true;
        } else if (s_[j] == '{') {
          ++depthCount;
        } else if (s_[j] == '}' && --depthCount == 0) {
          break;
        }
      }
      if (j >= s_.size() || !nested.ReadObject(s_.substr(i_, j + 1 - i_), &inner)) return Fail("an object");
      v->kind = JsonValue::kObject;
      i_ = j + 1;
      return true;
    }
    return Fail("a value");
  }
  bool Number(JsonValue* v) {
    const size_t start = i_;
    if (Peek() == '-') ++i_;
    // A leading zero stands alone: of 012 only the 0 is taken, and the caller then fails on the 1.
    if (Peek() == '0') {
      ++i_;
    } else if (Peek() >= '1' && Peek() <= '9') {
      while (Peek() >= '0' && Peek() <= '9') ++i_;
    } else {
      return Fail("a digit");
    }
    if (Peek() == '.') {
      ++i_;
      if (!(Peek() >= '0' && Peek() <= '9')) return Fail("a digit after the point");
      while (Peek() >= '0' && Peek() <= '9') ++i_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++i_;
      if (Peek() == '+' || Peek() == '-') ++i_;
      if (!(Peek() >= '0' && Peek() <= '9')) return Fail("an exponent");
      while (Peek() >= '0' && Peek() <= '9') ++i_;
    }
    v->kind = JsonValue::kNumber;
    v->text = s_.substr(start, i_ - start);
    return true;
  }
  // The sole caller passes no surrogates and nothing above 0x10FFFF, so four bytes are enough.
  // Example: 0x65E5 becomes E6 97 A5.
  static void PutUtf8(uint32_t cp, std::string* out) {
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
  bool Hex4(uint32_t* cp) {
    if (i_ + 4 > s_.size()) return Fail("four hex digits");
    *cp = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[i_++];
      *cp <<= 4;
      if (h >= '0' && h <= '9') *cp |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') *cp |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') *cp |= static_cast<uint32_t>(h - 'A' + 10);
      else return Fail("a hex digit");
    }
    return true;
  }
  // Must be entered with i_ on the opening quote; on success i_ is just behind the closing one.
  bool String(JsonValue* v) {
    ++i_;  // the quote
    v->kind = JsonValue::kString;
    v->text.clear();
    while (i_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return Fail("a control character in a string");
      if (c == '\\') {
        ++i_;
        const char e = Peek();
        ++i_;
        switch (e) {
          case '"': v->text += '"'; break;
          case '\\': v->text += '\\'; break;
          case '/': v->text += '/'; break;
          case 'b': v->text += '\b'; break;
          case 'f': v->text += '\f'; break;
          case 'n': v->text += '\n'; break;
          case 'r': v->text += '\r'; break;
          case 't': v->text += '\t'; break;
          case 'u': {
            uint32_t cp;
            if (!Hex4(&cp)) return false;
            if (cp >= 0xD800 && cp < 0xDC00) {
              uint32_t low;
              if (s_.compare(i_, 2, "\\u") != 0) return Fail("a low surrogate");
              i_ += 2;
              if (!Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return Fail("a low surrogate");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              return Fail("a lone low surrogate");
            }
            PutUtf8(cp, &v->text);
            break;
          }
          default:
            return Fail("an escape");
        }
        continue;
      }
      // UTF-8: the lead byte says how many continuation bytes follow.
      size_t n = c < 0x80 ? 0 : (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2
                                                         : (c >= 0xF0 && c <= 0xF4) ? 3 : 99;
      // The sequence must end before the last byte of the line at the latest, so the loop below
      // can index without a check.
      if (n == 99 || i_ + n >= s_.size()) return Fail("invalid UTF-8");
      uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
      for (size_t k = 1; k <= n; ++k) {
        const unsigned char t = static_cast<unsigned char>(s_[i_ + k]);
        if ((t & 0xC0) != 0x80) return Fail("invalid UTF-8");
        cp = (cp << 6) | (t & 0x3F);
      }
      // Refuses overlong forms (E0 80 80), encoded surrogates (ED A0 80) and values past 0x10FFFF
      // (F4 90 80 80). Two-byte forms need no check, since leads C0 and C1 were already turned
      // away.
      if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return Fail("invalid UTF-8");
      v->text.append(s_, i_, n + 1);
      i_ += n + 1;
    }
    return Fail("the end of a string");
  }

  std::string s_;
  size_t i_ = 0;
  std::string error_;
};

}  // namespace e2e
