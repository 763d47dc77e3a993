// Gauges side by side on one panel and one simulator, as render, panel, bench
// and the view window show them.
#include "panelhost.h"

#include <algorithm>

namespace panelhost {

Panel::Panel(const std::vector<std::string> &paths, Simulator &sim, int instances)
{
    for (const std::string &path : paths)
        modules_.push_back(std::make_unique<Module>(path));
    int x = 0;
    for (auto &m : modules_)
        for (int k = 0; k < instances; ++k) {
            auto gauge = std::make_unique<Gauge>(*m, sim);
            const int w = gauge->width(), h = gauge->height();
            gauges_.push_back({ m.get(), std::move(gauge), { x, 0 } });
            x += w + GAP;
            height_ = std::max(height_, h);
        }
    width_ = gauges_.empty() ? 0 : x - GAP;
}

Panel::~Panel()
{
    // Each gauge's kill runs while its module is still loaded.
    gauges_.clear();
}

void Panel::update()
{
    for (Placed &p : gauges_)
        p.gauge->update();
}

void Panel::draw(Image &onto, int x, int y, bool blend)
{
    for (Placed &p : gauges_) {
        const Image &picture = p.gauge->draw();
        if (blend)
            composite(onto, picture, x + p.place.x, y + p.place.y);
        else
            blit(onto, picture, x + p.place.x, y + p.place.y, false);
    }
}

Gauge *Panel::at(int x, int y, int &gx, int &gy)
{
    for (Placed &p : gauges_) {
        gx = x - p.place.x;
        gy = y - p.place.y;
        if (gx >= 0 && gy >= 0 && gx < p.gauge->width() && gy < p.gauge->height())
            return p.gauge.get();
    }
    return nullptr;
}

void Panel::close()
{
    for (Placed &p : gauges_)
        p.gauge->close();
    for (auto &m : modules_)
        m->close();
}

} // namespace panelhost
