#include "widgets/HLFaceList.h"

#include "Platform/Imaging/FontFaces.h"
#include "SourceHL/Common/HLFontHelper.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>

#include <optional>
#include <utility>

namespace {

constexpr double kListPointSize = 11;

// A row of the list: the name in its own face, with room around it as a menu's rows have,
// and as wide as that name in that face.
class HLFaceRow : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kPad = 6;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * kPad, kPad);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The row's ground across its whole width, then the name inside its room.
        QStyleOptionViewItem row(option);
        initStyleOption(&row, index);
        row.text.clear();
        const QStyle *style = row.widget ? row.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, row.widget);
        QStyleOptionViewItem inset(option);
        inset.rect.adjust(kPad, 0, -kPad, 0);
        QStyledItemDelegate::paint(painter, inset, index);
    }
};

// The rows of every font list, each name with the font it is shown in (none for a symbol
// face, which would set its own name in symbols). Made once: resolving the faces is slow.
const QList<std::pair<QString, std::optional<QFont>>> &rows()
{
    static const auto made = [] {
        QList<std::pair<QString, std::optional<QFont>>> list;
        for (const QString &name : FontFaces::names()) {
            const QFont face = hl_fontWithName(name, kListPointSize);
            const bool symbols = QFontDatabase::writingSystems(QFontInfo(face).family()).contains(QFontDatabase::Symbol);
            list.append({name, symbols ? std::nullopt : std::optional<QFont>(face)});
        }
        return list;
    }();
    return made;
}

} // namespace

HLFaceList::HLFaceList(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new HLFaceRow(this));
    for (const auto &[name, shownIn] : rows()) {
        addItem(name);
        if (shownIn)
            setItemData(count() - 1, *shownIn, Qt::FontRole);
    }
}

void HLFaceList::showFace(const QString &fontName)
{
    int shown = findText(fontName);
    if (shown < 0)
        shown = findText(FontFaces::nameOf(hl_fontWithName(fontName, kListPointSize)));
    setCurrentIndex(shown);
}

void HLFaceList::showPopup()
{
    QComboBox::showPopup();
    QAbstractItemView *list = view();
    QWidget *popup = list->window();
    const int wanted = list->sizeHintForColumn(0) + popup->width() - list->viewport()->width();
    if (popup->width() >= wanted)
        return;
    QRect frame = popup->geometry();
    frame.setWidth(wanted);
    if (const QScreen *screen = popup->screen(); screen && frame.right() > screen->availableGeometry().right())
        frame.moveRight(screen->availableGeometry().right());
    popup->setGeometry(frame);
}
