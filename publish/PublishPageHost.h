#pragma once
// What the publish page owner needs of the object that made it. The add-in object implements
// this; the page owner sits below the add-in and knows it only through this interface, as a
// plain back pointer (the add-in owns the page owner, never the other way round).
#include "com/ComPtr.h"
#include "HostApi.h"
#include "VerranoPublisher.h"

#include <string>

namespace vrp {

class PublishPageHost {
public:
    // The host application the add-in is connected to; null when it is not connected.
    virtual ISldWorks* HostApplication() const noexcept = 0;
    // The active document's full path, or for a document never saved the host's working folder
    // followed by its title; empty when no document is active.
    virtual std::wstring GetActiveDocumentPath() const = 0;
    // A new bitmap handler: it writes bitmap resources to the files the host takes as images.
    virtual ComPtr<IBitmapHandler> CreateBitmapHandler() = 0;

protected:
    PublishPageHost() = default;
    ~PublishPageHost() = default;
};

}  // namespace vrp
