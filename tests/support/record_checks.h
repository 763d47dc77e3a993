// Checks that hold for the records of every gauge of ours: the header fields
// all gauges fill alike, the lifecycle routines of each frame variant, element
// headers, and mouse area lists record by record.
#ifndef TESTS_SUPPORT_RECORD_CHECKS_H
#define TESTS_SUPPORT_RECORD_CHECKS_H

#include "gauge_geometry.h"
#include "gauge_records.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace support {

// A record, or a field of one, holds nothing but zero bytes: the host's fields
// before it has touched them, and doubles compared bit for bit (-0.0 is not zero).
template <typename T>
bool all_zero(const T &record)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        if (bytes[i])
            return false;
    return true;
}

// Default size 100 x 0 mm, no adjustment, at the origin, a mouse list and a
// service callback, and nothing in the host's own field.
inline void expect_common_header_fields(const GAUGEHDR &h)
{
    EXPECT_EQ(h.gauge_header_version, UINT32(GAUGE_HEADER_VERSION));
    EXPECT_EQ(h.size_x_mm, 100u);
    EXPECT_EQ(h.size_y_mm, 0u);
    EXPECT_EQ(h.x_adjust, 0.0);
    EXPECT_EQ(h.y_adjust, 0.0);
    EXPECT_EQ(h.position.x, 0);
    EXPECT_EQ(h.position.y, 0);
    EXPECT_NE(h.mouse_rect, nullptr);
    EXPECT_NE(h.gauge_callback, nullptr);
    EXPECT_EQ(h.host_data, nullptr);
}

// The seven lifecycle routines of the frame variant a gauge's description
// names: on the forwarding frame all present and each its own, on the
// host-default frame none.
inline void expect_frame_routines(const GAUGEHDR &h, gauge::Frame frame)
{
    const void *routines[] = {
        reinterpret_cast<const void *>(h.query_routine),      reinterpret_cast<const void *>(h.install_routine),
        reinterpret_cast<const void *>(h.initialize_routine), reinterpret_cast<const void *>(h.update_routine),
        reinterpret_cast<const void *>(h.generate_routine),   reinterpret_cast<const void *>(h.draw_routine),
        reinterpret_cast<const void *>(h.kill_routine),
    };
    for (size_t i = 0; i < std::size(routines); ++i) {
        if (frame == gauge::Frame::host_default) {
            EXPECT_EQ(routines[i], nullptr) << "routine " << i << " on the host-default frame";
            continue;
        }
        EXPECT_NE(routines[i], nullptr) << "routine " << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(routines[i], routines[j]) << "routines " << j << " and " << i;
    }
}

// An element's header as every element of ours fills it: type, bitmap,
// position and offset (zero but for a needle), its gauge, an empty failure
// list of its own, image flags 0x83, and nothing in the host's fields or the
// reserved ones.
inline void expect_element_header(const ELEMENT_HEADER &e, UINT32 type, UINT32 resource_id, gauge::Point position,
                                  gauge::Point ofs, const GAUGEHDR *gauge)
{
    EXPECT_EQ(e.element_type, type);
    EXPECT_EQ(e.resource_id, resource_id);
    EXPECT_EQ(e.position.x, position.x);
    EXPECT_EQ(e.position.y, position.y);
    EXPECT_TRUE(all_zero(e.previous_position));
    EXPECT_EQ(e.ofs.x, ofs.x);
    EXPECT_EQ(e.ofs.y, ofs.y);
    EXPECT_EQ(e.gauge_header, gauge);
    EXPECT_EQ(e.previous_element, nullptr);
    ASSERT_NE(e.failure_systems, nullptr);
    EXPECT_TRUE(all_zero(e.failure_systems[0])) << "failure list is not empty";
    EXPECT_EQ(e.image_flags, 0x83u);
    EXPECT_EQ(e.aircraft_special_instrumentation, 0u);
    EXPECT_EQ(e.reserved, 0u);
}

// A mouse record as a row; help id, event id and host data are 0 in every
// record of ours.
struct MouseRow {
    UINT32 kind;
    PIXBOX box;
    SINT32 cursor;
    UINT32 mouse_flags;
    bool has_function;
};

inline void expect_mouse_list(const MOUSERECT *list, const std::vector<MouseRow> &rows)
{
    ASSERT_NE(list, nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("mouse record " + std::to_string(i));
        const MOUSERECT &m = list[i];
        EXPECT_EQ(m.rect_type, rows[i].kind);
        EXPECT_EQ(m.relative_box.x, rows[i].box.x);
        EXPECT_EQ(m.relative_box.y, rows[i].box.y);
        EXPECT_EQ(m.relative_box.width, rows[i].box.width);
        EXPECT_EQ(m.relative_box.height, rows[i].box.height);
        EXPECT_EQ(m.cursor, rows[i].cursor);
        EXPECT_EQ(m.help_id, 0u);
        EXPECT_EQ(m.mouse_flags, rows[i].mouse_flags);
        EXPECT_EQ(m.event_id, 0u);
        EXPECT_EQ(m.mouse_function != nullptr, rows[i].has_function);
        EXPECT_EQ(m.api_data, nullptr);
    }
}

// Parent, end of parent, end of list: all zero but the cursor, -1.
inline void expect_mouse_list_without_areas(const MOUSERECT *list)
{
    const PIXBOX none = { 0, 0, 0, 0 };
    expect_mouse_list(list,
                      {
                          { MOUSE_RECT_PARENT, none, CURSOR_NONE, MOUSE_NONE, false },
                          { MOUSE_RECT_END_PARENT, none, CURSOR_NONE, MOUSE_NONE, false },
                          { MOUSE_RECT_EOL, none, CURSOR_NONE, MOUSE_NONE, false },
                      });
}

} // namespace support

#endif
