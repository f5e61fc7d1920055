// The key the data file is opened with: the program, its tools and anything
// driving the rules without a window open the file with it.
#pragma once

#include <QString>

namespace kvl {

QString DataFilePassword();

} // namespace kvl
