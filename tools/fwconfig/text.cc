// SPDX-License-Identifier: BSD-3-Clause
// text.cc: UTF-8 through libunistring, base64 through the protobuf runtime's
// own codec, and quoting for display.

#include "text.h"

#include <google/protobuf/stubs/strutil.h>
#include <unictype.h>
#include <unistr.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace fwconfig {
namespace {

// The character at the start of `bytes` (not empty): the length of its
// well-formed UTF-8 sequence (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF) with *c its code point, or 0 when the sequence is
// not well-formed.
size_t NextCharacter(std::string_view bytes, char32_t* c) {
  ucs4_t code = 0;
  const int length = u8_mbtoucr(
      &code, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (length <= 0) return 0;
  *c = code;
  return static_cast<size_t>(length);
}

// The two-character escape of `c` in C (quote, backslash, \n, \r, \t) and
// also \b and \f in JSON, or null when it has none.
const char* ShortEscape(char c, bool json) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\b':
      return json ? "\\b" : nullptr;
    case '\f':
      return json ? "\\f" : nullptr;
    default:
      return nullptr;
  }
}

void AppendEscapedByte(uint8_t byte, std::string* out) {
  char buffer[5];
  std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
  *out += buffer;
}

// "\u202e", or "\U000e0001" above U+FFFF: C's universal character names.
void AppendEscapedCodePoint(char32_t c, std::string* out) {
  char buffer[12];
  if (c > 0xffff) {
    std::snprintf(buffer, sizeof buffer, "\\U%08x", static_cast<unsigned>(c));
  } else {
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
  }
  *out += buffer;
}

// JSON has no escape above U+FFFF but a UTF-16 surrogate pair.
void AppendJsonEscape(char32_t c, std::string* out) {
  char buffer[16];
  if (c > 0xffff) {
    const char32_t v = c - 0x10000;
    std::snprintf(buffer, sizeof buffer, "\\u%04x\\u%04x",
                  static_cast<unsigned>(0xd800 + (v >> 10)),
                  static_cast<unsigned>(0xdc00 + (v & 0x3ff)));
  } else {
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
  }
  *out += buffer;
}

}  // namespace

CharClass ClassOf(char32_t c) {
  // The ASCII range decides most names without a table look-up.
  if (c < 0x80)
    return c < 0x20 || c == 0x7f ? CharClass::kControl : CharClass::kPlain;
  if (uc_is_general_category(c, UC_CATEGORY_Cc)) return CharClass::kControl;
  static const uc_general_category_t kFormat = uc_general_category_or(
      UC_CATEGORY_Cf, uc_general_category_or(UC_CATEGORY_Zl, UC_CATEGORY_Zp));
  return uc_is_general_category(c, kFormat) ? CharClass::kFormat
                                            : CharClass::kPlain;
}

CharClass FirstNotPlain(std::string_view utf8, char32_t* at) {
  CharClass found = CharClass::kPlain;
  while (!utf8.empty()) {
    char32_t c = 0;
    const size_t length = NextCharacter(utf8, &c);
    utf8.remove_prefix(std::max<size_t>(length, 1));
    if (length == 0) continue;
    const CharClass kind = ClassOf(c);
    if (kind == CharClass::kPlain || found == CharClass::kControl ||
        (found == CharClass::kFormat && kind == CharClass::kFormat)) {
      continue;
    }
    found = kind;
    if (at != nullptr) *at = c;
    if (found == CharClass::kControl) break;
  }
  return found;
}

std::string CodePoint(char32_t c) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

bool IsUtf8(std::string_view bytes) {
  return u8_check(reinterpret_cast<const uint8_t*>(bytes.data()),
                  bytes.size()) == nullptr;
}

namespace {

// UTF-8 in which every character but tab, line feed and carriage return
// is at most as far from plain text as `allowed`.
bool IsTextUpTo(std::string_view bytes, CharClass allowed) {
  while (!bytes.empty()) {
    char32_t c = 0;
    const size_t length = NextCharacter(bytes, &c);
    if (length == 0) return false;
    const CharClass kind = ClassOf(c);
    if (c != '\t' && c != '\n' && c != '\r' && kind != CharClass::kPlain &&
        kind != allowed) {
      return false;
    }
    bytes.remove_prefix(length);
  }
  return true;
}

}  // namespace

