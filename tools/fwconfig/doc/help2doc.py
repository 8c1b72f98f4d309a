#!/usr/bin/env python3
"""Builds fwconfig's manual page and bash completion from its help output.

The help texts in main.cc are the one description of the command line: this
script runs the built tool (under the cross-compiling emulator when there is
one), reads `fwconfig --help`, `fwconfig --version` and `fwconfig COMMAND
--help` for every command the main help lists, and writes

  - fwconfig.1 and fwconfig.1.gz: the manual page, every command's help as
    a subsection, plus the sections of a hand-written include file
    (examples, see also) that the help does not carry;
  - the bash completion: the completion template with the commands, their
    options and the kind of value each option takes filled in.

The help follows one layout, which is all this script relies on: a "Usage:"
line, paragraphs, a heading line ending in ':' ("Options:") over an
indented two-column list, indented literal blocks, and "Exit status:".

Usage: help2doc.py --man OUT --completion OUT --template FILE
                   --include FILE -- COMMAND...   (the command runs fwconfig)
"""

import argparse
import gzip
import re
import subprocess
import sys

# A list item: indented term, two or more spaces, description.
ITEM = re.compile(r"^(\s+)(\S.*?)\s{2,}(\S.*)$")
# An option in a list term: "-o, --output BLOB", "    --json".
OPTION = re.compile(r"(?:^|,\s*)(--?[A-Za-z0-9][A-Za-z0-9-]*)(?:[ =]([A-Z][A-Z_.]*))?")


def run(command, *args):
    result = subprocess.run(list(command) + list(args), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, check=False)
    if result.returncode != 0:
        sys.exit("help2doc: %s exited with %d: %s" %
                 (" ".join(list(command) + list(args)), result.returncode,
                  result.stderr.strip()))
    return result.stdout


class Block:
    """Lines between blank lines, with the heading that opens them, if any."""

    def __init__(self, heading, lines):
        self.heading = heading  # "Options" for "Options:", else None
        self.lines = lines

    def kind(self):
        if not self.lines[0][:1].isspace():
            return "paragraph"
        return "list" if ITEM.match(self.lines[0]) else "literal"

    def items(self):
        """The (term, description) pairs of a list block."""
        items = []
        column = None
        for line in self.lines:
            indent = len(line) - len(line.lstrip())
            match = ITEM.match(line)
            if items and column is not None and indent >= column - 1:
                items[-1][1].append(line.strip())
            elif match:
                items.append((match.group(2), [match.group(3)]))
                column = match.start(3)
            else:  # a term too long for its column, described below it
                items.append((line.strip(), []))
                column = indent + 2
        return [(term, " ".join(text)) for term, text in items]


def blocks(text):
    result = []
    heading = None
    for chunk in re.split(r"\n\s*\n", text.strip("\n")):
        lines = chunk.split("\n")
        if re.match(r"^\S[^:]*:$", lines[0]):
            heading = lines[0][:-1]
            lines = lines[1:]
        if lines:  # a heading alone heads the block after the blank line
            result.append(Block(heading, lines))
            heading = None
    return result


class Help:
    """One help text: its usage lines and the blocks that follow."""

    def __init__(self, text):
        self.usage = []
        self.blocks = []
        for block in blocks(text):
            if not self.usage and block.kind() == "paragraph" and \
                    block.lines[0].startswith("Usage:"):
                self.usage = [re.sub(r"^(Usage|\s*or):\s*", "", line).strip()
                              for line in block.lines]
            else:
                self.blocks.append(block)

    def section(self, heading):
        for block in self.blocks:
            if block.heading == heading:
                return block
        return None

    def options(self):
        """[(names, placeholder)] of the "Options" list."""
        block = self.section("Options")
        options = []
        for term, _ in block.items() if block else []:
            names = []
            placeholder = None
            for match in OPTION.finditer(term):
                names.append(match.group(1))
                placeholder = match.group(2) or placeholder
            if names:
                options.append((names, placeholder))
        return options


# ------------------------------------------------------------ manual page --

def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"^([.'])", r"\\&\1", text, flags=re.M)


def styled(term):
    """A synopsis or list term: options bold, placeholders italic."""
    words = []
    for word in re.split(r"(\s+|[][|,])", term):
        if re.match(r"^--?[A-Za-z0-9]", word):
            name, eq, value = word.partition("=")
            words.append("\\fB%s\\fR%s" % (escape(name), escape(eq)) +
                         (styled(value) if value else ""))
        elif re.match(r"^[A-Z][A-Z_]*(\.\.\.)?$", word):
            words.append("\\fI%s\\fR" % escape(word))
        elif re.match(r"^[a-z][a-z-]*$", word):
            words.append("\\fB%s\\fR" % escape(word))
        else:
            words.append(escape(word))
    return "".join(words)


