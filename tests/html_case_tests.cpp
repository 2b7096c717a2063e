// Tests of the HTML reader: what it inverts in the text of a page and what it leaves, and which "HTML Format"
// blocks it refuses, each with the exact block it gives back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/html_case.h"

namespace {

// A block as browsers place one: the header with ten-digit offsets, then the page, which is `before`, the fragment
// and `after`. `extra` holds header lines after the offsets.
std::string Block(const std::string& before, const std::string& fragment, const std::string& after,
                  const std::string& extra = "", const char* version = "0.9")
{
    const char* layout = "Version:%s\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                         "EndFragment:%010zu\r\n";
    char header[160];
    const std::size_t headerLength = std::snprintf(header, sizeof header, layout, version, std::size_t{0},
                                                   std::size_t{0}, std::size_t{0}, std::size_t{0}) +
        extra.size();
    const std::size_t startFragment = headerLength + before.size(), endFragment = startFragment + fragment.size();
    std::snprintf(header, sizeof header, layout, version, headerLength, endFragment + after.size(), startFragment,
                  endFragment);
    return header + extra + before + fragment + after;
}

// A fragment in the page around it as browsers write it.
std::string Page(const std::string& fragment)
{
    return Block("<html>\r\n<body>\r\n<!--StartFragment-->", fragment, "<!--EndFragment-->\r\n</body>\r\n</html>");
}

// The fragment alone as the whole HTML part.
std::string Alone(const std::string& fragment)
{
    return Block("", fragment, "");
}

struct Outcome {
    bool accepted;
    std::string block;
};

// The reader's verdict and its block, read in a heap block of the exact size, where the sanitizer sees a byte
// read past its end.
Outcome Invert(const std::string& block)
{
    std::vector<char> bytes(block.begin(), block.end());
    const bool accepted = InvertHtmlFormatCase(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return {accepted, std::string(bytes.begin(), bytes.end())};
}

struct TextCase {
    const char* name;
    std::string html; // the fragment
    std::string inverted;
};

// clang-format off
const TextCase textCases[] = {
    {.name = "text", .html = "Hello World 42", .inverted = "hELLO wORLD 42"},
    {.name = "tag names and attributes stay", .html = "<P Class=\"Intro\" ID=Main data-X>Text</P>",
     .inverted = "<P Class=\"Intro\" ID=Main data-X>tEXT</P>"},
    {.name = "quoted > does not end a tag", .html = "<a title=\"A>B\" href='x>Y'>Link</a>",
     .inverted = "<a title=\"A>B\" href='x>Y'>lINK</a>"},
    {.name = "spaces around = and a quoted value", .html = "<a href = \"x>Y\" >Z</a>",
     .inverted = "<a href = \"x>Y\" >z</a>"},
    {.name = "a quote inside an unquoted value opens nothing", .html = "<a title=x\"Y>Z</a>",
     .inverted = "<a title=x\"Y>z</a>"},
    {.name = "a quote that starts an attribute name opens nothing", .html = "<a \"B>Z</a>",
     .inverted = "<a \"B>z</a>"},
    {.name = "self-closing tags and bare attributes", .html = "<br/>x<img src=A.png alt />y<input disabled>Z",
     .inverted = "<br/>X<img src=A.png alt />Y<input disabled>z"},
    {.name = "named references with their semicolon stay",
     .html = "Tom &amp; Jerry &Eacute;t&eacute; &lt;B&gt; &NotANameWeKnow; x",
     .inverted = "tOM &amp; jERRY &Eacute;T&eacute; &lt;b&gt; &NotANameWeKnow; X"},
    {.name = "numeric references stay, with or without semicolon",
     .html = "&#x4A;&#X4a;&#74;&#74a &#x4Afab;G &#xface",
     .inverted = "&#x4A;&#X4a;&#74;&#74A &#x4Afab;g &#xface"},
    {.name = "what is no reference is text", .html = "AT&T &amp x &#xG &#; & b &1a;",
     .inverted = "at&t &AMP X &#Xg &#; & B &1A;"},
    {.name = "comments stay", .html = "<!-- Comment <b>X</b> -->Text<!--StartFragment-->",
     .inverted = "<!-- Comment <b>X</b> -->tEXT<!--StartFragment-->"},
    {.name = "comments that end early or oddly", .html = "<!-->A<!--->B<!--X--!>C<!-- Y --->D<!---->E",
     .inverted = "<!-->a<!--->b<!--X--!>c<!-- Y --->d<!---->e"},
    {.name = "declarations and processing instructions stay",
     .html = "<!DOCTYPE html><?xml Version=\"1.0\"?><![CDATA[Raw]]>Hi",
     .inverted = "<!DOCTYPE html><?xml Version=\"1.0\"?><![CDATA[Raw]]>hI"},
    {.name = "script and style are raw text up to their end tag",
     .html = "<script>if (A < B) document.write(\"</b>X\")</script>After<style>P { Color: Red }</style>Z",
     .inverted = "<script>if (A < B) document.write(\"</b>X\")</script>aFTER<style>P { Color: Red }</style>z"},
    {.name = "the end tag matches whatever its case, and only itself",
     .html = "<SCRIPT type=\"text/javascript\">var A = \"</scripts>\";</Script >Done<Style/>B</STYLE>C",
     .inverted = "<SCRIPT type=\"text/javascript\">var A = \"</scripts>\";</Script >dONE<Style/>B</STYLE>c"},
    {.name = "tags named like script are tags", .html = "<scripts>A</scripts><styles>B</styles>",
     .inverted = "<scripts>a</scripts><styles>b</styles>"},
    {.name = "a < that opens nothing is text", .html = "a < b, 1<2, <>, <3 x</ y>z</>W",
     .inverted = "A < B, 1<2, <>, <3 X</ y>Z</>w"},
    {.name = "UTF-8 stays", .html = "caf\xC3\xA9 Stra\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80 Ok",
     .inverted = "CAF\xC3\xA9 sTRA\xC3\x9F" "E \xE2\x82\xAC \xF0\x9F\x98\x80 oK"},
    {.name = "letters' neighbours stay", .html = "@AZ[`az{", .inverted = "@az[`AZ{"},
    {.name = "a < before another is text", .html = "x<<b>y</b>", .inverted = "X<<b>Y</b>"},
};
// clang-format on

TEST(HtmlReader, InvertsTheTextOfThePageAndNothingElse)
{
    for (const TextCase& row : textCases) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = Invert(Page(row.html));
        EXPECT_TRUE(outcome.accepted);
        EXPECT_EQ(outcome.block, Page(row.inverted));
        EXPECT_EQ(Invert(outcome.block).block, Page(row.html)) << "inverting twice restores";
    }
}

struct BlockCase {
    const char* name;
    std::string block;
    bool accepted;
    std::string inverted; // when accepted
};

// As a browser places a selection from a page: the SourceURL line after the offsets.
const std::string browserBlock =
    "Version:0.9\r\nStartHTML:0000000141\r\nEndHTML:0000000315\r\nStartFragment:0000000177\r\n"
    "EndFragment:0000000279\r\nSourceURL:https://Example.com/Page\r\n<html>\r\n<body>\r\n<!--StartFragment-->"
    "<p style=\"font-family:Arial\">Hello <b>World</b> &amp; <a href=\"https://Example.com/A?B=C\">Link</a></p>"
    "<!--EndFragment-->\r\n</body>\r\n</html>";
const std::string browserInverted =
    "Version:0.9\r\nStartHTML:0000000141\r\nEndHTML:0000000315\r\nStartFragment:0000000177\r\n"
    "EndFragment:0000000279\r\nSourceURL:https://Example.com/Page\r\n<html>\r\n<body>\r\n<!--StartFragment-->"
    "<p style=\"font-family:Arial\">hELLO <b>wORLD</b> &amp; <a href=\"https://Example.com/A?B=C\">lINK</a></p>"
    "<!--EndFragment-->\r\n</body>\r\n</html>";

// As a word processor places one: a head with a style sheet in a comment, office attributes, the fragment.
const std::string wordHead = "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><meta "
                             "name=Generator content=\"Microsoft Word 15\"><style><!--\r\n p.MsoNormal "
                             "{font-family:\"Calibri\";}\r\n--></style></head><body lang=EN-US "
                             "style='tab-interval:36.0pt'><!--StartFragment-->";

std::string Header(const char* startHtml, const char* endHtml, const char* startFragment, const char* endFragment)
{
    return std::string("Version:1.0\r\nStartHTML:") + startHtml + "\r\nEndHTML:" + endHtml +
        "\r\nStartFragment:" + startFragment + "\r\nEndFragment:" + endFragment + "\r\n";
}

// With three-digit offsets the header takes 77 bytes; the page follows, and its fragment is "Ab" at 94-96.
const std::string page = "<b>Before<!--S-->Ab<!--E-->After</b>";

// clang-format off
const BlockCase blockCases[] = {
    {.name = "a browser's selection", .block = browserBlock, .accepted = true, .inverted = browserInverted},
    {.name = "a word processor's selection",
     .block = Block(wordHead, "<p class=MsoNormal><b><span lang=EN-US>Bold</span></b> <i>Italic</i><o:p></o:p></p>",
                    "<!--EndFragment--></body></html>", "", "1.0"),
     .accepted = true,
     .inverted = Block(wordHead, "<p class=MsoNormal><b><span lang=EN-US>bOLD</span></b> <i>iTALIC</i><o:p></o:p></p>",
                       "<!--EndFragment--></body></html>", "", "1.0")},
    {.name = "the page around the fragment is inverted too",
     .block = Header("077", "113", "094", "096") + page,
     .accepted = true, .inverted = Header("077", "113", "094", "096") + "<b>bEFORE<!--S-->aB<!--E-->aFTER</b>"},
    {.name = "what lies outside StartHTML..EndHTML stays",
     .block = Header("083", "119", "100", "102") + "Junk\r\n" + page + "Trailing text",
     .accepted = true,
     .inverted = Header("083", "119", "100", "102") + "Junk\r\n<b>bEFORE<!--S-->aB<!--E-->aFTER</b>Trailing text"},
    {.name = "no context: StartHTML and EndHTML -1 leave the fragment",
     .block = Header("-1", "-1", "092", "094") + page,
     .accepted = true, .inverted = Header("-1", "-1", "092", "094") + "<b>Before<!--S-->aB<!--E-->After</b>"},
    {.name = "keys in any case, the selection inside the fragment, LF line ends",
     .block = "version:1.0\nstarthtml:108\nendhtml:144\nSTARTFRAGMENT:125\nendfragment:127\n"
              "StartSelection:125\nEndSelection:126\n" + page,
     .accepted = true,
     .inverted = "version:1.0\nstarthtml:108\nendhtml:144\nSTARTFRAGMENT:125\nendfragment:127\n"
                 "StartSelection:125\nEndSelection:126\n<b>bEFORE<!--S-->aB<!--E-->aFTER</b>"},
    {.name = "a < that ends the HTML is text", .block = Alone("x<"), .accepted = true, .inverted = Alone("X<")},
    {.name = "a </ that ends the HTML is text", .block = Alone("y</"), .accepted = true, .inverted = Alone("Y</")},
    {.name = "an empty fragment", .block = Header("077", "077", "077", "077") + "Rest", .accepted = true,
     .inverted = Header("077", "077", "077", "077") + "Rest"},
    // Refused: the header.
    {.name = "no header", .block = "<html><body>Hello</body></html>", .accepted = false},
    {.name = "empty block", .block = "", .accepted = false},
    {.name = "no EndFragment",
     .block = "Version:1.0\r\nStartHTML:060\r\nEndHTML:096\r\nStartFragment:077\r\n" + page, .accepted = false},
    {.name = "no version",
     .block = "StartHTML:064\r\nEndHTML:100\r\nStartFragment:081\r\nEndFragment:083\r\n" + page, .accepted = false},
    {.name = "a key twice", .block = Header("092", "128", "109", "111") + "StartHTML:092\r\n" + page,
     .accepted = false},
    {.name = "an offset with a letter", .block = Header("077", "113", "O94", "096") + page, .accepted = false},
    {.name = "an offset with a space", .block = Header("077", "113", "94 ", "096") + page, .accepted = false},
    {.name = "a negative offset other than -1", .block = Header("-02", "-02", "094", "096") + page,
     .accepted = false},
    {.name = "an offset beyond 32 bits", .block = Header("084", "4294967416", "101", "103") + page,
     .accepted = false},
    {.name = "only StartHTML -1", .block = Header("-1", "112", "093", "095") + page, .accepted = false},
    {.name = "a header line that never ends", .block = "Version:1.0\r\nStartHTML:72", .accepted = false},
    // Refused: offsets.
    {.name = "EndHTML one past the block", .block = Header("077", "114", "094", "096") + page, .accepted = false},
    {.name = "a fragment that ends before it starts", .block = Header("077", "113", "096", "094") + page,
     .accepted = false},
    {.name = "a fragment before StartHTML", .block = Header("080", "113", "078", "096") + page, .accepted = false},
    {.name = "a fragment after EndHTML", .block = Header("077", "100", "094", "102") + page, .accepted = false},
    {.name = "StartHTML inside the header", .block = Header("076", "113", "094", "096") + page, .accepted = false},
    {.name = "a selection outside the fragment",
     .block = "version:1.0\nstarthtml:108\nendhtml:144\nSTARTFRAGMENT:125\nendfragment:127\n"
              "StartSelection:124\nEndSelection:126\n" + page,
     .accepted = false},
    {.name = "a selection without its end",
     .block = "Version:1.0\nStartHTML:091\nEndHTML:127\nStartFragment:108\nEndFragment:110\n"
              "StartSelection:108\n" + page,
     .accepted = false},
    // Refused: the page, here the fragment alone, so that a construct left open meets the end of the HTML.
    {.name = "a tag left open", .block = Alone("Text<b"), .accepted = false},
    {.name = "an end tag left open", .block = Alone("Text</b"), .accepted = false},
    {.name = "a quote left open", .block = Alone("<a href=\"x>Y</a>"), .accepted = false},
    {.name = "a comment left open", .block = Alone("Text<!-- x -- >"), .accepted = false},
    {.name = "a declaration left open", .block = Alone("<!DOCTYPE html"), .accepted = false},
    {.name = "a processing instruction left open", .block = Alone("<?xml x"), .accepted = false},
    {.name = "a script left open", .block = Alone("<script>var a = 1;</b>"), .accepted = false},
    {.name = "a style left open", .block = Alone("<style>p {}</styl>"), .accepted = false},
    {.name = "a tag that runs past EndHTML",
     .block = Header("077", "088", "077", "088") + "<b>Text</b title='>'>", .accepted = false},
    {.name = "a script that ends past EndHTML",
     .block = Header("077", "093", "077", "093") + "<script>x=1</script>", .accepted = false},
};
// clang-format on

TEST(HtmlReader, FollowsTheHeaderAndRefusesWhatCannotBeFollowed)
{
    for (const BlockCase& row : blockCases) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = Invert(row.block);
        EXPECT_EQ(outcome.accepted, row.accepted);
        EXPECT_EQ(outcome.block.size(), row.block.size());
        if (row.accepted)
            EXPECT_EQ(outcome.block, row.inverted);
    }
}

TEST(HtmlReader, RefusesANegativeLength)
{
    char block[] = "Version:1.0";
    EXPECT_FALSE(InvertHtmlFormatCase(block, -1));
    EXPECT_STREQ(block, "Version:1.0");
}

} // namespace
