// Tests of the whole program on the simulated desktop: WinMain runs once per case, from a clipboard set up
// by the test to the exit code, the boxes shown and what the clipboard holds afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/case_paths.h"
#include "core/case_rule.h"
#include "standin/desktop_control.h"
#include "tests/case_names.h"

namespace {

HINSTANCE const instance = reinterpret_cast<HINSTANCE>(0x400000);

const std::string caption = "qUENTAro v0.93\xDF";
const std::string noText = "Error:  Clipboard is either empty or does not contain text.\n"
                           "Select text, hit Ctrl-C & re-run program.";
const std::string question = "Clipboard contains mostly lowercase text, invert anyway?";
const std::string cannotWrite = "Error:  Could not set Clipboard.";
constexpr UINT infoStyle = 0x40, questionStyle = 0x24, warningStyle = 0x30;

std::string Block(const std::string& text)
{
    return text + '\0';
}

// A UTF-16 text and its terminating zero unit, as the clipboard keeps it.
std::string WideBlock(const std::u16string& units)
{
    std::string bytes;
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes + std::string(2, '\0');
}

struct Box {
    std::string text;
    UINT style;
};

struct Outcome {
    const char* name;
    // What the clipboard holds before the run: a block of `format`, or only a picture when `hasText` is false.
    bool hasText = true;
    std::string before;
    UINT format = CF_TEXT;
    // A CF_LOCALE placed beside the text; 0 for none, and then the system stamps the input locale.
    LCID locale = 0;
    // A format of the copying program's own placed after the text.
    bool besideOwnFormat = false;
    // Registered formats placed after the text, by name, and the one whose block the clipboard refuses to take back.
    std::vector<std::pair<const char*, std::string>> besideRegistered;
    const char* refusedRegistered = nullptr;
    // The system's locale, which picks its ANSI code page, and the input locale.
    LCID system = 0x409;
    // The input locale of the run itself, when it differs from the system's (another keyboard layout).
    LCID runInputLocale = 0;
    // Calls that fail during the run, each with the format it concerns.
    std::vector<std::pair<FailingCall, UINT>> failing;
    std::vector<int> answers;
    int hold = 0; // OpenClipboard attempts that fail because another program holds the clipboard
    bool refuseWrite = false;
    // Another program's copy while the first box is up, and whether the system tells clipboard changes.
    std::string copiedWhileAsking;
    Availability sequenceNumbers = Availability::Answers;
    std::vector<Box> boxes;
    // Afterwards: the placed CF_TEXT (empty when the clipboard holds none), the placed CF_UNICODETEXT and
    // CF_OEMTEXT (likewise), and, where given, what a Unicode and an ANSI program paste and the clipboard's locale.
    std::string after;
    std::string afterUnicode;
    std::string afterOem;
    std::string pasted;
    std::string pastedAnsi;
    LCID afterLocale = 0;
    // The clipboard is exactly as it was: every format, and the sequence number.
    bool untouched = false;
};

const Box questionBox = {question, questionStyle};
const Box noTextBox = {noText, infoStyle};
const Box cannotWriteBox = {cannotWrite, warningStyle};

const Outcome outcomes[] = {
    {.name = "typical text", .before = Block("tHE qUICK bROWN fOX"), .after = Block("The Quick Brown Fox")},
    {.name = "mostly lowercase, No",
     .before = Block("Hello world"),
     .answers = {IDNO},
     .boxes = {questionBox},
     .after = Block("Hello world")},
    {.name = "mostly lowercase, Yes",
     .before = Block("Hello world"),
     .answers = {IDYES},
     .boxes = {questionBox},
     .after = Block("hELLO WORLD")},
    {.name = "mostly lowercase, box fails",
     .before = Block("Hello world"),
     .answers = {0},
     .boxes = {questionBox},
     .after = Block("Hello world")},
    // Nothing to invert: writing the same text again would only drop the copying program's other formats and
    // look like a new copy to clipboard histories.
    {.name = "empty text", .before = Block(""), .after = Block(""), .untouched = true},
    {.name = "nothing to invert beside a format of the copying program",
     .before = Block("12345 + 67890 = 80235"),
     .besideOwnFormat = true,
     .after = Block("12345 + 67890 = 80235"),
     .untouched = true},
    {.name = "Unicode text with nothing to invert",
     .before = WideBlock(u"2026-12-12 \u00B7 \u65E5\u672C \u00B7 \U0001F600"),
     .format = CF_UNICODETEXT,
     .besideOwnFormat = true,
     .afterUnicode = WideBlock(u"2026-12-12 \u00B7 \u65E5\u672C \u00B7 \U0001F600"),
     .untouched = true},
    // The one capital lies beyond the first look for one.
    {.name = "one capital after many digits",
     .before = Block(std::string(70000, '7') + "X"),
     .after = Block(std::string(70000, '7') + "x")},
    // 0x83 0x41 is one katakana in 932: its trail byte is no capital.
    {.name = "double-byte text with nothing to invert",
     .before = Block("\x83\x41 12"),
     .system = 0x411,
     .after = Block("\x83\x41 12"),
     .untouched = true},
    {.name = "no text", .hasText = false, .boxes = {noTextBox}, .after = ""},
    {.name = "held throughout",
     .before = Block("tHE"),
     .hold = holdForever,
     .boxes = {noTextBox},
     .after = Block("tHE")},
    {.name = "held briefly", .before = Block("tHE"), .hold = 4, .after = Block("The")},
    {.name = "write refused", .before = Block("tHE"), .refuseWrite = true, .boxes = {cannotWriteBox}, .after = ""},
    // A clipboard that cannot be emptied keeps what it had; one that refuses the locale has a text beside which no
    // locale tells its code page. Both are failures.
    {.name = "clipboard not emptied",
     .before = Block("tHE"),
     .failing = {{FailingCall::EmptyClipboard, anyFormat}},
     .boxes = {cannotWriteBox},
     .after = Block("tHE")},
    // A marked secret never stands on the clipboard without its marker; a formatted form costs only itself.
    {.name = "privacy marker refused",
     .before = Block("sECRET"),
     .besideRegistered = {{"CanIncludeInClipboardHistory", std::string(4, '\0')}},
     .refusedRegistered = "CanIncludeInClipboardHistory",
     .boxes = {cannotWriteBox},
     .after = ""},
    {.name = "RTF refused",
     .before = Block("tHE"),
     .besideRegistered = {{"Rich Text Format", R"({\rtf1 tHE})"}},
     .refusedRegistered = "Rich Text Format",
     .after = Block("The")},
    {.name = "locale refused",
     .before = Block("tHE"),
     .failing = {{FailingCall::SetClipboardData, CF_LOCALE}},
     .boxes = {cannotWriteBox},
     .after = Block("The")},
    // The locale the text came with goes back beside it: left to itself, Windows would stamp the writer's own input
    // locale (Japanese here), and Unicode programs would read the 1252 text as 932 ("sTRA" and a half-width
    // katakana).
    {.name = "Japanese keyboard layout during the run",
     .before = Block("Stra\xDF"
                     "e tHE"),
     .runInputLocale = 0x411,
     .after = Block("sTRA\xDF"
                    "E The"),
     .pasted = WideBlock(u"sTRA\u00DFE The"),
     .afterLocale = 0x409},
    // 936 (Chinese) is double-byte, but this system cannot describe it: its characters could not be kept whole.
    {.name = "double-byte code page the system cannot describe",
     .before = Block("\x83\x41 bC"),
     .locale = 0x804,
     .boxes = {noTextBox},
     .after = Block("\x83\x41 bC"),
     .untouched = true},
    // A locale the clipboard offers but that cannot be read leaves the text's code page unknown: read in the
    // system's (1252) instead, the katakana's trail byte 0x41 would be taken for an A and swapped.
    {.name = "locale offered but unreadable beside double-byte text",
     .before = Block("\x83\x41 bC"),
     .locale = 0x411,
     .system = 0x407,
     .failing = {{FailingCall::GlobalSize, CF_LOCALE}},
     .boxes = {noTextBox},
     .after = Block("\x83\x41 bC"),
     .untouched = true},
    // A console program's copy: the OEM bytes (437) are the text, box drawing included, and go back as they came;
    // an ANSI program gets what Windows derives.
    {.name = "OEM text of a console program",
     .before = Block("\xC9\xCD\xBB tEXT \xB3 cAF\x90 \xC8\xCD\xBC"),
     .format = CF_OEMTEXT,
     .afterOem = Block("\xC9\xCD\xBB Text \xB3 Caf\x90 \xC8\xCD\xBC"),
     .pasted = WideBlock(u"\u2554\u2550\u2557 Text \u2502 Caf\u00C9 \u255A\u2550\u255D"),
     .afterLocale = 0x409},
    {.name = "write refused after Yes",
     .before = Block("Hello"),
     .answers = {IDYES},
     .refuseWrite = true,
     .boxes = {questionBox, cannotWriteBox},
     .after = ""},
    // Katakana a, i, u in code page 932 (0x83 0x41, 0x83 0x43, 0x83 0x45) stay whole.
    {.name = "double-byte code page",
     .before = Block("\x83\x41\x83\x43\x83\x45 aBC"),
     .system = 0x411,
     .after = Block("\x83\x41\x83\x43\x83\x45 Abc")},
    {.name = "double-byte text, single-byte code page",
     .before = Block("\x83\x41\x83\x43\x83\x45 aBC"),
     .after = Block("\x83\x61\x83\x63\x83\x65 Abc")},
    // GlobalSize answers 0 only when it fails: the run must not replace the text by nothing.
    {.name = "block whose size reads as zero", .before = "", .boxes = {noTextBox}, .after = ""},
    // What the user copies while the question is up is newer than the run's text and must survive.
    {.name = "copied while asking, Yes",
     .before = Block("Hello world"),
     .answers = {IDYES},
     .copiedWhileAsking = Block("NEW COPIED TEXT"),
     .boxes = {questionBox, cannotWriteBox},
     .after = Block("NEW COPIED TEXT")},
    {.name = "copied while asking, No",
     .before = Block("Hello world"),
     .answers = {IDNO},
     .copiedWhileAsking = Block("NEW COPIED TEXT"),
     .boxes = {questionBox},
     .after = Block("NEW COPIED TEXT")},
    // Windows NT 4.0 tells no clipboard changes: there the run writes as it always did.
    {.name = "copied while asking, no sequence number",
     .before = Block("Hello world"),
     .answers = {IDYES},
     .copiedWhileAsking = Block("NEW COPIED TEXT"),
     .sequenceNumbers = Availability::Missing,
     .boxes = {questionBox},
     .after = Block("hELLO WORLD")},
    {.name = "copied while asking, sequence number 0",
     .before = Block("Hello world"),
     .answers = {IDYES},
     .copiedWhileAsking = Block("NEW COPIED TEXT"),
     .sequenceNumbers = Availability::AnswersZero,
     .boxes = {questionBox},
     .after = Block("hELLO WORLD")},
    // A Unicode program's copy is read and written as Unicode, even where the ANSI code page holds it; an ANSI
    // program gets what Windows derives.
    {.name = "copied as Unicode text only",
     .before = std::string("t\0H\0E\0\0\0", 8),
     .format = CF_UNICODETEXT,
     .afterUnicode = WideBlock(u"The"),
     .pastedAnsi = Block("The"),
     .afterLocale = 0x409},
    // The clipboard converts with the locale's code page (932), so the locale goes back beside the text.
    {.name = "Japanese locale on a Western system",
     .before = WideBlock(u"\u30A2\u30A4\u30A6 tHE"),
     .format = CF_UNICODETEXT,
     .locale = 0x411,
     .afterUnicode = WideBlock(u"\u30A2\u30A4\u30A6 The"),
     .pastedAnsi = Block("\x83\x41\x83\x43\x83\x45 The"),
     .afterLocale = 0x411},
    // 1252 has no kanji, emoji or Omega: the Unicode text is inverted and written back, code unit for code unit.
    {.name = "kanji, emoji and Omega on a Western system",
     .before = WideBlock(u"\u65E5\u672C tEXT \U0001F600 \u03A9"),
     .format = CF_UNICODETEXT,
     .afterUnicode = WideBlock(u"\u65E5\u672C Text \U0001F600 \u03A9"),
     .pasted = WideBlock(u"\u65E5\u672C Text \U0001F600 \u03A9"),
     .afterLocale = 0x409},
    // The question is about the ANSI text "? Hello world", on the Unicode path as on the ANSI one.
    {.name = "Unicode text, mostly lowercase, Yes",
     .before = WideBlock(u"\U0001F600 Hello world"),
     .format = CF_UNICODETEXT,
     .answers = {IDYES},
     .boxes = {questionBox},
     .afterUnicode = WideBlock(u"\U0001F600 hELLO WORLD")},
    {.name = "Unicode text, mostly lowercase, No",
     .before = WideBlock(u"\U0001F600 Hello world"),
     .format = CF_UNICODETEXT,
     .answers = {IDNO},
     .boxes = {questionBox},
     .afterUnicode = WideBlock(u"\U0001F600 Hello world")},
    {.name = "Unicode text, copied while asking, Yes",
     .before = WideBlock(u"\U0001F600 Hello world"),
     .format = CF_UNICODETEXT,
     .answers = {IDYES},
     .copiedWhileAsking = Block("NEW COPIED TEXT"),
     .boxes = {questionBox, cannotWriteBox},
     .after = Block("NEW COPIED TEXT")},
    {.name = "Unicode text, write refused",
     .before = WideBlock(u"\U0001F600 tHE"),
     .format = CF_UNICODETEXT,
     .refuseWrite = true,
     .boxes = {cannotWriteBox}},
};

void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << outcome.name;
}

