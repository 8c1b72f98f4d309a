// SPDX-License-Identifier: BSD-3-Clause
// cli.cc: the command line made from the command table: parsing with the C
// library's getopt_long (so options mix with arguments and long options may
// be abbreviated, as in tar, diff and grep), the help texts, and Run(),
// which dispatches a command line and turns every failure into a message
// and an exit status.

#include "cli.h"

#include <getopt.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "error.h"
#include "text.h"

#ifndef FWCONFIG_VERSION
#error "FWCONFIG_VERSION must be defined by the build"
#endif

namespace fwconfig {
namespace {

constexpr OptionDef kCommandHelp = {"help", 'h', nullptr, Completion::kNothing,
                                    "show this help"};
constexpr OptionDef kTopLevelHelp = {
    "help", 'h', nullptr, Completion::kNothing,
    "show this help; with COMMAND, that command's"};

// The widest help line; terminals are at least 80 columns.
constexpr size_t kHelpWidth = 78;
// getopt_long's value for a long option without a short form: its index
// past every char.
constexpr int kLongOnly = 256;

int OptionValue(const std::vector<OptionDef>& options, size_t index) {
  return options[index].short_name != 0 ? options[index].short_name
                                        : kLongOnly + static_cast<int>(index);
}

// The option getopt_long returned as `value`, or null.
const OptionDef* OptionFor(const std::vector<OptionDef>& options, int value) {
  for (size_t i = 0; i < options.size(); ++i) {
    if (OptionValue(options, i) == value) return &options[i];
  }
  return nullptr;
}

// The edit distance of `a` and `b` (insertions, deletions, substitutions
// and swaps of neighbours), for a suggestion.
size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1,
                                     std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] =
          std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string WithSuggestion(const std::string& message, const std::string& word,
                           const std::vector<std::string>& candidates) {
  const std::string suggestion = Suggestion(word, candidates);
  return suggestion.empty() ? message
                            : message + "; did you mean '" + suggestion + "'?";
}

// What is wrong with the option `word` for which getopt_long returned
// `status` (':' or '?', with optopt set).
std::string OptionError(const std::vector<OptionDef>& options, int status,
                        const std::string& word) {
  const OptionDef* option = OptionFor(options, optopt);
  if (status == ':') {
    return word.rfind("--", 0) == 0
               ? "option --" + std::string(option->long_name) + " needs a value"
               : std::string("option -") + option->short_name +
                     " needs a value";
  }
  if (option != nullptr) {
    return "option --" + std::string(option->long_name) + " takes no value";
  }
  if (optopt != 0) {
    return "unknown option '-" +
           Printable(std::string(1, static_cast<char>(optopt))) + "'";
  }
  // A long option that is unknown or an ambiguous abbreviation.
  const std::string name = word.substr(2, word.find('=') - 2);
  std::vector<std::string> names;
  std::string matches;
  for (const OptionDef& o : options) {
    names.push_back(std::string("--") + o.long_name);
    if (std::string_view(o.long_name).substr(0, name.size()) == name) {
      matches +=
          (matches.empty() ? "'--" : ", '--") + std::string(o.long_name) + "'";
    }
  }
  if (!name.empty() && matches.find(',') != std::string::npos) {
    return "option '--" + Printable(name) + "' is ambiguous: " + matches;
  }
  return WithSuggestion("unknown option '--" + Printable(name) + "'",
                        "--" + name, names);
}

// "-o, --output BLOB" or "    --json", as the option lists show an option.
std::string OptionTerm(const OptionDef& option) {
  std::string term = option.short_name != 0
                         ? std::string("-") + option.short_name + ", "
                         : std::string("    ");
  term += std::string("--") + option.long_name;
  if (option.value != nullptr) term += std::string(" ") + option.value;
  return term;
}

// `text` as lines of at most kHelpWidth columns, the first after `first`
// and the others indented by `indent`.
std::string Wrap(const std::string& first, size_t indent,
                 const std::string& text) {
  std::string out = first;
  size_t column = first.size();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view word(text.data() + at, end - at);
    at = end + 1;
    if (column > indent && column + 1 + word.size() > kHelpWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
    } else if (column > indent) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
  }
  return out + "\n";
}

// The option list of a help text, terms in one column and help beside them.
std::string OptionList(const std::vector<OptionDef>& options) {
  size_t widest = 0;
  for (const OptionDef& option : options) {
    widest = std::max(widest, OptionTerm(option).size());
  }
  const size_t column = 2 + widest + 3;
  std::string out;
  for (const OptionDef& option : options) {
    std::string first = "  " + OptionTerm(option);
    first.resize(column, ' ');
    out += Wrap(first, column, option.help);
  }
  return out;
}

