#pragma once

#include "widgets/HLDarkStyle.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

// What the screens programs share: letting the windows settle and writing their pictures.
namespace ScreenShots {

// The start of every screens program: the program's names and dark look set on app, and the
// output folder its one argument names. Any other arguments end the program (status 2) after
// saying how to call it.
inline QDir start(QApplication &app, int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        std::exit(2);
    }
    QApplication::setApplicationName(QStringLiteral("slideshow"));
    QApplication::setApplicationDisplayName(QStringLiteral("Slideshow"));
    HLDarkStyle::applyTo(app);
    return QDir(QString::fromLocal8Bit(argv[1]));
}

// Lets queued work, timers, workers' results and repaints run for about milliseconds.
inline void settle(int milliseconds = 300)
{
    for (int waited = 0; waited < milliseconds; waited += 30)
        QTest::qWait(30);
}

// A photo-like picture of size: a vertical gradient from top to bottom, as the screens' sample
// photos are.
inline QImage gradientPhoto(QSize size, const QColor &top, const QColor &bottom)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    return image;
}


// The screens' sample photos (beach, forest, sunset, snow, night, in that order) written into
// folder at 640 × 480 under names, whose suffixes pick the format; their paths.
inline QStringList samplePhotos(const QDir &folder, const QStringList &names)
{
    const QColor colours[][2] = {{QColor(90, 170, 230), QColor(230, 210, 150)},
                                 {QColor(150, 200, 120), QColor(30, 90, 40)},
                                 {QColor(250, 150, 60), QColor(80, 40, 90)},
                                 {QColor(200, 220, 255), QColor(250, 250, 250)},
                                 {QColor(20, 30, 70), QColor(5, 5, 15)}};
    QStringList paths;
    for (int k = 0; k < names.size() && k < int(std::size(colours)); ++k) {
        paths << folder.filePath(names[k]);
        gradientPhoto(QSize(640, 480), colours[k][0], colours[k][1]).save(paths.last());
    }
    return paths;
}
// Writes picture as folder/name; says so on stderr when it can't.
inline bool save(const QImage &picture, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (!picture.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The window with sheet (a sheet, an alert or an open list over it) drawn where it hangs, as
// the user sees them together, on a clear canvas that holds both where the sheet reaches past
// the window; the window alone when sheet is null or hidden.
inline QImage withSheet(QWidget *window, QWidget *sheet)
{
    if (!sheet || !sheet->isVisible())
        return window->grab().toImage();
    const QRect frame = window->geometry();
    const QRect both = frame.united(sheet->geometry());
    QImage picture(both.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawImage(frame.topLeft() - both.topLeft(), window->grab().toImage());
    painter.drawImage(sheet->geometry().topLeft() - both.topLeft(), sheet->grab().toImage());
    return picture;
}

// Looks every 20 ms for an alert shown modal and hands the first to take, once; the looking
// ends with it, or with the watch. An alert's exec blocks the caller, so it is met from here.
class AlertWatch
{
public:
    explicit AlertWatch(std::function<void(QMessageBox *alert)> take) : m_take(std::move(take))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!alert || !alert->isVisible())
                return;
            m_timer.stop();
            m_take(alert);
        });
        m_timer.start(20);
    }
    // The alert came and was handed on.
    bool met() const { return !m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void(QMessageBox *alert)> m_take;
};

// The window as drawn once it has settled.
inline bool save(QWidget *window, const QDir &folder, const QString &name)
{
    settle();
    return save(window->grab().toImage(), folder, name);
}

} // namespace ScreenShots
