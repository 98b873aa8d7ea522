#pragma once

#include <QByteArray>

#include <plist/plist.h>

#include <cstdlib>

// The bytes write (libplist's plist_to_bin or plist_to_xml) makes of root; root is freed.
template <typename Write>
QByteArray plistBytesOf(plist_t root, Write write)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    write(root, &bytes, &length);
    QByteArray data(bytes, qsizetype(length));
    std::free(bytes);
    plist_free(root);
    return data;
}

// The binary property list of root, as libplist writes it; root is freed.
inline QByteArray binaryPlistOf(plist_t root)
{
    return plistBytesOf(root, plist_to_bin);
}

// The XML property list of root, as libplist writes it; root is freed.
inline QByteArray xmlPlistOf(plist_t root)
{
    return plistBytesOf(root, plist_to_xml);
}
