// SPDX-License-Identifier: BSD-3-Clause
// command_table.cc: every fwconfig command, its usage, options and help
// prose, and the step from its parsed line to the command function: what
// the parse alone cannot check (a missing BLOB, options that exclude each
// other). `fwconfig --help`, the parsing, the manual page and the bash
// completion are all made from this table.

#include <algorithm>

#include "cli.h"
#include "commands.h"
#include "error.h"
#include "names.h"

namespace fwconfig {
namespace {

// Turns a parsed command line into a call of the command function, and holds the fixed table that
// leads there. A caller gets a CommandDef from FindCommand or TopLevel, parses the words against
// its options, and follows its run pointer to one of the Run functions below. Such a function
// copies the arguments into an options struct, refuses combinations the command cannot carry out,
// and passes the command's return value back as its own. Fail does not return, so the lines after
// a check may rely on it having held. The tables are built on first use and stay constant after
// that, so pointers into them keep their meaning.
constexpr char kStdinTwice[] =
    "standard input ('-') given twice; it can be read only once";

// The help of unpack's --manifest, with the default name from its one
// constant.
const char* ManifestOptionHelp() {
  // Static, because the table keeps a bare pointer to these characters: a local string would be
  // gone before the help is printed. It is built on the first call, which comes while Commands()
  // builds its own static table.
  static const std::string help =
      std::string("the manifest's file name in DIR (") + kManifestFileName +
      ")";
  // The pointer stays good because the string is const and lives until the program ends.
  return help.c_str();
}

// Checks run in the order written, so a line with several mistakes gets the message of the first:
// a bare 'fwconfig pack' is told of the missing MANIFEST, not of -o. The names given to Has and
// Value are the table's long_name strings, here and in the functions below, so an option renamed
// in the table must be renamed here too.
int RunPack(const Arguments& a, Streams& io) {
  PackOptions options;
  // A '-' gets no special treatment here: it travels on as the name, and Pack itself takes it for
  // standard input.
  options.manifest = a.Single("MANIFEST");
  // Value gives "" for an option that is absent, so Has must be asked first to tell a missing -o
  // from one given an empty name, as in -o ''. Each case has its own message.
  if (!a.Has("output")) a.Fail("missing -o BLOB");
  options.output = a.Value("output");
  if (options.output.empty()) a.Fail("-o needs a file name");
  // Without --root the field stays empty, and Pack reads an empty root as the manifest's own
  // directory.
  if (a.Has("root")) {
    options.root = a.Value("root");
    // An explicit --root '' must stop here, since Pack could not tell it from no --root at all and
    // would quietly use the default.
    if (options.root.empty()) a.Fail("--root needs a directory");
  }
  // One flag, two permissions in Pack: a blob may go to a terminal, and an output that already
  // exists may be written over.
  options.force = a.Has("force");
  return Pack(options, io);
}

// Both flags are passed on even when given together. Show looks at full only when it prints text,
// so 'show x.blob --json --full' prints the same as 'show x.blob --json'.
int RunShow(const Arguments& a, Streams& io) {
  ShowOptions options;
  options.blob = a.Single("BLOB");
  options.json = a.Has("json");
  options.full = a.Has("full");
  return Show(options, io);
}

// The option is called long in the table, but the field is long_format, since long is a C++
// keyword.
int RunList(const Arguments& a, Streams& io) {
  ListOptions options;
  options.blob = a.Single("BLOB");
  options.long_format = a.Has("long");
  return List(options, io);
}

// Serves two forms of the command: one content to standard output with -O, or a tree of files
// under -d DIR. The -O form is settled first and returns early, so everything after that block may
// take it that a directory is wanted.
int RunUnpack(const Arguments& a, Streams& io) {
  UnpackOptions options;
  // Comes before the indexing and the begin() + 1 below, both of which need at least one argument.
  // Single does not fit here, as unpack takes any number of NAMEs after the BLOB.
  if (a.positional().empty()) a.Fail("missing BLOB");
  options.blob = a.positional()[0];
  // The first argument is the blob and the rest are names: 'unpack b.blob x.conf y.conf -d out'
  // gives names {x.conf, y.conf}. With only a BLOB the range is empty, which Unpack takes to mean
  // every config file that has content, plus a manifest.
  options.names.assign(a.positional().begin() + 1, a.positional().end());
  options.to_stdout = a.Has("to-stdout");
  options.force = a.Has("force");
  if (options.to_stdout) {
    if (a.Has("directory")) a.Fail("-O and -d exclude each other");
    // Unpack takes the front of the selected files and of the names in this mode, so an empty list
    // must not get through. Words are counted here, before Unpack drops repeats: 'unpack b.blob x
    // x -O' is refused although it names one file.
    if (options.names.size() != 1) a.Fail("-O needs exactly one NAME");
    // Neither option could have an effect: in this mode Unpack returns right after writing the
    // content, before it reaches the manifest or the list of files. Refusing them tells the user
    // so instead of ignoring them.
    if (a.Has("manifest") || a.Has("verbose")) {
      a.Fail("-O writes one content only; --manifest and -v do not apply");
    }
    // The directory and manifest name are left unset, as Unpack does not read them in this mode.
    return Unpack(options, io);
  }
  // Asked only now, because -O needs no directory. As with pack's -o, a missing option and an
  // empty value are told apart.
  if (!a.Has("directory")) a.Fail("missing -d DIR");
  options.directory = a.Value("directory");
  if (options.directory.empty()) a.Fail("-d needs a directory");
  // Elsewhere '-' stands for a standard stream, so someone who types '-d -' probably expects
  // output there. The message points to -O, which does that.
  if (options.directory == "-") {
    a.Fail(
        "-d - would make a directory named '-'; use -O NAME for standard "
        "output");
  }
  // Unpack writes a manifest only for a whole blob and blanks its name when NAMEs are given, so
  // without this check the option would be dropped in silence.
  if (a.Has("manifest") && !options.names.empty()) {
    a.Fail("--manifest does not apply with NAMEs: no manifest is written");
  }
  // Without the option, manifest_name keeps the default that UnpackOptions gives it, and Unpack
  // still writes a manifest when no NAMEs are given.
  if (a.Has("manifest")) {
    options.manifest_name = a.Value("manifest");
    // The slash needs a test of its own, because a config file's name may hold one and then goes
    // to a subdirectory. The manifest has to lie directly in DIR, so 'sub/m.json' is refused even
    // though it would do as a config file's name.
    if (!UnsafeNameReason(options.manifest_name).empty() ||
        options.manifest_name.find('/') != std::string::npos) {
      a.Fail("--manifest needs a plain file name");
    }
  }
  // Set only on this path; with -O the flag has already been refused.
  options.verbose = a.Has("verbose");
  return Unpack(options, io);
}

// The return value has three meanings here, 0 for the same, 1 for different and 2 for trouble, so
// it is passed back untouched in both the plain and the quiet case.
int RunDiff(const Arguments& a, Streams& io) {
  // Tested before the indexing below. One blob and three blobs get the same message, since neither
  // leaves a clear A and B.
  if (a.positional().size() != 2) a.Fail("diff needs two blobs, A and B");
  DiffOptions options;
  options.a = a.positional()[0];
  options.b = a.positional()[1];
  // The first read would use up standard input and leave nothing for the second. A single '-' on
  // either side is fine.
  if (options.a == "-" && options.b == "-") a.Fail(kStdinTwice);
  options.json = a.Has("json");
  // The ordinary case leaves here with the caller's own streams; what follows runs only with
  // --quiet.
  if (!a.Has("quiet")) return Diff(options, io);
  // Tested only once --quiet is known to be given, so --json alone never gets this far.
  if (options.json) a.Fail("--quiet and --json exclude each other");
  // The status alone: what diff would print goes nowhere, its warnings
  // and errors still to standard error.
  NullOutput nothing;
  // Only the output is swapped and the error stream remains the caller's. Both objects are locals
  // of this call, which is long enough because Diff has finished with them when it returns.
  Streams quiet{nothing, io.err};
  return Diff(options, quiet);
}

// Takes any mix of blobs and manifests. Which kind each input is does not show on the command
// line; Check finds out as it reads them.
int RunCheck(const Arguments& a, Streams& io) {
  CheckOptions options;
  options.blobs = a.positional();
  if (options.blobs.empty()) a.Fail("missing BLOB");
  // Counts over the whole list, as the two need not be neighbours: 'check - a.blob -' gives 2 and
  // is refused, while 'check - a.blob' gives 1 and goes on.
  if (std::count(options.blobs.begin(), options.blobs.end(), "-") > 1) {
    a.Fail(kStdinTwice);
  }
  // Findings are reported either way. With this set, Check also turns an input that has one or
  // more of them into a failure.
  options.strict = a.Has("strict");
  // One root serves every manifest in the list, and inputs that turn out to be blobs make no use
  // of it. When it is left empty, each manifest's content files are looked up from that manifest's
  // own directory.
  if (a.Has("root")) {
    options.root = a.Value("root");
    if (options.root.empty()) a.Fail("--root needs a directory");
  }
  return Check(options, io);
}

}  // namespace

// The entry has no run function, so code that handles both this and the commands must not call run
// without knowing which it holds. It is also absent from Commands(), so a loop over the commands
// does not meet it.
const CommandDef& TopLevel() {
  // The values are matched to CommandDef's members by position alone. Several neighbours are const
  // char*, so swapping summary and description, say, would still compile and only show up as
  // misplaced help text.
  static const CommandDef top = {
      "fwconfig",
      {"COMMAND [OPTIONS] [ARGS]"},
      "Pack, inspect and unpack WiFi firmware configuration blobs.",
      nullptr,
      {
          {"version", 0, nullptr, Completion::kNothing, "print the version"},
      },
      {},
      R"(A BLOB or MANIFEST of '-' is standard input, which can be read once (a blob
is refused at once when standard input is a terminal); '-o -' writes
standard output, and an output that is a FIFO or a device is written into,
never replaced. 'fwconfig pack --help' has the rules for outputs and the
manifest format.
'fwconfig help COMMAND' and 'fwconfig --help COMMAND' print a command's
help, as 'fwconfig COMMAND --help' does. Options may come before, between
or after the arguments, '--' ends them, and a long option may be shortened
to any prefix that no other option of the command shares.

Every error is one line on standard error: 'fwconfig: FILE: reason', with
the JSON path after FILE for a manifest, and text from the input escaped.
Text that is not plain (controls, format characters such as bidi overrides
and zero-width characters, line and paragraph separators) is printed with
C escapes, or \uXXXX in JSON, by every command. A config file's name longer
than 256 bytes is cut, with its length, in messages, findings and listings;
JSON keeps names whole.

Limits: a blob is at most 2 GiB. No command needs more memory than 48 bytes
per byte of the blobs it reads or writes, plus 64 MiB.

Exit status: 0 on success, 1 when an input is bad, a file cannot be read or
written, or a check fails, 2 on bad usage. diff: 0 when the blobs hold the
same configuration, 1 when they differ, 2 on trouble.)",
      nullptr,
      kExitFailure,
  };
  return top;
}

