#pragma once

// The bound types of the io area: byte blobs, declared once for every wrapper that takes or gives one.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/foundation/binary_blob.h"

template <> struct vx::binding::Bound<vx::BinaryBlob> : BoundAs<vx::BinaryBlob, "vx::BinaryBlob", "BinaryBlob"> {};

namespace vx::binding {

extern ClassRecord& binary_blob_class;
// The module functions of the path helpers, a part of the io area.
extern const NamespaceRecord path_functions;

} // namespace vx::binding
