// SPDX-License-Identifier: BSD-3-Clause
// error.h: how fwconfig reports failure. Every failure is one line that
// names the file (and, for a manifest, the JSON path) and says what was
// wrong. Commands throw it; Run() (cli.h) prints it to standard error and
// picks the exit status, and main() only hands Run() the command line.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_ERROR_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_ERROR_H_

#include <stdexcept>
#include <string>

namespace fwconfig {

// Exit statuses, as the help texts state them.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // bad input, a failed check, an I/O error
constexpr int kExitUsage = 2;    // bad command line

// Bad input or a file that cannot be read or written: exit status 1.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An input that cannot be what the command reads (a blob that cannot
// parse), found while it was read: a verdict on the input, not a failure
// to read it.
class InvalidInput : public Error {
 public:
  using Error::Error;
};

// A bad command line: exit status 2. `command` names the subcommand whose
// help to point at, empty for the top level.
class UsageError : public std::runtime_error {
 public:
  UsageError(std::string command, const std::string& message)
      : std::runtime_error(message), command_(std::move(command)) {}
  const std::string& command() const { return command_; }

 private:
  std::string command_;
};

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_ERROR_H_
