// The About box.
#include <QMessageBox>

#include "app/application.h"

QString Application::aboutText(bool withParent, bool player) const {
    // Without a parent window the table is fixed at 440 pixels, room for the 128-pixel picture,
    // the 10-pixel gap cell and the text.
    QString text = withParent ? QStringLiteral("<table><tr>") : QStringLiteral("<table width=\"440\"><tr>");
    if (!withParent) {
        text += QStringLiteral("<td><img src=\"");
        text += player ? QStringLiteral(":/resources/bitmaps/application-player.png")
                                                  : QStringLiteral(":/resources/bitmaps/application-creator.png");
        text += QStringLiteral("\" width=\"128\" height=\"128\"></td>");
        text += QStringLiteral("<td width=\"10\"></td>");
    }
    text += QStringLiteral("<td ALIGN=\"LEFT\" VALIGN=\"MIDDLE\">");
    text += QStringLiteral("<font size=\"+2\"><b>") + applicationName() + QStringLiteral("</b></font>");
    text += QStringLiteral("&nbsp;&nbsp;") + applicationVersion();
    text += QStringLiteral("<p></p>");
    // The translated notice is HTML-escaped, so a "<" or "&" in it shows as written; the name and
    // version above go in unescaped.
    text += QStringLiteral("<p>") + tr("help_about_notice").toHtmlEscaped() + QStringLiteral("</p>");
    text += QStringLiteral("</td></tr></table>");
    return text;
}

void Application::showAbout() {
    QWidget *parent = activationWindow();
    // With no activation window the box has no parent, so aboutText adds the picture; the
    // edition's player bit chooses which one.
    QMessageBox::about(parent, tr("help_about_title").replace(QLatin1String("%1"), applicationName()),
                       aboutText(parent != nullptr, editionFlags() & EDITION_PLAYER));
}
