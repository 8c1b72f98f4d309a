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

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
// above U+10FFFF. Exactly what a JSON string can carry.
bool IsUtf8(std::string_view bytes);

// UTF-8 without control characters (C0, DEL or C1) other than tab, line feed
// and carriage return: shown, and diffed, as text rather than hex.
bool LooksLikeText(std::string_view bytes);

// Standard alphabet, with padding.
std::string Base64Encode(std::string_view bytes);

// Standard or URL-safe alphabet, padding optional, blanks ignored. False for
// anything else.
bool Base64Decode(std::string_view text, std::string* bytes);

// The bytes in double quotes with C-style escapes for quotes, backslashes,
// control characters (C1 included) and bytes that are not UTF-8. With
// max_bytes > 0 at most that many input bytes are shown, cut at a character
// boundary and followed by "...".
std::string Quote(std::string_view bytes, size_t max_bytes = 0);

// `bytes` as they are when they are printable UTF-8 text without quotes at
// the ends, else as Quote gives them: for names in messages, which may come
// from hostile input.
std::string Printable(std::string_view bytes);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_TEXT_H_
