// Tests of reading and writing the clipboard text against the simulated desktop: what ends up on the
// clipboard, that it is always closed again, that every block is placed or freed, and how each platform
// failure is answered.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clipboard/clipboard_text.h"
#include "standin/desktop_control.h"

namespace {

// The program's window, as Windows requires a live one (or none) to open the clipboard.
HWND owner = nullptr;

void FreshDesktop()
{
    ResetDesktop();
    owner = CreateOwnerWindow();
}

// Nothing the reader or writer leaves behind: the clipboard closed, no block locked, every block of the
// program's own placed or freed, and none freed that was not the program's.
void ExpectNothingLeftBehind(const std::string& where)
{
    EXPECT_FALSE(ClipboardIsOpen()) << where << ": the clipboard was left open";
    EXPECT_EQ(LockedBlocks(), 0) << where << ": a block was left locked";
    EXPECT_EQ(LeakedBlocks(), 0) << where << ": a block was neither placed nor freed";
    EXPECT_EQ(BadFrees(), 0) << where << ": a block was freed that was not the program's";
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { FreshDesktop(); }
    void TearDown() override
    {
        ExpectNothingLeftBehind("at the end");
        ResetDesktop();
    }
};

// UTF-16 units as the clipboard keeps them, little-endian.
std::string Utf16(const std::u16string& units)
{
    std::string bytes;
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A UTF-16 text and its terminating zero unit.
std::string WideBlock(const std::u16string& units)
{
    return Utf16(units) + std::string(2, '\0');
}

std::string LocaleBlock(LCID locale)
{
    return std::string(reinterpret_cast<const char*>(&locale), sizeof locale);
}

// The text's bytes before its terminator: ANSI bytes, or UTF-16 units as Utf16 spells them.
std::string Bytes(const ClipboardText& text)
{
    const std::size_t unitSize = text.source.form == TextForm::Wide ? 2 : 1;
    return std::string(static_cast<const char*>(text.units), static_cast<std::size_t>(text.length) * unitSize);
}

// What the reader copies, unchanged, or "(null)"; the block is freed again.
std::string Read()
{
    ClipboardText text = ReadClipboardText(owner, CopyCase::Unchanged);
    const std::string read = text.block ? Bytes(text) : std::string("(null)");
    DiscardClipboardText(text);
    return read;
}

// A text the program made itself rather than read: no sequence number.
ClipboardText MadeText(const std::string& bytes, TextForm form = TextForm::Ansi, LCID locale = 0x409)
{
    ClipboardText text = {};
    const std::size_t unitSize = form == TextForm::Wide ? 2 : 1;
    text.block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + unitSize);
    text.units = GlobalLock(text.block);
    std::memcpy(text.units, bytes.data(), bytes.size());
    std::memset(static_cast<char*>(text.units) + bytes.size(), 0, unitSize);
    text.length = static_cast<std::int32_t>(bytes.size() / unitSize);
    text.source.form = form;
    text.source.locale = locale;
    return text;
}

int Write(const std::string& bytes, HWND writer, TextForm form = TextForm::Ansi, LCID locale = 0x409)
{
    ClipboardText text = MadeText(bytes, form, locale);
    return WriteClipboardText(text, writer);
}

std::string Calls()
{
    std::string joined;
    for (const std::string& call : CallLog())
        joined += call + " ";
    return joined;
}

TEST_F(Clipboard, ReadsTextUpToItsFirstZero)
{
    const struct {
        const char* name;
        std::string block;
        std::string text;
    } table[] = {
        {"plain", std::string("tHE qUICK\0", 10), "tHE qUICK"},
        {"empty text", std::string("\0", 1), ""},
        {"zero inside", std::string("ab\0cd\0", 6), "ab"},
        {"block larger than its text", std::string("xy\0\0\0\0\0\0", 8), "xy"},
        {"no zero within the block", "unterminated", "unterminated"},
        // A discarded block has size 0 and cannot be locked.
        {"block of size zero", "", "(null)"},
        {"bytes from 0x80 up", std::string("\x80\xDF\xFF\0", 4), "\x80\xDF\xFF"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, row.block);
        EXPECT_EQ(Read(), row.text);
        ExpectNothingLeftBehind(row.name);
        EXPECT_EQ(ClipboardBlock(CF_TEXT), row.block) << "reading changed the clipboard";
    }
}

// The reader's block ends in a zero after the text, whether the clipboard's block had one or not.
TEST_F(Clipboard, ReadBlockIsTerminated)
{
    PutClipboardBlock(CF_TEXT, "unterminated");
    ClipboardText text = ReadClipboardText(owner, CopyCase::Unchanged);
    ASSERT_NE(text.block, nullptr);
    EXPECT_EQ(GlobalSize(text.block), SIZE_T{13});
    EXPECT_EQ(static_cast<const char*>(text.units)[12], 0);
    DiscardClipboardText(text);
}

struct Placement {
    UINT format;
    std::string bytes;
};

// The text is read in the form the copying program placed first, which Windows lists first: that form holds what
// the user copied, the others are what Windows derives from it. A byte form placed first gives way only to a
// Unicode text the program placed beside it that holds more; bytes whose code page the system cannot describe
// are not read at all, since their double-byte characters could not be kept whole.
TEST_F(Clipboard, ReadsTheFormTheCopyingProgramPlaced)
{
    const std::string boxedOem = "\xC9\xCD\xBB tEXT \xB3 cAF\x90 \xC8\xCD\xBC";
    const struct {
        const char* name;
        std::vector<Placement> placed;
        LCID system = 0x409;
        TextForm form;
        std::string text; // "(null)": nothing is read
        LCID locale = 0x409;
        UINT codePage = 1252;
        // Whether the system is asked to convert at all: to compare the Unicode text with the bytes, or to count
        // the bytes it makes in a double-byte code page for the question.
        bool converts = false;
        bool failConversion = false;
    } table[] = {
        {.name = "Unicode that 1252 holds",
         .placed = {{CF_UNICODETEXT, WideBlock(u"tH\u00E9")}},
         .form = TextForm::Wide,
         .text = Utf16(u"tH\u00E9")},
        {.name = "kanji, emoji and Omega on 1252",
         .placed = {{CF_UNICODETEXT, WideBlock(u"\u65E5\u672C tEXT \U0001F600 \u03A9")}},
         .form = TextForm::Wide,
         .text = Utf16(u"\u65E5\u672C tEXT \U0001F600 \u03A9")},
        {.name = "Japanese locale on a 1252 system",
         .placed = {{CF_UNICODETEXT, WideBlock(u"\u30A2\u30A4\u30A6 tHE")}, {CF_LOCALE, LocaleBlock(0x411)}},
         .form = TextForm::Wide,
         .text = Utf16(u"\u30A2\u30A4\u30A6 tHE"),
         .locale = 0x411,
         .codePage = 932,
         .converts = true},
        // Its ANSI form is UTF-8 of the placing program's own making; it is not what the user copied.
        {.name = "Unicode placed first, UTF-8 in its ANSI text",
         .placed = {{CF_UNICODETEXT, WideBlock(u"Stra\u00DFe tEXT")},
                    {CF_TEXT,
                     std::string("Stra\xC3\x9F"
                                 "e tEXT\0",
                                 13)}},
         .form = TextForm::Wide,
         .text = Utf16(u"Stra\u00DFe tEXT")},
        {.name = "empty Unicode text",
         .placed = {{CF_UNICODETEXT, Utf16(std::u16string(1, u'\0'))}},
         .form = TextForm::Wide,
         .text = ""},
        // A Unicode text listed last may be the one Windows derives: it is compared, and is the same.
        {.name = "ANSI placed alone",
         .placed = {{CF_TEXT, std::string("tHE?\0", 5)}},
         .form = TextForm::Ansi,
         .text = "tHE?",
         .converts = true},
        // ... or one the program placed after everything else, which holds more than the bytes.
        {.name = "OEM, ANSI, locale, then a Unicode text with kanji",
         .placed = {{CF_OEMTEXT, std::string("?? tEXT\0", 8)},
                    {CF_TEXT, std::string("?? tEXT\0", 8)},
                    {CF_LOCALE, LocaleBlock(0x409)},
                    {CF_UNICODETEXT, WideBlock(u"\u65E5\u672C tEXT")}},
         .form = TextForm::Wide,
         .text = Utf16(u"\u65E5\u672C tEXT"),
         .converts = true},
        // 0xEEF9 is NEC's copy of the sign "¬", which Windows writes back as 0x81CA: the Unicode text it derives
        // reads back as other bytes, and is still no reason to leave them.
        {.name = "ANSI in 932 whose derived Unicode text reads back to other bytes",
         .placed = {{CF_TEXT, std::string("\xEE\xF9 tEXT\0", 8)}, {CF_LOCALE, LocaleBlock(0x411)}},
         .form = TextForm::Ansi,
         .text = "\xEE\xF9 tEXT",
         .locale = 0x411,
         .codePage = 932,
         .converts = true},
        {.name = "ANSI placed first, a Unicode text with kanji beside",
         .placed = {{CF_TEXT, std::string("?? tEXT\0", 8)}, {CF_UNICODETEXT, WideBlock(u"\u65E5\u672C tEXT")}},
         .form = TextForm::Wide,
         .text = Utf16(u"\u65E5\u672C tEXT"),
         .converts = true},
        {.name = "ANSI placed first, the same text in Unicode beside",
         .placed = {{CF_TEXT, std::string("Stra\xDF tEXT\0", 11)}, {CF_UNICODETEXT, WideBlock(u"Stra\u00DF tEXT")}},
         .form = TextForm::Ansi,
         .text = "Stra\xDF tEXT",
         .converts = true},
        // Both the size and "?" stand-ins agree; only the bytes tell that the Unicode text has Omega where 1252
        // would have a look-alike.
        {.name = "ANSI placed first with a look-alike, Unicode beside",
         .placed = {{CF_TEXT, std::string("O tEXT\0", 7)}, {CF_UNICODETEXT, WideBlock(u"\u03A9 tEXT")}},
         .form = TextForm::Wide,
         .text = Utf16(u"\u03A9 tEXT"),
         .converts = true},
        {.name = "ANSI placed first, UTF-8 bytes, Unicode beside",
         .placed = {{CF_TEXT, std::string("Stra\xC3\x9F tEXT\0", 12)}, {CF_UNICODETEXT, WideBlock(u"Stra\u00DF tEXT")}},
         .form = TextForm::Wide,
         .text = Utf16(u"Stra\u00DF tEXT"),
         .converts = true},
        // A comparison that cannot be made cannot vouch for the bytes; the Unicode text loses nothing.
        {.name = "ANSI placed first, Unicode beside, conversion fails",
         .placed = {{CF_TEXT, std::string("tEXT\0", 5)}, {CF_UNICODETEXT, WideBlock(u"tEXT")}},
         .form = TextForm::Wide,
         .text = Utf16(u"tEXT"),
         .converts = true,
         .failConversion = true},
        {.name = "OEM text of a console program",
         .placed = {{CF_OEMTEXT, boxedOem + '\0'}},
         .form = TextForm::Oem,
         .text = boxedOem,
         .codePage = 437,
         .converts = true},
        {.name = "OEM text with a German locale",
         .placed = {{CF_OEMTEXT, boxedOem + '\0'}, {CF_LOCALE, LocaleBlock(0x407)}},
         .form = TextForm::Oem,
         .text = boxedOem,
         .locale = 0x407,
         .codePage = 850,
         .converts = true},
        {.name = "ANSI text in a code page the system cannot describe",
         .placed = {{CF_TEXT, std::string("\x83\x41 bc\0", 6)}, {CF_LOCALE, LocaleBlock(0x804)}},
         .form = TextForm::Ansi,
         .text = "(null)"},
        {.name = "the same with a Unicode text placed beside",
         .placed = {{CF_TEXT, std::string("\x83\x41 bc\0", 6)},
                    {CF_UNICODETEXT, WideBlock(u"\u6587 bc")},
                    {CF_LOCALE, LocaleBlock(0x804)}},
         .form = TextForm::Wide,
         .text = Utf16(u"\u6587 bc"),
         .locale = 0x804,
         .codePage = 936,
         .converts = true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        FreshDesktop();
        SetSystemLocale(row.system);
        for (const Placement& placement : row.placed)
            PutClipboardBlock(placement.format, placement.bytes);
        if (row.failConversion)
            FailNext(FailingCall::MultiByteToWideChar);
        ClipboardText text = ReadClipboardText(owner, CopyCase::Unchanged);
        EXPECT_EQ(Calls().find("WideChar") != std::string::npos, row.converts);
        if (text.block == nullptr) {
            EXPECT_EQ("(null)", row.text);
            continue;
        }
        EXPECT_EQ(text.source.form, row.form);
        EXPECT_EQ(Bytes(text), row.text);
        EXPECT_EQ(text.source.locale, row.locale);
        EXPECT_EQ(text.source.codePage, row.codePage);
        DiscardClipboardText(text);
        ExpectNothingLeftBehind(row.name);
    }
}

// The lead bytes are the text's code page's, the locale's: in 932 the byte after 0x83 is part of a character.
TEST_F(Clipboard, LeadBytesComeFromTheLocalesCodePage)
{
    const struct {
        const char* name;
        LCID system;
        LCID locale;
        bool doubleByte;
    } table[] = {
        {"Japanese text on a Western system", 0x409, 0x411, true},
        {"Western text on a Japanese system", 0x411, 0x409, false},
        {"Japanese text on a Japanese system", 0x411, 0x411, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        FreshDesktop();
        SetSystemLocale(row.system);
        PutClipboardBlock(CF_TEXT, std::string("\x83\x41 bc\0", 6));
        PutClipboardBlock(CF_LOCALE, LocaleBlock(row.locale));
        ClipboardText text = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
        EXPECT_NE(text.block, nullptr);
        if (text.block == nullptr)
            continue;
        EXPECT_EQ(text.source.kind, row.doubleByte ? CodePageKind::DoubleByte : CodePageKind::SingleByte);
        EXPECT_EQ(Bytes(text), row.doubleByte ? "\x83\x41 BC" : "\x83\x61 BC");
        DiscardClipboardText(text);
    }
}

// A locale that cannot be read leaves the text's code page unknown: the katakana's trail byte 0x41 read in the
// system's 1252 would be an A. Nothing is read, whichever form holds the text; the clipboard stays as it was.
TEST_F(Clipboard, LocaleThatCannotBeReadLeavesTheText)
{
    const Placement ansi = {CF_TEXT, std::string("\x83\x41 bc\0", 6)};
    const Placement unicode = {CF_UNICODETEXT, WideBlock(u"\u30A2 bc")};
    for (const Placement& text : {ansi, unicode}) {
        for (FailingCall call : {FailingCall::GetClipboardData, FailingCall::GlobalSize, FailingCall::GlobalLock}) {
            FreshDesktop();
            SetSystemLocale(0x407);
            PutClipboardBlock(text.format, text.bytes);
            PutClipboardBlock(CF_LOCALE, LocaleBlock(0x411));
            FailNext(call, CF_LOCALE);
            EXPECT_EQ(Read(), "(null)") << Calls();
            EXPECT_EQ(ClipboardBlock(text.format), text.bytes);
        }
    }
}

// The run's question is about the ANSI bytes the clipboard offers, in either form; such a text is copied unchanged
// for the run to invert after a Yes, and any other is inverted while it is copied.
TEST_F(Clipboard, CopyInvertsUnlessTheTextIsMostlyLowercase)
{
    const struct {
        const char* name;
        Placement placed;
        bool mostlyLowercase;
        bool inverted;
        std::string text;
        LCID locale = 0;
    } table[] = {
        {"mostly capitals", {CF_TEXT, std::string("tHE qUICK\0", 10)}, false, true, "The Quick"},
        {"mostly lowercase", {CF_TEXT, std::string("Hello world\0", 12)}, true, false, "Hello world"},
        {"exactly half", {CF_TEXT, std::string("abCD\0", 5)}, false, true, "ABcd"},
        {"Unicode, mostly capitals",
         {CF_UNICODETEXT, WideBlock(u"\U0001F600 tHE")},
         false,
         true,
         Utf16(u"\U0001F600 The")},
        // "?? Hello world" in ANSI: 9 small letters of 14 bytes.
        {"Unicode, mostly lowercase",
         {CF_UNICODETEXT, WideBlock(u"\U0001F600 Hello world")},
         true,
         false,
         Utf16(u"\U0001F600 Hello world")},
        // Counted without the ANSI form: in a single-byte code page each unit is a byte, so "? abc" with the
        // emoji's two units has 3 small letters of 6.
        {"Unicode, a unit a byte in 1252",
         {CF_UNICODETEXT, WideBlock(u"\U0001F600 abc")},
         false,
         true,
         Utf16(u"\U0001F600 ABC")},
        // In 932 each katakana is two bytes: 3 small letters of 7 bytes (of 5 units).
        {"Unicode, counted in the bytes of 932",
         {CF_UNICODETEXT, WideBlock(u"\u30A2\u30A2abc")},
         false,
         true,
         Utf16(u"\u30A2\u30A2ABC"),
         0x411},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        FreshDesktop();
        PutClipboardBlock(row.placed.format, row.placed.bytes);
        if (row.locale)
            PutClipboardBlock(CF_LOCALE, LocaleBlock(row.locale));
        ClipboardText text = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
        EXPECT_NE(text.block, nullptr);
        if (text.block == nullptr)
            continue;
        EXPECT_EQ(text.mostlyLowercase, row.mostlyLowercase);
        EXPECT_EQ(text.inverted, row.inverted);
        EXPECT_EQ(Bytes(text), row.text);
        DiscardClipboardText(text);
    }
}

TEST_F(Clipboard, InvertsInPlaceInEitherForm)
{
    ClipboardText ansi = MadeText("\x83\x41 bC", TextForm::Ansi);
    ansi.source.kind = CodePageKind::DoubleByte;
    std::memset(ansi.source.leadBytes, 0, sizeof ansi.source.leadBytes);
    ansi.source.leadBytes[0x83] = 1;
    InvertClipboardText(ansi);
    EXPECT_EQ(Bytes(ansi), "\x83\x41 Bc");
    DiscardClipboardText(ansi);
    ClipboardText wide = MadeText(Utf16(u"\u03A9 \U0001F600 bC"), TextForm::Wide);
    InvertClipboardText(wide);
    EXPECT_EQ(Bytes(wide), Utf16(u"\u03A9 \U0001F600 Bc"));
    DiscardClipboardText(wide);
}

// A text longer than a signed 32-bit length could be neither measured nor written back whole. The longest
// that fits is read; one byte more gives nothing.
TEST_F(Clipboard, TextLongerThanA32BitLengthIsNotRead)
{
    PutClipboardFill(CF_TEXT, SIZE_T{0x7FFFFFFF}, 'x');
    ClipboardText text = ReadClipboardText(owner, CopyCase::Unchanged);
    ASSERT_NE(text.block, nullptr);
    const char* longest = static_cast<const char*>(text.units);
    EXPECT_EQ(longest[0x7FFFFFFE], 'x');
    EXPECT_EQ(longest[0x7FFFFFFF], 0);
    DiscardClipboardText(text);
    FreshDesktop();
    PutClipboardFill(CF_TEXT, SIZE_T{0x80000000}, 'x');
    // Not through Read(), which would copy whatever came into a string of gigabytes.
    ClipboardText tooLong = ReadClipboardText(owner, CopyCase::Unchanged);
    EXPECT_EQ(tooLong.block, nullptr) << "a text of " << tooLong.length << " bytes";
    DiscardClipboardText(tooLong);
}

TEST_F(Clipboard, ReaderDoesNotOpenAClipboardWithoutText)
{
    PutClipboardBlock(CF_BITMAP, "picture");
    EXPECT_EQ(Read(), "(null)");
    EXPECT_EQ(OpenClipboardAttempts(), 0);
}

// Every failure gives no text, closes the clipboard and frees the block the reader had made.
TEST_F(Clipboard, ReaderAnswersEveryFailureWithNullAndClosesTheClipboard)
{
    const Placement ansi = {CF_TEXT, std::string("text\0", 5)};
    const Placement unicode = {CF_UNICODETEXT, WideBlock(u"\u65E5 text")};
    const Placement oem = {CF_OEMTEXT, std::string("text\0", 5)};
    const struct {
        Placement placed;
        FailingCall call;
        UINT target;
        // Calls on the target that succeed first: an ANSI or OEM text is first compared with the Unicode text
        // listed after it, which a failure there leaves out.
        int passing = 0;
    } table[] = {
        // GlobalSize says 0 when it fails: taken for an empty text, that would let the run replace the user's
        // text by nothing.
        {ansi, FailingCall::GetClipboardData, CF_TEXT, 1},
        {ansi, FailingCall::GlobalSize, CF_TEXT, 1},
        {ansi, FailingCall::GlobalLock, CF_TEXT, 1},
        {ansi, FailingCall::GlobalAlloc, ownBlock, 1},
        {ansi, FailingCall::GlobalLock, ownBlock, 1},
        // A Unicode text that cannot be read is not replaced by its lossy ANSI form.
        {unicode, FailingCall::GetClipboardData, CF_UNICODETEXT},
        {unicode, FailingCall::GlobalSize, CF_UNICODETEXT},
        {unicode, FailingCall::GlobalLock, CF_UNICODETEXT},
        {unicode, FailingCall::GlobalAlloc, ownBlock},
        {unicode, FailingCall::GlobalLock, ownBlock},
        {oem, FailingCall::GetClipboardData, CF_OEMTEXT, 1},
        {oem, FailingCall::GlobalLock, CF_OEMTEXT, 1},
    };
    for (const auto& row : table) {
        FreshDesktop();
        PutClipboardBlock(row.placed.format, row.placed.bytes);
        FailNext(row.call, row.target, row.passing);
        EXPECT_EQ(Read(), "(null)") << Calls();
        ExpectNothingLeftBehind(Calls());
        EXPECT_EQ(ClipboardBlock(row.placed.format), row.placed.bytes);
    }
}

TEST_F(Clipboard, WritesOneTerminatedBlockInPlaceOfEverything)
{
    const struct {
        const char* name;
        std::string text;
        std::string block;
    } table[] = {
        {"plain", "The Quick", std::string("The Quick\0", 10)},
        {"empty", "", std::string("\0", 1)},
        {"bytes from 0x80 up", "\x80\xDF\xFF", std::string("\x80\xDF\xFF\0", 4)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, "old");
        PutClipboardBlock(CF_UNICODETEXT, std::string("o\0l\0d\0\0\0", 8));
        PutClipboardBlock(CF_BITMAP, "picture");
        EXPECT_EQ(Write(row.text, owner), 1);
        EXPECT_EQ(ClipboardFormats(), (std::vector<UINT>{CF_TEXT, CF_LOCALE}));
        EXPECT_EQ(ClipboardBlock(CF_TEXT), row.block);
        ExpectNothingLeftBehind(row.name);
    }
}

// The text goes back in the form it was read in, with the locale it was read with, so that the clipboard derives
// the other forms as the source program meant them.
TEST_F(Clipboard, WritesTheFormAndLocaleItRead)
{
    const struct {
        const char* name;
        TextForm form;
        std::string text;
        LCID locale;
        std::vector<UINT> formats;
        std::string unicode; // what a Unicode program pastes afterwards
    } table[] = {
        {"ANSI with a Japanese locale",
         TextForm::Ansi,
         "\x83\x41 The",
         0x411,
         {CF_TEXT, CF_LOCALE},
         WideBlock(u"\u30A2 The")},
        {"Unicode with a Western locale",
         TextForm::Wide,
         Utf16(u"\u65E5 The"),
         0x409,
         {CF_UNICODETEXT, CF_LOCALE},
         WideBlock(u"\u65E5 The")},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, std::string("old\0", 4));
        EXPECT_EQ(Write(row.text, owner, row.form, row.locale), 1);
        EXPECT_EQ(ClipboardFormats(), row.formats);
        EXPECT_EQ(ClipboardBlock(CF_LOCALE), LocaleBlock(row.locale));
        EXPECT_EQ(OfferedBlock(CF_UNICODETEXT), row.unicode);
        ExpectNothingLeftBehind(row.name);
    }
}

// The blocks are ready before the clipboard is opened, so the clipboard is held for as short a time as can be.
TEST_F(Clipboard, WriterPreparesItsBlockBeforeOpening)
{
    ClipboardText text = MadeText("x", TextForm::Ansi, 0x411);
    EXPECT_EQ(WriteClipboardText(text, owner), 1);
    EXPECT_EQ(Calls(),
              "GlobalAlloc GlobalLock GlobalUnlock GlobalAlloc GlobalLock GlobalUnlock OpenClipboard "
              "EmptyClipboard SetClipboardData SetClipboardData CloseClipboard ");
}

TEST_F(Clipboard, WriterFailuresBeforeEmptyingKeepTheClipboard)
{
    // The locale's block is the one the writer still has to make.
    for (FailingCall call : {FailingCall::GlobalAlloc, FailingCall::GlobalLock, FailingCall::OpenClipboard}) {
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, std::string("old\0", 4));
        ClipboardText text = MadeText("new", TextForm::Ansi, 0x409);
        FailNext(call);
        if (call == FailingCall::OpenClipboard)
            HoldClipboard(holdForever);
        EXPECT_EQ(WriteClipboardText(text, owner), 0) << Calls();
        EXPECT_EQ(ClipboardBlock(CF_TEXT), std::string("old\0", 4)) << Calls();
        ExpectNothingLeftBehind(Calls());
    }
}

// Once emptied, the clipboard cannot get its old content back; the refused block is freed.
TEST_F(Clipboard, RefusedBlockLeavesTheClipboardEmptyAndClosed)
{
    for (TextForm form : {TextForm::Ansi, TextForm::Wide}) {
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, std::string("old\0", 4));
        FailNext(FailingCall::SetClipboardData);
        EXPECT_EQ(Write(form == TextForm::Wide ? Utf16(u"new") : "new", owner, form, 0x409), 0);
        EXPECT_TRUE(ClipboardFormats().empty());
        ExpectNothingLeftBehind(form == TextForm::Wide ? "Unicode" : "ANSI");
    }
}