// A new command needs an entry here and a Run function above. The entry's options and the names
// that function asks for have to agree, since nothing checks the two against each other when the
// program is built.
const std::vector<CommandDef>& Commands() {
  // The longer texts are raw strings, so their line breaks, quotes and backslashes reach the
  // reader as typed: the \n in the manifest example prints as a backslash and an n. Indentation
  // inside them is part of the help as well, so they must not be re-indented to match the code.
  // Changing what a command does means changing its prose here too.
  static const std::vector<CommandDef> commands = {
      {
          "pack",
          {"pack MANIFEST -o BLOB [--root DIR] [--force]"},
          "build a blob from a JSON manifest",
          "Build a configuration blob from a JSON manifest ('-' for standard "
          "input).",
          {
              {"output", 'o', "BLOB", Completion::kFile,
               "where to write the blob; '-' for standard output"},
              {"root", 'r', "DIR", Completion::kDirectory,
               "let contentFile reach anything below DIR, a directory that "
               "holds the manifest's (by default the manifest's directory "
               "itself)"},
              {"force", 'f', nullptr, Completion::kNothing,
               "replace BLOB if it is a file that exists, or write into it if "
               "it is a block device; allow a blob on a terminal"},
          },
          {Completion::kFile},
          R"(The manifest is a JSON object in protobuf's JSON mapping of the schema. Every
field is optional, and a field that is given is written even when it holds
its default:

  {
    "configVersion": 3,
    "configName": "eu-retail",
    "vendorFirmwareVersions": {"versions": ["7.45.100", "7.45.101"]},
    "releaseType": "OTA",
    "enablingMethod": "RESET_WIFI",
    "configFiles": [
      {"name": "country.conf", "content": "ccode=EU\n"},
      {"name": "cal.bin", "contentBase64": "AAECAw=="},
      {"name": "nvram.txt", "contentFile": "nvram.txt"}
    ]
  }

releaseType is PRODUCT or OTA; enablingMethod is UNSPECIFIED, RESET_MODEM or
RESET_WIFI (their numbers are accepted too). The schema's own field names
(config_version, config_files, ...) are accepted as well. A string whose bytes
are not UTF-8 is given in base64 as <field>Base64: configNameBase64,
versionsBase64, nameBase64, contentBase64. A JSON key given twice in one
object is refused.

contentFile names a file relative to the manifest's directory (the current
directory for a manifest on standard input), and the file must lie below the
content root: that same directory, or DIR of --root, which must hold it. An
absolute name, a '..' that climbs out of the root and a symbolic link that
leads out of it (or to an absolute path) are refused, and only a regular
file is read: not a FIFO, a device or a socket.

An unknownFieldsBase64 member, which show --json writes for fields the
schema does not know, puts those bytes back into its record. They must be
whole wire-format fields that the protobuf runtime keeps, byte for byte, as
unknown fields there: a field the record stores, bytes the runtime would not
parse (such as groups nested too deep) or would encode otherwise (such as an
overlong key) are refused. pack parses the blob it built before writing it,
and refuses one that would not read back as the same bytes, so 'fwconfig
check' never rejects a blob that pack writes.

pack warns on standard error, and still writes the blob, about config file
names that 'fwconfig unpack' would refuse and names that clash on other file
systems (see 'fwconfig check --help').

Guarantees: the blob is written to an unnamed temporary file (or, where the
file system lacks those, to a temporary name that every signal that ends
the process and can be caught removes: SIGINT, SIGTERM, SIGHUP, SIGQUIT,
SIGPIPE, SIGUSR1, ...) and linked into place in one step, so a failure or a
signal never leaves a partial blob or a temporary file (SIGKILL, which no
program can catch, can leave a named temporary file); an existing BLOB
stays unless --force, and BLOB may not be the manifest or one of its content
files. BLOB's directory must exist. Nothing larger than 2 GiB, the most a
configuration can hold, is read or written, and memory stays within 48
bytes per byte of the blob plus 64 MiB.

What BLOB already is decides how it is written, as cp does: a FIFO or a
character device is written into and stays (so '-o /dev/null' tries a
manifest), a block device too but only with --force, and a symbolic link is
followed: its target is written and the link stays (a link to nothing is
refused). A regular file is replaced, with --force, by a new file in one
step, with the old one's permission bits and, where pack may set it, its
owner; its other hard links keep the old blob.

Exit status: 0 on success, 1 when the manifest is bad or a file cannot be
read or written, 2 on bad usage.)",
          RunPack,
          kExitFailure,
      },
      {
          "show",
          {"show BLOB [--json] [--full]"},
          "print a blob field by field, or as a manifest",
          "Print a configuration blob ('-' for standard input).",
          {
              {"json", 0, nullptr, Completion::kNothing,
               "print the blob as a manifest that 'fwconfig pack' turns back "
               "into the same bytes (for a blob in canonical form)"},
              {"full", 0, nullptr, Completion::kNothing,
               "print long values whole instead of shortened"},
          },
          {Completion::kFile},
          R"(Without --json, each present field is printed with enumeration names, the
size and a shortened view of every content (text quoted with C escapes,
binary as hex), and each unknown field as its number, wire type and bytes.

With --json, fields the schema does not know are kept as unknownFieldsBase64;
a blob that is not in canonical form (fields out of order or repeated) gets
a warning, since packing the JSON gives the canonical bytes instead.

A blob is read up to 2 GiB, the most a configuration can hold, and refused
at the first byte past it. Output is written as it is made, within 48 bytes
of memory per byte of the blob plus 64 MiB. Text that is not plain is
escaped: with C escapes, or with --json as \uXXXX, which packs back to the
same bytes.

Exit status: 0 on success, 1 when the blob is bad or cannot be read, or the
output cannot be written, 2 on bad usage.)",
          RunShow,
          kExitFailure,
      },
      {
          "list",
          {"list BLOB [-l]"},
          "print the names of a blob's config files",
          R"(Print the name of each config file of a blob ('-' for standard input), one
a line, in the blob's order. A name that is not plain text is printed
quoted, with C escapes; a config file without a name prints as (no name).)",
          {
              {"long", 'l', nullptr, Completion::kNothing,
               "print the size of each content and whether it is text or "
               "binary (none for a config file without content) first"},
          },
          {Completion::kFile},
          R"(Exit status: 0 on success, 1 when the blob is bad or cannot be read, 2 on
