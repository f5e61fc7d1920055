// Help: the page of the window in front, from the help file KVL.CHM in the program's
// folder, or the same pages in a browser; the maker's web site to fetch a missing file.
#pragma once

#include <QString>

class QWidget;

namespace kvl {

class ProgramHelp
{
public:
    // The maker's web site, opened by the status-bar link and by the help download.
    static QString webSite();
    static QString helpFile();            // AppDir + "KVL.CHM"
    static QString helpPages();           // AppDir + "kvl-help/": the same pages for a browser
    static QString missingHelpQuestion(); // the download question
    static QString noViewerMessage();     // neither a help viewer nor a browser to show the pages

    // Shows the page of the window in front (HelpTopic::front, the start page when it names
    // none): in a help viewer for KVL.CHM that can open a page (xchm, kchmviewer), else in
    // the desktop's viewer for the file, else the page of kvl-help/ in the browser; says
    // which package to install when nothing can show it. A viewer it opened that still shows
    // the page is brought forward; one showing another page is closed and opened on this one,
    // so there is one help window. Asks whether to download a missing file.
    static void run(QWidget *parent = nullptr);
    static void run(const QString &page, QWidget *parent);
    static bool viewerRunning();
    // Opens the web site in the browser, with the wait cursor while the browser starts.
    static void openWebSite();

    // F1 in any window of the program: a window whose own action answers F1 (the main
    // window's 帮助) keeps it; everywhere else, a dialog or box included, the help opens
    // after the key, for the window in front.
    static void answerF1Everywhere();
};

} // namespace kvl
