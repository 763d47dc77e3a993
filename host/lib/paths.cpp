// File names in any script: the host keeps text as UTF-8 and hands file names
// to the system's wide (UTF-16) functions, so that a module, a picture or a
// trace under a Cyrillic or a Chinese folder works like any other.
//
// File names stay as the user wrote them everywhere in the program, and every
// message names them so; only at the moment a file is opened does
// system_path() make of an absolute Unix path (under Wine, which the
// ./panelhost wrapper runs the program in) the Windows path it stands for.
#include "panelhost.h"

#include <algorithm>

namespace panelhost {

std::wstring wide(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring &utf16)
{
    if (utf16.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring system_path(const std::string &path)
{
    // Wine's own converter, as its winepath tool uses; Windows has none, and
    // there a path from the root of the current drive is left as it is.
    using UnixToDos = WCHAR *(CDECL *)(const char *);
    static const UnixToDos unix_to_dos = reinterpret_cast<UnixToDos>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (path.empty() || path[0] != '/' || !unix_to_dos)
        return wide(path);
    WCHAR *dos = unix_to_dos(path.c_str());
    if (!dos)
        return wide(path);
    std::wstring out(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return out;
}

FILE *open_file(const std::string &path, const char *mode)
{
    return _wfopen(system_path(path).c_str(), wide(mode).c_str());
}

bool read_file(const std::string &path, std::string &out)
{
    FILE *f = open_file(path, "rb");
    if (!f)
        return false;
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

std::string program_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

namespace {

size_t last_part(const std::string &typed)
{
    const size_t slash = typed.find_last_of("\\/");
    if (slash != std::string::npos)
        return slash + 1;
    // "C:*.gau": the current folder of drive C.
    return typed.size() >= 2 && typed[1] == ':' ? 2 : 0;
}

// Letters of either case alike, as the system's file names take them (and
// from KERNEL32: the program loads no other system library to start).
std::wstring folded(const std::wstring &text)
{
    if (text.empty())
        return text;
    std::wstring out(text.size(), L'\0');
    LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, text.data(), int(text.size()), out.data(), int(out.size()));
    return out;
}

// '*' any run of characters, '?' any one; name and pattern folded alike.
bool matches(const wchar_t *name, const wchar_t *pattern)
{
    const wchar_t *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*pattern == L'*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == L'?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == L'*')
        ++pattern;
    return !*pattern;
}

} // namespace

bool has_wildcards(const std::string &typed)
{
    return typed.find_first_of("*?", last_part(typed)) != std::string::npos;
}

std::vector<std::string> matching_files(const std::string &typed)
{
    if (!has_wildcards(typed))
        return { typed };
    const std::string folder = typed.substr(0, last_part(typed));
    const std::wstring pattern = folded(wide(typed.substr(folder.size())));
    std::vector<std::pair<std::wstring, std::string>> found;
    WIN32_FIND_DATAW entry;
    const HANDLE listing = FindFirstFileW(system_path(folder + "*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            std::wstring name = folded(entry.cFileName);
            if (matches(name.c_str(), pattern.c_str()))
                found.emplace_back(std::move(name), folder + narrow(entry.cFileName));
        } while (FindNextFileW(listing, &entry));
        FindClose(listing);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (auto &f : found)
        files.push_back(std::move(f.second));
    return files;
}

} // namespace panelhost
