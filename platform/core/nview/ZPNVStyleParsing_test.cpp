/*
 * Pins down how page styles and rich text are read. The first test runs a table of HTML snippets
 * through richTextMarkup, compares both outputs and has Pango parse the markup; the second checks
 * single lengths and the text look, first with defaults and then with its keys set.
 */
#include "platform/core/nview/ZPNVStyleParsing.h"

#include <gtest/gtest.h>

#include <pango/pango.h>

using nlohmann::json;

TEST(ZPNVStyleParsingTest, RichTextBecomesValidMarkup) {
  // One row is an input with the markup and the bare text expected from it. The rows cover
  // nesting, unclosed and unmatched tags, entities and stray signs.
  struct Case {
    const char* html;
    const char* markup;
    const char* plain;
  } cases[] = {
      {"a<b>b</b>", R"(a<span weight="bold">b</span>)", "ab"},
      {"<i>a<br/>b", "<span style=\"italic\">a\nb</span>", "a\nb"},
      {R"(<font color="#FF0000" size="5">x</font>)", R"(<span foreground="#ff0000" size="24576">x</span>)", "x"},
      {R"(<span style="color: rgba(0,0,255,0.5); font-weight: 700">y</span>)",
       R"(<span foreground="#0000ff" fgalpha="50%" weight="bold">y</span>)", "y"},
      {"1 < 2 & 3 > 0", "1 &lt; 2 &amp; 3 &gt; 0", "1 < 2 & 3 > 0"},
      {"x</b>y<img src='a.png'/>z", "xyz", "xyz"},
      {"&lt;&amp;&nbsp;&#65;&bogus;", "&lt;&amp;\u00a0A&amp;bogus;", "<&\u00a0A&bogus;"},
      {"<u><a href='x'>l</a></u>", R"(<span underline="single"><span foreground="#0000FF" underline="single">l</span></span>)",
       "l"},
      {"<b>open <i>both", R"(<span weight="bold">open <span style="italic">both</span></span>)", "open both"},
  };
  for (const auto& c : cases) {
    std::string plain;
    const std::string markup = zpnv::richTextMarkup(c.html, &plain);
    // The snippet is printed on failure to tell the rows apart, and EXPECT lets the remaining rows
    // run.
    EXPECT_EQ(markup, c.markup) << c.html;
    EXPECT_EQ(plain, c.plain) << c.html;
    // Equal strings alone would not show that the expected markup is itself acceptable to Pango.
    // The -1 marks the text as null-terminated.
    EXPECT_TRUE(pango_parse_markup(markup.c_str(), -1, 0, nullptr, nullptr, nullptr, nullptr)) << markup;
  }
}

TEST(ZPNVStyleParsingTest, LengthsAndTextStyles) {
  EXPECT_EQ(zpnv::length("12px", 100), 12);
  EXPECT_EQ(zpnv::length("50%", 300), 150);
  EXPECT_EQ(zpnv::length(7, 0), 7);
  EXPECT_EQ(zpnv::length(true, 0), 1);
  EXPECT_EQ(zpnv::length("auto", 100), std::nullopt);
  // An unknown unit must fail as a whole, not be read as 12.
  EXPECT_EQ(zpnv::length("12em", 100), std::nullopt);

  // nullptr becomes JSON null, which is not an object, so only defaults remain.
  auto look = zpnv::textLook(nullptr);
  EXPECT_EQ(look.style.pointSize, 16);
  EXPECT_EQ(look.style.alignment, 1);
  EXPECT_EQ(look.verticalAlign, 1);
  EXPECT_EQ(look.style.numberOfLines, 1);
  look = zpnv::textLook({{"size", "20px"}, {"color", "#00ff00"}, {"weight", "bold"}, {"style", "italic"},
                         {"align", "right"}, {"verticalAlign", "bottom"}, {"whiteSpace", "normal"},
                         {"overflow", "ellipsis"}, {"decoration", "underline"}, {"family", "DejaVu Serif"}});
  EXPECT_EQ(look.style.pointSize, 20);
  EXPECT_EQ(look.style.color, (CGColor{0, 1, 0, 1}));
  EXPECT_TRUE(look.style.bold);
  EXPECT_TRUE(look.style.italic);
  EXPECT_EQ(look.style.alignment, 2);
  EXPECT_EQ(look.verticalAlign, 2);
  // Wrapping lifts the line limit, written as 0, while the ellipsis still decides the break mode.
  EXPECT_EQ(look.style.numberOfLines, 0);
  EXPECT_EQ(look.style.lineBreakMode, 4);
  EXPECT_EQ(look.decoration, "underline");
  EXPECT_EQ(look.style.family, "DejaVu Serif");
}
