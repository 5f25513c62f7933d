// The page-turn effect: a snapshot of the page being left, taken when the
// page changes, and one of the new page, taken after its first frame; then,
// inside that paint, 800 ms of a page curling over the other.
#include "view/graphic_view.h"

#include <GL/gl.h>

#include <QElapsedTimer>

#include <cmath>

#include "core/render/gl_frame.h"
#include "core/render/page_chrome.h"

namespace {

const GLint kClampToEdge = 0x812F;
const int kCurlQuads = GraphicView::CURL_COLUMNS - 1;

}  // namespace

// Traces the curling sheet's cross-section as a polyline of CURL_COLUMNS points. Each point is a
// step of 1/kCurlQuads from the last, so the sheet keeps a length of one page width whatever p is.
// Each step heads toward a target that moves with p². At p = 0 the target stays at (2.5, 0) and
// the sheet lies flat from x 0 to 1. At p = 1 the first target is (0.8, 1.42), so the first step
// leans up at about 60 degrees.
void GraphicView::curlColumns(double p, double x[CURL_COLUMNS], double z[CURL_COLUMNS], double nx[CURL_COLUMNS],
                              double nz[CURL_COLUMNS]) {
    const double p2 = p * p;
    double cx = 0, cz = 0;
    double dx = 2.5 - 1.3 * p2, dz = 1.3 * p2;
    for (int i = 0; i < CURL_COLUMNS; ++i) {
        dx += -0.4 * p2;
        dz += 0.12 * p2;
        double ex = dx - cx, ez = dz - cz;
        const double length = std::sqrt(ex * ex + ez * ez);
        // If the target is reached exactly, the direction stays zero instead of being divided by
        // zero, and the next column repeats this point.
        if (length > 0) {
            ex /= length;
            ez /= length;
        }
        x[i] = cx;
        z[i] = cz;
        // The normal is the step turned a quarter, flipped where needed so its z part is never
        // negative.
        double mx = -ez, mz = ex;
        if (mz < 0) {
            mx = -mx;
            mz = -mz;
        }
        nx[i] = mx;
        nz[i] = mz;
        cx += ex / kCurlQuads;
        cz += ez / kCurlQuads;
    }
}

// Returns the page's area in device pixels, or the whole window when there is no player. The page
// is centred and moved by half the margin difference; the vertical move is subtracted because
// OpenGL counts rows from the bottom. Example: window 1000, page 800, left margin 40, right 0,
// scale 1 gives x = (200 + 40) / 2, rounded, which is 120.
QRect GraphicView::snapshotSourceRect() const {
    // OpenGL copies the window's device pixels: more of them than widget
    // pixels on a scaled screen.
    const double scale = devicePixelScale();
    const double width = widgetWidth * scale, height = widgetHeight * scale;
    if (!player) return QRect(0, 0, int(width), int(height));
    double sw = 0, sh = 0;
    pageSizeInPixels(&sw, &sh);
    const int w = int(sw * scale), h = int(sh * scale);
    return QRect(int((width - w + (marginLeft - marginRight) * scale) / 2 + 0.5),
                 int((height - h - (marginTop - marginBottom) * scale) / 2 + 0.5), w, h);
}

// Allocates two textures of the snapshot size, the two a turn needs, and reports whether both are
// resident. The test textures are deleted before returning.
bool GraphicView::canTurnPage() {
    if (!pageTurnEnabled) return false;
    const QRect source = snapshotSourceRect();
    int tw = 0, th = 0;
    textureSize(source.width(), source.height(), &tw, &th);
    glEnable(GL_TEXTURE_2D);
    GLuint names[2] = {0, 0};
    glGenTextures(2, names);
    for (GLuint name : names) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kClampToEdge);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kClampToEdge);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tw, th, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glBegin(GL_QUADS);
        glEnd();
    }
    GLboolean resident[2] = {GL_FALSE, GL_FALSE};
    const GLboolean all = glAreTexturesResident(2, names, resident);
    glDeleteTextures(2, names);
    glDisable(GL_TEXTURE_2D);
    // glAreTexturesResident leaves the flags untouched when it returns GL_TRUE, so that result is
    // checked on its own first.
    return all == GL_TRUE || (resident[0] == GL_TRUE && resident[1] == GL_TRUE);
}

// Allocates a texture at least as large as the page area and copies that framebuffer area into its
// lower-left corner. extentS and extentT record the covered part: an 800-pixel page in a 1024-wide
// texture gives 0.78125. The view's GL context must be current.
void GraphicView::snapshotPageTexture(TextureCacheEntry &entry) {
    const QRect source = snapshotSourceRect();
    const int w = source.width(), h = source.height();
    int tw = 0, th = 0;
    textureSize(w, h, &tw, &th);
    entry.extentS = qMin(1.0, double(w) / tw);
    entry.extentT = qMin(1.0, double(h) / th);
    entry.startS = entry.startT = 0;
    glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kClampToEdge);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kClampToEdge);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tw, th, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    // The copy is clamped to the texture's size, matching the extents capped at 1.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, source.x(), source.y(), qMin(source.width(), tw),
                        qMin(source.height(), th));
}

// Both entries are reset to a default TextureCacheEntry, whether or not a texture was made for
// them.
void GraphicView::deleteSnapshots() {
    for (TextureCacheEntry *snapshot : {&lowerSnapshot, &curlingSnapshot}) {
        if (snapshot->texture) {
            GLuint name = snapshot->texture;
            glDeleteTextures(1, &name);
        }
        *snapshot = TextureCacheEntry();
    }
}

