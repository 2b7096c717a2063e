// The run's promises, checked after each generated run: the boxes the rules call for; nothing changed, or the text
// in its form with only A-Z and a-z swapped beside a locale that describes it, formatted forms with only their
// letters' case changed, every privacy marker byte for byte and nothing holding the old text; a reported failure
// leaving nothing stale or unmarked; no block locked, leaked or freed wrongly, and the clipboard closed.
#include "tests/run_promises.h"

#include <algorithm>
#include <cstring>

#include "standin/code_pages.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace {

const std::string noTextBox = "Error:  Clipboard is either empty or does not contain text.\n"
                              "Select text, hit Ctrl-C & re-run program.";
const std::string questionBox = "Clipboard contains mostly lowercase text, invert anyway?";
const std::string cannotWriteBox = "Error:  Could not set Clipboard.";

bool IsLetter(unsigned unit)
{
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z');
}

const PlacedForm* FindForm(const GeneratedClipboard& clipboard, UINT format)
{
    for (const PlacedForm& form : clipboard.forms)
        if (FormatNumber(form.format, form.name) == format)
            return &form;
    return nullptr;
}

bool IsText(UINT format)
{
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

// The bytes a reader gets from a placed form; none from one its owner never renders.
bool Readable(const PlacedForm* form, std::size_t unitSize = 1)
{
    return form && form->rendering != Rendering::NeverRendered && form->bytes.size() >= unitSize;
}

// A text's units before its first zero one: bytes, or UTF-16 units (an odd last byte is no unit).
std::vector<unsigned> UnitsOf(const std::string& bytes, bool wide)
{
    std::vector<unsigned> units;
    const std::size_t unitSize = wide ? 2 : 1;
    for (std::size_t at = 0; at + unitSize <= bytes.size(); at += unitSize) {
        const unsigned unit = wide
            ? static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8
            : static_cast<unsigned char>(bytes[at]);
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return units;
}

std::string BytesOf(const std::vector<unsigned>& units, bool wide)
{
    std::string bytes;
    for (unsigned unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        if (wide)
            bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A text form the run may write, and what it must hold then.
struct TextChoice {
    UINT form = 0;
    std::string block; // the text inverted, with its zero
    bool letters = false;
    bool mostlyLowercase = false;
};

// What the run must make of the clipboard, read from the generated forms alone.
struct Expectation {
    bool hasText = false;
    // The form to read or its locale cannot be had (never rendered, an empty block), or it is bytes in a code page
    // the system lacks.
    bool unreadable = false;
    TextChoice text;
    // Where a failing call keeps the program from comparing the byte form with the Unicode text beside it, it may
    // take the other of the two: the first text form placed, or the Unicode text.
    TextChoice otherText;
    LCID locale = 0;
};

// The locale the text stands in: the placed CF_LOCALE, or the input locale stamped beside a text placed without
// one (the system's where the placed one cannot be read, which leaves the text unread).
LCID TextLocale(const GeneratedClipboard& clipboard)
{
    const PlacedForm* locale = FindForm(clipboard, CF_LOCALE);
    if (locale == nullptr)
        return clipboard.inputLocale;
    if (!Readable(locale, 4))
        return clipboard.systemLocale;
    LCID value;
    std::memcpy(&value, locale->bytes.data(), sizeof value);
    return value;
}

// Windows lists the text forms and locale it derives after the placed formats, CF_UNICODETEXT last: a Unicode text
// the program placed after the three others is listed last too.
bool UnicodeListedLast(const GeneratedClipboard& clipboard)
{
    return !clipboard.forms.empty() && clipboard.forms.back().format == CF_UNICODETEXT &&
        FindForm(clipboard, CF_TEXT) && FindForm(clipboard, CF_OEMTEXT) && FindForm(clipboard, CF_LOCALE);
}

// A placed locale that cannot be had whole (never rendered, or too small to hold one) leaves the text's code page
// unknown.
bool LocaleUnknown(const GeneratedClipboard& clipboard)
{
    const PlacedForm* locale = FindForm(clipboard, CF_LOCALE);
    return locale != nullptr && !Readable(locale, 4);
}

UINT CodePageIn(LCID locale, LCID system, bool oem)
{
    const UINT codePage = oem ? OemCodePageOfLocale(locale) : CodePageOfLocale(locale);
    return codePage ? codePage : oem ? OemCodePageOfLocale(system) : CodePageOfLocale(system);
}

bool IsLeadByte(UINT codePage, unsigned byte)
{
    const CPINFO info = CodePageInfo(codePage);
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
        if (byte >= info.LeadByte[i] && byte <= info.LeadByte[i + 1])
            return true;
    return false;
}

// Swaps A-Z and a-z; a double-byte character's second byte is no letter. Counts the small letters swapped.
int SwapLetters(std::vector<unsigned>& units, UINT codePage, bool wide, bool& any)
{
    int small = 0;
    for (std::size_t at = 0; at < units.size(); ++at) {
        if (!wide && codePage == 932 && IsLeadByte(932, units[at])) {
            ++at;
            continue;
        }
        if (IsLetter(units[at])) {
            small += units[at] >= 'a';
            units[at] ^= 0x20;
            any = true;
        }
    }
    return small;
}

TextChoice ChooseText(const PlacedForm& form, LCID locale, LCID system)
{
    TextChoice choice;
    const bool isWide = form.format == CF_UNICODETEXT;
    const UINT codePage = CodePageIn(locale, system, form.format == CF_OEMTEXT);
    choice.form = form.format;
    std::vector<unsigned> units = UnitsOf(form.bytes, isWide);
    std::size_t ansiLength = units.size();
    if (isWide && codePage == 932) {
        bool usedDefault;
        ansiLength = EncodeUnits(932, units, true, usedDefault).size();
    }
    const int small = SwapLetters(units, codePage, isWide, choice.letters);
    choice.mostlyLowercase = static_cast<std::size_t>(small) > ansiLength / 2;
    choice.block = BytesOf(units, isWide) + std::string(isWide ? 2 : 1, '\0');
    return choice;
}

Expectation Expect(const GeneratedClipboard& clipboard)
{
    Expectation expected;
    const PlacedForm* first = nullptr;
    for (const PlacedForm& form : clipboard.forms)
        if (first == nullptr && IsText(form.format))
            first = &form;
    if (first == nullptr)
        return expected;
    expected.hasText = true;
    expected.locale = TextLocale(clipboard);
    const LCID locale = expected.locale;
    const PlacedForm* wide = FindForm(clipboard, CF_UNICODETEXT);
    const PlacedForm* chosen = first;
    const UINT codePage = CodePageIn(locale, clipboard.systemLocale, first->format == CF_OEMTEXT);
    // A Unicode text listed last may be one the system derived: it is compared with what the bytes give, and never
    // stands in for bytes in a code page the system cannot describe.
    const bool listedLast = UnicodeListedLast(clipboard);
    if (first->format != CF_UNICODETEXT && Readable(wide, 2)) {
        // The bytes give way to a Unicode text that holds anything they lack.
        if (!KnowsCodePage(codePage) ? !listedLast
                                     : Readable(first) &&
                    DecodeBytes(codePage, BytesOf(UnitsOf(first->bytes, false), false)) != UnitsOf(wide->bytes, true))
            chosen = wide;
        expected.otherText = ChooseText(chosen == wide ? *first : *wide, locale, clipboard.systemLocale);
    }
    const bool isWide = chosen->format == CF_UNICODETEXT;
    expected.unreadable =
        LocaleUnknown(clipboard) || !Readable(chosen, isWide ? 2 : 1) || (!isWide && !KnowsCodePage(codePage));
    expected.text = ChooseText(*chosen, locale, clipboard.systemLocale);
    return expected;
}

// Only the case of ASCII letters differs, and the length is the same.
bool OnlyLettersSwapped(const std::string& before, const std::string& after)
{
    if (before.size() != after.size())
        return false;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i] &&
            !(IsLetter(static_cast<unsigned char>(before[i])) && (before[i] ^ 0x20) == after[i]))
            return false;
    return true;
}

std::string LocaleBytes(LCID locale)
{
    return std::string(reinterpret_cast<const char*>(&locale), sizeof locale);
}

struct Run {
    const GeneratedClipboard& clipboard;
    Expectation expected;
    std::vector<UINT> formatsBefore;
    DWORD sequenceBefore;
    std::vector<std::string> broken;

    void Break(const std::string& promise) { broken.push_back(promise); }
};

bool AnyNthFailure(const Run& run)
{
    return !run.clipboard.nthFailures.empty();
}

bool Refuses(const Run& run, const PlacedForm& form)
{
    return FormatNumber(run.clipboard.refusedFormat, run.clipboard.refusedName) ==
        FormatNumber(form.format, form.name) &&
        (run.clipboard.refusedFormat || !run.clipboard.refusedName.empty());
}

bool RefusesFormat(const Run& run, UINT format)
{
    return (run.clipboard.refusedFormat || !run.clipboard.refusedName.empty()) &&
        FormatNumber(run.clipboard.refusedFormat, run.clipboard.refusedName) == format;
}

// Every block, the order and the sequence number as the copying program left them.
bool Untouched(const Run& run)
{
    if (OfferedFormats() != run.formatsBefore || ClipboardSequence() != run.sequenceBefore)
        return false;
    for (const PlacedForm& form : run.clipboard.forms)
        if (ClipboardBlock(FormatNumber(form.format, form.name)) !=
            (form.rendering == Rendering::NeverRendered ? std::string() : form.bytes))
            return false;
    return true;
}

// Another program's copy, made while a box was up, is all the clipboard holds.
bool HoldsTheNewCopy(const Run& run)
{
    return ClipboardFormats() == std::vector<UINT>{CF_TEXT} &&
        ClipboardBlock(CF_TEXT) == run.clipboard.copiedWhileAsking;
}

bool KeptAsItWas(const Run& run, bool boxShown)
{
    return !run.clipboard.copiedWhileAsking.empty() && boxShown ? HoldsTheNewCopy(run) : Untouched(run);
}

bool IsRich(const PlacedForm& form)
{
    return form.name == "HTML Format" || form.name == "Rich Text Format";
}

// What a block the run placed may hold: the text inverted, its locale, a marker as it was, a formatted form with
// only its letters' case changed (exactly the grammar's inversion where the form was left whole). Empty when
// the format may not be there at all.
std::string CheckPlacedBlock(const Run& run, UINT format)
{
    const std::string block = ClipboardBlock(format);
    if (format == run.expected.text.form)
        return block == run.expected.text.block ? "" : "the text is not the copied one with A-Z and a-z swapped";
    if (format == run.expected.otherText.form && AnyNthFailure(run))
        return block == run.expected.otherText.block ? "" : "the text is not the copied one with A-Z and a-z swapped";
    // A locale that cannot be read leaves the system's, as where the clipboard offers none.
    if (format == CF_LOCALE)
        return block == LocaleBytes(run.expected.locale) ||
                (AnyNthFailure(run) && block == LocaleBytes(run.clipboard.systemLocale))
            ? ""
            : "the locale does not describe the text";
    const PlacedForm* form = FindForm(run.clipboard, format);
    // A marker whose data cannot be had goes back as a DWORD 0, which every reader takes as "keep out".
    if (form && IsPrivacyMarker(form->name))
        return block == form->bytes ||
                ((AnyNthFailure(run) || form->rendering == Rendering::NeverRendered) && block == std::string(4, '\0'))
            ? ""
            : "a privacy marker changed";
    if (form && IsRich(*form)) {
        if (!OnlyLettersSwapped(form->bytes, block))
            return "'" + form->name + "' changed more than its letters' case, or its length";
        if (!form->inverted.empty() && block != form->inverted)
            return "'" + form->name + "' is not inverted exactly in its shown text";
        return "";
    }
    return "format " + std::to_string(format) + " is still there after the text was replaced";
}

// The text and its formatted forms in the places the copying program gave them: the form the run writes takes
// the place of the first text form.
bool InCopiersOrder(const Run& run, const std::vector<UINT>& after, UINT written)
{
    std::vector<UINT> expectedOrder;
    bool textPlaced = false;
    for (const PlacedForm& form : run.clipboard.forms) {
        const UINT format = FormatNumber(form.format, form.name);
        if (IsText(format) && !textPlaced) {
            textPlaced = true;
            expectedOrder.push_back(written);
        } else if (IsRich(form) && std::count(after.begin(), after.end(), format)) {
            expectedOrder.push_back(format);
        }
    }
    std::vector<UINT> seen;
    for (UINT format : after)
        if (std::count(expectedOrder.begin(), expectedOrder.end(), format))
            seen.push_back(format);
    return seen == expectedOrder;
}

// After a write the program reports as failed: only blocks of the right content, and no text without its markers.
void CheckNothingStale(Run& run)
{
    const std::vector<UINT> after = ClipboardFormats();
    for (UINT format : after) {
        const std::string wrong = CheckPlacedBlock(run, format);
        if (!wrong.empty())
            run.Break("after a reported failure: " + wrong);
    }
    if (std::count(after.begin(), after.end(), run.expected.text.form) ||
        std::count(after.begin(), after.end(), run.expected.otherText.form))
        for (const PlacedForm& form : run.clipboard.forms)
            if (IsPrivacyMarker(form.name) && !std::count(after.begin(), after.end(), FormatNumber(0, form.name)))
                run.Break("after a reported failure the text is there without the marker '" + form.name + "'");
}

// The whole write: the text, its locale, every marker, the formatted forms that could be followed, nothing else.
void CheckWritten(Run& run)
{
    const std::vector<UINT> after = ClipboardFormats();
    for (UINT format : after) {
        const std::string wrong = CheckPlacedBlock(run, format);
        if (!wrong.empty())
            run.Break(wrong);
    }
    UINT written = run.expected.text.form;
    if (!std::count(after.begin(), after.end(), written) && AnyNthFailure(run))
        written = run.expected.otherText.form;
    if (!std::count(after.begin(), after.end(), written))
        run.Break("the text was not written in the form the copying program placed");
    if (!std::count(after.begin(), after.end(), UINT{CF_LOCALE}))
        run.Break("no locale was written beside the text");
    for (const PlacedForm& form : run.clipboard.forms) {
        const UINT format = FormatNumber(form.format, form.name);
        if (std::count(after.begin(), after.end(), format))
            continue;
        if (IsPrivacyMarker(form.name))
            run.Break("the privacy marker '" + form.name + "' was dropped");
        const bool mayDrop = form.inverted.empty() || form.rendering == Rendering::NeverRendered ||
            AnyNthFailure(run) || Refuses(run, form);
        if (IsRich(form) && !mayDrop)
            run.Break("'" + form.name + "', whole and readable, was dropped");
    }
    if (!InCopiersOrder(run, after, written))
        run.Break("the text and its formatted forms are not in the order the copying program placed them");
}

bool IsBox(const ShownBox& box, const std::string& text)
{
    return box.text == text;
}

// The boxes a run may show at all, in their order.
bool PlausibleBoxes(const std::vector<ShownBox>& boxes)
{
    std::vector<std::string> texts;
    for (const ShownBox& box : boxes)
        texts.push_back(box.text);
    const std::vector<std::vector<std::string>> plausible = {{},
                                                             {noTextBox},
                                                             {questionBox},
                                                             {questionBox, cannotWriteBox},
                                                             {cannotWriteBox}};
    return std::count(plausible.begin(), plausible.end(), texts) > 0;
}

void CheckBoxesAndClipboard(Run& run)
{
    const GeneratedClipboard& clipboard = run.clipboard;
    const Expectation& expected = run.expected;
    const std::vector<ShownBox> boxes = ShownBoxes();
    const bool nth = AnyNthFailure(run);
    const bool heldAtRead = clipboard.holdFrom == 1 && (clipboard.holdAttempts > 10 || clipboard.holdAttempts < 0);
    const bool heldAtWrite = clipboard.holdFrom == 2 && (clipboard.holdAttempts > 10 || clipboard.holdAttempts < 0);
    for (const ShownBox& box : boxes)
        if (box.clipboardOpen)
            run.Break("a box was shown while the clipboard was open");

    // A call failing anywhere may stop the run at any point; then only a clipboard as it was, or a failure
    // reported, may follow.
    if (nth && KeptAsItWas(run, !boxes.empty()) && PlausibleBoxes(boxes))
        return;
    const bool noText = boxes.size() == 1 && IsBox(boxes[0], noTextBox);
    if (noText) {
        if (expected.hasText && !expected.unreadable && !heldAtRead && !nth)
            run.Break("said there was no text, though a readable text was there");
        if (!KeptAsItWas(run, true))
            run.Break("the clipboard changed though the run said there was no text");
        return;
    }
    if (!expected.hasText || expected.unreadable || heldAtRead) {
        if (!nth || !expected.hasText)
            run.Break("did not say that there was no text");
        return;
    }

    const bool asked = !boxes.empty() && IsBox(boxes[0], questionBox);
    const std::size_t afterQuestion = asked ? 1 : 0;
    const bool mustAsk = expected.text.letters && expected.text.mostlyLowercase;
    if (asked != mustAsk && !nth)
        run.Break(asked ? "asked about a text that is not mostly lowercase"
                        : "did not ask about a mostly lowercase text");
    if (!expected.text.letters && !(nth && expected.otherText.letters)) {
        if (boxes.size() != afterQuestion)
            run.Break("showed a box for a text with nothing to invert");
        if (!KeptAsItWas(run, !boxes.empty()))
            run.Break("wrote a text with nothing to invert");
        return;
    }
    if (asked && clipboard.answers[0] != IDYES) {
        if (boxes.size() != 1)
            run.Break("showed another box after the question was answered No");
        if (!KeptAsItWas(run, true))
            run.Break("the clipboard changed though the question was answered No");
        return;
    }

    const bool copiedWhileAsked =
        asked && !clipboard.copiedWhileAsking.empty() && clipboard.sequenceNumbers == Availability::Answers;
    bool refusesNeeded = false;
    for (const PlacedForm& form : clipboard.forms)
        refusesNeeded |= IsPrivacyMarker(form.name) && Refuses(run, form);
    // Under a failing call the program may write the other text form, which the clipboard takes.
    refusesNeeded |= (RefusesFormat(run, expected.text.form) && !nth) || RefusesFormat(run, CF_LOCALE);
    const bool mustFail = clipboard.emptyRefused || heldAtWrite || refusesNeeded || copiedWhileAsked;
    const bool failed = boxes.size() == afterQuestion + 1 && IsBox(boxes.back(), cannotWriteBox);
    if (boxes.size() > afterQuestion + 1 || (boxes.size() == afterQuestion + 1 && !failed))
        run.Break("showed boxes the rules do not call for");
    if (failed) {
        if (!mustFail && !nth)
            run.Break("said the clipboard could not be set, though nothing refused it");
        if (!KeptAsItWas(run, true))
            CheckNothingStale(run);
        return;
    }
    if (mustFail)
        run.Break("did not say that the clipboard could not be set");
    CheckWritten(run);
}

void CheckNothingLeft(Run& run, int exitCode)
{
    if (exitCode != 0)
        run.Break("the exit code is " + std::to_string(exitCode));
    if (ClipboardIsOpen())
        run.Break("the clipboard was left open");
    if (LockedBlocks() != 0)
        run.Break("a block was left locked");
    if (LeakedBlocks() != 0)
        run.Break("a block was neither placed nor freed");
    if (BadFrees() != 0)
        run.Break("a block was freed that was not the program's");
    if (MessageLoopWouldBlock())
        run.Break("the program waited for a message after the run");
    for (const WindowRecord& window : Windows())
        if (window.alive)
            run.Break("a window was left alive");
}

void SetUp(const GeneratedClipboard& clipboard)
{
    ResetDesktop();
    SetSystemLocale(clipboard.systemLocale);
    SetInputLocale(clipboard.inputLocale);
    for (const PlacedForm& form : clipboard.forms) {
        const UINT format = FormatNumber(form.format, form.name);
        if (form.rendering == Rendering::Placed)
            PutClipboardBlock(format, form.bytes);
        else
            PutClipboardDelayed(format, form.bytes, form.rendering == Rendering::Delayed);
    }
}

void ArrangeFaults(const GeneratedClipboard& clipboard)
{
    if (clipboard.holdAttempts)
        HoldClipboardFrom(clipboard.holdFrom, clipboard.holdAttempts);
    for (const NthFailure& failure : clipboard.nthFailures)
        FailNext(failure.call, anyFormat, failure.number - 1);
    if (clipboard.emptyRefused)
        FailNext(FailingCall::EmptyClipboard);
    if (clipboard.refusedFormat || !clipboard.refusedName.empty())
        FailNext(FailingCall::SetClipboardData, FormatNumber(clipboard.refusedFormat, clipboard.refusedName));
    AnswerBoxes(clipboard.answers);
    if (!clipboard.copiedWhileAsking.empty())
        PlaceTextWhileBoxIsUp(clipboard.copiedWhileAsking);
    MakeSystemFunction(SystemFunction::GetClipboardSequenceNumber, clipboard.sequenceNumbers);
}

} // namespace

std::vector<std::string> RunAndCheckPromises(const GeneratedClipboard& clipboard)
{
    SetUp(clipboard);
    Run run{clipboard, Expect(clipboard), OfferedFormats(), ClipboardSequence(), {}};
    ArrangeFaults(clipboard);
    char commandLine[] = "";
    const int exitCode = WinMain(reinterpret_cast<HINSTANCE>(0x400000), nullptr, commandLine, 1);
    CheckNothingLeft(run, exitCode);
    CheckBoxesAndClipboard(run);
    return run.broken;
}
