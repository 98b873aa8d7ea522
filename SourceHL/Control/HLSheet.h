#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class HLWindowBusy;

// The small dark panel of the busy and progress sheets, drawn inside the window it blocks rather
// than as a window of its own: the window keeps the keyboard throughout, so nothing has to be
// handed back when the sheet goes. The window's owner of its busy state (HLWindowBusy) places it
// and keeps the window busy while it is up; it moves to whichever window the next showing names.
class HLSheet : public QWidget
{
    Q_OBJECT
public:
    HLSheet();
    // Main thread: goes up over window (or the window it last blocked) and blocks it.
    void showOn(QWidget *window);
    // Main thread: goes down; the window is free again unless something else holds it.
    void takeDown();
    // The button that stops the work behind the sheet, if it can be stopped: while it is shown,
    // Escape and the Quit keys typed into the window, and the window manager's close of the
    // window, press it.
    void setCancelButton(QAbstractButton *button);
    // Presses the cancel button where there is one to press; true when it did.
    bool pressCancel();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QAbstractButton> m_cancel;
    QPointer<HLWindowBusy> m_owner; // of the window it last blocked
};
