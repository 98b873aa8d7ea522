#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <mutex>

// A built-in button frame: the frame picture laid over a button's picture, and the mask
// whose opaque pixels erase the picture outside the frame's opening. Both are drawn when first
// asked for (from any thread): a menu's button has a frame from the start but shows it only
// when bordered.
class TrevanelFrameResource
{
public:
    struct Pictures
    {
        QImage frame;
        QImage mask;
    };
    TrevanelFrameResource(QString name, std::function<Pictures()> draw);

    QString name() const { return m_name; }
    QImage frameImage() const { return p_pictures().frame; }
    QImage maskImage() const { return p_pictures().mask; }

private:
    const Pictures &p_pictures() const;

    QString m_name;
    std::function<Pictures()> m_draw;
    mutable std::once_flag m_drawn;
    mutable Pictures m_pictures;
};
