// text_test.cc: UTF-8 judgement, base64 and the escaping of text that
// reaches a terminal.

#include "text.h"

#include <gtest/gtest.h>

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
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(Quote(c.bytes, c.max_bytes), c.quoted);
  }
}

TEST(PrintableTest, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(Printable("dir/file.bin"), "dir/file.bin");
  EXPECT_EQ(Printable("é"), "é");
  EXPECT_EQ(Printable("a\nb"), "\"a\\nb\"");
  EXPECT_EQ(Printable(std::string("a\0b", 3)), "\"a\\x00b\"");
  EXPECT_EQ(Printable("\"x\""), "\"\\\"x\\\"\"");
  EXPECT_EQ(Printable(""), "\"\"");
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
  }
  EXPECT_TRUE(LooksLikeText("line\n\tindented\r\n"));
  EXPECT_TRUE(LooksLikeText("é"));
  EXPECT_FALSE(LooksLikeText(std::string("a\0", 2)));
  EXPECT_FALSE(LooksLikeText("\x1b[2J"));
  EXPECT_FALSE(
      LooksLikeText("\xc2\x9b"
                    "2J"));  // C1 CSI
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
