// How the program presents itself to assistive technology beyond Qt's defaults: buttons and
// pop-up menu entries whose actions return before a dialog they open runs, grids as tables of
// what they show with their cell editors inside. Installed once, after the application object
// exists.
#pragma once

namespace kvl {

void InstallAccessibility();

} // namespace kvl
