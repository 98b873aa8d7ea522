#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <optional>

class QWidget;

// Input the user made while a window was busy belongs to the sheets that were over it, even when
// the main thread reads it only after they have gone (it was finishing the work). Where the window
// system stamps input with its own clock, what it stamped from the window becoming busy until the
// window has reached the screen without its sheets is dropped as it is read, the window manager's
// close of the window requested then too, until the first input stamped after. Input stamped
// before the window became busy was made for the free window, and passes. Unstamped input (an
// input method's text, a context menu) goes with the input it came from. Main thread only.
class HLInputAfterBusy : public QObject, private QAbstractNativeEventFilter
{
public:
    // Its filters go with it.
    explicit HLInputAfterBusy(QWidget *window);

    // The window became busy: nothing made before is left to come.
    void busy();
    // The window is free again, though still shown with its sheets until it is next painted.
    void freed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // Draws the window without its sheets and reads when that reached the screen.
    void p_shownFree();
    // Whether the window system stamped stamp after the window became busy and before it was
    // shown free.
    bool p_stampedWhileBusy(quint64 stamp) const;
    // Nothing made while the window was busy is left to come.
    void p_end();

    QWidget *m_window;
    std::optional<quint64> m_busySince; // none: the window system's clock could not be read
    std::optional<quint64> m_shownFreeAt;
    bool m_watching = false;
    bool m_droppedLast = false; // the last stamped input read while watching was dropped
};
