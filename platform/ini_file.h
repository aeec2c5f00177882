// One INI file held as its lines, read from any bytes. Sections and keys
// are found without regard to case; the first of duplicates counts.
#pragma once
#include <string>
#include <vector>

class IniFile {
 public:
  // An absent or unreadable file is an empty one.
  void Load(const std::string& hostPath);
  void Parse(const std::string& bytes);
  std::string Serialize() const;

  // The value after '=' without surrounding blanks or one pair of quotes.
  bool Get(const std::string& section, const std::string& key, std::string* value) const;
  std::vector<std::string> Keys(const std::string& section) const;
  std::vector<std::string> Sections() const;

  void Set(const std::string& section, const std::string& key, const std::string& value);
  void DeleteKey(const std::string& section, const std::string& key);
  void DeleteSection(const std::string& section);

 private:
  struct Line {
    std::string text;  // without its line end
  };
  // Index of the section's header line, or -1.
  long FindSection(const std::string& section) const;
  // One past the last line of the section whose header is at index.
  size_t SectionEnd(size_t header) const;
  long FindKey(size_t header, const std::string& key) const;

  std::vector<Line> lines_;
};

// Reads and writes of one INI file by several processes: the file is held
// with flock while it is read, changed and renamed into place.
bool UpdateIniFile(const std::string& hostPath, void (*change)(IniFile&, const void*), const void* context);
