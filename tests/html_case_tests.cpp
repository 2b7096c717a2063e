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
    // Each number is printed zero-padded to exactly ten digits, so the header is the same length
    // whatever offsets it holds. The block can therefore be measured with zeros first and then
    // filled with the real offsets.
    const char* layout = "Version:%s\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                         "EndFragment:%010zu\r\n";
    // With version "0.9" and no extra lines, the header is 105 bytes: 13 for the version line, 22
    // for StartHTML, 20 for EndHTML, 26 for StartFragment and 24 for EndFragment.
    char header[160];
    // snprintf returns the number of characters it formats. With all four offsets at zero that is
    // already the final header length. `extra` comes after the offset lines and before the page,
    // so its size is added to find where the page begins.
    const std::size_t headerLength = std::snprintf(header, sizeof header, layout, version, std::size_t{0},
                                                   std::size_t{0}, std::size_t{0}, std::size_t{0}) +
        extra.size();
    // StartHTML is headerLength itself, since the page starts right after the header and extra
    // lines. The fragment follows `before` and ends `fragment.size()` bytes later.
    const std::size_t startFragment = headerLength + before.size(), endFragment = startFragment + fragment.size();
    // This second pass writes the real offsets over the zeros and keeps the same length. EndHTML
    // is the end of `after`, which is the whole block's length. For Alone("x<") with version
    // "0.9", it writes StartHTML 105, EndHTML 107, StartFragment 105 and EndFragment 107.
    std::snprintf(header, sizeof header, layout, version, headerLength, endFragment + after.size(), startFragment,
                  endFragment);
    // The header array joins `extra` as a std::string, and the page pieces follow in order, so
    // every offset counts from the block's first byte.
    return header + extra + before + fragment + after;
}

// A fragment in the page around it as browsers write it.
std::string Page(const std::string& fragment)
{
    // The StartFragment and EndFragment comments lie inside the page, outside the fragment. The
    // reader meets them as comments, and they must come back unchanged.
    return Block("<html>\r\n<body>\r\n<!--StartFragment-->", fragment, "<!--EndFragment-->\r\n</body>\r\n</html>");
}

// A block with the header `layout`, whose four numbers are StartHTML, EndHTML, StartFragment and EndFragment, each
// of a fixed width; the HTML part is `before`, the fragment and `after`.
std::string Shaped(const char* layout, const std::string& before, const std::string& fragment, const std::string& after)
{
    // This leaves room for the header layouts in this file, which stay well below this size.
    char header[400];
    // As in Block, the zeros measure the header only because every layout gives each number a
    // fixed width. Here nothing follows the header before the page, so this length is StartHTML.
    const std::size_t headerLength =
        std::snprintf(header, sizeof header, layout, std::size_t{0}, std::size_t{0}, std::size_t{0}, std::size_t{0});
    // Example: the "only StartSelection -1" row's layout is 112 bytes, so an empty `before` and
    // fragment "Ab" give StartFragment 112 and EndFragment 114.
    const std::size_t startFragment = headerLength + before.size(), endFragment = startFragment + fragment.size();
    // The numbers are passed in header order: StartHTML, EndHTML, StartFragment, EndFragment. For
    // the row above that gives 112, 114, 112, 114, with EndHTML as the block's total length.
    std::snprintf(header, sizeof header, layout, headerLength, endFragment + after.size(), startFragment, endFragment);
    // Unlike Block, there are no extra lines. Any key besides the four offsets must be written
    // into `layout` itself.
    return header + before + fragment + after;
}

// Headers as other writers shape them.
const char* const spacedLayout = "Version: 1.0\r\nStartHTML: %08zu\r\nEndHTML: %08zu\r\nStartFragment: %08zu\r\n"
                                 "EndFragment: %08zu\r\n";
// This layout has a blank after the version and after StartHTML's value, a '+' with nine digits
// and a tab for EndHTML, and two blanks after EndFragment. The '+' with nine digits keeps
// EndHTML's width fixed, as Shaped needs. StartSelection and EndSelection of -1 stand for "no
// selection".
const char* const signedLayout = "Version:0.9 \r\nStartHTML:%010zu \r\nEndHTML:+%09zu\t\r\nStartFragment:%010zu\r\n"
                                 "EndFragment:%010zu  \r\nStartSelection:-1\r\nEndSelection:-1\r\n";
