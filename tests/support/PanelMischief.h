#pragma once

// What a user can do to the files a widget file panel shows: on each entry, in the list and in
// the details, the delete keys, F2, and every action of the entry's context menu. Each question
// that comes up is answered Yes and kept; each name editor that opens is given a new name.
#include "tests/support/ModalWatch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

class PanelMischief
{
public:
    // Works on entries (paths the panel's folder holds) in panel, which is up and modal.
    PanelMischief(QFileDialog *panel, const QStringList &entries) : m_panel(panel)
    {
        QObject::connect(&m_answerer, &QTimer::timeout, [this] { p_answerQuestion(); });
        m_answerer.start(1);
        m_panel->activateWindow();
        if (!QTest::qWaitForWindowActive(m_panel)) // shortcuts need an active window
            m_notes << QStringLiteral("the panel never became active");
        const QFileDialog::ViewMode shown = m_panel->viewMode(); // kept in the settings: left as found
        for (const QFileDialog::ViewMode mode : {QFileDialog::List, QFileDialog::Detail}) {
            if (!m_notes.isEmpty())
                break;
            m_panel->setViewMode(mode);
            auto *view = m_panel->findChild<QAbstractItemView *>(
                mode == QFileDialog::List ? QStringLiteral("listView") : QStringLiteral("treeView"));
            if (!view) {
                m_notes << QStringLiteral("no view");
                continue;
            }
            for (const QString &entry : entries)
                if (m_notes.isEmpty())
                    p_tryAll(view, entry);
        }
        m_panel->setViewMode(shown);
        m_answerer.stop();
    }

    // The questions the panel asked, the menu actions tried, and what kept an attempt from being
    // made.
    const QStringList &questions() const { return m_questions; }
    const QStringList &actionsTried() const { return m_actionsTried; }
    const QStringList &notes() const { return m_notes; }

private:
    void p_tryAll(QAbstractItemView *view, const QString &entry)
    {
        QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Delete);
        for (const QKeySequence &key : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
                                        QKeySequence(Qt::Key_F2)})
            if (!keys.contains(key))
                keys << key;
        for (const QKeySequence &key : keys) {
            if (!p_select(view, entry))
                return;
            QTest::keySequence(view, key);
            p_renameInEditor(view);
        }
        QStringList titles;
        p_onMenu(view, entry, [&](QMenu *menu) {
            for (QAction *action : menu->actions())
                if (!action->isSeparator() && action->isVisible() && action->isEnabled())
                    titles << action->text();
        });
        for (const QString &title : titles) {
            p_onMenu(view, entry, [&](QMenu *menu) {
                for (QAction *action : menu->actions()) {
                    if (action->text() != title || !action->isVisible() || !action->isEnabled())
                        continue;
                    m_actionsTried << QString(title).remove(QLatin1Char('&'));
                    menu->hide();
                    action->trigger();
                    return;
                }
            });
            p_renameInEditor(view);
        }
    }

    // Makes entry the view's current and only selected item, as a click would.
    bool p_select(QAbstractItemView *view, const QString &entry)
    {
        auto *model = qobject_cast<QFileSystemModel *>(view->model());
        if (!model || !QFileInfo::exists(entry))
            return false;
        QModelIndex index;
        const bool shown = QTest::qWaitFor(
            [&] {
                index = model->index(entry);
                return index.isValid() && view->viewport()->rect().intersects(view->visualRect(index));
            },
            30000);
        if (!shown) {
            m_notes << QStringLiteral("%1 not shown").arg(entry);
            return false;
        }
        view->setFocus();
        view->setCurrentIndex(index);
        m_at = view->visualRect(index).center();
        return true;
    }

    // Opens the context menu on entry as a right click does, and lets look at it while it is up.
    void p_onMenu(QAbstractItemView *view, const QString &entry, const std::function<void(QMenu *)> &look)
    {
        if (!p_select(view, entry))
            return;
        bool looked = false;
        const auto lookOnce = [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || looked)
                return;
            looked = true;
            look(menu);
            if (menu->isVisible())
                menu->hide();
        };
        // A menu run by exec() is looked at from inside its own loop.
        QTimer inside;
        QObject::connect(&inside, &QTimer::timeout, lookOnce);
        inside.start(1);
        QContextMenuEvent event(QContextMenuEvent::Mouse, m_at, view->viewport()->mapToGlobal(m_at));
        QApplication::sendEvent(view->viewport(), &event);
        lookOnce();
        inside.stop();
        QApplication::processEvents();
    }

    // A name editor the panel opened is given a new name, as the user would type one.
    void p_renameInEditor(QAbstractItemView *view)
    {
        QApplication::processEvents();
        for (QLineEdit *editor : view->viewport()->findChildren<QLineEdit *>()) {
            if (!editor->isVisible())
                continue;
            editor->setText(QStringLiteral("Renamed %1").arg(++m_renames));
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        }
    }

    void p_answerQuestion()
    {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!question || !question->isVisible() || question == m_answered)
            return;
        m_answered = question;
        m_questions << question->text();
        if (QAbstractButton *yes = question->button(QMessageBox::Yes))
            yes->click();
        else
            question->accept();
    }

    QFileDialog *m_panel;
    QTimer m_answerer;
    QPointer<QMessageBox> m_answered;
    QPoint m_at;
    int m_renames = 0;
    QStringList m_questions;
    QStringList m_actionsTried;
    QStringList m_notes;
};

// Puts the file panel that run brings up through PanelMischief in folder, which gets the file
// fileName (one the panel shows) and a folder holding another: all are still there after, no
// question came up, and only a panel that saves made anything (a new folder each time New Folder
// was chosen, which it offers). What it made is removed again.
inline void expectPanelKeepsFiles(const QString &folder, const QString &fileName, bool saves,
                                  const std::function<void()> &run)
{
    const QString file = folder + QLatin1Char('/') + fileName;
    const QString trip = folder + QStringLiteral("/Trip");
    const QString inTrip = trip + QStringLiteral("/harbour.jpg");
    QDir().mkpath(trip);
    for (const QString &made : {file, inTrip}) {
        QFile write(made);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly) && write.write("photo") == 5) << qPrintable(made);
    }
    const QStringList kept = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    bool answered = false;
    QStringList questions, tried, notes;
    ModalWatch<QFileDialog> watch([&](QFileDialog *panel) {
        panel->setDirectory(folder);
        const PanelMischief mischief(panel, {file, trip});
        questions = mischief.questions();
        tried = mischief.actionsTried();
        notes = mischief.notes();
        answered = true;
        panel->reject();
    });
    run();
    ASSERT_TRUE(answered) << "no panel came up";
    EXPECT_TRUE(notes.isEmpty()) << qPrintable(notes.join('\n'));
    EXPECT_TRUE(questions.isEmpty()) << qPrintable(questions.join('\n'));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(inTrip));
    QStringList made = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : kept)
        EXPECT_TRUE(made.removeOne(entry)) << qPrintable(entry) << " is gone; tried " << qPrintable(tried.join(", "));
    const qsizetype newFolders = tried.count(QStringLiteral("New Folder"));
    EXPECT_EQ(saves, newFolders > 0) << qPrintable(tried.join(", "));
    EXPECT_EQ(made.size(), newFolders) << qPrintable(made.join(", "));
    for (const QString &entry : made) {
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + entry).isDir()) << qPrintable(entry);
        QDir(folder + QLatin1Char('/') + entry).removeRecursively();
    }
}
