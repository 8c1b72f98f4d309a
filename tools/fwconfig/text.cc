// text.cc: UTF-8 checks, base64 through the protobuf runtime's own codec, and
// quoting for display.

#include "text.h"

#include <google/protobuf/stubs/strutil.h>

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

// U+0080 to U+009F, which some terminals act on.
bool IsC1Control(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<uint8_t>(sequence[0]) == 0xc2 &&
         static_cast<uint8_t>(sequence[1]) < 0xa0;
}

void AppendEscapedByte(uint8_t byte, std::string* out) {
  char buffer[5];
  std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
  *out += buffer;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t length = Utf8SequenceLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

bool LooksLikeText(std::string_view bytes) {
  if (!IsUtf8(bytes)) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    const auto byte = static_cast<uint8_t>(c);
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7f ||
        IsC1Control(bytes.substr(i, 2))) {
      return false;
    }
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

std::string Quote(std::string_view bytes, size_t max_bytes) {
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
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (static_cast<uint8_t>(c) < 0x20 || c == 0x7f) {
            AppendEscapedByte(static_cast<uint8_t>(c), &out);
          } else {
            out += c;
          }
      }
    } else if (IsC1Control(rest.substr(0, length))) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x",
                    static_cast<uint8_t>(rest[1]));
      out += buffer;
    } else {
      out.append(rest.data(), length);
    }
    shown += length;
  }
  out += '"';
  if (shown < bytes.size()) out += "...";
  return out;
}

std::string Printable(std::string_view bytes) {
  bool plain = !bytes.empty() && bytes.front() != '"' && IsUtf8(bytes);
  for (size_t i = 0; plain && i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    plain = byte >= 0x20 && byte != 0x7f && !IsC1Control(bytes.substr(i, 2)) &&
            byte != '\\';
  }
  return plain ? std::string(bytes) : Quote(bytes);
}

}  // namespace fwconfig
