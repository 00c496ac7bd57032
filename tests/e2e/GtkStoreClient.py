#!/usr/bin/python3
# A GTK application that copies its first argument and quits at once, handing
# its clipboard to the clipboard manager as GTK does on the way out.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
clipboard.set_text(sys.argv[1], -1)
# Waits for the clipboard manager to take the clipboard (up to GTK's own
# deadline), or returns at once when there is none.
clipboard.store()
sys.exit(0)
