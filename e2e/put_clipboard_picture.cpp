// Places a picture and nothing else on the clipboard: a 2x2 CF_DIB.
#include "helper_io.h"

int main()
{
    const LONG side = 2;
    const DWORD rowBytes = 8; // 2 pixels of 3 bytes, padded to 4-byte rows
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + rowBytes * side);
    if (!block)
        return Fail("GlobalAlloc");
    BITMAPINFOHEADER* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = side;
    header->biHeight = side;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = rowBytes * side;
    unsigned char* pixels = reinterpret_cast<unsigned char*>(header + 1);
    pixels[0] = 0xFF; // one blue pixel, so the picture is not blank
    pixels[rowBytes + 5] = 0xFF; // and one red
    GlobalUnlock(block);

    HWND window = CreateHelperWindow("put_clipboard_picture");
    if (!OpenClipboardPatiently(window))
        return Fail("OpenClipboard");
    EmptyClipboard();
    if (!SetClipboardData(CF_DIB, block))
        return Fail("SetClipboardData CF_DIB");
    CloseClipboard();
    std::printf("placed picture\n");
    return 0;
}