bool LooksLikeText(std::string_view bytes) {
  return IsTextUpTo(bytes, CharClass::kFormat);
}

bool IsPlainText(std::string_view bytes) {
  return IsTextUpTo(bytes, CharClass::kPlain);
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  google::protobuf::Base64Escape(bytes, &out);
  return out;
}

bool Base64Decode(std::string_view text, std::string* bytes) {
  // The runtime's codec counts in int.
  if (text.size() > INT_MAX / 2) return false;
  return google::protobuf::Base64Unescape(text, bytes) ||
         google::protobuf::WebSafeBase64Unescape(text, bytes);
}

namespace {

std::string QuoteEscaping(std::string_view bytes, size_t max_bytes,
                          bool all_beyond_ascii) {
  std::string out = "\"";
  size_t shown = 0;
  while (shown < bytes.size()) {
    const std::string_view rest = bytes.substr(shown);
    char32_t code = 0;
    size_t length = NextCharacter(rest, &code);
    if (max_bytes > 0 && shown + (length == 0 ? 1 : length) > max_bytes) break;
    const char c = rest[0];
    if (length == 0) {
      AppendEscapedByte(static_cast<uint8_t>(c), &out);
      length = 1;
    } else if (length == 1) {
      if (const char* escape = ShortEscape(c, /*json=*/false)) {
        out += escape;
      } else if (static_cast<uint8_t>(c) < 0x20 || c == 0x7f) {
        AppendEscapedByte(static_cast<uint8_t>(c), &out);
      } else {
        out += c;
      }
    } else if (all_beyond_ascii || ClassOf(code) != CharClass::kPlain) {
      AppendEscapedCodePoint(code, &out);
    } else {
      out.append(rest.data(), length);
    }
    shown += length;
  }
  out += '"';
  if (shown < bytes.size()) out += "...";
  return out;
}

}  // namespace

std::string Quote(std::string_view bytes, size_t max_bytes) {
  return QuoteEscaping(bytes, max_bytes, /*all_beyond_ascii=*/false);
}

namespace {

std::string QuoteCut(std::string_view name, bool all_beyond_ascii) {
  if (name.size() <= kMaxShownNameBytes) {
    return QuoteEscaping(name, 0, all_beyond_ascii);
  }
  return QuoteEscaping(name, kMaxShownNameBytes, all_beyond_ascii) + " (" +
         std::to_string(name.size()) + " bytes)";
}

}  // namespace

std::string QuoteName(std::string_view name) {
  return QuoteCut(name, /*all_beyond_ascii=*/false);
}

std::string QuoteAscii(std::string_view name) {
  return QuoteCut(name, /*all_beyond_ascii=*/true);
}

std::string Printable(std::string_view bytes) {
  const bool plain = !bytes.empty() && bytes.front() != '"' && IsUtf8(bytes) &&
                     bytes.find('\\') == std::string_view::npos &&
                     FirstNotPlain(bytes) == CharClass::kPlain;
  return plain ? std::string(bytes) : Quote(bytes);
}

std::string PrintableName(std::string_view name) {
  return name.size() <= kMaxShownNameBytes ? Printable(name) : QuoteName(name);
}

std::string EscapeNotPlain(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t code = 0;
    const size_t length = NextCharacter(text, &code);
    if (length == 0) {
      AppendEscapedByte(static_cast<uint8_t>(text[0]), &out);
      text.remove_prefix(1);
      continue;
    }
    if (code == '\t' || code == '\n' || ClassOf(code) == CharClass::kPlain) {
      out.append(text.data(), length);
    } else if (code < 0x80) {
      AppendEscapedByte(static_cast<uint8_t>(code), &out);
    } else {
      AppendEscapedCodePoint(code, &out);
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string EscapeJsonText(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  while (!json.empty()) {
    char32_t code = 0;
    size_t length = NextCharacter(json, &code);
    if (length == 0) length = 1;
    // JSON's own syntax is ASCII, and a JSON writer escapes C0 already.
    if (length > 1 || json[0] == 0x7f) {
      if (ClassOf(code) != CharClass::kPlain) {
        AppendJsonEscape(code, &out);
        json.remove_prefix(length);
        continue;
      }
    }
    out.append(json.data(), length);
    json.remove_prefix(length);
  }
  return out;
}

}  // namespace fwconfig
