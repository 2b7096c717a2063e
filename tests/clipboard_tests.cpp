// Tests of reading and writing the clipboard text against the simulated desktop: what ends up on the
// clipboard, that it is always closed again, that every block is placed or freed, and how each platform
// failure is answered.
#include <gtest/gtest.h>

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
    const std::size_t unitSize = text.form == TextForm::Wide ? 2 : 1;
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

// A text the program made itself rather than read: no locale, no sequence number.
ClipboardText MadeText(const std::string& bytes, TextForm form = TextForm::Ansi, LCID locale = 0)
{
    ClipboardText text = {};
    const std::size_t unitSize = form == TextForm::Wide ? 2 : 1;
    text.block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + unitSize);
    text.units = GlobalLock(text.block);
    std::memcpy(text.units, bytes.data(), bytes.size());
    std::memset(static_cast<char*>(text.units) + bytes.size(), 0, unitSize);
    text.length = static_cast<std::int32_t>(bytes.size() / unitSize);
    text.form = form;
    text.locale = locale;
    return text;
}

int Write(const std::string& bytes, HWND writer, TextForm form = TextForm::Ansi, LCID locale = 0)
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
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, row.block);
        EXPECT_EQ(Read(), row.text) << row.name;
        ExpectNothingLeftBehind(row.name);
        EXPECT_EQ(ClipboardBlock(CF_TEXT), row.block) << row.name << ": reading changed the clipboard";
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

// A Unicode program's copy offers ANSI text that Windows derives with the locale's code page. The reader keeps to
// that ANSI text unless the text was placed as Unicode first and the code page cannot hold all of it: then it
// reads the Unicode text, so that nothing becomes "?" or a look-alike letter.
TEST_F(Clipboard, ReadsUnicodeOnlyWhereTheAnsiTextWouldLoseCharacters)
{
    const struct {
        const char* name;
        std::vector<Placement> placed;
        LCID system;
        TextForm form;
        std::string text;
        LCID locale;
        bool checksUnicode; // whether the Unicode text is converted at all to see what it would lose
        bool failCheck = false;
    } table[] = {
        {.name = "Unicode that 1252 holds",
         .placed = {{CF_UNICODETEXT, WideBlock(u"tH\u00E9")}},
         .system = 0x409,
         .form = TextForm::Ansi,
         .text = "tH\xE9",
         .locale = 0x409,
         .checksUnicode = true},
        {.name = "hiragana, which 1252 lacks",
         .placed = {{CF_UNICODETEXT, WideBlock(u"tH\u00E9\u3042")}},
         .system = 0x409,
         .form = TextForm::Wide,
         .text = Utf16(u"tH\u00E9\u3042"),
         .locale = 0x409,
         .checksUnicode = true},
        {.name = "kanji, emoji and Omega on 1252",
         .placed = {{CF_UNICODETEXT, WideBlock(u"\u65E5\u672C tEXT \U0001F600 \u03A9")}},
         .system = 0x409,
         .form = TextForm::Wide,
         .text = Utf16(u"\u65E5\u672C tEXT \U0001F600 \u03A9"),
         .locale = 0x409,
         .checksUnicode = true},
        // The clipboard's ANSI text has "O" for it, a letter the run would invert.
        {.name = "Omega alone, which 1252 shows as O",
         .placed = {{CF_UNICODETEXT, WideBlock(u"\u03A9")}},
         .system = 0x409,
         .form = TextForm::Wide,
         .text = Utf16(u"\u03A9"),
         .locale = 0x409,
         .checksUnicode = true},
        {.name = "Japanese locale on a 1252 system",
         .placed = {{CF_UNICODETEXT, WideBlock(u"\u30A2\u30A4\u30A6 tHE")}, {CF_LOCALE, LocaleBlock(0x411)}},
         .system = 0x409,
         .form = TextForm::Ansi,
         .text = "\x83\x41\x83\x43\x83\x45 tHE",
         .locale = 0x411,
         .checksUnicode = true},
        {.name = "Omega with a Japanese locale, which 932 holds",
         .placed = {{CF_UNICODETEXT, WideBlock(u"\u03A9")}, {CF_LOCALE, LocaleBlock(0x411)}},
         .system = 0x409,
         .form = TextForm::Ansi,
         .text = "\x83\xB6",
         .locale = 0x411,
         .checksUnicode = true},
        // Placed as ANSI, the text is what the program that placed it meant; its Unicode form is not looked at.
        {.name = "ANSI placed first, Unicode beside",
         .placed = {{CF_TEXT, std::string("tHE?\0", 5)}, {CF_UNICODETEXT, WideBlock(u"tHE\U0001F600")}},
         .system = 0x409,
         .form = TextForm::Ansi,
         .text = "tHE?",
         .locale = 0x409,
         .checksUnicode = false},
        {.name = "empty Unicode text",
         .placed = {{CF_UNICODETEXT, Utf16(std::u16string(1, u'\0'))}},
         .system = 0x409,
         .form = TextForm::Ansi,
         .text = "",
         .locale = 0x409,
         .checksUnicode = false},
        // A check that cannot be made cannot vouch for the ANSI text; the Unicode text loses nothing.
        {.name = "conversion check fails",
         .placed = {{CF_UNICODETEXT, WideBlock(u"tHE")}},
         .system = 0x409,
         .form = TextForm::Wide,
         .text = Utf16(u"tHE"),
         .locale = 0x409,
         .checksUnicode = true,
         .failCheck = true},
    };
    for (const auto& row : table) {
        FreshDesktop();
        SetSystemLocale(row.system);
        for (const Placement& placement : row.placed)
            PutClipboardBlock(placement.format, placement.bytes);
        if (row.failCheck)
            FailNext(FailingCall::WideCharToMultiByte);
        ClipboardText text = ReadClipboardText(owner, CopyCase::Unchanged);
        ASSERT_NE(text.block, nullptr) << row.name;
        EXPECT_EQ(text.form, row.form) << row.name;
        EXPECT_EQ(Bytes(text), row.text) << row.name;
        EXPECT_EQ(text.locale, row.locale) << row.name;
        EXPECT_EQ(Calls().find("WideCharToMultiByte") != std::string::npos, row.checksUnicode) << row.name;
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
        FreshDesktop();
        SetSystemLocale(row.system);
        PutClipboardBlock(CF_TEXT, std::string("\x83\x41 bc\0", 6));
        PutClipboardBlock(CF_LOCALE, LocaleBlock(row.locale));
        ClipboardText text = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
        ASSERT_NE(text.block, nullptr) << row.name;
        EXPECT_EQ(text.hasLeadBytes, row.doubleByte) << row.name;
        EXPECT_EQ(Bytes(text), row.doubleByte ? "\x83\x41 BC" : "\x83\x61 BC") << row.name;
        DiscardClipboardText(text);
    }
}

