#include "tests/support/PrivateUser.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef HL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char **argv)
{
    PrivateUser::setUp();
    // Tests never need a screen; an explicit platform given by the caller wins.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
