// Clipboards as copying programs leave them, made from a seed: the formats placed, the faults the system throws
// during the run and the user's answers, so that every seed names one whole run and can be printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "standin/desktop_control.h"

// Where the generator takes its choices from: the bytes given (a fuzzer's), then a sequence the seed starts.
struct Choices {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t at;
    std::uint64_t state;
};

Choices ChoicesFromSeed(std::uint64_t seed);
// The first eight bytes make the seed, the rest are taken first.
Choices ChoicesFromBytes(const std::uint8_t* bytes, std::size_t size);

// When the copying program renders a format: at once, when a program asks for it, or never (it has quit).
enum class Rendering { Placed, Delayed, NeverRendered };

struct PlacedForm {
    // A standard format's number; 0 for one registered by `name`.
    UINT format;
    std::string name;
    std::string bytes;
    Rendering rendering;
    // For HTML and RTF made from the grammar and left whole: the block with the case of its shown text swapped.
    // Empty when mutated, so that only the bytes' case may differ.
    std::string inverted;
};

// A call that fails at its Nth use in the run.
struct NthFailure {
    FailingCall call;
    int number;
};

struct GeneratedClipboard {
    std::uint64_t seed;
    LCID systemLocale;
    LCID inputLocale; // stamped beside a text placed without CF_LOCALE
    std::vector<PlacedForm> forms; // in the order the copying program placed them
    // Another program holds the clipboard for `holdAttempts` OpenClipboard calls from the `holdFrom`th on (1: the
    // read's first); 0 attempts: no hold.
    int holdFrom;
    int holdAttempts;
    std::vector<NthFailure> nthFailures;
    bool emptyRefused;
    // A format SetClipboardData refuses: a standard number or a registered name; empty name and 0 for none.
    UINT refusedFormat;
    std::string refusedName;
    std::vector<int> answers;
    // Another program's copy (CF_TEXT bytes) made while the first box is up; empty for none.
    std::string copiedWhileAsking;
    Availability sequenceNumbers;
};

// The names of the markers by which a copying program asks clipboard histories, cloud sync and clipboard
// managers to keep out.
extern const char* const privacyMarkerNames[4];
bool IsPrivacyMarker(const std::string& name);

// `wineable`: only what Wine can be made to do too (see KeepToWine), for the comparison under Wine.
GeneratedClipboard GenerateClipboard(Choices& choices, bool wineable = false);
// The clipboard on the simulated desktop's terms: the number a form stands under there.
UINT FormatNumber(UINT format, const std::string& name);
// Everything a seed made, for a failure's message: locales, each form with its bytes, the faults and answers.
std::string Describe(const GeneratedClipboard& clipboard);