// Where no locale is offered, the text is taken to be in the system's code page and no locale is written back.
TEST_F(Clipboard, LocaleThatCannotBeReadLeavesTheSystemsCodePage)
{
    SetSystemLocale(0x411);
    PutClipboardBlock(CF_TEXT, std::string("\x83\x41 bc\0", 6));
    PutClipboardBlock(CF_LOCALE, LocaleBlock(0x409));
    FailNext(FailingCall::GetClipboardData, CF_LOCALE);
    ClipboardText text = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
    ASSERT_NE(text.block, nullptr);
    EXPECT_EQ(text.locale, LCID{0});
    EXPECT_EQ(Bytes(text), "\x83\x41 BC");
    EXPECT_EQ(WriteClipboardText(text, owner), 1);
    EXPECT_EQ(ClipboardFormats(), std::vector<UINT>{CF_TEXT});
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
        // The surrogates of the emoji count as one "?" in the ANSI text: "? abc" has 3 small letters of 5 bytes.
        {"Unicode, judged on the ANSI bytes",
         {CF_UNICODETEXT, WideBlock(u"\U0001F600 abc")},
         true,
         false,
         Utf16(u"\U0001F600 abc")},
    };
    for (const auto& row : table) {
        FreshDesktop();
        PutClipboardBlock(row.placed.format, row.placed.bytes);
        ClipboardText text = ReadClipboardText(owner, CopyCase::InvertedUnlessMostlyLowercase);
        ASSERT_NE(text.block, nullptr) << row.name;
        EXPECT_EQ(text.mostlyLowercase, row.mostlyLowercase) << row.name;
        EXPECT_EQ(text.inverted, row.inverted) << row.name;
        EXPECT_EQ(Bytes(text), row.text) << row.name;
        DiscardClipboardText(text);
    }
}

