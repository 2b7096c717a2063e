// Tests of the RTF reader: what it inverts in the shown text of a document and what it leaves, and which blocks it
// refuses, each with the exact block it gives back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rtf_case.h"

namespace {

using namespace std::string_literals;

// Pairs the reader's verdict with the bytes as it left them; the table test compares those bytes
// only for accepted rows, and their length for every row.
struct Outcome {
    bool accepted;
    // The whole block after the call, zero bytes included, since the reader changes the block in
    // place and returns only a verdict.
    std::string block;
};

// The reader's verdict and its block, read in a heap block of the exact size, where the sanitizer sees a byte
// read past its end.
Outcome Invert(const std::string& block)
{
    // Copied out of the string because a std::string always keeps one zero byte after its last
    // character, so a read one past the end would land on that zero without fault. For the "empty"
    // row the vector holds nothing, data() may be null and the length is 0, and the table expects
    // a refusal there.
    std::vector<char> bytes(block.begin(), block.end());
    // The reader takes a signed 32-bit length; every block in this file is far shorter than 2^31
    // bytes, so the cast keeps the value as it is.
    const bool accepted = InvertRtfCase(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // Built from the iterator range rather than from data() as a C string, so zeros inside the
    // block survive: several rows carry zeros in \bin data or after the last brace, and their
    // expected blocks hold them too.
    return {accepted, std::string(bytes.begin(), bytes.end())};
}

// One row of the table: a name for the trace, the block given to the reader, the verdict expected
// and, for accepted rows only, the exact block expected back.
struct Case {
    const char* name;
    std::string block;
    // False rows leave `inverted` empty; the test never compares it for them.
    bool accepted;
    std::string inverted; // when accepted
};

// Joins `times` copies of `piece`; a count of zero or less gives the empty string. Example:
// Repeat("}", 3) gives "}}}".
std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    // The count is compared before it is decremented, so the body runs exactly `times` times:
    // Repeat("{a", 300) opens 300 groups.
    while (times-- > 0)
        text += piece;
    return text;
}

// `levels` groups inside each other, each setting its own \uc and holding a \u with its stand-in and a letter.
std::string UcNest(int levels, const char* letter)
{
    return R"({\rtf1 )" + Repeat(R"({\uc1\u8364?)" + std::string(letter), levels) + Repeat("}", levels) + "}";
}

// A font table of `fonts` fonts, the last of code page 932, and that font's text.
std::string FontTable(int fonts, const char* text = "\\'82ab")
{
    // The table starts right after \rtf1 with no space, and the document group this opens is
    // closed by the last brace on the return line.
    std::string table = R"({\rtf1{\fonttbl)";
    // Fonts \f1 to \f(fonts-1) are charset 0; with \f0 added after them the table lists exactly
    // `fonts` fonts. FontTable(3) lists \f1, \f2, then \f0, and FontTable(1) lists only \f0.
    for (int font = 1; font < fonts; ++font)
        table += "{\\f" + std::to_string(font) + "\\fcharset0 Arial;}";
    // \f0 is listed last yet selected for the text, so the reader has to have kept every entry.
    // With the default text, the 1024-font row expects "\'82aB": under charset 128 the escaped
    // byte takes the plain "a" as its second byte, and only "b" is swapped.
    return table + R"({\f0\fcharset128 Gothic;}}\f0)" + text + "}";
}

// As WordPad places a selection: font and colour tables, the generator, bold and italic, a link, escapes.
const char* const wordPad =
    R"({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}{\f1\fswiss\fprq2\fcharset0 Segoe UI;}}
{\colortbl ;\red0\green0\blue255;}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\b\f0\fs22\lang9 Bold\b0  and \i Italic\i0  text\par
{\field{\*\fldinst{HYPERLINK https://Example.com/Path }}{\fldrslt{\ul\cf1\cf1\ul Example Link}}}\f0\fs22\par
Caf\'e9 costs 5\u8364? \'93Quoted\'94\f1\par
}
)";
const char* const wordPadInverted =
    R"({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}{\f1\fswiss\fprq2\fcharset0 Segoe UI;}}
{\colortbl ;\red0\green0\blue255;}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\b\f0\fs22\lang9 bOLD\b0  AND \i iTALIC\i0  TEXT\par
{\field{\*\fldinst{HYPERLINK https://Example.com/Path }}{\fldrslt{\ul\cf1\cf1\ul eXAMPLE lINK}}}\f0\fs22\par
cAF\'e9 COSTS 5\u8364? \'93qUOTED\'94\f1\par
}
)";

// As Word places one, shortened: the tables, the document's information, its own destinations behind \*.
const std::string wordHead =
    R"({\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff31507\deff0\stshfdbch31505\deflang1033)"
    R"({\fonttbl{\f0\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;})"
    R"({\f37\fbidi \fswiss\fcharset0\fprq2{\*\panose 020f0502020204030204}Calibri;}})"
    R"({\colortbl;\red0\green0\blue0;\red5\green99\blue193;}{\*\defchp \f31506\fs22 })"
    R"({\stylesheet{\ql \li0\ri0\sa160\sl259\slmult1 \f31506\fs22\lang1033 \snext0 \sqformat \spriority0 Normal;})"
    R"({\*\cs10 \additive \ssemihidden Default Paragraph Font;}}{\*\rsidtbl \rsid1188687\rsid6045913})"
    R"({\*\mmathPr\mmathFont34}{\info{\title Report}{\author Jane Doe}{\creatim\yr2024\mo5\dy1\hr10\min3}})"
    R"({\*\xmlnstbl {\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}}\paperw12240\paperh15840 )"
    R"({\*\pnseclvl1\pnucrm\pnstart1\pnindent720\pnhang {\pntxta .}}\pard\plain \ltrpar\ql \f31506\fs22 )";
// The last destinations of a Word block, each behind \* and each kept as it stands, "Normal" and
// "heading 1" included. The final brace closes the document group that wordHead opens.
const std::string wordTail =
    R"({\*\themedata 504b030414000600}{\*\colorschememapping 3c3f786d6c})"
    R"({\*\latentstyles\lsdstimax376\lsdlockeddef0{\lsdlockedexcept \lsdqformat1 Normal;\lsdqformat1 heading 1;}})"
    R"({\*\datastore 01050000}})";

// clang-format off
const Case cases[] = {
    {.name = "WordPad's selection", .block = wordPad, .accepted = true, .inverted = wordPadInverted},
    {.name = "Word's selection",
     .block = wordHead + R"({\rtlch\fcs1 \af31507 \ltrch\fcs0 \b\insrsid6045913 Hello})"
                         R"({\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid6045913  World \u8220\'93Quoted\u8221\'94})" +
              wordTail,
     .accepted = true,
     .inverted = wordHead + R"({\rtlch\fcs1 \af31507 \ltrch\fcs0 \b\insrsid6045913 hELLO})"
                            R"({\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid6045913  wORLD \u8220\'93qUOTED\u8221\'94})" +
                 wordTail},
    {.name = "control words, their parameters and the space after them stay",
     .block = R"({\rtf1\b\fs24 Bold\b0 x\li-720 y\b0z\ul-x})", .accepted = true,
     .inverted = R"({\rtf1\b\fs24 bOLD\b0 X\li-720 Y\b0Z\ul-X})"},
    {.name = "control symbols stay", .block = R"({\rtf1 \{Brace\} C:\\Path\~A\-b\_C\|d\:e})", .accepted = true,
     .inverted = R"({\rtf1 \{bRACE\} c:\\pATH\~a\-B\_c\|D\:E})"},
    {.name = "escapes stay", .block = R"({\rtf1 caf\'e9 \'C9t\'e9\'4a})", .accepted = true,
     .inverted = R"({\rtf1 CAF\'e9 \'C9T\'e9\'4a})"},
    {.name = "a \\u and its stand-in stay", .block = R"({\rtf1 \u8364?uro \u-3913 ?x\u8212-y})", .accepted = true,
     .inverted = R"({\rtf1 \u8364?URO \u-3913 ?X\u8212-Y})"},
    {.name = "\\uc in a group lasts to its end", .block = R"({\rtf1 {\uc2\u8364 abc}\u8364 cde})", .accepted = true,
     .inverted = R"({\rtf1 {\uc2\u8364 abC}\u8364 cDE})"},
    {.name = "\\uc0: no stand-in", .block = R"({\rtf1\uc0\u8364 x})", .accepted = true,
     .inverted = R"({\rtf1\uc0\u8364 X})"},
    {.name = "an escape, a symbol or a word stands in as one character",
     .block = R"({\rtf1 \u8220\'93Q \u160\~A\uc2 \u8364\b ab})", .accepted = true,
     .inverted = R"({\rtf1 \u8220\'93q \u160\~a\uc2 \u8364\b aB})"},
    {.name = "a group ends the stand-ins", .block = R"({\rtf1\uc3\u8364{x}y})", .accepted = true,
     .inverted = R"({\rtf1\uc3\u8364{X}Y})"},
    {.name = "\\bin data is skipped whole", .block = R"({\rtf1 a\bin4 abcdb\bin3 {\}x\bin2xyz\bin w})",
     .accepted = true, .inverted = R"({\rtf1 A\bin4 abcdB\bin3 {\}X\bin2xyZ\bin W})"},
    {.name = "tables, information and pictures stay",
     .block = R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1 Times New Roman;}}{\colortbl;\red255\green0\blue0;})"
              R"({\stylesheet{\s0 Normal;}{\s1 Heading 1;}}{\info{\title My Title}{\author Me}})"
              R"({\pict\pngblip\picw10 89504e470d0a1a0aFF}Shown})",
     .accepted = true,
     .inverted = R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1 Times New Roman;}}{\colortbl;\red255\green0\blue0;})"
                 R"({\stylesheet{\s0 Normal;}{\s1 Heading 1;}}{\info{\title My Title}{\author Me}})"
                 R"({\pict\pngblip\picw10 89504e470d0a1a0aFF}sHOWN})"},
    {.name = "every \\* destination stays, but \\ud",
     .block = R"({\rtf1{\*\bkmkstart Mark}Text{\*\unknown Hidden {Nested}}{\upr{Ab}{\*\ud{Cd}}}{\*\udx Hidden}})",
     .accepted = true,
     .inverted = R"({\rtf1{\*\bkmkstart Mark}tEXT{\*\unknown Hidden {Nested}}{\upr{aB}{\*\ud{cD}}}{\*\udx Hidden}})"},
    {.name = "a field's result is shown, its instruction not",
     .block = R"({\rtf1{\field{\*\fldinst{HYPERLINK "http://A.com/B"}}{\fldrslt{\ul Link}}})"
              R"({\field{\fldinst PAGE}{\fldrslt 1 Page}}})",
     .accepted = true,
     .inverted = R"({\rtf1{\field{\*\fldinst{HYPERLINK "http://A.com/B"}}{\fldrslt{\ul lINK}}})"
                 R"({\field{\fldinst PAGE}{\fldrslt 1 pAGE}}})"},
    {.name = "an object stays, with its result", .block = R"({\rtf1{\object\objemb{\*\objclass Paint.Picture})"
                                                         R"({\*\objdata 0105ab}{\result{\pict ff}}}Text})",
     .accepted = true, .inverted = R"({\rtf1{\object\objemb{\*\objclass Paint.Picture})"
                                   R"({\*\objdata 0105ab}{\result{\pict ff}}}tEXT})"},
    {.name = "headers and footers are shown", .block = R"({\rtf1{\header Top}{\footer Bottom}Body})",
     .accepted = true, .inverted = R"({\rtf1{\header tOP}{\footer bOTTOM}bODY})"},
    {.name = "line breaks in the block are not text", .block = "{\\rtf1 a\r\nb\\par\r\nc\\\r\nd}", .accepted = true,
     .inverted = "{\\rtf1 A\r\nB\\par\r\nC\\\r\nD}"},
    {.name = "what follows the last brace stays", .block = R"({\rtf1 a}Tail}{x)", .accepted = true,
     .inverted = R"({\rtf1 A}Tail}{x)"},
    {.name = "groups nest as deep as they like",
     .block = R"({\rtf1 )" + Repeat("{a", 300) + Repeat("}", 300) + "}", .accepted = true,
     .inverted = R"({\rtf1 )" + Repeat("{A", 300) + Repeat("}", 300) + "}"},
    {.name = "31 nested groups with their own \\uc", .block = UcNest(31, "x"), .accepted = true,
     .inverted = UcNest(31, "X")},
    {.name = "as many fonts as the reader holds", .block = FontTable(1024), .accepted = true,
     .inverted = FontTable(1024, "\\'82aB")},
    // Double-byte code pages: the second byte of a character is never a letter.
    {.name = "code page 932: lead bytes take the next byte",
     .block = "{\\rtf1\\ansi\\ansicpg932 a\x83\x41" "b\x83\x61" "c\x9F\x7A" "d\xE0\x5A" "e\xFC\x61}",
     .accepted = true,
     .inverted = "{\\rtf1\\ansi\\ansicpg932 A\x83\x41" "B\x83\x61" "C\x9F\x7A" "D\xE0\x5A" "E\xFC\x61}"},
    {.name = "code page 932: half-width katakana stand alone",
     .block = "{\\rtf1\\ansicpg932 \xA1" "a\xB1" "a\xDF" "b\x80" "c\xFD" "d}", .accepted = true,
     .inverted = "{\\rtf1\\ansicpg932 \xA1" "A\xB1" "A\xDF" "B\x80" "C\xFD" "D}"},
    {.name = "code page 936: lead bytes 0x81-0xFE",
     .block = "{\\rtf1\\ansicpg936 \x81" "a\xB1" "a\xFE" "bc\x80" "d\xFF" "e}", .accepted = true,
     .inverted = "{\\rtf1\\ansicpg936 \x81" "a\xB1" "a\xFE" "bC\x80" "D\xFF" "E}"},
    {.name = "code pages 949 and 950 too",
     .block = "{\\rtf1\\ansicpg949 \xB1" "ab{\\ansicpg950 \xA4" "ab}}", .accepted = true,
     .inverted = "{\\rtf1\\ansicpg949 \xB1" "aB{\\ansicpg950 \xA4" "aB}}"},
    {.name = "a backslash after a lead byte is its second byte",
     .block = "{\\rtf1\\ansicpg932 \x83\\b}", .accepted = true, .inverted = "{\\rtf1\\ansicpg932 \x83\\B}"},
    {.name = "single-byte code page: high bytes stand alone",
     .block = "{\\rtf1\\ansicpg1252 \x83" "a\xFE" "b}", .accepted = true,
     .inverted = "{\\rtf1\\ansicpg1252 \x83" "A\xFE" "B}"},
    {.name = "an escaped lead byte takes a plain second byte",
     .block = R"({\rtf1\ansicpg932 \'83a b\'83\'41c\'83\par d\'82{e}})", .accepted = true,
     .inverted = R"({\rtf1\ansicpg932 \'83a B\'83\'41C\'83\par D\'82{E}})"},
    {.name = "a double-byte stand-in counts both bytes",
     .block = "{\\rtf1\\ansicpg932\\uc2 \\u12450\x83\x41" "b\\uc1 \\u12450\x83\x41" "c}", .accepted = true,
     .inverted = "{\\rtf1\\ansicpg932\\uc2 \\u12450\x83\x41" "B\\uc1 \\u12450\x83\x41" "C}"},
    // Destinations a reader shows, behind \* as writers put them, and what inside them stays hidden.
    {.name = "pandoc's and LibreOffice's footnote behind \\*",
     .block = R"({\rtf1 Body{\super\chftn}{\*\footnote\chftn\~\plain\pard\plain The Note.{\*\bkmkstart N1}}End})",
     .accepted = true,
     .inverted = R"({\rtf1 bODY{\super\chftn}{\*\footnote\chftn\~\plain\pard\plain tHE nOTE.{\*\bkmkstart N1}}eND})"},
    {.name = "AbiWord's field result behind \\*",
     .block = R"({\rtf1{\field{\*\fldinst {\f0 HYPERLINK "https://Example.com/A"}}{\*\fldrslt{\s28\f0{\*\listtag0})"
              R"(Link Text}}}})",
     .accepted = true,
     .inverted = R"({\rtf1{\field{\*\fldinst {\f0 HYPERLINK "https://Example.com/A"}}{\*\fldrslt{\s28\f0{\*\listtag0})"
                 R"(lINK tEXT}}}})"},
    {.name = "LibreOffice's text box: the shape's properties and picture stay, its text is shown",
     .block = R"({\rtf1{\shp{\*\shpinst\shpleft1472{\sp{\sn shapeType}{\sv 202}}{\sp{\sn pib}{\sv {\pict\wmetafile8 )"
              R"(0aFF}}}{\shptxt\pard\f5 Box Text\par}}}After})",
     .accepted = true,
     .inverted = R"({\rtf1{\shp{\*\shpinst\shpleft1472{\sp{\sn shapeType}{\sv 202}}{\sp{\sn pib}{\sv {\pict\wmetafile8 )"
                 R"(0aFF}}}{\shptxt\pard\f5 bOX tEXT\par}}}aFTER})"},
    {.name = "Word's comment: its text is shown, its author and date not",
     .block = R"({\rtf1 Text{\*\atnid JD}{\*\atnauthor Jane Doe}\chatn{\*\annotation{\*\atndate 1}\pard Comment}})",
     .accepted = true,
     .inverted = R"({\rtf1 tEXT{\*\atnid JD}{\*\atnauthor Jane Doe}\chatn{\*\annotation{\*\atndate 1}\pard cOMMENT}})"},
    {.name = "a shown destination inside a hidden one stays",
     .block = R"({\rtf1{\*\pgdsctbl{\pgdsc0{\header Top}}}{\info{\*\footnote Note}}{\* Text}{\*{\b Bold}}x})",
     .accepted = true,
     .inverted = R"({\rtf1{\*\pgdsctbl{\pgdsc0{\header Top}}}{\info{\*\footnote Note}}{\* Text}{\*{\b Bold}}X})"},
    // Double-byte characters in the current font's code page, escaped or raw, one stream.
    {.name = "Wine's RichEdit in a Japanese locale",
     .block = "{\\rtf1\\ansi\\ansicpg932\\deff0\\deftab720{\\fonttbl{\\f0\\fcharset128 System;}}\r\n"
              "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
              R"(\viewkind4\uc1\pard\f0\fs20 \'83\'8bName \'92\'86\'95\'b6ABC\par})",
     .accepted = true,
     .inverted = "{\\rtf1\\ansi\\ansicpg932\\deff0\\deftab720{\\fonttbl{\\f0\\fcharset128 System;}}\r\n"
                 "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
                 R"(\viewkind4\uc1\pard\f0\fs20 \'83\'8bnAME \'92\'86\'95\'b6abc\par})"},
    {.name = "code page 936: an escaped second byte in the lead range",
     .block = R"({\rtf1\ansi\ansicpg936 \'d6\'d0\'ce\'c4ABC})", .accepted = true,
     .inverted = R"({\rtf1\ansi\ansicpg936 \'d6\'d0\'ce\'c4abc})"},
    {.name = "code pages 949 and 950: an escaped second byte in the lead range",
     .block = R"({\rtf1\ansicpg949 \'c7\'d1\'b1\'dbKorean{\ansicpg950 \'a4\'a4\'a4\'e5Chinese}})", .accepted = true,
     .inverted = R"({\rtf1\ansicpg949 \'c7\'d1\'b1\'dbkOREAN{\ansicpg950 \'a4\'a4\'a4\'e5cHINESE}})"},
    {.name = "a charset 0 font in a code page 932 document is single-byte",
     .block = R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset128 MS Mincho;}{\f1\fcharset0 Arial;}})"
              R"(\f1 na\'efve \'e9t\'e9 Caf\'e9})",
     .accepted = true,
     .inverted = R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset128 MS Mincho;}{\f1\fcharset0 Arial;}})"
                 R"(\f1 NA\'efVE \'e9T\'e9 cAF\'e9})"},
    {.name = "a charset 128 font without \\ansicpg, \\deff its default",
     .block = R"({\rtf1\ansi\deff1{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset128 Gothic;}}\'83Ab{\f0 \'83Ab}\'83Ab})",
     .accepted = true,
     .inverted = R"({\rtf1\ansi\deff1{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset128 Gothic;}}\'83AB{\f0 \'83aB}\'83AB})"},
    {.name = "the font lasts to the end of its group",
     .block = R"({\rtf1{\fonttbl{\f0\fcharset134 SimSun;}{\f1\fcharset0 Arial;}}\f1 {\f0 \'b0A}\'b0A})", .accepted = true,
     .inverted = R"({\rtf1{\fonttbl{\f0\fcharset134 SimSun;}{\f1\fcharset0 Arial;}}\f1 {\f0 \'b0A}\'b0a})"},
    {.name = "\\cpg wins over the charset; charsets 1 and 255 follow \\ansicpg; Johab's lead bytes",
     .block = R"({\rtf1\ansicpg950{\fonttbl{\f0\fcharset128\cpg1252 A;}{\f1\cpg936\fcharset0 B;}{\f2\fcharset1 C;})"
              R"({\f3\fcharset255 D;}{\f4\fcharset130 Johab;}}\f0\'81a\f1\'81a\f2\'81a\f3\'81a\f4\'84a\'d4a\'d8a})",
     .accepted = true,
     .inverted = R"({\rtf1\ansicpg950{\fonttbl{\f0\fcharset128\cpg1252 A;}{\f1\cpg936\fcharset0 B;}{\f2\fcharset1 C;})"
                 R"({\f3\fcharset255 D;}{\f4\fcharset130 Johab;}}\f0\'81A\f1\'81a\f2\'81a\f3\'81a\f4\'84a\'d4A\'d8a})"},
    {.name = "a font table without groups", .block = R"({\rtf1{\fonttbl\f0\fcharset128 Mincho;\f1\fcharset0 Arial;})"
                                                     R"(\f0\'83a\f1\'83a})",
     .accepted = true, .inverted = R"({\rtf1{\fonttbl\f0\fcharset128 Mincho;\f1\fcharset0 Arial;}\f0\'83a\f1\'83A})"},
    {.name = "a font the table does not list follows \\ansicpg", .block = R"({\rtf1\ansicpg932\f9\'83a})",
     .accepted = true, .inverted = R"({\rtf1\ansicpg932\f9\'83a})"},
    {.name = "first and second bytes pair across line breaks, raw with escaped, not across words or groups",
     .block = "{\\rtf1\\ansicpg932 \\'83\r\n\\'8bName \x83\\'8bName \\'83\\b Ab\\'83{Ab}\\'83\\~Ab}", .accepted = true,
     .inverted = "{\\rtf1\\ansicpg932 \\'83\r\n\\'8bnAME \x83\\'8bnAME \\'83\\b aB\\'83{aB}\\'83\\~aB}"},
    {.name = "a double-byte stand-in for \\u",
     .block = R"({\rtf1\ansicpg932\uc2 \u12523\'83\'8bName\uc1 \u12523?Name})", .accepted = true,
     .inverted = R"({\rtf1\ansicpg932\uc2 \u12523\'83\'8bnAME\uc1 \u12523?nAME})"},
    // The text ends at its first zero outside \bin data.
    {.name = "\\bin data may hold zeros", .block = "{\\rtf1 {\\pict\\wmetafile8\\bin4 \0A\0B}tEXT}"s,
     .accepted = true, .inverted = "{\\rtf1 {\\pict\\wmetafile8\\bin4 \0A\0B}Text}"s},
    {.name = "what follows a zero after the last brace stays", .block = "{\\rtf1 a}\r\n\0\0Junk}"s,
     .accepted = true, .inverted = "{\\rtf1 A}\r\n\0\0Junk}"s},
    // Refused.
    {.name = "a zero in an open group", .block = "{\\rtf1 {\\b x\0}}"s, .accepted = false},
    {.name = "a zero after a backslash", .block = "{\\rtf1 x\\\0}"s, .accepted = false},
    {.name = "a zero after a first byte", .block = "{\\rtf1\\ansicpg932 \x83\0}"s, .accepted = false},
    {.name = "a zero in an escape", .block = "{\\rtf1 \\'4\0}"s, .accepted = false},
    {.name = "more fonts than the reader holds", .block = FontTable(1025), .accepted = false},
    {.name = "not RTF", .block = "Hello", .accepted = false},
    {.name = "empty", .block = "", .accepted = false},
    {.name = "a space before {\\rtf", .block = R"( {\rtf1 x})", .accepted = false},
    {.name = "{\\RTF in capitals", .block = R"({\RTF1 x})", .accepted = false},
    {.name = "only the opening", .block = R"({\rtf)", .accepted = false},
    {.name = "a group left open", .block = R"({\rtf1 {\b x})", .accepted = false},
    {.name = "the document's group left open", .block = R"({\rtf1 {\b x}y)", .accepted = false},
    {.name = "a backslash at the end", .block = R"({\rtf1 x\)", .accepted = false},
    {.name = "\\bin past the end", .block = R"({\rtf1 \bin10 abc})", .accepted = false},
    {.name = "\\bin that eats the last brace", .block = R"({\rtf1 \bin1 })", .accepted = false},
    {.name = "\\bin beyond 32 bits", .block = R"({\rtf1 \bin4294967297 x})", .accepted = false},
    {.name = "negative \\bin", .block = R"({\rtf1 \bin-1 x})", .accepted = false},
    {.name = "an escape with one digit", .block = R"({\rtf1 \'4})", .accepted = false},
    {.name = "an escape without digits", .block = R"({\rtf1 \'zz})", .accepted = false},
    {.name = "an escape at the end", .block = R"({\rtf1 \'4)", .accepted = false},
    {.name = "negative \\uc", .block = R"({\rtf1\uc-1 x})", .accepted = false},
    {.name = "\\uc without its number", .block = R"({\rtf1\uc x})", .accepted = false},
    {.name = "32 nested groups with their own \\uc", .block = UcNest(32, "x"), .accepted = false},
    {.name = "32 nested groups with their own font", .block = R"({\rtf1 )" + Repeat(R"({\f1 a)", 32) + Repeat("}", 33),
     .accepted = false},
    {.name = "a lead byte that takes the last brace", .block = "{\\rtf1\\ansicpg932 \x83}", .accepted = false},
};
// clang-format on

