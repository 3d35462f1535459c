/*
 * Looks at the program's window through a separate X connection. The search goes through the
 * direct children of the root window and compares their process id property, so it expects a
 * window that no window manager has put inside a frame. The window id found this way is what the
 * close request needs. Properties that Xlib hands out are copied and then freed here.
 */
#include "x_fenster.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zuvo::test {

struct X_verbindung {
    Display* d;
};

void X_verbindung_schliessen::operator()(X_verbindung* v) const {
    XCloseDisplay(v->d);
    delete v;
}

namespace {

// A window can vanish between two requests; that is no reason to end the test
// process, which is what Xlib's default handler would do.
int fehler_uebergehen(Display*, XErrorEvent*) { return 0; }

// Yields nullopt when the property is absent or has another type, format or length.
std::optional<unsigned long> pid_von(Display* d, Window w) {
    Atom art;
    int format;
    unsigned long anzahl, rest;
    unsigned char* daten = nullptr;
    Atom name = XInternAtom(d, "_NET_WM_PID", False);
    if (XGetWindowProperty(d, w, name, 0, 1, False, XA_CARDINAL, &art, &format, &anzahl, &rest,
                           &daten) != Success)
        return std::nullopt;
    std::optional<unsigned long> pid;
    // Xlib delivers format 32 items as longs, even where a long has 64 bits, hence the cast to
    // unsigned long.
    if (daten && art == XA_CARDINAL && format == 32 && anzahl == 1)
        pid = *reinterpret_cast<unsigned long*>(daten);
    if (daten) XFree(daten);
    return pid;
}

std::string titel_von(Display* d, Window w) {
    Atom art;
    int format;
    unsigned long anzahl, rest;
    unsigned char* daten = nullptr;
    Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    std::string titel;
    // The length limit counts 32-bit units, so 1024 allows 4096 bytes of title. With format 8,
    // `anzahl` is the number of bytes.
    if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &art, &format, &anzahl, &rest,
                           &daten) == Success &&
        daten && art == utf8 && format == 8)
        titel.assign(reinterpret_cast<char*>(daten), anzahl);
    if (daten) XFree(daten);
    return titel;
}

}  // namespace

X_anzeige anzeige_oeffnen() {
    // The handler applies to the whole process, not just to this connection.
    XSetErrorHandler(fehler_uebergehen);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    return X_anzeige(new X_verbindung{d});
}

std::optional<X_fenster> fenster_des_prozesses(X_verbindung& anzeige, pid_t pid) {
    Display* d = anzeige.d;
    Window wurzel = DefaultRootWindow(d);
    Window w1, w2;
    Window* kinder = nullptr;
    unsigned int anzahl = 0;
    if (!XQueryTree(d, wurzel, &w1, &w2, &kinder, &anzahl)) return std::nullopt;
    std::optional<X_fenster> gefunden;
    for (unsigned int i = 0; i < anzahl && !gefunden; ++i) {
        Window w = kinder[i];
        XWindowAttributes a;
        // A window that has vanished since the query fails here and is skipped, as is one not yet
        // viewable.
        if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) continue;
        // An empty optional differs from every number, so windows without a process id are passed
        // over too.
        if (pid_von(d, w) != static_cast<unsigned long>(pid)) continue;
        X_fenster f;
        f.id = w;
        f.titel = titel_von(d, w);
        f.breite = a.width;
        f.hoehe = a.height;
        Window kind;
        // The attributes give a position relative to the parent and outside the border;
        // translating the point (0, 0) gives the inner corner on the screen.
        XTranslateCoordinates(d, w, wurzel, 0, 0, &f.x, &f.y, &kind);
        XSizeHints hinweise{};
        long gesetzt = 0;
        // Minimum sizes count only when the flag marks them as set; otherwise the fields stay 0.
        if (XGetWMNormalHints(d, w, &hinweise, &gesetzt) && (hinweise.flags & PMinSize)) {
            f.min_breite = hinweise.min_width;
            f.min_hoehe = hinweise.min_height;
        }
        f.bildschirm_breite = DisplayWidth(d, DefaultScreen(d));
        f.bildschirm_hoehe = DisplayHeight(d, DefaultScreen(d));
        gefunden = f;
    }
    if (kinder) XFree(kinder);
    return gefunden;
}

void schliessen_bitten(X_verbindung& anzeige, unsigned long fenster) {
    Display* d = anzeige.d;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = fenster;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window.
    XSendEvent(d, fenster, False, NoEventMask, &e);
    // Xlib buffers requests. Without this the close request could stay unsent, since the waiting
    // loop makes no further X calls after it.
    XSync(d, False);
}

}  // namespace zuvo::test
