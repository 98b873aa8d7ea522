#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

// The small dark window both shared sheets show: window-modal on the window it blocks,
// re-attached to whichever window the next showing names. Showing it posts
// "HLWindowStartBusyingNotification", taking it down "HLWindowStopBusyingNotification".
class HLSheet : public QDialog
{
    Q_OBJECT
public:
    HLSheet();
    // Main thread: attaches to window and shows window-modal.
    void showOn(QWidget *window);
    // Main thread: hides and detaches.
    void takeDown();
    // The button that stops the work behind the sheet, if it can be stopped: while it is shown,
    // Escape, the Quit keys and a close of the sheet press it.
    void setCancelButton(QAbstractButton *button) { m_cancel = button; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Presses the cancel button where there is one to press; true when it was pressed.
    bool p_cancel();

    QPointer<QAbstractButton> m_cancel;
};
