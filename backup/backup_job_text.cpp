/*
 * Converts the date sides of a job to the text of a date box and back. A preset name is tried
 * before a typed date, and a non-zero preset outranks the year, month and day beside it. Preset
 * names are shown and compared from one table in the current code page, so a name picked from the
 * list is recognised again. A pointer from DatePresetText holds only until that table is rebuilt.
 */
#include "backup/backup_job_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/code_page.h"

namespace {

// The position plus 1 is the preset number stored in jobs, so reordering these would change what
// stored jobs mean.
const char* const kPresetTextsUtf8[kDatePresetCount] = {
    "今日", "今週", "今月", "今年", "昨日", "先週", "先月", "去年",
};

// The texts in the code page in use; rebuilt when it changes.
struct PresetTexts {
  int codePage = 0;
  std::string text[kDatePresetCount];
};

const PresetTexts& CurrentPresetTexts() {
  static PresetTexts texts;
  int cp = CodePage();
  if (texts.codePage != cp) {
    for (int i = 0; i < kDatePresetCount; ++i) texts.text[i] = Utf8ToAnsiLossy(kPresetTextsUtf8[i]);
    texts.codePage = cp;
  }
  return texts;
}

// One number as "%d" reads it: blanks, an optional sign, at least one digit.
// The value saturates instead of overflowing.
bool ReadNumber(const char*& p, long long* value) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // On failure *value is not written and p may already be past blanks and a sign, so the caller
  // has to give up.
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  long long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    // Once v reaches 10000000000 further digits are skipped but still consumed, so p ends after
    // the whole number.
    if (v < 10000000000LL) v = v * 10 + (*p - '0');
    ++p;
  }
  *value = negative ? -v : v;
  return true;
}

constexpr size_t kDateBoxBytes = 19;

std::string DateBoxText(const char* text) {
  if (text == nullptr) return std::string();
  size_t n = std::strlen(text);
  return std::string(text, n < kDateBoxBytes ? n : kDateBoxBytes);
}

}  // namespace

const char* DatePresetText(int index) {
  if (index < 1 || index > kDatePresetCount) return "";
  return CurrentPresetTexts().text[index - 1].c_str();
}

int DatePresetIndex(const char* text) {
  if (text == nullptr) return 0;
  const PresetTexts& texts = CurrentPresetTexts();
  for (int i = 0; i < kDatePresetCount; ++i) {
    if (texts.text[i] == text) return i + 1;
  }
  return 0;
}

void ReadDateText(const char* text, DateText* side) {
  int preset = DatePresetIndex(text);
  side->preset = static_cast<uint16_t>(preset);
  if (preset != 0) return;
  long long numbers[3];
  const char* p = text ? text : "";
  bool ok = ReadNumber(p, &numbers[0]);
  // "2024/3/5" passes both rounds; "2024/3" fails in the second for want of a slash. The slash
  // must directly follow the digits, as blanks are skipped only before a number.
  for (int i = 1; ok && i < 3; ++i) {
    ok = *p == '/';
    if (ok) {
      ++p;
      ok = ReadNumber(p, &numbers[i]);
    }
  }
  if (!ok) {
    side->year = side->month = side->day = 0;
    return;
  }
  // The casts keep the low 16 bits: 70000 becomes 4464 and -1 becomes 65535.
  side->year = static_cast<uint16_t>(numbers[0]);
  side->month = static_cast<uint16_t>(numbers[1]);
  side->day = static_cast<uint16_t>(numbers[2]);
}

std::string DateFieldText(uint16_t preset, uint16_t year, uint16_t month, uint16_t day) {
  if (preset != 0) return DatePresetText(preset);
  // Three zeros mean no bound and show as blank, which ReadDateText reads back as three zeros.
  if (year == 0 && month == 0 && day == 0) return std::string();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%4d/%d/%d", year, month, day);
  return buffer;
}

std::string StartDateText(const BackupJob& job) {
  return DateFieldText(job.startPreset, job.startYear, job.startMonth, job.startDay);
}

std::string EndDateText(const BackupJob& job) {
  return DateFieldText(job.endPreset, job.endYear, job.endMonth, job.endDay);
}

void StoreBackupJobDates(BackupJob& job, const char* startText, const char* endText) {
  // Starts from the job's present values, because ReadDateText leaves year, month and day alone
  // when it finds a preset.
  DateText start{job.startPreset, job.startYear, job.startMonth, job.startDay};
  DateText end{job.endPreset, job.endYear, job.endMonth, job.endDay};
  ReadDateText(DateBoxText(startText).c_str(), &start);
  ReadDateText(DateBoxText(endText).c_str(), &end);
  job.startPreset = start.preset;
  job.startYear = start.year;
  job.startMonth = start.month;
  job.startDay = start.day;
  job.endPreset = end.preset;
  job.endYear = end.year;
  job.endMonth = end.month;
  job.endDay = end.day;
  // One non-zero value on either side keeps the range, such as preset 1 as start with a blank end.
  if (job.startPreset == 0 && job.endPreset == 0 && job.startYear == 0 && job.startMonth == 0 &&
      job.startDay == 0 && job.endYear == 0 && job.endMonth == 0 && job.endDay == 0) {
    job.flags &= ~BJ_DATE_RANGE;
  }
}

const char* DisplayedFileMask(const BackupJob& job) {
  return job.fileMask[0] != '\0' ? job.fileMask : "*.*";
}
