/*
 * Checks a property list's structure before it is parsed, and returns an empty string when nothing
 * is refused or a sentence naming the first problem otherwise. For binary data, BinaryChecker
 * reads the 32-byte trailer and verifies the offset table against the file's size. It then walks
 * the objects depth-first on an explicit stack, checking each one as it is first met and summing
 * what the tree expands to when shared values are counted at every reference. The cap on that sum,
 * nesting depth, string length, reference cycles, shared containers, NaN and non-ASCII bytes all
 * come from Limits. For XML, only well-formedness, nesting depth and a root plist element are
 * checked.
 */
#include "Platform/Foundation/HLPlistCheck.h"

#include "Platform/Foundation/HLBinaryPlist.h"
#include "Platform/Foundation/HLQuoted.h"

#include <QXmlStreamReader>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace HLPlistCheck {

namespace {

// The trailer holds the offset size at byte 6 and the reference size at byte 7, then three
// big-endian 8-byte numbers: the object count, the top object and the offset table's position.
constexpr qsizetype kTrailerSize = 32;
// Objects walked between two looks at the cancel token.
constexpr quint64 kCancelStride = 4096;

// An object as the walk needs it; a container's references are read where they stand.
struct Object
{
    quint8 kind = 0;              // high nibble of the marker
    quint64 payload = 0;          // bytes of a string or data
    const uchar *refs = nullptr;  // arrays and dictionaries
    quint64 count = 0;            // references (a dictionary's keys first)
    // For example, a dictionary of 3 entries has count 6 and keyCount 3: references 0 to 2 are its
    // keys and 3 to 5 are its values, in the same order.
    quint64 keyCount = 0;         // dictionaries: how many of the references are keys
};

// What a container expands to, kept for one that may be referred to again.
struct Expanded
{
    // Height counts levels, the container's own included, so an empty container has height 1;
    // nodes counts the container itself and every object under it, and payload counts their string
    // and data bytes.
    quint32 height = 0;
    quint64 nodes = 0;
    quint64 payload = 0;
};

// Holds references to the data and the limits, so both must outlive it; checkBinary makes a fresh
// one for each check.
class BinaryChecker
{
public:
    BinaryChecker(const QByteArray &data, const Limits &limits)
        : m_data(data), m_bytes(reinterpret_cast<const uchar *>(data.constData())), m_size(quint64(data.size())), m_limits(limits)
    {
    }