// The user may copy something else between the read and the write, above all while the program asks its
// question. That newer content must survive; where the system keeps no sequence number, the write goes ahead.
TEST_F(Clipboard, WriterKeepsWhatWasCopiedAfterTheRead)
{
    const std::string old = std::string("old\0", 4);
    const std::string oldWide = WideBlock(u"\U0001F600old");
    const struct {
        const char* name;
        Availability sequenceNumbers;
        bool changed;
        bool madeNotRead; // the writer is given a text it made, not one it read
        int result;
        std::string after;
        std::string before = std::string("old\0", 4);
        UINT format = CF_TEXT;
    } table[] = {
        {.name = "unchanged",
         .sequenceNumbers = Availability::Answers,
         .changed = false,
         .madeNotRead = false,
         .result = 1,
         .after = std::string("NEW\0", 4)},
        {.name = "changed",
         .sequenceNumbers = Availability::Answers,
         .changed = true,
         .madeNotRead = false,
         .result = 0,
         .after = std::string("copied later\0", 13)},
        {.name = "changed, no sequence number on this system",
         .sequenceNumbers = Availability::Missing,
         .changed = true,
         .madeNotRead = false,
         .result = 1,
         .after = std::string("NEW\0", 4)},
        {.name = "changed, sequence number not told",
         .sequenceNumbers = Availability::AnswersZero,
         .changed = true,
         .madeNotRead = false,
         .result = 1,
         .after = std::string("NEW\0", 4)},
        {.name = "changed, a text the writer made rather than read",
         .sequenceNumbers = Availability::Answers,
         .changed = true,
         .madeNotRead = true,
         .result = 1,
         .after = std::string("NEW\0", 4)},
        {.name = "Unicode, unchanged",
         .sequenceNumbers = Availability::Answers,
         .changed = false,
         .madeNotRead = false,
         .result = 1,
         .after = WideBlock(u"\U0001F600NEW"),
         .before = oldWide,
         .format = CF_UNICODETEXT},
        {.name = "Unicode, changed",
         .sequenceNumbers = Availability::Answers,
         .changed = true,
         .madeNotRead = false,
         .result = 0,
         .after = std::string("copied later\0", 13),
         .before = oldWide,
         .format = CF_UNICODETEXT},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        FreshDesktop();
        MakeSystemFunction(SystemFunction::GetClipboardSequenceNumber, row.sequenceNumbers);
        PutClipboardBlock(row.format, row.before);
        ClipboardText text = ReadClipboardText(owner, CopyCase::Unchanged);
        EXPECT_NE(text.block, nullptr);
        if (text.block == nullptr)
            continue;
        EXPECT_EQ(Bytes(text) + std::string(text.source.form == TextForm::Wide ? 2 : 1, '\0'), row.before);
        if (row.madeNotRead) {
            DiscardClipboardText(text);
            text = MadeText("NEW");
        } else {
            // The same length, so that the block still fits.
            std::string newer = text.source.form == TextForm::Wide ? Utf16(u"\U0001F600NEW") : "NEW";
            std::memcpy(text.units, newer.data(), newer.size());
        }
        if (row.changed) {
            PutClipboardBlock(CF_TEXT, std::string("copied later\0", 13));
            PutClipboardBlock(CF_UNICODETEXT, "");
        }
        EXPECT_EQ(WriteClipboardText(text, owner), row.result);
        EXPECT_EQ(ClipboardBlock(row.changed && row.result == 0 ? CF_TEXT : row.format), row.after);
        ExpectNothingLeftBehind(row.name);
    }
}

