#pragma once
// The page's buttons beside the reference-file list: Add, Edit and Remove. The list and the
// reference list box are kept in step: entry i is item i.
#include "publish/ReferanceFileParams.h"

#include "HostApi.h"

namespace vrp {

// list is borrowed. Without a list box there is nothing to keep in step with, and nothing happens.
void AddReferenceFile(ReferenceFileList& files, IHostPageListbox* list);
// What Add does with the entry its dialog accepted: appends it to both.
void AppendReferenceFile(ReferenceFileList& files, IHostPageListbox* list, ReferanceFileParams entry);
// Edit and Remove act on the list box's selection; none, or one that names no entry, does nothing.
void EditReferenceFile(ReferenceFileList& files, IHostPageListbox* list);
void RemoveReferenceFile(ReferenceFileList& files, IHostPageListbox* list);

}  // namespace vrp
