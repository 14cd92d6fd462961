#include <gtest/gtest.h>

#include "platform/phrases/CompositeFormat.h"

using Engine::CompositeFormat;
using Args = std::vector<std::optional<std::string>>;

TEST(PhrasesFormat, SubstitutesUnderCompositeRules) {
  struct Case {
    const char* pattern;
    Args args;
    const char* expected;
  } cases[] = {
      {"{0}", {"a"}, "a"},
      {"{1} before {0}", {"a", "b"}, "b before a"},
      {"{0}{0}", {"x"}, "xx"},
      {"{{0}} is {0}", {"v"}, "{0} is v"},
      {"}}{{", {"v"}, "}{"},
      {"{0} and {1}", {std::nullopt, "b"}, " and b"},  // an absent argument is empty
      {"no placeholders", {"unused"}, "no placeholders"},
      {"{0,4}|{0,-4}|", {"ab"}, "  ab|ab  |"},
      {"{0 , 3 }", {"a"}, "  a"},
      {"{0:D2}", {"7"}, "7"},  // a format part means nothing for a string
      {"Шаг {0} из {1}", {"1", "3"}, "Шаг 1 из 3"},
      {"{0}", {"{1} stays"}, "{1} stays"},  // arguments are not patterns
  };
  for (const auto& c : cases) {
    auto r = CompositeFormat::Format(c.pattern, c.args);
    EXPECT_TRUE(r.ok()) << c.pattern << ": " << r.error;
    EXPECT_EQ(r.text, c.expected) << c.pattern;
  }
}

TEST(PhrasesFormat, ABadPatternComesBackUnchangedWithItsError) {
  struct Case {
    const char* pattern;
    size_t args;
    size_t offset;
    const char* fragment;
  } cases[] = {
      {"a { b", 1, 2, "'{'"},
      {"a } b", 1, 2, "'}'"},
      {"{2}", 2, 0, "beyond"},
      {"x{0", 1, 1, "never closed"},
      {"{a}", 1, 0, "'{'"},
      {"{}", 1, 0, "'{'"},  // no automatic numbering
      {"{0,}", 1, 0, "alignment"},
      {"{0,1000}", 1, 0, "999"},
      {"{0:x{y}", 1, 4, "format"},
      {"{99999999999999999999}", 1, 0, "large"},
  };
  for (const auto& c : cases) {
    Args args(c.args, std::string("v"));
    auto r = CompositeFormat::Format(c.pattern, args);
    EXPECT_FALSE(r.ok()) << c.pattern;
    EXPECT_EQ(r.text, c.pattern);
    EXPECT_EQ(r.errorOffset, c.offset) << c.pattern << ": " << r.error;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.pattern << ": " << r.error;
  }
}
