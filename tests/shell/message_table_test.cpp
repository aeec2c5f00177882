/*
 * Checks the message texts and the two ways to reach them: msg takes the offset from 2000,
 * LoadString the full id and a buffer. The current code page, shared by the whole process, decides
 * whether the bytes are CP932 or UTF-8, so a test sets it before it compares Japanese text.
 * Expected CP932 bytes come from ToCp932, which converts the UTF-8 literals here through iconv.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/code_page.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"
#include "shell/run_services.h"
#include "shell/string_resources.h"

namespace {

// Our own conversion, so the expected bytes do not come from the code under test.
std::string ToCp932(const std::string& utf8) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t cd = iconv_open("CP932", "UTF-8");
  EXPECT_NE(cd, (iconv_t)-1);
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  EXPECT_NE(iconv(cd, &in, &inLeft, &dst, &outLeft), (size_t)-1);
  iconv_close(cd);
  // iconv lowers outLeft by what it wrote. For one kanji of three bytes the buffer has 10 bytes, 2
  // are written and 8 are left, so the result is cut to 2.
  out.resize(out.size() - outLeft);
  return out;
}

struct KnownText {
  int id;
  const char* utf8;
};

const KnownText kKnown[] = {
    {2001, "バックアップをおこないます"},
    {2013, "以下のドライブにメディア No.%d をセットしてください。準備ができたら [続ける] ボタンを押してください。"},
    {2027, "処理は中断されました。セーブセットの内容の正当性は保証できません。必要に応じて削除してください"},
    {2034, "%s のオープンに失敗しました。このファイルはバックアップされません"},
    {2036, "ユーザー要求またはエラーなどの理由で処理は中止されました"},
    {2038, "処理は正常に終了しました"},
    {2042, "ファイル位置(%ld)で無効なブロックID(%04X)を検出しました。セーブセットファイルが異常です"},
    {2046, "OK"},
    {2053, "%sリードオンリー属性です。\nリストアしますか？"},
    {2073, "セーブセットファイル %s のためのインデックスリスト\n\r\n\r"},
    {2074, "\n\r以上\n\r"},
    {2077, "リストア対象となるファイルが１つも選択されていません。リストア対象を選択しなければなりません"},
    {2084, "項目タイトルが設定さていません"},
    {2091, "処理対象ファイル数は %d 個です"},
    {2117, "%sをテスト中..."},
    {2121, "↑リストア先となるパス名が長すぎます。このディレクトリはリストアされません"},
    {2131, "メディアの準備ができていません。メディアをセットしてください"},
};

// The ids 2001..2131 that hold a text.
const std::set<int>& IdsWithText() {
  static const std::set<int> ids = [] {
    std::set<int> s;
    for (int id = 2001; id <= 2131; ++id) s.insert(id);
    // Left unused by the original table; 2006, 2011, 2012 and 2057 now hold
    // the reader's own lines.
    for (int id : {2125, 2127, 2128}) s.erase(id);
    for (int id = 2097; id <= 2105; ++id) s.erase(id);
    for (int id = 2107; id <= 2110; ++id) s.erase(id);
    return s;
  }();
  return ids;
}

class MessageTableTest : public ::testing::Test {
 protected:
  // Some tests end in UTF-8; without this the next test would inherit it.
  void TearDown() override { SetCodePage(932); }
};

TEST_F(MessageTableTest, KnownTextsInCp932) {
  SetCodePage(932);
  for (const KnownText& k : kKnown) {
    EXPECT_EQ(std::string(msg(k.id - 2000)), ToCp932(k.utf8)) << k.id;
  }
}

TEST_F(MessageTableTest, KnownTextsInUtf8) {
  SetCodePage(65001);
  for (const KnownText& k : kKnown) {
    EXPECT_STREQ(msg(k.id - 2000), k.utf8) << k.id;
  }
}

TEST_F(MessageTableTest, ControlCharactersAreRealBytes) {
  SetCodePage(932);
  std::string heading = msg(73);
  // Must stop the test on a shorter text, because size() - 4 would wrap around and substr would
  // throw.
  ASSERT_GE(heading.size(), 4u);
  EXPECT_EQ(heading.substr(heading.size() - 4), "\n\r\n\r");
  EXPECT_EQ(std::string(msg(53)).find('\\'), std::string::npos);
  EXPECT_NE(std::string(msg(53)).find('\n'), std::string::npos);
}

TEST_F(MessageTableTest, ListedIdsHoldTextOthersAreEmpty) {
  // Runs three steps past both ends of the table, 0 to 199. The condition below adds back ids that
  // IdsWithText leaves out, so between 2001 and 2131 only 2099 has to be empty; 2000 and 2160 to
  // 2199 must be empty too.
  for (int n = -3; n <= 202; ++n) {
    int id = 2000 + n;
    bool listed = IdsWithText().count(id) > 0 || (id >= 2097 && id <= 2098) || (id >= 2100 && id <= 2105) ||
                  (id >= 2107 && id <= 2110) || (id >= 2132 && id <= 2149) || id == 2125 || id == 2127 ||
                  id == 2128 || (id >= 2150 && id <= 2159);
    if (n < 0 || n > 199) {
      EXPECT_STREQ(msg(n), "") << n;
    } else if (listed) {
      EXPECT_NE(msg(n)[0], '\0') << id;
    } else {
      EXPECT_STREQ(msg(n), "") << id;
    }
  }
}

TEST_F(MessageTableTest, OutOfRangeGivesEntryZero) {
  // Compares addresses, not characters: an index outside the table must give the very pointer of
  // entry 0.
  EXPECT_EQ(msg(200), msg(0));
  EXPECT_EQ(msg(-1), msg(0));
  EXPECT_STREQ(msg(-1), "");
  EXPECT_STREQ(msg(200), "");
}

TEST_F(MessageTableTest, OwnInformationLinesTakeOneName) {
  const MessageId own[] = {kMsgNameTooLong, kMsgNameNotRepresentable, kMsgNotRegularFile, kMsgFileTooLarge,
                     kMsgSourceShrank, kMsgRestoreDotDot, kMsgRestoreOutside, kMsgDirectoryLink,
                     kMsgRestoreOwnVolume, kMsgRestoreNameInvalid, kMsgRestoreExpandFailed, kMsgOutputIsVolume};
  for (MessageId n : own) {
    std::string text = msg(n);
    // A byte search works in CP932 as well, since the second byte of a character is never as low
    // as '%'. Exactly one %s may stand in the text, because a second conversion would have no
    // argument when one name is filled in.
    size_t first = text.find('%');
    ASSERT_NE(first, std::string::npos) << MessageNumber(n);
    EXPECT_EQ(text.compare(first, 2, "%s"), 0) << MessageNumber(n);
    EXPECT_EQ(text.find('%', first + 1), std::string::npos) << MessageNumber(n);
  }
}

TEST_F(MessageTableTest, TextsStayValidAcrossCodePageSwitch) {
  SetCodePage(932);
  const char* sjis = msg(38);
  // The bytes are copied before the switch; comparing the old pointer with itself would prove
  // nothing. The switch must neither free nor overwrite texts already handed out.
  std::string copy = sjis;
  SetCodePage(65001);
  EXPECT_STREQ(msg(38), "処理は正常に終了しました");
  EXPECT_EQ(std::string(sjis), copy);
}

TEST_F(MessageTableTest, VersionResourceAndCutAtCharacterBoundary) {
  char buffer[40];
  // The result counts the characters without the terminator, here 15.
  EXPECT_EQ(LoadString(1, buffer, sizeof buffer), 15u);
  EXPECT_STREQ(buffer, "Version 1.10.02");
  // An id without text gives 0 and still ends the buffer, so no old content shows.
  EXPECT_EQ(LoadString(2199, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");

  SetCodePage(932);
  char small[4];
  // "処理..." in CP932: two bytes a character; 3 bytes of room hold one.
  EXPECT_EQ(LoadString(2038, small, sizeof small), 2u);
  EXPECT_EQ(std::string(small), ToCp932("処"));
  SetCodePage(65001);
  // In UTF-8 the character needs three bytes and fills the room exactly; in CP932 one byte stayed
  // unused rather than take half a character.
  EXPECT_EQ(LoadString(2038, small, sizeof small), 3u);
  EXPECT_STREQ(small, "処");
}

TEST_F(MessageTableTest, LoadAndFree) {
  EXPECT_EQ(LoadMessageTable(), 0);
  FreeMessageTable();
  // msg loads the table again by itself.
  SetCodePage(65001);
  EXPECT_STREQ(msg(46), "OK");
}

}  // namespace
