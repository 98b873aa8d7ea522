#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

// The small dark panel of the busy and progress sheets, drawn inside the window it blocks rather
// than as a window of its own: the window keeps the keyboard throughout, so nothing has to be
// handed back when the sheet goes. The window's owner of its busy state (HLWindowBusy) shows it,
// places it, keeps the window busy while it is up and takes it down; the sheet knows nothing of
// it.
class HLSheet : public QWidget
{
    Q_OBJECT
public:
    HLSheet();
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
};