class Program : public ::testing::TestWithParam<Outcome> {
protected:
    void SetUp() override { ResetDesktop(); }
    void TearDown() override { ResetDesktop(); }
};

TEST_P(Program, RunsOnceAndEndsWithZero)
{
    const Outcome& run = GetParam();
    SetSystemLocale(run.system);
    if (run.hasText)
        PutClipboardBlock(run.format, run.before);
    else
        PutClipboardBlock(CF_BITMAP, "picture");
    if (run.locale)
        PutClipboardBlock(CF_LOCALE, std::string(reinterpret_cast<const char*>(&run.locale), sizeof run.locale));
    if (run.besideOwnFormat)
        PutClipboardBlock(0xC123, "the copying program's own");
    for (const auto& beside : run.besideRegistered)
        PutClipboardBlock(RegisterClipboardFormatA(beside.first), beside.second);
    if (run.refusedRegistered)
        FailNext(FailingCall::SetClipboardData, RegisterClipboardFormatA(run.refusedRegistered));
    if (run.runInputLocale)
        SetInputLocale(run.runInputLocale);
    for (const auto& failing : run.failing)
        FailNext(failing.first, failing.second);
    const std::vector<UINT> formatsBefore = OfferedFormats();
    const DWORD sequenceBefore = ClipboardSequence();
    AnswerBoxes(run.answers);
    HoldClipboard(run.hold);
    if (run.refuseWrite)
        FailNext(FailingCall::SetClipboardData);
    if (!run.copiedWhileAsking.empty())
        PlaceTextWhileBoxIsUp(run.copiedWhileAsking);
    MakeSystemFunction(SystemFunction::GetClipboardSequenceNumber, run.sequenceNumbers);

    char commandLine[] = "ignored arguments";
    EXPECT_EQ(WinMain(instance, nullptr, commandLine, 5), 0);

    const std::vector<ShownBox> shown = ShownBoxes();
    ASSERT_EQ(shown.size(), run.boxes.size());
    const std::vector<WindowRecord> windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, run.boxes[i].text);
        EXPECT_EQ(shown[i].caption, caption);
        EXPECT_EQ(shown[i].style, run.boxes[i].style);
        EXPECT_NE(shown[i].owner, nullptr);
        EXPECT_FALSE(shown[i].clipboardOpen) << "a box was shown while the clipboard was open";
    }
    EXPECT_EQ(ClipboardBlock(CF_TEXT), run.after);
    EXPECT_EQ(ClipboardBlock(CF_UNICODETEXT), run.afterUnicode);
    EXPECT_EQ(ClipboardBlock(CF_OEMTEXT), run.afterOem);
    if (!run.pasted.empty())
        EXPECT_EQ(OfferedBlock(CF_UNICODETEXT), run.pasted);
    if (!run.pastedAnsi.empty())
        EXPECT_EQ(OfferedBlock(CF_TEXT), run.pastedAnsi);
    if (run.untouched) {
        EXPECT_EQ(OfferedFormats(), formatsBefore);
        EXPECT_EQ(ClipboardSequence(), sequenceBefore) << "the run wrote to the clipboard";
    }
    if (run.afterLocale)
        EXPECT_EQ(OfferedBlock(CF_LOCALE), std::string(reinterpret_cast<const char*>(&run.afterLocale), 4));
    EXPECT_FALSE(ClipboardIsOpen());
    EXPECT_EQ(LockedBlocks(), 0);
    EXPECT_EQ(LeakedBlocks(), 0) << "a block was neither placed nor freed";
    EXPECT_EQ(BadFrees(), 0) << "a block was freed that was not the program's";
    EXPECT_FALSE(MessageLoopWouldBlock()) << "the program waited for a message after the run";
    EXPECT_FALSE(windows[0].alive) << "the window was not destroyed";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Program, ::testing::ValuesIn(outcomes), RowName());

