/*
 * Checks environment_without on hand-built blocks. The variable is dropped in any letter case and
 * position, other entries are kept in order, and none is returned when only look-alike names or an
 * empty block appear.
 */
#include "common/child_environment.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(ChildEnvironment, TheVariableIsLeftOutAndEverythingElseKeptInOrder) {
  // Pins the variable's exact spelling, so the expected blocks below match it.
  const std::u16string name = kWebViewBackgroundVariable;
  EXPECT_EQ(name, u"WEBVIEW2_DEFAULT_BACKGROUND_COLOR");
  const struct {
    const char* what;
    std::u16string block;
    std::optional<std::u16string> want;
  } cases[] = {
      {"in the middle", u"A=1\0WEBVIEW2_DEFAULT_BACKGROUND_COLOR=FF05070A\0PATH=C:\\x\0\0"s, u"A=1\0PATH=C:\\x\0\0"s},
      {"first and last", u"WEBVIEW2_DEFAULT_BACKGROUND_COLOR=1\0B=2\0webview2_default_background_color=3\0\0"s,
       u"B=2\0\0"s},
      {"the only entry: an empty block", u"WEBVIEW2_DEFAULT_BACKGROUND_COLOR=FF05070A\0\0"s, u"\0\0"s},
      {"empty value", u"WEBVIEW2_DEFAULT_BACKGROUND_COLOR=\0B=2\0\0"s, u"B=2\0\0"s},
      {"drive entries with a leading '=' stay", u"=C:=C:\\Games\0WEBVIEW2_DEFAULT_BACKGROUND_COLOR=FF05070A\0\0"s,
       u"=C:=C:\\Games\0\0"s},
      {"absent: inherit as it is", u"A=1\0B=2\0\0"s, std::nullopt},
      {"a longer name is another variable", u"WEBVIEW2_DEFAULT_BACKGROUND_COLOR2=1\0\0"s, std::nullopt},
      {"a shorter name is another variable", u"WEBVIEW2_DEFAULT_BACKGROUND=1\0\0"s, std::nullopt},
      {"the name inside a value is no entry of it", u"X=WEBVIEW2_DEFAULT_BACKGROUND_COLOR=1\0\0"s, std::nullopt},
      {"an empty block", u"\0\0"s, std::nullopt},
      {"a block whose last terminator is missing", u"A=1\0WEBVIEW2_DEFAULT_BACKGROUND_COLOR=2"s, u"A=1\0\0"s},
  };
  // The s suffix makes each literal a std::u16string that keeps its embedded U+0000, so whole
  // blocks reach the function; the label names a failing case.
  for (const auto& c : cases) EXPECT_EQ(environment_without(c.block, name), c.want) << c.what;
}

}  // namespace
