// SPDX-License-Identifier: BSD-3-Clause
// doc.cc: the manual page and the bash completion, made from the command
// table by `fwconfig --generate man|bash` when the tool is built, so that
// they name exactly the commands and options the parser takes.

#include <algorithm>
#include <string>
#include <vector>

#include "cli.h"

namespace fwconfig {
namespace {

// ------------------------------------------------------------ manual page --

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// Text as roff shows it as it stands: backslashes and hyphens escaped, and
// no line that starts a request.
std::string Escape(const std::string& text) {
  std::string out;
  bool line_start = true;
  for (const char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out;
}

// A usage line or option term: options and command names bold, values
// italic.
std::string Styled(const std::string& term) {
  std::string out;
  size_t at = 0;
  while (at < term.size()) {
    const size_t end = term.find_first_of(" []|,", at);
    if (end == at) {
      out += Escape(std::string(1, term[at++]));
      continue;
    }
    const std::string word = term.substr(
        at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? term.size() : end;
    std::string bare = word;
    if (bare.size() > 3 && bare.compare(bare.size() - 3, 3, "...") == 0) {
      bare.resize(bare.size() - 3);
    }
    const std::string dots = word.substr(bare.size());
    const bool option = word.size() > 1 && word[0] == '-';
    if (option || (!bare.empty() && IsLower(bare[0]))) {
      out += "\\fB" + Escape(word) + "\\fR";
    } else if (!bare.empty() && IsUpper(bare[0])) {
      out += "\\fI" + Escape(bare) + "\\fR" + dots;
    } else {
      out += Escape(word);
    }
  }
  return out;
}

// The paragraphs of a help text: joined lines as a paragraph, an indented
// one kept line by line.
std::string Prose(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\n\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string paragraph = text.substr(at, end - at);
    at = end + 2;
    if (paragraph.empty()) continue;
    if (paragraph[0] == ' ') {
      out += ".PP\n.RS 4\n.nf\n";
      size_t line = 0;
      while (line < paragraph.size()) {
        size_t stop = paragraph.find('\n', line);
        if (stop == std::string::npos) stop = paragraph.size();
        // The help indents its literal blocks by two.
        const std::string text_line = paragraph.substr(line, stop - line);
        out += Escape(text_line.substr(std::min<size_t>(2, text_line.size())));
        out += '\n';
        line = stop + 1;
      }
      out += ".fi\n.RE\n";
    } else {
      std::string joined = paragraph;
      for (char& c : joined) {
        if (c == '\n') c = ' ';
      }
      out += ".PP\n" + Escape(joined) + "\n";
    }
  }
  return out;
}

std::string OptionItems(const CommandDef& command) {
  std::string out;
  for (const OptionDef& option : AllOptions(command)) {
    std::string term;
    if (option.short_name != 0)
      term = std::string("-") + option.short_name + ", ";
    term += std::string("--") + option.long_name;
    if (option.value != nullptr) term += std::string(" ") + option.value;
    out += ".TP\n" + Styled(term) + "\n" + Escape(option.help) + "\n";
  }
  return out;
}

constexpr char kExitStatus[] = "Exit status: ";

constexpr char kExamples[] = R"(.SH EXAMPLES
Pack a manifest and the files it names into a blob, then look at it:
.PP
.RS 4
.nf
fwconfig pack manifest.json \-o config.bin
fwconfig show config.bin
fwconfig check \-\-strict config.bin
.fi
.RE
.PP
Write a blob's files and a manifest to a directory, edit them, and pack
the result again:
.PP
.RS 4
.nf
fwconfig unpack config.bin \-d config
fwconfig pack config/manifest.json \-o config\-new.bin
.fi
.RE
.PP
Print a blob as a manifest, for a review:
.PP
.RS 4
.nf
fwconfig show \-\-json config.bin > config.json
.fi
.RE
.PP
Name the config files of a blob with their sizes, and print one of them:
.PP
.RS 4
.nf
fwconfig list \-l config.bin
fwconfig unpack config.bin country.conf \-O
.fi
.RE
.PP
Say what differs between two versions of a blob, or only whether they do:
.PP
.RS 4
.nf
fwconfig diff config.bin config\-new.bin
fwconfig diff \-q config.bin config\-new.bin || echo changed
.fi
.RE
.PP
Check a manifest as pack would read it, without writing a blob; or try
a pack, writing nothing:
.PP
.RS 4
.nf
fwconfig check manifest.json
fwconfig pack manifest.json \-o /dev/null
.fi
.RE
.SH "SEE ALSO"
The schema of the blobs, installed with the development package:
.PP
.RS 4
.nf
.I /usr/share/vantor\-wifi\-firmware\-config\-info/wifi_firmware_config_info.proto
.fi
.RE
)";

// ------------------------------------------------------------- completion --

const char* KindWord(Completion completion) {
  switch (completion) {
    case Completion::kFile:
      return "file";
    case Completion::kDirectory:
      return "dir";
    case Completion::kBlobName:
      return "name";
    case Completion::kNothing:
      break;
  }
  return "word";
}

std::string OptionWords(const CommandDef& command) {
  std::string out;
  for (const OptionDef& option : AllOptions(command)) {
    if (!out.empty()) out += ' ';
    out += std::string("--") + option.long_name;
    if (option.short_name != 0) out += std::string(" -") + option.short_name;
  }
  return out;
}

// The part of the script that is the same for every table.
constexpr char kCompletionFunctions[] = R"bash(
# The config file names of blob $1 that start with $2, as fwconfig lists
# them; a name that list quotes (one that is not plain text) is left out.
_fwconfig_names() {
  local blob=$1 cur=$2 name
  # Standard input cannot be read for a completion.
  [[ -n "$blob" && "$blob" != - ]] || return
  # The word as typed: expand a leading ~/ as the shell would have.
  [[ "$blob" == \~/* ]] && blob=$HOME/${blob#\~/}
  [[ -f "$blob" ]] || return
  while IFS= read -r name; do
    [[ "$name" == \"* || "$name" == "(no name)" ]] && continue
    [[ "$name" == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
  done < <("${COMP_WORDS[0]}" list -- "$blob" 2>/dev/null)
}

_fwconfig() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  # bash splits "--output=x" at '=' (COMP_WORDBREAKS): complete the value.
  if [[ "$cur" == "=" ]]; then
    cur=
  elif [[ "$prev" == "=" ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  # The command is the first word after the top level's options and a "--".
  local i=1
  while ((i < COMP_CWORD)) && [[ "${COMP_WORDS[i]}" == -* ]]; do
    [[ "${COMP_WORDS[i++]}" == -- ]] && break
  done
  if ((i == COMP_CWORD)); then
    if [[ "$cur" == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "$_fwconfig_main_options" -- "$cur")
    else
      mapfile -t COMPREPLY < <(compgen -W "$_fwconfig_commands help" -- "$cur")
    fi
    return
  fi
  local command=${COMP_WORDS[i]}
  if [[ "$command" == help ]]; then
    ((COMP_CWORD == i + 1)) &&
      mapfile -t COMPREPLY < <(compgen -W "$_fwconfig_commands" -- "$cur")
    return
  fi

  # The words so far: options, the values they take, and arguments (the
  # first of which is the blob whose names unpack completes).
  local j word ended=0 count=0 blob=
  for ((j = i + 1; j < COMP_CWORD; j++)); do
    word=${COMP_WORDS[j]}
    if ((!ended)) && [[ "$word" == -- ]]; then
      ended=1
    elif ((!ended)) && [[ "$word" == -?* ]]; then
      if [[ "${COMP_WORDS[j + 1]}" == "=" ]]; then
        ((j += 2))
      elif [[ -n "$(_fwconfig_value "$command" "$word")" ]]; then
        ((j += 1))
      fi
    else
      ((count == 0)) && blob=$word
      ((count += 1))
    fi
  done

  local kind=
  if ((!ended)); then
    kind=$(_fwconfig_value "$command" "$prev")
    if [[ -z "$kind" && "$cur" == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "$(_fwconfig_options "$command")" -- "$cur")
      return
    fi
  fi
  [[ -n "$kind" ]] || kind=$(_fwconfig_argument "$command" "$count")
  case "$kind" in
    dir)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      ;;
    file)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      ;;
    name) _fwconfig_names "$blob" "$cur" ;;
  esac
}

complete -F _fwconfig fwconfig
)bash";

}  // namespace

std::string ManualPage(const std::string& version, const std::string& date) {
  const CommandDef& top = TopLevel();
  std::string summary = top.summary;
  summary[0] = static_cast<char>(summary[0] - 'A' + 'a');
  summary.pop_back();  // the full stop
  std::string out =
      ".\\\" Made by 'fwconfig --generate man' from its command table; do "
      "not edit.\n"
      // The date as the build gives it, digits and hyphens: a hyphen
      // escaped would show as a minus sign.
      ".TH FWCONFIG 1 \"" +
      date + "\" \"" + Escape(version) +
      "\" \"User Commands\"\n"
      // No hyphenation and a ragged right edge: option and field names stay
      // whole, as they are typed.
      ".nh\n.ad l\n"
      ".SH NAME\nfwconfig \\- " +
      Escape(summary) + "\n.SH SYNOPSIS\n";
  bool first = true;
  const auto synopsis = [&](const CommandDef& command) {
    for (const char* usage : command.usage) {
      if (!first) out += ".br\n";
      first = false;
      out += Styled(std::string("fwconfig ") + usage) + "\n";
    }
  };
  synopsis(top);
  for (const CommandDef& command : Commands()) synopsis(command);

  // The top level's prose, but its exit status in a section of its own.
  const std::string details = top.details;
  const size_t status = details.find(kExitStatus);
  out += ".SH DESCRIPTION\n.PP\n" + Escape(top.summary) + "\n";
  out += Prose(details.substr(0, status));
  out += ".SH OPTIONS\n" + OptionItems(top);
  out += ".SH COMMANDS\n";
  for (const CommandDef& command : Commands()) {
    std::string heading;
    for (const char* usage : command.usage) {
      heading +=
          (heading.empty() ? "" : " / ") + std::string("fwconfig ") + usage;
    }
    out += ".SS \"" + Escape(heading) + "\"\n";
    out += Prose(command.description);
    out += ".PP\n.B Options:\n" + OptionItems(command);
    out += Prose(command.details);
  }
  if (status != std::string::npos) {
    out += ".SH \"EXIT STATUS\"\n" +
           Prose(details.substr(status + sizeof kExitStatus - 1));
  }
  return out + kExamples;
}

std::string BashCompletion() {
  std::string out =
      "# bash completion for fwconfig: commands, their options, and file or\n"
      "# directory names, or the config file names inside a blob, where a\n"
      "# command or an option takes one. Made by 'fwconfig --generate bash'\n"
      "# from its command table; do not edit.\n\n";
  std::string commands;
  for (const CommandDef& command : Commands()) {
    commands += (commands.empty() ? "" : " ") + std::string(command.name);
  }
  out += "_fwconfig_commands='" + commands + "'\n";
  out += "_fwconfig_main_options='" + OptionWords(TopLevel()) + "'\n\n";

  out += "# The options of command $1.\n_fwconfig_options() {\n";
  out += "  case \"$1\" in\n";
  for (const CommandDef& command : Commands()) {
    out += "    " + std::string(command.name) + ") echo '" +
           OptionWords(command) + "' ;;\n";
  }
  out += "  esac\n}\n\n";

  out +=
      "# What option $2 of command $1 takes: file, dir, name (one in the "
      "blob),\n# word (something else), or nothing for a flag.\n"
      "_fwconfig_value() {\n  case \"$1 $2\" in\n";
  for (const CommandDef& command : Commands()) {
    const std::vector<OptionDef> options = AllOptions(command);
    for (const OptionDef& option : command.options) {
      if (option.value == nullptr) continue;
      // Any abbreviation the parser takes: from the shortest unique prefix.
      const std::string name = option.long_name;
      size_t unique = 1;
      for (const OptionDef& other : options) {
        const std::string other_name = other.long_name;
        if (other_name == name) continue;
        size_t common = 0;
        while (common < name.size() && common < other_name.size() &&
               name[common] == other_name[common]) {
          ++common;
        }
        unique = std::max(unique, common + 1);
      }
      out += "    \"" + std::string(command.name) + " --" +
             name.substr(0, unique) + "\"*";
      if (option.short_name != 0) {
        out +=
            "|\"" + std::string(command.name) + " -" + option.short_name + "\"";
      }
      out += std::string(") echo ") + KindWord(option.completes) + " ;;\n";
    }
  }
  out += "  esac\n}\n\n";

  out +=
      "# What argument $2 (from 0) of command $1 is; the last kind holds for\n"
      "# any after it.\n_fwconfig_argument() {\n  local kinds=()\n"
      "  case \"$1\" in\n";
  for (const CommandDef& command : Commands()) {
    std::string kinds;
    for (const Completion kind : command.arguments) {
      kinds += (kinds.empty() ? "" : " ") + std::string(KindWord(kind));
    }
    out += "    " + std::string(command.name) + ") kinds=(" + kinds + ") ;;\n";
  }
  out +=
      "  esac\n"
      "  ((${#kinds[@]})) || return\n"
      "  local n=$2\n"
      "  ((n < ${#kinds[@]})) || n=$((${#kinds[@]} - 1))\n"
      "  echo \"${kinds[n]}\"\n}\n";
  return out + kCompletionFunctions;
}

}  // namespace fwconfig
