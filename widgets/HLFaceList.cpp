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

} // namespace

HLFaceList::HLFaceList(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new HLFaceRow(this));
    const QStringList names = FontFaces::names();
    for (int i = 0; i < names.size(); ++i) {
        addItem(names[i]);
        // A symbol face would set its own name in symbols: that name keeps the list's font.
        const QFont face = hl_fontWithName(names[i], kListPointSize);
        if (!QFontDatabase::writingSystems(QFontInfo(face).family()).contains(QFontDatabase::Symbol))
            setItemData(i, face, Qt::FontRole);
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
