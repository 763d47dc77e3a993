// Text on a console in whatever code page it is set to. The program keeps its
// text in UTF-8 and writes it with the C runtime's stdio; a console shows
// bytes in its own code page (850, 1252, ...), so "café.gau" would come out as
// "cafÃ©.gau". Where standard output or error is a console, the runtime's
// descriptors are turned into a pipe, and a thread of this file shows what
// comes through it with the console's wide function, which takes every
// script whatever the code page. The console's code page is left as the user
// set it. Output to a file or a pipe stays UTF-8, byte for byte.
#include "panelhost.h"

#include <fcntl.h>
#include <io.h>

#include <string.h>

namespace panelhost {

namespace {

struct Pump {
    HANDLE read = nullptr;            // the pipe's end the thread reads
    HANDLE console = nullptr;         // where it shows the text
    HANDLE thread = nullptr;
    bool redirected[3] = {};          // by descriptor: 1 standard output, 2 standard error
    HANDLE writers[3] = {};           // their handles on the pipe's other end
};
Pump pump;

// How many of the last bytes of text are a character cut short.
DWORD cut_short(const char *text, DWORD size)
{
    for (DWORD back = 1; back <= 3 && back <= size; ++back) {
        const uint8_t c = uint8_t(text[size - back]);
        if ((c & 0xC0) == 0x80)
            continue;                 // a continuation byte: look further back
        const DWORD length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// Shows what the pipe brings until every writer has closed it. A character
// cut between two reads waits for the rest.
DWORD WINAPI pump_text(void *)
{
    char bytes[4096 + 4];
    DWORD kept = 0, got = 0;
    while (ReadFile(pump.read, bytes + kept, 4096, &got, nullptr) && got > 0) {
        const DWORD size = kept + got, whole = size - cut_short(bytes, size);
        write_text(pump.console, bytes, whole);
        kept = size - whole;
        memmove(bytes, bytes + whole, kept);
    }
    if (kept)
        write_text(pump.console, bytes, kept);
    return 0;
}

bool is_console(HANDLE h)
{
    DWORD mode = 0;
    return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

} // namespace

void write_text(HANDLE out, const char *utf8, size_t size)
{
    DWORD written = 0;
    if (!is_console(out)) {
        WriteFile(out, utf8, DWORD(size), &written, nullptr);
        return;
    }
    // In pieces on the stack: the watchdog writes here while another thread
    // may hold the heap.
    WCHAR wide_text[1024];
    while (size > 0) {
        size_t piece = size < 512 ? size : 512;
        while (piece < size && piece > 1 && (uint8_t(utf8[piece]) & 0xC0) == 0x80)
            --piece;
        const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, int(piece), wide_text, 1024);
        WriteConsoleW(out, wide_text, DWORD(n), &written, nullptr);
        utf8 += piece;
        size -= piece;
    }
}

void console_start()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    const bool out_console = is_console(out), err_console = is_console(err);
    if (!out_console && !err_console)
        return;
    // The runtime closes a descriptor's handle before it takes another one,
    // and these are the system's standard handles: kept as copies.
    HANDLE kept[2] = {};
    for (int k = 0; k < 2; ++k)
        DuplicateHandle(GetCurrentProcess(), k == 0 ? out : err, GetCurrentProcess(), &kept[k], 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
    HANDLE write = nullptr;
    if (!kept[0] || !kept[1] || !CreatePipe(&pump.read, &write, nullptr, 0))
        return;
    // One pipe for both when both are the console, so that their lines keep
    // their order.
    pump.console = out_console ? kept[0] : kept[1];
    const int fd = _open_osfhandle(intptr_t(write), _O_TEXT);
    for (const int target : { 1, 2 }) {
        if (!(target == 1 ? out_console : err_console))
            continue;
        fflush(target == 1 ? stdout : stderr);
        _dup2(fd, target);
        // The runtime hands its duplicates down to programs we start; the
        // pipe would outlive us in them and the thread would never end.
        pump.redirected[target] = true;
        pump.writers[target] = HANDLE(_get_osfhandle(target));
        SetHandleInformation(pump.writers[target], HANDLE_FLAG_INHERIT, 0);
        // Each line on its way at once, as on the console itself.
        setvbuf(target == 1 ? stdout : stderr, nullptr, _IONBF, 0);
    }
    _close(fd);
    // The system's standard handles stay the console's, for whoever asks it.
    SetStdHandle(STD_OUTPUT_HANDLE, kept[0]);
    SetStdHandle(STD_ERROR_HANDLE, kept[1]);
    pump.thread = CreateThread(nullptr, 0, pump_text, nullptr, 0, nullptr);
}

void console_finish(DWORD wait_ms, bool in_a_hurry)
{
    if (!pump.thread)
        return;
    if (in_a_hurry) {
        // Another thread may hold the runtime's locks: the pipe's handles
        // are closed under it.
        for (const int target : { 1, 2 })
            if (pump.redirected[target])
                CloseHandle(pump.writers[target]);
    } else {
        fflush(stdout);
        fflush(stderr);
        for (const int target : { 1, 2 })
            if (pump.redirected[target])
                _close(target);
    }
    WaitForSingleObject(pump.thread, wait_ms);
    pump.thread = nullptr;
}

} // namespace panelhost
