// SPDX-License-Identifier: BSD-3-Clause
// text.h: byte strings as people and JSON see them: UTF-8 validity (which
// decides between `content` and `contentBase64`), base64, and quoting for
// terminals, where a hostile name must not reach the screen as raw control
// characters.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_TEXT_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace fwconfig {

// What a character is to a terminal or a file manager. Controls (Unicode
// category Cc: C0, DEL, C1) are acted on; format characters (Cf: bidi
// embeddings, overrides and isolates, zero-width characters, the BOM) and
// line and paragraph separators (Zl, Zp) reorder, hide or break the text
// around them. Both are "not plain text": every output escapes them, and
// names holding them are refused or reported.
enum class CharClass { kPlain, kControl, kFormat };
CharClass ClassOf(char32_t c);

// The first character of `utf8` that is not plain text (all of it is
// treated as UTF-8; bytes that are not are skipped): kPlain when there is
// none, with *at set to its code point otherwise. A control wins over a
// format character anywhere in the string.
CharClass FirstNotPlain(std::string_view utf8, char32_t* at = nullptr);

// "U+202E": how a message names a code point.
std::string CodePoint(char32_t c);

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
// above U+10FFFF. Exactly what a JSON string can carry.
bool IsUtf8(std::string_view bytes);

// UTF-8 without control characters (C0, DEL or C1) other than tab, line feed
// and carriage return: shown, and diffed, as text rather than hex.
bool LooksLikeText(std::string_view bytes);

// As LooksLikeText, and without format characters either: text that may
// reach a terminal raw, since nothing in it reorders or hides the text
// around it.
bool IsPlainText(std::string_view bytes);

// Standard alphabet, with padding.
std::string Base64Encode(std::string_view bytes);

// Standard or URL-safe alphabet, padding optional, blanks ignored. False for
// anything else.
bool Base64Decode(std::string_view text, std::string* bytes);

// The bytes in double quotes with C-style escapes for quotes, backslashes,
// bytes that are not UTF-8 (\xNN) and characters that are not plain text
// (C0 as \n, \t, ... or \xNN, others as \uXXXX or \UXXXXXXXX). With
// max_bytes > 0 at most that many input bytes are shown, cut at a character
// boundary and followed by "...".
std::string Quote(std::string_view bytes, size_t max_bytes = 0);

// How much of a long value `show` and `diff` print unless asked for all of
// it: bytes of text, and bytes of binary shown in hex.
constexpr size_t kShownTextBytes = 64;
constexpr size_t kShownBinaryBytes = 16;

// The most bytes of a config file's name that a message, a finding or a
// listing shows, so that a line stays one a terminal can hold: one
// component of a path (255 bytes at most on Linux) is never cut.
constexpr size_t kMaxShownNameBytes = 256;

// Quote(name), or for a name longer than kMaxShownNameBytes its first bytes
// (cut at a character) and its length: "aaa"... (1600001 bytes). JSON output
// keeps names whole.
std::string QuoteName(std::string_view name);

// As QuoteName, with every character beyond ASCII escaped too: for two
// names that look alike, such as "caf\u00e9" and "cafe\u0301".
std::string QuoteAscii(std::string_view name);

// `bytes` as they are when they are plain UTF-8 text (FirstNotPlain finds
// nothing) that neither starts with a quote nor holds a backslash, else as
// Quote gives them: for names in messages, which may come from hostile
// input.
std::string Printable(std::string_view bytes);

// Printable(name), cut as QuoteName cuts: for names in listings.
std::string PrintableName(std::string_view name);

// `text` as lines for a terminal, without quotes: tabs and line feeds as
// they are, every other character that is not plain text and every byte
// that is not UTF-8 escaped as Quote escapes it. For text shown as lines,
// such as a unified diff of contents.
std::string EscapeNotPlain(std::string_view text);

// `json`, a JSON text, with every character that is not plain text inside
// its strings written as \uXXXX (such characters cannot appear outside a
// string). The same document, safe to print.
std::string EscapeJsonText(std::string_view json);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_TEXT_H_
