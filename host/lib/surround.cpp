// The transparent surround of a picture: holes in it, and what it leaves drawn.
#include "panelhost.h"

#include <algorithm>

namespace panelhost {

std::vector<Pixel> black_holes(const Image &image)
{
    const int w = image.width, h = image.height;
    std::vector<char> reached(size_t(w) * size_t(h), 0);
    std::vector<Pixel> todo;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        char &r = reached[size_t(y) * size_t(w) + size_t(x)];
        if (r || !is_black(image.at(x, y)))
            return;
        r = 1;
        todo.push_back({ x, y });
    };
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    while (!todo.empty()) {
        const Pixel p = todo.back();
        todo.pop_back();
        visit(p.x - 1, p.y);
        visit(p.x + 1, p.y);
        visit(p.x, p.y - 1);
        visit(p.x, p.y + 1);
    }
    std::vector<Pixel> holes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (is_black(image.at(x, y)) && !reached[size_t(y) * size_t(w) + size_t(x)])
                holes.push_back({ x, y });
    return holes;
}

Bounds drawn_bounds(const Image &image)
{
    Bounds b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (is_black(image.at(x, y)))
                continue;
            if (b.left < 0) {
                b = { x, y, x, y };
                continue;
            }
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

} // namespace panelhost