// Without its window the job cannot run; the program must end at once rather than wait for anything.
TEST(ProgramWindow, NotCreatedEndsTheProgramAtOnce)
{
    ResetDesktop();
    PutClipboardBlock(CF_TEXT, Block("tHE"));
    FailNext(FailingCall::CreateWindowExA);
    char commandLine[] = "";
    EXPECT_EQ(WinMain(instance, nullptr, commandLine, 1), 0);
    EXPECT_FALSE(MessageLoopWouldBlock()) << "the program waited for a quit request that never comes";
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_EQ(ClipboardBlock(CF_TEXT), Block("tHE"));
    ResetDesktop();
}

// SSE2 code faults on a system that does not save the SSE registers, whatever the processor says; only the
// system can tell, and one that cannot be asked is taken as saying no.
TEST(ProgramWindow, UsesSse2OnlyWhereTheSystemSupportsIt)
{
    for (Availability answer : {Availability::Answers, Availability::AnswersZero, Availability::Missing}) {
        ResetDesktop();
        PutClipboardBlock(CF_TEXT, Block("tHE qUICK bROWN fOX jUMPS oVER tHE lAZY dOG"));
        MakeSystemFunction(SystemFunction::IsProcessorFeaturePresent, answer);
        char commandLine[] = "";
        EXPECT_EQ(WinMain(instance, nullptr, commandLine, 1), 0);
        EXPECT_EQ(UsesSse2(), answer == Availability::Answers && HasSse2Path()) << static_cast<int>(answer);
        EXPECT_EQ(ClipboardBlock(CF_TEXT), Block("The Quick Brown Fox Jumps Over The Lazy Dog"));
    }
    ResetDesktop();
}

