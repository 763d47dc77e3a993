// artgen write ROOT   draws every registered bitmap into the project at ROOT,
//                     writing those that differ from the files there
// artgen check ROOT   exits non-zero unless every committed bitmap is exactly
//                     what the generator draws
#include "artkit.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>

namespace {

int run(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "check") != 0)) {
        std::fprintf(stderr, "usage: artgen write|check PROJECT_ROOT\n");
        return 2;
    }
    const bool write = std::strcmp(argv[1], "write") == 0;
    const std::string root = argv[2];
    art::project_root() = root;
    int drift = 0;
    for (const art::Artwork &a : art::registry()) {
        const std::vector<uint8_t> bytes = a.make();
        const std::string path = root + "/" + a.path;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A bitmap drawn as it stands is left alone, so that no module is
        // rebuilt for it.
        if (committed == bytes)
            continue;
        if (write) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("wrote %s\n", a.path.c_str());
        } else {
            std::fprintf(stderr, "artgen: %s differs from what the generator draws; run ./tools/artgen.sh\n",
                         a.path.c_str());
            ++drift;
        }
    }
    if (!write)
        std::printf("artgen: %zu bitmaps checked, %d differ\n", art::registry().size(), drift);
    return drift ? 1 : 0;
}

} // namespace

// Whatever a drawing cannot do is one line and exit status 1.
int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "artgen: a drawing failed\n");
    }
    return 1;
}
