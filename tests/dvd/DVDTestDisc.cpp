/*
 * Builds a disc project in memory from a Recipe so that authoring tests can burn it or read it
 * back. Each listed length becomes one chapter that plays a generated clip, and the chapters of
 * one list form one title. When the recipe asks for a menu, it gets a gradient picture and one
 * button per title that jumps to that title's first chapter. Clips are cached in the test folder
 * by length, so titles and menu music of the same length share one file.
 */
#include "tests/dvd/DVDTestDisc.h"

#include "dvd/DVDChapterVideo.h"
#include "dvd/DVDCustomMenu.h"
#include "dvd/DVDCustomMenuItem.h"
#include "dvd/DVDTitleVideo.h"

#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "Frameworks/Trevanel/DVDMenu.h"
#include "Frameworks/Trevanel/Trevanel.h"
#include "tests/support/MediaFixtures.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>

namespace DVDTestDisc {

namespace {

// The name holds the length in whole milliseconds, so 1.5 s gives clip-1500.mp4 and later requests
// for that length reuse the file; lengths less than a millisecond apart share one clip.
QString clipOf(const TestFolder &folder, double seconds)
{
    const QString path = folder.file(QStringLiteral("clip-%1.mp4").arg(int(seconds * 1000)));
    if (QFileInfo::exists(path))
        return path;
    // A new clip is small, 160 by 120 with AAC audio, to keep making it quick.
    MediaFixtures::ClipRecipe clip;
    clip.size = QSize(160, 120);
    clip.seconds = seconds;
    clip.audioCodec = {QStringLiteral("-c:a"), QStringLiteral("aac")};
    MediaFixtures::makeIndexedClip(path, clip);
    return path;
}

// The gradient runs corner to corner and fills the whole image, so no pixel keeps the
// uninitialised contents of the new QImage.
QImage menuPicture(QSizeF size)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(20, 40, 90));
    gradient.setColorAt(1, QColor(120, 30, 60));
    painter.fillRect(image.rect(), gradient);
    return image;
}

} // namespace

std::shared_ptr<Trevanel> disc(const TestFolder &folder, const Recipe &recipe)
{
    auto dvd = std::make_shared<Trevanel>();
    dvd->setFormat(recipe.format);
    dvd->setAspectType(recipe.aspect);
    dvd->setDvdBitrate(4000);
    // The project's flag is the inverse of the recipe's: a recipe without a menu sets no-menu.
    dvd->setNoMenu(!recipe.menu);
    dvd->setPlayFirstTitle(recipe.playFirstTitle);
    dvd->setMenuLoop(true);

    std::vector<std::shared_ptr<DVDTitleVideoProtocol>> titles;
    std::vector<std::shared_ptr<DVDChapterVideo>> firstChapters;
    // Each title's length list must hold at least one entry, because the first chapter is taken
    // with front().
    for (const auto &lengths : recipe.titles) {
        std::vector<std::shared_ptr<DVDChapterVideo>> chapters;
        for (const double seconds : lengths) {
            auto chapter = std::make_shared<DVDChapterVideo>();
            chapter->setMovies({ZKSegmentMovie::movieWithPath(clipOf(folder, seconds))});
            chapters.push_back(chapter);
        }
        firstChapters.push_back(chapters.front());
        auto title = std::make_shared<DVDTitleVideo>();
        title->setChapters(chapters);
        titles.push_back(title);
    }
    dvd->setTitles(titles);

    if (recipe.menu) {
        auto menu = std::make_shared<DVDCustomMenu>();
        const QSizeF size = DVDMenu::menuSizeForAspectType(recipe.aspect);
        menu->setDuration(recipe.menuSeconds);
        menu->setAspectType(recipe.aspect);
        menu->setMenuSize(size);
        menu->setMenuImage(menuPicture(size));
        // The music asks for a one-second clip, so it shares its file with any one-second chapter.
        if (recipe.music)
            menu->setMusic(ZKSegmentMovie::movieWithPath(clipOf(folder, 1.0)));
        std::vector<std::shared_ptr<DVDMenuElement>> items;
        // Button i is the first button moved 160 points right per step: with the default frame
        // {40, 200, 120, 90}, the second button is {200, 200, 120, 90}.
        for (size_t i = 0; i < firstChapters.size(); ++i) {
            auto item = std::make_shared<DVDCustomMenuItem>();
            item->setFrame(recipe.firstButton.translated(160 * double(i), 0));
            item->setJump(firstChapters[i]);
            // The chapter is also given its button, so the jump and its target point at each
            // other.
            firstChapters[i]->setTitles({item});
            items.push_back(item);
        }
        menu->setItems(items);
        dvd->setMenus({menu});
    }
    return dvd;
}

} // namespace DVDTestDisc
