// SPDX-License-Identifier: BSD-3-Clause
// text.cc: UTF-8 checks, base64 through the protobuf runtime's own codec, and
// quoting for display.

#include "text.h"

#include <google/protobuf/stubs/strutil.h>
#include <unictype.h>

#include <climits>
#include <cstdint>
#include <cstdio>

namespace fwconfig {
namespace {

// Length of the UTF-8 sequence at the start of `bytes`, or 0 when it is not
// well-formed. Follows the table of well-formed byte sequences in the
// Unicode standard (chapter 3), which RFC 3629 restates.
size_t Utf8SequenceLength(std::string_view bytes) {
  const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const uint8_t lead = at(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint8_t low = 0x80;  // bounds of the second byte
  uint8_t high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // overlong
    if (lead == 0xed) high = 0x9f;  // surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;   // overlong
    if (lead == 0xf4) high = 0x8f;  // above U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xbf) return 0;
  }
  return length;
}

// The code point of a well-formed sequence of `length` bytes.
char32_t Decode(std::string_view sequence, size_t length) {
  constexpr uint8_t kLeadMask[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
  char32_t c = static_cast<uint8_t>(sequence[0]) & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) {
    c = (c << 6) | (static_cast<uint8_t>(sequence[i]) & 0x3f);
  }
  return c;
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
    const size_t length = Utf8SequenceLength(utf8);
    if (length == 0) {
      utf8.remove_prefix(1);
      continue;
    }
    const char32_t c = Decode(utf8, length);
    utf8.remove_prefix(length);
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
  while (!bytes.empty()) {
    const size_t length = Utf8SequenceLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

bool LooksLikeText(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t length = Utf8SequenceLength(bytes);
    if (length == 0) return false;
    const char c = bytes[0];
    if (c != '\t' && c != '\n' && c != '\r' &&
        ClassOf(Decode(bytes, length)) == CharClass::kControl) {
      return false;
    }
    bytes.remove_prefix(length);
  }
  return true;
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
    size_t length = Utf8SequenceLength(rest);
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
    } else if (const char32_t code = Decode(rest, length);
               all_beyond_ascii || ClassOf(code) != CharClass::kPlain) {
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

std::string QuoteAscii(std::string_view bytes) {
  return QuoteEscaping(bytes, 0, /*all_beyond_ascii=*/true);
}

std::string Printable(std::string_view bytes) {
  const bool plain = !bytes.empty() && bytes.front() != '"' && IsUtf8(bytes) &&
                     bytes.find('\\') == std::string_view::npos &&
                     FirstNotPlain(bytes) == CharClass::kPlain;
  return plain ? std::string(bytes) : Quote(bytes);
}

std::string EscapeNotPlain(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      AppendEscapedByte(static_cast<uint8_t>(text[0]), &out);
      text.remove_prefix(1);
      continue;
    }
    const char32_t code = Decode(text, length);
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

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  out.reserve(utf8.size() + 2);
  while (!utf8.empty()) {
    size_t length = Utf8SequenceLength(utf8);
    const char c = utf8[0];
    if (length == 0) {
      // Not UTF-8: kept as it is, for the caller to have avoided.
      out += c;
      length = 1;
    } else if (length == 1) {
      if (const char* escape = ShortEscape(c, /*json=*/true)) {
        out += escape;
      } else if (ClassOf(static_cast<uint8_t>(c)) == CharClass::kPlain) {
        out += c;
      } else {
        AppendJsonEscape(static_cast<uint8_t>(c), &out);
      }
    } else if (const char32_t code = Decode(utf8, length);
               ClassOf(code) != CharClass::kPlain) {
      AppendJsonEscape(code, &out);
    } else {
      out.append(utf8.data(), length);
    }
    utf8.remove_prefix(length);
  }
  out += '"';
  return out;
}

std::string EscapeJsonText(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  while (!json.empty()) {
    size_t length = Utf8SequenceLength(json);
    if (length == 0) length = 1;
    // JSON's own syntax is ASCII, and a JSON writer escapes C0 already.
    if (length > 1 || json[0] == 0x7f) {
      const char32_t code = Decode(json, length);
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
