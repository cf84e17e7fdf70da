#!/usr/bin/env python3
"""Waits for a top-level window of the given title on $DISPLAY, or asks it to close.

   close_window.py wait TITLE    exits 0 once such a window is mapped (at most 30 s)
   close_window.py icon TITLE    exits 0 once it also carries an icon (_NET_WM_ICON, at most 30 s)
   close_window.py class TITLE   prints its WM_CLASS class (what a desktop entry's
                                 StartupWMClass names)
   close_window.py close TITLE   sends it WM_DELETE_WINDOW, as a window manager's close box does

The test display has no window manager, so the close request is sent here."""
import os
import sys
import time

from Xlib import X, display, protocol


def find(d, title):
    root = d.screen().root
    for window in root.query_tree().children:
        try:
            name = window.get_full_property(d.intern_atom("_NET_WM_NAME"),
                                            d.intern_atom("UTF8_STRING"))
            attributes = window.get_attributes()
        except Exception:  # a window that went away meanwhile
            continue
        if name and bytes(name.value) == title and attributes.map_state == X.IsViewable:
            return window
    return None


def main():
    # The title as UTF-8 bytes, whatever the locale made of the argument.
    action, title = sys.argv[1], os.fsencode(sys.argv[2])
    d = display.Display()
    deadline = time.monotonic() + 30
    window = find(d, title)
    while window is None and time.monotonic() < deadline:
        time.sleep(0.1)
        window = find(d, title)
    if window is None:
        print("no window of that title", file=sys.stderr)
        return 1
    if action == "icon":
        icon = d.intern_atom("_NET_WM_ICON")
        while window.get_full_property(icon, X.AnyPropertyType) is None:
            if time.monotonic() >= deadline:
                print("the window has no icon", file=sys.stderr)
                return 1
            time.sleep(0.1)
    if action == "class":
        print(window.get_wm_class()[1])
    if action == "close":
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        d.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
