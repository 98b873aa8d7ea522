// The window system's clock on an X server of the test's own, read by a program on the offscreen
// platform (HL_TEST_PLATFORM "offscreen", as the suite runs from a desktop's terminal) and on X
// itself ("xcb"): each is a program of its own, since a program runs on one platform.
#include "Platform/Foundation/HLWindowSystemTime.h"
#include "tests/support/PrivateUser.h"
#include "tests/support/XDesktop.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

#if defined(HL_TEST_ON_X)

// Another program on the same X server.
class OtherClient
{
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // The hidden window the program reads the clock with: the one with the clock's property.
    xcb_window_t clockWindow()
    {
        const xcb_atom_t property = atom("_HL_WINDOW_SYSTEM_CLOCK");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_get_property_cookie_t asked =
                xcb_get_property(m_connection, 0, children[i], property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
            const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> held(
                xcb_get_property_reply(m_connection, asked, nullptr), &std::free);
            if (held && held->type != XCB_ATOM_NONE)
                return children[i];
        }
        return XCB_WINDOW_NONE;
    }

    // Gives the clock's property another type and format, as a program that takes it for its own might.
    void retype(xcb_window_t window)
    {
        const uint32_t value = 7;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_HL_WINDOW_SYSTEM_CLOCK"),
                            XCB_ATOM_INTEGER, 32, 1, &value);
        sync();
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        sync();
    }

private:
    xcb_atom_t atom(const char *name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
};

TEST(HLWindowSystemTimeOnX, TheServersClockIsReadAndDoesNotGoBack)
{
    const std::optional<quint64> first = HLWindowSystemTime::now();
    ASSERT_TRUE(first) << "the X server's clock could not be read";
    const std::optional<quint64> second = HLWindowSystemTime::now();
    ASSERT_TRUE(second);
    EXPECT_TRUE(HLWindowSystemTime::stampedBy(*first, *second));
}

// What another program does to the hidden clock window neither hangs nor crashes the program:
// a property given another type is still the clock's; a window destroyed turns the clock off.
TEST(HLWindowSystemTimeOnX, AnotherProgramsChangesToTheClockWindowNeverHangTheProgram)
{
    ASSERT_TRUE(HLWindowSystemTime::now()) << "the X server's clock could not be read";
    OtherClient other;
    const xcb_window_t clock = other.clockWindow();
    ASSERT_NE(clock, xcb_window_t(XCB_WINDOW_NONE)) << "the clock's window was not found";

    other.retype(clock);
    EXPECT_TRUE(HLWindowSystemTime::now()) << "the clock stopped once its property was retyped";

    other.destroy(clock);
    EXPECT_FALSE(HLWindowSystemTime::now()) << "a time was read with no clock window";
    EXPECT_FALSE(HLWindowSystemTime::now()) << "the clock came back on";
}

#else

// Qt's offscreen platform offers an X11 interface with no connection where DISPLAY names a live
// server: its input carries no X stamps, so there is no clock to read, and nothing crashes.
TEST(HLWindowSystemTimeOffscreen, NoClockIsReadWithADisplayNamed)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    EXPECT_FALSE(HLWindowSystemTime::now());
    EXPECT_FALSE(HLWindowSystemTime::now());
}

// The clock counts 32-bit milliseconds: a key stamped just after it wrapped was made after a time
// read just before, and one stamped just before it wrapped was not.
TEST(HLWindowSystemTime, StampsCompareAcrossTheClocksWrap)
{
    const struct
    {
        quint64 stamp;
        quint64 time;
        bool madeBy;
    } cases[] = {
        {1000, 1000, true},
        {999, 1000, true},
        {1001, 1000, false},
        {0xFFFFFFF0u, 0xFFFFFFF0u, true},
        {0x00000010u, 0xFFFFFFF0u, false}, // after the wrap
        {0xFFFFFFE0u, 0x00000010u, true},  // before it
        {0x80000000u, 0x00000001u, false},
    };
    for (const auto &[stamp, time, madeBy] : cases)
        EXPECT_EQ(HLWindowSystemTime::stampedBy(stamp, time), madeBy) << stamp << " against " << time;
}

#endif

} // namespace

int main(int argc, char **argv)
{
    PrivateUser::setUp();
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    XDesktop desktop;
#if defined(HL_TEST_ON_X)
    if (!desktop.startAsDisplay(false))
#else
    if (!desktop.startAsDisplay(false, "offscreen"))
#endif
        return 1;
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
