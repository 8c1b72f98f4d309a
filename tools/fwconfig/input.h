// SPDX-License-Identifier: BSD-3-Clause
// input.h: inputs read so that hostile input cannot make the tool read or
// allocate more than it should: up to a limit, refused at the first byte
// past it, and judged while they arrive.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_INPUT_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_INPUT_H_

#include <sys/types.h>

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace fwconfig {

// The most bytes a configuration can have: the runtime counts sizes in int.
constexpr size_t kMaxBlobBytes = INT_MAX;

// How a path argument appears in messages: "<stdin>" for "-", anything
// else with control characters and bytes that are not UTF-8 escaped.
std::string DisplayInput(const std::string& path);

// Looks at an input while it is read, so that one that cannot be valid is
// refused at once rather than at its end (a device that never ends, say).
class PrefixCheck {
 public:
  virtual ~PrefixCheck() = default;
  // Called after each read with all bytes so far; a reason stops the read.
  virtual std::string Problem(std::string_view prefix) = 0;
};

// Throws Error "<stdin>: refusing to read <what> from a terminal ..." when
// `path` is "-" and standard input is a terminal: no one types a blob, and
// a read would wait in silence, so it is refused at once, as tar does.
void RefuseTerminalInput(const std::string& path, const char* what);

// Reads all of `path` (standard input for "-"), at most `limit` bytes.
// Throws Error "<display>: <reason>": no such file, a directory, a read
// error, more than `limit` bytes (the message names the limit as
// `what_limit`, e.g. "2 GiB, the most a configuration can hold"), or
// InvalidInput with what `check` finds.
std::string ReadInput(const std::string& path, size_t limit,
                      const char* what_limit, PrefixCheck* check = nullptr);

// Reads `fd` to its end, at most `limit` bytes. False with *error set on a
// read error, with *too_large set when there is more, or with *problem set
// when `check` finds one.
bool ReadLimited(int fd, size_t limit, std::string* data, bool* too_large,
                 int* error, PrefixCheck* check = nullptr,
                 std::string* problem = nullptr);

// Identity of a file, to tell whether an output would replace an input.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId& other) const {
    return device == other.device && inode == other.inode;
  }
};

// The identity of the file `path` names, or with `follow` off of a symbolic
// link it names; false when there is none.
bool IdentifyPath(const std::string& path, bool follow, FileId* id);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_INPUT_H_
