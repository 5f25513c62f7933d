// The page view's tests run inside one QApplication, under an X server that
// gives the views their GL contexts.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
