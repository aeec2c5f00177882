/*
 * Turns two line-based resource texts into a menu tree and a key table. Both parsers take their
 * input from Lines; the menu then goes through the recursive ParseEntries, while accelerator rows
 * are matched one by one. Each result is all or nothing, since one unknown line empties it. A
 * resource that cannot be opened reads as empty text and so gives an empty result too.
 */
#include "desktop/main/menu_resource.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString ReadResource(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// A backslash and t become a tab; before any other character the backslash is dropped, so \" gives
// a quote. A lone backslash at the end stays.
QString Unescape(const QString& quoted) {
  QString out;
  for (int i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == QLatin1Char('\\') && i + 1 < quoted.size()) {
      const QChar c = quoted[++i];
      out += c == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : c;
    } else {
      out += quoted[i];
    }
  }
  return out;
}

// Lines without comments and blanks.
QStringList Lines(const QString& text) {
  QStringList lines;
  for (QString line : text.split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    lines << line;
  }
  return lines;
}

bool ParseEntries(const QStringList& lines, int& i, std::vector<MenuEntry>& out, bool inPopup) {
  static const QRegularExpression popup(QStringLiteral("^POPUP\\s+\"(.*)\"$"));
  static const QRegularExpression item(QStringLiteral("^MENUITEM\\s+\"(.*)\"\\s*,\\s*(\\d+)$"));
  static const QRegularExpression separator(QStringLiteral("^MENUITEM\\s+SEPARATOR$"));
  while (i < lines.size()) {
    const QString& line = lines[i++];
    // END closes a popup, so at the top level it is an error.
    if (line == QLatin1String("END")) return inPopup;
    MenuEntry entry;
    if (auto m = popup.match(line); m.hasMatch()) {
      entry.kind = MenuEntry::Kind::kPopup;
      entry.text = Unescape(m.captured(1));
      if (!ParseEntries(lines, i, entry.entries, true)) return false;
    } else if (auto m = item.match(line); m.hasMatch()) {
      entry.kind = MenuEntry::Kind::kCommand;
      entry.text = Unescape(m.captured(1));
      entry.command = m.captured(2).toUInt();
    } else if (separator.match(line).hasMatch()) {
      entry.kind = MenuEntry::Kind::kSeparator;
    } else {
      return false;
    }
    // Commands and separators are valid only inside a popup.
    if (!inPopup && entry.kind != MenuEntry::Kind::kPopup) return false;
    out.push_back(std::move(entry));
  }
  // Running out of lines is the proper end at the top level, but inside a popup it means END is
  // missing.
  return !inPopup;
}

}  // namespace

std::vector<MenuEntry> ParseMenuResource(const QString& text) {
  const QStringList lines = Lines(text);
  std::vector<MenuEntry> top;
  int i = 0;
  if (!ParseEntries(lines, i, top, false)) return {};
  return top;
}

std::vector<Accelerator> ParseAcceleratorTable(const QString& text) {
  // A row "^R", 121 gives Ctrl+R with command 121; a small letter does not match.
  static const QRegularExpression control(QStringLiteral("^\"\\^([A-Z])\"\\s*,\\s*(\\d+)$"));
  static const QRegularExpression virtualKey(
      QStringLiteral("^VK_(F\\d{1,2})\\s*,\\s*(\\d+)\\s*,\\s*VIRTKEY$"));
  std::vector<Accelerator> table;
  for (const QString& line : Lines(text)) {
    Accelerator a;
    if (auto m = control.match(line); m.hasMatch()) {
      a.key = QKeySequence(QStringLiteral("Ctrl+") + m.captured(1));
      a.command = m.captured(2).toUInt();
    } else if (auto m = virtualKey.match(line); m.hasMatch()) {
      a.key = QKeySequence(m.captured(1));
      a.command = m.captured(2).toUInt();
    } else {
      return {};
    }
    table.push_back(a);
  }
  return table;
}

std::vector<MenuEntry> LoadMenuTlbx() {
  return ParseMenuResource(ReadResource(QStringLiteral(":/menu_tlbx.menu")));
}

std::vector<Accelerator> LoadTlbxAccl() {
  return ParseAcceleratorTable(ReadResource(QStringLiteral(":/tlbxaccl.accel")));
}
