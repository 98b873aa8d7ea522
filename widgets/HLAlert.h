#pragma once

#include <QList>
#include <QMessageBox>
#include <QStringList>

// An alert as the program shows every one. Names in what it says are shortened
// (hlShortNames), so none runs off its edge; a list is said in a few lines with counts
// (hlListSummary) and kept whole in its details, so no alert grows past the screen however
// long the list. What it says is plain text: names in it are never read as markup.
class HLAlert : public QMessageBox
{
public:
    HLAlert(Icon icon, const QString &title, const QString &text, StandardButtons buttons = NoButton,
            QWidget *parent = nullptr);

    // What it says beneath its text: a reason, an advice.
    void setInformation(const QString &information);
    // A list said after the information, each entry a sentence that quotes what it is about;
    // lists added one after another are said in that order.
    void addList(const QStringList &entries);

private:
    void p_say();

    QString m_information;
    QList<QStringList> m_lists;
};
