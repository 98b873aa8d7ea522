#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <functional>
#include <memory>

// Memory for pictures of a preview's size, kept in use: a picture made here takes a buffer whose
// pages the system has already handed over, and its buffer comes back when the last picture
// sharing it goes. Touching a fresh picture's pages for the first time costs the system more than
// decoding a photo into them. A few buffers of each of the sizes last asked for are kept ready,
// made by a background thread, which never takes a processor from a running thread; no end
// waits for it. Safe on any thread.
class PixelPool
{
public:
    // The largest picture kept: a stored preview at its largest, 1200 × 1200. Larger ones (an
    // export's) are plain pictures, and so are smaller ones than a megabyte.
    static constexpr std::size_t kLargest = std::size_t(1200) * 1200 * 4;
    static constexpr std::size_t kSmallest = std::size_t(1) << 20;

    // readyCount buffers of each of the three sizes last asked for are kept ready; unused buffers
    // hold at most keptBytes in all. beforeMaking, when given, runs on the maker before each
    // buffer it makes: a test holds the maker there as a loaded machine would. beforeFreeing,
    // when given, runs before each buffer is freed, on the thread that frees it: a test counts
    // them.
    PixelPool(int readyCount, std::size_t keptBytes, std::function<void()> beforeMaking = {},
              std::function<void(const void *buffer)> beforeFreeing = {});
    // Returns at once, whether the maker runs or not: a maker still waiting for a processor ends
    // when it gets one, and frees what it holds then. Pictures may outlive their pool: their
    // buffers are then freed as they go.
    ~PixelPool();
    PixelPool(const PixelPool &) = delete;
    PixelPool &operator=(const PixelPool &) = delete;

    // The one the program's pictures share.
    static PixelPool &shared();

    // A picture of size and format (pixels undefined), on a kept buffer when it is of a kept size,
    // else a plain one; null when there is no memory for it.
    QImage image(QSize size, QImage::Format format);

    // How many unused buffers there are.
    int unusedCount() const;
    // Waits until the buffers to keep ready are there.
    void waitUntilReady() const;

    // While one lives, image() calls made on its thread answer plain pictures and leave the
    // pools alone, as if there were none: for measuring the same drawing without them.
    class PlainPictures
    {
    public:
        PlainPictures();
        ~PlainPictures();
        PlainPictures(const PlainPictures &) = delete;
        PlainPictures &operator=(const PlainPictures &) = delete;

    private:
        bool m_outer;
    };

private:
    struct State;
    std::shared_ptr<State> m_state;
};
