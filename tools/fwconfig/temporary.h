// SPDX-License-Identifier: BSD-3-Clause
// temporary.h: temporary names that a signal cannot leave behind. Each
// one is registered while it exists, and the handlers that
// InstallSignalCleanup sets remove every registered name on any signal that
// ends the process and can be caught (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGPIPE, SIGUSR1, ...) before the signal takes its usual effect. What
// SIGKILL leaves, a later run finds by its name and removes.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_TEMPORARY_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_TEMPORARY_H_

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

namespace fwconfig {

// Installs the handlers that remove named temporary files before a signal
// that ends the process takes its usual effect, for every such signal that
// has its default action.
void InstallSignalCleanup();

// Holds the cleanup signals back for its lifetime: the registry of names
// is changed, and unpack's names are given, only while none can arrive.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

// The two suffixes of temporary names: a file or directory being written,
// and an old file that unpack moved aside until its commit is done.
inline constexpr char kTemporarySuffix[] = ".tmp";
inline constexpr char kAsideSuffix[] = ".old";

// A name no config file can clash with for long,
// ".fwconfig-<pid>-<counter><suffix>"; the caller retries with the next
// one when it is taken.
std::string NextTemporaryName(const char* suffix);

// The process id in a name of exactly NextTemporaryName's form with one of
// the two suffixes, or 0 for any other name.
pid_t TemporaryOwner(const char* name);

// Whether `name` is a temporary name that a process no longer running left
// behind (SIGKILL cannot be caught): its process id is free, or it is this
// process's id but not a name this process registered. A process id in use
// keeps its names, whichever process holds it now.
bool TemporaryIsStale(const char* name);

struct TemporaryEntry;

// A temporary name in a directory that the caller keeps open, removed when
// this goes away unless Release() says it is gone or has become the output.
class TemporaryName final {
 public:
  // Calls create(dir_fd, name) with fresh names until it succeeds or fails
  // for another reason than a taken name; ok() and error() say which.
  using Create = std::function<bool(int dir_fd, const char* name)>;
  TemporaryName(int dir_fd, const char* suffix, int unlink_flags,
                const Create& create);
  ~TemporaryName();
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  bool ok() const { return entry_ != nullptr; }
  int error() const { return error_; }
  const char* name() const;
  int dir_fd() const;

  // The name is gone or has become an output: forget it.
  void Release();

 private:
  void Unregister();

  TemporaryEntry* entry_ = nullptr;
  int error_ = 0;
};

inline std::unique_ptr<TemporaryName> MakeTemporary(
    int dir_fd, const char* suffix, int unlink_flags,
    const TemporaryName::Create& create) {
  return std::make_unique<TemporaryName>(dir_fd, suffix, unlink_flags, create);
}

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_TEMPORARY_H_
