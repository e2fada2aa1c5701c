#pragma once

// The bound types of the io area: byte blobs, the filesystem, its drivers and handles, declared once for every wrapper that takes or gives one.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/foundation/binary_blob.h"
#include "engine/io/buffer_driver.h"
#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/io/rewriter_driver.h"
#include "engine/io/zip_driver.h"

template <> struct vx::binding::Bound<vx::BinaryBlob> : BoundAs<vx::BinaryBlob, "vx::BinaryBlob", "BinaryBlob"> {};
template <>
struct vx::binding::Bound<vx::io::Filesystem> : BoundAs<vx::io::Filesystem, "vx::io::Filesystem", "Filesystem"> {};
template <> struct vx::binding::Bound<vx::io::Handle> : BoundAs<vx::io::Handle, "vx::io::Handle", "FileHandle"> {};
template <> struct vx::binding::Bound<vx::io::Driver> : BoundAs<vx::io::Driver, "vx::io::Driver", "FileDriver"> {};
template <>
struct vx::binding::Bound<vx::io::CFile> : BoundAs<vx::io::CFile, "vx::io::CFile", "StdFileDriver", vx::io::Driver> {};
template <>
struct vx::binding::Bound<vx::io::Memory>
    : BoundAs<vx::io::Memory, "vx::io::Memory", "MemoryFileDriver", vx::io::Driver> {};
template <>
struct vx::binding::Bound<vx::io::Zip> : BoundAs<vx::io::Zip, "vx::io::Zip", "ZipFileDriver", vx::io::Driver> {};
template <>
struct vx::binding::Bound<vx::io::Buffer>
    : BoundAs<vx::io::Buffer, "vx::io::Buffer", "BufferFileDriver", vx::io::Driver> {};
template <>
struct vx::binding::Bound<vx::io::Rewriter>
    : BoundAs<vx::io::Rewriter, "vx::io::Rewriter", "Rewriter", vx::io::Driver> {};
template <> struct vx::binding::Bound<vx::io::DirEntry> : BoundAs<vx::io::DirEntry, "vx::io::DirEntry", "DirEntry"> {};
template <>
struct vx::binding::Bound<vx::vector<vx::io::DirEntry>>
    : BoundAs<vx::vector<vx::io::DirEntry>, "vx::vector< vx::io::DirEntry >", "DirEntryVector"> {};

namespace vx::binding {

extern ClassRecord &binary_blob_class;
extern ClassRecord &filesystem_class;
extern ClassRecord &file_driver_class;
extern ClassRecord &file_handle_class;
extern ClassRecord &std_file_driver_class;
extern ClassRecord &memory_file_driver_class;
extern ClassRecord &zip_file_driver_class;
extern ClassRecord &buffer_file_driver_class;
extern ClassRecord &rewriter_class;
extern ClassRecord &dir_entry_class;
extern ClassRecord &dir_entry_vector_class;

// Drivers take every mode but reading as writing: a script's number maps so, never cast out of the
// enumeration's range.
inline io::Mode OpenModeOf(int mode) { return mode == io::ModeRead ? io::ModeRead : io::ModeWrite; }
// The module functions of the path helpers, a part of the io area.
extern const NamespaceRecord path_functions;

} // namespace vx::binding
