/*
 * Starts desktop helpers such as a calculator or an editor and opens files or addresses with the
 * desktop's own handler. startDesktopProgram keeps the process id of the last start for each kind
 * in g_started. If that process still runs, its windows are brought forward over X11 and no second
 * copy is started; otherwise the candidates are tried in order. openWithDesktop stands apart and
 * uses none of this state.
 */
#include "DesktopPrograms.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace tp
{

namespace
{
// An entry stays after its program has ended and is replaced at the next successful start, so a
// pid from here must be tested before use.
QHash<QString, qint64> g_started; // kind -> pid of the program started last

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet. A failed request gives no
    // reply and ends as XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// The values of a 32-bit window property, empty when it is not set.
QList<quint32> property32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
{
    QList<quint32> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 4096), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(r));
        // The length comes in bytes, so 40 bytes are 10 values.
        const int n = xcb_get_property_value_length(r) / 4;
        for (int i = 0; i < n; ++i)
            out << v[i];
    }
    // xcb replies are allocated with malloc and belong to the caller; free also accepts the null
    // of a failed request.
    std::free(r);
    return out;
}

// Brings the top-level windows of a process of ours to the front: asks the window manager
// to activate them (as a pager does, which focus-stealing rules let through) and raises
// them, for a desktop without one. Only under X11; elsewhere nothing happens.
void bringProcessWindowsForward(qint64 pid)
{
    // The interface is null when Qt does not run on X11, and the function then returns before any
    // xcb call.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    const xcb_window_t root = screen->root;
    const xcb_atom_t clientList = internAtom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = internAtom(c, "_NET_WM_PID");
    const xcb_atom_t active = internAtom(c, "_NET_ACTIVE_WINDOW");

    QList<quint32> windows = property32(c, root, clientList, XCB_ATOM_WINDOW);
    // Without a window manager nobody keeps the client list, so the direct children of the root
    // window are tried instead.
    if (windows.isEmpty()) {
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
            const xcb_window_t* kids = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
                windows << kids[i];
            std::free(tree);
        }
    }
    for (quint32 w : windows) {
        const QList<quint32> owner = property32(c, w, wmPid, XCB_ATOM_CARDINAL);
        // Windows are matched by the pid they declare; one without that property is passed over.
        if (owner.isEmpty() || qint64(owner.first()) != pid)
            continue;
        xcb_client_message_event_t ev;
        // Zeroed so that the data fields not set below go out as 0.
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = active;
        ev.data.data32[0] = 2; // from a pager
        ev.data.data32[1] = XCB_CURRENT_TIME;
        // The request goes to the root window with the substructure masks, because that is where a
        // window manager listens for it.
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_map_window(c, w);
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    // The requests above are only buffered, and no reply is awaited after them, so they must be
    // pushed out here.
    xcb_flush(c);
}
} // namespace

// Listed in order of preference: startDesktopProgram takes the first one that is installed and
// starts.
QStringList calculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),         QStringLiteral("galculator"),
            QStringLiteral("mate-calc"),        QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

QStringList editorPrograms()
{
    return {QStringLiteral("gnome-text-editor"),
            QStringLiteral("gedit"),
            QStringLiteral("mousepad"),
            QStringLiteral("kate"),
            QStringLiteral("kwrite"),
            QStringLiteral("xed"),
            QStringLiteral("pluma"),
            QStringLiteral("leafpad"),
            QStringLiteral("xedit")};
}

bool startDesktopProgram(const QString& kind, const QStringList& candidates)
{
    const qint64 running = g_started.value(kind, 0);
    // Signal 0 delivers nothing and only tests whether the process can be signalled.
    if (running > 0 && ::kill(pid_t(running), 0) == 0) {
        bringProcessWindowsForward(running);
        // True means that the program is running, even where its windows could not be raised, as
        // outside X11.
        return true;
    }
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            continue;
        qint64 pid = 0;
        // A program that is found but fails to start does not end the search; the next candidate
        // is tried.
        if (QProcess::startDetached(path, {}, QString(), &pid)) {
            g_started.insert(kind, pid);
            return true;
        }
    }
    return false;
}

bool openWithDesktop(const QString& fileOrUrl)
{
    // An existing path is turned into a file URL, so characters such as "#" or "%" in its name are
    // not read as URL syntax. Other text is parsed as a URL.
    const QUrl url = QFileInfo::exists(fileOrUrl) ? QUrl::fromLocalFile(fileOrUrl) : QUrl(fileOrUrl);
    return QDesktopServices::openUrl(url);
}

} // namespace tp
