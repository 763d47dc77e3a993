// Checks that hold for the records of every gauge of ours: the header fields
// all gauges fill alike, and mouse area lists record by record.
#ifndef TESTS_SUPPORT_RECORD_CHECKS_H
#define TESTS_SUPPORT_RECORD_CHECKS_H

#include "gauge_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace support {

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
    expect_mouse_list(list, {
                                { MOUSE_RECT_PARENT, none, CURSOR_NONE, MOUSE_NONE, false },
                                { MOUSE_RECT_END_PARENT, none, CURSOR_NONE, MOUSE_NONE, false },
                                { MOUSE_RECT_EOL, none, CURSOR_NONE, MOUSE_NONE, false },
                            });
}

} // namespace support

#endif
