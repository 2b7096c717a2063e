// How tests steer the simulated desktop behind the stand-in and read what the program did to it.
#pragma once

#include <string>
#include <vector>

#include "standin/windows_standin.h"

// The calls a test can make fail.
enum class FailingCall {
    OpenClipboard,
    GetClipboardData,
    EmptyClipboard,
    GlobalAlloc,
    GlobalLock,
    GlobalSize,
    SetClipboardData,
    WideCharToMultiByte,
    MultiByteToWideChar,
    CreateWindowExA
};

// The functions that older Windows lack, which the program looks up with GetProcAddress.
enum class SystemFunction { GetClipboardSequenceNumber, IsProcessorFeaturePresent };
// Present and answering; absent from its module; present but answering 0 (no sequence number for this window
// station, or the feature not supported).
enum class Availability { Answers, Missing, AnswersZero };

// An answer to give when a hold should never end.
constexpr int holdForever = -1;

struct ShownBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
    bool clipboardOpen; // whether the program had the clipboard open while the box was up
};

struct WindowRecord {
    std::string className;
    std::string windowName;
    DWORD style;
    bool alive;
};

// Back to a fresh desktop: empty clipboard, no windows, no failures, no records; frees what the program left.
void ResetDesktop();
// Whether the desktop behaves as Wine's where Wine differs from Windows (it stays so across resets): its
// SetClipboardData writes a zero into the last byte of a CF_TEXT or CF_OEMTEXT block and into the last UTF-16 unit
// of a CF_UNICODETEXT one (an odd last byte counting as one); it derives a text form from the whole block, not up to
// its first zero, and from a source of its own (CF_TEXT from the OEM text, the OEM text from the Unicode text, the
// Unicode text from CF_TEXT); and it converts a surrogate pair to two "?".
void SimulateWine(bool wine);

// Another program places a block of exactly these bytes (no terminator added) on the clipboard under `format`,
// beside what is there; the sequence number advances. A text placed without CF_LOCALE gets the input locale
// stamped beside it, as Windows does when the placing program closes the clipboard.
void PutClipboardBlock(UINT format, const std::string& bytes);
// A format placed for delayed rendering: listed at once, rendered with these bytes when a program first asks for
// it, or, when its owner fails to render it, offering nothing.
void PutClipboardDelayed(UINT format, const std::string& bytes, bool renders);
// The same for a block of `size` bytes that all hold `fill`, for texts too large to spell out.
void PutClipboardFill(UINT format, SIZE_T size, char fill);
// The whole block under `format`, all GlobalSize bytes; empty when the format was not placed.
std::string ClipboardBlock(UINT format);
// What a program that asks for `format` gets: the placed block, or the one Windows derives (CF_TEXT and
// CF_UNICODETEXT converted by the code page of the clipboard's locale, CF_LOCALE as stamped); empty when none.
std::string OfferedBlock(UINT format);
// The formats programs placed, in the order they were placed; the ones Windows derives are not listed.
std::vector<UINT> ClipboardFormats();
// Every format offered, as EnumClipboardFormats lists them: the placed ones in order, the derived ones after.
std::vector<UINT> OfferedFormats();
// What GetClipboardSequenceNumber would answer now.
DWORD ClipboardSequence();
// While the next message box is up, another program replaces the clipboard's content with this CF_TEXT block.
void PlaceTextWhileBoxIsUp(const std::string& bytes);
bool ClipboardIsOpen();
// Global blocks the program has locked and not unlocked.
int LockedBlocks();
// Blocks the program allocated that are neither freed nor on the clipboard.
int LeakedBlocks();
// GlobalFree calls on a handle that names no block, or on a block the clipboard owns.
int BadFrees();

// Another program holds the clipboard: the next `attempts` OpenClipboard calls fail (holdForever: all).
void HoldClipboard(int attempts);
// The same from the `firstAttempt`th OpenClipboard call of this desktop on (counted from 1), for a hold that begins
// later in the run.
void HoldClipboardFrom(int firstAttempt, int attempts);
int OpenClipboardAttempts();
// Targets for FailNext: any call of the kind, or one on a block the program allocated itself.
constexpr UINT anyFormat = 0;
constexpr UINT ownBlock = 0xFFFFFFFF;
// The next call of this kind fails, as the platform reports such a failure; with a format, the next one that
// concerns the clipboard's block of that format (GetClipboardData, GlobalSize, GlobalLock) or the program's own
// block (ownBlock); with `passing`, the one after that many such calls have succeeded.
void FailNext(FailingCall call, UINT format = anyFormat, int passing = 0);
// The clipboard and memory calls made so far, by name, in order.
std::vector<std::string> CallLog();
DWORD SleptMilliseconds();

// Whether the system offers `function`, and what it answers.
void MakeSystemFunction(SystemFunction function, Availability availability);

// A live window that a test can pass as the clipboard's owner or a box's owner; its procedure is DefWindowProcA.
HWND CreateOwnerWindow();

// The system's locale, which picks its ANSI and OEM code pages (0x409: 1252 and 437, other Western ones: 1252 and
// 850, 0x411: 932 for both; 0x804 names 936, which the stand-in cannot describe); it becomes the input locale too.
// The stand-in knows 1252, 932, 437 and 850 whole, with the look-alikes Windows puts in place of characters a code
// page lacks: in 1252 Omega as "O", full-width letters as ASCII, the box-drawing lines and corners as "-", "¦" and
// "+"; in the OEM code pages and 932 those Wine was seen to use.
void SetSystemLocale(LCID locale);
// The input locale of the programs that place text, stamped as CF_LOCALE beside a text placed without one.
void SetInputLocale(LCID locale);

// Answers for the coming message boxes, in order; a box with no answer left gets IDOK when it is an OK box
// and 0 (as if it failed) otherwise.
void AnswerBoxes(const std::vector<int>& answers);
std::vector<ShownBox> ShownBoxes();

std::vector<WindowRecord> Windows();
// The registered window class, with its strings copied; cbSize is 0 when nothing was registered.
WNDCLASSEXA RegisteredClass();
std::string RegisteredClassName();
// Whether the program asked for a message when none was queued: a real system would have waited forever.
bool MessageLoopWouldBlock();
