/*
 * Checks the writing of one-line JSON objects and the reading back of their members. JsonQuoted
 * escapes a string, JsonLine chains members in call order until Finish closes the object, and
 * ReadJsonFields turns such a line into a map from name to text. The cases fix exact bytes, so a
 * change in escaping or number format shows here.
 */
#include "shell/json_line.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "shell/json_fields.h"

namespace {

struct QuoteCase {
  const char* name;
  std::string in;
  std::string out;
};

// Each byte that is not part of valid UTF-8 becomes its own U+FFFD (EF BF BD): the cut-off pair E6
// 97 gives two of them, the surrogate ED A0 80 three.
TEST(JsonQuoted, EscapesWhatJsonNeedsAndReplacesBadUtf8) {
  const QuoteCase cases[] = {
      {"plain", "abc", "\"abc\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"named controls", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"other controls and DEL", std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
      {"NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
      {"Japanese kept", "日次", "\"日次\""},
      {"four-byte kept", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"Shift-JIS bytes", "\x93\xfa\x8e\x9f", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"cut-off sequence", "a\xE6\x97", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(JsonQuoted(c.in), c.out) << c.name;
}

TEST(JsonQuoted, Utf8CheckAndHexAgreeWithTheEscaping) {
  EXPECT_TRUE(IsUtf8("日次 a"));
  EXPECT_FALSE(IsUtf8("\x93\xfa"));
  EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_EQ(HexBytes(std::string("\x93\xfa\x00\x7f", 4)), "93fa007f");
}

TEST(JsonLine, MembersInOrderAndNumbersWithAPointInAnyLocale) {
  // A locale with a decimal comma, where the system has one.
  const bool comma = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  JsonLine line;
  line.Text("type", "summary").Number("entries", -3).Real("seconds", 1.5, 3).Bool("ok", false).Null("none")
      .Raw("list", JsonTextArray({"a", "b\""}));
  const std::string text = line.Finish();
  // The locale belongs to the whole process, so it goes back before the checks and later tests do
  // not inherit a decimal comma.
  setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(text,
            "{\"type\":\"summary\",\"entries\":-3,\"seconds\":1.500,\"ok\":false,\"none\":null,"
            "\"list\":[\"a\",\"b\\\"\"]}")
      << (comma ? "with de_DE" : "in C");
  EXPECT_EQ(JsonLine().Finish(), "{}");
}

TEST(JsonFields, ReadsBackWhatWasWritten) {
  const std::string hard = std::string("tab\there \"q\" \\ ctl\x01 日次 \xF0\x9F\x98\x80", 33);
  JsonLine line;
  // The list holds a bracket inside a string, so the reader must skip over strings when it looks
  // for the list's end.
  line.Text("name", hard).Number("n", 42).Raw("list", "[1,{\"a\":\"],\"}]").Bool("b", true);
  JsonFields fields;
  ASSERT_TRUE(ReadJsonFields(line.Finish(), &fields));
  EXPECT_EQ(fields["name"], hard);
  // Only strings are decoded; numbers, lists and words come back as the text that stood in the
  // line.
  EXPECT_EQ(fields["n"], "42");
  EXPECT_EQ(fields["list"], "[1,{\"a\":\"],\"}]");
  EXPECT_EQ(fields["b"], "true");
  EXPECT_EQ(FieldOr(fields, "missing", "-"), "-");
}

TEST(JsonFields, EscapesOfOtherWritersAndFaults) {
  JsonFields fields;
  ASSERT_TRUE(ReadJsonFields(" { \"a\" : \"\\u65e5\\ud83d\\ude00\\/\" , \"b\":null }  ", &fields));
  // The pair d83d, de00 joins into one character of four bytes, and the escaped slash loses its
  // backslash.
  EXPECT_EQ(fields["a"], "日\xF0\x9F\x98\x80/");
  EXPECT_EQ(fields["b"], "null");
  // Among these are a cut-off object, text after the closing brace, half a surrogate pair, an
  // unknown escape, a trailing comma and a raw control byte.
  const char* bad[] = {
      "",          "{",           "{\"a\":1",        "{\"a\":1}x",  "[1]",        "{\"a\"}",
      "{a:1}",     "{\"a\":\"x}", "{\"a\":\"\\ud800\"}", "{\"a\":\"\\q\"}", "{\"a\":[1}", "{\"a\":1,}",
      "{\"a\":\"\x01\"}",
  };
  for (const char* text : bad) EXPECT_FALSE(ReadJsonFields(text, &fields)) << text;
}

}  // namespace
