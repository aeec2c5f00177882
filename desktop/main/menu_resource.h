// The menu MENU_TLBX and the accelerator table TLBXACCL, read from their
// resource texts (resources/menu_tlbx.menu, resources/tlbxaccl.accel,
// compiled in as ":/menu_tlbx.menu" and ":/tlbxaccl.accel").
#pragma once
#include <QKeySequence>
#include <QString>
#include <cstdint>
#include <vector>

struct MenuEntry {
  enum class Kind { kCommand, kSeparator, kPopup };
  Kind kind = Kind::kCommand;
  QString text;             // with "&" marks and "\t" before the shortcut text
  uint32_t command = 0;     // kCommand only
  std::vector<MenuEntry> entries;  // kPopup only
};

struct Accelerator {
  QKeySequence key;
  uint32_t command = 0;
};

// The top-level popups in order; empty when the text does not parse.
std::vector<MenuEntry> ParseMenuResource(const QString& text);
// Every row; empty when a row does not parse.
std::vector<Accelerator> ParseAcceleratorTable(const QString& text);

// The compiled-in resources.
std::vector<MenuEntry> LoadMenuTlbx();
std::vector<Accelerator> LoadTlbxAccl();