def roff_blocks(help_blocks):
    out = []
    for block in help_blocks:
        if block.heading:
            out.append('.PP\n.B "%s"' % escape(block.heading))
        kind = block.kind()
        if kind == "paragraph":
            out.append(".PP")
            out.append(escape(" ".join(line.strip() for line in block.lines)))
        elif kind == "list":
            for term, text in block.items():
                out.append(".TP")
                out.append(styled(term))
                out.append(escape(text))
        elif kind == "literal":
            indent = min(len(l) - len(l.lstrip()) for l in block.lines if l.strip())
            out.append(".PP\n.RS 4\n.nf")
            out.extend(escape(line[indent:]) for line in block.lines)
            out.append(".fi\n.RE")
    return out


def manual_page(main, version, commands, include):
    version = version.strip()  # "fwconfig 1.0.0"
    name = version.split()[0]
    summary = next(b for b in main.blocks if b.kind() == "paragraph")
    whatis = " ".join(summary.lines).strip().rstrip(".")
    out = ['.\\" Generated from the help output of %s; do not edit.' % version,
           '.TH %s 1 "" "%s" "User Commands"' % (name.upper(), escape(version)),
           # No hyphenation and a ragged right edge: option and field names
           # stay whole, as they are typed.
           ".nh",
           ".ad l",
           ".SH NAME",
           "%s \\- %s" % (name, escape(whatis[:1].lower() + whatis[1:])),
           ".SH SYNOPSIS"]
    for usage in main.usage + [line for _, help_ in commands for line in help_.usage]:
        out.append(".br\n" + styled(usage))

    status = [b for b in main.blocks if b.kind() == "paragraph"
              and b.lines[0].startswith("Exit status:")]
    options = main.section("Options")
    rest = [b for b in main.blocks if b is not summary and b is not options
            and b.heading != "Commands" and b not in status]
    out.append(".SH DESCRIPTION")
    out += [".PP", escape(" ".join(summary.lines))]
    out += roff_blocks(rest)
    if options:
        out.append(".SH OPTIONS")
        out += roff_blocks([Block(None, options.lines)])

    out.append(".SH COMMANDS")
    for command, help_ in commands:
        out.append('.SS "%s"' % escape(" / ".join(help_.usage) or command))
        out += roff_blocks(help_.blocks)

    if status:
        out.append('.SH "EXIT STATUS"')
        text = " ".join(" ".join(b.lines) for b in status)
        out += [".PP", escape(text[len("Exit status:"):].strip())]
    out.append(include.rstrip("\n"))
    return "\n".join(out) + "\n"


# ------------------------------------------------------------- completion --

def value_kind(placeholder):
    if placeholder is None:
        return None
    return "dir" if placeholder.startswith("DIR") else "file"


def completion(template, main, commands):
    def words(options):
        return " ".join(name for names, _ in options for name in names)

    def values(options, prefix):
        cases = []
        for names, placeholder in options:
            kind = value_kind(placeholder)
            if kind:
                cases.append("    %s) echo %s ;;" % (
                    "|".join('"%s%s"' % (prefix, n) for n in names), kind))
        return cases

    lines = ["_fwconfig_commands='%s'" % " ".join(c for c, _ in commands),
             "_fwconfig_main_options='%s'" % words(main.options()),
             "",
             "# The options of command $1.",
             "_fwconfig_options() {",
             '  case "$1" in']
    for command, help_ in commands:
        lines.append("    %s) echo '%s' ;;" % (command, words(help_.options())))
    lines += ["  esac", "}", "",
              "# What option $2 of command $1 takes: file, dir or nothing.",
              "_fwconfig_value() {",
              '  case "$1 $2" in']
    for command, help_ in commands:
        lines += values(help_.options(), command + " ")
    lines += ["  esac", "}"]
    data = "\n".join(lines)
    if "@FWCONFIG_DATA@" not in template:
        sys.exit("help2doc: the completion template has no @FWCONFIG_DATA@")
    return template.replace("@FWCONFIG_DATA@", data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--man", required=True)
    parser.add_argument("--completion", required=True)
    parser.add_argument("--template", required=True)
    parser.add_argument("--include", required=True)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    main_help = Help(run(args.command, "--help"))
    version = run(args.command, "--version")
    listed = main_help.section("Commands")
    if listed is None:
        sys.exit("help2doc: the main help lists no commands")
    commands = []
    for term, _ in listed.items():
        command = term.split()[0]
        if command == "help":  # 'help COMMAND' prints the others' help
            continue
        commands.append((command, Help(run(args.command, command, "--help"))))

    with open(args.include, encoding="utf-8") as f:
        include = f.read()
    with open(args.template, encoding="utf-8") as f:
        template = f.read()
    page = manual_page(main_help, version, commands, include).encode("utf-8")
    with open(args.man, "wb") as f:
        f.write(page)
    # Gzipped for installing, without a name or time stamp, so that rebuilt
    # packages are identical.
    with open(args.man + ".gz", "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", compresslevel=9,
                          fileobj=raw, mtime=0) as f:
        f.write(page)
    with open(args.completion, "w", encoding="utf-8") as f:
        f.write(completion(template, main_help, commands))


if __name__ == "__main__":
    main()
