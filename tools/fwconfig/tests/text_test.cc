// SPDX-License-Identifier: BSD-3-Clause
// text_test.cc: UTF-8 judgement, base64 and the escaping of text that
// reaches a terminal.

#include "text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace fwconfig {
namespace {

TEST(QuoteTest, EscapesWhatATerminalWouldActOn) {
  const struct {
    std::string bytes;
    size_t max_bytes;
    const char* quoted;
  } kCases[] = {
      {"plain", 0, "\"plain\""},
      {"say \"hi\"\\", 0, "\"say \\\"hi\\\"\\\\\""},
      {"\n\r\t", 0, "\"\\n\\r\\t\""},
      {"\x1b[31mred", 0, "\"\\x1b[31mred\""},
      {std::string("a\0b", 3), 0, "\"a\\x00b\""},
      {"\x7f", 0, "\"\\x7f\""},
      {"\xc2\x9b", 0, "\"\\u009b\""},  // C1 control, CSI
      {"\xff\xfe", 0, "\"\\xff\\xfe\""},
      {"é😀", 0, "\"é😀\""},
      {"abcdef", 3, "\"abc\"..."},
      {"a😀", 2, "\"a\"..."},  // cut before, never inside, a character
      {"report\u202etxt.exe", 0, "\"report\\u202etxt.exe\""},  // RLO
      {"\u2066x\u2069", 0, "\"\\u2066x\\u2069\""},             // isolate
      {"zero\u200bwidth", 0, "\"zero\\u200bwidth\""},
      {"\ufeffbom", 0, "\"\\ufeffbom\""},
      {"a\u2028b\u2029", 0, "\"a\\u2028b\\u2029\""},  // Zl, Zp
      {"tag\U000e0041", 0, "\"tag\\U000e0041\""},     // Cf above U+FFFF
      {"cafe\u0301", 0, "\"cafe\u0301\""},  // a combining mark is plain
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(Quote(c.bytes, c.max_bytes), c.quoted);
  }
}

TEST(CharClassTest, ControlsFormatsAndPlainText) {
  const struct {
    char32_t c;
    CharClass kind;
  } kCases[] = {
      {U'a', CharClass::kPlain},     {U'\t', CharClass::kControl},
      {0x7f, CharClass::kControl},   {0x80, CharClass::kControl},
      {0x9b, CharClass::kControl},   {0x9f, CharClass::kControl},
      {0xa0, CharClass::kPlain},     {0xad, CharClass::kFormat},  // soft hyphen
      {0x200b, CharClass::kFormat},  {0x200e, CharClass::kFormat},
      {0x202e, CharClass::kFormat},  {0x2066, CharClass::kFormat},
      {0x2069, CharClass::kFormat},  {0xfeff, CharClass::kFormat},
      {0x2028, CharClass::kFormat},  {0x2029, CharClass::kFormat},
      {0xe0001, CharClass::kFormat}, {0x301, CharClass::kPlain},
      {0x1f600, CharClass::kPlain},  {0x4e2d, CharClass::kPlain},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(ClassOf(c.c), c.kind);
  }
  char32_t at = 0;
  EXPECT_EQ(FirstNotPlain("x\u202ey\u009b", &at), CharClass::kControl);
  EXPECT_EQ(at, 0x9bu);  // a control anywhere outranks a format character
  EXPECT_EQ(FirstNotPlain("x\u202ey\u200b", &at), CharClass::kFormat);
  EXPECT_EQ(at, 0x202eu);
  EXPECT_EQ(FirstNotPlain("plain é", &at), CharClass::kPlain);
  EXPECT_EQ(CodePoint(0x202e), "U+202E");
  EXPECT_EQ(QuoteAscii("caf\u00e9\n"), "\"caf\\u00e9\\n\"");
  EXPECT_EQ(EscapeNotPlain("a\tb\u202ec\r\n\xff"), "a\tb\\u202ec\\x0d\n\\xff");
}

// JSON strings as the manifest writes them, through the JSON library and
// EscapeJsonText: what JSON requires escaped, and every character that is
// not plain text as \uXXXX, read back by the JSON library to the same
// string.
TEST(JsonStringTest, EscapesAndReadsBack) {
  const struct {
    std::string text;
    const char* json;
  } kCases[] = {
      {"plain é", "\"plain é\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\0\x1b", 2), "\"\\u0000\\u001b\""},
      {"\x7f\u009b", "\"\\u007f\\u009b\""},
      {"r\u202et", "\"r\\u202et\""},
      {"\U000e0041", "\"\\udb40\\udc41\""},  // a surrogate pair
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(EscapeJsonText(nlohmann::json(c.text).dump()), c.json);
    EXPECT_EQ(nlohmann::json::parse(c.json).get<std::string>(), c.text);
  }
  const std::string dumped =
      nlohmann::json({{"k", "a\u202e\x7f\U000e0041"}}).dump();
  EXPECT_EQ(EscapeJsonText(dumped),
            "{\"k\":\"a\\u202e\\u007f\\udb40\\udc41\"}");
  EXPECT_EQ(nlohmann::json::parse(EscapeJsonText(dumped)),
            nlohmann::json::parse(dumped));
}