bad usage.)",
          RunList,
          kExitFailure,
      },
      {
          "unpack",
          {"unpack BLOB [NAME...] -d DIR [--force] [--manifest NAME] [-v]",
           "unpack BLOB NAME -O [--force]"},
          "write a blob's config files to DIR, or one to standard output",
          R"(Write every config file of a blob ('-' for standard input) to a file under
DIR named by its name, and a manifest that 'fwconfig pack' turns back into
the same blob. Given NAMEs, write only those config files, and no manifest.
With -O, write the content of the one config file NAME to standard output,
byte for byte; on a terminal only plain text (no control or format
characters), unless --force.)",
          {
              {"directory", 'd', "DIR", Completion::kDirectory,
               "where to write; DIR is created when missing, but its parent "
               "must exist ('-' is refused: see -O)"},
              {"to-stdout", 'O', nullptr, Completion::kNothing,
               "write NAME's content to standard output instead"},
              {"manifest", 'm', "NAME", Completion::kNothing,
               ManifestOptionHelp()},
              {"force", 'f', nullptr, Completion::kNothing,
               "replace files that exist; with -O, allow binary content on a "
               "terminal"},
              {"verbose", 'v', nullptr, Completion::kNothing,
               "list the files written, once all are in place"},
          },
          {Completion::kFile, Completion::kBlobName},
          R"(Names come from the blob and are checked before anything is written: a name