// Two unrelated keys come before the offsets, and the offsets are six digits wide. The reader must
// skip the other keys and still find the four it needs.
const char* const otherKeysLayout = "Version:1.0\r\nX-Writer: Some Editor 2.0\r\nSourceURL:file:///C:/A.htm\r\n"
                                    "StartHTML:%06zu\r\nEndHTML:%06zu\r\nStartFragment:%06zu\r\nEndFragment:%06zu\r\n";

// This builds deep nesting for the limit row: 512 copies of "<g>" inside "<svg>" make 513 open
// foreign elements.
std::string Repeated(const std::string& piece, int times)
{
    std::string text;
    // A count of zero or less leaves the text empty.
    for (int k = 0; k < times; ++k)
        text += piece;
    return text;
}

// The fragment alone as the whole HTML part.
std::string Alone(const std::string& fragment)
{
    // StartHTML equals StartFragment and EndHTML equals EndFragment. Any construct the fragment
    // leaves open therefore runs into the end of the HTML, which is what the refusal rows test.
    return Block("", fragment, "");
}

// This is what one call of the reader leaves behind.
struct Outcome {
    // The reader's return value: true when it accepted the block.
    bool accepted;
    // The bytes after the call. The reader rewrites them in place, so they have the input's
    // length.
    std::string block;
};

