// SPDX-License-Identifier: BSD-3-Clause
// io.h: where a command's output goes. Commands write through an Output, so
// that main() hands them standard output and error while tests hand them
// strings and run them in-process.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_IO_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_IO_H_

#include <string>
#include <string_view>

namespace fwconfig {

class Output {
 public:
  virtual ~Output() = default;
  // Writes all of `data`; throws Error with the reason when it cannot.
  virtual void Write(std::string_view data) = 0;
  // Whether a person reads it: binary output is refused there.
  virtual bool IsTerminal() const = 0;
};

// A file descriptor of this process, named in messages as `display`
// ("<stdout>").
class FdOutput : public Output {
 public:
  FdOutput(int fd, const char* display) : fd_(fd), display_(display) {}
  void Write(std::string_view data) override;
  bool IsTerminal() const override;

 private:
  int fd_;
  const char* display_;
};

// Collects what is written, for tests; `terminal` is what IsTerminal says.
class StringOutput : public Output {
 public:
  explicit StringOutput(bool terminal = false) : terminal_(terminal) {}
  void Write(std::string_view data) override { text_ += data; }
  bool IsTerminal() const override { return terminal_; }
  const std::string& text() const { return text_; }

 private:
  bool terminal_;
  std::string text_;
};

// Drops everything: diff --quiet's output.
class NullOutput : public Output {
 public:
  void Write(std::string_view /*data*/) override {}
  bool IsTerminal() const override { return false; }
};

// The two streams a command writes: results on `out`, warnings on `err`.
struct Streams {
  Output& out;
  Output& err;

  // A warning line, "fwconfig: <message>". A warning that cannot be written
  // does not fail the command.
  void Warn(const std::string& message) const;
};

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_IO_H_
