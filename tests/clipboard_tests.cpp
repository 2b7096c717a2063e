// Tests of reading and writing the clipboard text against the simulated desktop: what ends up on the
// clipboard, that it is always closed again, and how each platform failure is answered.
#include <gtest/gtest.h>

#include <string>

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

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { FreshDesktop(); }
    void TearDown() override
    {
        EXPECT_FALSE(ClipboardIsOpen()) << "the clipboard was left open";
        EXPECT_EQ(LockedBlocks(), 0) << "a block was left locked";
        ResetDesktop();
    }
};

std::string Read()
{
    const char* text = ReadClipboardText(owner);
    return text ? std::string(text) : std::string("(null)");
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
        EXPECT_FALSE(ClipboardIsOpen()) << row.name;
        EXPECT_EQ(ClipboardBlock(CF_TEXT), row.block) << row.name << ": reading changed the clipboard";
    }
}

// A Unicode program copies only CF_UNICODETEXT; Windows makes the ANSI text from it when it is asked for.
TEST_F(Clipboard, ReadsTheTextWindowsDerivesFromUnicodeText)
{
    PutClipboardBlock(CF_UNICODETEXT, std::string("t\0H\0\xE9\0\x42\x30\0\0", 10));
    EXPECT_EQ(Read(), "tH\xE9?");
}

// A text longer than a signed 32-bit length could be neither measured nor written back whole. The longest
// that fits is read; one byte more gives nothing.
TEST_F(Clipboard, TextLongerThanA32BitLengthIsNotRead)
{
    PutClipboardFill(CF_TEXT, SIZE_T{0x7FFFFFFF}, 'x');
    const char* longest = ReadClipboardText(owner);
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(longest[0x7FFFFFFE], 'x');
    EXPECT_EQ(longest[0x7FFFFFFF], 0);
    FreshDesktop();
    PutClipboardFill(CF_TEXT, SIZE_T{0x80000000}, 'x');
    EXPECT_EQ(Read(), "(null)");
}

TEST_F(Clipboard, ReaderDoesNotOpenAClipboardWithoutText)
{
    PutClipboardBlock(CF_BITMAP, "picture");
    EXPECT_EQ(Read(), "(null)");
    EXPECT_EQ(OpenClipboardAttempts(), 0);
}

TEST_F(Clipboard, ReaderAnswersEveryFailureWithNullAndClosesTheClipboard)
{
    // GlobalSize says 0 when it fails: taken for an empty text, that would let the run replace the user's text
    // by nothing.
    for (FailingCall call : {FailingCall::GetClipboardData, FailingCall::GlobalSize, FailingCall::GlobalLock,
                             FailingCall::AllocateBuffer}) {
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, std::string("text\0", 5));
        FailNext(call);
        EXPECT_EQ(Read(), "(null)") << Calls();
        EXPECT_FALSE(ClipboardIsOpen()) << Calls();
        EXPECT_EQ(ClipboardBlock(CF_TEXT), std::string("text\0", 5));
    }
}

TEST_F(Clipboard, WritesOneTerminatedBlockInPlaceOfEverything)
{
    const struct {
        const char* name;
        std::string text;
        std::int32_t length;
        std::string block;
    } table[] = {
        {"plain", "The Quick", 9, std::string("The Quick\0", 10)},
        {"empty", "", 0, std::string("\0", 1)},
        {"only the first length bytes", "keep-drop", 4, std::string("keep\0", 5)},
    };
    for (const auto& row : table) {
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, "old");
        PutClipboardBlock(CF_UNICODETEXT, std::string("o\0l\0d\0\0\0", 8));
        PutClipboardBlock(CF_BITMAP, "picture");
        EXPECT_EQ(WriteClipboardText(row.text.c_str(), row.length, owner), 1) << row.name;
        EXPECT_EQ(ClipboardFormats(), std::vector<UINT>{CF_TEXT}) << row.name;
        EXPECT_EQ(ClipboardBlock(CF_TEXT), row.block) << row.name;
        EXPECT_FALSE(ClipboardIsOpen()) << row.name;
    }
}

// The block is ready before the clipboard is opened, so the clipboard is held for as short a time as can be.
TEST_F(Clipboard, WriterPreparesItsBlockBeforeOpening)
{
    EXPECT_EQ(WriteClipboardText("x", 1, owner), 1);
    EXPECT_EQ(Calls(),
              "GlobalAlloc GlobalLock GlobalUnlock OpenClipboard EmptyClipboard SetClipboardData CloseClipboard ");
}

