// Command-line arguments of tlbx: options recognised wherever they stand,
// in both "--name VALUE" and "--name=VALUE" forms, taken apart from the
// positional words before anything is counted; and the conversion of
// typed words into the engine's Windows paths and texts.
#pragma once
#include <string>
#include <vector>

#include "shell/message_ids.h"

class Arguments {
 public:
  // The words after the command. Options that take a value are known by
  // name, so the word after one is its value, never a positional.
  explicit Arguments(std::vector<std::string> words);

  // Takes "--name"; true when it was there.
  bool Flag(const char* name);
  // Takes "--name VALUE" or "--name=VALUE"; false when absent.
  bool Option(const char* name, std::string* value);
  // Every "--name VALUE" in order.
  std::vector<std::string> Options(const char* name);
  // The positional words ("-" and everything after "--" included).
  const std::vector<std::string>& Positionals() const { return positionals_; }
  // The first problem with the options not taken yet: an unknown option,
  // a flag given a value, or a valued option without one; "" when none.
  std::string Problem() const;

 private:
  struct Given {
    std::string name;   // without the dashes; "h" for -h
    std::string value;
    bool hasValue;
    bool taken;
  };
  std::vector<Given> options_;
  std::vector<std::string> positionals_;
  std::string missingValue_;
};

// True for the names of options that take a value.
bool IsValuedOption(const std::string& name);

// "tlbx: " and message n with the name for its "%s", on stderr.
void ReportWithName(MessageId message, const std::string& name);

// A typed text in the ANSI code page; false (with message 2147 naming it
// on stderr) when the code page cannot hold it.
bool TypedArgument(const std::string& word, std::string* ansi);

// A path argument as a Windows path in the ANSI code page (260 bytes): a
// word beginning with a drive letter and a colon is taken as it is; any
// other is a host path, made absolute and mapped through the drive
// table. False, with a message naming the word on stderr, when the text
// is not representable, the drive letter is not in the table, or the
// path is too long.
bool WindowsPathArgument(const std::string& word, char* out);
// A save-set argument: as above, with a trailing ".001" dropped; the name
// must have a base name of its own (not "DIR/" or "").
bool SaveSetArgument(const std::string& word, char* out);
// A host path for a typed word ("~" expanded, made absolute).
std::string AbsoluteHostPath(const std::string& word);