    QString check()
    {
        // Without the 8-byte header and the trailer, there is nothing to read the trailer from.
        if (m_size < 8 + kTrailerSize || std::memcmp(m_bytes, "bplist00", 8) != 0)
            return QStringLiteral("not a binary property list");
        const uchar *trailer = m_bytes + m_size - kTrailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_objectCount = HLBinaryPlist::bigEndian(trailer + 8, 8);
        const quint64 top = HLBinaryPlist::bigEndian(trailer + 16, 8);
        m_tableOffset = HLBinaryPlist::bigEndian(trailer + 24, 8);
        // Offsets and references are read into 64 bits, so each is 1 to 8 bytes wide.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return QStringLiteral("damaged property list (bad trailer)");
        // The tests below are ordered so that no subtraction wraps: the offset is compared with 8
        // and with tableEnd before it is subtracted. For a 100-byte file with the table at 40 and
        // 2-byte offsets, the table has room for (68 - 40) / 2 = 14 entries and the header area
        // for 32 objects, so at most 14 objects pass.
        const quint64 tableEnd = m_size - kTrailerSize;
        // Each object takes a byte at least between the header and the table: a table of more
        // is not what it says, and nothing is set aside for it.
        if (m_objectCount == 0 || top >= m_objectCount || m_tableOffset < 8 || m_tableOffset > tableEnd
            || m_objectCount > (tableEnd - m_tableOffset) / m_offsetSize || m_objectCount > m_tableOffset - 8)
            return QStringLiteral("damaged property list (bad offset table)");

        // Depth-first over the containers, without recursion. A byte an object: 0 unseen, 1 on
        // the path, 2 done. What a container expands to is kept only where it may be shared.
        m_state.assign(m_objectCount, 0);
        // The snapshot totals taken on entry let the container's own expansion be found on leaving
        // it, as the difference from the running totals.
        struct Frame
        {
            quint64 index;
            Object container;
            quint64 next = 0;
            quint32 tallest = 0; // of its children
            quint64 nodesBefore = 0;
            quint64 payloadBefore = 0;
        };
        // The explicit stack; its size is the current nesting depth.
        std::vector<Frame> path;
        QString error;
        // Counts every entered reference, to space out the looks at the cancel token.
        quint64 walked = 0;
        // The tree expanded so far, each shared value counted at each reference.
        quint64 nodes = 0;
        quint64 payload = 0;
        // Returns false with error set; every caller then returns error at once.
        const auto grow = [&](quint64 moreNodes, quint64 morePayload) {
            nodes += moreNodes;
            payload += morePayload;
            // Stops at the cap, however many references are left.
            if (nodes > m_limits.maximumNodes || payload > m_limits.maximumPayload) {
                error = QStringLiteral("property list too large once expanded");
                return false;
            }
            return true;
        };
        // Counts the object at index, entering it when it is a container not seen before; its
        // height goes to the frame on top.
        const auto enter = [&](quint64 index) -> bool {
            // With a stride of 4096, the token is first read at the 4096th object entered.
            if (++walked % kCancelStride == 0 && m_limits.cancelled && m_limits.cancelled->load()) {
                error = QStringLiteral("cancelled");
                return false;
            }
            // The object is an ancestor on the current path, so walking into it would never end.
            if (m_state[index] == 1) {
                error = QStringLiteral("damaged property list (reference cycle)");
                return false;
            }
            // The object is already done. A leaf is counted again at this reference. A container
            // is either refused or has its kept totals added whole, without being walked again.
            if (m_state[index] == 2) {
                const quint64 position = offsetOf(index);
                const quint8 kind = m_bytes[position] >> 4;
                if (!isContainer(kind))
                    return grow(1, payloadAt(position));
                if (m_limits.refuseSharedContainers) {
                    error = QStringLiteral("damaged property list (an array or dictionary referred to twice, at %1)")
                                .arg(where(path));
                    return false;
                }
                // It is present, because each container marked done while sharing is allowed had
                // its totals stored.
                const Expanded &shared = m_expanded.at(index);
                path.back().tallest = std::max(path.back().tallest, shared.height);
                return grow(shared.nodes, shared.payload);
            }
            Object object;
            if (!readObject(index, object, error))
                return false;
            // Kinds 5 and 6 are ASCII and UTF-16 strings, and payload is in bytes, so a UTF-16
            // string counts 2 bytes a character; data is limited only by the payload total.
            if (object.payload > m_limits.maximumString && (object.kind == 0x5 || object.kind == 0x6)) {
                error = QStringLiteral("property list holds a string of more than %1 bytes").arg(m_limits.maximumString);
                return false;
            }
            if (m_limits.refuseNaN && object.kind == 0x2 && isNaN(index)) {
                error = QStringLiteral("a value that is not a number at %1").arg(where(path));
                return false;
            }
            // Leaves and empty containers are finished here and never pushed.
            if (!isContainer(object.kind) || object.count == 0) {
                m_state[index] = 2;
                // An empty container counts a level.
                if (isContainer(object.kind)) {
                    if (!m_limits.refuseSharedContainers)
                        m_expanded[index] = {1, 1, 0};
                    if (!path.empty())
                        path.back().tallest = std::max(path.back().tallest, quint32(1));
                }
                return grow(1, object.payload);
            }
            // The object is marked as on the path before its children are read, so a child
            // referring back to it is caught as a cycle.
            m_state[index] = 1;
            // nodesBefore is taken before grow adds this container's own node, so its stored node
            // count includes itself.
            path.push_back({index, object, 0, 0, nodes, payload});
            if (path.size() > size_t(m_limits.maximumDepth)) {
                error = QStringLiteral("property list nested too deeply");
                return false;
            }
            return grow(1, 0);
        };
        // A top object that is a leaf or an empty container leaves the path empty, and the loop
        // never runs.
        if (!enter(top))
            return error;
        while (!path.empty()) {
            Frame &frame = path.back();
            if (frame.next < frame.container.count) {
                // readObject has already checked that every reference is below the object count.
                const quint64 child = reference(frame.container, frame.next);
                const bool isKey = frame.next < frame.container.keyCount;
                ++frame.next;
                // isString leaves error empty for an object of another kind, so that case gets the
                // generic message; an object-position error is passed on.
                if (isKey && !isString(child, error))
                    return error.isEmpty() ? QStringLiteral("damaged property list (key is not a string)")
                                           : error;
                if (!enter(child))
                    return error;
                continue;
            }
            // For example, an array holding an array that holds an empty array has heights 1, 2
            // and 3.
            const quint32 height = frame.tallest + 1;
            // This is checked here as well as on pushing, because a shared container's kept height
            // can reach deeper than the path shows.
            if (height > quint32(m_limits.maximumDepth))
                return QStringLiteral("property list nested too deeply");
            m_state[frame.index] = 2;
            // Totals are kept only where a second reference is allowed; otherwise a second
            // reference is refused before they could be used.
            if (!m_limits.refuseSharedContainers)
                m_expanded[frame.index] = {height, nodes - frame.nodesBefore, payload - frame.payloadBefore};
            path.pop_back();
            if (!path.empty())
                path.back().tallest = std::max(path.back().tallest, height);
        }
        return QString();
    }

private:
    // Kind 0xA is an array and kind 0xD is a dictionary.
    static bool isContainer(quint8 kind) { return kind == 0xA || kind == 0xD; }

