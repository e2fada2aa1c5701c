#pragma once

// The bound types of the io area: byte blobs, the filesystem, its drivers and handles, declared once for every wrapper that takes or gives one.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/foundation/binary_blob.h"
#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"

template <> struct vx::binding::Bound<vx::BinaryBlob> : BoundAs<vx::BinaryBlob, "vx::BinaryBlob", "BinaryBlob"> {};
template <> struct vx::binding::Bound<vx::io::Filesystem>
    : BoundAs<vx::io::Filesystem, "vx::io::Filesystem", "Filesystem"> {};
template <> struct vx::binding::Bound<vx::io::Handle> : BoundAs<vx::io::Handle, "vx::io::Handle", "FileHandle"> {};
template <> struct vx::binding::Bound<vx::io::Driver> : BoundAs<vx::io::Driver, "vx::io::Driver", "FileDriver"> {};
template <> struct vx::binding::Bound<vx::io::CFile>
    : BoundAs<vx::io::CFile, "vx::io::CFile", "StdFileDriver", vx::io::Driver> {};
template <> struct vx::binding::Bound<vx::io::Memory>
    : BoundAs<vx::io::Memory, "vx::io::Memory", "MemoryFileDriver", vx::io::Driver> {};

namespace vx::binding {

extern ClassRecord& binary_blob_class;
extern ClassRecord& filesystem_class;
extern ClassRecord& file_driver_class;
extern ClassRecord& file_handle_class;
extern ClassRecord& std_file_driver_class;
extern ClassRecord& memory_file_driver_class;
// The module functions of the path helpers, a part of the io area.
extern const NamespaceRecord path_functions;

} // namespace vx::binding
