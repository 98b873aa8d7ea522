#pragma once

#include "SourceHL/Model/Package/HLProjectPackage.h"

#include <QString>
#include <QStringList>

#include <array>
#include <utility>

// The caps of a read as package_open_child takes them, "NAME=VALUE" each, so that a test can
// give the child the small caps it shapes its files against.
namespace PackageOpenLimits {

// Each cap by name, the data cap as the unsigned value it always is.
inline auto fields(HLProjectPackage::Limits &limits)
{
    return std::array<std::pair<const char *, quint64 *>, 7>{{
        {"dataBytes", reinterpret_cast<quint64 *>(&limits.dataBytes)},
        {"fileBytes", &limits.archive.fileBytes},
        {"values", &limits.archive.values},
        {"valuesPerByte", &limits.archive.valuesPerByte},
        {"payload", &limits.archive.payload},
        {"payloadAllowance", &limits.archive.payloadAllowance},
        {"payloadPerByte", &limits.archive.payloadPerByte},
    }};
}

inline QStringList arguments(HLProjectPackage::Limits limits)
{
    QStringList list;
    for (const auto &[name, value] : fields(limits))
        list << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(*value);
    return list;
}

// The limits the arguments give; false when one names no cap or holds no number.
inline bool parse(const QStringList &arguments, HLProjectPackage::Limits *limits)
{
    for (const QString &argument : arguments) {
        bool known = false;
        for (const auto &[name, value] : fields(*limits)) {
            if (argument.section(QLatin1Char('='), 0, 0) != QLatin1String(name))
                continue;
            bool ok = false;
            *value = argument.section(QLatin1Char('='), 1).toULongLong(&ok);
            known = ok;
        }
        if (!known)
            return false;
    }
    return true;
}

} // namespace PackageOpenLimits
