#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// Structural checks run before a file is read (by libplist, whose parsers recurse without
// limit, or by HLBinaryPlist): both trust the binary layout. Each returns an empty string for
// acceptable data, or what is wrong with it.
namespace HLPlistCheck {

// What a binary property list may cost once read, a shared object read at every reference to it.
struct Limits
{
    int maximumDepth = 128;
    quint64 maximumNodes = 4'000'000;              // nodes of the expanded tree
    quint64 maximumPayload = quint64(512) << 20;   // bytes of its strings and data
    quint64 maximumString = quint64(64) << 20;     // bytes of one string
    bool refuseNaN = false;                        // a real that is not a number is damage
    bool refuseSharedContainers = false;           // an array or dictionary referred to twice is damage
    bool refuseBytesPastAscii = false;             // an ASCII string holding a byte above 0x7F is damage
    const std::atomic<bool> *cancelled = nullptr;  // polled while the file is walked
};

// Binary property list: header, trailer, an offset table of no more objects than the bytes
// before it hold, object bounds, references, key types, no reference cycles, containers nested
// at most maximumDepth deep, and the expanded tree within the limits, counted without expanding
// it. It holds a byte an object, and the figures of each container it walks only where shared
// ones are let through. A cancel gives "cancelled".
QString checkBinary(const QByteArray &data, const Limits &limits);

// XML property list: well-formed XML with elements nested at most maximumDepth deep
// (every element counts: <plist>, containers and the values inside them).
QString checkXml(const QByteArray &data, int maximumDepth);

} // namespace HLPlistCheck
