"""A Linux application's copy of one thing in several forms at once, as a browser or a word processor copies: owns
the X CLIPBOARD selection and serves each target named on the command line (TARGETS included) until another program
takes the selection or it is ended. xclip offers one target at a time; this offers them together.

    DISPLAY=:1 python3 offer_x_targets.py UTF8_STRING text.bin text/html page.bin text/rtf doc.rtf

It prints "offering" once it owns the selection, and ends when another program copies or its standard input
closes, as the suite's helpers do."""

import select
import sys

from Xlib import X, Xatom
from Xlib import display as xdisplay
from Xlib.protocol import event


def read_offers(arguments):
    """The arguments are pairs of a target and a file, whose bytes are the target's data. Pairs, as a target's name
    may hold any character ("text/plain;charset=utf-8")."""
    if not arguments or len(arguments) % 2:
        raise SystemExit("offer_x_targets: give pairs of a target and a file")
    offers = {}
    for target, path in zip(arguments[::2], arguments[1::2]):
        with open(path, "rb") as file:
            offers[target] = file.read()
    return offers


def answer(connection, request, offers, targets):
    """Writes the requested target into the requestor's property, or refuses it, and says so. A requestor of the
    old kind names no property: the target's atom stands for it."""
    prop = request.property or request.target
    if request.target == targets:
        request.requestor.change_property(prop, Xatom.ATOM, 32, [targets, *offers])
    elif request.target in offers:
        request.requestor.change_property(prop, request.target, 8, offers[request.target])
    else:
        prop = X.NONE
    notify = event.SelectionNotify(time=request.time, requestor=request.requestor, selection=request.selection,
                                   target=request.target, property=prop)
    request.requestor.send_event(notify)
    connection.flush()


def main(arguments):
    named = read_offers(arguments)
    connection = xdisplay.Display()
    window = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    clipboard = connection.intern_atom("CLIPBOARD")
    targets = connection.intern_atom("TARGETS")
    offers = {connection.intern_atom(target): data for target, data in named.items()}
    window.set_selection_owner(clipboard, X.CurrentTime)
    if connection.get_selection_owner(clipboard) != window:
        raise SystemExit("offer_x_targets: could not take the clipboard")
    print("offering", flush=True)
    while True:
        while connection.pending_events():
            happened = connection.next_event()
            if happened.type == X.SelectionClear:
                return 0
            if happened.type == X.SelectionRequest:
                answer(connection, happened, offers, targets)
        ready, _, _ = select.select([connection, sys.stdin], [], [])
        if sys.stdin in ready and not sys.stdin.buffer.read1(4096):
            return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
