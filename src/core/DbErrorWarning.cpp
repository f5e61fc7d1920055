// Database failures shown to the user.
#include "DbErrorWarning.h"

#include "DbErrorText.h"
#include "Messages.h"

namespace kvl {

void WarnDbError(const DbError &e, const QString &context, QWidget *parent)
{
    Messages::warning(DbErrorText(e.message(), context, e.errors()), parent);
}

// Returns true when step finishes. On a DbError it runs rollBack, if one is given, before the
// warning box, then returns false. Any other exception passes through uncaught.
bool TryDbStep(const QString &context, QWidget *parent, const std::function<void()> &step,
               const std::function<void()> &rollBack)
{
    try {
        step();
        return true;
    } catch (const DbError &e) {
        if (rollBack)
            rollBack();
        WarnDbError(e, context, parent);
        return false;
    }
}

} // namespace kvl
