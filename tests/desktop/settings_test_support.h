// What the tests of the settings dialogs share: a temporary settings
// folder, TLBX32.INI read back, and clicks by control id.
#pragma once
#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QRadioButton>
#include <QtTest>

#include "desktop/common/dialog_template.h"
#include "platform/profile.h"
#include "settings/config_file.h"
#include "tests/desktop/click_control.h"
#include "tests/desktop/dialog_test_support.h"

// A key of TLBX32.INI as written, or "<none>".
inline std::string IniValue(const char* section, const char* key) {
  char ini[260];
  if (!ConfigFilePath(ini)) return "<no path>";
  char value[300];
  GetPrivateProfileString(section, key, "<none>", value, sizeof value, ini);
  return value;
}

// Opens a dialog with open(), acting on it with act (then Esc if still open).
inline int RunDialog(std::function<int()> open, std::function<void(QWidget*)> act) {
  OnNextModal([act](QWidget* d) {
    act(d);
    if (d->isVisible()) static_cast<QDialog*>(d)->reject();
  });
  return open();
}