// A Windows "HTML Format" block around an HTML fragment: the header's offsets, ten digits each, count bytes from
// the block's start.
std::string HtmlFormat(const std::string& fragment)
{
    const std::string before = "<html><body><!--StartFragment-->";
    const std::string after = "<!--EndFragment--></body></html>";
    const auto header = [](std::size_t html, std::size_t end, std::size_t start, std::size_t fragmentEnd) {
        char text[160];
        std::snprintf(
            text, sizeof text,
            "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\nEndFragment:%010zu\r\n", html,
            end, start, fragmentEnd);
        return std::string(text);
    };
    const std::size_t size = header(0, 0, 0, 0).size();
    return header(size, size + before.size() + fragment.size() + after.size(), size + before.size(),
                  size + before.size() + fragment.size()) +
        before + fragment + after;
}

UINT Registered(const char* name)
{
    return RegisterClipboardFormatA(name);
}

// On a fresh desktop: the blocks placed as one copying program places them, read, inverted after a Yes where the
// text is expected to be mostly lowercase, and written back, which must succeed.
void CopyInvertAndWriteBack(const std::vector<Placement>& placed, bool mostlyLowercase)
{
    FreshDesktop();
    for (const Placement& placement : placed)
        PutClipboardBlock(placement.format, placement.bytes);
    ClipboardText text = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
    EXPECT_EQ(text.mostlyLowercase, mostlyLowercase);
    if (text.mostlyLowercase)
        InvertClipboardText(text);
    EXPECT_EQ(WriteClipboardText(text, owner), 1);
}

