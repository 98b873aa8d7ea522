/*
 * Turns a menu page into a DVD menu video with button subpictures by running spumux. makeMenu only
 * stores the page, disc, output path, background video, work folder and layer generator. start
 * then turns the page's buttons into frame-pixel rectangles and saves the generator's three layer
 * pictures as PNG files in the work folder. It writes a spumux description, runs spumux over the
 * video and hands the result to the output path, and a wide disc gets a second pass that adds
 * letterboxed layers as stream 1. p_fail keeps the first error, and errorString falls back to the
 * tool's own message.
 */
#include "Frameworks/Trevanel/DVDMenuMake.h"

#include "Platform/Foundation/HLJob.h"

#include "Frameworks/Trevanel/DVDMenuElement.h"
#include "Frameworks/Trevanel/DVDMenuImageGenerator.h"
#include "Frameworks/Trevanel/DVDMenuPage.h"
#include "Frameworks/Trevanel/DVDToolFiles.h"
#include "Frameworks/Trevanel/Trevanel.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>

namespace {

// Bare names: the description names the pictures this way, and spumux runs with the work folder as
// its working folder, so the PNG files must be saved there under these names.
const QString imageFile = QStringLiteral("menu-image.png");
const QString highlightFile = QStringLiteral("menu-highlight.png");
const QString selectFile = QStringLiteral("menu-select.png");
const QString descriptionFile = QStringLiteral("menu.xml");
const QString spumuxOutput = QStringLiteral("menu-spumux.mpg");
// A 16:9 menu's second subpicture stream, for 4:3 sets that letterbox it.
const QString letterboxPrefix = QStringLiteral("letterbox-");
const QString letterboxOutput = QStringLiteral("menu-spumux-letterbox.mpg");

// A layer picture of a 16:9 frame as a 4:3 set shows it letterboxed. Unsmoothed, so the
// subpicture keeps its few colours. spumux numbers a stream's colours in the order it meets
// them inside the buttons, and the player lights both streams with one colour table: so each
// letterbox button holds its wide button's rows, first and last included, and the two streams
// number their colours alike.
QImage letterboxed(const QImage &layer, const std::vector<DVDFrameButton> &wide,
                   const std::vector<DVDFrameButton> &letterbox)
{
    // ARGB32 lets each scanline be read as an array of QRgb, which the row copy below relies on.
    QImage source = layer.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // Squeezes the whole frame to three quarters of its height, centred: a 576-row frame fills
    // rows 72 to 503, with 72 transparent rows above and below.
    painter.drawImage(QRect(0, source.height() / 8, source.width(), source.height() * 3 / 4), source);
    painter.end();
    // Buttons are paired by index, which holds because start builds the letterbox list from the
    // wide list in the same order.
    for (size_t i = 0; i < wide.size() && i < letterbox.size(); ++i) {
        const DVDFrameButton &from = wide[i];
        const DVDFrameButton &to = letterbox[i];
        const int x0 = std::max(from.x0, 0);
        const int x1 = std::min(from.x1, source.width());
        for (int y = std::max(to.y0, 0); y < std::min(to.y1, result.height()); ++y) {
            // Maps a letterbox row back to a wide row in proportion: with a wide button 80 rows
            // tall and a letterbox button 60 rows tall, the row 30 below the letterbox top reads
            // the row 40 below the wide top. The loop never runs for a button with no rows, so the
            // division never sees zero, and qint64 keeps the product from overflowing.
            const int row = from.y0 + int(qint64(y - to.y0) * (from.y1 - from.y0) / (to.y1 - to.y0));
            // A wide row outside the picture, or no columns left after clamping, leaves the
            // squeezed drawing in that row as it is.
            if (x1 > x0 && row >= 0 && row < source.height())
                std::copy(reinterpret_cast<const QRgb *>(source.constScanLine(row)) + x0,
                          reinterpret_cast<const QRgb *>(source.constScanLine(row)) + x1,
                          reinterpret_cast<QRgb *>(result.scanLine(y)) + x0);
        }
    }
    return result;
}

// Writes one spumux stream with a single forced subpicture at time zero, whose three pictures
// carry the given prefix; buttons are named b0, b1 and on in list order, which is the page's item
// order.
QByteArray spumuxDescription(const std::vector<DVDFrameButton> &buttons, const QString &prefix)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartElement(QStringLiteral("subpictures"));
    w.writeStartElement(QStringLiteral("stream"));
    w.writeStartElement(QStringLiteral("spu"));
    w.writeAttribute(QStringLiteral("start"), QStringLiteral("00:00:00.00"));
    w.writeAttribute(QStringLiteral("force"), QStringLiteral("yes"));
    w.writeAttribute(QStringLiteral("image"), prefix + imageFile);
    w.writeAttribute(QStringLiteral("highlight"), prefix + highlightFile);
    w.writeAttribute(QStringLiteral("select"), prefix + selectFile);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const DVDFrameButton &b = buttons[i];
        w.writeStartElement(QStringLiteral("button"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("b%1").arg(i));
        w.writeAttribute(QStringLiteral("x0"), QString::number(b.x0));
        w.writeAttribute(QStringLiteral("y0"), QString::number(b.y0));
        w.writeAttribute(QStringLiteral("x1"), QString::number(b.x1));
        w.writeAttribute(QStringLiteral("y1"), QString::number(b.y1));
        w.writeEndElement();
    }
    w.writeEndDocument();
    return xml;
}

} // namespace