TEST(RtfReader, InvertsTheShownTextAndRefusesWhatCannotBeFollowed)
{
    // Each row is run on its own copy of its block, and SCOPED_TRACE labels any failure with the
    // row's name.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = Invert(row.block);
        EXPECT_EQ(outcome.accepted, row.accepted);
        // The call gets no room to grow or shrink the block, so its length must come back as it
        // went in; this is checked for refused rows too.
        EXPECT_EQ(outcome.block.size(), row.block.size());
        if (row.accepted) {
            EXPECT_EQ(outcome.block, row.inverted);
            // Inverting the output must give the input back. That holds only if the reader picks
            // the same bytes as shown text in the swapped block, so which bytes count as text must
            // not depend on the case of letters. Example: "Bold" becomes "bOLD" and back.
            EXPECT_EQ(Invert(outcome.block).block, row.block) << "inverting twice restores";
        }
    }
}

// Every destination that holds no shown text, written without \*, as older programs write some of them.
TEST(RtfReader, LeavesEveryHiddenDestination)
{
    // Each name is tried without \*, in two groups of one block.
    for (const char* name :
         {"fonttbl",   "colortbl",           "stylesheet",        "info",      "pict",    "fldinst",   "object",
          "objdata",   "listtable",          "listoverridetable", "revtbl",    "rsidtbl", "generator", "xmlnstbl",
          "themedata", "colorschememapping", "latentstyles",      "datastore", "filetbl", "sp",        "sn",
          "sv"}) {
        SCOPED_TRACE(name);
        const std::string word = std::string("\\") + name;
        // For "info" the block is {\rtf1 {\info Hidden {\b Nested}}Shown{\infox Not}}. The first
        // group stays whole, nested group included. "\infox" is a different control word, so its
        // "Not" is shown text; this checks that the reader matches the whole word and not a
        // prefix.
        const Outcome outcome = Invert("{\\rtf1 {" + word + " Hidden {\\b Nested}}Shown{" + word + "x Not}}");
        EXPECT_TRUE(outcome.accepted);
        // Only "Shown" between the groups and "Not" in the lookalike group change case.
        EXPECT_EQ(outcome.block, "{\\rtf1 {" + word + " Hidden {\\b Nested}}sHOWN{" + word + "x nOT}}");
    }
}