// The formatted forms come back beside the text with the same letters inverted, in the places the copying program
// gave them; one that cannot be followed is dropped, never left stale beside the inverted text.
TEST_F(Clipboard, FormattedFormsComeBackInvertedInTheirPlaces)
{
    const UINT html = Registered("HTML Format"), rtf = Registered("Rich Text Format");
    const std::string page = HtmlFormat(R"(<b>tHE</b> &amp; <a href="http://X.org/Y">qUICK</a>)");
    const std::string rich = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 tHE \b qUICK\b0})";
    const std::string pageInverted = HtmlFormat(R"(<b>The</b> &amp; <a href="http://X.org/Y">Quick</a>)");
    const std::string richInverted = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 The \b Quick\b0})";
    const std::string broken = "Version:0.9\r\nStartHTML:0000009999\r\n<b>tHE</b>";
    const struct {
        const char* name;
        std::vector<Placement> placed;
        std::vector<int> answers;
        std::vector<UINT> formats; // afterwards, as placed
        std::vector<std::string> blocks; // their content, the locale's left out
    } table[] = {
        {.name = "HTML and RTF placed before the text",
         .placed = {{html, page + '\0'}, {rtf, rich + '\0'}, {CF_UNICODETEXT, WideBlock(u"tHE & qUICK")}},
         .formats = {html, rtf, CF_UNICODETEXT, CF_LOCALE},
         .blocks = {pageInverted + '\0', richInverted + '\0', WideBlock(u"The & Quick")}},
        // Byte for byte as the clipboard held it: no zero added, and what follows the first zero kept.
        {.name = "RTF placed after the text, without a zero",
         .placed = {{CF_TEXT, std::string("tHE qUICK\0", 10)}, {rtf, rich}},
         .formats = {CF_TEXT, CF_LOCALE, rtf},
         .blocks = {std::string("The Quick\0", 10), richInverted}},
        {.name = "RTF with bytes after its zero",
         .placed = {{CF_TEXT, std::string("tHE\0", 4)}, {rtf, rich + std::string("\0xY", 3)}},
         .formats = {CF_TEXT, CF_LOCALE, rtf},
         .blocks = {std::string("The\0", 4), richInverted + std::string("\0xY", 3)}},
        {.name = "HTML whose offsets point past its block",
         .placed = {{html, broken + '\0'}, {CF_UNICODETEXT, WideBlock(u"tHE")}},
         .formats = {CF_UNICODETEXT, CF_LOCALE},
         .blocks = {WideBlock(u"The")}},
        {.name = "mostly lowercase, Yes",
         .placed = {{CF_UNICODETEXT, WideBlock(u"the quick")}, {rtf, R"({\rtf1 the quick})"}},
         .answers = {IDYES},
         .formats = {CF_UNICODETEXT, CF_LOCALE, rtf},
         .blocks = {WideBlock(u"THE QUICK"), R"({\rtf1 THE QUICK})"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        CopyInvertAndWriteBack(row.placed, !row.answers.empty());
        EXPECT_EQ(ClipboardFormats(), row.formats);
        std::vector<std::string> blocks;
        for (UINT format : ClipboardFormats())
            if (format != CF_LOCALE)
                blocks.push_back(ClipboardBlock(format));
        EXPECT_EQ(blocks, row.blocks);
        ExpectNothingLeftBehind(row.name);
    }
}

// A formatted form the clipboard refuses is dropped alone: the text and every other form still come back, and the
// run succeeds, wherever the refused form was listed.
TEST_F(Clipboard, RefusedFormattedFormCostsOnlyItself)
{
    const UINT html = Registered("HTML Format"), rtf = Registered("Rich Text Format");
    const Placement page = {html, HtmlFormat("tHE") + '\0'};
    const Placement rich = {rtf, R"({\rtf1 tHE})"};
    const Placement text = {CF_UNICODETEXT, WideBlock(u"tHE")};
    const struct {
        const char* name;
        std::vector<Placement> placed;
        UINT refused;
        std::vector<UINT> formats; // afterwards, as placed
    } table[] = {
        {"HTML listed before the text", {page, rich, text}, html, {rtf, CF_UNICODETEXT, CF_LOCALE}},
        {"HTML listed after the text", {text, page, rich}, html, {CF_UNICODETEXT, CF_LOCALE, rtf}},
        {"RTF listed before the text", {page, rich, text}, rtf, {html, CF_UNICODETEXT, CF_LOCALE}},
        {"RTF listed after the text", {text, page, rich}, rtf, {CF_UNICODETEXT, CF_LOCALE, html}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        FreshDesktop();
        for (const Placement& placement : row.placed)
            PutClipboardBlock(placement.format, placement.bytes);
        ClipboardText read = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
        FailNext(FailingCall::SetClipboardData, row.refused);
        EXPECT_EQ(WriteClipboardText(read, owner), 1);
        EXPECT_EQ(ClipboardFormats(), row.formats);
        EXPECT_EQ(ClipboardBlock(CF_UNICODETEXT), WideBlock(u"The"));
        ExpectNothingLeftBehind(row.name);
    }
}

// The markers a program places beside a secret to keep it out of clipboard history, cloud sync and clipboard
// managers.
const char* const markerNames[] = {"ExcludeClipboardContentFromMonitorProcessing", "CanIncludeInClipboardHistory",
                                   "CanUploadToCloudClipboard", "Clipboard Viewer Ignore"};
const std::string dwordZero(4, '\0');

std::vector<Placement> AllMarkers()
{
    return {{Registered(markerNames[0]), "x"},
            {Registered(markerNames[1]), dwordZero},
            {Registered(markerNames[2]), dwordZero},
            {Registered(markerNames[3]), std::string("\0\x01\xFF", 3)}};
}

std::vector<Placement> Joined(std::vector<Placement> first, const std::vector<Placement>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Every marker the copying program placed goes back beside the inverted text, byte for byte and never inverted, in
// the same clipboard session: placed before everything else, so no reader ever sees the text without them.
TEST_F(Clipboard, PrivacyMarkersGoBackByteForByte)
{
    const std::vector<Placement> text = {{CF_UNICODETEXT, WideBlock(u"sECRET")}};
    const std::vector<Placement> ansi = {{CF_TEXT, std::string("sECRET\0", 7)}};
    const std::vector<Placement> page = {{Registered("HTML Format"), HtmlFormat("sECRET") + '\0'}};
    const struct {
        const char* name;
        std::vector<Placement> placed;
        std::vector<int> answers;
        std::vector<Placement> markers; // afterwards, each with its exact bytes
        std::string text; // the Unicode text a paste gets
    } table[] = {
        {"the four markers before the text", Joined(AllMarkers(), text), {}, AllMarkers(), "Secret"},
        {"the four markers after the text", Joined(text, AllMarkers()), {}, AllMarkers(), "Secret"},
        {"a one-byte marker beside ANSI text alone",
         Joined(ansi, {{Registered(markerNames[3]), "i"}}),
         {},
         {{Registered(markerNames[3]), "i"}},
         "Secret"},
        {"a history marker with a question answered Yes",
         {{CF_UNICODETEXT, WideBlock(u"secret")}, {Registered(markerNames[1]), dwordZero}},
         {IDYES},
         {{Registered(markerNames[1]), dwordZero}},
         "SECRET"},
        {"a marker beside HTML",
         Joined(Joined(page, text), {{Registered(markerNames[0]), "1"}}),
         {},
         {{Registered(markerNames[0]), "1"}},
         "Secret"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        CopyInvertAndWriteBack(row.placed, !row.answers.empty());
        for (const Placement& marker : row.markers)
            EXPECT_EQ(ClipboardBlock(marker.format), marker.bytes) << marker.format;
        EXPECT_EQ(ClipboardFormats().front(), row.markers.front().format);
        std::u16string pasted;
        for (char letter : row.text)
            pasted += static_cast<char16_t>(letter);
        EXPECT_EQ(OfferedBlock(CF_UNICODETEXT), WideBlock(pasted));
        ExpectNothingLeftBehind(row.name);
    }
}

// A marker whose data cannot be had (rendered on demand, and not rendered) goes back as a DWORD 0, which every
// reader of the markers takes as "keep out".
TEST_F(Clipboard, PrivacyMarkerWithoutDataGoesBackAsKeepOut)
{
    const UINT history = Registered(markerNames[1]);
    PutClipboardBlock(CF_UNICODETEXT, WideBlock(u"sECRET"));
    PutClipboardBlock(history, std::string(4, '\x01'));
    FailNext(FailingCall::GetClipboardData, history);
    ClipboardText read = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
    EXPECT_EQ(WriteClipboardText(read, owner), 1);
    EXPECT_EQ(ClipboardBlock(history), dwordZero);
}

// The text never stands on the clipboard without a marker its copier placed: a marker the clipboard refuses fails
// the write with nothing placed, and one that could not be copied fails it before the clipboard is touched.
TEST_F(Clipboard, MarkerThatCannotGoBackFailsTheWrite)
{
    const UINT exclude = Registered(markerNames[0]);
    PutClipboardBlock(CF_UNICODETEXT, WideBlock(u"sECRET"));
    PutClipboardBlock(exclude, "x");
    ClipboardText read = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
    FailNext(FailingCall::SetClipboardData, exclude);
    EXPECT_EQ(WriteClipboardText(read, owner), 0);
    EXPECT_EQ(ClipboardFormats(), std::vector<UINT>{});
    ExpectNothingLeftBehind("refused");

    FreshDesktop();
    PutClipboardBlock(CF_UNICODETEXT, WideBlock(u"sECRET"));
    PutClipboardBlock(exclude, "x");
    const std::vector<UINT> before = ClipboardFormats();
    const DWORD sequence = ClipboardSequence();
    // The first block of the program's own is its copy of the text, the second its copy of the marker.
    FailNext(FailingCall::GlobalAlloc, ownBlock, 1);
    read = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
    EXPECT_EQ(WriteClipboardText(read, owner), 0);
    EXPECT_EQ(ClipboardFormats(), before);
    EXPECT_EQ(ClipboardSequence(), sequence);
    EXPECT_EQ(ClipboardBlock(CF_UNICODETEXT), WideBlock(u"sECRET"));
}

// Declined, the read's copies of the formatted forms are freed with the text.
TEST_F(Clipboard, DiscardedTextFreesItsFormattedForms)
{
    PutClipboardBlock(CF_TEXT, std::string("the\0", 4));
    PutClipboardBlock(Registered("HTML Format"), HtmlFormat("the") + '\0');
    ClipboardText text = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
    DiscardClipboardText(text);
}

// The look happens with the clipboard open, after the fetch and before the emptying, so that nobody can slip in
// between the look and the write.
TEST_F(Clipboard, SequenceNumberIsTakenAndComparedWithTheClipboardOpen)
{
    PutClipboardBlock(CF_TEXT, std::string("old\0", 4));
    EXPECT_EQ(Read(), "old");
    const std::string read = Calls();
    const std::size_t taken = read.find("GetClipboardSequenceNumber");
    EXPECT_LT(read.find("GetClipboardData GlobalSize GlobalLock GlobalAlloc"), taken) << read;
    EXPECT_EQ(read.substr(taken), "GetClipboardSequenceNumber CloseClipboard GlobalUnlock GlobalFree ");
    FreshDesktop();
    PutClipboardBlock(CF_TEXT, std::string("tHE\0", 4));
    ClipboardText text = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
    const std::size_t readCalls = CallLog().size();
    EXPECT_EQ(WriteClipboardText(text, owner), 1);
    EXPECT_EQ(Calls().substr(Calls().find("GlobalUnlock GlobalAlloc", readCalls)),
              "GlobalUnlock GlobalAlloc GlobalLock GlobalUnlock OpenClipboard GetClipboardSequenceNumber "
              "EmptyClipboard SetClipboardData SetClipboardData CloseClipboard ");
    EXPECT_EQ(ClipboardBlock(CF_TEXT), std::string("The\0", 4));
}

TEST_F(Clipboard, BriefHoldByAnotherProgramIsWaitedOut)
{
    PutClipboardBlock(CF_TEXT, std::string("abc\0", 4));
    HoldClipboard(3);
    EXPECT_EQ(Read(), "abc");
    HoldClipboard(10);
    EXPECT_EQ(Write("ABC", owner), 1);
    EXPECT_EQ(ClipboardBlock(CF_TEXT), std::string("ABC\0", 4));
}

TEST_F(Clipboard, HoldThatNeverEndsGivesUpAfterAboutAFifthOfASecond)
{
    PutClipboardBlock(CF_TEXT, std::string("abc\0", 4));
    HoldClipboard(holdForever);
    EXPECT_EQ(Read(), "(null)");
    EXPECT_EQ(OpenClipboardAttempts(), 11);
    EXPECT_EQ(SleptMilliseconds(), 200u);
    EXPECT_EQ(Write("ABC", owner), 0);
    EXPECT_EQ(SleptMilliseconds(), 400u);
    EXPECT_EQ(ClipboardBlock(CF_TEXT), std::string("abc\0", 4));
}

} // namespace