// `fwconfig help [COMMAND]` and `fwconfig --help [COMMAND]`.
int PrintHelp(const Arguments& a, const std::vector<std::string>& topics,
              Streams& io) {
  if (topics.size() > 1) {
    a.Fail("unexpected argument '" + Printable(topics[1]) + "'");
  }
  // 'fwconfig help help' and 'fwconfig help --help' mean the top level.
  if (topics.empty() || topics[0] == "help" || topics[0] == "--help" ||
      topics[0] == "-h") {
    io.out.Write(HelpText(TopLevel()));
    return kExitOk;
  }
  const CommandDef* command = FindCommand(topics[0]);
  if (command == nullptr) {
    std::vector<std::string> names;
    for (const CommandDef& c : Commands()) names.emplace_back(c.name);
    a.Fail(WithSuggestion("unknown command '" + Printable(topics[0]) + "'",
                          topics[0], names));
  }
  io.out.Write(HelpText(*command));
  return kExitOk;
}

// Runs a command on the words after its name.
int RunCommand(const CommandDef& command, const std::vector<std::string>& args,
               Streams& io) {
  // --help wins over everything else on the line, as people expect when
  // they add it to a command that went wrong.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") {
      io.out.Write(HelpText(command));
      return kExitOk;
    }
  }
  const Arguments a(command, args);
  if (a.Has("help")) {
    io.out.Write(HelpText(command));
    return kExitOk;
  }
  return command.run(a, io);
}

// Sets *trouble to the exit status of the command's failures once the
// command is known.
int Dispatch(const std::vector<std::string>& words, Streams& io, int* trouble) {
  const CommandDef& top = TopLevel();
  if (words.empty()) {
    io.err.Write(HelpText(top));
    return kExitUsage;
  }
  // Hidden: the build makes the manual page and the completion with it.
  if (words[0] == "--generate") {
    // The page's date comes from the build, which reads the changelog, so
    // that the page is the same whenever it is made.
    if ((words.size() == 2 || words.size() == 3) && words[1] == "man") {
      io.out.Write(ManualPage("fwconfig " FWCONFIG_VERSION,
                              words.size() == 3 ? words[2] : ""));
      return kExitOk;
    }
    if (words.size() == 2 && words[1] == "bash") {
      io.out.Write(BashCompletion());
      return kExitOk;
    }
    throw UsageError("", "--generate needs one of: man [DATE], bash");
  }
  // The top level's options end at the command, or at "--" before it.
  const Arguments a(top, words);
  const std::vector<std::string>& rest = a.positional();
  if (a.Has("help")) return PrintHelp(a, rest, io);
  if (a.Has("version")) {
    if (!rest.empty()) {
      a.Fail("--version takes no arguments, but '" + Printable(rest[0]) +
             "' follows it");
    }
    io.out.Write("fwconfig " FWCONFIG_VERSION "\n");
    return kExitOk;
  }
  if (rest.empty()) a.Fail("missing COMMAND");
  const std::vector<std::string> args(rest.begin() + 1, rest.end());
  if (rest[0] == "help") return PrintHelp(a, args, io);
  const CommandDef* command = FindCommand(rest[0]);
  if (command == nullptr) {
    std::vector<std::string> names;
    for (const CommandDef& c : Commands()) names.emplace_back(c.name);
    names.emplace_back("help");
    // 'fwconfig version' means the option.
    for (const OptionDef& option : top.options) {
      names.push_back(std::string("--") + option.long_name);
    }
    a.Fail(WithSuggestion("unknown command '" + Printable(rest[0]) + "'",
                          rest[0], names));
  }
  *trouble = command->trouble_status;
  return RunCommand(*command, args, io);
}

// A message on standard error; when even that fails there is nowhere left
// to say so, and the exit status still tells.
void Report(Streams& io, const std::string& text) {
  try {
    io.err.Write(text);
  } catch (const Error&) {
  }
}

}  // namespace

std::vector<OptionDef> AllOptions(const CommandDef& command) {
  std::vector<OptionDef> options = command.options;
  options.push_back(&command == &TopLevel() ? kTopLevelHelp : kCommandHelp);
  return options;
}

