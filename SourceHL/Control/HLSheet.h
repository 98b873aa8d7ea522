#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

// The small dark panel both shared sheets show, drawn inside the window it blocks rather than
// as a window of its own: the window keeps the keyboard throughout, so nothing has to be handed
// back when the sheet goes. While shown it lies over the whole window, takes its clicks, and
// swallows its keys and shortcuts; it moves to whichever window the next showing names. Showing
// it posts "HLWindowStartBusyingNotification", taking it down "HLWindowStopBusyingNotification".
class HLSheet : public QWidget
{
    Q_OBJECT
public:
    HLSheet();
    // Where the sheet's controls go.
    QWidget *panel() const { return m_panel; }
    // Main thread: lies over window (or the window it last blocked) and blocks it.
    void showOn(QWidget *window);
    // Main thread: hides, and the window takes input again.
    void takeDown();
    // The button that stops the work behind the sheet, if it can be stopped: while it is shown,
    // Escape and the Quit keys typed into the window, and the window manager's close of the
    // window, press it.
    void setCancelButton(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Presses the cancel button where there is one to press.
    void p_cancel();
    // Covers the window, the panel in its upper middle.
    void p_place();

    QWidget *m_panel;
    QPointer<QAbstractButton> m_cancel;
};
