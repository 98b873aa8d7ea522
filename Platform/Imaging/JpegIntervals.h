#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

// The restart intervals of a sequential JPEG whose one scan holds every component. Each
// interval's data starts its predictions afresh, so a run of them decodes apart from the rest:
// handed to the decoder as a JPEG of its own, its rows come out as in the whole picture's.
class JpegIntervals
{
public:
    // The intervals of the file in data (which must outlive the result), or nothing for any
    // other shape: progressive or several scans, a marker where none belongs, data cut short.
    static std::optional<JpegIntervals> of(const uchar *data, qint64 length);

    int count() const { return int(m_starts.size()); }

    // A JPEG of intervals [first, end) alone, height rows tall: the file's header with that
    // height, their data with the restart markers numbered again from the first, and an end.
    QByteArray run(int first, int end, int height) const;

private:
    const uchar *m_data = nullptr;
    qint64 m_headerEnd = 0; // where the scan's data begins
    qint64 m_heightAt = 0;  // the frame header's height field
    std::vector<qint64> m_starts; // where each interval's data begins
    qint64 m_end = 0; // the end-of-image marker
};
