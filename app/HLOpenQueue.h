#pragma once

#include "SourceHL/Control/HLOpenOutcome.h"

#include <QObject>
#include <QQueue>
#include <QString>

#include <functional>
#include <utility>

// Projects handed in from outside (the command line, a second launch) wait here while the
// window is not free (a dialog or a sheet is up, an import, save or open runs) and are opened
// in order once it is: none is dropped because the user was busy. Each may carry an answer,
// told once what came of it.
class HLOpenQueue : public QObject
{
    Q_OBJECT
public:
    using IsFree = std::function<bool()>;
    using Answer = std::function<void(HLOpenOutcome outcome)>;
    // Opens path and tells answered (may be empty) once what came of it.
    using Opener = std::function<void(const QString &path, Answer answered)>;

    // isFree: nothing keeps the window from opening a project now; opener opens one.
    HLOpenQueue(IsFree isFree, Opener opener, QObject *parent = nullptr);
    // What still waits is never answered: the program is ending, and a second launch waiting
    // for it hears that end instead.
    ~HLOpenQueue() override;

    // Opens path from the event loop, at once if the window is free, else once it is.
    void enqueue(const QString &path, Answer answered = {});
    // Something that kept the window busy has ended (its HLWindowBusy freed it): the next path
    // is opened if it is free.
    void wake();

protected:
    // A modal window going away frees the window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void p_next();

    IsFree m_isFree;
    Opener m_opener;
    QQueue<std::pair<QString, Answer>> m_pending;
    bool m_woken = false;
};
