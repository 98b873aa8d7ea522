#include "widgets/HLAlert.h"
#include "tests/support/HostileNames.h"
#include "tests/support/ShownText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Files a camera leaves beside its pictures: one kind of line however many.
QStringList rawFiles(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("“IMG_%1.CR2”: not a photo or a video.").arg(i, 4, 10, QLatin1Char('0'));
    return lines;
}

// Lines each of a kind of its own, long names and long reasons.
QStringList cutClips(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("“The whole family on the beach at Nazaré in the summer, clip %1.mp4”: the file is cut "
                                "short: only %1.0 s of 4,000.0 s could be read.")
                     .arg(i);
    return lines;
}

// However long its lists, an alert fits the screen with its OK button on it, its details shown
// or not, says the lists in a few lines and keeps every line whole in its details.
TEST(HLAlert, AnyListFitsTheScreenAndStaysWholeInTheDetails)
{
    const struct
    {
        const char *name;
        QList<QStringList> lists;
        QString said; // in the informative text
    } cases[] = {
        {"one", {rawFiles(1)}, "“IMG_0001.CR2”: not a photo or a video."},
        {"a few, their long names shortened", {cutClips(3)}, "… summer, clip 3.mp4”: the file is cut short: only 3.0 s"},
        {"500 of one kind", {rawFiles(500)}, "The same goes for 499 others."},
        {"500 of their own kinds", {cutClips(500)}, "495 more notes are in the details."},
        {"2,000 in two lists", {rawFiles(1000), cutClips(1000)}, "The same goes for 999 others."},
        {"2,000 of their own kinds", {cutClips(2000)}, "1,995 more notes are in the details."},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HLAlert alert(QMessageBox::Warning, QString(), QStringLiteral("Some files were not added."), QMessageBox::Ok);
        alert.setInformation(QStringLiteral("They are listed below."));
        for (const QStringList &list : c.lists)
            alert.addList(list);
        alert.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
        EXPECT_TRUE(screen.contains(alert.frameGeometry()))
            << alert.frameGeometry().width() << " × " << alert.frameGeometry().height() << " px";
        const QAbstractButton *ok = alert.button(QMessageBox::Ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        const QString said = alert.informativeText();
        EXPECT_TRUE(said.startsWith(QStringLiteral("They are listed below.\n\n"))) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        // Each line is said whole, or kept whole in the details.
        const QString details = alert.detailedText();
        qsizetype missing = 0;
        for (const QStringList &list : c.lists) {
            for (const QString &line : list)
                missing += said.contains(line) || details.contains(line) ? 0 : 1;
        }
        EXPECT_EQ(missing, 0) << "lines lost";
        // Its details shown, it still fits.
        for (QAbstractButton *button : alert.buttons()) {
            if (button->text().startsWith(QStringLiteral("Show Details")))
                button->click();
        }
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(alert.frameGeometry()))
            << "details shown: " << alert.frameGeometry().width() << " × " << alert.frameGeometry().height() << " px";
        alert.close();
    }
}

// A name is shown as it was typed, in the text, the information and a list alike: one that
// looks like markup draws no link, no bold and no picture.
TEST(HLAlert, NamesShowAsTyped)
{
    for (const QString &name : hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString quoted = QStringLiteral("“%1.jpg”").arg(name);
        HLAlert alert(QMessageBox::Warning, QString(), quoted + QStringLiteral(" cannot be used."), QMessageBox::Ok);
        alert.setInformation(QStringLiteral("There is nothing at %1.").arg(quoted));
        alert.addList({quoted + QStringLiteral(": not a photo or a video.")});
        alert.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
        const QString shown = shownText(&alert);
        EXPECT_TRUE(shown.startsWith(quoted + QStringLiteral(" cannot be used.\n"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("There is nothing at %1.").arg(quoted))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(quoted + QStringLiteral(": not a photo"))) << shown.toStdString();
        for (const QLabel *label : alert.findChildren<QLabel *>())
            EXPECT_FALSE(label->openExternalLinks() && label->textFormat() != Qt::PlainText &&
                         Qt::mightBeRichText(label->text()))
                << "a link may open from " << label->objectName().toStdString();
        alert.close();
    }
}

} // namespace
