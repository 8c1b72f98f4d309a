// commands.h: the subcommands, each given its parsed command line and
// returning the exit status. Failures are thrown as Error.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_COMMANDS_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_COMMANDS_H_

#include <string>
#include <vector>

namespace fwconfig {

struct PackOptions {
  std::string manifest;  // "-" for standard input
  std::string output;    // "-" for standard output
  std::string root;      // for contentFile; empty for the default
  bool force = false;
};
int Pack(const PackOptions& options);

struct ShowOptions {
  std::string blob;
  bool json = false;
  bool full = false;  // no shortening of long values
};
int Show(const ShowOptions& options);

struct ListOptions {
  std::string blob;
  bool long_format = false;  // size and kind of content too
};
int List(const ListOptions& options);

struct UnpackOptions {
  std::string blob;
  std::vector<std::string> names;  // only these config files; all if empty
  bool to_stdout = false;          // the one named file's content
  std::string directory;
  std::string manifest_name = "manifest.json";
  bool force = false;
  bool verbose = false;
};
int Unpack(const UnpackOptions& options);

// Exit status 0 for the same record, 1 for different ones; errors are the
// caller's to map to 2, as diff does.
struct DiffOptions {
  std::string a;
  std::string b;
  bool json = false;
};
int Diff(const DiffOptions& options);

struct CheckOptions {
  std::vector<std::string> blobs;
  bool strict = false;  // a finding fails the check too
};
int Check(const CheckOptions& options);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_COMMANDS_H_
