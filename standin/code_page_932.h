// Code page 932 (Shift JIS) whole, as Windows converts it, for the stand-in's clipboard and conversions.
#pragma once

#include <string>

// What Windows gives for a byte or pair 932 has no character for (the katakana middle dot).
constexpr unsigned unmappedShiftJis = 0x30FB;

bool IsShiftJisLead(unsigned byte);
// The UTF-16 unit of a lead byte and the byte after it; unmappedShiftJis where they stand for no character.
unsigned UnitOfShiftJisPair(unsigned lead, unsigned trail);
// The UTF-16 unit of a byte that is no lead byte.
unsigned UnitOfShiftJisByte(unsigned byte);
// The bytes of a UTF-16 unit, with a look-alike for a character 932 lacks where `bestFit` allows and it has one;
// empty for none.
std::string ShiftJisOfUnit(unsigned unit, bool bestFit);
