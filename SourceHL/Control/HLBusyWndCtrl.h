#pragma once

#include "SourceHL/Control/HLSheet.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

// The shared busy sheet: a spinner that blocks a window while open, save or the first
// phase of an import runs. Start and stop may be called from any thread; the window work
// runs on the main thread in call order, a start or stop made there at once, so the window is
// busy, or free again, when it returns. The window's HLWindowBusy keeps it busy while the sheet is up.
class HLBusyWndCtrl
{
public:
    static HLBusyWndCtrl &sharedBusyWndCtrl();

    // With cancel, the sheet shows a Cancel button that calls it (on the main thread, once).
    void startBusingOn(QWidget *window, std::function<void()> cancel = {});
    // Called on the main thread (a job's finish), the sheet goes down before this returns, its
    // Cancel pressed no more, so that the caller's result and the sheet's end are one step on
    // the main thread, with no close or Cancel between them.
    void stopBusing();
    // Main thread: the sheet goes down after result has gone in. Whatever result throws, the sheet goes down
    // all the same and failed runs before the throw goes on: an internal check that fails there
    // never leaves a sheet up for good.
    void stopBusingAfter(const std::function<void()> &result, const std::function<void()> &failed);

    // Main thread: the sheet and its spinner, made on the first showing.
    HLSheet *window() const { return m_window; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    HLBusyWndCtrl() = default;
    void p_makeWindow();
    void p_takeDown();

    QPointer<HLSheet> m_window;
    QPointer<QPushButton> m_cancelButton;
    std::function<void()> m_cancel;
};
