// SPDX-License-Identifier: BSD-3-Clause
// commands.h: the subcommands, each given its parsed options and the
// streams to write to, and returning the exit status. Failures are thrown
// as Error; Run() (cli.h) reports them. Tests call these in-process with
// StringOutput streams.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_COMMANDS_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_COMMANDS_H_

#include <string>
#include <vector>

#include "io.h"
#include "manifest.h"

namespace fwconfig {

struct PackOptions {
  std::string manifest;  // "-" for standard input
  std::string output;    // "-" for standard output
  std::string root;      // for contentFile; empty for the default
  bool force = false;
};
int Pack(const PackOptions& options, Streams& io);

struct ShowOptions {
  std::string blob;
  bool json = false;
  bool full = false;  // no shortening of long values
};
int Show(const ShowOptions& options, Streams& io);

struct ListOptions {
  std::string blob;
  bool long_format = false;  // size and kind of content too
};
int List(const ListOptions& options, Streams& io);

struct UnpackOptions {
  std::string blob;
  std::vector<std::string> names;  // only these config files; all if empty
  bool to_stdout = false;          // the one named file's content, on io.out
  std::string directory;
  std::string manifest_name = kManifestFileName;
  bool force = false;
  bool verbose = false;
};
int Unpack(const UnpackOptions& options, Streams& io);

// Exit status 0 for the same record, 1 for different ones; an error is
// exit status 2 (the command table's trouble status), as diff has it.
struct DiffOptions {
  std::string a;
  std::string b;
  bool json = false;
};
int Diff(const DiffOptions& options, Streams& io);

// Each input may be a blob or a manifest, which is read as pack reads it.
struct CheckOptions {
  std::vector<std::string> blobs;
  std::string root;     // for a manifest's contentFile, as pack's --root
  bool strict = false;  // a finding fails the check too
};
int Check(const CheckOptions& options, Streams& io);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_COMMANDS_H_
