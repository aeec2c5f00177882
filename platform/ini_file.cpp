/*
 * Holds a settings file as its raw lines and edits those, so comments, blank lines and order
 * survive a change. Parse splits the bytes into lines and Serialize joins them again, with CR LF
 * after each whatever the input used. Lookups scan the lines anew through FindSection, SectionEnd
 * and FindKey, so there is no index that an edit could leave stale. UpdateIniFile wraps a change
 * in a full cycle: lock the file, read it, let the callback edit it, write a temporary file and
 * rename that into place.
 */
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/code_page.h"
#include "platform/file_faults.h"
#include "platform/regular_file.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
  // Embedded NUL bytes make names differ from anything asked for.
  if (a.find('\0') != std::string::npos || b.find('\0') != std::string::npos) return a == b;
  return CompareNoCase(a.c_str(), b.c_str()) == 0;
}

// "[name]" after blanks: true and the name.
bool SectionName(const std::string& line, std::string* name) {
  // What follows the bracket is ignored: "[ Main ] x" names the section "Main". Without a closing
  // bracket the line is no header and does not end a section.
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

// "key=value": true, the key and the raw value.
bool KeyValue(const std::string& line, std::string* key, std::string* value) {
  // The first "=" splits the line, so "a=b=c" is key "a" with the value "b=c".
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(line.substr(0, eq));
  if (value != nullptr) *value = line.substr(eq + 1);
  return true;
}

// On false, out may hold part of the file. UpdateIniFile must give up then, or it would write the
// shortened text back.
bool ReadAll(int fd, std::string* out) {
  out->clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out->append(buffer, n);
  }
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress counts as failure, since trying again could loop forever.
    if (n == 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

void IniFile::Load(const std::string& hostPath) {
  lines_.clear();
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; the S_ISREG test below then
  // turns it away. lines_ stays empty unless the whole file was read.
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  std::string bytes;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAll(fd, &bytes)) Parse(bytes);
  close(fd);
}

void IniFile::Parse(const std::string& bytes) {
  lines_.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    size_t j = i;
    while (j < bytes.size() && bytes[j] != '\n' && bytes[j] != '\r') ++j;
    lines_.push_back(Line{bytes.substr(i, j - i)});
    // CR LF is one line end, while a lone CR or LF is one too. For "a\r\nb", j moves from 1 to 2
    // and the next line starts at 3. A line end at the very end of the file adds no empty line.
    if (j < bytes.size() && bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n') ++j;
    i = j + 1;
  }
}

std::string IniFile::Serialize() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += "\r\n";
  }
  return out;
}

long IniFile::FindSection(const std::string& section) const {
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (SectionName(lines_[i].text, &name) && SameName(name, section)) return static_cast<long>(i);
  return -1;
}

// Any header ends the section, even one that repeats its name, so sections of the same name are
// not merged.
size_t IniFile::SectionEnd(size_t header) const {
  std::string name;
  size_t i = header + 1;
  while (i < lines_.size() && !SectionName(lines_[i].text, &name)) ++i;
  return i;
}

long IniFile::FindKey(size_t header, const std::string& key) const {
  std::string k;
  size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i)
    if (KeyValue(lines_[i].text, &k, nullptr) && SameName(k, key)) return static_cast<long>(i);
  return -1;
}

bool IniFile::Get(const std::string& section, const std::string& key, std::string* value) const {
  long header = FindSection(section);
  if (header < 0) return false;
  long line = FindKey(header, key);
  if (line < 0) return false;
  std::string k, v;
  KeyValue(lines_[line].text, &k, &v);
  v = Trim(v);
  // Blanks go first, then one matching pair of quotes, so blanks inside the quotes are kept. The
  // size test leaves a lone quote character as it is.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  *value = v;
  return true;
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
  std::vector<std::string> keys;
  long header = FindSection(section);
  if (header < 0) return keys;
  std::string k;
  size_t end = SectionEnd(header);
  // Lines such as "=x" have an empty key and are left out; a key that occurs twice is listed
  // twice.
  for (size_t i = header + 1; i < end; ++i)
    if (KeyValue(lines_[i].text, &k, nullptr) && !k.empty()) keys.push_back(k);
  return keys;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> sections;
  std::string name;
  for (const Line& line : lines_)
    if (SectionName(line.text, &name)) sections.push_back(name);
  return sections;
}

