// The floor of any Windows program that reads and writes a file in blocks of
// 4096 bytes, as the text line files do: a copy with ReadFile and WriteFile and
// nothing else. The benchmark times it under Wine beside kestrimo-cli.exe.
//
// Usage: copy-blocks INPUT OUTPUT
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fputs("usage: copy-blocks INPUT OUTPUT\n", stderr);
        return 2;
    }
    const HANDLE input = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE output = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
        std::fputs("copy-blocks: cannot open the files\n", stderr);
        return 1;
    }
    static char block[4096];
    DWORD got = 0;
    while (ReadFile(input, block, sizeof(block), &got, nullptr) && got != 0) {
        DWORD written = 0;
        if (!WriteFile(output, block, got, &written, nullptr) || written != got) {
            std::fputs("copy-blocks: write failed\n", stderr);
            return 1;
        }
    }
    CloseHandle(input);
    return CloseHandle(output) ? 0 : 1;
}
