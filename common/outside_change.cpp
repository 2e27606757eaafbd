// What an open note does about its file when another writer may have changed it.
#include "common/outside_change.h"

OutsideAction DecideOutsideChange(const OutsideChangeFacts& facts)
{
    if (!facts.fileChanged)
        return OutsideAction::Keep;
    if (facts.hasEdits)
        return facts.fileExists ? OutsideAction::KeepBoth : OutsideAction::WriteAsNew;
    if (facts.busy)
        return OutsideAction::Later;
    return facts.fileExists ? OutsideAction::Reload : OutsideAction::Close;
}
