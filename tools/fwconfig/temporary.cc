// SPDX-License-Identifier: BSD-3-Clause
// temporary.cc: the registry of temporary names, the signal handlers that
// empty it, and the test of a name that a killed process left.

#include "temporary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace fwconfig {
namespace {

// The signals that end the process and can be caught, after which no
// named temporary may survive; the real-time signals join them. Not the
// faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS): after
// one of those the list of names can no longer be trusted.
constexpr int kCleanupSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,   SIGTERM, SIGUSR1,
    SIGUSR2,   SIGXCPU, SIGXFSZ, SIGIO,   SIGVTALRM, SIGPROF, SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

sigset_t CleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kCleanupSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    sigaddset(&set, signal);
  }
  return set;
}

constexpr char kPrefix[] = ".fwconfig-";
// The longest number in a name: a pid_t or the counter, both 32 bits.
constexpr size_t kMaxDigits = 10;

// Reads the decimal number at *at, as NextTemporaryName writes it (no sign,
// no leading zero), and moves past it. False for anything else.
bool ReadNumber(const char** at, uint64_t* value) {
  const char* p = *at;
  if (*p < '0' || *p > '9' || (*p == '0' && p[1] >= '0' && p[1] <= '9')) {
    return false;
  }
  *value = 0;
  size_t digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > kMaxDigits) return false;
    *value = *value * 10 + static_cast<uint64_t>(*p - '0');
  }
  *at = p;
  return true;
}

}  // namespace

// A temporary name that exists right now, for the signal handler. The
// handler walks the list; it is changed only under SignalHold.
// Doubly linked, so that a name leaves in constant time however many
// unpack has registered.
struct TemporaryEntry {
  int dir_fd;
  int unlink_flags;  // AT_REMOVEDIR for a directory
  char name[48];
  TemporaryEntry* next;
  TemporaryEntry* prev;
};

namespace {

TemporaryEntry* g_temporaries = nullptr;

void RemoveTemporariesOnSignal(int signal) {
  for (const TemporaryEntry* entry = g_temporaries; entry != nullptr;
       entry = entry->next) {
    unlinkat(entry->dir_fd, entry->name, entry->unlink_flags);
  }
  // The handler was reset on entry: the signal now has its usual effect.
  raise(signal);
}

}  // namespace

SignalHold::SignalHold() {
  const sigset_t set = CleanupSignals();
  sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

std::string NextTemporaryName(const char* suffix) {
  static uint32_t counter = 0;
  return kPrefix + std::to_string(getpid()) + "-" + std::to_string(counter++) +
         suffix;
}

pid_t TemporaryOwner(const char* name) {
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return 0;
  const char* at = name + sizeof kPrefix - 1;
  uint64_t pid = 0;
  uint64_t counter = 0;
  if (!ReadNumber(&at, &pid) || pid == 0 || pid > INT32_MAX || *at++ != '-' ||
      !ReadNumber(&at, &counter) || counter > UINT32_MAX) {
    return 0;
  }
  if (std::strcmp(at, kTemporarySuffix) != 0 &&
      std::strcmp(at, kAsideSuffix) != 0) {
    return 0;
  }
  return static_cast<pid_t>(pid);
}

TemporaryName::TemporaryName(int dir_fd, const char* suffix, int unlink_flags,
                             const Create& create) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto entry = std::make_unique<TemporaryEntry>();
    entry->dir_fd = dir_fd;
    entry->unlink_flags = unlink_flags;
    std::snprintf(entry->name, sizeof entry->name, "%s",
                  NextTemporaryName(suffix).c_str());
    const SignalHold hold;
    if (!create(dir_fd, entry->name)) {
      if (errno == EEXIST) continue;
      error_ = errno;
      return;
    }
    entry->next = g_temporaries;
    entry->prev = nullptr;
    if (g_temporaries != nullptr) g_temporaries->prev = entry.get();
    g_temporaries = entry_ = entry.release();
    return;
  }
  error_ = EEXIST;
}

TemporaryName::~TemporaryName() {
  if (entry_ == nullptr) return;
  const SignalHold hold;
  unlinkat(entry_->dir_fd, entry_->name, entry_->unlink_flags);
  Unregister();
}

const char* TemporaryName::name() const { return entry_->name; }

int TemporaryName::dir_fd() const { return entry_->dir_fd; }

void TemporaryName::Release() {
  const SignalHold hold;
  Unregister();
}

void TemporaryName::Unregister() {
  if (entry_->prev != nullptr) {
    entry_->prev->next = entry_->next;
  } else {
    g_temporaries = entry_->next;
  }
  if (entry_->next != nullptr) entry_->next->prev = entry_->prev;
  delete entry_;
  entry_ = nullptr;
}

void InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesOnSignal;
  sigemptyset(&action.sa_mask);
  // Reset on entry, and not held back in the handler, so that its raise()
  // ends the process as the signal would have. glibc's SA_RESETHAND is an
  // unsigned constant (bit 31) for the int field: the kernel reads the bits.
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
  const sigset_t set = CleanupSignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&set, signal) != 1) continue;
    struct sigaction old {};
    // Only where the signal would end the process: one ignored by whoever
    // started the tool stays ignored, and a handler of theirs stays too.
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
        (old.sa_flags & SA_SIGINFO) != 0) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
}

bool TemporaryIsStale(const char* name) {
  const pid_t owner = TemporaryOwner(name);
  if (owner == 0) return false;
  // This process's own name, from a killed process that had its number
  // before, unless this process registered it.
  if (owner == getpid()) {
    const SignalHold hold;
    for (const TemporaryEntry* entry = g_temporaries; entry != nullptr;
         entry = entry->next) {
      if (std::strcmp(entry->name, name) == 0) return false;
    }
    return true;
  }
  // A number in use may belong to another process by now; its names wait
  // until it is free, since nothing tells for sure that it is not the one
  // that made them.
  return kill(owner, 0) != 0 && errno == ESRCH;
}

}  // namespace fwconfig