    // The index is below the object count, and the trailer check keeps every such entry inside the
    // table.
    quint64 offsetOf(quint64 index) const
    {
        return HLBinaryPlist::bigEndian(m_bytes + m_tableOffset + index * m_offsetSize, m_offsetSize);
    }

    // The payload of a string or data that readObject has checked, read again where it stands.
    quint64 payloadAt(quint64 position) const
    {
        const quint8 kind = m_bytes[position] >> 4;
        if (kind != 0x4 && kind != 0x5 && kind != 0x6)
            return 0;
        quint64 length = m_bytes[position] & 0x0F;
        // For example, marker 0x5F followed by 0x11 0x01 0x2C gives a 2-byte length of 300.
        if (length == 0x0F)
            length = HLBinaryPlist::bigEndian(m_bytes + position + 2, 1 << (m_bytes[position + 1] & 0x0F));
        return kind == 0x6 ? 2 * length : length;
    }

    quint64 reference(const Object &container, quint64 at) const
    {
        // Each reference is m_refSize bytes wide, stored one after another from refs.
        return HLBinaryPlist::bigEndian(container.refs + at * m_refSize, m_refSize);
    }

    // The keys on the path are strings already checked by readObject.
    template <class Frame>
    QString where(const std::vector<Frame> &path) const
    {
        // Gives the position of the value being entered. Each frame's last entered reference
        // becomes an index "[i]" in an array, or in a dictionary the quoted key standing keyCount
        // places before that value.
        const HLBinaryPlist read(m_data);
        QStringList names;
        for (const Frame &frame : path) {
            const quint64 at = frame.next - 1;
            if (frame.container.kind == 0xA)
                names << QStringLiteral("[%1]").arg(at);
            else
                names << QLatin1String(".")
                             + hlQuoted(read.string(reference(frame.container, at - frame.container.keyCount)));
        }
        const QString joined = names.join(QString());
        // An empty path means the offending value is the top object; a leading dot from a
        // dictionary at the top is dropped.
        return joined.isEmpty() ? QStringLiteral("(top)") : joined.startsWith(QLatin1Char('.')) ? joined.mid(1) : joined;
    }

    // Called only for kind 2, after readObject has checked that the low nibble is 2 (a 4-byte
    // float) or 3 (an 8-byte double) and that the bytes fit.
    bool isNaN(quint64 index) const
    {
        quint64 position = 0;
        QString ignored;
        if (!objectStart(index, position, ignored))
            return false;
        const quint8 low = m_bytes[position++] & 0x0F;
        const quint64 bits = HLBinaryPlist::bigEndian(m_bytes + position, 1 << low);
        if (low == 2) {
            float number = 0;
            const quint32 narrow = quint32(bits);
            std::memcpy(&number, &narrow, 4);
            return std::isnan(number);
        }
        double number = 0;
        std::memcpy(&number, &bits, 8);
        return std::isnan(number);
    }