// Stores the inputs only; start fails with "No menu to make" when the page, disc or generator is
// null.
void DVDMenuMake::makeMenu(std::shared_ptr<DVDMenuPage> menu, std::shared_ptr<Trevanel> dvd, const QString &path,
                           const QString &video, const QString &work,
                           std::shared_ptr<DVDMenuImageGenerator> generator)
{
    m_menu = std::move(menu);
    m_dvd = std::move(dvd);
    m_path = path;
    m_video = video;
    m_work = work;
    m_generator = std::move(generator);
}

QString DVDMenuMake::errorString() const
{
    // An own reason comes first; when the tool run fails, p_spumux returns false without one and
    // the tool's message is shown.
    return m_error.isEmpty() ? m_tool.errorString() : m_error;
}

// Keeps only the first reason and returns false, so callers can return its result directly.
bool DVDMenuMake::p_fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

QRectF DVDMenuMake::scaleRect(const QRectF &rect, QSizeF menuSize, QSizeF fitSize)
{
    const DVDMenuRect r = DVDMenuGeometry::scaleRect({rect.x(), rect.y(), rect.width(), rect.height()},
                                                     menuSize.width(), menuSize.height(), fitSize.width(),
                                                     fitSize.height());
    return QRectF(r.x, r.y, r.width, r.height);
}

// Fills buttons with one frame-pixel rectangle per active item, in the page's item order; null,
// invalid and static items get none. Stops at the first item buttonInFrame rejects, setting error
// and returning false with the buttons found so far.
bool DVDMenuMake::buttonsOf(const DVDMenuPage &menu, QSizeF frameSize, std::vector<DVDFrameButton> *buttons,
                            QString *error)
{
    buttons->clear();
    for (const auto &item : menu.items()) {
        if (!item || !item->isValid() || item->isStaticItem())
            continue;
        const QRectF r = scaleRect(item->frame(), menu.menuSize(), frameSize);
        const auto button = DVDMenuGeometry::buttonInFrame({r.x(), r.y(), r.width(), r.height()},
                                                           int(frameSize.width()), int(frameSize.height()));
        if (!button) {
            *error = QStringLiteral("A menu button lies outside the menu.");
            return false;
        }
        buttons->push_back(*button);
    }
    return true;
}