that is missing, empty, absolute, not UTF-8, holds a control character
(C0, DEL or C1), a '..' or '.' component or an empty one, or names a file
twice (or the manifest) is refused, naming the entry. So is a name with a
format character or a line or paragraph separator (a bidi override, a
zero-width character, a BOM), which a file manager would show
misleadingly, unless --force. A name with '/' goes to a
subdirectory. No symbolic link below DIR is followed. A NAME that no config
file has, that two have, or whose config file has no content is refused.

Guarantees: all or nothing. Every file is first written without a name
(an unnamed temporary file, or where the file system lacks those a
temporary name that every signal that ends the process and can be caught
removes, as for pack); only when all are written are they given their
names, with those signals held back.
On any failure DIR is as it was before: a new DIR does not appear (it is
built under a temporary name beside DIR and renamed into place), and an
existing DIR keeps its old files, those that --force would have replaced
included. Files in DIR that the blob does not name are left alone. Only
SIGKILL, which no program can catch, can still leave a temporary name
behind: during that last naming step, or while named temporaries are
written. Before it writes, unpack removes what killed runs left, in DIR,
beside it and in the directories it writes to: only names of the form
.fwconfig-PID-N.tmp or .fwconfig-PID-N.old, and only once no process has
that PID. An existing file in DIR that --force replaces is unlinked, as tar
does: its other hard links keep the old content.