    // Every object must start after the header and before the offset table.
    bool objectStart(quint64 index, quint64 &offset, QString &error) const
    {
        offset = offsetOf(index);
        if (offset < 8 || offset >= m_tableOffset) {
            error = QStringLiteral("damaged property list (object outside the file)");
            return false;
        }
        return true;
    }

    // The payload length of a marker whose low nibble may be 0xF (length in a following integer).
    bool readLength(quint64 &position, quint8 low, quint64 &length, QString &error) const
    {
        if (low != 0xF) {
            length = low;
            return true;
        }
        // The length must be an integer marker of 1, 2, 4 or 8 bytes.
        if (position >= m_tableOffset || (m_bytes[position] & 0xF0) != 0x10
            || (m_bytes[position] & 0x0F) > 3) {
            error = QStringLiteral("damaged property list (bad length)");
            return false;
        }
        const int size = 1 << (m_bytes[position] & 0x0F);
        ++position;
        // position is at most m_tableOffset here, so the subtraction cannot wrap.
        if (m_tableOffset - position < quint64(size)) {
            error = QStringLiteral("damaged property list (truncated object)");
            return false;
        }
        length = HLBinaryPlist::bigEndian(m_bytes + position, size);
        position += size;
        return true;
    }

    // Dividing instead of multiplying keeps count * unit from overflowing. With 10 bytes left and
    // 2-byte units, a count of 6 is refused.
    bool fits(quint64 position, quint64 count, quint64 unit, QString &error) const
    {
        if (count > (m_tableOffset - position) / unit) {
            error = QStringLiteral("damaged property list (truncated object)");
            return false;
        }
        return true;
    }

    // A 16-byte integer the readers' 64 bits hold: its high half empty (as libplist writes some
    // unsigned values, the archiver's negative ones among them) or the sign of a negative low
    // half. Both readers take its low half alone.
    static bool holds64Bits(const uchar *bytes)
    {
        const quint64 high = HLBinaryPlist::bigEndian(bytes, 8);
        // For example, eight 0xFF bytes followed by 0xFF…FF is -1 and passes; eight 0xFF bytes
        // followed by 0x7F… does not.
        return high == 0 || (high == ~quint64(0) && (bytes[8] & 0x80) != 0);
    }

    static bool isAscii(const uchar *bytes, quint64 length)
    {
        return std::all_of(bytes, bytes + length, [](uchar byte) { return byte < 0x80; });
    }

    // Returns false without setting error for an object that is in place but not a string.
    bool isString(quint64 index, QString &error) const
    {
        quint64 offset = 0;
        if (!objectStart(index, offset, error))
            return false;
        const quint8 kind = m_bytes[offset] >> 4;
        return kind == 0x5 || kind == 0x6;
    }

