// Reads back one line that JsonLine wrote (or any one JSON object): its
// top-level members. A string value is given unescaped (UTF-8); any other
// value (number, true, false, null, array, object) as its JSON text.
#pragma once
#include <map>
#include <string>
#include <string_view>

using JsonFields = std::map<std::string, std::string, std::less<>>;

// False when the line is not one JSON object (trailing blanks allowed);
// `fields` then holds what was read before the fault.
bool ReadJsonFields(std::string_view line, JsonFields* fields);

// The member's value, or `fallback` when it is absent.
std::string FieldOr(const JsonFields& fields, std::string_view key, std::string_view fallback);
