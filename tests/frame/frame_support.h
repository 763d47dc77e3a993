// Helpers of the frame tests: a module loaded for the length of a test, the
// modules that lie in the output folder, and calls made as the host makes them,
// with a check that the callee removed exactly its own arguments.
#ifndef TESTS_FRAME_SUPPORT_H
#define TESTS_FRAME_SUPPORT_H

#include "panelhost.h"
#include "gauge_records.h"
#include "loaded_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace frametest {

using panelhost::word;

using support::LoadedModule;

// Files of one pattern, sorted, with the folder in front.
inline std::vector<std::string> files_in(std::string dir, const char *pattern)
{
    std::replace(dir.begin(), dir.end(), '/', '\\');
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do
        files.push_back(dir + "\\" + found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end());
    return files;
}

// The modules the frame must hold for: its two fixture gauges, beside the test
// program, and every finished module in the distribution folder. (The output
// folder also holds modules broken on purpose for the host's checks.)
inline std::vector<std::string> modules_under_test()
{
    std::vector<std::string> files = { ".\\fixture_forwarding.gau", ".\\fixture_host_default.gau" };
    std::vector<std::string> finished = files_in(GAUGES_DIST_FROM_BIN, "*.gau");
    files.insert(files.end(), finished.begin(), finished.end());
    return files;
}

// A module's gauge name: its file name without folder and extension.
inline std::string stem(const std::string &file)
{
    std::string name = file.substr(file.find_last_of("\\/") + 1);
    return name.substr(0, name.find_last_of('.'));
}

// Every service id the tests hand a service callback: the host's fourteen
// stages and ids out of range either way, up to the extremes of the type.
inline std::vector<SINT32> service_ids()
{
    std::vector<SINT32> ids = { INT_MIN, -1, PANEL_SERVICE_POST_KILL + 1, 100, INT_MAX };
    for (SINT32 id = PANEL_SERVICE_PRE_QUERY; id <= PANEL_SERVICE_POST_KILL; ++id)
        ids.push_back(id);
    return ids;
}

// Calls a routine or callback of a module as the host does and fails the test
// unless the callee popped exactly its arguments. Returns its 32-bit result.
inline uint32_t host_call(const char *what, const void *routine, std::initializer_list<uint32_t> args)
{
    panelhost::CheckedResult result = panelhost::call_checked(routine, args);
    EXPECT_EQ(result.stack_delta, 0) << what << " did not remove exactly its arguments";
    return result.eax;
}

} // namespace frametest

#endif
