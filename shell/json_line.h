// JSON objects written one to a line, for scripts and for the run history.
// Values are UTF-8; a string that is not valid UTF-8 has each bad byte
// replaced by U+FFFD, so every line written is valid JSON. Numbers are
// written in the "C" locale whatever LC_NUMERIC says.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `text` as a JSON string, quotes included: \" \\ \b \f \n \r \t, other
// control characters and DEL as \u00XX.
std::string JsonQuoted(std::string_view text);
// A JSON array of strings.
std::string JsonTextArray(const std::vector<std::string>& texts);
// True when `text` is valid UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);
// The bytes as lowercase hexadecimal digits, two per byte.
std::string HexBytes(std::string_view bytes);

// One object, its members in the order they are added.
class JsonLine {
 public:
  JsonLine& Text(std::string_view key, std::string_view value);
  JsonLine& Number(std::string_view key, int64_t value);
  // With `decimals` digits after the point.
  JsonLine& Real(std::string_view key, double value, int decimals);
  JsonLine& Bool(std::string_view key, bool value);
  JsonLine& Null(std::string_view key);
  // A value already in JSON (an array or object built apart).
  JsonLine& Raw(std::string_view key, std::string_view json);
  // The object: "{...}", no line end.
  std::string Finish() const { return body_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string body_ = "{";
};
