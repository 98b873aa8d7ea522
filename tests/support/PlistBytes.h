#pragma once

#include <QByteArray>

#include <plist/plist.h>

#include <cstdlib>

// The binary property list of root, as libplist writes it; root is freed.
inline QByteArray binaryPlistOf(plist_t root)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    QByteArray data(bytes, qsizetype(length));
    std::free(bytes);
    plist_free(root);
    return data;
}
