// Clipboards as copying programs leave them, made from a seed: texts in their forms and locales, formatted forms
// from a small grammar of real shapes (sometimes mutated), privacy markers, pictures and private formats, placed
// in any order, some rendered late; and the faults and answers of the run.
#include "tests/generated_clipboard.h"

#include <cstdio>
#include <utility>

#include "standin/code_pages.h"

const char* const privacyMarkerNames[4] = {"ExcludeClipboardContentFromMonitorProcessing",
                                           "CanIncludeInClipboardHistory", "CanUploadToCloudClipboard",
                                           "Clipboard Viewer Ignore"};

bool IsPrivacyMarker(const std::string& name)
{
    for (const char* marker : privacyMarkerNames)
        if (name == marker)
            return true;
    return false;
}

namespace {

constexpr UINT cfDib = 8;

std::uint64_t NextRandom(std::uint64_t& state)
{
    // splitmix64: every seed, 0 included, gives a full sequence.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A number below `count`.
unsigned Pick(Choices& choices, unsigned count)
{
    if (count <= 1)
        return 0;
    if (choices.at < choices.size)
        return choices.bytes[choices.at++] % count;
    return static_cast<unsigned>(NextRandom(choices.state) % count);
}

// True `percent` times in a hundred.
bool Chance(Choices& choices, unsigned percent)
{
    return Pick(choices, 100) < percent;
}

template <typename T, std::size_t N>
const T& OneOf(Choices& choices, const T (&table)[N])
{
    return table[Pick(choices, N)];
}

using Units = std::vector<unsigned>;

void Append(Units& units, const char* ascii)
{
    for (; *ascii; ++ascii)
        units.push_back(static_cast<unsigned char>(*ascii));
}

// A word of ASCII letters in one of the cases copied texts show.
std::string Word(Choices& choices)
{
    static const char* const words[] = {"the",  "quick", "brown", "fox", "Jumps", "OVER", "lazy", "dOG",
                                        "tEXT", "Hello", "wORLD", "a",   "I",     "ok",   "URL",  "Stra"};
    std::string word = OneOf(choices, words);
    switch (Pick(choices, 4)) {
    case 0:
        for (char& c : word)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        break;
    case 1:
        for (char& c : word)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        break;
    }
    return word;
}

// Characters beyond ASCII that copied texts hold: Latin-1, the euro sign, katakana, kanji, full-width and
// half-width forms, Omega, box drawing, an emoji (a surrogate pair) and lone surrogates. For Wine, only those whose
// every conversion the stand-in knows as Wine makes it in the system's code page (`wineCodePage`, 0 for any).
void AppendOther(Choices& choices, Units& units, UINT wineCodePage)
{
    static const Units inWine1252[] = {{0xE9},   {0xC9},           {0xDF},   {0xE4},
                                       {0x20AC}, {0x65E5, 0x672C}, {0x03A9}, {0x2554, 0x2550, 0x2557},
                                       {0x2502}, {0xD83D, 0xDE00}};
    static const Units inWine932[] = {{0x30A2}, {0x30A4}, {0x65E5, 0x672C}, {0xFF22}, {0xFF71}, {0x03A9}};
    if (wineCodePage) {
        const Units& other = wineCodePage == 932 ? OneOf(choices, inWine932) : OneOf(choices, inWine1252);
        units.insert(units.end(), other.begin(), other.end());
        return;
    }
    static const Units others[] = {{0xE9},   {0xC9},           {0xDF},   {0xE4},   {0x20AC}, {0x30A2},
                                   {0x30A4}, {0x65E5, 0x672C}, {0xFF22}, {0xFF71}, {0x03A9}, {0x2554, 0x2550, 0x2557},
                                   {0x2502}, {0xD83D, 0xDE00}, {0xD800}, {0xDC00}};
    const Units& other = OneOf(choices, others);
    units.insert(units.end(), other.begin(), other.end());
}

// The kinds of text the question and the "nothing to invert" rule care about.
Units MakeText(Choices& choices, unsigned longestRun, UINT wineCodePage)
{
    Units units;
    const unsigned kind = Pick(choices, 8);
    const unsigned pieces = 1 + Pick(choices, 8);
    if (kind == 0) // empty
        return units;
    if (kind == 1) { // nothing to invert
        for (unsigned i = 0; i < pieces; ++i) {
            if (Chance(choices, 50))
                Append(units, OneOf<const char*>(choices, {"12345", " + ", "2026-12-13", "\r\n", " ", "-", "= 80235"}));
            else
                AppendOther(choices, units, wineCodePage);
        }
        return units;
    }
    if (kind == 2) { // exactly half small letters, or one more
        for (unsigned i = 0; i < pieces; ++i)
            Append(units, "aB");
        if (Chance(choices, 50))
            Append(units, "c");
        return units;
    }
    if (kind == 3) { // a very long run, its one capital perhaps beyond the first look
        const unsigned length = 1 + Pick(choices, longestRun);
        units.assign(length, Chance(choices, 50) ? 'a' : '7');
        if (Chance(choices, 70))
            units[Pick(choices, length)] = 'X';
        return units;
    }
    const bool mostlyLower = kind == 4;
    for (unsigned i = 0; i < pieces; ++i) {
        if (i)
            units.push_back(' ');
        std::string word = Word(choices);
        if (mostlyLower)
            for (char& c : word)
                c = static_cast<char>(c >= 'A' && c <= 'Z' && Chance(choices, 80) ? c + 32 : c);
        Append(units, word.c_str());
        if (Chance(choices, 25))
            AppendOther(choices, units, wineCodePage);
    }
    return units;
}

std::string Utf16(const Units& units)
{
    std::string bytes;
    for (unsigned unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// UTF-8, as some programs wrongly place in CF_TEXT; a lone surrogate is written as its own three bytes.
std::string Utf8(const Units& units)
{
    std::string bytes;
    for (std::size_t i = 0; i < units.size(); ++i) {
        unsigned point = units[i];
        if (point >= 0xD800 && point < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000)
            point = 0x10000 + ((point - 0xD800) << 10) + (units[++i] - 0xDC00);
        if (point < 0x80) {
            bytes += static_cast<char>(point);
        } else if (point < 0x800) {
            bytes += static_cast<char>(0xC0 | point >> 6);
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            bytes += static_cast<char>(0xE0 | point >> 12);
            bytes += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | point >> 18);
            bytes += static_cast<char>(0x80 | (point >> 12 & 0x3F));
            bytes += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return bytes;
}

// The code page the system uses for a locale's text, as the clipboard does: the locale's own, or the system's.
UINT CodePageFor(LCID locale, LCID system, bool oem)
{
    const UINT codePage = oem ? OemCodePageOfLocale(locale) : CodePageOfLocale(locale);
    return codePage ? codePage : oem ? OemCodePageOfLocale(system) : CodePageOfLocale(system);
}

// How the block ends: with its zero, without, with bytes after the zero, or (UTF-16) with an odd byte more.
std::string Terminated(Choices& choices, std::string bytes, bool wide)
{
    const std::string zero(wide ? 2 : 1, '\0');
    switch (Pick(choices, 8)) {
    case 0:
        return bytes;
    case 1:
        return bytes + zero + "junk";
    case 2:
        return wide ? bytes + "x" : bytes + zero + zero;
    }
    return bytes + zero;
}

// `ansi`: the text of CF_TEXT, where programs put UTF-8 or a text of their own too. In the stand-in's 932, which
// knows only a few double-byte characters, UTF-8 would read as pairs it lacks, which Wine knows.
std::string ByteText(Choices& choices, const Units& units, UINT codePage, bool ansi, bool wineable)
{
    bool usedDefault;
    switch (Pick(choices, ansi ? 10 : 6)) {
    case 0:
        return EncodeUnits(codePage, units, false, usedDefault);
    case 1: { // a lead byte ends the text (in 932 a lead byte, in 1252 a plain character)
        return EncodeUnits(codePage, units, true, usedDefault) + "\x83";
    }
    case 6:
    case 7:
        if (wineable && codePage == 932)
            break;
        return Utf8(units);
    case 8: { // a text of its own, disagreeing with the Unicode one
        Units other = units;
        for (unsigned& unit : other)
            if (unit >= 'a' && unit <= 'z')
                unit = 'q';
        return EncodeUnits(codePage, other, true, usedDefault);
    }
    }
    return EncodeUnits(codePage, units, true, usedDefault);
}

// Adds a piece to a formatted form and to its expected inverted twin.
struct TwinBytes {
    std::string original;
    std::string inverted;
};

void Fixed(TwinBytes& twin, const std::string& bytes)
{
    twin.original += bytes;
    twin.inverted += bytes;
}

void Shown(TwinBytes& twin, const std::string& text)
{
    twin.original += text;
    for (char c : text)
        twin.inverted += static_cast<char>((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c ^ 0x20 : c);
}

std::string Sentence(Choices& choices)
{
    std::string sentence = Word(choices);
    for (unsigned words = Pick(choices, 4); words > 0; --words)
        sentence += " " + Word(choices);
    return sentence;
}

TwinBytes HtmlFragment(Choices& choices)
{
    TwinBytes fragment;
    for (unsigned pieces = 1 + Pick(choices, 6); pieces > 0; --pieces) {
        switch (Pick(choices, 10)) {
        case 0:
            Fixed(fragment, "<b>");
            Shown(fragment, Sentence(choices));
            Fixed(fragment, "</b>");
            break;
        case 1:
            Fixed(fragment, "<a href=\"http://Example.COM/Path?Q=One\">");
            Shown(fragment, Sentence(choices));
            Fixed(fragment, "</a>");
            break;
        case 2:
            Fixed(fragment, "<span style=\"Font-Family:Arial\">");
            Shown(fragment, Sentence(choices));
            Fixed(fragment, "</span>");
            break;
        case 3:
            Fixed(fragment, "<!-- A Comment -->");
            break;
        case 4:
            Fixed(fragment, OneOf<std::string>(choices, {"&amp;", "&Eacute;", "&#x4A;", "&#74;", "&nbsp;"}));
            break;
        case 5:
            Fixed(fragment, "<script>var X = 'Hello';</script>");
            break;
        case 6:
            Fixed(fragment, "<style>P { Color: Red }</style>");
            break;
        case 7:
            Fixed(fragment, "<br>");
            break;
        default:
            Shown(fragment, " " + Sentence(choices) + " ");
        }
    }
    return fragment;
}

std::string Digits(std::size_t number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010zu", number);
    return digits;
}

// "HTML Format" as browsers place it: a header of byte offsets, then the page with the fragment marked.
TwinBytes HtmlForm(Choices& choices)
{
    const TwinBytes fragment = HtmlFragment(choices);
    const std::string before = "<html><body>\r\n<!--StartFragment-->";
    const std::string after = "<!--EndFragment-->\r\n</body></html>";
    const std::string headerShape = "Version:0.9\r\nStartHTML:0000000000\r\nEndHTML:0000000000\r\n"
                                    "StartFragment:0000000000\r\nEndFragment:0000000000\r\n";
    const std::size_t start = headerShape.size();
    const std::size_t fragmentStart = start + before.size();
    const std::size_t fragmentEnd = fragmentStart + fragment.original.size();
    const std::size_t end = fragmentEnd + after.size();
    const std::string header = "Version:0.9\r\nStartHTML:" + Digits(start) + "\r\nEndHTML:" + Digits(end) +
        "\r\nStartFragment:" + Digits(fragmentStart) + "\r\nEndFragment:" + Digits(fragmentEnd) + "\r\n";
    return {header + before + fragment.original + after, header + before + fragment.inverted + after};
}

TwinBytes RtfForm(Choices& choices)
{
    TwinBytes rtf;
    Fixed(rtf,
          "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
          "{\\info{\\title My Title}}\\pard ");
    for (unsigned pieces = 1 + Pick(choices, 6); pieces > 0; --pieces) {
        switch (Pick(choices, 7)) {
        case 0:
            Fixed(rtf, "{\\b ");
            Shown(rtf, Sentence(choices));
            Fixed(rtf, "}");
            break;
        case 1:
            Fixed(rtf, OneOf<std::string>(choices, {"\\'e9", "\\u233?", "\\u937O", "\\par ", "\\tab "}));
            break;
        case 2:
            Fixed(rtf, "{\\field{\\*\\fldinst HYPERLINK \"http://Example.COM\"}{\\fldrslt ");
            Shown(rtf, Sentence(choices));
            Fixed(rtf, "}}");
            break;
        case 3:
            Fixed(rtf, "{\\*\\generator Riched20 10.0;}");
            break;
        default:
            Shown(rtf, " " + Sentence(choices) + " ");
        }
    }
    Fixed(rtf, "\\par}");
    return rtf;
}

// One byte changed, or the block cut short: a shape no grammar promised.
std::string Mutated(Choices& choices, std::string bytes)
{
    if (bytes.empty())
        return bytes;
    const std::size_t at = Pick(choices, static_cast<unsigned>(bytes.size()));
    if (Chance(choices, 30))
        return bytes.substr(0, at);
    static const char replacements[] = "<>{}\\\"'&;-!/ aZ\0";
    bytes[at] = replacements[Pick(choices, sizeof replacements - 1)];
    return bytes;
}

PlacedForm Form(UINT format, std::string name, std::string bytes)
{
    return PlacedForm{format, std::move(name), std::move(bytes), Rendering::Placed, {}};
}

void AddRichForm(Choices& choices, GeneratedClipboard& clipboard, bool html)
{
    const TwinBytes twin = html ? HtmlForm(choices) : RtfForm(choices);
    PlacedForm form = Form(0, html ? "HTML Format" : "Rich Text Format", twin.original);
    const std::string ending = OneOf<std::string>(choices, {std::string(1, '\0'), std::string(), std::string(2, '\0')});
    form.bytes += ending;
    form.inverted = twin.inverted + ending;
    if (Chance(choices, 20)) {
        form.bytes = Mutated(choices, form.bytes);
        form.inverted.clear();
    }
    clipboard.forms.push_back(form);
}

void AddTextForms(Choices& choices, GeneratedClipboard& clipboard, LCID textLocale, bool wineable)
{
    const unsigned longestRun = wineable ? 400 : 70000;
    const UINT wineCodePage = wineable ? CodePageFor(clipboard.systemLocale, clipboard.systemLocale, false) : 0;
    const Units units = MakeText(choices, longestRun, wineCodePage);
    const unsigned which = 1 + Pick(choices, 7); // a set of the three forms, one bit each
    if (which & 1) {
        const Units wide = Chance(choices, 15) ? MakeText(choices, longestRun, wineCodePage) : units;
        clipboard.forms.push_back(Form(CF_UNICODETEXT, "", Terminated(choices, Utf16(wide), true)));
    }
    if (which & 2) {
        const UINT codePage = CodePageFor(textLocale, clipboard.systemLocale, false);
        clipboard.forms.push_back(
            Form(CF_TEXT, "", Terminated(choices, ByteText(choices, units, codePage, true, wineable), false)));
    }
    if (which & 4) {
        const UINT codePage = CodePageFor(textLocale, clipboard.systemLocale, true);
        clipboard.forms.push_back(
            Form(CF_OEMTEXT, "", Terminated(choices, ByteText(choices, units, codePage, false, wineable), false)));
    }
}

// CF_LOCALE as programs place it: a valid one, one naming a code page the system lacks, an unknown one, or a
// block of the wrong size. 0 when none is placed (the system stamps the input locale then). For Wine, the system's:
// Wine has code page 936, which the stand-in's system lacks, and knows all of 932, of which the stand-in knows a few
// characters.
LCID AddLocale(Choices& choices, GeneratedClipboard& clipboard, bool wineable)
{
    if (Chance(choices, 55))
        return 0;
    LCID locale = OneOf<LCID>(
        choices, {LCID{0x409}, LCID{0x407}, LCID{0x411}, LCID{0x804}, LCID{0x1234}, LCID{0x40C}, LCID{0x10411}});
    if (wineable)
        locale = clipboard.systemLocale;
    std::string bytes(reinterpret_cast<const char*>(&locale), sizeof locale);
    switch (Pick(choices, 10)) {
    case 0:
        bytes.resize(2);
        break;
    case 1:
        bytes += bytes;
        break;
    }
    clipboard.forms.push_back(Form(CF_LOCALE, "", bytes));
    return bytes.size() >= 4 ? locale : 0;
}

void AddOthers(Choices& choices, GeneratedClipboard& clipboard, bool wineable)
{
    if (Chance(choices, 20))
        for (const char* marker : privacyMarkerNames)
            if (Chance(choices, 60))
                clipboard.forms.push_back(
                    Form(0, marker,
                         OneOf<std::string>(
                             choices, {std::string(4, '\0'), std::string(1, '\x01'), std::string("\x01\0\0\0", 4)})));
    // Wine makes a bitmap of a DIB: only a real picture may go there.
    if (Chance(choices, 15) && !wineable)
        clipboard.forms.push_back(Form(cfDib, "", "picture bytes"));
    if (Chance(choices, 15)) {
        // A program's private format that holds the text too, in its own encoding.
        std::string text;
        for (const PlacedForm& form : clipboard.forms)
            if (form.format == CF_TEXT)
                text = form.bytes;
        clipboard.forms.push_back(Form(0, "Private Text Of A Program", text.empty() ? "Some tEXT" : text));
    }
}

void Shuffle(Choices& choices, std::vector<PlacedForm>& forms)
{
    for (std::size_t i = forms.size(); i > 1; --i)
        std::swap(forms[i - 1], forms[Pick(choices, static_cast<unsigned>(i))]);
}

void AddFaults(Choices& choices, GeneratedClipboard& clipboard)
{
    if (Chance(choices, 20)) {
        clipboard.holdFrom = 1 + static_cast<int>(Pick(choices, 2));
        clipboard.holdAttempts = OneOf<int>(choices, {1, 3, 10, 11, 12, holdForever});
    }
    if (Chance(choices, 15))
        clipboard.nthFailures.push_back(
            {OneOf<FailingCall>(choices,
                                {FailingCall::GlobalAlloc, FailingCall::GlobalLock, FailingCall::GetClipboardData,
                                 FailingCall::GlobalSize, FailingCall::WideCharToMultiByte,
                                 FailingCall::MultiByteToWideChar}),
             1 + static_cast<int>(Pick(choices, 12))});
    clipboard.emptyRefused = Chance(choices, 3);
    if (Chance(choices, 15) && !clipboard.forms.empty()) {
        const PlacedForm& refused = clipboard.forms[Pick(choices, static_cast<unsigned>(clipboard.forms.size()))];
        clipboard.refusedFormat = Chance(choices, 20) ? CF_LOCALE : refused.format;
        clipboard.refusedName = clipboard.refusedFormat == CF_LOCALE ? "" : refused.name;
    }
    clipboard.answers = {OneOf<int>(choices, {IDYES, IDYES, IDYES, IDNO, IDNO, 0})};
    if (Chance(choices, 10))
        clipboard.copiedWhileAsking = std::string("NEW cOPY") + '\0';
    clipboard.sequenceNumbers = Chance(choices, 90) ? Availability::Answers
        : Chance(choices, 50)                       ? Availability::Missing
                                                    : Availability::AnswersZero;
}

std::string EscapedByte(unsigned char byte)
{
    char one[8];
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"')
        std::snprintf(one, sizeof one, "%c", byte);
    else
        std::snprintf(one, sizeof one, "\\x%02X", byte);
    return one;
}

// The bytes as a C string, a long repetition of one or two bytes shown as a count.
std::string Escaped(const std::string& bytes)
{
    std::string shown = "\"";
    for (std::size_t i = 0; i < bytes.size();) {
        bool folded = false;
        for (std::size_t period = 1; period <= 2 && !folded; ++period) {
            std::size_t repeats = 1;
            while (i + (repeats + 1) * period <= bytes.size() &&
                   bytes.compare(i + repeats * period, period, bytes, i, period) == 0)
                ++repeats;
            if (repeats > 12) {
                shown += "\" + " + std::to_string(repeats) + " x \"";
                for (std::size_t k = 0; k < period; ++k)
                    shown += EscapedByte(static_cast<unsigned char>(bytes[i + k]));
                shown += "\" + \"";
                i += repeats * period;
                folded = true;
            }
        }
        if (!folded)
            shown += EscapedByte(static_cast<unsigned char>(bytes[i++]));
    }
    return shown + "\"";
}

const char* CallName(FailingCall call)
{
    switch (call) {
    case FailingCall::GlobalAlloc:
        return "GlobalAlloc";
    case FailingCall::GlobalLock:
        return "GlobalLock";
    case FailingCall::GetClipboardData:
        return "GetClipboardData";
    case FailingCall::GlobalSize:
        return "GlobalSize";
    case FailingCall::WideCharToMultiByte:
        return "WideCharToMultiByte";
    case FailingCall::MultiByteToWideChar:
        return "MultiByteToWideChar";
    default:
        return "another call";
    }
}

std::string Hex(unsigned number)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", number);
    return text;
}

} // namespace

Choices ChoicesFromSeed(std::uint64_t seed)
{
    return Choices{nullptr, 0, 0, seed};
}

Choices ChoicesFromBytes(const std::uint8_t* bytes, std::size_t size)
{
    std::uint64_t seed = 0;
    std::size_t at = 0;
    for (; at < 8 && at < size; ++at)
        seed = seed << 8 | bytes[at];
    return Choices{bytes + at, size - at, 0, seed};
}

UINT FormatNumber(UINT format, const std::string& name)
{
    return format ? format : RegisterClipboardFormatA(name.c_str());
}

// What Wine can be made to do: no call fails, no late rendering (the placing program has quit), no hold; an empty
// block cannot be placed there (a moveable block has at least one byte).
void KeepToWine(Choices& choices, GeneratedClipboard& clipboard)
{
    for (PlacedForm& form : clipboard.forms)
        if (form.bytes.empty())
            form.bytes.assign(form.format == CF_UNICODETEXT ? 2 : 1, '\0');
    clipboard.answers = {Chance(choices, 60) ? IDYES : IDNO};
}

GeneratedClipboard GenerateClipboard(Choices& choices, bool wineable)
{
    GeneratedClipboard clipboard = {};
    clipboard.seed = choices.state;
    clipboard.systemLocale = wineable ? OneOf<LCID>(choices, {LCID{0x409}, LCID{0x409}, LCID{0x411}})
                                      : OneOf<LCID>(choices, {LCID{0x409}, LCID{0x409}, LCID{0x407}, LCID{0x411}});
    clipboard.inputLocale =
        Chance(choices, 70) || wineable ? clipboard.systemLocale : OneOf<LCID>(choices, {LCID{0x409}, LCID{0x411}});
    const LCID placedLocale = AddLocale(choices, clipboard, wineable);
    if (Chance(choices, 95))
        AddTextForms(choices, clipboard, placedLocale ? placedLocale : clipboard.inputLocale, wineable);
    if (Chance(choices, 25))
        AddRichForm(choices, clipboard, true);
    if (Chance(choices, 20))
        AddRichForm(choices, clipboard, false);
    AddOthers(choices, clipboard, wineable);
    Shuffle(choices, clipboard.forms);
    if (wineable) {
        KeepToWine(choices, clipboard);
        return clipboard;
    }
    for (PlacedForm& form : clipboard.forms) {
        if (Chance(choices, 10))
            form.rendering = Rendering::Delayed;
        else if (Chance(choices, 2))
            form.rendering = Rendering::NeverRendered;
    }
    AddFaults(choices, clipboard);
    return clipboard;
}

std::string Describe(const GeneratedClipboard& clipboard)
{
    std::string text = "seed " + std::to_string(clipboard.seed) + ": system locale " + Hex(clipboard.systemLocale) +
        ", input locale " + Hex(clipboard.inputLocale) + "\n";
    for (const PlacedForm& form : clipboard.forms) {
        text += "  placed " + (form.format ? std::to_string(form.format) : "'" + form.name + "'");
        text += form.rendering == Rendering::Delayed     ? " (rendered late)"
            : form.rendering == Rendering::NeverRendered ? " (never rendered)"
                                                         : "";
        text += ": " + std::to_string(form.bytes.size()) + " bytes " + Escaped(form.bytes) + "\n";
    }
    if (clipboard.holdAttempts)
        text += "  held from open attempt " + std::to_string(clipboard.holdFrom) + " for " +
            (clipboard.holdAttempts == holdForever ? "ever" : std::to_string(clipboard.holdAttempts) + " attempts") +
            "\n";
    for (const NthFailure& failure : clipboard.nthFailures)
        text += "  " + std::string(CallName(failure.call)) + " fails at call " + std::to_string(failure.number) + "\n";
    if (clipboard.emptyRefused)
        text += "  EmptyClipboard refused\n";
    if (clipboard.refusedFormat || !clipboard.refusedName.empty())
        text += "  SetClipboardData refuses " +
            (clipboard.refusedFormat ? std::to_string(clipboard.refusedFormat) : "'" + clipboard.refusedName + "'") +
            "\n";
    text += "  the question answered " +
        std::string(clipboard.answers[0] == IDYES      ? "Yes"
                        : clipboard.answers[0] == IDNO ? "No"
                                                       : "by a failing box") +
        "\n";
    if (!clipboard.copiedWhileAsking.empty())
        text += "  another copy while a box is up: " + Escaped(clipboard.copiedWhileAsking) + "\n";
    if (clipboard.sequenceNumbers != Availability::Answers)
        text += std::string("  no sequence number: ") +
            (clipboard.sequenceNumbers == Availability::Missing ? "missing" : "answers 0") + "\n";
    return text;
}