    bool readObject(quint64 index, Object &object, QString &error) const
    {
        quint64 position = 0;
        if (!objectStart(index, position, error))
            return false;
        // The high nibble is the kind; the low nibble is a size or a length.
        const quint8 marker = m_bytes[position++];
        const quint8 low = marker & 0x0F;
        object.kind = marker >> 4;
        quint64 length = 0;
        switch (object.kind) {
        case 0x0:
            // Only 0x08 and 0x09 pass; any other marker of kind 0 falls through to the
            // unknown-type error.
            if (marker == 0x08 || marker == 0x09)
                return true;
            break;
        case 0x1:
            // Integers of 1, 2, 4, 8 or 16 bytes, as low nibbles 0 to 4.
            if (low > 4)
                break;
            if (!fits(position, quint64(1) << low, 1, error))
                return false;
            if (low == 4 && !holds64Bits(m_bytes + position)) {
                error = QStringLiteral("damaged property list (integer past 64 bits)");
                return false;
            }
            return true;
        case 0x2:
            if (low == 2 || low == 3)
                return fits(position, quint64(1) << low, 1, error);
            break;
        case 0x3:
            // Kind 3 is accepted only with low nibble 3, taking 8 bytes.
            if (low == 3)
                return fits(position, 8, 1, error);
            break;
        case 0x4:
        case 0x5:
            // Data and ASCII lengths are in bytes.
            if (!readLength(position, low, length, error) || !fits(position, length, 1, error))
                return false;
            // Writers store any other text as UTF-16: a byte past ASCII was put there by hand.
            if (object.kind == 0x5 && m_limits.refuseBytesPastAscii && !isAscii(m_bytes + position, length)) {
                error = QStringLiteral("damaged property list (ASCII string holds a byte above 0x7F)");
                return false;
            }
            object.payload = length;
            return true;
        case 0x6:
            // The length is in 2-byte code units.
            if (!readLength(position, low, length, error) || !fits(position, length, 2, error))
                return false;
            // libplist asserts on a UTF-16 string holding U+0000.
            for (quint64 i = 0; i < length; ++i)
                if (m_bytes[position + 2 * i] == 0 && m_bytes[position + 2 * i + 1] == 0) {
                    error = QStringLiteral("damaged property list (string holds U+0000)");
                    return false;
                }
            // libplist refuses an empty one.
            if (length == 0) {
                error = QStringLiteral("damaged property list (empty UTF-16 string)");
                return false;
            }
            object.payload = length * 2;
            return true;
        case 0x8: {
            // The low nibble gives 1 to 16 bytes; past 4 bytes, every byte but the last four must
            // be zero.
            const quint64 size = quint64(low) + 1;
            if (!fits(position, size, 1, error))
                return false;
            // libplist refuses one past 32 bits; it reads only the last 8 bytes of a longer one.
            if (size > 4 && std::any_of(m_bytes + position, m_bytes + position + size - 4, [](uchar byte) {
                    return byte != 0;
                })) {
                error = QStringLiteral("damaged property list (reference out of range)");
                return false;
            }
            return true;
        }
        case 0xA:
        case 0xD: {
            if (!readLength(position, low, length, error))
                return false;
            const quint64 refs = object.kind == 0xD ? 2 : 1;
            // Dividing twice keeps length * refSize * refs from overflowing; a dictionary holds
            // length key references, then length value references.
            if (length > (m_tableOffset - position) / m_refSize / refs) {
                error = QStringLiteral("damaged property list (truncated object)");
                return false;
            }
            object.refs = m_bytes + position;
            object.count = length * refs;
            object.keyCount = object.kind == 0xD ? length : 0;
            // Checking every reference here lets the walk and where() index the offset table
            // without checking again.
            for (quint64 i = 0; i < object.count; ++i) {
                if (reference(object, i) >= m_objectCount) {
                    error = QStringLiteral("damaged property list (bad reference)");
                    return false;
                }
            }
            return true;
        }
        default:
            break;
        }
        // The whole marker is shown as two hex digits.
        error = QStringLiteral("damaged property list (unknown object type 0x%1)")
                    .arg(marker, 2, 16, QLatin1Char('0'));
        return false;
    }

    // A reference to the caller's array; m_bytes points into it.
    const QByteArray &m_data;
    const uchar *m_bytes;
    quint64 m_size;
    const Limits &m_limits;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_tableOffset = 0;
    std::vector<quint8> m_state; // by object
    std::unordered_map<quint64, Expanded> m_expanded; // containers done, where sharing is let through
};

} // namespace

// The checker exists only for this call, so its per-object state starts empty each time.
QString checkBinary(const QByteArray &data, const Limits &limits)
{
    return BinaryChecker(data, limits).check();
}

// Values are not checked, only the element structure.
QString checkXml(const QByteArray &data, int maximumDepth)
{
    QXmlStreamReader reader(data);
    int depth = 0;
    bool sawPlist = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Only an outermost element named plist counts as the root.
            if (depth == 0 && reader.name() == QLatin1String("plist"))
                sawPlist = true;
            // depth counts open elements; with maximumDepth 2, a document of plist, dict and array
            // is refused at the array.
            if (++depth > maximumDepth)
                return QStringLiteral("property list nested too deeply");
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A reader error ends the loop, and its message is reported with the line it stopped at.
    if (reader.hasError())
        return QStringLiteral("damaged property list (%1 at line %2)")
            .arg(hlQuoted(reader.errorString()))
            .arg(reader.lineNumber());
    if (!sawPlist)
        return QStringLiteral("not a property list");
    return QString();
}

} // namespace HLPlistCheck