// The reader's verdict and its block, read in a heap block of the exact size, where the sanitizer sees a byte
// read past its end.
Outcome Invert(const std::string& block)
{
    // The vector holds exactly the block's bytes, with no terminating zero. Any byte read past the
    // length falls outside the heap allocation.
    std::vector<char> bytes(block.begin(), block.end());
    // The reader changes the buffer in place, so the copy is what it may alter. The size is cast
    // to the signed 32-bit length the reader takes.
    const bool accepted = InvertHtmlFormatCase(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // The block is read back from the same buffer, so it shows every case swap the reader made.
    return {accepted, std::string(bytes.begin(), bytes.end())};
}

// Each row is a fragment that goes through Page, so every case is read inside the same
// browser-style block.
struct TextCase {
    // The row's name, shown by SCOPED_TRACE when an expectation fails.
    const char* name;
    std::string html; // the fragment
    // The fragment as the reader must leave it. Only the case of shown letters differs, so it has
    // the same length as `html`.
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
    {.name = "named references with their semicolon stay, a name that is none is text",
     .html = "Tom &amp; Jerry &Eacute;t&eacute; &lt;B&gt; &NotANameWeKnow; x",
     .inverted = "tOM &amp; jERRY &Eacute;T&eacute; &lt;b&gt; &nOTanAMEwEkNOW; X"},
    {.name = "every name of the table with its semicolon stays, and only with the case it has there",
     .html = "&notin; &CounterClockwiseContourIntegral; &Aopf; &frac34; &AMP; &Amp; &xyz; &ampx;",
     .inverted = "&notin; &CounterClockwiseContourIntegral; &Aopf; &frac34; &AMP; &aMP; &XYZ; &ampX;"},
    {.name = "the old names count without their semicolon", .html = "Tail &nbsp x &eacute x &AMP &Amp &frac12 &frac1",
     .inverted = "tAIL &nbsp X &eacute X &AMP &aMP &frac12 &FRAC1"},
    {.name = "the longest old name counts, the letters after it are text",
     .html = "&notit; &ampfoo &copyright &nbspx &sup2x &notin",
     .inverted = "&notIT; &ampFOO &copyRIGHT &nbspX &sup2X &notIN"},
    {.name = "numeric references stay, with or without semicolon",
     .html = "&#x4A;&#X4a;&#74;&#74a &#x4Afab;G &#xface",
     .inverted = "&#x4A;&#X4a;&#74;&#74A &#x4Afab;g &#xface"},
    {.name = "letters that swapped would spell a reference keep their case",
     .html = "&lT; &notIN; &eACUTE x &Amp; &gT &Notin; &notINVA; &notinvA;",
     .inverted = "&lT; &notIN; &eACUTE X &aMP; &Gt &nOTIN; &notINVA; &notINVa;"},
    {.name = "what is no reference is text", .html = "AT&T &amq x &#xG &#; & b &1a;",
     .inverted = "at&t &AMQ X &#Xg &#; & B &1A;"},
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
    // Elements whose start tag switches the tokenizer: their content is text up to their own end tag.
    {.name = "a textarea holds text, not tags or comments",
     .html = "<textarea>Use <!-- to open</textarea><p>Hello</p><!-- x -->World",
     .inverted = "<textarea>uSE <!-- TO OPEN</textarea><p>hELLO</p><!-- x -->wORLD"},
    {.name = "a textarea's and a title's references stay, their end tag only in its own name",
     .html = "<TEXTAREA rows=2>A<b>&amp;&eacute</b></textareas></TextArea >Z<title>My <Page> &amp; x</title>Y",
     .inverted = "<TEXTAREA rows=2>a<B>&amp;&eacute</B></TEXTAREAS></TextArea >z<title>mY <pAGE> &amp; X</title>y"},
    {.name = "xmp shows its content as written, references too", .html = "<xmp><b>Bold</b> &amp;</xmp>X",
     .inverted = "<xmp><B>bOLD</B> &AMP;</xmp>x"},
    {.name = "content for browsers without frames, plug-ins or scripts is not shown",
     .html = "<iframe>A<b></iframe>B<noembed>C</noembed>D<noframes>E</noframes>F<noscript><p>G</p></noscript>H",
     .inverted = "<iframe>A<b></iframe>b<noembed>C</noembed>d<noframes>E</noframes>f<noscript><p>G</p></noscript>h"},
    // Scripts that write "<script>" inside "<!--".
    {.name = "a script inside a comment in a script is one script",
     .html = "<script><!--document.write(\"<script>A</script>\")--></script>B",
     .inverted = "<script><!--document.write(\"<script>A</script>\")--></script>b"},
    {.name = "after <!-- a script's end tag still ends it", .html = "<script><!-- X </script>Y",
     .inverted = "<script><!-- X </script>y"},
    {.name = "--> leaves the script's comment, inside a written script or not",
     .html = "<script><!--<script>A-->B</script>C<script><!--<script>D</script>E-->F</script>G",
     .inverted = "<script><!--<script>A-->B</script>c<script><!--<script>D</script>E-->F</script>g"},
    {.name = "<!--> in a script is no comment", .html = "<script><!-->A</script>B",
     .inverted = "<script><!-->A</script>b"},
    // Foreign content: SVG and MathML.
    {.name = "in SVG, style and script close themselves and hold no text when they do",
     .html = "<svg><style/>A<script/>B<text>C</text></svg>D",
     .inverted = "<svg><style/>a<script/>b<text>c</text></svg>d"},
    {.name = "in SVG, style and script are code, and tags in them are tags",
     .html = "<svg><style>.A { Fill: Red }</style><script>Go()</script><style>A<tspan>B</tspan></style></svg>Z",
     .inverted = "<svg><style>.A { Fill: Red }</style><script>Go()</script><style>A<tspan>b</tspan></style></svg>z"},
    {.name = "a CDATA section is text in foreign content and a bogus comment outside it",
     .html = "<svg><text><![CDATA[Raw <b> &amp;]]></text><style><![CDATA[.B{}]]></style></svg><![CDATA[X]]>Y",
     .inverted = "<svg><text><![CDATA[rAW <B> &AMP;]]></text><style><![CDATA[.B{}]]></style></svg><![CDATA[X]]>y"},
    {.name = "HTML inside foreignObject, desc and MathML's token elements",
     .html = "<svg><foreignObject><style>P<b></style>Q</foreignObject><desc><textarea>R</textarea></desc></svg>"
             "<math><mi><style>A</style></mi><mo><![CDATA[B]]></mo></math>C",
     .inverted = "<svg><foreignObject><style>P<b></style>q</foreignObject><desc><textarea>r</textarea></desc></svg>"
                 "<math><mi><style>A</style></mi><mo><![CDATA[b]]></mo></math>c"},
    {.name = "an HTML element ends foreign content, and so do </p> and </br>",
     .html = "<svg><p>A<style>B</style></svg>C<svg><style></p>D</style><math><script></br>E",
     .inverted = "<svg><p>a<style>B</style></svg>c<svg><style></p>d</style><math><script></br>e"},
    {.name = "<font> ends foreign content only with an HTML attribute",
     .html = "<svg><font>A</font><font color=red>B<style>C</style></svg>",
     .inverted = "<svg><font>a</font><font color=red>b<style>C</style></svg>"},
    {.name = "MathML's annotation-xml holds HTML when its encoding says so",
     .html = "<math><annotation-xml encoding=\"Text/HTML\"><textarea><b>X</b></textarea></annotation-xml>"
             "<annotation-xml><textarea><i>Y</i></textarea></annotation-xml></math>",
     .inverted = "<math><annotation-xml encoding=\"Text/HTML\"><textarea><B>x</B></textarea></annotation-xml>"
                 "<annotation-xml><textarea><i>y</i></textarea></annotation-xml></math>"},
    {.name = "mglyph in MathML's token elements stays MathML",
     .html = "<math><mi><mglyph><style>A<b>B</b></style></mglyph></mi></math>",
     .inverted = "<math><mi><mglyph><style>A<b>b</b></style></mglyph></mi></math>"},
    {.name = "an end tag closes the nearest open element of its name",
     .html = "<svg><g><Style>A</g>B</SVG><style>C</style>D<svg><style x=1/>E</style></svg>",
     .inverted = "<svg><g><Style>A</g>b</SVG><style>C</style>d<svg><style x=1/>E</style></svg>"},
};
// clang-format on

TEST(HtmlReader, InvertsTheTextOfThePageAndNothingElse)
{
    // Each row is run on its own, so one failing case does not hide the others.
    for (const TextCase& row : textCases) {
        // A failure message carries the row's name.
        SCOPED_TRACE(row.name);
        const Outcome outcome = Invert(Page(row.html));
        // Every text case is a well-formed page, so the reader must accept it.
        EXPECT_TRUE(outcome.accepted);
        // Comparing the whole block also checks that the header, the page around the fragment and
        // the markers are left as they were.
        EXPECT_EQ(outcome.block, Page(row.inverted));
        // Swapping case twice must give back the original bytes. This also shows that whatever was
        // left alone the first time is left alone the second time.
        EXPECT_EQ(Invert(outcome.block).block, Page(row.html)) << "inverting twice restores";
    }
}

// Unlike a TextCase, a row here is a whole block. Header faults, offsets and open constructs can
// then be tested directly.
struct BlockCase {
    const char* name;
    // The block exactly as the reader receives it, header included.
    std::string block;
    // The verdict the reader must return.
    bool accepted;
    // When the row is refused, this stays empty and is never compared.
    std::string inverted; // when accepted
};

// As a browser places a selection from a page: the SourceURL line after the offsets.
const std::string browserBlock =
    "Version:0.9\r\nStartHTML:0000000141\r\nEndHTML:0000000315\r\nStartFragment:0000000177\r\n"
    "EndFragment:0000000279\r\nSourceURL:https://Example.com/Page\r\n<html>\r\n<body>\r\n<!--StartFragment-->"
    "<p style=\"font-family:Arial\">Hello <b>World</b> &amp; <a href=\"https://Example.com/A?B=C\">Link</a></p>"
    "<!--EndFragment-->\r\n</body>\r\n</html>";
// This is browserBlock with only the letters of its shown text swapped. Its offsets still hold,
// because a case swap keeps every byte in place. The SourceURL line ends at byte 141, which is why
// StartHTML is 141.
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

// The four offset strings are copied into the header verbatim. That lets rows give malformed
// values such as "-1", "O94", "0 94" or a trailing blank, which a number format could not write.
std::string Header(const char* startHtml, const char* endHtml, const char* startFragment, const char* endFragment)
{
    // With three-character values the header is 77 bytes, so the page in the rows below begins at
    // 77.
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
    {.name = "an offset with a blank after it", .block = Header("077", "113", "94 ", "096") + page,
     .accepted = true, .inverted = Header("077", "113", "94 ", "096") + "<b>bEFORE<!--S-->aB<!--E-->aFTER</b>"},
    {.name = "a blank after the colon, as a format string with blanks writes it",
     .block = Shaped(spacedLayout, "<b>", "Bold", "</b>"), .accepted = true,
     .inverted = Shaped(spacedLayout, "<b>", "bOLD", "</b>")},
    {.name = "blanks after the values, a '+' sign, no selection as -1",
     .block = Shaped(signedLayout, "<p>", "Text", "</p>"), .accepted = true,
     .inverted = Shaped(signedLayout, "<p>", "tEXT", "</p>")},
    {.name = "other keys before the offsets", .block = Shaped(otherKeysLayout, "<i>", "It", "</i>"), .accepted = true,
     .inverted = Shaped(otherKeysLayout, "<i>", "iT", "</i>")},
    {.name = "plaintext shows the rest of the HTML as written",
     .block = Alone("A<plaintext>B</plaintext><b>C &amp;"), .accepted = true,
     .inverted = Alone("a<plaintext>b</PLAINTEXT><B>c &AMP;")},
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
    {.name = "an offset with a blank inside", .block = Header("077", "113", "0 94", "096") + page, .accepted = false},
    {.name = "a key with a blank before its colon is another key",
     .block = "Version:1.0\r\nStartHTML :077\r\nEndHTML:113\r\nStartFragment:094\r\nEndFragment:096\r\n" + page,
     .accepted = false},
    {.name = "StartFragment -1", .block = Header("077", "113", "-1", "096") + page, .accepted = false},
    {.name = "only StartSelection -1",
     .block = Shaped("Version:1.0\r\nStartHTML:%03zu\r\nEndHTML:%03zu\r\nStartFragment:%03zu\r\nEndFragment:%03zu\r\n"
                     "StartSelection:-1\r\nEndSelection:0\r\n", "", "Ab", ""),
     .accepted = false},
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
    {.name = "a textarea left open", .block = Alone("<textarea>Text</textarea"), .accepted = false},
    {.name = "a script left open in a script it writes", .block = Alone("<script><!--<script></script>"),
     .accepted = false},
    {.name = "a CDATA section left open", .block = Alone("<svg><![CDATA[x]]"), .accepted = false},
    {.name = "foreign content nested past 512 elements", .block = Alone("<svg>" + Repeated("<g>", 512)),
     .accepted = false},
    {.name = "a tag that runs past EndHTML",
     .block = Header("077", "088", "077", "088") + "<b>Text</b title='>'>", .accepted = false},
    {.name = "a script that ends past EndHTML",
     .block = Header("077", "093", "077", "093") + "<script>x=1</script>", .accepted = false},
};
// clang-format on

TEST(HtmlReader, FollowsTheHeaderAndRefusesWhatCannotBeFollowed)
{
    // Rows are checked one by one under their names, so a wrong verdict points to the case that
    // caused it.
    for (const BlockCase& row : blockCases) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = Invert(row.block);
        // An accepted block must be accepted and a refused one refused. A refused row is not
        // required to keep its bytes as they were.
        EXPECT_EQ(outcome.accepted, row.accepted);
        // Every row must keep its length, whether it is accepted or refused.
        EXPECT_EQ(outcome.block.size(), row.block.size());
        // Only accepted rows carry an expected block, so refused rows are checked on verdict and
        // length alone.
        if (row.accepted)
            EXPECT_EQ(outcome.block, row.inverted);
    }
}

// The length is a signed 32-bit number, so the reader can be handed one below zero.
TEST(HtmlReader, RefusesANegativeLength)
{
    // The array keeps its terminating zero, which EXPECT_STREQ needs to compare it as a string.
    char block[] = "Version:1.0";
    // With length -1 the reader must return false.
    EXPECT_FALSE(InvertHtmlFormatCase(block, -1));
    // The bytes must come back exactly as they were, so a negative length changes nothing in the
    // buffer.
    EXPECT_STREQ(block, "Version:1.0");
}

} // namespace
