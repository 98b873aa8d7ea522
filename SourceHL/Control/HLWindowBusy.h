#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

class HLInputAfterBusy;
class HLSheet;
class QWidget;

// The one owner of a window's busy state and of the sheets shown over it, and so the one answer
// to "is this window free?". The window is busy while a sheet is up on it or work holds it (an
// import from its start until its items are in). While busy it takes no input but its sheets'
// pointer: keys and shortcuts are swallowed, and Escape, the Quit keys and the window manager's
// close press the Cancel of the latest sheet that has one to press. A menu or popup open as it
// becomes busy is closed, so none of its commands acts on a window that is busy. Input made while
// the window was busy and read after it was freed goes with the sheets too (HLInputAfterBusy). It
// emits freed as the window is free again. A window has its owner from its first sheet or hold
// on; asking whether it is free makes none. The sheets (HLSheet) are panels that know nothing of
// it: it shows them, takes them down and presses their Cancel. Main thread only.
class HLWindowBusy : public QObject
{
    Q_OBJECT
public:
    // Keeps its window busy for as long as it lives.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)) {}
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold() { release(); }
        // The window is no longer held by this (once).
        void release();
        // It holds the window.
        explicit operator bool() const { return bool(m_owner); }

    private:
        friend class HLWindowBusy;
        explicit Hold(HLWindowBusy *owner);
        QPointer<HLWindowBusy> m_owner;
    };

    // The owner of window's top-level window, made on first use; it goes with that window.
    static HLWindowBusy &of(QWidget *window);
    // Nothing keeps window from new work now: it is not busy and no modal window is up.
    static bool isFree(QWidget *window);

    // Shows sheet over window (none: the window it was last shown over, if any), below the
    // sheets already up, until it is taken down; a sheet up over another window is taken off it
    // first.
    static void showSheet(HLSheet *sheet, QWidget *window);
    // Takes sheet down from the window it is up over; that window is free again unless something
    // else keeps it busy.
    static void takeDownSheet(HLSheet *sheet);

    bool isBusy() const { return m_holds > 0; }
    // A hold of the window, or an empty one when the window is busy already or a modal window
    // other than it is up: work that would run under another's sheet or question is not started.
    Hold tryHold();

signals:
    // The window became free: what waits for it may start.
    void freed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HLWindowBusy(QWidget *window);
    // The owner of window's top-level window, or none if it has none yet.
    static HLWindowBusy *p_existing(QWidget *window);
    void p_show(HLSheet *sheet);
    void p_takeDown(HLSheet *sheet);
    void p_hold();
    void p_release();
    // The layer covers the window; the sheets lie in its upper middle, one under the other.
    void p_place();
    // Presses the Cancel of the latest sheet that has one to press.
    void p_cancel();

    QWidget *m_window;
    QWidget *m_layer; // over the whole window while busy: the pointer reaches nothing under it
    QList<QPointer<HLSheet>> m_sheets; // in the order they came up
    HLInputAfterBusy *m_inputAfterBusy;
    int m_holds = 0;
};
