/*
 * Saves an in-memory document image by handing its bytes and size to SaveDocumentFile.
 */
#include "engine/document/serialized_object.h"

#include "engine/document/document_file.h"

namespace vx {

bool SerializedObject::Save(const char *path) const { return SaveDocumentFile(path, GetData(), GetDataSize()); }

} // namespace vx
