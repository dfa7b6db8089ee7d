// Which edge or corner a press in the margin of the main window's edge resizes.

#include <gtest/gtest.h>

#include <optional>

#include "platform/resize_frame.hpp"

namespace tembrivol::platform {
namespace {

// Runs a table of press positions through resize_edge_at for a 1000 by 610 window and compares
// both its yes or no and the edge it writes with the expected ones.
TEST(ResizeFrame, APressInTheMarginTakesItsEdgeOrTheNearCorner) {
    constexpr int kWidth = 1000;
    constexpr int kHeight = 610;
    struct Case {
        const char* name;
        int x, y;
        std::optional<GdkWindowEdge> edge;  // nullopt: inside, nothing to resize
    };
    // Pixels run from 0 to size - 1, so the last column is 999 and the last row 609. The cases sit
    // on the borders of the ranges: x = kResizeCorner on the top edge is already plain north,
    // while x = kWidth - kResizeCorner still belongs to the corner.
    const Case cases[] = {
        {"inside", 500, 300, std::nullopt},
        {"just inside the margin's end", kResizeMargin, kResizeMargin, std::nullopt},
        {"left edge", 0, 300, GDK_WINDOW_EDGE_WEST},
        {"right edge", kWidth - 1, 300, GDK_WINDOW_EDGE_EAST},
        {"top edge", 500, 0, GDK_WINDOW_EDGE_NORTH},
        {"bottom edge", 500, kHeight - kResizeMargin, GDK_WINDOW_EDGE_SOUTH},
        {"top-left corner", 0, 0, GDK_WINDOW_EDGE_NORTH_WEST},
        {"top edge near the right corner", kWidth - kResizeCorner, 1, GDK_WINDOW_EDGE_NORTH_EAST},
        {"left edge near the bottom corner", 2, kHeight - kResizeCorner, GDK_WINDOW_EDGE_SOUTH_WEST},
        {"bottom-right corner", kWidth - 1, kHeight - 1, GDK_WINDOW_EDGE_SOUTH_EAST},
        {"top edge just past the corner", kResizeCorner, 0, GDK_WINDOW_EDGE_NORTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GdkWindowEdge edge{};
        const bool on_edge = resize_edge_at(c.x, c.y, kWidth, kHeight, edge);
        // The edge is compared only where one is expected, so what an inside press leaves in it
        // does not matter.
        ASSERT_EQ(on_edge, c.edge.has_value());
        if (c.edge) EXPECT_EQ(edge, *c.edge);
    }
}

}  // namespace
}  // namespace tembrivol::platform
