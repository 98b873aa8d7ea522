#include "widgets/HLAlert.h"

#include "Platform/Foundation/HLShortNames.h"
#include "widgets/HLListSummary.h"

#include <QLabel>

namespace {

const QString kParagraph = QStringLiteral("\n\n");
// px: a list's line holds a shortened name, its quotes and a few words; narrower, each of its
// lines would take three or four.
constexpr int kListWidth = 360;

} // namespace

HLAlert::HLAlert(Icon icon, const QString &title, const QString &text, StandardButtons buttons, QWidget *parent)
    : QMessageBox(icon, title, hlShortNames(text), buttons, parent)
{
    // A file named "<a href=…>" is a name, never a link.
    setTextFormat(Qt::PlainText);
}

void HLAlert::setInformation(const QString &information)
{
    m_information = information;
    p_say();
}

void HLAlert::addList(const QStringList &entries)
{
    if (entries.isEmpty())
        return;
    m_lists << entries;
    p_say();
}

void HLAlert::p_say()
{
    const QString summary = hlListSummary(m_lists).join(QLatin1Char('\n'));
    QStringList whole;
    for (const QStringList &list : std::as_const(m_lists))
        whole << list.join(QLatin1Char('\n'));
    QStringList said;
    if (!m_information.isEmpty())
        said << m_information;
    if (!summary.isEmpty())
        said << summary;
    setInformativeText(hlShortNames(said.join(kParagraph)));
    // The details hold every entry, as it is, when the summary left some out or shortened one.
    const QString details = whole.join(kParagraph);
    setDetailedText(hlShortNames(summary) == details ? QString() : details);
    auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText); // made with the first information, as rich as it looks
    if (!summary.isEmpty())
        label->setMinimumWidth(kListWidth);
}