Arguments::Arguments(const CommandDef& command,
                     const std::vector<std::string>& words)
    : command_(&command) {
  const bool top = &command == &TopLevel();
  const std::vector<OptionDef> options = AllOptions(command);
  // ':' first: a missing value is told from an unknown option. '+' at the
  // top level: its options stop at the command's name.
  std::string shorts = top ? "+:" : ":";
  std::vector<option> longs;
  for (size_t i = 0; i < options.size(); ++i) {
    const OptionDef& o = options[i];
    longs.push_back({o.long_name, o.value ? required_argument : no_argument,
                     nullptr, OptionValue(options, i)});
    if (o.short_name != 0) {
      shorts += o.short_name;
      if (o.value != nullptr) shorts += ':';
    }
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  // getopt_long reorders the pointers, never the strings.
  std::vector<std::string> storage;
  storage.reserve(words.size() + 1);
  storage.emplace_back(command.name);
  storage.insert(storage.end(), words.begin(), words.end());
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (std::string& word : storage) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  optind = 0;  // glibc: start afresh, also for a second parse in a process
  opterr = 0;  // the messages are ours
  int c = 0;
  while ((c = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(),
                          nullptr)) != -1) {
    if (c == ':' || c == '?') {
      // The word getopt stopped at, when optind is within 1..argc.
      const std::string word =
          optind > 0 && optind <= argc
              ? std::string(argv[static_cast<size_t>(optind) - 1])
              : std::string();
      Fail(OptionError(options, c, word));
    }
    const OptionDef* option = OptionFor(options, c);
    // A flag may be repeated; a second value would silently override the
    // first, so it is refused.
    if (!values_.emplace(option->long_name, optarg ? optarg : "").second &&
        option->value != nullptr) {
      Fail(std::string("option --") + option->long_name + " given twice");
    }
  }
  // The arguments, in order: getopt_long has moved them behind the options.
  positional_.assign(argv.begin() + optind, argv.begin() + argc);
}

bool Arguments::Has(const char* long_name) const {
  return values_.count(long_name) != 0;
}

std::string Arguments::Value(const char* long_name) const {
  const auto it = values_.find(long_name);
  return it == values_.end() ? "" : it->second;
}

std::string Arguments::Single(const char* what) const {
  if (positional_.empty()) Fail(std::string("missing ") + what);
  if (positional_.size() > 1) {
    Fail("unexpected argument '" + Printable(positional_[1]) + "'");
  }
  return positional_[0];
}

void Arguments::Fail(const std::string& message) const {
  throw UsageError(command_ == &TopLevel() ? "" : command_->name, message);
}

std::string Suggestion(const std::string& word,
                       const std::vector<std::string>& candidates) {
  std::string best;
  size_t best_distance = 0;
  for (const std::string& candidate : candidates) {
    const size_t distance = Distance(word, candidate);
    // Near enough to be a slip of the fingers, and not most of the word.
    if (distance > 2 || 2 * distance >= word.size() + 1) continue;
    if (best.empty() || distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

std::string HelpText(const CommandDef& command) {
  std::string out;
  for (size_t i = 0; i < command.usage.size(); ++i) {
    out += (i == 0 ? "Usage: fwconfig " : "   or: fwconfig ");
    out += command.usage[i];
    out += '\n';
  }
  out += '\n';
  out += command.description != nullptr ? command.description : command.summary;
  out += "\n\n";
  if (&command == &TopLevel()) {
    out += "Commands:\n";
    for (const CommandDef& c : Commands()) {
      std::string name = std::string("  ") + c.name;
      name.resize(12, ' ');
      out += name + c.summary + '\n';
    }
    out += '\n';
  }
  out += "Options:\n" + OptionList(AllOptions(command)) + '\n';
  out += command.details;
  out += '\n';
  return out;
}

int Run(const std::vector<std::string>& words, Streams& io) {
  int trouble = kExitFailure;
  try {
    return Dispatch(words, io, &trouble);
  } catch (const UsageError& e) {
    const std::string prefix =
        e.command().empty() ? "fwconfig" : "fwconfig " + e.command();
    Report(io, prefix + ": " + e.what() + "\nTry '" + prefix +
                   " --help' for more information.\n");
    return kExitUsage;
  } catch (const Error& e) {
    Report(io, std::string("fwconfig: ") + e.what() + "\n");
    return trouble;
  } catch (const std::bad_alloc&) {
    Report(io, "fwconfig: out of memory\n");
    return trouble;
  } catch (const std::exception& e) {
    Report(io, "fwconfig: internal error: " + Printable(e.what()) + "\n");
    return trouble;
  }
}

}  // namespace fwconfig
