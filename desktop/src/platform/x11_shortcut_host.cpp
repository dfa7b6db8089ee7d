/*
 * Turns an accelerator text into a keycode and modifier mask, asks the X server for that key, and
 * runs the stored handler when the press arrives. Grabbing, releasing and event handling share the
 * grabs_ map, keyed by the accelerator text. The event filter is installed with the first
 * accelerator that parses and stays until the destructor. Grab and ungrab requests run inside GDK
 * error traps, because an untrapped X error would end the program.
 */
#include "platform/x11_shortcut_host.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

namespace tembrivol::platform {
namespace {

// The lock modifiers that must not stop a shortcut: Caps Lock and Num Lock (Mod2 on X servers).
constexpr unsigned kLockCombinations[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// Masking an event's state with this drops the lock and mouse button bits: Ctrl+Shift with Num
// Lock on arrives as 4 | 1 | 16 = 21 and becomes 5, the value stored in the grab.
constexpr unsigned kRelevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

Display* x_display() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    return gdk_x11_display_get_xdisplay(display);
}

Window x_root() { return GDK_WINDOW_XID(gdk_get_default_root_window()); }

}  // namespace

// Each release erases its entry, which ends the loop. The filter has to go as well, since GDK
// holds a raw pointer to this object.
X11ShortcutHost::~X11ShortcutHost() {
    while (!grabs_.empty()) release(grabs_.begin()->first);
    if (filtering_) {
        gdk_window_remove_filter(gdk_get_default_root_window(), reinterpret_cast<GdkFilterFunc>(on_event), this);
    }
}

void X11ShortcutHost::ensure_filter() {
    if (filtering_) return;
    gdk_window_add_filter(gdk_get_default_root_window(), reinterpret_cast<GdkFilterFunc>(on_event), this);
    filtering_ = true;
}

int X11ShortcutHost::on_event(void* xevent, void*, void* data) {
    const auto* event = static_cast<XEvent*>(xevent);
    if (event->type != KeyPress) return GDK_FILTER_CONTINUE;
    auto* self = static_cast<X11ShortcutHost*>(data);
    for (auto& [accelerator, grab] : self->grabs_) {
        if (grab.keycode == event->xkey.keycode && grab.modifiers == (event->xkey.state & kRelevant)) {
            auto on_press = grab.on_press;  // a handler may release grabs
            on_press();
            // Leaves the loop at once, because the handler may have changed grabs_ and invalidated
            // the iterator.
            return GDK_FILTER_REMOVE;
        }
    }
    return GDK_FILTER_CONTINUE;
}

commands::TextResult<void> X11ShortcutHost::grab(const std::string& x11_accelerator, std::function<void()> on_press) {
    Display* display = x_display();
    if (display == nullptr) return commands::fail_text("global shortcuts need an X11 display");
    guint keyval = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(x11_accelerator.c_str(), &keyval, &mods);
    // 0 stands for both a text that did not parse and a key the keyboard does not have.
    const KeyCode keycode = keyval == 0 ? 0 : XKeysymToKeycode(display, keyval);
    if (keycode == 0) return commands::fail_text("AcceleratorParseError: no key for " + x11_accelerator);
    unsigned modifiers = 0;
    if (mods & GDK_SHIFT_MASK) modifiers |= ShiftMask;
    if (mods & GDK_CONTROL_MASK) modifiers |= ControlMask;
    if (mods & GDK_MOD1_MASK) modifiers |= Mod1Mask;
    // Super is a virtual modifier in GDK, which XGrabKey does not understand, so it is mapped to a
    // real one.
    if (mods & (GDK_SUPER_MASK | GDK_MOD4_MASK)) modifiers |= Mod4Mask;

    // Replaces an earlier grab under the same text. If the new grab fails, the earlier one is
    // already gone.
    release(x11_accelerator);
    ensure_filter();
    GdkDisplay* gdk = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk);
    for (unsigned locks : kLockCombinations) {
        XGrabKey(display, keycode, modifiers | locks, x_root(), False, GrabModeAsync, GrabModeAsync);
    }
    // The pop waits for the server, so a refusal of any of the four grabs shows up here. The
    // others may have succeeded and are undone.
    if (gdk_x11_display_error_trap_pop(gdk) != 0) {
        gdk_x11_display_error_trap_push(gdk);
        for (unsigned locks : kLockCombinations) XUngrabKey(display, keycode, modifiers | locks, x_root());
        gdk_x11_display_error_trap_pop_ignored(gdk);
        return commands::fail_text("cannot grab " + x11_accelerator + ": another program holds it");
    }
    grabs_[x11_accelerator] = Grab{keycode, modifiers, std::move(on_press)};
    return {};
}

void X11ShortcutHost::release(const std::string& x11_accelerator) {
    const auto found = grabs_.find(x11_accelerator);
    if (found == grabs_.end()) return;
    if (Display* display = x_display()) {
        GdkDisplay* gdk = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk);
        for (unsigned locks : kLockCombinations) {
            XUngrabKey(display, found->second.keycode, found->second.modifiers | locks, x_root());
        }
        gdk_x11_display_error_trap_pop_ignored(gdk);
    }
    // Must stay last: the destructor passes the map's own key, so x11_accelerator dangles after
    // the erase.
    grabs_.erase(found);
}

}  // namespace tembrivol::platform