TEST(PrintableTest, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(Printable("dir/file.bin"), "dir/file.bin");
  EXPECT_EQ(Printable("é"), "é");
  EXPECT_EQ(Printable("a\nb"), "\"a\\nb\"");
  EXPECT_EQ(Printable(std::string("a\0b", 3)), "\"a\\x00b\"");
  EXPECT_EQ(Printable("\"x\""), "\"\\\"x\\\"\"");
  EXPECT_EQ(Printable(""), "\"\"");
  EXPECT_EQ(Printable("r\u202et"), "\"r\\u202et\"");
  EXPECT_EQ(Printable("a\\b"), "\"a\\\\b\"");
}

// Names longer than a line can hold are cut at a character, with their
// length; shorter ones are quoted, or left as they are, whole.
TEST(QuoteNameTest, LongNamesAreCutWithTheirLength) {
  const std::string at_limit(kMaxShownNameBytes, 'a');
  EXPECT_EQ(QuoteName(at_limit), '"' + at_limit + '"');
  EXPECT_EQ(PrintableName(at_limit), at_limit);
  const std::string longer = at_limit + "b";
  EXPECT_EQ(QuoteName(longer), '"' + at_limit + "\"... (257 bytes)");
  EXPECT_EQ(PrintableName(longer), QuoteName(longer));
  // Never inside a character: "é" is two bytes.
  std::string e_acute;
  for (size_t i = 0; i < kMaxShownNameBytes; i += 2) e_acute += "\u00e9";
  EXPECT_EQ(
      QuoteName("a" + e_acute),
      "\"a" + e_acute.substr(0, kMaxShownNameBytes - 2) + "\"... (257 bytes)");
  EXPECT_EQ(QuoteAscii("a" + e_acute).rfind("\"a\\u00e9", 0), 0u);
  EXPECT_NE(QuoteAscii("a" + e_acute).find("\"... (257 bytes)"),
            std::string::npos);
}

TEST(Utf8Test, StrictForms) {
  const struct {
    const char* bytes;
    bool utf8;
  } kCases[] = {
      {"", true},
      {"ascii", true},
      {"\xc3\xa9", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xc0\xaf", false},          // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xc3", false},              // cut short
      {"\x80", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(IsUtf8(c.bytes), c.utf8);
    // Bytes that are not UTF-8 are escaped one by one, the rest kept.
    if (!c.utf8) {
      EXPECT_EQ(Quote(c.bytes).find("\\x"), 1u);
    }
  }
  EXPECT_EQ(Quote("\xed\xa0\x80\xc3\xa9"), "\"\\xed\\xa0\\x80\xc3\xa9\"");
  EXPECT_TRUE(LooksLikeText("line\n\tindented\r\n"));
  EXPECT_TRUE(LooksLikeText("é"));
  EXPECT_FALSE(LooksLikeText(std::string("a\0", 2)));
  EXPECT_FALSE(LooksLikeText("\x1b[2J"));
  EXPECT_FALSE(
      LooksLikeText("\xc2\x9b"
                    "2J"));  // C1 CSI
  EXPECT_FALSE(LooksLikeText("del\x7f"));
  // Format characters are text, which printing escapes; only plain text
  // may reach a terminal raw.
  EXPECT_TRUE(LooksLikeText("r\u202et"));
  EXPECT_FALSE(IsPlainText("r\u202et"));
  EXPECT_FALSE(IsPlainText("zero\u200bwidth"));
  EXPECT_FALSE(IsPlainText("a\u2028b"));
  EXPECT_FALSE(IsPlainText("\x1b[2J"));
  EXPECT_FALSE(IsPlainText("\xff"));
  EXPECT_TRUE(IsPlainText("line\n\tcaf\u00e9\r\n"));
}

TEST(Base64Test, BothAlphabetsPaddingOptional) {
  std::string bytes;
  ASSERT_TRUE(Base64Decode("+/8=", &bytes));
  EXPECT_EQ(bytes, "\xfb\xff");
  ASSERT_TRUE(Base64Decode("-_8", &bytes));
  EXPECT_EQ(bytes, "\xfb\xff");
  EXPECT_FALSE(Base64Decode("a*b", &bytes));
  EXPECT_EQ(Base64Encode("\xfb\xff"), "+/8=");
}

}  // namespace
}  // namespace fwconfig
