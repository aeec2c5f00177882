/*
 * Builds a message for each refused drive line by putting the line into the message's format.
 */
#include "shell/drive_table_check.h"

#include <cstdio>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"

std::vector<std::string> RefusedDriveLineTexts() {
  std::vector<std::string> texts;
  for (const std::string& line : RefusedDriveLines()) {
    char text[2048];
    // A text over 2047 bytes is cut.
    std::snprintf(text, sizeof text, msg(kMsgDriveLineRefused), Utf8ToAnsiLossy(line).c_str());
    texts.push_back(text);
  }
  return texts;
}
