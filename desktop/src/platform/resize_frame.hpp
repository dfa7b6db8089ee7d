#pragma once
// The edge of a frameless, resizable window: a thin visible line around its content, and a margin
// outside it from which the pointer resizes the window through the window manager (edges and
// corners, with the matching pointer shapes).

#include <gtk/gtk.h>

namespace tembrivol::platform {

// Pixels between the window's border and its content; pressing there resizes.
inline constexpr int kResizeMargin = 5;
// How far from a corner, along an edge, a press still takes the corner.
inline constexpr int kResizeCorner = 16;

// Wraps `content` in the edge and makes `toplevel` answer presses in the margin. Answers the
// widget to add to `toplevel`.
GtkWidget* add_resize_frame(GtkWidget* toplevel, GtkWidget* content);

// Whether a point of a window of this size lies in the margin, and on which edge or corner.
bool resize_edge_at(int x, int y, int width, int height, GdkWindowEdge& edge);

}  // namespace tembrivol::platform