// Checks the inputs, writes the layer pictures, runs one or two spumux passes and hands the last
// pass's output to m_path; on failure returns false with a recorded reason or the tool's error.
bool DVDMenuMake::start(HLJobState &state)
{
    if (!m_menu || !m_dvd || !m_generator)
        return p_fail(QStringLiteral("No menu to make"));
    if (!DVDToolFiles::isNonEmptyFile(m_video))
        return p_fail(QStringLiteral("The menu video %1 is missing").arg(m_video));
    std::vector<DVDFrameButton> buttons;
    QString error;
    if (!buttonsOf(*m_menu, m_dvd->dvdVideoSize(), &buttons, &error))
        return p_fail(error);

    const QDir work(m_work);
    const std::pair<QString, QString> layers[] = {{imageFile, QStringLiteral("menu_image")},
                                                  {highlightFile, QStringLiteral("menu_highlight")},
                                                  {selectFile, QStringLiteral("menu_select")}};
    // Only a wide disc gets the letterbox pictures and the second pass.
    const bool wide = m_dvd->aspectType() == 1;
    // The same buttons again where a 4:3 set shows them, as stream 1.
    std::vector<DVDFrameButton> letterbox;
    for (const DVDFrameButton &b : buttons)
        letterbox.push_back(DVDMenuGeometry::letterboxButton(b, int(m_dvd->dvdVideoSize().height())));
    const QString output = work.filePath(spumuxOutput);
    const QString letterboxMenu = work.filePath(letterboxOutput);
    // The scratch files go whatever happens; only the menu file stays.
    const std::unique_ptr<const QDir, std::function<void(const QDir *)>> scratch(&work, [&](const QDir *folder) {
        for (const auto &layer : layers) {
            QFile::remove(folder->filePath(layer.first));
            QFile::remove(folder->filePath(letterboxPrefix + layer.first));
        }
        QFile::remove(folder->filePath(descriptionFile));
        QFile::remove(output);
        QFile::remove(letterboxMenu);
    });
    // When wide, each layer's letterboxed copy is saved too under the prefixed name; either
    // failure reports the unprefixed path.
    for (const auto &[file, name] : layers) {
        const QImage layer = m_generator->layerImage(name);
        if (!layer.save(work.filePath(file), "PNG")
            || (wide && !letterboxed(layer, buttons, letterbox).save(work.filePath(letterboxPrefix + file), "PNG")))
            return p_fail(QStringLiteral("Cannot write %1").arg(work.filePath(file)));
    }
    if (!p_spumux(state, spumuxDescription(buttons, QString()), 0, m_video, output))
        return false;
    QString made = output;
    if (wide) {
        // The second pass reads the first pass's output and adds stream 1 from the letterbox
        // buttons and prefixed pictures.
        if (!p_spumux(state, spumuxDescription(letterbox, letterboxPrefix), 1, output, letterboxMenu))
            return false;
        made = letterboxMenu;
    }
    bool ok = true;
    if (!DVDToolFiles::replaceFile(made, m_path, &error))
        ok = p_fail(error);
    if (ok)
        state.setProgress(1.0);
    return ok;
}

// Writes the description to menu.xml, replacing the previous pass's, and runs spumux in the work
// folder for the given stream. Any old output is removed first so the closing size check reflects
// this run. A failed or cancelled run returns false with no own reason, leaving errorString to the
// tool.
bool DVDMenuMake::p_spumux(HLJobState &state, const QByteArray &description, int stream, const QString &input, const QString &output)
{
    QString error;
    if (!DVDToolFiles::writeFile(QDir(m_work).filePath(descriptionFile), description, &error))
        return p_fail(error);
    QFile::remove(output);
    DVDToolProcess::Request request;
    request.program = QStringLiteral("spumux");
    request.arguments = {QStringLiteral("-m"), QStringLiteral("dvd"), QStringLiteral("-s"), QString::number(stream),
                         descriptionFile};
    request.workFolder = m_work;
    request.environment = DVDToolFiles::toolEnvironment(m_dvd->format());
    request.inputFile = input;
    request.outputFile = output;
    if (!m_tool.run(request, {}, &state.cancelToken()))
        return false;
    if (!DVDToolFiles::isNonEmptyFile(output))
        return p_fail(QStringLiteral("spumux wrote no menu"));
    return true;
}