Exit status: 0 on success, 1 when the blob is bad or cannot be read, a file
cannot be written, or a name is refused, 2 on bad usage. With -v, a list
that cannot be written is a failure too, and the message says that the
files are in place.)",
          RunUnpack,
          kExitFailure,
      },
      {
          "diff",
          {"diff A B [--json | --quiet]"},
          "say what differs between two blobs",
          R"(Say what differs between two configuration blobs ('-' for standard input,
for one of them), field by field and config file by config file: fields
added, removed or changed with both values; config files, matched by name,
added or removed with their sizes, or changed: a text content as a unified
diff, a binary one with both sizes and the first differing offset; config
files in another order; and unknown fields added or removed. Two blobs that
hold the same record in different bytes (another field order or encoding)
are the same, and diff says so.)",
          {
              {"json", 0, nullptr, Completion::kNothing,
               "print {\"same\", \"sameBytes\", \"differences\": [{\"path\", "
               "\"change\", ...}]} instead; a change to a config file has its "
               "\"name\", \"fromIndex\" and \"toIndex\", a reordering both "
               "orders"},
              {"quiet", 'q', nullptr, Completion::kNothing,
               "print nothing: the exit status alone says whether they "
               "differ"},
          },
          {Completion::kFile},
          R"(Exit status: 0 when A and B hold the same configuration, 1 when they differ,
