/* Drops one file on a window the way a file manager does, through the X
 * drag-and-drop protocol (XDND): enter, position, drop, then hands over the
 * file's URI when the target asks for it. Exits 0 when the target accepted
 * and finished the drop.
 * Usage: xdnd_drop WINDOW FILE */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* dpy;
static Atom aAware, aEnter, aPosition, aStatus, aDrop, aFinished, aSelection, aCopy, aUriList;

static void send(Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy, target, False, NoEventMask, &e);
    XFlush(dpy);
}

/* The server's time now, from a property change on our own window. */
static Time serverTime(Window w) {
    XEvent e;
    unsigned char nothing = 0;
    XChangeProperty(dpy, w, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XWindowEvent(dpy, w, PropertyChangeMask, &e);
    return e.xproperty.time;
}

/* The window when it holds XdndAware, else None. */
static Window awareWindow(Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(dpy, w, aAware, 0, 1, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        XFree(data);
        return w;
    }
    return None;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: xdnd_drop WINDOW FILE\n");
        return 2;
    }
    dpy = XOpenDisplay(NULL);
    if (!dpy) return 2;
    aAware = XInternAtom(dpy, "XdndAware", False);
    aEnter = XInternAtom(dpy, "XdndEnter", False);
    aPosition = XInternAtom(dpy, "XdndPosition", False);
    aStatus = XInternAtom(dpy, "XdndStatus", False);
    aDrop = XInternAtom(dpy, "XdndDrop", False);
    aFinished = XInternAtom(dpy, "XdndFinished", False);
    aSelection = XInternAtom(dpy, "XdndSelection", False);
    aCopy = XInternAtom(dpy, "XdndActionCopy", False);
    aUriList = XInternAtom(dpy, "text/uri-list", False);

    Window target = awareWindow((Window)strtoul(argv[1], NULL, 0));
    if (!target) {
        fprintf(stderr, "xdnd_drop: the window takes no drops\n");
        return 1;
    }
    Window root = DefaultRootWindow(dpy);
    Window source = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, source, PropertyChangeMask);
    const Time now = serverTime(source);
    XSetSelectionOwner(dpy, aSelection, source, now);

    XWindowAttributes attributes;
    XGetWindowAttributes(dpy, target, &attributes);
    int x, y;
    Window child;
    XTranslateCoordinates(dpy, target, root, attributes.width / 2, attributes.height / 2, &x, &y,
                          &child);

    char uri[4200];
    snprintf(uri, sizeof uri, "file://%s\r\n", argv[2]);

    send(target, aEnter, (long)source, 5L << 24, (long)aUriList, 0, 0);
    send(target, aPosition, (long)source, 0, ((long)x << 16) | y, (long)now, (long)aCopy);

    int accepted = 0, dropped = 0;
    const time_t deadline = time(NULL) + 10;
    while (time(NULL) < deadline) {
        if (!XPending(dpy)) {
            struct timespec pause = {0, 10000000};
            nanosleep(&pause, NULL);
            continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == ClientMessage && e.xclient.message_type == aStatus && !dropped) {
            accepted = e.xclient.data.l[1] & 1;
            if (!accepted) break;
            send(target, aDrop, (long)source, 0, (long)now, 0, 0);
            dropped = 1;
        } else if (e.type == SelectionRequest) {
            XSelectionRequestEvent* r = &e.xselectionrequest;
            XEvent reply;
            memset(&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r->requestor;
            reply.xselection.selection = r->selection;
            reply.xselection.target = r->target;
            reply.xselection.time = r->time;
            reply.xselection.property = None;
            if (r->target == aUriList) {
                XChangeProperty(dpy, r->requestor, r->property, aUriList, 8, PropModeReplace,
                                (unsigned char*)uri, (int)strlen(uri));
                reply.xselection.property = r->property;
            }
            XSendEvent(dpy, r->requestor, False, NoEventMask, &reply);
            XFlush(dpy);
        } else if (e.type == ClientMessage && e.xclient.message_type == aFinished) {
            XCloseDisplay(dpy);
            return 0;
        }
    }
    fprintf(stderr, "xdnd_drop: the drop was %s\n", accepted ? "not finished" : "refused");
    XCloseDisplay(dpy);
    return 1;
}
