// The page view: the OpenGL widget that shows the current page of one
// Document, draws it in five passes through the core, converts widget pixels
// to page pixels for every input, keeps its camera animation and pointer
// timers, its table of built-in textures, its cache of run-time textures and
// the page-turn effect. The core reaches the view only through the entries
// registered in its CoreView (host record: ViewHost, gl_view_entries.h).
// Ownership: the view owns the CoreView, the texture table and cache, the
// four chrome images and the snapshots; the Document outlives the view.
#pragma once

#include <QElapsedTimer>
#include <QGLWidget>
#include <QImage>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPrinter>
#include <QRect>
#include <QSize>
#include <QVector>

#include <functional>

#include "core/render/gl_view_entries.h"

class ActionSet;
class ViewDocument;
class FigureTextEdit;
class QAction;
class QMenu;
class QTextDocument;
struct CoreView;
struct RichText;
struct TextEditorTable;
struct SceneRecord;
struct LayerAppearance;

// One cached texture; the same record serves as the lookup key.
struct TextureCacheEntry {
    int kind = 0;               // 0 kept image .. 9 model texture (TextureKind)
    unsigned char key[16] = {};
    int width = 0, height = 0;  // in a key, 0 matches any
    int flags = 0;              // compared for kinds 4 and 5 only
    int index = 0;              // always compared
    double extentS = 0, extentT = 0;
    double startS = 0, startT = 0;
    unsigned int texture = 0;   // GL name, 0 when none
    QImage image;               // kind 0 only
    int useCounter = 0;         // frames since the last lookup
};

enum TextureKind {
    TEXTURE_KEPT_TEXT = 0,
    TEXTURE_RICH_TEXT = 1,
    TEXTURE_HTML_TEXT = 2,
    TEXTURE_CALCULATOR_TEXT = 3,
    TEXTURE_ICON_BUTTON = 4,
    TEXTURE_TEXT_BUTTON = 5,
    TEXTURE_MEDIA_IMAGE = 6,
    TEXTURE_PALE_MEDIA_IMAGE = 7,
    TEXTURE_TOOLTIP = 8,
    TEXTURE_MODEL = 9
};

// The MD5 digest of the text's bytes up to its terminating zero.
void textureKey(const char *text, unsigned char key[16]);
bool isSameTextureKey(const unsigned char *a, const unsigned char *b);
// In place, from Qt's 32-bit ARGB words to RGBA bytes; false (unchanged) for
// formats below 32-bit RGB and for any format it does not know.
bool argbToRgba(QImage &image);
// A texture from a resource picture with the table's parameters; GL context current.
unsigned int loadResourceTexture(const char *name, int format, bool repeatS, bool repeatT, bool mipmaps);
// The core's file reader: regular files and ":/" resources up to 64 MiB, in a
// block of the core's allocator (freed by the caller); null and size 0 otherwise.
// A bare name missing as written takes the current folder's file whose name
// differs only in case.
char *readResourceFile(const char *name, int *size);

class GraphicView : public QGLWidget {
    Q_OBJECT
public:
    GraphicView(ViewDocument *document, const QGLFormat &format, QWidget *parent);
    ~GraphicView() override;

    // Fixed by the page view.
    static double minimumZoom() { return 0.5; }
    static double maximumZoom() { return 20.5; }
    enum { TEXTURE_COUNT = 61, CURL_COLUMNS = 32, CURL_DURATION_MS = 800 };

    double zoom() const { return zoomFactor; }
    void setZoom(double zoom);
    void widgetToPage(double px, double py, double *x, double *y) const;
    void pageToWidget(double x, double y, double *px, double *py) const;
    void pageSizeInPixels(double *width, double *height) const;
    void setupProjection(bool flat);
    // Device pixels per widget pixel of the view's window (1 on an unscaled screen).
    virtual double devicePixelScale() const;
    QPixmap renderToPixmap(int width, int height);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void margins(double *left, double *right, double *top, double *bottom) const;
    bool isPlayer() const { return player; }
    // The in-place text editor; none without a text-editor table.
    FigureTextEdit *textEditor() const;
    TextEditorTable *textEditorTable() const { return textTable; }

