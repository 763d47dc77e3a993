// Puts our stand-in Chimebox.dll where a test wants it and takes it away again,
// so each test decides whether the sound companion library can be found and
// from where. The built library lies in the "chimebox" folder below the test
// programs, where no library search looks.
#ifndef TESTS_CHIMEBOX_PLACE_H
#define TESTS_CHIMEBOX_PLACE_H

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace chimebox {

inline const char LIBRARY_NAME[] = "Chimebox";
inline const char FILE_NAME[] = "Chimebox.dll";

// Folder of the running test program, which is also the host's application folder.
inline std::string program_dir()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, length);
    return dir.substr(0, dir.find_last_of("\\/"));
}

inline std::string built_library() { return program_dir() + "\\chimebox\\" + FILE_NAME; }

inline bool exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Whether the process has the library loaded at all, from wherever.
inline bool loaded() { return GetModuleHandleA(LIBRARY_NAME) != nullptr; }

// Gives back every reference the process holds on the library, whoever took it.
inline void unload_all()
{
    for (int reference = 0; reference < 1000 && loaded(); ++reference)
        FreeLibrary(GetModuleHandleA(LIBRARY_NAME));
}

// A copy of the library in one folder for as long as the object lives. A
// loaded library cannot be removed, so removal unloads it first.
class Placed {
public:
    explicit Placed(const std::string &dir) : path_(dir + "\\" + FILE_NAME)
    {
        if (!CopyFileA(built_library().c_str(), path_.c_str(), FALSE))
            ADD_FAILURE() << "cannot copy " << built_library() << " to " << path_;
    }
    ~Placed()
    {
        unload_all();
        if (!DeleteFileA(path_.c_str()))
            ADD_FAILURE() << "cannot remove " << path_;
    }
    Placed(const Placed &) = delete;
    Placed &operator=(const Placed &) = delete;

    const std::string &path() const { return path_; }

private:
    std::string path_;
};

} // namespace chimebox

#endif
