/*
 * Supplies the one fixed key the data file is opened with.
 */
#include "DataFilePassword.h"

namespace kvl {

QString DataFilePassword()
{
    return QStringLiteral("PlumHarbor7|XRZ");
}

} // namespace kvl
