/*
 * Builds the troff source of the man page as one string, from fixed text and the help table.
 * ManPage appends the sections in order, with Section, Paragraphs and Items writing headings,
 * plain text and tagged lists. Text to be translated goes through Tr() first and is escaped
 * afterwards, because the lookup needs the plain wording. Each piece must be escaped exactly once:
 * a second pass would turn "\-" into "\e\-".
 */
#include "cli/man_page.h"

#include <cctype>
#include <string>

#include "cli/help_table.h"
#include "cli/translation.h"

namespace {

// A value's name: upper-case letters, digits and the marks of FILE.IDX.
bool IsValueWord(const std::string& w) {
  // At least one letter is required, so "NAME.001" is a value but "001" is not. "--last" fails at
  // its first dash.
  bool letter = false;
  for (const char c : w) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      letter = true;
    } else if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '_') {
      return false;
    }
  }
  return letter;
}

// Callers pass the untranslated heading; it is translated here.
std::string Section(const char* name) { return ".SH " + TroffText(Tr(name)) + "\n"; }

void Paragraphs(std::string* out, std::initializer_list<const char*> texts) {
  bool first = true;
  for (const char* t : texts) {
    // .SH already opens the first paragraph, so .PP goes only between paragraphs.
    if (!first) *out += ".PP\n";
    *out += TroffText(Tr(t)) + "\n";
    first = false;
  }
}

// .TP takes the next line as the tag and what follows as its indented body, so the words of an
// item must stay on a single line.
void Items(std::string* out, std::span<const HelpItem> items) {
  for (const HelpItem& item : items) {
    *out += ".TP\n" + TroffWords(item.words) + "\n" + TroffText(Tr(item.text)) + "\n";
  }
}

}  // namespace

std::string TroffText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c == '\n') {
      out += '\n';
    } else {
      out += c;
    }
  }
  // A line beginning with a dot or an apostrophe would be a request.
  std::string guarded;
  // The guard needs its own pass after the escaping, or the backslash of "\&" would itself be
  // escaped. "\&" has no width, so it shows nothing even where the text ends up in the middle of a
  // line. The start of the text counts as a line start.
  bool lineStart = true;
  for (const char c : out) {
    if (lineStart && (c == '.' || c == '\'')) guarded += "\\&";
    guarded += c;
    lineStart = c == '\n';
  }
  return guarded;
}

// Cuts at separators and sets the font of each word: "--last N" becomes "\fB\-\-last\fR \fIN\fR".
// Each word returns to roman, which leaves the separators roman.
std::string TroffWords(const std::string& words) {
  std::string out;
  size_t i = 0;
  while (i < words.size()) {
    const size_t j = words.find_first_of(" ,[]|", i);
    const std::string word = words.substr(i, j == std::string::npos ? std::string::npos : j - i);
    // Neighbouring separators such as ", " yield an empty word between them, which gets no font
    // codes.
    if (!word.empty()) {
      out += (IsValueWord(word) ? "\\fI" : "\\fB") + TroffText(word) + "\\fR";
    }
    if (j == std::string::npos) break;
    out += words[j] == ' ' ? std::string(" ") : std::string(1, words[j]);
    i = j + 1;
  }
  return out;
}

std::string ManPage(const std::string& version) {
  // The coding tag has to stay within the first two lines, where groff's preconv looks for it.
  std::string out = "'\\\" -*- coding: UTF-8 -*-\n";
  out += ".\\\" Made from tlbx's help table; edit cli/help_table.cpp and cli/po/ja.po instead.\n";
  out += ".TH TLBX 1 \"\" \"Tallybox " + version + "\" \"" + TroffText(Tr("User Commands")) + "\"\n";
  // Left-aligned: Japanese text has no spaces to stretch.
  out += ".ad l\n";
  out += Section(TrNoop("NAME"));
  out += "tlbx \\- " + TroffText(Tr(HelpTitle())) + "\n";
  out += Section(TrNoop("SYNOPSIS"));
  // This is raw troff, so its dashes are escaped by hand. .RB alternates roman and bold and joins
  // its arguments without spaces, so "[ \-\-batch ]" prints as "[--batch]".
  out += ".B tlbx\n.RB [ \\-\\-batch ]\n.RB [ \\-\\-yes | \\-\\-no ]\n.RB [ \\-\\-quiet ]\n.I command\n"
         ".RI [ arguments ...]\n.br\n.B tlbx\n.BR \\-\\-help \" | \" \\-h \" | \" \\-\\-version\n";
  out += Section(TrNoop("DESCRIPTION"));
  Paragraphs(&out,
             {TrNoop("tlbx runs the backups, restores, views and tests of the desktop application tallybox for "
                     "scripts, cron and machines without a display. A backup packs a directory tree, stored or "
                     "compressed and guarded by check codes, into a save set cut into volume files NAME.001, "
                     "NAME.002, ... that fit the target media."),
              TrNoop("Lines go to standard output and to the log file when one is set up. On standard error, "
                     "when it is a terminal, a progress line shows the whole run; at the end of a run a summary "
                     "line gives the entries, the bytes read and written, the time taken and the throughput."),
              TrNoop("Paths are host paths (~/data, /media/me/STICK/MONDAY) or drive paths (C:\\DATA); host "
                     "paths are mapped through the drive table. A save set is named without its volume "
                     "extension (a given .001 is dropped). A restore recreates each file's full stored path "
                     "below the restore path."),
              HelpValuedOptionsNote()});
  out += Section(TrNoop("OPTIONS"));
  Items(&out, GlobalHelpItems());
  out += Section(TrNoop("COMMANDS"));
  for (const HelpCommand& c : HelpCommands()) {
    out += ".TP\n" + TroffWords(c.synopsis) + "\n" + TroffText(Tr(c.summary)) + "\n";
    if (!c.items.empty()) {
      // .RS and .RE indent the items beneath their command and must stay paired, or the following
      // commands would be indented too.
      out += ".RS\n";
      Items(&out, c.items);
      out += ".RE\n";
    }
  }
  out += Section(TrNoop("EXIT STATUS"));
  for (const HelpStatus& s : HelpStatuses()) {
    out += ".TP\n.B " + std::to_string(s.status) + "\n" + TroffText(Tr(s.text)) + "\n";
  }
  out += Section(TrNoop("FILES"));
  // .IR alternates italic and roman, which sets the paths italic and the quoted commas roman.
  out += ".TP\n.IR $TALLYBOX_HOME \", \" $XDG_CONFIG_HOME/tallybox \", \" ~/.config/tallybox\n";
  out += TroffText(Tr("The settings folder (the first that is set): TLBX32.INI (preferences, the code page, the "
                      "drive table in section [Drives], for instance C=/home/me or A=/media/me/STICK,removable), "
                      "TLBX32.dat (exclusion rules) and the archive state of a differential backup.")) +
         "\n";
  out += Section(TrNoop("EXAMPLES"));
  // Between .nf and .fi troff keeps the line breaks, so each example stays on its own line.
  out += ".nf\n";
  out += TroffText("tlbx backup /media/me/STICK/MONDAY ~/data --mask '*.*' --differential\n"
                   "tlbx test /media/me/STICK/MONDAY.001\n"
                   "tlbx restore /media/me/STICK/MONDAY ~/restored --confirm-overwrite\n");
  out += ".fi\n";
  out += Section(TrNoop("SEE ALSO"));
  out += TroffText(Tr("the desktop application tallybox and its manual in /usr/share/doc/tallybox/manual")) + "\n";
  return out;
}
