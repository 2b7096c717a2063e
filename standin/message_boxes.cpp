// Message boxes of the simulated desktop: each shown box recorded, answered from the test's list, and what another
// program copies while one is up.
#include "standin/desktop_state.h"

using namespace simulated;

// Test controls

void PlaceTextWhileBoxIsUp(const std::string& bytes)
{
    desktop.placeWhileBoxIsUp = bytes;
    desktop.placeDuringNextBox = true;
}

void AnswerBoxes(const std::vector<int>& answers)
{
    desktop.answers.assign(answers.begin(), answers.end());
}

std::vector<ShownBox> ShownBoxes()
{
    return desktop.boxes;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if (!IsNullOrWindow(owner))
        return 0;
    desktop.boxes.push_back(ShownBox{owner, text, caption, type, desktop.open});
    if (desktop.placeDuringNextBox) {
        desktop.placeDuringNextBox = false;
        FreeClipboardBlocks();
        PlaceAsAnotherProgram(CF_TEXT, BlockOf(desktop.placeWhileBoxIsUp));
    }
    if (desktop.answers.empty())
        return (type & 0xF) == MB_OK ? IDOK : 0;
    const int answer = desktop.answers.front();
    desktop.answers.pop_front();
    return answer;
}
