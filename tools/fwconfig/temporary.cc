// SPDX-License-Identifier: BSD-3-Clause
// temporary.cc: the registry of temporary names and the signal handlers
// that empty it.

#include "temporary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace fwconfig {
namespace {

// The signals after which a named temporary file must not survive.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kCleanupSignals) sigaddset(&set, signal);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

std::string NextTemporaryName(const char* suffix) {
  static unsigned counter = 0;
  return ".fwconfig-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++) + suffix;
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
  // ends the process as the signal would have.
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (const int signal : kCleanupSignals) {
    struct sigaction old {};
    // A signal ignored by whoever started the tool stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace fwconfig
