#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include <memory>

class QAbstractNativeEventFilter;

// The small dark window both shared sheets show: window-modal on the window it blocks,
// re-attached to whichever window the next showing names. Showing it posts
// "HLWindowStartBusyingNotification", taking it down "HLWindowStopBusyingNotification".
class HLSheet : public QDialog
{
    Q_OBJECT
public:
    HLSheet();
    ~HLSheet() override;
    // Main thread: attaches to window and shows window-modal.
    void showOn(QWidget *window);
    // Main thread: hides, and hands the keyboard back to the window it blocked when it had it.
    void takeDown();
    // The button that stops the work behind the sheet, if it can be stopped: while it is shown,
    // Escape, the Quit keys, a close of the sheet and the window manager's close of the window
    // it blocks press it.
    void setCancelButton(QAbstractButton *button) { m_cancel = button; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Presses the cancel button where there is one to press; true when it was pressed.
    bool p_cancel();

    QPointer<QAbstractButton> m_cancel;
    // The window manager's close of the blocked window, which Qt drops; taken while shown.
    std::unique_ptr<QAbstractNativeEventFilter> m_blockedClose;
};
