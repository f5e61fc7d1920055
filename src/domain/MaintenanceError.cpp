// The maintenance error.
#include "MaintenanceError.h"

namespace kvl {

// what() gives message（detail） as UTF-8, or detail alone when message is empty; it is kept as a
// member so its pointer stays valid.
MaintenanceError::MaintenanceError(const QString &message, const QString &detail)
    : m_message(message),
      m_detail(detail),
      m_utf8(
          (message.isEmpty() ? detail : message + QStringLiteral("（") + detail + QStringLiteral("）")).toStdString())
{}

} // namespace kvl