2 on trouble (a blob that is bad or cannot be read, bad usage).)",
          RunDiff,
          kExitUsage,
      },
      {
          "check",
          {"check BLOB|MANIFEST... [--strict] [--root DIR]"},
          "report what is unusual in blobs, or what manifests would pack",
          R"(Parse configuration blobs ('-' for standard input) and report, one line each,
what is unusual: unknown fields, out-of-range enumeration values (which a
parse keeps as unknown fields), config files without a name or content,
duplicate names and names that unpack would refuse (a control character
in a name, or without --force a format character or separator), names
that unpack writes but that clash elsewhere (equal when case is ignored,
or under Unicode normalisation NFC/NFD, as file systems on other systems
treat them, and names longer than the 4096 bytes of a path; two such names
are shown with their code points, "caf\u00e9" and "cafe\u0301"), names
with a backslash, which other systems read as a separator, and an encoding
that is not canonical. A finding about a config file names it by its index
and its name.

An input that is no blob but a JSON manifest is read exactly as 'fwconfig
pack' reads it, content files included, and nothing is written: what pack
would refuse fails the check with its JSON path, what pack would warn
about is a finding, and otherwise the report gives each config file the
blob would hold and the blob's size.)",
          {
              {"strict", 0, nullptr, Completion::kNothing,
               "fail the check when anything unusual is found"},
              {"root", 'r', "DIR", Completion::kDirectory,
               "for a manifest, as pack's --root: let contentFile reach "
               "anything below DIR"},
          },
          {Completion::kFile},
          R"(Every verdict goes to standard output, one line per finding and a last line
per input ("valid configuration", "valid manifest", or why the check
fails), so 'fwconfig check *.blob > report' keeps them all; only a failure
to run (a file that cannot be read, bad usage) goes to standard error.

A blob that does not parse fails the check, with the reason and offset: bytes
cut short, or trailing garbage after a valid configuration (such as padding).
Trailing bytes that happen to form well-formed fields cannot be told from
fields of a newer schema: they parse, and are reported as unknown fields.
Input that is neither a blob nor a manifest is told why it is neither.

Exit status: 0 when every input is a valid blob or manifest (and, with
--strict, nothing unusual was found), 1 otherwise, 2 on bad usage.)",
          RunCheck,
          kExitFailure,
      },
  };
  // Handed out by reference, so every caller sees the same elements; FindCommand's results point
  // into this vector.
  return commands;
}

// Matches whole names only, with case counted: 'pack' is found, while 'pac' and 'Pack' are not,
// although a long option may be shortened. 'fwconfig' and 'help' have no entry here and give null
// as well.
const CommandDef* FindCommand(const std::string& name) {
  for (const CommandDef& command : Commands()) {
    // The loop variable has to be a reference. With a copy, this address would belong to an object
    // that is gone once the function returns.
    if (name == command.name) return &command;
  }
  // An unknown name is an ordinary result, not an error raised here, so the caller must test for
  // null before it uses the entry.
  return nullptr;
}

}  // namespace fwconfig
