/*
 * Draws a thin frame around a window's content and turns pointer events in the outer margin into
 * resizes. add_resize_frame sets up the styling and connects two handlers to the toplevel; both
 * handlers ask resize_edge_at where the pointer is, so the cursor shown on motion matches the edge
 * a press takes. The handlers keep no state between events.
 */
#include "platform/resize_frame.hpp"

namespace tembrivol::platform {
namespace {

constexpr const char* kFrameCss =
    "window.tembrivol-resizable { background-color: #e4e4e4; }"
    "frame.tembrivol-edge > border { border: 1px solid #8a8a8a; }";

const char* cursor_name(GdkWindowEdge edge) {
    switch (edge) {
        case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
        case GDK_WINDOW_EDGE_NORTH: return "n-resize";
        case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
        case GDK_WINDOW_EDGE_WEST: return "w-resize";
        case GDK_WINDOW_EDGE_EAST: return "e-resize";
        case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
        case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
        case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
    }
    return "default";
}

// A maximised window has nothing to resize from.
bool resizable_now(GtkWidget* toplevel) {
    return gtk_window_get_resizable(GTK_WINDOW(toplevel)) && !gtk_window_is_maximized(GTK_WINDOW(toplevel));
}

gboolean on_motion(GtkWidget* toplevel, GdkEventMotion* event, gpointer) {
    GdkWindow* gdk = gtk_widget_get_window(toplevel);
    // Event coordinates are relative to the window that received them, so those of a child window
    // would be measured against the wrong origin.
    if (gdk == nullptr || event->window != gdk) return FALSE;
    GdkWindowEdge edge{};
    const bool on_edge =
        resizable_now(toplevel) &&
        resize_edge_at(static_cast<int>(event->x), static_cast<int>(event->y), gtk_widget_get_allocated_width(toplevel),
                       gtk_widget_get_allocated_height(toplevel), edge);
    g_autoptr(GdkCursor) cursor =
        on_edge ? gdk_cursor_new_from_name(gdk_window_get_display(gdk), cursor_name(edge)) : nullptr;
    // A null cursor removes the resize shape again, so the window shows its parent's cursor once
    // the pointer leaves the margin.
    gdk_window_set_cursor(gdk, cursor);
    return FALSE;
}

gboolean on_press(GtkWidget* toplevel, GdkEventButton* event, gpointer) {
    // GTK also sends separate double and triple press events; letting only the plain press through
    // starts one drag per press.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
    if (event->window != gtk_widget_get_window(toplevel) || !resizable_now(toplevel)) return FALSE;
    GdkWindowEdge edge{};
    if (!resize_edge_at(static_cast<int>(event->x), static_cast<int>(event->y),
                        gtk_widget_get_allocated_width(toplevel), gtk_widget_get_allocated_height(toplevel), edge)) {
        return FALSE;
    }
    // The drag needs root coordinates, unlike the hit test above, because the window manager takes
    // over the pointer and works on the whole screen.
    gtk_window_begin_resize_drag(GTK_WINDOW(toplevel), edge, static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    // TRUE ends handling here, so a press used for resizing reaches no later handler.
    return TRUE;
}

void add_css_class(GtkWidget* widget, const char* name) {
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

}  // namespace

// Tests the margin first, then widens the hit to a corner. With a margin of 5 and a corner of 16,
// point (2, 10) is in the west margin and near the top, so it gives north-west; (2, 20) gives
// west; (10, 10) is near the corner but outside the margin, so it gives false. On false, `edge` is
// left untouched.
bool resize_edge_at(int x, int y, int width, int height, GdkWindowEdge& edge) {
    const bool west = x < kResizeMargin;
    // Coordinates run from 0 to width - 1, so a 400 pixel wide window has its east margin at x 395
    // to 399.
    const bool east = x >= width - kResizeMargin;
    const bool north = y < kResizeMargin;
    const bool south = y >= height - kResizeMargin;
    if (!west && !east && !north && !south) return false;
    // Near a corner, along either edge, the corner is meant.
    const bool near_west = x < kResizeCorner;
    const bool near_east = x >= width - kResizeCorner;
    const bool near_north = y < kResizeCorner;
    const bool near_south = y >= height - kResizeCorner;
    // Corners are tested before plain edges, which would otherwise win. In a window under 32
    // pixels wide or high the corner zones overlap, and the earlier branch decides.
    if ((north || west) && near_north && near_west)
        edge = GDK_WINDOW_EDGE_NORTH_WEST;
    else if ((north || east) && near_north && near_east)
        edge = GDK_WINDOW_EDGE_NORTH_EAST;
    else if ((south || west) && near_south && near_west)
        edge = GDK_WINDOW_EDGE_SOUTH_WEST;
    else if ((south || east) && near_south && near_east)
        edge = GDK_WINDOW_EDGE_SOUTH_EAST;
    else if (north)
        edge = GDK_WINDOW_EDGE_NORTH;
    else if (south)
        edge = GDK_WINDOW_EDGE_SOUTH;
    else if (west)
        edge = GDK_WINDOW_EDGE_WEST;
    else
        edge = GDK_WINDOW_EDGE_EAST;
    return true;
}

GtkWidget* add_resize_frame(GtkWidget* toplevel, GtkWidget* content) {
    // One provider, made on the first call, serves all windows and is kept until the process ends.
    static GtkCssProvider* css = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, kFrameCss, -1, nullptr);
        return provider;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(toplevel), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    add_css_class(toplevel, "tembrivol-resizable");
    // The margin is this border and the edge's one-pixel line.
    gtk_container_set_border_width(GTK_CONTAINER(toplevel), kResizeMargin - 1);

    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    // A provider added to a style context applies to that widget alone and not to its children, so
    // the frame needs its own registration.
    gtk_style_context_add_provider(gtk_widget_get_style_context(frame), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    add_css_class(frame, "tembrivol-edge");
    gtk_container_add(GTK_CONTAINER(frame), content);
    gtk_widget_show(frame);

    // GDK delivers only the event kinds a widget has asked for; without these masks the handlers
    // might not be called.
    gtk_widget_add_events(toplevel, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect(toplevel, "motion-notify-event", G_CALLBACK(on_motion), nullptr);
    g_signal_connect(toplevel, "button-press-event", G_CALLBACK(on_press), nullptr);
    return frame;
}

}  // namespace tembrivol::platform
