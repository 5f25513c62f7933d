// The page view's tests run inside one QApplication, under an X server that
// gives the views their GL contexts.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Pointer moves as events, not as a warp of the X pointer that arrives later.
    qputenv("QTEST_QPA_MOUSE_HANDLING", "1");
    // Points to pixels as the texts were designed (Xvfb reports 100 dpi).
    qputenv("QT_FONT_DPI", "96");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