// Takes the picture of the page being left, before the new one is painted. Going forwards it is
// the sheet that curls away; going backwards it is the lower sheet the new page curls down onto.
void GraphicView::turnPage(bool forwards) {
    // A turn is pending or running: a second page change takes no snapshot.
    if (isPageTurnPending()) return;
    // A window not shown yet (its file's first page may turn the page while
    // it loads) has only undefined pixels to copy, and nothing to turn from.
    if (!pageShown || !isVisible()) return;
    makeCurrent();
    // When the two textures would not fit, no snapshot is taken, and runPendingPageTurn then has
    // nothing to pair, so no curl plays.
    if (canTurnPage()) snapshotPageTexture(forwards ? curlingSnapshot : lowerSnapshot);
    doneCurrent();
}

void GraphicView::turnToNextPage() { turnPage(true); }

void GraphicView::turnToPreviousPage() { turnPage(false); }

// Runs after the new page's first frame is drawn, and that frame fills whichever snapshot is
// missing. Only the lower one set means a backwards turn: the new page becomes the curling sheet
// and the curl plays in reverse.
void GraphicView::runPendingPageTurn(const SceneRecord &frame) {
    if (!isPageTurnPending()) return;
    bool backwards = false;
    if (lowerSnapshot.texture && !curlingSnapshot.texture) {
        snapshotPageTexture(curlingSnapshot);
        backwards = true;
    } else if (curlingSnapshot.texture && !lowerSnapshot.texture) {
        snapshotPageTexture(lowerSnapshot);
    }
    if (lowerSnapshot.texture && curlingSnapshot.texture) playCurl(frame, backwards);
    // Snapshots are dropped after every run, even when only one could be made, so the next page
    // change starts fresh.
    deleteSnapshots();
}

// Loops over frames for CURL_DURATION_MS and draws at least one. p is the elapsed fraction: at 200
// of 800 ms it is 0.25, and p² is 0.0625. Backwards, p runs from 1 to 0, so the new page starts
// curled up and settles flat over the old one.
void GraphicView::playCurl(const SceneRecord &frame, bool backwards) {
    ++curlCount;
    const qint64 start = frameClockElapsed();
    double x[CURL_COLUMNS], z[CURL_COLUMNS], nx[CURL_COLUMNS], nz[CURL_COLUMNS];
    do {
        double p = double(frameClockElapsed() - start) / CURL_DURATION_MS;
        if (p > 1) p = 1;
        if (p < 0) p = 0;
        if (backwards) p = 1 - p;
        setupProjection(true);
        begin_gl_frame(&frame);
        // Nothing clears the colour buffer: the notebook repaints all round
        // the page, or the curling sheet leaves its trail in the margins.
        if (player) {
            // The sheets below are lit in the colour the frame left.
            glPushAttrib(GL_CURRENT_BIT);
            draw_gl_notebook_frame(textures);
            glPopAttrib();
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        double sw = 0, sh = 0;
        pageSizeInPixels(&sw, &sh);
        const double zf = zoomFactor;
        // Moves the origin to the page's corner, centred as in snapshotSourceRect, in page units
        // (widget pixels divided by zoom).
        if (player)
            glTranslated((marginLeft - marginRight - sw) / (2 * zf), (marginTop - marginBottom - sh) / (2 * zf), 0);
        else
            glTranslated(-sw / (2 * zf), -sh / (2 * zf), 0);
        const double w = sw / zf, h = sh / zf;
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);

        // The page beneath lies flat at depth 0, textured only over the part its copy filled.
        const TextureCacheEntry &lower = lowerSnapshot;
        glBindTexture(GL_TEXTURE_2D, lower.texture);
        glBegin(GL_QUADS);
        glNormal3d(0, 0, 1);
        glTexCoord2d(lower.startS, lower.startT);
        glVertex3d(0, h, 0);
        glTexCoord2d(lower.extentS, lower.startT);
        glVertex3d(w, h, 0);
        glTexCoord2d(lower.extentS, lower.extentT);
        glVertex3d(w, 0, 0);
        glTexCoord2d(lower.startS, lower.extentT);
        glVertex3d(0, 0, 0);
        glEnd();

        const TextureCacheEntry &curling = curlingSnapshot;
        curlColumns(p, x, z, nx, nz);
        glBindTexture(GL_TEXTURE_2D, curling.texture);
        glBegin(GL_QUADS);
        // Each quad joins two neighbouring columns. The columns are equal arc lengths apart, so
        // equal texture slices keep the picture unstretched as it curls. z is scaled by w because
        // the curve is measured in page widths.
        for (int k = 0; k < kCurlQuads; ++k) {
            const double s0 = curling.extentS * k / kCurlQuads, s1 = curling.extentS * (k + 1) / kCurlQuads;
            // A normal per column, not per quad, lets the lighting shade the sheet smoothly across
            // quad borders.
            glNormal3d(nx[k], 0, nz[k]);
            glTexCoord2d(s0, 0);
            glVertex3d(x[k] * w, h, z[k] * w);
            glTexCoord2d(s0, curling.extentT);
            glVertex3d(x[k] * w, 0, z[k] * w);
            glNormal3d(nx[k + 1], 0, nz[k + 1]);
            glTexCoord2d(s1, curling.extentT);
            glVertex3d(x[k + 1] * w, 0, z[k + 1] * w);
            glTexCoord2d(s1, 0);
            glVertex3d(x[k + 1] * w, h, z[k + 1] * w);
        }
        glEnd();
        glDisable(GL_TEXTURE_2D);
        swapBuffers();
    } while (frameClockElapsed() - start < CURL_DURATION_MS);
}
