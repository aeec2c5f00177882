// Runs another program directly (argv, no shell between), its stdout
// taken, its stderr taken or left to ours, stdin /dev/null.
#pragma once
#include <string>
#include <vector>

struct ChildResult {
  int status = -1;      // the exit status; -1 when it could not be started or was killed
  std::string out;      // what it wrote to stdout
  std::string err;      // what it wrote to stderr
};

// argv[0] is looked up in PATH when it holds no slash.
ChildResult RunChild(const std::vector<std::string>& argv);

// The program's path found in PATH (or argv0 itself when it holds a
// slash and is executable); empty when there is none.
std::string FindProgram(const std::string& name);
