#include "SourceHL/Control/HLSheet.h"

#include <QCloseEvent>
#include <QPainter>

HLSheet::HLSheet()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.25, 0.25, 0.25, 1.0));
    setPalette(palette);
    // Nothing on the sheet takes the focus: the window's stays where it was.
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void HLSheet::setCancelButton(QAbstractButton *button)
{
    m_cancel = button;
    if (button)
        button->setFocusPolicy(Qt::NoFocus);
}

void HLSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(QColor::fromRgbF(0.08, 0.08, 0.08));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool HLSheet::pressCancel()
{
    if (!m_cancel || m_cancel->isHidden() || !m_cancel->isEnabled())
        return false;
    m_cancel->click();
    return true;
}

void HLSheet::closeEvent(QCloseEvent *event)
{
    // A close of the sheet itself does not take it down either: it stays up until its job ends.
    pressCancel();
    event->ignore();
}