TEST_F(Clipboard, InvertsInPlaceInEitherForm)
{
    ClipboardText ansi = MadeText("\x83\x41 bC", TextForm::Ansi);
    ansi.hasLeadBytes = true;
    std::memset(ansi.leadBytes, 0, sizeof ansi.leadBytes);
    ansi.leadBytes[0x83] = 1;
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
    // Kanji that 1252 lacks: read as Unicode, with the ANSI bytes read too for the question.
    const Placement unicode = {CF_UNICODETEXT, WideBlock(u"\u65E5 text")};
    const struct {
        Placement placed;
        FailingCall call;
        UINT target;
    } table[] = {
        // GlobalSize says 0 when it fails: taken for an empty text, that would let the run replace the user's
        // text by nothing.
        {ansi, FailingCall::GetClipboardData, CF_TEXT},
        {ansi, FailingCall::GlobalSize, CF_TEXT},
        {ansi, FailingCall::GlobalLock, CF_TEXT},
        {ansi, FailingCall::GlobalAlloc, ownBlock},
        {ansi, FailingCall::GlobalLock, ownBlock},
        // A Unicode text that cannot be read is not replaced by its lossy ANSI form.
        {unicode, FailingCall::GetClipboardData, CF_UNICODETEXT},
        {unicode, FailingCall::GlobalSize, CF_UNICODETEXT},
        {unicode, FailingCall::GlobalLock, CF_UNICODETEXT},
        {unicode, FailingCall::GetClipboardData, CF_TEXT},
        {unicode, FailingCall::GlobalLock, CF_TEXT},
        {unicode, FailingCall::GlobalAlloc, ownBlock},
        {unicode, FailingCall::GlobalLock, ownBlock},
    };
    for (const auto& row : table) {
        FreshDesktop();
        PutClipboardBlock(row.placed.format, row.placed.bytes);
        FailNext(row.call, row.target);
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
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, "old");
        PutClipboardBlock(CF_UNICODETEXT, std::string("o\0l\0d\0\0\0", 8));
        PutClipboardBlock(CF_BITMAP, "picture");
        EXPECT_EQ(Write(row.text, owner), 1) << row.name;
        EXPECT_EQ(ClipboardFormats(), std::vector<UINT>{CF_TEXT}) << row.name;
        EXPECT_EQ(ClipboardBlock(CF_TEXT), row.block) << row.name;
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
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, std::string("old\0", 4));
        EXPECT_EQ(Write(row.text, owner, row.form, row.locale), 1) << row.name;
        EXPECT_EQ(ClipboardFormats(), row.formats) << row.name;
        EXPECT_EQ(ClipboardBlock(CF_LOCALE), LocaleBlock(row.locale)) << row.name;
        EXPECT_EQ(OfferedBlock(CF_UNICODETEXT), row.unicode) << row.name;
        ExpectNothingLeftBehind(row.name);
    }
}

// The blocks are ready before the clipboard is opened, so the clipboard is held for as short a time as can be.
TEST_F(Clipboard, WriterPreparesItsBlockBeforeOpening)
{
    EXPECT_EQ(Write("x", owner), 1);
    EXPECT_EQ(Calls(),
              "GlobalAlloc GlobalLock GlobalUnlock OpenClipboard EmptyClipboard SetClipboardData CloseClipboard ");
    FreshDesktop();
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
        FreshDesktop();
        MakeSystemFunction(SystemFunction::GetClipboardSequenceNumber, row.sequenceNumbers);
        PutClipboardBlock(row.format, row.before);
        ClipboardText text = ReadClipboardText(owner, CopyCase::Unchanged);
        ASSERT_NE(text.block, nullptr) << row.name;
        EXPECT_EQ(Bytes(text) + std::string(text.form == TextForm::Wide ? 2 : 1, '\0'), row.before) << row.name;
        if (row.madeNotRead) {
            DiscardClipboardText(text);
            text = MadeText("NEW");
        } else {
            // The same length, so that the block still fits.
            std::string newer = text.form == TextForm::Wide ? Utf16(u"\U0001F600NEW") : "NEW";
            std::memcpy(text.units, newer.data(), newer.size());
        }
        if (row.changed) {
            PutClipboardBlock(CF_TEXT, std::string("copied later\0", 13));
            PutClipboardBlock(CF_UNICODETEXT, "");
        }
        EXPECT_EQ(WriteClipboardText(text, owner), row.result) << row.name;
        EXPECT_EQ(ClipboardBlock(row.changed && row.result == 0 ? CF_TEXT : row.format), row.after) << row.name;
        ExpectNothingLeftBehind(row.name);
    }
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