TEST(ProgramWindow, IsRegisteredAndCreatedHidden)
{
    ResetDesktop();
    PutClipboardBlock(CF_TEXT, Block("ABC"));
    char commandLine[] = "";
    WinMain(instance, nullptr, commandLine, 1);

    const WNDCLASSEXA registered = RegisteredClass();
    EXPECT_EQ(registered.cbSize, sizeof(WNDCLASSEXA));
    EXPECT_EQ(registered.style, UINT{CS_HREDRAW | CS_VREDRAW});
    EXPECT_EQ(registered.lpfnWndProc, &MainWindowProc);
    EXPECT_EQ(registered.cbClsExtra, 0);
    EXPECT_EQ(registered.cbWndExtra, 0);
    EXPECT_EQ(registered.hInstance, instance);
    EXPECT_EQ(registered.hIcon, LoadIconA(instance, IDI_APPLICATION));
    EXPECT_EQ(registered.hIconSm, LoadIconA(instance, IDI_APPLICATION));
    EXPECT_EQ(registered.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(registered.hbrBackground, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(registered.lpszMenuName, nullptr);
    EXPECT_EQ(RegisteredClassName(), "qUENTAro");

    const std::vector<WindowRecord> windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].className, "qUENTAro");
    EXPECT_EQ(windows[0].windowName, "qUENTAro");
    EXPECT_EQ(windows[0].style, DWORD{WS_OVERLAPPEDWINDOW}) << "the window must never be visible";
    ResetDesktop();
}

} // namespace
