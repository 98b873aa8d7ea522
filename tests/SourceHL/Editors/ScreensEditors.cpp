// Pictures of the editors' pieces on the edit pane's background: a clip's trim line with one
// selection, a trim line with two (the second chosen, its end handle pressed), and the crop
// view over a photo.
#include "SourceHL/Editors/HLCropView.h"
#include "SourceHL/Editors/HLTrimUnitView.h"
#include "SourceHL/Editors/HLTrimlineVCtrl.h"
#include "SourceHL/Editors/HLUIEditBackView.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ScreenShots.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <cstdio>

namespace {

using ScreenShots::save;

// A selection held as two ratios of the clip's length. The update calls overwrite them, so
// whatever the trim line writes back is exactly what it reads next.
class Range : public TrimlineSelectionProtocol
{
public:
    Range(float min, float max) : min(min), max(max) {}
    float trimRatioMin() const override { return min; }
    float trimRatioMax() const override { return max; }
    void updateTrimRatioMin(float r) override { min = r; }
    void updateTrimRatioMax(float r) override { max = r; }
    float min, max;
};

// A player that reports it is never playing. Its play position starts at 0.35 and keeps whatever
// is written to it.
class Player : public TrimlinePlayerProtocol
{
public:
    bool isTrimPlaying() const override { return false; }
    float trimPlayRatio() const override { return ratio; }
    void updateTrimPlayRatio(float r) override { ratio = r; }
    float ratio = 0.35f;
};

// A photo drawn fitted into the widget.
class Photo : public QWidget
{
public:
    explicit Photo(QImage image) : m_image(std::move(image)) {}
    // Scales the image to fit while keeping its shape, then centres it. For example, a 400×400
    // image in this 480×360 widget becomes 360×360 at (60, 0).
    QRect pictureRect() const
    {
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The black fill shows as bars wherever the fitted picture leaves the widget uncovered.
        p.fillRect(rect(), Qt::black);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(pictureRect(), m_image);
    }

private:
    QImage m_image;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir out = ScreenShots::start(app, argc, argv);

    HLUIEditBackView pane;
    pane.resize(320, 130);
    HLTrimlineVCtrl one, two;
    // Both lines' views are parented to the pane, so one capture of the pane holds both. At y 16
    // and 72, each 44 high, they stack inside the 130-high pane.
    one.view()->setParent(&pane);
    two.view()->setParent(&pane);
    one.view()->setGeometry(10, 16, 300, 44);
    two.view()->setGeometry(10, 72, 300, 44);
    // Each line gets a player of its own, so the two never share a play ratio.
    for (HLTrimlineVCtrl *line : {&one, &two}) {
        line->updatePlayer(std::make_shared<Player>());
        line->setBIsEnable(true);
    }
    auto clip = std::make_shared<Range>(0.15f, 0.7f);
    one.updateSeletions({clip});
    one.selectSeletion(clip);
    one.updateInterface();
    auto first = std::make_shared<Range>(0.05f, 0.3f), second = std::make_shared<Range>(0.5f, 0.85f);
    two.updateSeletions({first, second});
    two.selectSeletion(first);
    two.updateInterface();
    pane.show();
    // A window that is not exposed is only reported; the pictures are still taken.
    if (!QTest::qWaitForWindowExposed(&pane))
        std::fprintf(stderr, "the pane was not shown\n");
    // The second entry of aryUnitMaxs, taken here as the end handle of the second selection passed
    // to updateSeletions.
    HLTrimUnitView *end = two.aryUnitMaxs().at(1);
    QTest::mousePress(end, Qt::LeftButton, {}, QPoint(2, end->height() - 3)); // chooses the second
    // Taken while the button is still down, so the picture shows the pressed handle. It is
    // released only afterwards.
    bool ok = save(&pane, out, QStringLiteral("editors-trim-lines.png"));
    QTest::mouseRelease(end, Qt::LeftButton, {}, QPoint(2, end->height() - 3));

    Photo photo(MediaFixtures::numberedPhoto(3));
    photo.resize(480, 360);
    // Parented to the photo, so it draws over the fitted picture and is deleted along with the
    // photo.
    auto *crop = new HLCropView(&photo);
    photo.show();
    if (!QTest::qWaitForWindowExposed(&photo))
        std::fprintf(stderr, "the photo was not shown\n");
    // QRect::bottom() is y + height - 1. For a picture on rows 30 to 329 of the 360-high widget,
    // the y-up bottom is 360 - 329 - 1 = 30.
    const QRect picture = photo.pictureRect();
    // y-up in the photo widget.
    crop->setLimitedRect({double(picture.x()), double(photo.height() - picture.bottom() - 1), double(picture.width()),
                          double(picture.height())});
    crop->setRctDisplayFrame({120, 90, 220, 160});
    crop->setEnumDrawType(HLCropView::GuideTrisection);
    crop->show();
    // The save runs even when the first one failed. The exit code is 1 if either save fails.
    ok = save(&photo, out, QStringLiteral("editors-crop-view.png")) && ok;
    return ok ? 0 : 1;
}
