// Gauges placed on one panel and one simulator, as render, panel, bench and
// the view window show them: side by side, or where a layout puts them, and
// reloaded in place when a module is rebuilt.
#include "panelhost.h"

#include <algorithm>
#include <cmath>
#include <stdio.h>

namespace panelhost {

// Holds the loaded modules and an ordered list of placed gauges, and runs updates, drawing and
// clicks over that list; its order is the drawing order, and clicks search it backwards. Drawing
// over a background goes through a cached base picture, background plus every gauge's own, which
// is rebuilt after a gauge is placed or reloaded. draw_changes also remembers the picture it last
// drew on, and the other drawing methods forget it, so that its next call draws whole. Gauges that
// fail can be frozen to a still picture, which drawing then copies instead of running their code.
Panel::Panel(Simulator &sim) : sim_(sim) {}

Panel::Panel(const std::vector<std::string> &paths, Simulator &sim, int instances, double scale) : sim_(sim)
{
    std::vector<Module *> modules;
    for (const std::string &path : paths)
        modules.push_back(&load(path));
    int x = 0;
    for (Module *m : modules)
        for (int k = 0; k < instances; ++k) {
            const Image &own = m->model().background();
            // A side that rounds to nothing is kept at 1, because Gauge throws for a side of 0:
            // 100 pixels at scale 0.004 give 0.4, rounded to 0, raised to 1.
            const Size size = { std::max(1, int(std::lround(own.width * scale))),
                                std::max(1, int(std::lround(own.height * scale))) };
            // With two gauges 200 wide, the corners fall at 0 and 208.
            x = gauge(place(*m, { x, 0 }, size)).width() + x + GAP;
        }
}

Panel::~Panel()
{
    // Each gauge's kill runs while its module is still loaded.
    gauges_.clear();
}

// When path is already loaded, load_from is ignored; reload is the way to replace a module.
Module &Panel::load(const std::string &path, const std::string &load_from)
{
    for (auto &m : modules_)
        if (m->path() == path)
            return *m;
    modules_.push_back(std::make_unique<Module>(path, load_from));
    return *modules_.back();
}

size_t Panel::place(Module &module, Point at, Size size)
{
    // Made before anything else changes, so a gauge that throws leaves the panel as it was.
    auto gauge = std::make_unique<Gauge>(module, sim_, size);
    width_ = std::max(width_, at.x + gauge->width());
    height_ = std::max(height_, at.y + gauge->height());
    gauges_.push_back({ &module, std::move(gauge), at, size, std::nullopt });
    base_from_ = nullptr;
    return gauges_.size() - 1;
}

void Panel::set_extent(int width, int height)
{
    width_ = std::max(width_, width);
    height_ = std::max(height_, height);
}

void Panel::reload(const std::string &path, const std::string &load_from)
{
    auto old = std::find_if(modules_.begin(), modules_.end(), [&](const auto &m) { return m->path() == path; });
    if (old == modules_.end())
        throw Error(path + ": no gauge of the panel shows this module");
    auto fresh = std::make_unique<Module>(path, load_from);
    // Every new gauge starts before any old one goes; should one fail, those
    // made so far are killed and the old ones run on.
    std::vector<std::unique_ptr<Gauge>> made;
    for (Placed &p : gauges_)
        if (p.module == old->get())
            made.push_back(std::make_unique<Gauge>(*fresh, sim_, p.size));
    // made was filled in panel order, so the same walk with the same module test pairs each new
    // gauge with its place.
    size_t next = 0;
    for (Placed &p : gauges_) {
        if (p.module != old->get())
            continue;
        // Asked again for each gauge, since closing one may fault the module for those after it.
        // An Error here is only printed: the swap must finish.
        if (!p.module->faulted()) {
            try {
                p.gauge->close();
            } catch (const Error &e) {
                fprintf(stderr, "%s\n", e.what());
            }
        }
        p.gauge = std::move(made[next++]);
        p.module = fresh.get();
        p.frozen.reset();
    }
    *old = std::move(fresh);          // the old module released last
    base_from_ = nullptr;
}

void Panel::freeze(size_t k, Image picture)
{
    gauges_[k].frozen = std::move(picture);
    // Makes draw_changes copy the new picture once, even when the rest of the panel is not drawn
    // whole.
    gauges_[k].frozen_drawn = false;
}

// False means either frozen before or failed just now; callers look at frozen afterwards, as the
// handler may have set it during the call.
template <typename F> bool Panel::contained(size_t k, F &&work)
{
    if (gauges_[k].frozen)
        return false;
    try {
        work(*gauges_[k].gauge);
        return true;
    } catch (const Error &e) {
        if (!on_failure)
            throw;
        on_failure(k, e);
        return false;
    }
}

void Panel::update()
{
    for (size_t k = 0; k < gauges_.size(); ++k)
        contained(k, [](Gauge &g) { g.update(); });
}

void Panel::draw(Image &onto, int x, int y, bool blend)
{
    drawn_on_ = nullptr;
    for (size_t k = 0; k < gauges_.size(); ++k) {
        Placed &p = gauges_[k];
        const Image *picture = nullptr;
        contained(k, [&](Gauge &g) { picture = &g.draw(); });
        if (!picture && !p.frozen)
            continue;
        if (!picture)
            blit(onto, *p.frozen, x + p.place.x, y + p.place.y, false);
        else if (blend)
            composite(onto, *picture, x + p.place.x, y + p.place.y);
        else
            blit(onto, *picture, x + p.place.x, y + p.place.y, false);
    }
}

bool Panel::overlapping() const
{
    for (size_t i = 0; i < gauges_.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const Placed &a = gauges_[i], &b = gauges_[j];
            // Strict comparisons let gauges touch: one at 0 and 100 wide does not overlap one at
            // 100.
            if (a.place.x < b.place.x + b.gauge->width() && b.place.x < a.place.x + a.gauge->width() &&
                a.place.y < b.place.y + b.gauge->height() && b.place.y < a.place.y + a.gauge->height())
                return true;
        }
    return false;
}

bool Panel::make_base(const Image &background)
{
    // The background is known by address and size alone; its pixels are not compared.
    if (base_from_ == &background && base_.width == background.width && base_.height == background.height)
        return false;
    base_ = background;
    for (Placed &p : gauges_)
        composite(base_, p.gauge->background(), p.place.x, p.place.y);
    base_from_ = &background;
    return true;
}

void Panel::draw_over(const Image &background, Image &onto, int x, int y)
{
    // The base has every gauge's background beneath all moving parts, so a lower gauge's needle
    // would show over an upper gauge. Overlapping gauges are therefore blended one complete gauge
    // after another.
    if (overlapping()) {
        blit(onto, background, x, y, false);
        draw(onto, x, y, true);
        return;
    }
    drawn_on_ = nullptr;
    make_base(background);
    blit(onto, base_, x, y, false);
    for (size_t k = 0; k < gauges_.size(); ++k) {
        Placed &p = gauges_[k];
        if (!contained(k, [&](Gauge &g) { g.draw_onto(onto, { x + p.place.x, y + p.place.y }, false); }) && p.frozen)
            blit(onto, *p.frozen, x + p.place.x, y + p.place.y, false);
    }
}

void Panel::draw_changes(const Image &background, Image &onto, int x, int y, std::vector<Box> &changed)
{
    const Box panel = common({ x, y, background.width, background.height }, { 0, 0, onto.width, onto.height });
    if (overlapping()) {
        // A gauge's moving parts may lie under another's: all drawn again.
        draw_over(background, onto, x, y);
        changed.push_back(panel);
        return;
    }
    const Box at = { x, y, onto.width, onto.height };
    // make_base stands first so that || cannot skip it: the base must be current even when another
    // condition already asks for a whole draw.
    const bool whole = make_base(background) || drawn_on_ != &onto || drawn_at_.x != at.x || drawn_at_.y != at.y ||
                       drawn_at_.width != at.width || drawn_at_.height != at.height;
    if (whole) {
        const StageTimer timer(STAGE_COMPOSE);
        blit(onto, base_, x, y, false);
        changed.push_back(panel);
    }
    drawn_on_ = &onto;
    drawn_at_ = at;
    for (size_t k = 0; k < gauges_.size(); ++k) {
        Placed &p = gauges_[k];
        const Point corner = { x + p.place.x, y + p.place.y };
        if (!p.frozen &&
            contained(k, [&](Gauge &g) { g.draw_changes(onto, corner, base_, { x, y }, whole, changed); }))
            continue;
        // Also reached by a gauge frozen during this very call. Once copied, the picture is left
        // alone until the next whole draw.
        if (p.frozen && (whole || !p.frozen_drawn)) {
            blit(onto, *p.frozen, corner.x, corner.y, false);
            changed.push_back(common({ corner.x, corner.y, p.frozen->width, p.frozen->height }, panel));
            p.frozen_drawn = true;
        }
    }
}

Gauge *Panel::at(int x, int y, int &gx, int &gy)
{
    // The last placed lies on top; through its transparent surround a click
    // reaches the gauge below.
    for (auto p = gauges_.rbegin(); p != gauges_.rend(); ++p) {
        gx = x - p->place.x;
        gy = y - p->place.y;
        // A frozen gauge still stops the search, so its clicks do not fall through to a gauge
        // below. gx and gy are meaningful only when a gauge is returned.
        if (p->gauge->holds(gx, gy))
            return p->frozen ? nullptr : p->gauge.get();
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
