// Command-line arguments of tlbx: a list of words taken from the front,
// options recognised wherever they stand, and the conversion of path
// arguments into the engine's Windows paths.
#pragma once
#include <string>
#include <vector>

class Arguments {
 public:
  Arguments(int argc, char** argv, int first);
  explicit Arguments(std::vector<std::string> words);

  // Removes "--name" wherever it stands; true when it was there.
  bool Flag(const char* name);
  // Removes "--name VALUE" (or "--name=VALUE"); false when absent.
  // A name without its value is a usage error (Bad() turns true).
  bool Option(const char* name, std::string* value);
  // Every "--name VALUE" in order.
  std::vector<std::string> Options(const char* name);
  // The words left that do not begin with "--".
  std::vector<std::string> Positionals() const;
  // The first word left that begins with "--", or "".
  std::string UnknownOption() const;
  bool Bad() const { return bad_; }

 private:
  std::vector<std::string> words_;
  bool bad_ = false;
};

// A path argument as a Windows path in the ANSI code page (260 bytes): a
// word beginning with a drive letter and a colon is taken as it is (from
// the terminal's encoding); anything else is a host path, made absolute
// and mapped through the drive table. False (with a message on stderr)
// when it cannot be mapped or is too long.
bool WindowsPathArgument(const std::string& word, char* out);
// A save-set argument: as above, with a trailing ".001" dropped.
bool SaveSetArgument(const std::string& word, char* out);

// Text from the terminal's encoding into the ANSI code page.
std::string AnsiFromTerminal(const std::string& text);