    // Page turn.
    void setPageTurnEnabled(bool on) { pageTurnEnabled = on; }
    bool isPageTurnEnabled() const { return pageTurnEnabled; }
    bool canTurnPage();
    void snapshotPageTexture(TextureCacheEntry &entry);
    // Where a snapshot copies from, in GL window coordinates (y up).
    QRect snapshotSourceRect() const;
    // The curling sheet's 32 columns at progress p in 0..1, in page widths:
    // x and z of each column and its normal (nx, 0, nz), pointing to +z.
    static void curlColumns(double p, double x[CURL_COLUMNS], double z[CURL_COLUMNS], double nx[CURL_COLUMNS],
                            double nz[CURL_COLUMNS]);
    int curlsPlayed() const { return curlCount; }
    bool isPageTurnPending() const { return lowerSnapshot.texture != 0 || curlingSnapshot.texture != 0; }

    // Textures (GL context current for the uploads).
    void textureSize(int width, int height, int *textureWidth, int *textureHeight) const;
    QImage scaledImage(const QImage &image, int width, int height) const;
    bool uploadTexture(const QImage &image, TextureCacheEntry &entry, bool mipmaps, bool repeat);
    TextureCacheEntry *findTexture(const TextureCacheEntry &key);
    bool addTexture(const QImage &image, TextureCacheEntry &entry, bool mipmaps, bool repeat);
    void purgeTextures();
    void removeImageTexture(const QString &mediaName);
    void deleteTextures();
    void ageTextures();
    const QList<TextureCacheEntry *> &textureCache() const { return cache; }
    // Counters for the owner's checks: textures this view made and has not
    // deleted (all views of the process), and uploads of run-time images.
    static int liveTextureCount();
    int uploadsDone() const { return uploadCount; }
    // A smaller maximum texture size than the context's (0: the context's).
    void setMaximumTextureSize(int size) { maximumTextureOverride = size; }
    const unsigned int *textureTable() const { return textures; }
    // The largest texture side: the context's, or the smaller one set above.
    int maximumTextureSize() const;
    // The image layer of a page appearance as the frame record takes it.
    void fillSceneLayer(const LayerAppearance &layer, int *texture, double *extentS, double *extentT,
                        double *imageWidth, double *imageHeight);

    // Text drawing, inside a frame (GL context current). Each text is
    // rendered once into an image kept in the texture cache and drawn as a
    // textured quad; false when nothing was drawn. Coordinates are view
    // pixels; widths and heights of images are widget pixels.
    bool drawRichText(const RichText *text, double x, double y, double width, double height, const DrawStyle *style);
    bool drawTextButton(const char *label, double x, double y, double width, double height, const DrawStyle *style);
    bool drawIconButton(const char *icon, double x, double y, double width, double height, const DrawStyle *style);
    bool showTooltip(const char *text);
    bool drawTooltipText(const RichText *text, double x, double y, const DrawStyle *style);
    // A width or height <= 0 is the text's own size; no family is "Arial".
    bool drawHtmlText(const QString &html, double x, double y, double width, double height, const char *family,
                      double pointSize, int flags, double opacity, bool rightAligned);
    bool drawCalculatorText(const QString &html, double x, double y, double width, double height,
                            const DrawStyle *style);
    bool drawInstrumentLabel(const QString &html, const double origin[2], const double u[2], const double v[2],
                             const char *family, double pointSize);
    // The texts of a multiple-choice question and of the calculator over
    // their GL drawing.
    int drawQcm(const McqDrawing *mcq, const DrawStyle *style);
    void drawCalculator(const CalculatorDrawing *calculator, const DrawStyle *style);
    // Image and 3D-model media through the texture cache; a missing medium
    // draws the not-found picture or model.
    bool drawImage(const char *key, int count, const double *corners, const DrawStyle *style);
    int drawModel(const char *key, int count, const double *corners, double scale, const DrawStyle *style);
    // The numbers of the ruler and protractor previews over the core's
    // models and ticks (pass 0 only).
    bool drawRulerPreview(const char *key, int count, const double *points, const DrawStyle *style);
    bool drawProtractorPreview(const char *key, int count, const double *points, const DrawStyle *style);
    // Each HTML text handed to the text routines, for the tests: the routine
    // ("html", "calculator", "label"), the HTML and its point size.
    struct HtmlTextCall {
        const char *routine;
        QString html;
        double pointSize;
        bool rightAligned;
    };
    void setHtmlTextRecorder(std::function<void(const HtmlTextCall &)> recorder) {
        htmlTextRecorder = std::move(recorder);
    }
    // Text images rendered by this view (each a cache miss).
    int textRendersDone() const { return textRenderCount; }
    // Images of more pixels than this are never made.
    static qint64 largestTextImagePixels() { return qint64(1) << 26; }