TEST_F(Clipboard, WriterFailuresBeforeEmptyingKeepTheClipboard)
{
    for (FailingCall call : {FailingCall::GlobalAlloc, FailingCall::GlobalLock, FailingCall::OpenClipboard}) {
        FreshDesktop();
        PutClipboardBlock(CF_TEXT, std::string("old\0", 4));
        FailNext(call);
        if (call == FailingCall::OpenClipboard)
            HoldClipboard(holdForever);
        EXPECT_EQ(WriteClipboardText("new", 3, owner), 0) << Calls();
        EXPECT_EQ(ClipboardBlock(CF_TEXT), std::string("old\0", 4)) << Calls();
        EXPECT_FALSE(ClipboardIsOpen()) << Calls();
    }
}

// Once emptied, the clipboard cannot get its old content back; the text lives on only in the caller's buffer.
TEST_F(Clipboard, RefusedBlockLeavesTheClipboardEmptyAndClosed)
{
    PutClipboardBlock(CF_TEXT, std::string("old\0", 4));
    FailNext(FailingCall::SetClipboardData);
    EXPECT_EQ(WriteClipboardText("new", 3, owner), 0);
    EXPECT_TRUE(ClipboardFormats().empty());
}

// The user may copy something else between the read and the write, above all while the program asks its
// question. That newer content must survive; where the system keeps no sequence number, the write goes ahead.
TEST_F(Clipboard, WriterKeepsWhatWasCopiedAfterTheRead)
{
    const struct {
        const char* name;
        Availability sequenceNumbers;
        bool changed;
        HWND (*writer)(); // the window that writes; the reader's own unless another
        int result;
        std::string after;
    } table[] = {
        {"unchanged", Availability::Answers, false, nullptr, 1, std::string("NEW\0", 4)},
        {"changed", Availability::Answers, true, nullptr, 0, std::string("copied later\0", 13)},
        {"changed, no sequence number on this system", Availability::Missing, true, nullptr, 1,
         std::string("NEW\0", 4)},
        {"changed, sequence number not told", Availability::AnswersZero, true, nullptr, 1, std::string("NEW\0", 4)},
        {"changed, written by a window that read nothing", Availability::Answers, true, CreateOwnerWindow, 1,
         std::string("NEW\0", 4)},
    };
    for (const auto& row : table) {
        FreshDesktop();
        MakeSystemFunction(SystemFunction::GetClipboardSequenceNumber, row.sequenceNumbers);
        PutClipboardBlock(CF_TEXT, std::string("old\0", 4));
        EXPECT_EQ(Read(), "old") << row.name;
        if (row.changed)
            PutClipboardBlock(CF_TEXT, std::string("copied later\0", 13));
        const HWND writer = row.writer ? row.writer() : owner;
        EXPECT_EQ(WriteClipboardText("NEW", 3, writer), row.result) << row.name;
        EXPECT_EQ(ClipboardBlock(CF_TEXT), row.after) << row.name;
        EXPECT_FALSE(ClipboardIsOpen()) << row.name;
    }
}

// The look happens with the clipboard open, after the fetch and before the emptying, so that nobody can slip in
// between the look and the write.
TEST_F(Clipboard, SequenceNumberIsTakenAndComparedWithTheClipboardOpen)
{
    PutClipboardBlock(CF_TEXT, std::string("old\0", 4));
    EXPECT_EQ(Read(), "old");
    EXPECT_EQ(WriteClipboardText("OLD", 3, owner), 1);
    EXPECT_EQ(
        Calls(),
        "IsClipboardFormatAvailable OpenClipboard GetClipboardData GlobalSize GlobalLock AllocateBuffer "
        "GlobalUnlock GetClipboardSequenceNumber CloseClipboard GlobalAlloc GlobalLock GlobalUnlock OpenClipboard "
        "GetClipboardSequenceNumber EmptyClipboard SetClipboardData CloseClipboard ");
}

TEST_F(Clipboard, BriefHoldByAnotherProgramIsWaitedOut)
{
    PutClipboardBlock(CF_TEXT, std::string("abc\0", 4));
    HoldClipboard(3);
    EXPECT_EQ(Read(), "abc");
    HoldClipboard(10);
    EXPECT_EQ(WriteClipboardText("ABC", 3, owner), 1);
    EXPECT_EQ(ClipboardBlock(CF_TEXT), std::string("ABC\0", 4));
}

TEST_F(Clipboard, HoldThatNeverEndsGivesUpAfterAboutAFifthOfASecond)
{
    PutClipboardBlock(CF_TEXT, std::string("abc\0", 4));
    HoldClipboard(holdForever);
    EXPECT_EQ(Read(), "(null)");
    EXPECT_EQ(OpenClipboardAttempts(), 11);
    EXPECT_EQ(SleptMilliseconds(), 200u);
    EXPECT_EQ(WriteClipboardText("ABC", 3, owner), 0);
    EXPECT_EQ(SleptMilliseconds(), 400u);
    EXPECT_EQ(ClipboardBlock(CF_TEXT), std::string("abc\0", 4));
}

} // namespace
