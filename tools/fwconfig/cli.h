// SPDX-License-Identifier: BSD-3-Clause
// cli.h: fwconfig's command line, described once. The command table
// (command_table.cc) holds every command with its usage, options and help
// prose; the help, the parsing, the manual page and the bash completion are
// all made from it, so that none of them can name an option the others lack.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_CLI_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_CLI_H_

#include <map>
#include <string>
#include <vector>

#include "io.h"

namespace fwconfig {

// What the completion offers for an option's value or an argument.
enum class Completion {
  kNothing,
  kFile,
  kDirectory,
  kBlobName,  // a config file name inside the blob given before it
};

struct OptionDef {
  const char* long_name;
  char short_name;    // 0 for none
  const char* value;  // the value's name in the help ("BLOB"); null for a flag
  Completion completes;
  const char* help;  // one sentence, wrapped where it is shown
};

class Arguments;

struct CommandDef {
  const char* name;  // "fwconfig" for the top level
  // What follows "fwconfig" on each usage line.
  std::vector<const char*> usage;
  const char* summary;  // one line, for the list of commands
  // Paragraphs before and after the options, as the help prints them: a
  // blank line between paragraphs, an indented paragraph kept as it is.
  const char* description;
  std::vector<OptionDef> options;  // --help is every command's too
  // What each argument completes to; the last stands for any after it.
  std::vector<Completion> arguments;
  const char* details;
  // Checks what the parse cannot and runs the command; null at the top.
  int (*run)(const Arguments& args, Streams& io);
  // The exit status of a failure: 1, but 2 for diff, where 1 is "differ".
  int trouble_status;
};

// The table: the top level first, then every command once.
const CommandDef& TopLevel();
const std::vector<CommandDef>& Commands();
const CommandDef* FindCommand(const std::string& name);

// A command's options as parsed, shown and completed: the table's and
// --help.
std::vector<OptionDef> AllOptions(const CommandDef& command);

// A command's parsed line: options in any order among the arguments, long
// options abbreviated to any unique prefix, "--" ending the options. Throws
// UsageError for an unknown, ambiguous or malformed option, suggesting the
// nearest name for a mistyped one, and for a value option given twice.
class Arguments {
 public:
  Arguments(const CommandDef& command, const std::vector<std::string>& words);

  bool Has(const char* long_name) const;
  // The value of an option that takes one, "" when it is not given.
  std::string Value(const char* long_name) const;
  const std::vector<std::string>& positional() const { return positional_; }
  const CommandDef& command() const { return *command_; }

  // The one argument, called `what` in the message when it is missing.
  std::string Single(const char* what) const;
  [[noreturn]] void Fail(const std::string& message) const;

 private:
  const CommandDef* command_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> positional_;
};

// The nearest of `candidates` to a mistyped `word`, or "" when none is
// near enough to be what was meant.
std::string Suggestion(const std::string& word,
                       const std::vector<std::string>& candidates);

// `fwconfig --help` for TopLevel(), `fwconfig COMMAND --help` otherwise.
std::string HelpText(const CommandDef& command);

// The manual page (roff), dated `date` (such as "2026-12-31"), and the bash
// completion script.
std::string ManualPage(const std::string& version, const std::string& date);
std::string BashCompletion();

// Runs the command line `words` (without the program name), writing to `io`,
// and returns the exit status: every error is reported on io.err here.
int Run(const std::vector<std::string>& words, Streams& io);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_CLI_H_
