// Help: the help file KVL.CHM in the program's folder, or the maker's web site to fetch it.
#pragma once

#include <QString>

class QWidget;

namespace kvl {

class ProgramHelp
{
public:
    // The maker's web site, opened by the status-bar link and by the help download.
    static QString webSite();
    static QString helpFile();            // the program's folder + "KVL.CHM"
    static QString missingHelpQuestion(); // the download question

    // Opens the help file with the desktop's viewer for it, or brings forward the viewer it
    // opened before and that is still open; asks whether to download a missing file.
    static void run(QWidget *parent = nullptr);
    static bool viewerRunning();
    // Opens the web site in the browser, with the wait cursor while the browser starts.
    static void openWebSite();
};

} // namespace kvl
