#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

// Info dictionaries (a timeline's or a slideshow item's) by the identifier each holds under
// key, so that views rebuilt from them find each one at once, however many there are.
inline QHash<QString, QVariantMap> hl_infosBy(const QList<QVariantMap> &infos, const QString &key)
{
    QHash<QString, QVariantMap> index;
    index.reserve(infos.size());
    for (const QVariantMap &info : infos)
        index.insert(info.value(key).toString(), info);
    return index;
}