// Every destination whose text a reader shows, with and without \* before it.
TEST(RtfReader, InvertsEveryShownDestination)
{
    // Each name is written twice, once behind \* and once bare; both forms must be read as shown
    // text.
    for (const char* name : {"footnote", "fldrslt", "shpinst", "shptxt", "header", "headerl", "headerr", "headerf",
                             "footer", "footerl", "footerr", "footerf", "annotation", "ud"}) {
        SCOPED_TRACE(name);
        const std::string word = std::string("\\") + name;
        // For "header" the block is {\rtf1 {\*\header Shown {\b Nested}}{\header Shown}}. The
        // nested group inside the shown destination is shown too, so "Nested" becomes "nESTED".
        const Outcome outcome = Invert("{\\rtf1 {\\*" + word + " Shown {\\b Nested}}{" + word + " Shown}}");
        EXPECT_TRUE(outcome.accepted);
        EXPECT_EQ(outcome.block, "{\\rtf1 {\\*" + word + " sHOWN {\\b nESTED}}{" + word + " sHOWN}}");
    }
}

// No block has a negative length, so the reader must refuse one without touching the buffer.
TEST(RtfReader, RefusesANegativeLength)
{
    // A real, zero-terminated RTF block: only the length makes it one to refuse.
    char block[] = "{\\rtf1 x}";
    EXPECT_FALSE(InvertRtfCase(block, -1));
    // The block is zero-terminated, so a C-string compare shows the refused call changed nothing.
    EXPECT_STREQ(block, "{\\rtf1 x}");
}

} // namespace
