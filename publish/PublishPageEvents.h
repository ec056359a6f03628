#pragma once
// What the publish page's handler passes on from the host's notifications, by the row of the
// control the host named. The page owner implements this; the handler knows it only through this
// interface, as a plain back pointer the owner clears before it lets go of the handler.
#include "PageTable.h"

#include <wtypes.h>
#include <unknwn.h>

namespace vrp {

class PublishPageEvents {
public:
    virtual void CheckboxToggled(const page::Row& row, VARIANT_BOOL checked) noexcept = 0;
    virtual void ButtonPressed(page::Role role) = 0;
    // The COM object that carries these events: a button's boxes and dialogs run the host's
    // messages, and a disconnection from there must not take it away while it is still at work.
    virtual IUnknown* LifetimeOwner() noexcept = 0;

protected:
    PublishPageEvents() = default;
    ~PublishPageEvents() = default;
};

}  // namespace vrp