// The value is stored as given. Get strips outer blanks and one pair of quotes, so a value that
// must keep them needs quotes of its own.
void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  std::string text = key + "=" + value;
  long header = FindSection(section);
  if (header < 0) {
    // Sets the new section off with an empty line, unless the file is empty or already ends in a
    // blank one.
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Line{""});
    lines_.push_back(Line{"[" + section + "]"});
    lines_.push_back(Line{text});
    return;
  }
  long line = FindKey(header, key);
  if (line >= 0) {
    lines_[line].text = text;
    return;
  }
  // After the section's last line that is not blank.
  size_t at = SectionEnd(header);
  while (at > static_cast<size_t>(header) + 1 && Trim(lines_[at - 1].text).empty()) --at;
  // With "[A]", "x=1", "" and "[B]", SectionEnd gives 3 and the loop steps back to 2, so the new
  // key lands below "x=1" and the blank line still separates the sections. The loop never passes
  // the header.
  lines_.insert(lines_.begin() + at, Line{text});
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
  long header = FindSection(section);
  if (header < 0) return;
  long line = FindKey(header, key);
  // Removes the first match only; a later duplicate is then the one Get finds.
  if (line >= 0) lines_.erase(lines_.begin() + line);
}

void IniFile::DeleteSection(const std::string& section) {
  long header = FindSection(section);
  if (header < 0) return;
  lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
}

bool UpdateIniFile(const std::string& linkOrPath, void (*change)(IniFile&, const void*), const void* context) {
  // A linked settings file stays linked: the file it names is replaced.
  std::string hostPath = linkOrPath;
  // rename replaces the name it is given, so without the resolved path it would put a plain file
  // where the link was.
  struct stat link;
  char resolved[PATH_MAX];
  if (lstat(linkOrPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      realpath(linkOrPath.c_str(), resolved) != nullptr)
    hostPath = resolved;
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = OpenRegularFile(hostPath.c_str(), O_RDWR | O_CREAT, 0666);
    // Reading and locking are all this descriptor is for, as the new text goes to another file, so
    // read-only is enough. EISDIR and EACCES fail without a second try.
    if (fd < 0 && errno != EISDIR && errno != EACCES) fd = OpenRegularFile(hostPath.c_str(), O_RDONLY);
    if (fd < 0) return false;
    // Writers hold the lock for a moment only; a file held open without
    // sharing for longer makes the write fail instead of hanging.
    bool locked = false;
    // Up to 2000 tries with a sleep of 1 ms each, so roughly two seconds before giving up.
    for (int waited = 0; !locked && waited < 2000; ++waited) {
      locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
      if (!locked) usleep(1000);
    }
    if (!locked) {
      close(fd);
      return false;
    }
    // Someone may have renamed a new file into place while we waited.
    struct stat held, now;
    // The lock belongs to the file that was opened, not to its name. If another writer has renamed
    // a new file into place, this lock is on the old one and its bytes are out of date; saving
    // them would undo that writer's change, so the path is opened again.
    if (fstat(fd, &held) != 0 || stat(hostPath.c_str(), &now) != 0 || held.st_ino != now.st_ino ||
        held.st_dev != now.st_dev) {
      close(fd);
      continue;
    }
    std::string bytes;
    if (!ReadAll(fd, &bytes)) {
      close(fd);
      return false;
    }
    IniFile ini;
    ini.Parse(bytes);
    change(ini, context);
    // Next to the target, so the rename stays within one file system; the process number keeps the
    // names of concurrent processes apart.
    std::string temp = hostPath + ".tmp" + std::to_string(getpid());
    // A fault a test sets for the settings file's name reaches its temporary too.
    auto fault = [&](FileOperation operation) { return FileFaultFor(operation, temp, hostPath) != 0; };
    // Created afresh: a name left by a killed run of the same number, or
    // a link planted there, is removed first, never written through.
    int out = -1;
    if (!fault(FileOperation::kOpen)) {
      const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
      out = open(temp.c_str(), flags, held.st_mode & 07777);
      if (out < 0 && errno == EEXIST && unlink(temp.c_str()) == 0) out = open(temp.c_str(), flags, held.st_mode & 07777);
    }
    // The data is flushed before the rename, so the settings name does not come to stand for a
    // file whose contents have not reached the disk.
    bool ok = out >= 0 && !fault(FileOperation::kWrite) && WriteAll(out, ini.Serialize()) &&
              !fault(FileOperation::kFlush) && fsync(out) == 0;
    if (out >= 0) {
      // Closed before the fault is asked for, so the descriptor is released either way.
      const bool closed = close(out) == 0;
      if (fault(FileOperation::kClose) || !closed) ok = false;
    }
    if (ok) ok = !fault(FileOperation::kRename) && rename(temp.c_str(), hostPath.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    // Releases the lock only after the rename; a writer waiting on the old file then sees the
    // changed inode and starts over.
    close(fd);
    return ok;
  }
  return false;
}
