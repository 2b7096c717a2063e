// Whether the system lets the program use SSE2 instructions.
#pragma once

// True only when Windows says so. Systems from before Windows 2000 may not save the SSE registers across task
// switches, and there every SSE2 instruction faults even on an SSE2 processor; the processor cannot tell.
bool SystemSupportsSse2();
