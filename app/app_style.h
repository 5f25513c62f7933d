// The application's widget style: Fusion, unchanged for now; the tool-bar and
// panel styles derive from it.
#pragma once

#include <QProxyStyle>

class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();
};
