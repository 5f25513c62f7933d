// What the page view and its text editors ask of the application object: its
// cursors and the filter that sees their input. The application object
// implements it; without one (a view on its own, as in tests) there is no
// host and the view uses Qt's own shapes.
#pragma once

#include <QCursor>

class QObject;

class PageViewHost {
public:
    // The running application object as a host, or null.
    static PageViewHost *instance();

    virtual QCursor cursor(int id) const = 0;
    virtual QCursor cristalBallCursor() const = 0;
    virtual QCursor cristalBallHCursor() const = 0;
    virtual QCursor cristalBallVCursor() const = 0;
    virtual QCursor eraserCursor() const = 0;
    virtual QCursor brushCursor() const = 0;
    // Installed as an event filter on every text editor of the page.
    virtual QObject *inputFilter() = 0;

protected:
    ~PageViewHost() = default;
};