    // Camera and orbit.
    void animateCamera(double azimuth, double elevation, int durationMs);
    void stopCameraAnimation();
    void resetOrientation();
    void startOrbit();
    bool isOrbiting() const { return orbiting; }
    bool isCameraAnimating() const { return cameraTimer != 0; }
    static int coreModifiers(Qt::KeyboardModifiers modifiers);

    // The view's timers, for the owner of the event loop (and the tests) to
    // tell apart: the id of a running timer, 0 when it is stopped.
    enum ViewTimer { CAMERA_TIMER, HOLD_TIMER, DRAG_REPEAT_TIMER, MOVE_REPEAT_TIMER, CONTEXT_MENU_TIMER };
    int timerId(ViewTimer which) const;
    bool isDragOver() const { return dragOver; }

    // The frame clock in ms; a replacement drives the frame rates and the
    // curl without waiting (an empty function restores the real clock).
    void setFrameClock(std::function<qint64()> clock) { frameClockOverride = std::move(clock); }
    qint64 frameClockElapsed() const;
    const SceneRecord *lastScene() const;

Q_SIGNALS:
    void fpsComputed(int startStart, int startEnd);
    void zoomChanged();

public:
    // The action menu of the first listed object: run at a global position,
    // or filled into a menu for whoever shows it.
    void showActionMenu(const QPoint &globalPosition);
    void fillActionMenu(QMenu *menu);
    bool executeListedObjectEvent(int index, const QString &event);
    QWidget *propertiesWindow() const { return propertiesPopup; }
    // Makes the page's picture when printing; empty: renderToPixmap.
    static std::function<QPixmap(GraphicView *, int, int)> printRenderer;

public Q_SLOTS:
    void onPrintRequest(QPrinter *printer);
    void onExecuteAction();
    void onNewAction();
    void onEditAction();
    void onRemoveAction();
    void onChooseAction();
    void onPropertiesAction();
    void onEditQCM();
    // Results of the action dialogs the view opens: an accepted script is
    // stored in its object; a cancelled dialog over a button just placed
    // removes that button.
    void onAcceptedAction();
    void onRejectedAction();

private Q_SLOTS:
    void onDocumentLoaded();
    void updateCursor();
    void updatePageSize();
    void updateView();
    void turnToNextPage();
    void turnToPreviousPage();
    void onToolChanged();

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    static QPixmap opaquePicture(const QPixmap &pixmap);
    static int entrySelectionRect(void *host, double x, double y, double width, double height, const DrawStyle *style);
    static int entryTooltip(void *host, const char *text);
    static int entryRichText(void *host, const RichText *text, double x, double y, double width, double height,
                             const DrawStyle *style);
    static int entryTextButton(void *host, const char *text, double x, double y, double width, double height,
                               const DrawStyle *style);
    static int entryIconButton(void *host, const char *icon, double x, double y, double width, double height,
                               const DrawStyle *style);
    static int entryMcq(void *host, const McqDrawing *mcq, const DrawStyle *style);
    static int entryCalculator(void *host, const CalculatorDrawing *calculator, const DrawStyle *style);
    static int entryRulerPreview(void *host, const char *key, int count, const double *points,
                                 const DrawStyle *style);
    static int entryProtractorPreview(void *host, const char *key, int count, const double *points,
                                      const DrawStyle *style);
    void instrumentClip(double *clip) const;
    static int entryImage(void *host, const char *key, int count, const double *corners, const DrawStyle *style);
    static int entryModel(void *host, const char *key, int count, const double *corners, double scale,
                          const DrawStyle *style);
    TextureCacheEntry *cachedMediaTexture(int kind, const char *key, bool ghost);
    std::function<void(const HtmlTextCall &)> htmlTextRecorder;
    TextureCacheEntry *cacheText(const QImage &image, TextureCacheEntry &key, bool mipmaps);
    bool drawRichTextPart(const RichText *text, double x, double y, double width, double height, double wpx,
                          double hpx, const DrawStyle *style);
    void layOutHtml(QTextDocument &layout, const QString &html, const char *family, double pointSize) const;
    void registerEntries();
    void placeOpenTextEditor();
    void loadTextureTable();
    void freeTextureTable();
    void clearCache(bool deleteNames);
    bool pointerPrologue(bool isMove, bool isPress, bool dispatch = true);
    void stopPressTimers();
    void pagePoint(const QPoint &position, int *x, int *y) const;
    void pointerMove(const QPoint &position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void followPointerAfterViewChange(const QPoint &position, int pageX, int pageY, bool followAll = false);
    void orbitStep(const QPoint &position);
    void endButtonDrag();
    void endOrbit(const QPoint &position, Qt::KeyboardModifiers modifiers);
    void cameraStep();
    void currentAngles(double *azimuth, double *elevation) const;
    bool isWindowActiveForInput() const;
    // A key the in-place editor has the keyboard for: never the core's.
    bool isKeyLeftToTextEditor(const QKeyEvent *event) const;
    void turnPage(bool forwards);
    void runPendingPageTurn(const SceneRecord &scene);
    void playCurl(const SceneRecord &scene, bool backwards);
    void deleteSnapshots();
    void stopTimer(int &id);
    void openActionDialog(int objectId, const ActionSet &set, bool editable, bool removeOnCancel);
    void createContextActions();

    ViewDocument *document;
    CoreView *coreView = nullptr;
    QAction *firstExecuteAction = nullptr;
    QAction *secondExecuteAction = nullptr;
    QAction *newAction = nullptr;
    QAction *editAction = nullptr;
    QAction *removeAction = nullptr;
    QAction *chooseAction = nullptr;
    QAction *propertiesAction = nullptr;
    QAction *editQcmAction = nullptr;
    QWidget *propertiesPopup = nullptr;
    ViewHost host = {};
    bool creator = true;
    bool player = false;
    bool pageTurnEnabled = false;
    double marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    double zoomFactor = 1;
    double widgetWidth = -1, widgetHeight = -1;
    QElapsedTimer frameClock;
    std::function<qint64()> frameClockOverride;
    qint64 frameStart = 0, previousFrameStart = 0, frameEnd = 0;
    // A page has been drawn on screen: before that no page is there to leave.
    bool pageShown = false;
    bool highlight = false;
    int highlightRect[4] = {0, 0, -1, -1};
    QImage *buttonDown = nullptr, *buttonUp = nullptr, *buttonGloss = nullptr, *tooltipBlur = nullptr;
    SceneRecord *scene = nullptr;
    TextEditorTable *textTable = nullptr;
    int textRenderCount = 0;
    QSize offscreenSize;   // valid while a pixmap is rendered

    // Textures.
    unsigned int *textures = nullptr;   // TEXTURE_COUNT names, core allocator
    QList<TextureCacheEntry *> cache;
    // The cache's entries by the first 8 bytes of their key, each bucket in
    // cache order: a page of thousands of texts looks each one up per frame.
    QHash<quint64, QVector<TextureCacheEntry *>> cacheIndex;
    // Set when some entry may have reached the purge age: adding a texture
    // then purges; otherwise it skips a pass over the whole cache.
    bool purgeDue = false;
    bool nonPowerOfTwo = false;
    int maximumTextureOverride = 0;
    int uploadCount = 0;
    TextureCacheEntry lowerSnapshot, curlingSnapshot;
    int curlCount = 0;

    // Input and camera.
    QPoint lastPointer;
    bool orbiting = false;
    QPoint orbitStart;
    double orbitAzimuth = 0, orbitElevation = 90;
    const void *orbitPage = nullptr;    // the page the turn started on
    int cameraTimer = 0, holdTimer = 0, dragRepeatTimer = 0, moveRepeatTimer = 0, contextMenuTimer = 0;
    double targetAzimuth = 0, targetElevation = 90, azimuthStep = 0, elevationStep = 0;
    int cameraTicksLeft = 0;
    const void *cameraPage = nullptr;   // the page the animation turns
    bool buttonDrag = false;
    double savedGridStep = 0;
    bool dragOver = false;
};
